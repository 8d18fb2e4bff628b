#ifndef MiniatureDataArea_h
#define MiniatureDataArea_h

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "PreferenceSetting.h"
#include "TemporaryFolder.h"

namespace Tavi {
  namespace Testing {
    //! The Instrument group of an image label, as the tables of MiniatureDataArea read it.
    struct ImageLabel {
      //! Left out of the label when empty.
      QString spacecraft = "TESTSAT";
      QString instrument = "KEYED";
      QString observation = "A";
      QString frame = "1";
      QString target = "Mars";
      bool instrumentGroup = true;
      //! A Mapping group with this target, when not empty.
      QString mappingTarget;
    };

    /**
     * A base data area and two mission areas of serial-number tables, in a
     * temporary folder, made the process's data area before any serial
     * number is composed (the composers keep the tables for the process).
     *
     * Missions by SpacecraftName: TESTSAT (area TestSat), OTHERSAT (area
     * Other) and NOWHERE (no area). Instruments by InstrumentId, each with a
     * table in TestSat: KEYED (version 2 of Frame, SpacecraftName and
     * Observation as Keyword3, 1 and 2, with ObservationKeys = 2; version 1
     * of SpacecraftName alone), PLAIN (the same keywords in order, no
     * ObservationKeys), SINGLE (Frame alone), EXTRA (two numbered keywords
     * and a Note), ONEKEY (ObservationKeys = 1), TOOMANY (ObservationKeys =
     * 4 over three keywords) and LATE (no table until lateTable()). Other
     * has its own KEYED table of SpacecraftName and Frame.
     */
    class MiniatureDataArea {
      public:
        MiniatureDataArea() {
          m_folder.writeFile("base/translations/MissionName2DataDir.trn",
                             table("MissionName", "SpacecraftName",
                                   {{"TestSat", "TESTSAT"}, {"Other", "OTHERSAT"},
                                    {"Nowhere", "NOWHERE"}}));
          m_folder.writeFile("base/translations/Instruments.trn",
                             table("InstrumentName", "InstrumentId",
                                   {{"Keyed", "KEYED"}, {"Plain", "PLAIN"}, {"Single", "SINGLE"},
                                    {"Extra", "EXTRA"}, {"OneKey", "ONEKEY"},
                                    {"TooMany", "TOOMANY"}, {"Late", "LATE"}}));

          writeSerialTable("testsat", "KeyedSerialNumber0001.trn", {"SpacecraftName"});
          writeSerialTable("testsat", "KeyedSerialNumber0002.trn",
                           {"Frame", "SpacecraftName", "Observation"}, {3, 1, 2},
                           "ObservationKeys = 2\n");
          writeSerialTable("testsat", "PlainSerialNumber0001.trn",
                           {"SpacecraftName", "Observation", "Frame"});
          writeSerialTable("testsat", "SingleSerialNumber0001.trn", {"Frame"});
          writeSerialTable("testsat", "ExtraSerialNumber0001.trn",
                           {"SpacecraftName", "Observation"}, {}, "",
                           keywordGroup("Note", "Frame"));
          writeSerialTable("testsat", "OneKeySerialNumber0001.trn",
                           {"SpacecraftName", "Observation", "Frame"}, {}, "ObservationKeys = 1\n");
          writeSerialTable("testsat", "TooManySerialNumber0001.trn",
                           {"SpacecraftName", "Observation", "Frame"}, {}, "ObservationKeys = 4\n");
          writeSerialTable("other", "KeyedSerialNumber0001.trn", {"SpacecraftName", "Frame"});

          setPreference("DataDirectory", "Base", m_folder.filePath("base"));
          setPreference("DataDirectory", "TestSat", m_folder.filePath("testsat"));
          setPreference("DataDirectory", "Other", m_folder.filePath("other"));
        }

        //! One area for the whole test process, made on first use.
        static const MiniatureDataArea &ofProcess() {
          static const MiniatureDataArea theArea;
          return theArea;
        }

        //! Gives LATE its table, of Frame alone.
        void lateTable() const {
          writeSerialTable("testsat", "LateSerialNumber0001.trn", {"Frame"});
        }

        QString path() const { return m_folder.path(); }
        QString baseTranslations() const { return m_folder.filePath("base/translations"); }
        QString missionTranslations() const { return m_folder.filePath("testsat/translations"); }

        //! Writes an image label (a cube label without its cube) and returns its path.
        QString writeLabel(const QString &name, const ImageLabel &image) const {
          QByteArray text = "Object = TaviCube\n";
          if (image.instrumentGroup) {
            text += "  Group = Instrument\n";
            if (!image.spacecraft.isEmpty()) {
              text += "    SpacecraftName = \"" + image.spacecraft.toUtf8() + "\"\n";
            }
            text += "    InstrumentId = \"" + image.instrument.toUtf8() + "\"\n"
                    "    Observation = \"" + image.observation.toUtf8() + "\"\n"
                    "    Frame = \"" + image.frame.toUtf8() + "\"\n"
                    "    TargetName = \"" + image.target.toUtf8() + "\"\n"
                    "  End_Group\n";
          }
          if (!image.mappingTarget.isEmpty()) {
            text += "  Group = Mapping\n"
                    "    TargetName = \"" + image.mappingTarget.toUtf8() + "\"\n"
                    "  End_Group\n";
          }
          text += "End_Object\nEnd\n";
          return m_folder.writeFile("images/" + name, text);
        }

        //! A list file naming the files, one a line, in the images folder.
        QString writeList(const QString &name, const QStringList &files) const {
          return m_folder.writeFile("images/" + name, files.join("\n").toUtf8() + "\n");
        }

      private:
        static QByteArray table(const QString &output, const QString &inputKey,
                                const QList<QPair<QString, QString>> &translations) {
          QByteArray text = "Group = " + output.toUtf8() + "\n"
                            "  InputPosition = (TaviCube, Instrument)\n"
                            "  InputKey = " + inputKey.toUtf8() + "\n";
          for (const auto &translation : translations) {
            text += "  Translation = (" + translation.first.toUtf8() + ", " +
                    translation.second.toUtf8() + ")\n";
          }
          return text + "End_Group\nEnd\n";
        }

        static QByteArray keywordGroup(const QString &output, const QString &inputKey) {
          return "Group = " + output.toUtf8() + "\n"
                 "  Auto\n"
                 "  InputPosition = (TaviCube, Instrument)\n"
                 "  InputKey = " + inputKey.toUtf8() + "\n"
                 "  OutputName = " + output.toUtf8() + "\n"
                 "  OutputPosition = (Group, SerialNumberKeywords)\n"
                 "  Translation = (*, *)\n"
                 "End_Group\n\n";
        }

        //! Numbered keywords from the input keys, numbered 1, 2, ... unless numbers are given.
        void writeSerialTable(const QString &mission, const QString &name, const QStringList &keys,
                              const QList<int> &numbers = {}, const QByteArray &topLevel = "",
                              const QByteArray &more = "") const {
          QByteArray text = topLevel + "\n";
          for (int i = 0; i < keys.size(); i++) {
            const int number = numbers.isEmpty() ? i + 1 : numbers[i];
            text += keywordGroup("Keyword" + QString::number(number), keys[i]);
          }
          m_folder.writeFile(mission + "/translations/" + name, text + more + "End\n");
        }

        TemporaryFolder m_folder;
    };
  }
}

#endif
