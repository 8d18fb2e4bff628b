#ifndef OffscreenApplication_h
#define OffscreenApplication_h

#include <QApplication>

#include "FuzzEnvironment.h"
#include "MessageBoxCloser.h"

namespace Tavi {
  namespace Fuzzing {
    /**
     * Starts the one application a widget target needs: offscreen, with its
     * temporary files in the target's scratch folder and every message box
     * answered at once, so that no input can stop the run on a modal box.
     */
    inline void startOffscreenApplication(char **argv) {
      qputenv("QT_QPA_PLATFORM", "offscreen");
      qputenv("TMPDIR", FuzzEnvironment::scratchFolder().toUtf8());
      static int applicationArgc = 1;
      static QApplication application(applicationArgc, argv);
      static MessageBoxCloser closer;
      application.installEventFilter(&closer);
    }
  }
}

#endif
