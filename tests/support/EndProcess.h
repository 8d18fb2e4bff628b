#ifndef EndProcess_h
#define EndProcess_h

#include <QProcess>

namespace Tavi {
  namespace Testing {
    //! Ends a child process that still runs: asked first, killed if it has not ended in ten seconds.
    inline void endProcess(QProcess &process) {
      if (process.state() == QProcess::NotRunning) return;
      process.terminate();
      if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(10000);
      }
    }
  }
}

#endif
