#ifndef GuiCubeParameter_h
#define GuiCubeParameter_h

#include "GuiFileNameParameter.h"

class QMenu;

namespace Tavi {
  /**
   * The row of a parameter of type "cube": a file-name row whose file
   * button also opens a menu to choose the cube, edit the attributes after
   * its name in a dialog (bands of an input cube, storage of an output
   * cube), show it in the cube viewer or show its label in the log area.
   */
  class GuiCubeParameter : public GuiFileNameParameter {
      Q_OBJECT

    public:
      GuiCubeParameter(QGridLayout *grid, UserInterface &ui, int group, int param);
      ~GuiCubeParameter() override;

    protected slots:
      void SelectAttribute();
      /**
       * Starts "$TAVIROOT/bin/cubescope" on the value without waiting for it,
       * once the value has opened as a cube. The value reaches the viewer as
       * its one argument, never through a shell; one beginning with "-" is
       * passed as "./" and the value, so that it cannot read as an option.
       */
      void ViewCube();
      //! Writes the cube's label into the log area.
      void ViewLabel();

    private:
      //! Raises the user error of a row that names no cube (its value is the default).
      void requireCubeName();

      QMenu *p_menu;
  };
}

#endif
