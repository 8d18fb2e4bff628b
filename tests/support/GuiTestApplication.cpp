/*
 * Sends an exception raised in an event to one of three places: the programs' own box, the living
 * catcher's list, or a failure of the running test. File-wide variables without a lock make the
 * choice. The wish for an X display is kept here too and has to be set before the test main reads
 * it.
 */
#include "GuiTestApplication.h"

#include <gtest/gtest.h>

#include "IException.h"

namespace Tavi {
  namespace Testing {
    namespace {
      EventErrorCatcher *activeCatcher = nullptr;
      // Constant-initialised, so that a test file's static initialiser can set it before main.
      bool wantsXDisplay = false;
      bool errorBoxes = false;
    }


    GuiTestApplication::GuiTestApplication(int &argc, char **argv)
        : QTaviApplication(argc, argv) {
    }


    void GuiTestApplication::showErrorBoxes(bool show) {
      errorBoxes = show;
    }


    void GuiTestApplication::reportError(const IException &e) {
      // The box setting comes first: while it is on, a living catcher collects nothing.
      if (errorBoxes) {
        QTaviApplication::reportError(e);
      }
      else if (activeCatcher) {
        activeCatcher->m_errors.append(e.toString(false));
      }
      else {
        ADD_FAILURE() << "an event raised an error:\n" << e.toString(false).toStdString();
      }
    }


    EventErrorCatcher::EventErrorCatcher() {
      activeCatcher = this;
    }


    EventErrorCatcher::~EventErrorCatcher() {
      activeCatcher = nullptr;
    }


    const QStringList &EventErrorCatcher::errors() const {
      return m_errors;
    }


    bool useXDisplay() {
      wantsXDisplay = true;
      return true;
    }


    bool xDisplayWanted() {
      return wantsXDisplay;
    }


    bool onXDisplay() {
      return QGuiApplication::platformName() == "xcb";
    }
  }
}
