#ifndef TimeStringParser_h
#define TimeStringParser_h

#include <string>

#include "ParsedTime.h"

namespace TaviNaif {

// Reads the time strings the toolkit accepts: ISO calendar and day-of-year
// forms, month-name forms in any of the usual orders, month/day/year,
// year//day-of-year, eras, 12-hour clocks, U.S. zones and UTC offsets, the
// system labels UTC, TDB and TDT, and Julian dates marked "JD". Failures are
// ToolkitErrors with the given short code and a message that says what was
// wrong.
class TimeStringParser {
 public:
  explicit TimeStringParser(const std::string &failureCode);

  ParsedTime parse(const std::string &text) const;
  // Seconds past J2000 on the formal calendar (86400 s per day, no time
  // system), as "@" dates of text kernels are stored.
  double formalSeconds(const std::string &text) const;

 private:
  std::string m_failureCode;
};

}

#endif
