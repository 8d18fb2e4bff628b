#include "PvlTranslationManager.h"

#include <istream>

#include "IException.h"

namespace Tavi {

  PvlTranslationManager::PvlTranslationManager(const QString &transFile) {
    AddTable(transFile);
  }


  PvlTranslationManager::PvlTranslationManager(Pvl &inputLabel, const QString &transFile)
      : m_fLabel(inputLabel) {
    AddTable(transFile);
  }


  PvlTranslationManager::PvlTranslationManager(Pvl &inputLabel, std::istream &transStrm)
      : m_fLabel(inputLabel) {
    AddTable(transStrm);
  }


  void PvlTranslationManager::SetInputLabel(Pvl &inputLabel) {
    m_fLabel = inputLabel;
  }


  /**
   * The translated value at an index of the input keyword, or the table's
   * translated default when no input position holds the keyword.
   */
  QString PvlTranslationManager::Translate(QString nName, int findex) {
    bool containerFound = false;
    const PvlKeyword *input = findInputKeyword(nName, containerFound);
    if (!input) {
      return PvlTranslationTable::Translate(nName, "");
    }
    return PvlTranslationTable::Translate(nName, (*input)[findex]);
  }


  //! The output keyword with every input value translated, units kept.
  PvlKeyword PvlTranslationManager::DoTranslation(const QString nName) {
    PvlKeyword output(OutputName(nName));
    bool containerFound = false;
    const PvlKeyword *input = findInputKeyword(nName, containerFound);
    if (!input) {
      output.addValue(PvlTranslationTable::Translate(nName, ""));
      return output;
    }
    for (int i = 0; i < input->size(); i++) {
      output.addValue(PvlTranslationTable::Translate(nName, (*input)[i]), input->unit(i));
    }
    return output;
  }


  bool PvlTranslationManager::InputHasKeyword(const QString nName) {
    bool containerFound = false;
    return findInputKeyword(nName, containerFound) != nullptr;
  }


  const PvlKeyword &PvlTranslationManager::InputKeyword(const QString nName) const {
    bool containerFound = false;
    const PvlKeyword *input = findInputKeyword(nName, containerFound);
    if (input) {
      return *input;
    }

    const QString file = TranslationTable().fileName();
    if (containerFound) {
      throw IException(IException::ProgrammerError,
                       "Unable to find input keyword [" + InputKeywordName(nName) +
                       "] for output name [" + nName + "] in file [" + file + "]",
                       TAVI_FILEINFO);
    }

    const PvlKeyword position = InputGroup(nName, 0);
    QString path;
    for (int i = 0; i < position.size(); i++) {
      path += (i ? "," : "") + position[i];
    }
    throw IException(IException::ProgrammerError,
                     "Unable to find input group [" + path + "] for output name [" + nName +
                     "] in file [" + file + "]",
                     TAVI_FILEINFO);
  }


  /**
   * Adds the output keyword of every automatic group to the output label.
   * A failing group marked Optional is passed over; the containers made for
   * it stay.
   */
  void PvlTranslationManager::Auto(Pvl &outputLabel) {
    const Pvl &table = TranslationTable();
    for (int g = 0; g < table.groups(); g++) {
      const QString name = table.group(g).name();
      if (!IsAuto(name)) {
        continue;
      }
      try {
        PvlContainer *container = CreateContainer(name, outputLabel);
        container->addKeyword(DoTranslation(name), PvlContainer::Append);
      }
      catch (IException &) {
        if (!IsOptional(name)) {
          throw;
        }
      }
    }
  }


  /**
   * The container of the input label that an input position names: objects
   * nested one in the other, the last value an object or a group; "ROOT" is
   * the top level. None when the path does not exist.
   */
  const PvlContainer *PvlTranslationManager::GetContainer(const PvlKeyword &inputGroup) const {
    if (inputGroup.size() == 1 && PvlKeyword::stringEqual(inputGroup[0], "ROOT")) {
      return &m_fLabel;
    }

    const PvlObject *current = &m_fLabel;
    for (int i = 0; i < inputGroup.size() - 1; i++) {
      if (!current->hasObject(inputGroup[i])) {
        return nullptr;
      }
      current = &current->findObject(inputGroup[i]);
    }

    const QString last = inputGroup[inputGroup.size() - 1];
    if (current->hasObject(last)) {
      return &current->findObject(last);
    }
    if (current->hasGroup(last)) {
      return &current->findGroup(last);
    }
    return nullptr;
  }


  //! Walks the output position's (type, name) pairs, making what is missing.
  PvlContainer *PvlTranslationManager::CreateContainer(const QString nName, Pvl &pvl) {
    const PvlKeyword position = OutputPosition(nName);
    PvlObject *current = &pvl;
    for (int i = 0; i < position.size(); i += 2) {
      const QString type = position[i].toUpper();
      if (type == "OBJECT") {
        const QString name = position[i + 1];
        if (!current->hasObject(name)) {
          current->addObject(PvlObject(name));
        }
        current = &current->findObject(name);
      }
      else if (type == "GROUP") {
        const QString name = position[i + 1];
        if (!current->hasGroup(name)) {
          current->addGroup(PvlGroup(name));
        }
        return &current->findGroup(name);
      }
    }
    return current;
  }


  /**
   * Tries the group's input positions in table order; the first whose
   * container holds the input keyword wins.
   */
  const PvlKeyword *PvlTranslationManager::findInputKeyword(const QString &nName,
                                                           bool &containerFound) const {
    const QString keywordName = InputKeywordName(nName);
    for (int instance = 0;; instance++) {
      const PvlKeyword position = InputGroup(nName, instance);
      if (position.name().isEmpty()) {
        return nullptr;
      }
      const PvlContainer *container = GetContainer(position);
      if (!container) {
        continue;
      }
      containerFound = true;
      if (container->hasKeyword(keywordName)) {
        return &container->findKeyword(keywordName);
      }
    }
  }
}
