#ifndef RoutineGuard_h
#define RoutineGuard_h

#include <new>

#include "ToolkitError.h"
#include "ToolkitState.h"

namespace TaviNaif {

// Runs the body of a routine that can fail the way the toolkit does: under
// the toolkit mutex, not at all while a failure is pending in "RETURN" mode,
// and with any ToolkitError recorded in the error state instead of leaving
// the C interface.
template <typename Body>
void runRoutine(const char *routine, Body body) {
  ToolkitState &state = ToolkitState::instance();
  std::lock_guard<std::recursive_mutex> lock(state.mutex());
  if (state.errors().shouldReturn()) {
    return;
  }
  try {
    body(state);
  }
  catch (const ToolkitError &error) {
    state.errors().signal(error, routine);
  }
  catch (const std::bad_alloc &) {
    state.errors().signal(ToolkitError("SPICE(MALLOCFAILED)", "Memory ran out."), routine);
  }
}

// Records a failure of a routine that runs without the guard (the
// arithmetic routines check the error state only when they fail).
inline void signalFailure(const char *routine, const std::string &shortMessage, const std::string &longMessage) {
  ToolkitState &state = ToolkitState::instance();
  std::lock_guard<std::recursive_mutex> lock(state.mutex());
  state.errors().signal(ToolkitError(shortMessage, longMessage), routine);
}

// A null output pointer is the caller's error.
inline void requireOutput(const void *pointer, const char *what) {
  if (pointer == nullptr) {
    throw ToolkitError("SPICE(NULLPOINTER)", std::string("The output [") + what + "] is a null pointer.");
  }
}

// True when a routine that can fail must return at once.
inline bool mustReturn() {
  return ToolkitState::instance().errors().shouldReturn();
}

}

#endif
