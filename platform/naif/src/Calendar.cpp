/*
 * Converts between calendar dates and a day count whose zero is 2000-01-01, and between that count
 * and formal seconds that start at noon. Both calendars number months from March, so January and
 * February belong to the year before and a leap day comes last. The Gregorian pair works in eras
 * of 400 years, the Julian pair in cycles of four, and each pair must keep the same offset in both
 * directions. The functions hold no state.
 */
#include "Calendar.h"

#include <cmath>

#include "TextTools.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {
// Day number of 2000-01-01 in the civil count from 0000-03-01.
const int64_t Epoch2000 = 730425;

// About 300 million years either side of J2000.
const double FormalSecondsLimit = 1.0e16;

// Rounds toward minus infinity where C++ division rounds toward zero: floorDiv(-1, 400) is -1, not
// 0. Without this, years and days before the origin would get a negative position within their
// era.
int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
}

// Counts days in 400-year eras starting in March, so that the leap day falls
// at the end of each computed year.
int64_t Calendar::dayNumber(int64_t year, int month, int day) {
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t era = floorDiv(y, 400);
  int64_t yearOfEra = y - era * 400;
  int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 61 for May.
  int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days. For 2000-01-01, y is 1999, era 4, yearOfEra 399 and dayOfYear 306, so
  // dayOfEra is 146037 and 4 * 146097 + 146037 - 730425 gives 0.
  return era * 146097 + dayOfEra - Epoch2000;
}

void Calendar::date(int64_t dayNumber, int64_t &year, int &month, int &day) {
  int64_t z = dayNumber + Epoch2000;
  int64_t era = floorDiv(z, 146097);
  int64_t dayOfEra = z - era * 146097;
  // The leap days are taken out before dividing by 365. On the last day of an era, 146096, this
  // gives (146096 - 100 + 4 - 1) / 365 = 399; a plain division would give 400.
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// Julian calendar: 4-year cycles of 1461 days, counted from March as above;
// 2000-01-01 Gregorian is 1999-12-19 Julian.
int64_t Calendar::julianCalendarDayNumber(int64_t year, int month, int day) {
  int64_t y = month <= 2 ? year - 1 : year;
  int64_t monthFromMarch = month > 2 ? month - 3 : month + 9;
  int64_t dayOfYear = (153 * monthFromMarch + 2) / 5 + day - 1;
  int64_t count = floorDiv(1461 * y, 4) + dayOfYear;
  // The subtracted term is the count of 1999-12-19, which makes that date day 0.
  // julianCalendarDate adds the same term back, so the two must change together.
  return count - (floorDiv(1461 * 1999, 4) + (153 * 9 + 2) / 5 + 19 - 1);
}

void Calendar::julianCalendarDate(int64_t dayNumber, int64_t &year, int &month, int &day) {
  int64_t count = dayNumber + (floorDiv(1461 * 1999, 4) + (153 * 9 + 2) / 5 + 19 - 1);
  int64_t y = floorDiv(4 * count + 3, 1461);
  int64_t dayOfYear = count - floorDiv(1461 * y, 4);
  int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
  month = static_cast<int>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
  year = y + (month <= 2 ? 1 : 0);
}

bool Calendar::isLeapYear(int64_t year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Calendar::daysInMonth(int64_t year, int month) {
  static const int Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && isLeapYear(year)) {
    return 29;
  }
  // The month must be 1 to 12, as it indexes the table unchecked.
  return Lengths[month - 1];
}

int Calendar::weekday(int64_t dayNumber) {
  // 2000-01-01 was a Saturday.
  int64_t w = (dayNumber + 6) % 7;
  return static_cast<int>(w < 0 ? w + 7 : w);
}

void Calendar::splitFormal(double formalSeconds, int64_t &dayNumber, double &secondsOfDay) {
  // Written as a negated <= so that a NaN, for which each comparison is false, is refused too. The
  // limit also keeps the day number well inside int64_t for the cast below.
  if (!(std::fabs(formalSeconds) <= FormalSecondsLimit)) {
    throw ToolkitError("SPICE(TIMEOUTOFBOUNDS)",
                       "The time " + TextTools::formatDouble(formalSeconds) +
                           " seconds past J2000 is not a number or too far from J2000 for a calendar date.");
  }
  // Formal seconds start at noon and days at midnight, hence the half day: 0 becomes day 0 with
  // 43200 seconds.
  double fromMidnight = formalSeconds + 43200.0;
  double days = std::floor(fromMidnight / 86400.0);
  dayNumber = static_cast<int64_t>(days);
  secondsOfDay = fromMidnight - days * 86400.0;
  // Just before midnight the subtraction can round up to a full 86400, which belongs to the next
  // day as second 0.
  if (secondsOfDay >= 86400.0) {
    secondsOfDay -= 86400.0;
    ++dayNumber;
  }
  if (secondsOfDay < 0.0) {
    secondsOfDay = 0.0;
  }
}

double Calendar::formalSeconds(int64_t dayNumber, double secondsOfDay) {
  return static_cast<double>(dayNumber) * 86400.0 - 43200.0 + secondsOfDay;
}

}
