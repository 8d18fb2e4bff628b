/*
 * Pairs a line edit with an integer validator; Set and Value pass its text through without
 * conversion.
 */
#include "GuiIntegerParameter.h"

#include <QIntValidator>
#include <QLineEdit>

namespace Tavi {
  GuiIntegerParameter::GuiIntegerParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_lineEdit = new QLineEdit();
    // Given no bounds, the validator covers the range of int.
    p_lineEdit->setValidator(new QIntValidator(p_lineEdit));
    PlaceLineEdit();
    p_type = IntegerKind;
  }


  GuiIntegerParameter::~GuiIntegerParameter() {
  }


  QString GuiIntegerParameter::Value() {
    return p_lineEdit->text();
  }


  void GuiIntegerParameter::Set(QString newValue) {
    p_lineEdit->setText(newValue);
  }
}
