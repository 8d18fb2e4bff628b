#include "InterruptSignals.h"

#include <csignal>

#include "EndingSignals.h"
#include "TemporaryFileRegistry.h"

namespace Tavi {
  namespace {
    /**
     * Async-signal-safe: the registry's walk, sigaction and raise. The
     * signal stays blocked in the handler, so the raised one ends the
     * process with the system's action as the handler returns. A signal
     * that came while another thread renames files that change together is
     * passed to that thread, where it acts after the last rename.
     */
    extern "C" void removeTemporaryFilesAndEnd(int signal) {
      if (EndingSignals::passToHolder(signal)) return;
      TemporaryFileRegistry::removeAll();
      struct sigaction plain = {};
      plain.sa_handler = SIG_DFL;
      sigemptyset(&plain.sa_mask);
      sigaction(signal, &plain, nullptr);
      raise(signal);
    }
  }


  void InterruptSignals::install() {
    struct sigaction ending = {};
    ending.sa_handler = removeTemporaryFilesAndEnd;
    // One handler at a time on a thread: a second signal waits for the end of the first.
    ending.sa_mask = EndingSignals::set();
    // A handler that passed its signal on returns: the call it cut short goes on.
    ending.sa_flags = SA_RESTART;
    for (int signal : EndingSignals::all()) {
      struct sigaction current;
      if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
          !(current.sa_flags & SA_SIGINFO)) {
        sigaction(signal, &ending, nullptr);
      }
    }
  }
}
