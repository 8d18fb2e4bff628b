#ifndef ErrorState_h
#define ErrorState_h

#include <atomic>
#include <string>
#include <vector>

namespace TaviNaif {

class ToolkitError;

// The toolkit's process-wide error status: the action taken on a failure,
// which messages are printed, the pending failure's short and long messages
// and the traceback of checked-in routines. Callers hold the toolkit mutex
// for every operation except the two flag reads, which are atomic so that the
// arithmetic routines can test them cheaply.
class ErrorState {
 public:
  enum class Action { Default, Abort, Report, Return, Ignore };

  ErrorState();

  void setAction(const std::string &name);
  std::string actionName() const;
  void setPrintList(const std::string &list);
  std::string printList() const;

  bool failed() const { return m_failed.load(std::memory_order_acquire); }
  // True while a failure is pending under the "RETURN" action.
  bool shouldReturn() const { return m_returning.load(std::memory_order_acquire); }
  void reset();

  void setLongMessage(const std::string &message);
  void substituteMarker(const std::string &marker, const std::string &value);
  void signal(const std::string &shortMessage);
  // Records a failure found inside `routine` with both messages at once.
  void signal(const ToolkitError &error, const std::string &routine);

  const std::string &shortMessage() const { return m_shortMessage; }
  const std::string &longMessage() const { return m_longMessage; }
  std::string explanation() const;

  void checkIn(const std::string &module);
  void checkOut(const std::string &module);

 private:
  bool messagesFrozen() const;
  void report() const;
  std::string traceback() const;

  Action m_action;
  bool m_printShort;
  bool m_printLong;
  bool m_printExplain;
  bool m_printTraceback;
  bool m_printDefault;
  std::atomic<bool> m_failed;
  std::atomic<bool> m_returning;
  std::string m_shortMessage;
  std::string m_longMessage;
  std::vector<std::string> m_modules;
  std::vector<std::string> m_failureTraceback;
  int m_overflowDepth;
};

}

#endif
