// The error-status routines of the C interface.

#include <cctype>
#include <mutex>

#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"

using namespace TaviNaif;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// Shared by all the routines below, which therefore act on a single error state for the process.
ToolkitState &state() {
  return ToolkitState::instance();
}

// erract_c and errprt_c share their "GET"/"SET" handling; a bad operation
// or value is an error whatever the pending state.
template <typename Get, typename Set>
void getOrSet(const char *routine, ConstSpiceChar *operation, SpiceInt lenout, SpiceChar *value, Get get, Set set) {
  // Held through both the callback and the signal, so no other thread can change the error state
  // between them.
  Lock lock(state().mutex());
  try {
    // Case and surrounding blanks do not matter: " get " is taken as GET.
    std::string op = TextTools::upper(TextTools::trim(TextTools::input(operation, "operation")));
    if (op == "GET") {
      // The value argument is output for GET and input for SET, so lenout matters only here.
      TextTools::copyOut(get(), lenout, value);
    }
    else if (op == "SET") {
      set(TextTools::input(value, "value"));
    }
    else {
      throw ToolkitError("SPICE(INVALIDOPERATION)", "The operation [" + op + "] is neither GET nor SET.");
    }
  }
  catch (const ToolkitError &error) {
    // Errors are turned into a signal here and do not leave the C interface as exceptions.
    // Depending on the action in force, signal may end the process.
    state().errors().signal(error, routine);
  }
}

}

extern "C" {

void erract_c(ConstSpiceChar *operation, SpiceInt lenout, SpiceChar *action) {
  getOrSet("erract_c", operation, lenout, action, [] { return state().errors().actionName(); },
           [](const std::string &value) { state().errors().setAction(value); });
}

// SET switches items on in addition to those already chosen; only NONE switches them off.
void errprt_c(ConstSpiceChar *operation, SpiceInt lenout, SpiceChar *list) {
  getOrSet("errprt_c", operation, lenout, list, [] { return state().errors().printList(); },
           [](const std::string &value) { state().errors().setPrintList(value); });
}

// Takes no lock, unlike its neighbours: the failure flags are stored atomically, so polling need
// not wait for a routine that holds the mutex.
SpiceBoolean failed_c(void) {
  return state().errors().failed() ? SPICETRUE : SPICEFALSE;
}

// Differs from failed_c in that a failure counts only while the action is RETURN.
SpiceBoolean return_c(void) {
  return state().errors().shouldReturn() ? SPICETRUE : SPICEFALSE;
}

// Needed under RETURN before a new failure can be recorded, because the messages stay frozen until
// the flag is cleared.
void reset_c(void) {
  Lock lock(state().mutex());
  state().errors().reset();
}

// The explanation is looked up from the short message, so EXPLAIN gives an empty text for a code
// without an entry. An unknown option is itself signalled, which replaces the pending messages
// unless they are frozen or errors are ignored.
void getmsg_c(ConstSpiceChar *option, SpiceInt lenout, SpiceChar *msg) {
  Lock lock(state().mutex());
  try {
    std::string which = TextTools::upper(TextTools::trim(TextTools::input(option, "option")));
    if (which == "SHORT") {
      TextTools::copyOut(state().errors().shortMessage(), lenout, msg);
    }
    else if (which == "LONG") {
      TextTools::copyOut(state().errors().longMessage(), lenout, msg);
    }
    else if (which == "EXPLAIN") {
      TextTools::copyOut(state().errors().explanation(), lenout, msg);
    }
    else {
      throw ToolkitError("SPICE(INVALIDMSGTYPE)",
                         "The message option [" + which + "] is not SHORT, LONG or EXPLAIN.");
    }
  }
  catch (const ToolkitError &error) {
    state().errors().signal(error, "getmsg_c");
  }
}

// First step of raising an error: set the text, fill in its markers with errint_c, errdp_c or
// errch_c, then call sigerr_c. A null message counts as empty.
void setmsg_c(ConstSpiceChar *message) {
  Lock lock(state().mutex());
  state().errors().setLongMessage(message == nullptr ? std::string() : std::string(message));
}

// Has to come last, since the long message is reported, or frozen under RETURN, exactly as it
// stands at this moment.
void sigerr_c(ConstSpiceChar *message) {
  Lock lock(state().mutex());
  state().errors().signal(message == nullptr ? std::string() : std::string(message));
}

// Each call replaces the first marker still present: "Row # of #" becomes "Row 3 of 8" after calls
// with 3 and then 8.
void errint_c(ConstSpiceChar *marker, SpiceInt number) {
  Lock lock(state().mutex());
  state().errors().substituteMarker(marker == nullptr ? std::string() : marker, std::to_string(number));
}

void errdp_c(ConstSpiceChar *marker, SpiceDouble number) {
  Lock lock(state().mutex());
  state().errors().substituteMarker(marker == nullptr ? std::string() : marker, TextTools::formatDouble(number));
}

void errch_c(ConstSpiceChar *marker, ConstSpiceChar *string) {
  Lock lock(state().mutex());
  state().errors().substituteMarker(marker == nullptr ? std::string() : marker,
                                    string == nullptr ? std::string() : string);
}

void chkin_c(ConstSpiceChar *module) {
  Lock lock(state().mutex());
  state().errors().checkIn(module == nullptr ? std::string() : module);
}

// A name that does not match the last check-in throws inside checkOut, and the module list is then
// left unchanged.
void chkout_c(ConstSpiceChar *module) {
  Lock lock(state().mutex());
  try {
    state().errors().checkOut(module == nullptr ? std::string() : module);
  }
  catch (const ToolkitError &error) {
    state().errors().signal(error, "chkout_c");
  }
}

// Equal when they agree after dropping all white space and ignoring case.
SpiceBoolean eqstr_c(ConstSpiceChar *a, ConstSpiceChar *b) {
  // A null argument signals an error and also compares as unequal, so false alone does not show
  // that two texts were compared.
  if (a == nullptr || b == nullptr) {
    signalFailure("eqstr_c", "SPICE(NULLPOINTER)", "An input string of eqstr_c is a null pointer.");
    return SPICEFALSE;
  }
  // Moves the pointer past white space and returns the next character in upper case, or the
  // terminator. The casts matter because isspace and toupper are undefined for negative char
  // values.
  auto next = [](const char *&p) {
    while (*p != '\0' && std::isspace(static_cast<unsigned char>(*p))) {
      ++p;
    }
    return static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  };
  while (true) {
    char ca = next(a);
    char cb = next(b);
    if (ca != cb) {
      return SPICEFALSE;
    }
    // Both texts have ended here, since the characters are equal. Returning before the increments
    // keeps the pointers from passing the terminators; "Earth Moon " and "EARTHMOON" end here as
    // equal.
    if (ca == '\0') {
      return SPICETRUE;
    }
    ++a;
    ++b;
  }
}

}
