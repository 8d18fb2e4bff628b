#ifndef EndingSignals_h
#define EndingSignals_h

#include <array>
#include <csignal>

namespace Tavi {
  /**
   * The signals whose default action ends a program and that are sent to a
   * program while it writes: an interrupt or a quit from the terminal, a
   * kill, a closed terminal, a closed pipe, a CPU time limit, the timers,
   * the input-output signal and the two user signals. The programs catch
   * them to remove the files they were writing under temporary names before
   * they end (InterruptSignals). The file size limit's signal is not one of
   * them: the programs ignore it, so that the write fails with its message
   * (FileSizeSignal).
   */
  class EndingSignals {
    public:
      static const std::array<int, 12> &all();
      //! All of them, as a set for masks.
      static sigset_t set();

    private:
      EndingSignals() = delete;
  };
}

#endif
