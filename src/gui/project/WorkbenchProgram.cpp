/*
 * Starts the workbench program: run() gives the name, the usage text and the argument limits to
 * ProgramDoor, together with a callback that makes the window through createWindow().
 */
#include "WorkbenchProgram.h"

#include <QCoreApplication>

#include "ProgramDoor.h"
#include "WorkbenchMainWindow.h"

namespace Tavi {
  namespace {
    const char *const ProgramName = "workbench";

    const char *const Usage =
        "Usage: workbench [PROJECT]\n"
        "The project workbench: keeps cubes and control networks in a project folder, in\n"
        "named lists shown in the project tree, and opens views of them (cube displays with\n"
        "the viewer's tools, the network table editor, footprint maps, file lists) from the\n"
        "tree's menus; every step is undoable and kept in the project's history.\n"
        "\n"
        "  PROJECT     a project folder saved from the File menu, opened at start\n"
        "  -h, --help  print this text and end\n"
        "\n"
        "With no argument a new project starts; File > Import Images adds cubes to it.\n"
        "Needs TAVIROOT (the folder Tavi is installed in) and an X display (DISPLAY).\n"
        "Settings: $HOME/.Tavi/workbench/\n";
  }


  WorkbenchMainWindow *WorkbenchProgram::createWindow() {
    // The window's settings and the views' are kept under the program's name.
    QCoreApplication::setApplicationName(ProgramName);
    // The application name must be set by now, since the window's constructor already reads its
    // settings.
    return new WorkbenchMainWindow;
  }


  // The limits {0, 1} match the optional PROJECT of the usage text. The window is made inside the
  // callback because a widget may be constructed only after the application object exists.
  int WorkbenchProgram::run(int argc, char **argv) {
    // The directory reads its one argument, the project to open, from the application.
    return ProgramDoor(ProgramName, Usage, {0, 1})
        .run(argc, argv, [](const QStringList &) { return createWindow(); });
  }
}
