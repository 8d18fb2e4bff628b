#ifndef BenchTiming_h
#define BenchTiming_h

#include <algorithm>
#include <functional>
#include <vector>

#include <QElapsedTimer>
#include <QFile>
#include <QtGlobal>

namespace Tavi {
  namespace Bench {
    //! The middle of the runs' figures.
    inline double median(std::vector<double> values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    }

    //! The largest of the runs' figures.
    inline double worst(const std::vector<double> &values) {
      return *std::max_element(values.begin(), values.end());
    }

    //! How long the work took, in milliseconds.
    inline double timeIt(const std::function<void()> &work) {
      QElapsedTimer timer;
      timer.start();
      work();
      return timer.nsecsElapsed() / 1e6;
    }

    //! The runs per figure: TAVI_BENCH_RUNS when it is positive, else the fallback; at least 3.
    inline int runsPerFigure(int fallback) {
      const int asked = qEnvironmentVariableIntValue("TAVI_BENCH_RUNS");
      return std::max(3, asked > 0 ? asked : fallback);
    }

    //! The machine's one-minute load, printed beside the figures; -1 where unknown.
    inline double loadAverage() {
      QFile file("/proc/loadavg");
      if (!file.open(QIODevice::ReadOnly)) return -1.0;
      return file.readAll().split(' ').value(0).toDouble();
    }
  }
}

#endif
