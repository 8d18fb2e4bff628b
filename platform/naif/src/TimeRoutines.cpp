// Time conversion routines of the C interface. Ephemeris time is TDB seconds
// past J2000; UTC conversions follow the loaded leap-second kernel.

#include <cmath>

#include "Calendar.h"
#include "LeapSecondModel.h"
#include "NaifToolkit.h"
#include "RoutineGuard.h"
#include "TextTools.h"
#include "TimePicture.h"
#include "TimeStringParser.h"

using namespace TaviNaif;

namespace {

const double J2000 = 2451545.0;
const double SecondsPerDay = 86400.0;

// Turns a parsed time into TDB seconds past J2000. Uniform systems work from the formal count. UTC
// goes by day number and second of day, so that a second 60, held as 86400 or more seconds, is
// still attached to its own day when it reaches the leap-second model.
double ephemerisTime(ToolkitState &state, const ParsedTime &parsed) {
  int64_t dayNumber = parsed.dayNumber;
  double secondsOfDay = parsed.secondsOfDay;
  double formal = 0.0;
  // For a Julian date the parser fills in only the Julian number, so the day and second of day
  // that the UTC path uses are split out of the formal count here. JD 2451545.5 gives a formal
  // count of 43200.
  if (parsed.julianDate) {
    formal = (parsed.julian - J2000) * SecondsPerDay;
    Calendar::splitFormal(formal, dayNumber, secondsOfDay);
  }
  else {
    formal = Calendar::formalSeconds(dayNumber, secondsOfDay);
  }
  switch (parsed.system) {
    case ParsedTime::System::Tdb:
      return formal;
    case ParsedTime::System::Tdt:
      return state.leapSeconds().tdbFromTdt(formal);
    case ParsedTime::System::Utc:
      break;
  }
  const LeapSecondModel &model = state.leapSeconds();
  return model.tdbFromTai(model.taiFromUtc(dayNumber, secondsOfDay));
}


// The picture decides whether leap seconds are needed. The model is fetched from the state only
// then; otherwise the formatter receives a null pointer.
std::string formatted(ToolkitState &state, double et, const std::string &picture) {
  TimePicture parsed(picture);
  const LeapSecondModel *model = parsed.needsLeapSeconds() ? &state.leapSeconds() : nullptr;
  return parsed.format(et, model);
}

// Seconds past J2000 in the named uniform system, as a TDB count and back.
double toTdb(ToolkitState &state, double epoch, const std::string &system) {
  if (system == "TDB" || system == "ET") {
    return epoch;
  }
  if (system == "JDTDB" || system == "JED") {
    return (epoch - J2000) * SecondsPerDay;
  }
  if (system == "TDT") {
    return state.leapSeconds().tdbFromTdt(epoch);
  }
  if (system == "JDTDT") {
    return state.leapSeconds().tdbFromTdt((epoch - J2000) * SecondsPerDay);
  }
  if (system == "TAI") {
    return state.leapSeconds().tdbFromTai(epoch);
  }
  throw ToolkitError("SPICE(BADTIMETYPE)", "The time system [" + system + "] is not one of TAI, TDT, TDB, ET, "
                                           "JDTDT, JDTDB or JED.");
}

// Mirror of toTdb with the same accepted names, so the two lists must change together. Julian
// names come back as days: a TDB count of 43200 gives JDTDB 2451545.5.
double fromTdb(ToolkitState &state, double tdb, const std::string &system) {
  if (system == "TDB" || system == "ET") {
    return tdb;
  }
  if (system == "JDTDB" || system == "JED") {
    return J2000 + tdb / SecondsPerDay;
  }
  if (system == "TDT") {
    return state.leapSeconds().tdtFromTdb(tdb);
  }
  if (system == "JDTDT") {
    return J2000 + state.leapSeconds().tdtFromTdb(tdb) / SecondsPerDay;
  }
  if (system == "TAI") {
    return state.leapSeconds().taiFromTdb(tdb);
  }
  throw ToolkitError("SPICE(BADTIMETYPE)", "The time system [" + system + "] is not one of TAI, TDT, TDB, ET, "
                                           "JDTDT, JDTDB or JED.");
}

}

