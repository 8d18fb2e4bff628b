#include "SerialNumber.h"

#include <map>
#include <memory>
#include <mutex>

#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "ObservationNumber.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationManager.h"
#include "SerialNumberList.h"

namespace Tavi {
  namespace {
    /**
     * The translators of one composer, made on first use and kept for the
     * process: the mission and instrument tables of the base data area and,
     * per mission and instrument, that instrument's serial-number table
     * with the observation keys its top level states. Every step that fails
     * stores nothing, so the next composition tries it again.
     *
     * Both composers' caches are guarded by one lock, held for a whole
     * translation: the translators hold the label of the translation in
     * progress, and the maps grow as images are met. A translator lets go
     * of the label before the lock is released, so no label's data is
     * shared with another thread.
     */
    class TranslationCache {
      public:
        explicit TranslationCache(bool readObservationKeys)
            : m_readObservationKeys(readObservationKeys) {}

        PvlGroup find(Pvl &label) {
          std::lock_guard<std::mutex> lock(theLock());
          Releasing releasing(this);

          if (!m_dataDirectory) {
            m_dataDirectory = std::make_unique<PvlGroup>(
                Preference::Preferences().findGroup("DataDirectory"));
          }

          if (!m_missionTranslator) {
            m_missionTranslator = std::make_unique<PvlTranslationManager>(
                baseFolder() + "/translations/MissionName2DataDir.trn");
          }
          m_missionTranslator->SetInputLabel(label);
          const QString mission = m_missionTranslator->Translate("MissionName");

          if (!m_instrumentTranslator) {
            m_instrumentTranslator = std::make_unique<PvlTranslationManager>(
                baseFolder() + "/translations/Instruments.trn");
          }
          m_instrumentTranslator->SetInputLabel(label);
          const QString instrument = m_instrumentTranslator->Translate("InstrumentName");

          const QString key = mission + "_" + instrument;
          auto specific = m_specific.find(key);
          if (specific == m_specific.end()) {
            specific = m_specific.emplace(key, readSpecificTable(mission, instrument)).first;
          }

          releasing.specific = specific->second.translator.get();
          specific->second.translator->SetInputLabel(label);
          Pvl translated;
          specific->second.translator->Auto(translated);
          PvlGroup group = translated.findGroup("SerialNumberKeywords");

          if (!specific->second.observationKeys.name().isEmpty()) {
            group += specific->second.observationKeys;
          }
          else {
            group += PvlKeyword("ObservationKeys", toString(group.keywords()));
          }
          return group;
        }

      private:
        //! One lock for the serial-number and the observation-number caches.
        static std::mutex &theLock() {
          static std::mutex lock;
          return lock;
        }

        //! Empties the translators' input labels on every way out.
        struct Releasing {
          TranslationCache *cache;
          PvlTranslationManager *specific = nullptr;
          explicit Releasing(TranslationCache *owner) : cache(owner) {}
          ~Releasing() {
            Pvl empty;
            for (PvlTranslationManager *translator :
                 {cache->m_missionTranslator.get(), cache->m_instrumentTranslator.get(), specific}) {
              if (translator) translator->SetInputLabel(empty);
            }
          }
        };

        struct SpecificTable {
          std::unique_ptr<PvlTranslationManager> translator;
          //! The table's top-level "ObservationKeys", or a keyword without a name.
          PvlKeyword observationKeys;
        };

        QString baseFolder() const {
          return (*m_dataDirectory)["Base"][0];
        }

        SpecificTable readSpecificTable(const QString &mission, const QString &instrument) const {
          const QString folder = (*m_dataDirectory)[mission][0];
          const FileName versioned(folder + "/translations/" + instrument + "SerialNumber????.trn");
          const QString table = versioned.highestVersion().expanded();

          SpecificTable specific;
          if (m_readObservationKeys) {
            const Pvl plain(table);
            if (plain.hasKeyword("ObservationKeys")) {
              specific.observationKeys = plain.findKeyword("ObservationKeys");
            }
          }
          specific.translator = std::make_unique<PvlTranslationManager>(table);
          return specific;
        }

        const bool m_readObservationKeys;
        std::unique_ptr<PvlGroup> m_dataDirectory;
        std::unique_ptr<PvlTranslationManager> m_missionTranslator;
        std::unique_ptr<PvlTranslationManager> m_instrumentTranslator;
        std::map<QString, SpecificTable> m_specific;
    };

    TranslationCache &cacheOf(bool observation) {
      static TranslationCache serialCache(false);
      static TranslationCache observationCache(true);
      return observation ? observationCache : serialCache;
    }
  }


  SerialNumber::SerialNumber() {
  }


  SerialNumber::~SerialNumber() {
  }


  QString SerialNumber::Compose(Pvl &label, bool def2filename) {
    return composeFrom(label, def2filename, false);
  }


  QString SerialNumber::Compose(const QString &filename, bool def2filename) {
    Pvl label(filename);
    return Compose(label, def2filename);
  }


  QString SerialNumber::Compose(Cube &cube, bool def2filename) {
    return Compose(*cube.label(), def2filename);
  }


  QString SerialNumber::ComposeObservation(const QString &sn, SerialNumberList &list,
                                           bool def2filename) {
    return ObservationNumber::Compose(list.fileName(sn), def2filename);
  }


  PvlGroup SerialNumber::FindSerialTranslation(Pvl &label) {
    return findTranslation(label, false);
  }


  QString SerialNumber::CreateSerialNumber(PvlGroup &sn, int key) {
    QString serial = sn["Keyword1"][0];
    for (int i = 2; i <= key; i++) {
      serial += "/" + sn[QString("Keyword%1").arg(i)][0];
    }
    return serial;
  }


  PvlGroup SerialNumber::findTranslation(Pvl &label, bool observation) {
    return cacheOf(observation).find(label);
  }


  // The error is dropped: an image the tables do not describe is named by
  // its file, or "Unknown", which lists refuse.
  QString SerialNumber::composeFrom(Pvl &label, bool def2filename, bool observation) {
    try {
      PvlGroup group = findTranslation(label, observation);
      return CreateSerialNumber(group, toInt(group["ObservationKeys"][0]));
    }
    catch (IException &) {
      if (def2filename && !label.fileName().isEmpty()) {
        return FileName(label.fileName()).name();
      }
      return "Unknown";
    }
  }
}
