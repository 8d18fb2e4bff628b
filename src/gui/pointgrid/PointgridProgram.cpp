/*
 * Starts the editor program: run() hands the program's name, its usage text and createWindow() to
 * ProgramDoor. The application name is set before the window is made, because the window reads its
 * settings while it is constructed.
 */
#include "PointgridProgram.h"

#include <memory>

#include <QCoreApplication>

#include "PointgridMainWindow.h"
#include "ProgramDoor.h"

namespace Tavi {
  namespace {
    const char *const ProgramName = "pointgrid";

    const char *const Usage =
        "Usage: pointgrid [NETWORK [CUBELIST]]\n"
        "The control network table editor: shows a control network's points and measures in\n"
        "two tables, and its points, images and image connections in three trees, each with\n"
        "its filters; cells that are not gray are edited in place, rows are deleted from the\n"
        "tables, and File saves the network.\n"
        "\n"
        "  NETWORK     the control network to edit (binary, or PVL text: a .pvl file is\n"
        "              saved back as text)\n"
        "  CUBELIST    a file naming the network's cubes, one a line, so that images show\n"
        "              by file name rather than by serial number\n"
        "  -h, --help  print this text and end\n"
        "\n"
        "Needs TAVIROOT (the folder Tavi is installed in) and an X display (DISPLAY).\n"
        "Settings: $HOME/.Tavi/pointgrid/\n";
  }


  PointgridMainWindow *PointgridProgram::createWindow(const QStringList &arguments) {
    // The window's settings and the editor's are kept under the program's name.
    QCoreApplication::setApplicationName(ProgramName);
    // Held by a smart pointer until release(), so that an exception on the way does not leak the
    // window.
    std::unique_ptr<PointgridMainWindow> window(new PointgridMainWindow);
    // value(1) is an empty string when no cube list was given, and openNetwork() then reads none.
    if (!arguments.isEmpty()) window->openNetwork(arguments[0], arguments.value(1));
    return window.release();
  }


  int PointgridProgram::run(int argc, char **argv) {
    // The counts agree with the usage text's two optional arguments and with what createWindow()
    // reads; change the three together.
    return ProgramDoor(ProgramName, Usage, {0, 1, 2}).run(argc, argv, createWindow);
  }
}
