#ifndef BenchFigures_h
#define BenchFigures_h

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace Tavi {
  namespace Bench {
    //! A count from the environment, at least 1, or the fallback.
    inline int setting(const char *name, int fallback) {
      const QByteArray value = qgetenv(name);
      return value.isEmpty() ? fallback : std::max(1, value.toInt());
    }

    inline double median(std::vector<double> values) {
      std::sort(values.begin(), values.end());
      return values[values.size() / 2];
    }
  }
}

#endif
