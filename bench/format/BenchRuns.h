#ifndef BenchRuns_h
#define BenchRuns_h

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "../PlainFileCopy.h"

namespace Tavi {
  namespace Bench {
    //! The image's side: TAVI_BENCH_SIZE, else the benchmark's own.
    inline int imageSide(int fallback) {
      const QByteArray side = qgetenv("TAVI_BENCH_SIZE");
      return side.isEmpty() ? fallback : side.toInt();
    }

    //! The rounds each figure is the median of: TAVI_BENCH_ROUNDS, else the benchmark's own.
    inline int rounds(int fallback) {
      const QByteArray count = qgetenv("TAVI_BENCH_ROUNDS");
      return count.isEmpty() ? fallback : std::max(1, count.toInt());
    }

    //! Where the files go: TAVI_BENCH_DIR, else the system's temporary folder.
    inline QString benchFolder() {
      const QByteArray folder = qgetenv("TAVI_BENCH_DIR");
      return folder.isEmpty() ? QDir::tempPath() : QString::fromLocal8Bit(folder);
    }

    //! Wall seconds of one run, its old output removed and the disk settled first.
    inline double timedRun(const QString &target, const std::function<void()> &run) {
      QFile::remove(target);
      settleFileSystem(QFile::encodeName(target.section('/', 0, -2)));
      const auto start = std::chrono::steady_clock::now();
      run();
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    inline double median(std::vector<double> values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    }
  }
}

#endif
