/*
 * Keeps the pending failure, its messages and the stack of checked-in routines, and decides what a
 * signalled error does. The action steers it all: IGNORE drops the signal, RETURN records it
 * silently and freezes the messages until reset, REPORT prints and goes on, and ABORT and DEFAULT
 * print and end the process. Messages are therefore composed before signal is called. The failure
 * flags are atomic, while the other members rely on the callers' lock.
 */
#include "ErrorState.h"

#include <cstdio>
#include <cstdlib>
#include <map>

#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

// Applied both when the message is set and after each marker is replaced, with
// wholeCharacterLength choosing where to cut.
const size_t LongMessageLimit = 1840;
// checkIn and checkOut must cut names to the same length, or a longer name would never match
// itself.
const size_t ModuleNameLimit = 32;
// Deeper check-ins are only counted, not stored.
const size_t TracebackDepthLimit = 100;

// One table serves both directions, from name to action in setAction and from action to name in
// actionName.
struct ActionName {
  ErrorState::Action action;
  const char *name;
};

const ActionName ActionNames[] = {
  {ErrorState::Action::Default, "DEFAULT"}, {ErrorState::Action::Abort, "ABORT"},
  {ErrorState::Action::Report, "REPORT"},   {ErrorState::Action::Return, "RETURN"},
  {ErrorState::Action::Ignore, "IGNORE"}};

// Built on the first call and then kept. The keys must equal the short messages exactly, including
// the SPICE( ) wrapping.
const std::map<std::string, std::string> &explanations() {
  static const std::map<std::string, std::string> table = {
    {"SPICE(NOSUCHFILE)", "A file was named that does not exist."},
    {"SPICE(NOLEAPSECONDS)", "No leapseconds kernel has been loaded."},
    {"SPICE(MISSINGTIMEINFO)", "A time constant of the leapseconds kernel is missing."},
    {"SPICE(KERNELVARNOTFOUND)", "A variable was not found in the kernel pool."},
    {"SPICE(UNPARSEDTIME)", "A time string could not be parsed."},
    {"SPICE(INVALIDTIMESTRING)", "A time string could not be parsed."},
    {"SPICE(INVALIDTIMEFORMAT)", "An unknown time format was requested."},
    {"SPICE(BADVARNAME)", "A kernel pool variable name is not valid."},
    {"SPICE(TYPEMISMATCH)", "A kernel variable mixes numeric and character values."},
    {"SPICE(RECURSIVELOADING)", "A meta-kernel names another meta-kernel."},
    {"SPICE(NOTAROTATION)", "A matrix is not a rotation."},
    {"SPICE(ZEROVECTOR)", "A vector that must be non-zero is zero."},
    {"SPICE(BADAXISLENGTH)", "An ellipsoid axis length is not positive."},
    {"SPICE(INVALIDACTION)", "An unknown error action was requested."},
    {"SPICE(INVALIDOPERATION)", "An unknown operation was requested."},
    {"SPICE(NULLPOINTER)", "A null pointer was passed for an input or output."},
    {"SPICE(EMPTYSTRING)", "An empty string was passed where text is required."},
    {"SPICE(SPKINSUFFDATA)", "Insufficient ephemeris data has been loaded."},
    {"SPICE(SPKTYPENOTSUPP)", "An SPK segment is of a data type that is not read."},
    {"SPICE(CKUNKNOWNDATATYPE)", "A C-kernel segment is of a data type that is not read."},
    {"SPICE(UNKNOWNFRAME)", "A reference frame is not known."},
    {"SPICE(NOFRAMECONNECT)", "The transformation between two frames cannot be evaluated at the time."},
    {"SPICE(FRAMEDATANOTFOUND)", "The data that define a frame are not in the kernel pool."},
    {"SPICE(BADDAFFILE)", "A binary kernel is damaged or inconsistent."},
    {"SPICE(FILEREADFAILED)", "A file could not be read: it may be truncated."},
    {"SPICE(INVALIDSCLKSTRING)", "A spacecraft clock string could not be read."},
  };
  return table;
}

}

// Starts with the action DEFAULT and every output item on, so until erract_c changes the action a
// signalled error is printed and ends the process.
ErrorState::ErrorState()
    : m_action(Action::Default), m_printShort(true), m_printLong(true), m_printExplain(true),
      m_printTraceback(true), m_printDefault(true), m_failed(false), m_returning(false),
      m_overflowDepth(0) {}

