#ifndef GuiDoubleParameter_h
#define GuiDoubleParameter_h

#include "GuiParameter.h"

namespace Tavi {
  /**
   * The row of a parameter of type "double". A floating-point number, typed into a line edit that accepts only numbers.
   * Its value is the text as it stands in the edit.
   */
  class GuiDoubleParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiDoubleParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiDoubleParameter() override;

      QString Value() override;
      void Set(QString newValue) override;
  };
}

#endif
