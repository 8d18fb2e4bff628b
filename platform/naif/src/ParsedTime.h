#ifndef ParsedTime_h
#define ParsedTime_h

#include <cstdint>

namespace TaviNaif {

// What a time string says: either a Julian date or a calendar label (day
// number counted from 2000 January 1 and seconds of that day, which may
// reach into a 61st second for a UTC leap second), in the time system the
// string names, with any zone offset still to be removed.
struct ParsedTime {
  enum class System { Utc, Tdb, Tdt };

  System system = System::Utc;
  bool systemGiven = false;
  bool zoneGiven = false;
  bool meridianGiven = false;
  double zoneOffsetSeconds = 0.0;
  bool julianDate = false;
  double julian = 0.0;
  int64_t dayNumber = 0;
  double secondsOfDay = 0.0;
};

}

#endif
