/*
 * Adds a line edit whose text is the parameter's value, read and set unchanged; the edit must
 * exist before PlaceLineEdit connects and places it.
 */
#include "GuiStringParameter.h"

#include <QLineEdit>

namespace Tavi {
  GuiStringParameter::GuiStringParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiParameter(grid, ui, group, param) {
    p_lineEdit = new QLineEdit();
    PlaceLineEdit();
    p_type = StringKind;
  }


  GuiStringParameter::~GuiStringParameter() {
  }


  QString GuiStringParameter::Value() {
    return p_lineEdit->text();
  }


  void GuiStringParameter::Set(QString newValue) {
    p_lineEdit->setText(newValue);
  }
}
