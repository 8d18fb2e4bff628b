#ifndef GuiFileNameParameter_h
#define GuiFileNameParameter_h

#include "GuiParameter.h"

namespace Tavi {
  /**
   * The row of a parameter of type "filename": the name typed into a line
   * edit, or chosen in a file chooser opened by the file button beside it.
   * Input names are chosen in an open dialog; output names in a save dialog
   * that takes an existing file without asking, since the program decides
   * about overwriting.
   */
  class GuiFileNameParameter : public GuiParameter {
      Q_OBJECT

    public:
      GuiFileNameParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiFileNameParameter() override;

      QString Value() override;
      void Set(QString newValue) override;

    protected slots:
      /**
       * Opens the chooser at the value (unless it is the internal default),
       * else at the description's path; a file chosen in the current folder
       * is entered by its bare name.
       */
      virtual void SelectFile();
  };
}

#endif
