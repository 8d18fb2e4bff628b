/*
 * Maps a parameter's type text and list options to a new row object, whose constructor puts it in
 * the grid. Options are tested before the type, so their presence decides first.
 */
#include "GuiParameterFactory.h"

#include "GuiBooleanParameter.h"
#include "GuiComboBoxParameter.h"
#include "GuiCubeParameter.h"
#include "GuiDoubleParameter.h"
#include "GuiFileNameParameter.h"
#include "GuiIntegerParameter.h"
#include "GuiListParameter.h"
#include "GuiStringParameter.h"
#include "IException.h"
#include "UserInterface.h"

namespace Tavi {
  GuiParameter *GuiParameterFactory::Create(QGridLayout *grid, UserInterface &ui, int group,
                                            int param) {
    const QString type = ui.ParamType(group, param);
    const bool hasOptions = ui.ParamListSize(group, param) > 0;
    // A "combo" without options matches none of the tests below and ends in the exception.
    if (hasOptions && type == "combo") {
      return new GuiComboBoxParameter(grid, ui, group, param);
    }
    // Any other type with options becomes a list: a "string" with three options never reaches the
    // string test.
    if (hasOptions) {
      return new GuiListParameter(grid, ui, group, param);
    }
    if (type == "cube") {
      return new GuiCubeParameter(grid, ui, group, param);
    }
    if (type == "filename") {
      return new GuiFileNameParameter(grid, ui, group, param);
    }
    if (type == "string") {
      return new GuiStringParameter(grid, ui, group, param);
    }
    if (type == "integer") {
      return new GuiIntegerParameter(grid, ui, group, param);
    }
    if (type == "double") {
      return new GuiDoubleParameter(grid, ui, group, param);
    }
    if (type == "boolean") {
      return new GuiBooleanParameter(grid, ui, group, param);
    }
    // The comparisons above are case-sensitive, so "Integer" would end here as well.
    throw IException(IException::ProgrammerError, "Invalid parameter type in XML [" + type + "]",
                     TAVI_FILEINFO);
  }
}