void ErrorState::setAction(const std::string &name) {
  std::string wanted = TextTools::upper(TextTools::trim(name));
  for (const ActionName &entry : ActionNames) {
    if (wanted == entry.name) {
      m_action = entry.action;
      // Recomputed because the action may change while a failure is pending: switching to RETURN
      // then takes effect at once, and switching away from it clears the flag.
      m_returning.store(m_failed.load() && m_action == Action::Return, std::memory_order_release);
      return;
    }
  }
  // Reached only when no name matched, so the previous action stays in force.
  throw ToolkitError("SPICE(INVALIDACTION)",
                     "The error action [" + name + "] is not one of ABORT, REPORT, RETURN, "
                     "IGNORE or DEFAULT.");
}

std::string ErrorState::actionName() const {
  for (const ActionName &entry : ActionNames) {
    if (entry.action == m_action) {
      return entry.name;
    }
  }
  return "DEFAULT";
}

void ErrorState::setPrintList(const std::string &list) {
  // Work on copies, so that an unknown word further along the list throws without leaving half of
  // it applied.
  bool shortWanted = m_printShort, longWanted = m_printLong, explainWanted = m_printExplain;
  bool tracebackWanted = m_printTraceback, defaultWanted = m_printDefault;
  // Words act from left to right on the present choice: NONE followed by SHORT leaves only SHORT,
  // while SHORT followed by NONE leaves nothing.
  for (const std::string &word : TextTools::words(TextTools::upper(list))) {
    if (word == "SHORT") {
      shortWanted = true;
    }
    else if (word == "LONG") {
      longWanted = true;
    }
    else if (word == "EXPLAIN") {
      explainWanted = true;
    }
    else if (word == "TRACEBACK") {
      tracebackWanted = true;
    }
    else if (word == "DEFAULT") {
      defaultWanted = true;
    }
    else if (word == "ALL") {
      shortWanted = longWanted = explainWanted = tracebackWanted = defaultWanted = true;
    }
    else if (word == "NONE") {
      shortWanted = longWanted = explainWanted = tracebackWanted = defaultWanted = false;
    }
    else {
      throw ToolkitError("SPICE(INVALIDLISTITEM)",
                         "The error output list [" + list + "] holds the unknown item [" +
                             word + "].");
    }
  }
  m_printShort = shortWanted;
  m_printLong = longWanted;
  m_printExplain = explainWanted;
  m_printTraceback = tracebackWanted;
  m_printDefault = defaultWanted;
}

// Lists the chosen items in a fixed order, or NONE when all are off. Because setPrintList only
// adds, restoring a saved list needs NONE set first.
std::string ErrorState::printList() const {
  std::string list;
  auto add = [&list](bool wanted, const char *word) {
    if (wanted) {
      list += list.empty() ? "" : ", ";
      list += word;
    }
  };
  add(m_printShort, "SHORT");
  add(m_printLong, "LONG");
  add(m_printExplain, "EXPLAIN");
  add(m_printTraceback, "TRACEBACK");
  add(m_printDefault, "DEFAULT");
  return list.empty() ? "NONE" : list;
}

// Clears the failure and its texts but keeps the action, the print list and the checked-in
// modules, since the routines on that stack are still running.
void ErrorState::reset() {
  m_failed.store(false, std::memory_order_release);
  m_returning.store(false, std::memory_order_release);
  m_shortMessage.clear();
  m_longMessage.clear();
  m_failureTraceback.clear();
}

// Under RETURN the first failure is the one to keep: later messages and signals, often mere
// consequences of it, must not overwrite it.
bool ErrorState::messagesFrozen() const {
  return m_action == Action::Return && failed();
}

void ErrorState::setLongMessage(const std::string &message) {
  if (messagesFrozen() || m_action == Action::Ignore) {
    return;
  }
  m_longMessage = message.substr(0, TextTools::wholeCharacterLength(message, LongMessageLimit));
}

