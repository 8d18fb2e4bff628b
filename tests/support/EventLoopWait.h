#ifndef EventLoopWait_h
#define EventLoopWait_h

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace Tavi {
  namespace Testing {
    /**
     * Runs the event loop until the condition holds, or false after the time
     * in milliseconds. It wakes at each event rather than polling: viewports
     * load one line per round trip to the cube data thread, so a pause
     * between passes would add up over every line.
     */
    inline bool settleUntil(const std::function<bool()> &condition, int timeout = 20000) {
      QElapsedTimer clock;
      clock.start();
      // Wakes the loop even when no event comes, so that the clock is read.
      QTimer tick;
      tick.start(20);
      while (!condition()) {
        if (clock.elapsed() > timeout) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
      }
      return true;
    }
  }
}

#endif
