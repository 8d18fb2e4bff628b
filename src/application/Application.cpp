#include "Application.h"

#include <QFileInfo>

#include <iostream>
#include <mutex>

namespace Tavi {
  Application *iApp = nullptr;

  namespace {
    std::mutex programNameMutex;

    QString &storedProgramName() {
      static QString name = "Unknown";
      return name;
    }

    //! The program's own name for terminal reports: the command's file name.
    QString programName() {
      return QFileInfo(Application::Name()).fileName();
    }
  }


  Application::Application(int &argc, char *argv[]) {
    if (argc > 0 && argv && argv[0]) {
      std::lock_guard<std::mutex> lock(programNameMutex);
      storedProgramName() = QString::fromLatin1(argv[0]);
    }
    iApp = this;
  }


  Application::~Application() {
    if (iApp == this) {
      iApp = nullptr;
    }
  }


  QString Application::Name() {
    std::lock_guard<std::mutex> lock(programNameMutex);
    return storedProgramName();
  }


  void Application::UpdateProgress(int percent, bool print) {
    if (!print) {
      return;
    }
    // Below 100 the carriage return lets the next report overwrite this one.
    if (percent < 100) {
      std::cout << percent << "% Processed\r" << std::flush;
    }
    else {
      std::cout << percent << "% Processed" << std::endl;
    }
  }


  void Application::UpdateProgress(const QString &text, bool print) {
    if (print) {
      std::cout << programName().toLatin1().constData() << ": "
                << text.toLatin1().constData() << std::endl;
    }
    ProcessGuiEvents();
  }


  void Application::ProcessGuiEvents() {
  }
}
