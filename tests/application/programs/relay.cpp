// A calling program for the launcher tests: it runs "stage" as its own
// linked child, so that reports and errors pass through two links.
#include "Application.h"
#include "ProgramLauncher.h"
#include "UserInterface.h"

using namespace Tavi;

namespace {
  void relay() {
    const QString action = Application::GetUserInterface().GetString("ACTION");
    ProgramLauncher::RunTaviProgram("stage", QStringList({"ACTION=" + action, "FROM=relayed"}));
  }
}

int main(int argc, char *argv[]) {
  Application app(argc, argv);
  return app.Run(relay);
}
