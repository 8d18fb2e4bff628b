#ifndef ToolkitError_h
#define ToolkitError_h

#include <stdexcept>
#include <string>

namespace TaviNaif {

// A failure inside the layer, carried as a C++ exception from where it is
// found up to the routine entry point, which records it in the error state
// with its short code (such as "SPICE(NOSUCHFILE)") and long message.
class ToolkitError : public std::runtime_error {
 public:
  ToolkitError(const std::string &shortMessage, const std::string &longMessage)
      : std::runtime_error(longMessage), m_shortMessage(shortMessage), m_longMessage(longMessage) {}

  const std::string &shortMessage() const { return m_shortMessage; }
  const std::string &longMessage() const { return m_longMessage; }

 private:
  std::string m_shortMessage;
  std::string m_longMessage;
};

}

#endif
