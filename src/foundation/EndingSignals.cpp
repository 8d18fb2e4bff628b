#include "EndingSignals.h"

namespace Tavi {
  const std::array<int, 12> &EndingSignals::all() {
    static const std::array<int, 12> signals = {SIGALRM, SIGHUP,    SIGINT,  SIGPIPE,
                                                SIGQUIT, SIGTERM,   SIGPOLL, SIGPROF,
                                                SIGVTALRM, SIGXCPU, SIGUSR1, SIGUSR2};
    return signals;
  }


  sigset_t EndingSignals::set() {
    sigset_t signals;
    sigemptyset(&signals);
    for (int signal : all()) sigaddset(&signals, signal);
    return signals;
  }
}
