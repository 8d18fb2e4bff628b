#include "EndingSignals.h"

#include <atomic>

#include <pthread.h>

#include "TemporaryFileRegistry.h"

static_assert(std::atomic<pthread_t>::is_always_lock_free && ATOMIC_BOOL_LOCK_FREE == 2,
              "a signal handler may only use lock-free atomics");

namespace Tavi {
  namespace {
    std::mutex holds;
    std::atomic<bool> held(false);
    std::atomic<pthread_t> holder;
  }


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


  bool EndingSignals::passToHolder(int signal) {
    TemporaryFileRegistry::beginRemoval();
    if (!held.load()) return false;
    const pthread_t thread = holder.load();
    return !pthread_equal(thread, pthread_self()) && pthread_kill(thread, signal) == 0;
  }


  EndingSignals::Hold::Hold() : m_order(holds) {
    const sigset_t signals = set();
    pthread_sigmask(SIG_BLOCK, &signals, &m_previous);
    holder.store(pthread_self());
    held.store(true);
    m_endingBegun = TemporaryFileRegistry::removalBegun();
  }


  EndingSignals::Hold::~Hold() {
    held.store(false);
    pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
  }
}
