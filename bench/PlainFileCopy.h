#ifndef PlainFileCopy_h
#define PlainFileCopy_h

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>

#include <vector>

namespace Tavi {
  namespace Bench {
    /**
     * Removes what an earlier pass left at target with the benchmark's clock
     * stopped: truncating or deleting a large file takes time of its own,
     * which belongs to no copy. A copy measured beside another removes its
     * old output this way on both sides alike.
     */
    inline void removeOutsideClock(benchmark::State &state, const QByteArray &target) {
      state.PauseTiming();
      ::unlink(target.constData());
      state.ResumeTiming();
    }

    /**
     * The baselines' inner step: copies source to target with plain system
     * calls through block, marking the benchmark failed if a write falls
     * short. An old target is truncated inside the copy; removeOutsideClock
     * takes that out of the measurement.
     */
    inline void copyPlainFile(benchmark::State &state, const QByteArray &source,
                              const QByteArray &target, std::vector<char> &block) {
      const int in = ::open(source.constData(), O_RDONLY);
      const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ssize_t got;
      while ((got = ::read(in, block.data(), block.size())) > 0) {
        if (::write(out, block.data(), size_t(got)) != got) {
          state.SkipWithError("plain copy failed");
          break;
        }
      }
      ::close(in);
      ::close(out);
    }
  }
}

#endif
