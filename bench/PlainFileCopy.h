#ifndef PlainFileCopy_h
#define PlainFileCopy_h

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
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
     * Writes back what earlier copies left dirty in the page cache of the
     * file system that holds path. Past a few hundred megabytes the system
     * makes a writer wait for the write-back of what others wrote before it;
     * settled first, each of two copies taken in turns pays for its own
     * writes only.
     */
    inline void settleFileSystem(const QByteArray &path) {
      const int handle = ::open(path.constData(), O_RDONLY);
      if (handle >= 0) {
        ::syncfs(handle);
        ::close(handle);
      }
    }

    /**
     * The baselines' inner step: copies source to target with plain system
     * calls through block, marking the benchmark failed if a write falls
     * short. An old target is truncated inside the copy; removeOutsideClock
     * takes that out of the measurement. With reserve, the target's blocks
     * are reserved first, in one call, as a new cube's are.
     */
    inline void copyPlainFile(benchmark::State &state, const QByteArray &source,
                              const QByteArray &target, std::vector<char> &block,
                              bool reserve = false) {
      const int in = ::open(source.constData(), O_RDONLY);
      const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // A new cube reserves its blocks before it writes them; the reserving
      // copy does the same, so that both pay the file system alike.
      struct stat sourceStatus;
      if (reserve && ::fstat(in, &sourceStatus) == 0) {
        (void)::fallocate(out, 0, 0, sourceStatus.st_size);
      }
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