void ErrorState::substituteMarker(const std::string &marker, const std::string &value) {
  if (messagesFrozen() || m_action == Action::Ignore) {
    return;
  }
  std::string key = TextTools::trim(marker);
  // An empty key would be found at position 0 and put the value in front of the message.
  if (key.empty()) {
    return;
  }
  size_t at = m_longMessage.find(key);
  if (at == std::string::npos) {
    return;
  }
  m_longMessage.replace(at, key.size(), TextTools::trim(value));
  // A replacement can lengthen the text: 1838 characters with a one-character marker replaced by
  // six become 1843, over the limit.
  m_longMessage.resize(TextTools::wholeCharacterLength(m_longMessage, LongMessageLimit));
}

void ErrorState::signal(const std::string &shortMessage) {
  if (m_action == Action::Ignore || messagesFrozen()) {
    return;
  }
  m_shortMessage = TextTools::trim(shortMessage);
  // A copy, because the live stack goes on changing as routines check out while the failure is
  // still pending.
  m_failureTraceback = m_modules;
  m_failed.store(true, std::memory_order_release);
  m_returning.store(m_action == Action::Return, std::memory_order_release);
  // Nothing is printed under RETURN; the caller learns of the failure from the flags and fetches
  // the messages itself.
  if (m_action == Action::Return) {
    return;
  }
  report();
  if (m_action == Action::Abort || m_action == Action::Default) {
    // _Exit runs no exit handlers and need not flush open streams, so buffered output is written
    // out first.
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
  }
}

// Signals an exception caught at the C interface under the name of the routine that caught it. The
// long message must be set before the inner signal, which may print it and not come back.
void ErrorState::signal(const ToolkitError &error, const std::string &routine) {
  if (m_action == Action::Ignore || messagesFrozen()) {
    return;
  }
  setLongMessage(error.longMessage());
  // The routine is on the stack just long enough to enter the traceback copy; the pop restores the
  // stack for later check-outs.
  m_modules.push_back(routine);
  signal(error.shortMessage());
  m_modules.pop_back();
}

std::string ErrorState::explanation() const {
  auto found = explanations().find(m_shortMessage);
  return found == explanations().end() ? std::string() : found->second;
}

void ErrorState::checkIn(const std::string &module) {
  // After 103 check-ins, 100 names are stored and the overflow count is 3.
  if (m_modules.size() >= TracebackDepthLimit) {
    ++m_overflowDepth;
    return;
  }
  m_modules.push_back(TextTools::trim(module).substr(0, ModuleNameLimit));
}

void ErrorState::checkOut(const std::string &module) {
  // The deepest check-ins are undone first. They have no stored names, so these check-outs are
  // matched by count alone.
  if (m_overflowDepth > 0) {
    --m_overflowDepth;
    return;
  }
  std::string name = TextTools::trim(module).substr(0, ModuleNameLimit);
  // Testing for an empty stack first keeps back() from being called on an empty vector.
  if (m_modules.empty() || m_modules.back() != name) {
    std::string expected = m_modules.empty() ? std::string() : m_modules.back();
    throw ToolkitError("SPICE(NAMESDONOTMATCH)",
                       "Checking out of [" + name + "] while the last routine checked in is [" +
                           expected + "].");
  }
  m_modules.pop_back();
}

// Joins the routines from outermost to innermost, as in "A --> B" when A checked in before B.
std::string ErrorState::traceback() const {
  std::string text;
  for (const std::string &module : m_failureTraceback) {
    text += text.empty() ? "" : " --> ";
    text += module;
  }
  return text;
}

// Gathers the chosen parts into one text and writes it with a single call. If nothing was chosen
// or all chosen parts are empty, even the heading is left out.
void ErrorState::report() const {
  std::string text;
  if (m_printShort) {
    text += m_shortMessage + " --\n";
  }
  if (m_printLong && !m_longMessage.empty()) {
    text += m_longMessage + "\n";
  }
  if (m_printExplain && !explanation().empty()) {
    text += explanation() + "\n";
  }
  if (m_printTraceback && !m_failureTraceback.empty()) {
    text += "Traceback: " + traceback() + "\n";
  }
  if (m_printDefault && (m_action == Action::Default)) {
    text += "The process ends here because the error action is DEFAULT.\n";
  }
  if (!text.empty()) {
    std::fprintf(stderr, "Navigation toolkit error\n%s", text.c_str());
  }
}

}
