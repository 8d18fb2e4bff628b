#ifndef EndingSignals_h
#define EndingSignals_h

#include <array>
#include <csignal>
#include <mutex>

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
   *
   * A Hold keeps them from acting while its thread renames files that must
   * change together (ReplacementFileGroup): a signal sent meanwhile waits
   * and acts once the last rename is done, so that no signal can leave some
   * of the files renamed and the others not. A writer of small files whose
   * temporary names the registry does not record holds them while it
   * writes, so that a signal leaves none of those names behind.
   *
   * Invariants:
   * - One Hold at a time in the process (a mutex orders them); its thread,
   *   the holder, is published in lock-free atomics that the handler reads.
   * - A Hold blocks the signals on its own thread only. A signal the system
   *   gives to another thread is passed to the holder by the handler there
   *   (passToHolder), where it waits for the end of the Hold.
   * - The handler marks the removal of the temporary files begun
   *   (TemporaryFileRegistry) before it looks for a holder, and a Hold
   *   publishes its thread before it looks at the removal: either the
   *   handler finds the holder, or the Hold finds the removal begun and its
   *   thread renames nothing, since the handler removes the files.
   */
  class EndingSignals {
    public:
      static const std::array<int, 12> &all();
      //! All of them, as a set for masks.
      static sigset_t set();

      /**
       * In the handler of one of them: marks the removal of the temporary
       * files begun, and when another thread holds the signals, sends it
       * the signal and returns true, and the handler returns at once; the
       * signal then acts on the holder as its Hold ends. Async-signal-safe.
       */
      static bool passToHolder(int signal);

      //! The signals held on the thread that makes it, until it goes.
      class Hold {
        public:
          Hold();
          //! A signal that came meanwhile acts as the Hold goes.
          ~Hold();

          Hold(const Hold &) = delete;
          Hold &operator=(const Hold &) = delete;

          /**
           * A signal began ending the program before the Hold: its handler
           * is removing the temporary files, so none may be renamed.
           */
          bool endingBegun() const { return m_endingBegun; }

        private:
          std::unique_lock<std::mutex> m_order;
          sigset_t m_previous;
          bool m_endingBegun;
      };

    private:
      EndingSignals() = delete;
  };
}

#endif
