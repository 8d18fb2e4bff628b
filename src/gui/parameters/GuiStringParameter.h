#ifndef GuiStringParameter_h
#define GuiStringParameter_h

#include "GuiParameter.h"

namespace Tavi {
  /**
   * The row of a parameter of type "string". Free text, typed into a line edit.
   * Its value is the text as it stands in the edit.
   */
  class GuiStringParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiStringParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiStringParameter() override;

      QString Value() override;
      void Set(QString newValue) override;
  };
}

#endif
