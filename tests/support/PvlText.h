#ifndef PvlText_h
#define PvlText_h

#include <sstream>
#include <string>

#include "PvlObject.h"

namespace Tavi {
  namespace Testing {
    /**
     * The object as a file would hold it. Comparing these compares every
     * keyword and nested object, where PvlObject's == compares names only.
     */
    inline std::string textOf(PvlObject object) {
      std::ostringstream text;
      text << object;
      return text.str();
    }
  }
}

#endif
