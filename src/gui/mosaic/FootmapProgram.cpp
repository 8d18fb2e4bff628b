/*
 * Starts the footprint viewer by handing its name, usage text and window factory to ProgramDoor,
 * whose result becomes the program's.
 */
#include "FootmapProgram.h"

#include <QCoreApplication>

#include "MosaicMainWindow.h"
#include "ProgramDoor.h"

namespace Tavi {
  namespace {
    // The usage text spells this name out itself, so a new name has to be entered there too.
    const char *const ProgramName = "footmap";

    const char *const Usage =
        "Usage: footmap [CUBE.cub | LIST.lis | PROJECT.mos]...\n"
        "The footprint mosaic viewer: shows the footprints of cubes on a map of their target,\n"
        "with an image list beside the map and tools to find, select, zoom and order them.\n"
        "\n"
        "  CUBE.cub     a cube whose footprint is shown (the one stored in it, or one computed\n"
        "               from its camera)\n"
        "  LIST.lis     a file naming one cube a line (a .lis or .txt file)\n"
        "  PROJECT.mos  a footprint project saved from the File menu; the cubes named\n"
        "               beside it join it\n"
        "  -h, --help   print this text and end\n"
        "\n"
        "Needs TAVIROOT (the folder Tavi is installed in) and an X display (DISPLAY).\n"
        "Settings: $HOME/.Tavi/footmap/\n";
  }


  MosaicMainWindow *FootmapProgram::createWindow(const QStringList &arguments) {
    // The window's settings and the reader's are kept under the program's name.
    QCoreApplication::setApplicationName(ProgramName);
    // The arguments go to the window unparsed, and nothing here keeps or deletes the new window.
    return new MosaicMainWindow(ProgramName, arguments);
  }


  int FootmapProgram::run(int argc, char **argv) {
    // createWindow is passed as a function, not called here, so the moment the window is made is
    // left to ProgramDoor.
    return ProgramDoor(ProgramName, Usage).run(argc, argv, createWindow);
  }
}
