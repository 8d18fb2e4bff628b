#ifndef TimePicture_h
#define TimePicture_h

#include <string>
#include <vector>

#include "ParsedTime.h"

namespace TaviNaif {

class LeapSecondModel;

// A timout_c picture: markers such as YYYY, MON, DOY, HR, MN, SC.###,
// JULIAND.##, SP2000, WEEKDAY, AP/AMPM and ERA are replaced by the fields of
// the time, everything else is copied. The meta markers ::UTC, ::TDB, ::TDT,
// ::UTC+h[:m], ::RND/::TRNC and ::GCAL/::JCAL/::MCAL choose the time system,
// zone, rounding and calendar (the first of conflicting ones wins).
// Truncation and rounding apply to the least significant field shown.
class TimePicture {
 public:
  explicit TimePicture(const std::string &picture);

  // The model may be null when the picture's system is TDB.
  std::string format(double et, const LeapSecondModel *model) const;
  bool needsLeapSeconds() const { return m_system != ParsedTime::System::Tdb; }

 private:
  enum class Field {
    Literal, Year, ShortYear, MonthNumber, MonthUpper, MonthCapital, MonthLower, MonthNameUpper,
    MonthNameCapital, MonthNameLower, Day, DayOfYear, WeekdayUpper, WeekdayCapital, WeekdayLower,
    WeekdayNameUpper, WeekdayNameCapital, WeekdayNameLower, Hour, ClockHour, MeridianUpper,
    MeridianLower, Minute, Second, EraUpper, EraLower, JulianDate, Since2000, Since1950
  };
  enum class CalendarKind { Gregorian, Julian, Mixed };

  struct Item {
    Field field;
    std::string text;
    int decimals;
  };

  struct Moment;

  void readMeta(const std::string &picture, size_t &at);
  double leastUnit() const;
  Moment moment(double et, const LeapSecondModel *model) const;
  std::string render(const Item &item, const Moment &moment) const;

  std::vector<Item> m_items;
  ParsedTime::System m_system;
  bool m_systemSet;
  double m_zoneOffset;
  bool m_round;
  bool m_roundSet;
  CalendarKind m_calendar;
  bool m_calendarSet;
  bool m_hasEra;
};

}

#endif
