// Shows a program's result in the cube viewer: the cube goes to the viewer
// this user already has open, which comes to the front, or else a viewer is
// started on it. Its description, tavi_view_result.xml, lies beside the
// executable; run it as
//   tavi_view_result FROM=imported.cub
// with TAVIROOT set to the installation.
#include <QStringList>

#include "Application.h"
#include "CubeViewerProgram.h"
#include "FileName.h"
#include "IException.h"
#include "ProgramLauncher.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "UserInterface.h"

using namespace Tavi;

namespace {
  void viewResult() {
    UserInterface &ui = Application::GetUserInterface();
    const QStringList cubes = {ui.GetFileName("FROM")};
    PvlGroup results("Viewer");
    results += PvlKeyword("File", cubes.first());
    if (CubeViewerProgram::passToRunningViewer(cubes)) {
      results += PvlKeyword("Viewer", "Running");
    }
    else {
      const QString viewer = FileName("$TAVIROOT/bin/cubescope").expanded();
      if (!ProgramLauncher::StartProgram(viewer, cubes)) {
        throw IException(IException::IoError, "Unable to start the cube viewer [" + viewer + "]",
                         TAVI_FILEINFO);
      }
      results += PvlKeyword("Viewer", "Started");
    }
    Application::Log(results);
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(viewResult);
}
