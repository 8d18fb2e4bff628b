#ifndef Calendar_h
#define Calendar_h

#include <cstdint>

namespace TaviNaif {

// Day arithmetic of the proleptic Gregorian calendar (and the Julian one for
// pictures that ask for it). Days are counted from 2000 January 1, so that
// "formal" seconds past J2000 (86400 s per day, noon origin) are
// day * 86400 - 43200 + seconds of day. Years are astronomical (0 = 1 B.C.).
class Calendar {
 public:
  static int64_t dayNumber(int64_t year, int month, int day);
  static int64_t julianCalendarDayNumber(int64_t year, int month, int day);
  static void date(int64_t dayNumber, int64_t &year, int &month, int &day);
  static void julianCalendarDate(int64_t dayNumber, int64_t &year, int &month, int &day);
  static bool isLeapYear(int64_t year);
  static int daysInMonth(int64_t year, int month);
  static int daysInYear(int64_t year) { return isLeapYear(year) ? 366 : 365; }
  // 0 = Sunday.
  static int weekday(int64_t dayNumber);
  // Splits formal seconds past J2000 into a day number and seconds of day;
  // a time that is not a number or lies beyond 1e16 s is a ToolkitError.
  static void splitFormal(double formalSeconds, int64_t &dayNumber, double &secondsOfDay);
  static double formalSeconds(int64_t dayNumber, double secondsOfDay);
};

}

#endif
