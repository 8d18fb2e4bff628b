#ifndef GuiComboBoxParameter_h
#define GuiComboBoxParameter_h

#include <QComboBox>
#include <QPointer>

#include "GuiParameter.h"

namespace Tavi {
  /**
   * The row of a parameter of type "combo" with list options: a combo box
   * with one item per option, whose value is the chosen option's value. A
   * parameter that the chosen option excludes is hidden, not greyed out;
   * the row has no helper button, whatever the description says.
   */
  class GuiComboBoxParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiComboBoxParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiComboBoxParameter() override;

      QString Value() override;
      //! Chooses the last option whose value is the text in any case; ValueChanged in every case.
      void Set(QString newValue) override;
      std::vector<QString> Exclusions() override;

    public slots:
      //! Writes the option number to standard output.
      void setOption(int option);

    private:
      //! Placed in the group box, which may go first when a test drops its grid.
      QPointer<QComboBox> p_combo;
  };
}

#endif
