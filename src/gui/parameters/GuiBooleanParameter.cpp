/*
 * Maps a check box to the words YES and NO and back. Text coming in, whether through Set or as the
 * parameter's default, is put in upper case and run through the same table of extra spellings, so
 * both read words such as "on" alike. The state of the box then decides the value, the modified
 * test and which list of names is excluded.
 */
#include "GuiBooleanParameter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "UserInterface.h"

namespace Tavi {
  GuiBooleanParameter::GuiBooleanParameter(QGridLayout *grid, UserInterface &ui, int group,
                                           int param)
      : GuiParameter(grid, ui, group, param) {
    p_checkBox = new QCheckBox(ui.ParamBrief(group, param));
    grid->addWidget(p_checkBox, p_row, 2);
    RememberWidget(p_checkBox);
    connect(p_checkBox, &QCheckBox::toggled, this, &GuiParameter::ValueChanged);
    if (ui.HelpersSize(group, param) > 0) {
      grid->addWidget(AddHelpers(p_checkBox), p_row, 3);
    }
    p_type = BooleanKind;
  }


  GuiBooleanParameter::~GuiBooleanParameter() {
  }


  QString GuiBooleanParameter::Value() {
    return p_checkBox->isChecked() ? "YES" : "NO";
  }


  QString GuiBooleanParameter::normalised(const QString &upperCaseValue) {
    if (upperCaseValue == "0" || upperCaseValue == "FALSE" || upperCaseValue == "N" ||
        upperCaseValue == "OFF") {
      return "NO";
    }
    if (upperCaseValue == "1" || upperCaseValue == "TRUE" || upperCaseValue == "Y" ||
        upperCaseValue == "ON") {
      return "YES";
    }
    return upperCaseValue;
  }


  void GuiBooleanParameter::Set(QString newValue) {
    // The store's reading raises for any other text before the box changes.
    const bool checked = p_ui->StringToBool(normalised(newValue.toUpper()));
    p_checkBox->setChecked(checked);
    // A changed state has already sent this signal through toggled; the emit here also covers a
    // Set that leaves the box as it was.
    emit ValueChanged();
  }


  bool GuiBooleanParameter::IsModified() {
    if (!IsRowEnabled()) {
      return false;
    }
    QString reference = p_ui->ParamDefault(p_group, p_param).toUpper();
    // No default counts as off, so an unchecked box is then unmodified.
    if (reference.isEmpty()) {
      reference = "NO";
    }
    // Both sides must use the same words: a default of "on" becomes "ON", then "YES", and equals
    // the value of a checked box.
    return Value() != normalised(reference);
  }


  std::vector<QString> GuiBooleanParameter::Exclusions() {
    std::vector<QString> names;
    if (Value() == "YES") {
      for (int i = 0; i < p_ui->ParamExcludeSize(p_group, p_param); i++) {
        names.push_back(p_ui->ParamExclude(p_group, p_param, i));
      }
    }
    else {
      for (int i = 0; i < p_ui->ParamIncludeSize(p_group, p_param); i++) {
        names.push_back(p_ui->ParamInclude(p_group, p_param, i));
      }
    }
    return names;
  }
}
