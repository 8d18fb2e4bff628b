#include "FootmapProgram.h"

#include <memory>

#include <QCoreApplication>

#include "MosaicMainWindow.h"
#include "QTaviApplication.h"

namespace Tavi {
  namespace {
    const char *const ProgramName = "footmap";
  }


  MosaicMainWindow *FootmapProgram::createWindow(const QStringList &arguments) {
    // The window's settings and the reader's are kept under the program's name.
    QCoreApplication::setApplicationName(ProgramName);
    return new MosaicMainWindow(ProgramName, arguments);
  }


  int FootmapProgram::run(int argc, char **argv) {
    QTaviApplication application(argc, argv);
    std::unique_ptr<MosaicMainWindow> window(createWindow(QCoreApplication::arguments().mid(1)));
    window->show();
    return application.exec();
  }
}
