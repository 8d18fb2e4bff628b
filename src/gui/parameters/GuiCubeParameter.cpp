/*
 * Adds a menu of cube actions to the button of a file-name row. Each action starts from the text
 * of the row: the attribute editor splits it into name and attributes and writes back an edited
 * pair, while the two viewing actions first require a modified value and open it as a cube. Errors
 * raised on the way end in ReportError within the same slot.
 */
#include "GuiCubeParameter.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "Application.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "FileName.h"
#include "GuiInputAttribute.h"
#include "GuiOutputAttribute.h"
#include "GuiServices.h"
#include "IException.h"
#include "Pvl.h"
#include "UserInterface.h"

namespace Tavi {
  GuiCubeParameter::GuiCubeParameter(QGridLayout *grid, UserInterface &ui, int group, int param)
      : GuiFileNameParameter(grid, ui, group, param) {
    // The menu has no parent and setMenu does not take ownership, so the destructor deletes it.
    p_menu = new QMenu();

    auto addEntry = [this](const QString &text, void (GuiCubeParameter::*slot)()) {
      // The row owns the entry, since adding an existing action to a menu does not hand it over.
      auto *entry = new QAction(this);
      entry->setText(text);
      connect(entry, &QAction::triggered, this, slot);
      p_menu->addAction(entry);
    };
    addEntry("Select Cube", &GuiCubeParameter::SelectFile);
    addEntry("Change Attributes ...", &GuiCubeParameter::SelectAttribute);
    addEntry("View cube", &GuiCubeParameter::ViewCube);
    addEntry("View labels", &GuiCubeParameter::ViewLabel);

    p_fileButton->setMenu(p_menu);
    // This mode keeps a plain click on the button for its own action and opens the menu from the
    // arrow alone.
    p_fileButton->setPopupMode(QToolButton::MenuButtonPopup);
    p_fileButton->setWhatsThis(
        "<p><b>Function:</b>             Opens a file chooser window to select a file "
        "from</p> <p>            <b>Hint: </b> Click the arrow for more cube parameter "
        "options</p>");
    p_type = CubeKind;
  }


  GuiCubeParameter::~GuiCubeParameter() {
    delete p_menu;
  }


  void GuiCubeParameter::SelectAttribute() {
    try {
      const QString value = p_lineEdit->text();
      QString current;
      QString edited;
      int accepted = 0;
      if (p_ui->ParamFileMode(p_group, p_param) == "input") {
        current = CubeAttributeInput(FileName(value)).toString();
        accepted = GuiInputAttribute::GetAttributes(current, edited, p_name, p_fileButton);
      }
      else {
        // Without a pixel type in the description the input's is propagated.
        const QString pixelType = p_ui->PixelType(p_group, p_param);
        CubeAttributeOutput attribute =
            pixelType.isEmpty() ? CubeAttributeOutput()
                                : CubeAttributeOutput(FileName("+" + pixelType));
        // Asked before the attributes of the value are added, so the answer depends on the
        // description alone and not on a pixel type typed after the file name.
        const bool allowPropagation = attribute.propagatePixelType();
        attribute.addAttributes(FileName(value));
        current = attribute.toString();
        accepted = GuiOutputAttribute::GetAttributes(current, edited, p_name, allowPropagation,
                                                     p_fileButton);
      }
      // Cancelling, or accepting without a change, leaves the text as the user typed it; a rewrite
      // would also replace the name with its expanded form.
      if (accepted && edited != current) {
        p_lineEdit->setText(FileName(value).expanded() + edited);
      }
    }
    catch (IException &e) {
      // Qt does not support exceptions that leave a slot, so a value that cannot be parsed has to
      // be reported here.
      ReportError(e);
    }
  }


  void GuiCubeParameter::requireCubeName() {
    if (!IsModified()) {
      throw IException(IException::UserError, "You must enter a cube name to open",
                       TAVI_FILEINFO);
    }
  }


  void GuiCubeParameter::ViewCube() {
    try {
      requireCubeName();
      // A value that is no readable cube is reported before anything starts.
      Cube cube;
      cube.open(Value(), "r");
      cube.close(false);

      const QString viewer = FileName("$TAVIROOT/bin/cubescope").expanded();
      QString argument = Value();
      if (argument.startsWith("-")) {
        argument = "./" + argument;
      }
      // The result tells only whether the viewer could be started; a false one is raised and
      // reported by the handler below.
      if (!GuiServices::startDetached(viewer, QStringList(argument))) {
        throw IException(IException::IoError,
                         "Unable to start the cube viewer [" + viewer + "]", TAVI_FILEINFO);
      }
    }
    catch (IException &e) {
      ReportError(e);
    }
  }


  void GuiCubeParameter::ViewLabel() {
    try {
      requireCubeName();
      Cube cube;
      cube.open(Value(), "r");
      Application::GuiLog(*cube.label());
      cube.close(false);
    }
    catch (IException &e) {
      ReportError(e);
    }
  }
}