extern "C" {

void str2et_c(ConstSpiceChar *str, SpiceDouble *et) {
  runRoutine("str2et_c", [&](ToolkitState &state) {
    requireOutput(et, "et");
    ParsedTime parsed = TimeStringParser("SPICE(UNPARSEDTIME)").parse(TextTools::input(str, "str"));
    *et = ephemerisTime(state, parsed);
  });
}

void utc2et_c(ConstSpiceChar *utcstr, SpiceDouble *et) {
  runRoutine("utc2et_c", [&](ToolkitState &state) {
    requireOutput(et, "et");
    std::string text = TextTools::input(utcstr, "utcstr");
    ParsedTime parsed = TimeStringParser("SPICE(INVALIDTIMESTRING)").parse(text);
    // The shared parser also reads zones, twelve-hour clocks and other systems, so they are
    // refused here, after parsing. An explicit UTC label passes.
    if ((parsed.systemGiven && parsed.system != ParsedTime::System::Utc) || parsed.zoneGiven ||
        parsed.meridianGiven) {
      throw ToolkitError("SPICE(INVALIDTIMESTRING)",
                         "The time string [" + TextTools::quoted(text) + "] is not a UTC time: utc2et_c accepts no time system "
                         "other than UTC, no time zone and no A.M. or P.M. label.");
    }
    *et = ephemerisTime(state, parsed);
  });
}

void timout_c(SpiceDouble et, ConstSpiceChar *pictur, SpiceInt lenout, SpiceChar *output) {
  runRoutine("timout_c", [&](ToolkitState &state) {
    requireOutput(output, "output");
    TextTools::copyOut(formatted(state, et, TextTools::input(pictur, "pictur")), lenout, output);
  });
}

void et2utc_c(SpiceDouble et, ConstSpiceChar *format, SpiceInt prec, SpiceInt lenout, SpiceChar *utcstr) {
  runRoutine("et2utc_c", [&](ToolkitState &state) {
    requireOutput(utcstr, "utcstr");
    std::string kind = TextTools::upper(TextTools::trim(TextTools::input(format, "format")));
    int digits = std::max(0, std::min(prec, 14));
    std::string decimals = digits > 0 ? "." + std::string(static_cast<size_t>(digits), '#') : std::string();
    std::string picture;
    if (kind == "J") {
      picture = "JD JULIAND" + decimals;
    }
    else {
      // The layout depends on the year, so the year is formatted first. This picture carries the
      // seconds with the same decimals and rounding as the final one, so that a time rounding up
      // into year 1000 is laid out by the year that will be shown. The bar marks where the year
      // ends.
      std::string year = formatted(state, et, "YYYY|SC" + decimals + "::RND");
      long long shown = std::stoll(year.substr(0, year.find('|')));
      bool beforeThousand = shown < 1000;
      std::string yearPart = beforeThousand ? "YYYY ERA" : "YYYY";
      if (kind == "C") {
        picture = yearPart + " MON DD HR:MN:SC" + decimals;
      }
      else if (kind == "D") {
        picture = yearPart + (beforeThousand ? " " : "-") + "DOY // HR:MN:SC" + decimals;
      }
      else if (kind == "ISOC" || kind == "ISOD") {
        if (shown < 1) {
          throw ToolkitError("SPICE(YEAROUTOFRANGE)",
                             "ISO formats cannot show the year " + std::to_string(shown) + "; they start with 1 A.D.");
        }
        picture = kind == "ISOC" ? "YYYY-MM-DDTHR:MN:SC" + decimals : "YYYY-DOYTHR:MN:SC" + decimals;
      }
      else {
        throw ToolkitError("SPICE(INVALIDTIMEFORMAT)",
                           "The time format [" + kind + "] is not one of C, D, J, ISOC or ISOD.");
      }
    }
    std::string result = formatted(state, et, picture + "::RND");
    // ISO strings always carry four year digits, so that they read back.
    size_t yearDigits = result.find('-');
    // The first hyphen ends the year, so its index is the number of year digits. Years below 1
    // were refused above, so it cannot be a minus sign. A result starting with 987- has index 3
    // and gets one zero.
    if ((kind == "ISOC" || kind == "ISOD") && yearDigits < 4) {
      result.insert(0, 4 - yearDigits, '0');
    }
    TextTools::copyOut(result, lenout, utcstr);
  });
}

// Converts by way of TDB, so each system needs only one conversion to TDB and one back. The result
// stays 0.0 when the routine body ends before assigning it, for example on an unknown system name.
SpiceDouble unitim_c(SpiceDouble epoch, ConstSpiceChar *insys, ConstSpiceChar *outsys) {
  double result = 0.0;
  runRoutine("unitim_c", [&](ToolkitState &state) {
    std::string from = TextTools::upper(TextTools::trim(TextTools::input(insys, "insys")));
    std::string to = TextTools::upper(TextTools::trim(TextTools::input(outsys, "outsys")));
    result = fromTdb(state, toTdb(state, epoch, from), to);
  });
  return result;
}

// ET - UTC, where UTC is counted as formal seconds past J2000.
void deltet_c(SpiceDouble epoch, ConstSpiceChar *eptype, SpiceDouble *delta) {
  runRoutine("deltet_c", [&](ToolkitState &state) {
    requireOutput(delta, "delta");
    std::string type = TextTools::upper(TextTools::trim(TextTools::input(eptype, "eptype")));
    if (type != "UTC" && type != "ET") {
      throw ToolkitError("SPICE(INVALIDEPOCH)", "The epoch type [" + type + "] is neither UTC nor ET.");
    }
    const LeapSecondModel &model = state.leapSeconds();
    // Takes formal UTC seconds to TDT and on to TDB, and returns the total that was added. The
    // count is split first because deltaAt is looked up by day.
    auto difference = [&model](double utc) {
      int64_t day = 0;
      double secondsOfDay = 0.0;
      Calendar::splitFormal(utc, day, secondsOfDay);
      double tdt = utc + model.deltaAt(day) + model.deltaTA();
      return model.tdbFromTdt(tdt) - utc;
    };
    if (type == "UTC") {
      *delta = difference(epoch);
      return;
    }
    // The offset depends on UTC, which is not yet known, so it is approached in two passes. The
    // first uses ET in place of UTC, which can fall on the wrong side of a day boundary; the
    // second repeats the lookup with the estimate from the first.
    double utc = epoch - difference(epoch);
    utc = epoch - difference(utc);
    *delta = epoch - utc;
  });
}

SpiceDouble j2000_c(void) {
  return J2000;
}

SpiceDouble j1950_c(void) {
  return 2433282.5;
}

SpiceDouble b1950_c(void) {
  return 2433282.42345905;
}

SpiceDouble spd_c(void) {
  return SecondsPerDay;
}

// A year of 365.25 days: 365.25 times 86400 is 31557600 seconds.
SpiceDouble jyear_c(void) {
  return 31557600.0;
}

}
