/*
 * Puts a line edit with a number validator in the row and passes its text through unconverted in
 * both directions.
 */
#include "GuiDoubleParameter.h"

#include <QDoubleValidator>
#include <QLineEdit>

namespace Tavi {
  GuiDoubleParameter::GuiDoubleParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_lineEdit = new QLineEdit();
    p_lineEdit->setValidator(new QDoubleValidator(p_lineEdit));
    PlaceLineEdit();
    p_type = DoubleKind;
  }


  GuiDoubleParameter::~GuiDoubleParameter() {
  }


  QString GuiDoubleParameter::Value() {
    return p_lineEdit->text();
  }


  void GuiDoubleParameter::Set(QString newValue) {
    // The validator restrains typing only; text set from code is not checked by it.
    p_lineEdit->setText(newValue);
  }
}
