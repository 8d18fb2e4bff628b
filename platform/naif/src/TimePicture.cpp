/*
 * Compiles a picture once into a list of items and then formats any number of times with it. The
 * constructor splits the text into literal runs and fields, while readMeta takes out the meta
 * markers that set system, zone, rounding and calendar. format() has moment() shift the time by
 * half a unit or a tiny tolerance, split it into calendar fields, and then lets render() write
 * each item from that one result. Because the shift comes before the split, the fields themselves
 * are simply cut off, and a carry reaches all of them.
 */
#include "TimePicture.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "Calendar.h"
#include "LeapSecondModel.h"
#include "ToolkitError.h"

namespace TaviNaif {

namespace {

// The short forms are the first three letters of these names, cut in render().
const char *const Months[] = {"January", "February", "March",     "April",   "May",      "June",
                              "July",    "August",   "September", "October", "November", "December"};
// Indexed directly by Calendar::weekday, so the order must match its numbering.
const char *const Weekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The first Gregorian day of the mixed calendar, 1582 October 15.
const int64_t GregorianReform = -152384;

std::string upperText(std::string text) {
  for (char &c : text) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return text;
}

std::string lowerText(std::string text) {
  for (char &c : text) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The width is a minimum: 7 at width 2 gives 07, while longer values are written in full.
std::string padded(int64_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%0*lld", width, static_cast<long long>(value));
  return buffer;
}

// Writes value with the given decimals, truncated (the time has already been
// moved by half a unit when rounding is wanted), the integer part padded.
std::string fixed(double value, int decimals, int width) {
  bool negative = value < 0;
  double scale = std::pow(10.0, decimals);
  // Beyond 2^53 the extra digits carry no information; keep them as zeros.
  while (decimals > 0 && std::fabs(value) * scale > 9.0e15) {
    // Each turn also takes a decimal off the output: 6.3e8 with 9 decimals asked for ends with 7.
    --decimals;
    scale /= 10.0;
  }
  // floor moves negative values down as well, so time is cut towards the past on both sides of
  // zero: -1.25 with one decimal gives -1.3.
  double scaled = std::floor(value * scale);
  double whole = std::floor(std::fabs(scaled) / scale);
  double fraction = std::fabs(scaled) - whole * scale;
  if (negative) {
    whole = std::floor(-scaled / scale);
    fraction = -scaled - whole * scale;
  }
  std::string text = (negative ? "-" : "") + padded(static_cast<int64_t>(whole), width);
  if (decimals > 0) {
    // Padding keeps the leading zeros of the fraction: 3.0625 with two decimals is scaled to 306,
    // giving whole 3 and fraction 6, written as 3.06.
    text += "." + padded(static_cast<int64_t>(fraction), decimals);
  }
  return text;
}

// The field is kept as an int because the Field enum is private to TimePicture and cannot be named
// here. numeric tells whether the marker may carry decimals.
struct MarkerName {
  const char *text;
  int field;
  bool numeric;
};

}

// One instant, already shifted and moved to the picture's system and zone, in all the forms
// render() needs. Keeping them together makes the fields of one output agree.
struct TimePicture::Moment {
  // Days counted from 2000 January 1, which is day 0.
  int64_t dayNumber = 0;
  // Reaches 86400 or more inside a leap second.
  double secondsOfDay = 0.0;
  int64_t year = 0;
  int month = 1;
  int day = 1;
  int dayOfYear = 1;
  // Seconds past 2000 January 1, 12:00, in the picture's own system, counted with days of 86400
  // seconds.
  double formal = 0.0;
};

// Without meta markers a picture means UTC, truncation and the Gregorian calendar.
TimePicture::TimePicture(const std::string &picture)
    : m_system(ParsedTime::System::Utc), m_systemSet(false), m_zoneOffset(0.0), m_round(false), m_roundSet(false),
      m_calendar(CalendarKind::Gregorian), m_calendarSet(false), m_hasEra(false) {
  // The first match wins, so a marker that begins with another must stand before it: MONTH before
  // MON, or MONTH would be read as MON followed by the text TH. Matching is case-sensitive.
  static const MarkerName Markers[] = {
    {"MONTH", static_cast<int>(Field::MonthNameUpper), false},
    {"Month", static_cast<int>(Field::MonthNameCapital), false},
    {"month", static_cast<int>(Field::MonthNameLower), false},
    {"WEEKDAY", static_cast<int>(Field::WeekdayNameUpper), false},
    {"Weekday", static_cast<int>(Field::WeekdayNameCapital), false},
    {"weekday", static_cast<int>(Field::WeekdayNameLower), false},
    {"JULIAND", static_cast<int>(Field::JulianDate), true},
    {"SP2000", static_cast<int>(Field::Since2000), true},
    {"SP1950", static_cast<int>(Field::Since1950), true},
    {"YYYY", static_cast<int>(Field::Year), false},
    {"AMPM", static_cast<int>(Field::MeridianUpper), false},
    {"ampm", static_cast<int>(Field::MeridianLower), false},
    {"MON", static_cast<int>(Field::MonthUpper), false},
    {"Mon", static_cast<int>(Field::MonthCapital), false},
    {"mon", static_cast<int>(Field::MonthLower), false},
    {"WKD", static_cast<int>(Field::WeekdayUpper), false},
    {"Wkd", static_cast<int>(Field::WeekdayCapital), false},
    {"wkd", static_cast<int>(Field::WeekdayLower), false},
    {"DOY", static_cast<int>(Field::DayOfYear), true},
    {"ERA", static_cast<int>(Field::EraUpper), false},
    {"era", static_cast<int>(Field::EraLower), false},
    {"YR", static_cast<int>(Field::ShortYear), false},
    {"MM", static_cast<int>(Field::MonthNumber), false},
    {"DD", static_cast<int>(Field::Day), true},
    {"HR", static_cast<int>(Field::Hour), true},
    {"AP", static_cast<int>(Field::ClockHour), true},
    {"MN", static_cast<int>(Field::Minute), true},
    {"SC", static_cast<int>(Field::Second), true},
  };
  size_t at = 0;
  while (at < picture.size()) {
    if (picture.compare(at, 2, "::") == 0) {
      readMeta(picture, at);
      continue;
    }
    const MarkerName *marker = nullptr;
    for (const MarkerName &candidate : Markers) {
      // compare() shortens the range at the end of the picture, so a marker cut off there simply
      // does not match.
      if (picture.compare(at, std::char_traits<char>::length(candidate.text), candidate.text) == 0) {
        marker = &candidate;
        break;
      }
    }
    if (marker == nullptr) {
      // Neighbouring plain characters share one literal item.
      if (m_items.empty() || m_items.back().field != Field::Literal) {
        m_items.push_back(Item{Field::Literal, std::string(), 0});
      }
      m_items.back().text += picture[at++];
      continue;
    }
    at += std::char_traits<char>::length(marker->text);
    Item item{static_cast<Field>(marker->field), std::string(), 0};
    // A point belongs to the field only when # follows, so the full stop in "SC." stays text.
    // SC.### gives 3 decimals.
    if (marker->numeric && at + 1 < picture.size() && picture[at] == '.' && picture[at + 1] == '#') {
      ++at;
      while (at < picture.size() && picture[at] == '#') {
        ++item.decimals;
        ++at;
      }
    }
    // Recorded for the whole picture, since the era changes how years are shown even when it
    // stands after them.
    m_hasEra = m_hasEra || item.field == Field::EraUpper || item.field == Field::EraLower;
    m_items.push_back(item);
  }
}

// Called with at on a "::" and must leave it further on in every case, or the constructor's loop
// would not end.
void TimePicture::readMeta(const std::string &picture, size_t &at) {
  auto matches = [&](const char *word) {
    return picture.compare(at, std::char_traits<char>::length(word), word) == 0;
  };
  auto setSystem = [&](ParsedTime::System system, double offset, size_t length) {
    // A later, conflicting marker is ignored but still skipped, so it does not appear in the
    // output.
    if (!m_systemSet) {
      m_system = system;
      m_zoneOffset = offset;
      m_systemSet = true;
    }
    at += length;
  };
  // The form with an offset is tested before plain ::UTC, which would match its beginning and
  // leave the offset as text.
  if (matches("::UTC+") || matches("::UTC-")) {
    size_t end = at + 6;
    double sign = picture[at + 5] == '-' ? -1.0 : 1.0;
    // Held as doubles, so a long run of digits grows large and is refused below instead of
    // overflowing an integer.
    double hours = 0.0, minutes = 0.0;
    while (end < picture.size() && std::isdigit(static_cast<unsigned char>(picture[end]))) {
      hours = hours * 10 + (picture[end++] - '0');
    }
    if (end < picture.size() && picture[end] == ':') {
      ++end;
      while (end < picture.size() && std::isdigit(static_cast<unsigned char>(picture[end]))) {
        minutes = minutes * 10 + (picture[end++] - '0');
      }
    }
    if (hours > 12 || minutes > 59) {
      throw ToolkitError("SPICE(INVALIDTIMEFORMAT)",
                         "The time zone of the picture [" + picture + "] is more than 12 hours from UTC.");
    }
    // ::UTC+5:30 gives 5 * 3600 + 30 * 60 = 19800 seconds, ::UTC-7 gives -25200.
    setSystem(ParsedTime::System::Utc, sign * (hours * 3600 + minutes * 60), end - at);
  }
  else if (matches("::UTC")) {
    setSystem(ParsedTime::System::Utc, 0.0, 5);
  }
  else if (matches("::TDB")) {
    setSystem(ParsedTime::System::Tdb, 0.0, 5);
  }
  else if (matches("::TDT")) {
    setSystem(ParsedTime::System::Tdt, 0.0, 5);
  }
  else if (matches("::RND") || matches("::TRNC")) {
    if (!m_roundSet) {
      m_round = matches("::RND");
      m_roundSet = true;
    }
    at += matches("::RND") ? 5 : 6;
  }
  else if (matches("::GCAL") || matches("::JCAL") || matches("::MCAL")) {
    if (!m_calendarSet) {
      m_calendar = matches("::GCAL") ? CalendarKind::Gregorian
                                     : (matches("::JCAL") ? CalendarKind::Julian : CalendarKind::Mixed);
      m_calendarSet = true;
    }
    at += 6;
  }
  else {
    if (m_items.empty() || m_items.back().field != Field::Literal) {
      m_items.push_back(Item{Field::Literal, std::string(), 0});
    }
    // An unknown word after the colons is no error: the colons are copied and reading goes on
    // behind them.
    m_items.back().text += "::";
    at += 2;
  }
}

// The size in seconds of one unit of the least significant field shown;
// 0 when no field finer than a day's name is shown.
double TimePicture::leastUnit() const {
  double unit = 0.0;
  for (const Item &item : m_items) {
    double size = 0.0;
    switch (item.field) {
      case Field::Second:
      case Field::Since2000:
      case Field::Since1950:
        size = 1.0;
        break;
      case Field::Minute:
        size = 60.0;
        break;
      case Field::Hour:
      case Field::ClockHour:
        size = 3600.0;
        break;
      case Field::Day:
      case Field::DayOfYear:
      case Field::JulianDate:
        size = 86400.0;
        break;
      default:
        // Leaves the switch and goes on with the next item, so names, years and month numbers do
        // not affect the unit.
        continue;
    }
    // SC.### gives 0.001 s and JULIAND.## gives 864 s; the smallest unit in the picture decides.
    size /= std::pow(10.0, item.decimals);
    unit = unit == 0.0 ? size : std::min(unit, size);
  }
  return unit;
}

TimePicture::Moment TimePicture::moment(double et, const LeapSecondModel *model) const {
  double unit = leastUnit();
  // Conversions between the scales cost a few units in the last place of
  // the time; when truncating, a time that lands just below a field
  // boundary is not cut back to the previous value.
  double tolerance = std::min(8.0 * DBL_EPSILON * std::max(std::fabs(et), 86400.0), unit / 4.0);
  // With no unit, as in a picture of year and month alone, both shifts are 0 and the time is cut
  // off even under ::RND.
  double shift = m_round ? unit / 2.0 : tolerance;
  Moment result;
  if (m_system == ParsedTime::System::Utc) {
    // The shift is added in TAI, before the split into UTC, so the conversion sees the moved time
    // and can place it in a leap second. The model is used unchecked here and for TDT; a caller
    // can ask needsLeapSeconds() first.
    model->utcFromTai(model->taiFromTdb(et) + shift, result.dayNumber, result.secondsOfDay);
    if (m_zoneOffset != 0.0) {
      Calendar::splitFormal(Calendar::formalSeconds(result.dayNumber, result.secondsOfDay) + m_zoneOffset,
                            result.dayNumber, result.secondsOfDay);
    }
  }
  else {
    double formal = m_system == ParsedTime::System::Tdb ? et : model->tdtFromTdb(et);
    Calendar::splitFormal(formal + shift, result.dayNumber, result.secondsOfDay);
  }
  // Taken from the shifted fields and not from et, so that SP2000 and JULIAND agree with a
  // calendar date in the same picture.
  result.formal = Calendar::formalSeconds(result.dayNumber, result.secondsOfDay);
  // In the mixed calendar the day before the reform is written in the Julian one: 1582 October 15
  // follows October 4.
  bool julian = m_calendar == CalendarKind::Julian ||
                (m_calendar == CalendarKind::Mixed && result.dayNumber < GregorianReform);
  if (julian) {
    Calendar::julianCalendarDate(result.dayNumber, result.year, result.month, result.day);
    // January 1 must come from the same calendar as the year, or the count would be off by the
    // days between the two calendars.
    result.dayOfYear = static_cast<int>(result.dayNumber - Calendar::julianCalendarDayNumber(result.year, 1, 1) + 1);
  }
  else {
    Calendar::date(result.dayNumber, result.year, result.month, result.day);
    // 2000 February 1 is day number 31 and January 1 is 0, which gives day 32 of the year.
    result.dayOfYear = static_cast<int>(result.dayNumber - Calendar::dayNumber(result.year, 1, 1) + 1);
  }
  return result;
}

std::string TimePicture::format(double et, const LeapSecondModel *model) const {
  Moment when = moment(et, model);
  std::string text;
  for (const Item &item : m_items) {
    text += render(item, when);
  }
  // Meta markers leave no text, nor do the blanks that set them apart at the end.
  while (!text.empty() && text.back() == ' ') {
    text.pop_back();
  }
  return text;
}

std::string TimePicture::render(const Item &item, const Moment &when) const {
  // Seconds of day reach 86400 only inside a leap second, shown as 23:59:60.
  double hour = std::min(23.0, std::floor(when.secondsOfDay / 3600.0));
  double minute = std::min(59.0, std::floor((when.secondsOfDay - hour * 3600.0) / 60.0));
  double second = when.secondsOfDay - hour * 3600.0 - minute * 60.0;
  // Year 0 is 1 B.C. and year -43 is 44 B.C. Without an era marker the signed year is shown as it
  // is.
  int64_t eraYear = when.year >= 1 ? when.year : 1 - when.year;
  int64_t shownYear = m_hasEra ? eraYear : when.year;
  std::string monthName = Months[when.month - 1];
  std::string weekdayName = Weekdays[Calendar::weekday(when.dayNumber)];
  switch (item.field) {
    case Field::Literal:
      return item.text;
    case Field::Year:
      return std::to_string(shownYear);
    case Field::ShortYear:
      return padded(std::llabs(shownYear) % 100, 2);
    case Field::MonthNumber:
      return padded(when.month, 2);
    case Field::MonthUpper:
      return upperText(monthName.substr(0, 3));
    case Field::MonthCapital:
      return monthName.substr(0, 3);
    case Field::MonthLower:
      return lowerText(monthName.substr(0, 3));
    case Field::MonthNameUpper:
      return upperText(monthName);
    case Field::MonthNameCapital:
      return monthName;
    case Field::MonthNameLower:
      return lowerText(monthName);
    case Field::Day:
      // DD.## on the 15th at 18:00 shows 15.75. Without decimals the fraction is left out, as the
      // quotient reaches 1 in a leap second and would show the next day.
      return fixed(when.day + (item.decimals > 0 ? when.secondsOfDay / 86400.0 : 0.0), item.decimals, 2);
    case Field::DayOfYear:
      return fixed(when.dayOfYear + (item.decimals > 0 ? when.secondsOfDay / 86400.0 : 0.0), item.decimals, 3);
    case Field::WeekdayUpper:
      return upperText(weekdayName.substr(0, 3));
    case Field::WeekdayCapital:
      return weekdayName.substr(0, 3);
    case Field::WeekdayLower:
      return lowerText(weekdayName.substr(0, 3));
    case Field::WeekdayNameUpper:
      return upperText(weekdayName);
    case Field::WeekdayNameCapital:
      return weekdayName;
    case Field::WeekdayNameLower:
      return lowerText(weekdayName);
    case Field::Hour:
      // The rest of the hour counts only when decimals are shown: 06:45 gives 06.75 for HR.##.
      return fixed(hour + (when.secondsOfDay - hour * 3600.0) / 3600.0 * (item.decimals > 0 ? 1 : 0), item.decimals, 2);
    case Field::ClockHour: {
      // The twelve-hour clock has no hour 0: hours 0 and 12 both show 12, and 15 shows 03.
      double clock = std::fmod(hour, 12.0) == 0.0 ? 12.0 : std::fmod(hour, 12.0);
      return fixed(clock + (when.secondsOfDay - hour * 3600.0) / 3600.0 * (item.decimals > 0 ? 1 : 0), item.decimals, 2);
    }
    case Field::MeridianUpper:
      return hour < 12 ? "A.M." : "P.M.";
    case Field::MeridianLower:
      return hour < 12 ? "a.m." : "p.m.";
    case Field::Minute:
      return fixed(minute + (item.decimals > 0 ? second / 60.0 : 0.0), item.decimals, 2);
    case Field::Second:
      return fixed(second, item.decimals, 2);
    case Field::EraUpper:
      return when.year >= 1 ? "A.D." : "B.C.";
    case Field::EraLower:
      return when.year >= 1 ? "a.d." : "b.c.";
    case Field::JulianDate:
      // Formal second 0 is noon, where Julian date 2451545.0 begins, so no half day needs to be
      // added.
      return fixed(2451545.0 + when.formal / 86400.0, item.decimals, 1);
    case Field::Since2000:
      return fixed(when.formal, item.decimals, 1);
    case Field::Since1950:
      // From 1950 January 1, 00:00, to 2000 January 1, 12:00, there are 50 * 365 + 12 leap days +
      // 0.5 = 18262.5 days.
      return fixed(when.formal + 18262.5 * 86400.0, item.decimals, 1);
  }
  // Every Field value returns above; this only gives the function a result on all paths.
  return std::string();
}

}
