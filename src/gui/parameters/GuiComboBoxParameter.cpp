/*
 * Fills a combo box with the option texts in list order, so that an item's index is also its
 * option number. Value, Set and Exclusions rely on that match to go between the visible choice and
 * the parameter's list.
 */
#include "GuiComboBoxParameter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <iostream>

#include "UserInterface.h"

namespace Tavi {
  GuiComboBoxParameter::GuiComboBoxParameter(QGridLayout *grid, UserInterface &ui, int group,
                                             int param)
      : GuiParameter(grid, ui, group, param) {
    p_label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    auto *layout = new QVBoxLayout;
    grid->addLayout(layout, p_row, 2);

    p_combo = new QComboBox();
    for (int option = 0; option < ui.ParamListSize(group, param); option++) {
      p_combo->insertItem(option, OptionText(option));
    }
    layout->addWidget(p_combo);
    connect(p_combo, QOverload<int>::of(&QComboBox::activated), this,
            &GuiParameter::ValueChanged);
    p_type = ComboBoxKind;
    RememberWidget(p_combo);
  }


  GuiComboBoxParameter::~GuiComboBoxParameter() {
    // The group box may have deleted the combo box already; the guarded pointer is then null and
    // the delete does nothing.
    delete p_combo;
  }


  QString GuiComboBoxParameter::Value() {
    return p_ui->ParamListValue(p_group, p_param, p_combo->currentIndex());
  }


  void GuiComboBoxParameter::Set(QString newValue) {
    const int option = OptionIndex(newValue);
    if (option >= 0) {
      p_combo->setCurrentIndex(option);
    }
    // The activated signal follows a choice by the user, not setCurrentIndex, so a change made
    // here is announced only by this emit.
    emit ValueChanged();
  }


  std::vector<QString> GuiComboBoxParameter::Exclusions() {
    return OptionExclusions(p_combo->currentIndex());
  }


  void GuiComboBoxParameter::setOption(int option) {
    std::cout << "Combo box option: " << option << std::endl;
  }
}
