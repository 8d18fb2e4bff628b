#ifndef GuiBooleanParameter_h
#define GuiBooleanParameter_h

#include "GuiParameter.h"

class QCheckBox;

namespace Tavi {
  /**
   * The row of a parameter of type "boolean": a check box carrying the
   * parameter's brief, whose value is "YES" or "NO". While checked it
   * excludes the parameter's exclusion list; while unchecked its inclusion
   * list, since a parameter included only by a checked box has no use
   * without it.
   */
  class GuiBooleanParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiBooleanParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiBooleanParameter() override;

      QString Value() override;
      /**
       * Checks the box for a true value. Besides the spellings of the
       * parameter store ("YES", "TRUE", "Y", "T", and "NO", "FALSE", "F",
       * "N" or nothing) it takes "ON", "1", "OFF" and "0", in any case, as
       * the modified test does, so that a description with such a default
       * still gets its window. Any other text raises the store's error.
       */
      void Set(QString newValue) override;
      bool IsModified() override;
      std::vector<QString> Exclusions() override;

    private:
      //! "YES" or "NO" for the spellings of on and off outside the store's; else the text.
      static QString normalised(const QString &upperCaseValue);

      QCheckBox *p_checkBox;
  };
}

#endif
