/*
 * Lays out one radio button per option and uses the option's index as its button id, so the
 * checked id leads straight back to the option's value and exclusions. Changes by click and by Set
 * both end in ValueChanged.
 */
#include "GuiListParameter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "UserInterface.h"

namespace Tavi {
  GuiListParameter::GuiListParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *layout = new QVBoxLayout;
    grid->addLayout(layout, p_row, 2);

    p_buttonGroup = new QButtonGroup();
    for (int option = 0; option < ui.ParamListSize(group, param); option++) {
      auto *button = new QRadioButton(OptionText(option));
      if (option == 0 && ui.HelpersSize(group, param) > 0) {
        auto *firstLine = new QHBoxLayout;
        layout->addLayout(firstLine);
        firstLine->addWidget(button);
        p_buttonGroup->addButton(button, option);
        RememberWidget(button);
        firstLine->addWidget(AddHelpers(p_buttonGroup));
      }
      else {
        layout->addWidget(button);
        p_buttonGroup->addButton(button, option);
        RememberWidget(button);
      }
    }
    // buttonClicked comes from clicks, not from setChecked, which is why Set emits ValueChanged
    // itself.
    connect(p_buttonGroup, QOverload<QAbstractButton *>::of(&QButtonGroup::buttonClicked), this,
            &GuiParameter::ValueChanged);
    p_type = ListKind;
  }


  GuiListParameter::~GuiListParameter() {
    // The group was made without a parent, so no Qt object deletes it.
    delete p_buttonGroup;
  }


  QString GuiListParameter::Value() {
    const int option = p_buttonGroup->checkedId();
    // checkedId is -1 while no button is checked.
    return option < 0 ? QString() : p_ui->ParamListValue(p_group, p_param, option);
  }


  void GuiListParameter::Set(QString newValue) {
    const int option = OptionIndex(newValue);
    // A negative index leaves the present choice as it is.
    if (option >= 0) {
      p_buttonGroup->button(option)->setChecked(true);
    }
    emit ValueChanged();
  }


  std::vector<QString> GuiListParameter::Exclusions() {
    return OptionExclusions(p_buttonGroup->checkedId());
  }
}
