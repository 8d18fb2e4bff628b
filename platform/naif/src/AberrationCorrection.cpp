/*
 * Turns the text of an aberration flag into its separate settings by taking parts off both ends of
 * the word until only LT or CN may remain.
 */
#include "AberrationCorrection.h"

#include <cctype>

#include "ToolkitError.h"

namespace TaviNaif {

AberrationCorrection AberrationCorrection::parse(const std::string &flag) {
  std::string word;
  for (char c : flag) {
    if (!std::isspace(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
  }
  AberrationCorrection correction;
  if (word == "NONE") {
    return correction;
  }
  std::string rest = word;
  // A leading X and a trailing +S come off first, so XLT+S becomes LT+S and then LT, with both
  // flags set; XNONE leaves NONE here and is refused.
  if (!rest.empty() && rest[0] == 'X') {
    correction.transmission = true;
    rest.erase(0, 1);
  }
  if (rest.size() >= 2 && rest.compare(rest.size() - 2, 2, "+S") == 0) {
    correction.stellar = true;
    rest.erase(rest.size() - 2);
  }
  if (rest == "LT") {
    correction.lightTime = LightTime::OneIteration;
  }
  else if (rest == "CN") {
    correction.lightTime = LightTime::Converged;
  }
  else {
    throw ToolkitError("SPICE(INVALIDOPTION)", "The aberration correction [" + flag +
                                                   "] is not one of NONE, LT, LT+S, CN, CN+S, XLT, XLT+S, XCN "
                                                   "or XCN+S.");
  }
  return correction;
}

}
