#ifndef GuiIntegerParameter_h
#define GuiIntegerParameter_h

#include "GuiParameter.h"

namespace Tavi {
  /**
   * The row of a parameter of type "integer". A whole number, typed into a line edit that accepts only integers.
   * Its value is the text as it stands in the edit.
   */
  class GuiIntegerParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiIntegerParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiIntegerParameter() override;

      QString Value() override;
      void Set(QString newValue) override;
  };
}

#endif
