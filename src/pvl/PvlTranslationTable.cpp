#include "PvlTranslationTable.h"

#include <istream>

#include "IException.h"

namespace Tavi {

  PvlTranslationTable::PvlTranslationTable() {
  }


  PvlTranslationTable::PvlTranslationTable(FileName transFile) {
    AddTable(transFile.expanded());
  }


  PvlTranslationTable::PvlTranslationTable(std::istream &istr) {
    istr >> m_trnsTbl;
  }


  void PvlTranslationTable::AddTable(const QString &transFile) {
    m_trnsTbl.read(FileName(transFile).expanded());
  }


  //! Reads table text and checks every group the table then holds.
  void PvlTranslationTable::AddTable(std::istream &transStm) {
    transStm >> m_trnsTbl;
    checkTable();
  }


  namespace {
    const int AnyCount = -1;

    //! The keywords a translation group may hold, and how many values each takes.
    const struct {
      const char *name;
      int count;
    } allowedKeywords[] = {
      {"Translation", 2}, {"OutputName", 1}, {"InputGroup", AnyCount},
      {"InputPosition", AnyCount}, {"OutputPosition", AnyCount}, {"Auto", 0},
      {"Optional", 0}, {"InputKey", 1}, {"InputDefault", AnyCount},
    };
  }


  void PvlTranslationTable::checkTable() const {
    const QString file = m_trnsTbl.fileName();
    for (int g = 0; g < m_trnsTbl.groups(); g++) {
      const PvlGroup &group = m_trnsTbl.group(g);
      if (!group.hasKeyword("InputKey")) {
        throw IException(IException::UserError,
                         "Unable to find InputKey for group [" + group.name() + "] in file [" +
                         file + "]",
                         TAVI_FILEINFO);
      }

      for (PvlContainer::ConstPvlKeywordIterator it = group.begin(); it != group.end(); ++it) {
        bool accepted = false;
        bool wrongCount = false;
        for (const auto &allowed : allowedKeywords) {
          if (it->name() != allowed.name) {
            continue;
          }
          if (allowed.count == AnyCount ? it->size() > 0 : it->size() == allowed.count) {
            accepted = true;
            break;
          }
          if (allowed.count != AnyCount) {
            wrongCount = true;
          }
        }

        if (accepted) {
          continue;
        }
        if (wrongCount) {
          throw IException(IException::UserError,
                           "Keyword [" + it->name() + "] does not have the correct number of "
                           "elements." + " Error in file [" + file + "]",
                           TAVI_FILEINFO);
        }
        throw IException(IException::UserError,
                         "Keyword [" + it->name() + "] is not a valid keyword." +
                         " Error in file [" + file + "]",
                         TAVI_FILEINFO);
      }
    }
  }


  //! The first top-level group of that name; every lookup starts here.
  const PvlGroup &PvlTranslationTable::translationGroup(const QString &nName) const {
    for (int g = 0; g < m_trnsTbl.groups(); g++) {
      if (PvlKeyword::stringEqual(m_trnsTbl.group(g).name(), nName)) {
        return m_trnsTbl.group(g);
      }
    }
    throw IException(IException::ProgrammerError,
                     "Unable to find translation group [" + nName + "] in file [" +
                     m_trnsTbl.fileName() + "]",
                     TAVI_FILEINFO);
  }


  QString PvlTranslationTable::OutputName(const QString nName) const {
    const PvlGroup &group = translationGroup(nName);
    return group.hasKeyword("OutputName") ? group["OutputName"][0] : QString();
  }


  QString PvlTranslationTable::InputKeywordName(const QString nName) const {
    const PvlGroup &group = translationGroup(nName);
    return group.hasKeyword("InputKey") ? group["InputKey"][0] : QString();
  }


  QString PvlTranslationTable::InputDefault(const QString nName) const {
    const PvlGroup &group = translationGroup(nName);
    return group.hasKeyword("InputDefault") ? group["InputDefault"][0] : QString();
  }


  bool PvlTranslationTable::IsAuto(const QString nName) const {
    return translationGroup(nName).hasKeyword("Auto");
  }


  bool PvlTranslationTable::IsOptional(const QString nName) const {
    return translationGroup(nName).hasKeyword("Optional");
  }


  PvlKeyword &PvlTranslationTable::OutputPosition(const QString nName) {
    PvlGroup &group = const_cast<PvlGroup &>(translationGroup(nName));
    if (!group.hasKeyword("OutputPosition")) {
      throw IException(IException::ProgrammerError,
                       "Unable to find translation keyword [OutputPostion] in [" + nName +
                       "] in file [" + m_trnsTbl.fileName() + "]",
                       TAVI_FILEINFO);
    }
    return group.findKeyword("OutputPosition");
  }


  /**
   * The inst-th input position of a group, counted from 0: the top level
   * ("ROOT") when the group names none, and a keyword without name when the
   * positions are used up.
   */
  PvlKeyword PvlTranslationTable::InputGroup(const QString nName, int inst) const {
    const PvlGroup &group = translationGroup(nName);
    if (inst == 0 && !group.hasKeyword("InputPosition")) {
      return PvlKeyword("InputPosition", "ROOT");
    }

    int instance = 0;
    for (PvlContainer::ConstPvlKeywordIterator it = group.begin(); it != group.end(); ++it) {
      if (!it->isNamed("InputPosition")) {
        continue;
      }
      if (it->size() == 1 && (*it)[0].contains(",")) {
        throw IException(IException::ProgrammerError,
                         "Keyword [InputPosition] cannot have a comma [,] in " +
                         QString(" the value [") + (*it)[0] + "]",
                         TAVI_FILEINFO);
      }
      if (instance == inst) {
        return *it;
      }
      instance++;
    }
    return PvlKeyword();
  }


  /**
   * The output value for an input value: the first Translation, in file
   * order, whose input side equals the value or is "*". An empty input
   * value is replaced by the group's InputDefault first.
   */
  QString PvlTranslationTable::Translate(const QString nName, const QString fValue) const {
    const PvlGroup &group = translationGroup(nName);

    QString value = fValue;
    if (value.isEmpty()) {
      if (!group.hasKeyword("InputDefault")) {
        throw IException(IException::ProgrammerError,
                         "No value or default value to translate for " +
                         QString("translation group [") + nName + "] in file [" +
                         m_trnsTbl.fileName() + "]",
                         TAVI_FILEINFO);
      }
      value = group["InputDefault"][0];
    }

    for (PvlContainer::ConstPvlKeywordIterator it = group.begin(); it != group.end(); ++it) {
      if (!it->isNamed("Translation")) {
        continue;
      }
      const QString output = (*it)[0];
      const QString input = (*it)[1];
      if (input == value) {
        return output;
      }
      if (input == "*") {
        return output == "*" ? value : output;
      }
    }

    throw IException(IException::ProgrammerError,
                     "Unable to find a translation value for [" + nName + ", " + fValue +
                     "] in file [" + m_trnsTbl.fileName() + "]",
                     TAVI_FILEINFO);
  }


  Pvl &PvlTranslationTable::TranslationTable() {
    return m_trnsTbl;
  }


  const Pvl &PvlTranslationTable::TranslationTable() const {
    return m_trnsTbl;
  }
}
