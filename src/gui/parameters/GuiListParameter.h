#ifndef GuiListParameter_h
#define GuiListParameter_h

#include "GuiParameter.h"

class QButtonGroup;

namespace Tavi {
  /**
   * The row of a parameter with list options that is not a combo box: one
   * radio button per option, one under the other, whose value is the
   * checked option's value (empty while none is checked). A parameter that
   * the checked option excludes is greyed out. The helper button stands
   * beside the first option.
   */
  class GuiListParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiListParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiListParameter() override;

      QString Value() override;
      //! Checks the last option whose value is the text in any case; ValueChanged in every case.
      void Set(QString newValue) override;
      std::vector<QString> Exclusions() override;

    private:
      QButtonGroup *p_buttonGroup;
  };
}

#endif
