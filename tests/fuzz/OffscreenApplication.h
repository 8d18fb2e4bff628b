#ifndef OffscreenApplication_h
#define OffscreenApplication_h

#include <QApplication>
#include <QPixmapCache>
#include <QVariantAnimation>

#include <sanitizer/lsan_interface.h>

#include "FuzzEnvironment.h"
#include "MessageBoxCloser.h"

namespace Tavi {
  namespace Fuzzing {
    /**
     * Makes the main thread's animation timers before any input. The style
     * animates a busy progress bar (the scene shows one while images load),
     * and the first animation of a thread makes its timers, which Qt keeps
     * in the thread's own storage and frees only when the thread ends:
     * after the leak check at exit. Unwound by frame pointers, the stacks of
     * their parts end in Qt functions that make every QObject or handle
     * every event, which no suppression could name without hiding Tavi's
     * own leaks. Made here with the leak check looking away, they belong to
     * the process, as the application object does.
     */
    inline void startAnimationTimers() {
      __lsan::ScopedDisabler unchecked;
      QVariantAnimation animation;
      animation.setStartValue(0);
      animation.setEndValue(1);
      animation.setDuration(1000);
      animation.start();
      QCoreApplication::processEvents();
      animation.stop();
      QCoreApplication::processEvents();
    }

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
      startAnimationTimers();
    }

    /**
     * Ends an input of a target that makes widgets: delivers what their
     * windows queued with the window system (activation, geometry, expose;
     * for windows gone by now), deletes what was left for deletion, and
     * empties Qt's pixmap cache, which every new widget's action icons
     * enter under new keys. Left alone, these grow from one input to the
     * next (to a few hundred MiB over 10^5 inputs), and an input that ends
     * with more allocations than frees makes libFuzzer run it again and
     * check the whole heap for leaks: two to three times its own time.
     */
    inline void dropWidgetLeftovers() {
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QPixmapCache::clear();
    }
  }
}

#endif
