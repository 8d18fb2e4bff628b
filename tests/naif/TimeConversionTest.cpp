/*
 * Checks conversions between time strings and ephemeris seconds in both directions, against values
 * that follow from the leap-second table and the DELTET constants. The fixture loads that table
 * from a temporary kernel before each case, and its helpers wrap one toolkit call each and report
 * a failure with the toolkit's own message. Parsing cases go through et, output cases through
 * picture and utc, and the round trips chain them. Loaded kernels and a pending failure are state
 * shared by the toolkit's calls, so a case that provokes an error reads its message and then calls
 * reset_c before it converts again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "NaifToolkit.h"
#include "ToolkitFixture.h"

namespace {

// The public leap-second table and the DELTET constants, as a test kernel.
const char *const LeapSecondKernel =
    "KPL/LSK\n"
    "\\begindata\n"
    "DELTET/DELTA_T_A = 32.184\n"
    "DELTET/K = 1.657D-3\n"
    "DELTET/EB = 1.671D-2\n"
    "DELTET/M = ( 6.239996D0 1.99096871D-7 )\n"
    "DELTET/DELTA_AT = ( 10, @1972-JAN-1 11, @1972-JUL-1 12, @1973-JAN-1 13, @1974-JAN-1\n"
    "                    14, @1975-JAN-1 15, @1976-JAN-1 16, @1977-JAN-1 17, @1978-JAN-1\n"
    "                    18, @1979-JAN-1 19, @1980-JAN-1 20, @1981-JUL-1 21, @1982-JUL-1\n"
    "                    22, @1983-JUL-1 23, @1985-JUL-1 24, @1988-JAN-1 25, @1990-JAN-1\n"
    "                    26, @1991-JAN-1 27, @1992-JUL-1 28, @1993-JUL-1 29, @1994-JUL-1\n"
    "                    30, @1996-JAN-1 31, @1997-JUL-1 32, @1999-JAN-1 33, @2006-JAN-1\n"
    "                    34, @2009-JAN-1 35, @2012-JUL-1 36, @2015-JUL-1 37, @2017-JAN-1 )\n";

// Puts the small table above in the pool before each case, so most results rest on that text and
// not on installed data. A case that needs another table, or none, calls kclear_c first.
class TimeConversionTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    // The base class clears the pool, so it has to run before furnsh_c; the other way round the
    // kernel would be dropped again and UTC strings would fail.
    ToolkitFixture::SetUp();
    furnsh_c(writeKernel("test.tls", LeapSecondKernel).c_str());
    // A fatal failure in SetUp makes GoogleTest skip the test body, so a kernel that did not load
    // gives one clear message instead of many wrong times.
    ASSERT_FALSE(failed_c()) << longMessage();
  }

  // Starts from a value far outside the tested times, so that a conversion that leaves it
  // untouched cannot pass for a result. The failure is recorded with the text and then reset,
  // which lets the following conversions of the same case run.
  double et(const std::string &text) {
    double value = -1.0e300;
    str2et_c(text.c_str(), &value);
    EXPECT_FALSE(failed_c()) << text << ": " << shortMessage() << " " << longMessage();
    reset_c();
    return value;
  }

  // Formats through timout_c. Unlike et it does not reset, so a failure here stays pending until
  // the next et or reset_c.
  std::string picture(double ephemerisTime, const char *pictur) {
    char buffer[128];
    timout_c(ephemerisTime, pictur, sizeof(buffer), buffer);
    EXPECT_FALSE(failed_c()) << pictur << ": " << longMessage();
    return buffer;
  }

  std::string utc(double ephemerisTime, const char *format, int prec) {
    char buffer[128];
    et2utc_c(ephemerisTime, format, prec, sizeof(buffer), buffer);
    EXPECT_FALSE(failed_c()) << format << ": " << longMessage();
    return buffer;
  }
};

// Values computed from the definitions: TAI = formal UTC + TAI-UTC (the
// day table), TDT = TAI + 32.184, TDB = TDT + K sin(M + EB sin M).
TEST_F(TimeConversionTest, UtcToEphemerisTimeAroundLeapSeconds) {
  struct Case {
    const char *utc;
    double et;
  };
  // At 2000 the offset is 32 + 32.184 s less a periodic term of about 0.00007 s. The start of 2017
  // is 6209.5 days after the epoch, 536500800 s, plus 37 + 32.184. The rows at 59.5 and 60.5 lie
  // one second apart, and midnight follows 60.5 by half a second, which shows the inserted second
  // being counted.
  const Case cases[] = {
    {"2000-01-01T12:00:00", 64.18392728473108},
    {"2016-12-31T23:59:59.5", 536500867.6839298},
    {"2016-12-31T23:59:60.5", 536500868.6839298},
    {"2017-01-01T00:00:00", 536500869.1839298},
    {"2017-01-01T00:00:00.5", 536500869.6839298},
    {"1972-01-01T00:00:00", -883655957.8160794},
    {"1971-12-31T23:59:60", -883655958.8160794},
  };
  for (const Case &c : cases) {
    // Near 8.8e8 neighbouring doubles are about 1.2e-7 apart, so 1e-6 allows for rounding yet
    // still catches a missing periodic term.
    EXPECT_NEAR(et(c.utc), c.et, 1e-6) << c.utc;
    double viaUtc2et = 0.0;
    utc2et_c(c.utc, &viaUtc2et);
    EXPECT_NEAR(viaUtc2et, c.et, 1e-6) << c.utc;
  }
}

TEST_F(TimeConversionTest, TheFormsOfOneInstantAgree) {
  double expected = et("1996-12-18T12:28:28");
  // December 18 is day 353 of the leap year 1996 (335 + 18). The zoned forms come back to 12:28:28
  // as 07:28:28 plus 5 hours for EST and 13:58:28 less 1:30 for UTC+1:30. With P.M. the hour 12
  // stays 12.
  const char *const forms[] = {
    "1996-12-18T12:28:28.000",   "1996-12-18 12:28:28",        "18 DEC 1996 12:28:28",
    "Dec 18 12:28:28 1996",      "December 18, 1996 12:28:28", "1996 18 dec 12:28:28",
    "18DEC1996 12:28:28",        "12/18/1996 12:28:28",        "1996-353T12:28:28",
    "1996-353::12:28:28",        "1996-353/12:28:28",          "1996 353// 12 28 28",
    "Wednesday 1996 Dec. 18 12:28:28", "Dec 18 '96 12:28:28",  "1996 DEC 18 12:28:28 UTC",
    "1996-12-18T12:28:28 UTC",   "1996 Dec 18 12:28:28.000 (UTC)", "1996 December 18 12:28:28 A.D.",
    "1996 Dec 18, 12:28:28 P.M.", "1996 DEC 18 07:28:28 EST",  "1996 DEC 18 13:58:28 UTC+1:30",
    "1996-12-18T12:28:28.0",     "1996 DEC 18 12:28:28.000",  "1996-12-18T12:28:28.000Z",
  };
  for (const char *form : forms) {
    EXPECT_NEAR(et(form), expected, 1e-6) << form;
  }
  // 3:29:48 P.M. is 15:29:48, and PST adds 8 hours: 23:29:48. In the next check 12 A.M. is hour 0,
  // and after that a lone number between the year and T is a day of the year.
  EXPECT_NEAR(et("1988 June 13, 3:29:48 P.M. PST"), et("1988-06-13T23:29:48"), 1e-6);
  EXPECT_NEAR(et("12:28:28 AM 1996 DEC 18"), et("1996-12-18T00:28:28"), 1e-6);
  EXPECT_NEAR(et("1995-18T"), et("1995-01-18T00:00:00"), 1e-6);
}

TEST_F(TimeConversionTest, SystemLabelsAndJulianDates) {
  // With a TDB label neither leap seconds nor the periodic term enter, so these results are
  // compared exactly. A Julian date without a system counts as UTC and gets the tolerance.
  EXPECT_EQ(et("2000-01-01T12:00:00 TDB"), 0.0);
  EXPECT_EQ(et("TDB 2000 JAN 01 12:00:00"), 0.0);
  EXPECT_EQ(et("JDTDB 2451545.0"), 0.0);
  EXPECT_EQ(et("JD 2451545 TDB"), 0.0);
  EXPECT_EQ(et("2451546.5 JDTDB"), 1.5 * 86400.0);
  EXPECT_NEAR(et("jd 2451545.0"), et("2000-01-01T12:00:00"), 1e-6);
  double tdt = et("2000 JAN 01 12:00:00 TDT");
  EXPECT_NEAR(tdt, unitim_c(0.0, "TDT", "TDB"), 1e-9);
  // The difference is the periodic term alone, about -7.27e-5 s. It was taken 64 s later than this
  // instant, but in that time it moves by no more than about 2e-8, well inside the tolerance.
  EXPECT_NEAR(tdt, 64.18392728473108 - 64.184, 1e-7);
  EXPECT_EQ(et("1988 June 13 12:29:48 TDB") - et("1988 June 13 12:29:47 TDB"), 1.0);
}

TEST_F(TimeConversionTest, BadStringsAreReportedNotGuessed) {
  // Besides wrong fields the list holds a second of 60 in TDB, which has no leap seconds, and two
  // numbers too large for integers: twenty nines exceed 64 bits, eleven nines exceed 32.
  const char *const bad[] = {"1996 FEB 30 12:00:00", "2000-13-01T00:00:00", "nonsense", "1996-12-18T25:00:00",
                             "1996 Dec 18,, 12:00",  "1996-12-18T12:00:61", "2000-01-01T12:00:60 TDB",
                             "", "1996 DEC JAN 18", "12:61:00 1996 DEC 18", "99999999999999999999 JAN 1",
                             "2000-99999999999-01T00:00:00"};
  for (const char *text : bad) {
    // Without the reset the failure of the previous string would still be pending, and its message
    // could pass for that of this one.
    reset_c();
    double value = 42.0;
    str2et_c(text, &value);
    EXPECT_EQ(shortMessage(), "SPICE(UNPARSEDTIME)") << text;
    EXPECT_FALSE(longMessage().empty()) << text;
  }
  reset_c();
  double value = 0.0;
  str2et_c("1996 FEB 30", &value);
  EXPECT_EQ(longMessage(), "The time string [1996 FEB 30] cannot be read: the day 30 is outside its month.");
  reset_c();
  // These strings are readable times, so the refusal has its own short message: utc2et_c takes
  // plain UTC, where str2et_c would accept the label.
  utc2et_c("2000-01-01T12:00:00 TDB", &value);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDTIMESTRING)");
  reset_c();
  utc2et_c("2000-01-01 3:00 PM", &value);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDTIMESTRING)");
}

// A long input is quoted by its first 80 characters, so that the reason
// after it is not lost to the length limit of the message.
TEST_F(TimeConversionTest, LongBadStringsKeepTheirReason) {
  // The date has 19 characters, so 61 blanks fill the quote up to 80. The 3000 blanks alone would
  // overrun the 1840 characters that the fixture reads.
  std::string text = "1996-12-18T12:28:28" + std::string(3000, ' ') + "#";
  double value = 0.0;
  str2et_c(text.c_str(), &value);
  EXPECT_EQ(longMessage(), "The time string [1996-12-18T12:28:28" + std::string(61, ' ') +
                               "...] cannot be read: the character [#] has no meaning in a time string.");
  reset_c();
  std::string zoned = "2000-01-01 12:00:00 EST" + std::string(3000, ' ');
  utc2et_c(zoned.c_str(), &value);
  EXPECT_EQ(longMessage(), "The time string [" + zoned.substr(0, 80) +
                               "...] is not a UTC time: utc2et_c accepts no time system other than UTC, no time zone "
                               "and no A.M. or P.M. label.");
}

// The 80 bytes of the quote never end inside a letter: a cut of its UTF-8
// bytes left half a letter before the "...".
TEST_F(TimeConversionTest, ALongBadStringIsQuotedToAWholeLetter) {
  // The two-byte letter takes bytes 80 and 81, so a cut after 80 would split it and the quote has
  // to stop after 79. The 17 in the check is the length of the text up to and including the
  // bracket, the 4 that of the closing dots and bracket.
  const std::string text = std::string(79, '1') + "\xC3\xA9" + std::string(10, '2') + "#";
  double value = 0.0;
  str2et_c(text.c_str(), &value);
  EXPECT_EQ(longMessage().substr(0, 17 + 79 + 4), "The time string [" + std::string(79, '1') + "...]");
}

// ISO strings of the years 1 to 999 carry four digits and read back.
TEST_F(TimeConversionTest, EarlyIsoYearsKeepFourDigits) {
  struct Case {
    const char *date;
    const char *format;
    const char *iso;
  };
  // March 17 is day 76 (31 + 28 + 17) and July 4 day 185. At three decimals 59.9996 rounds to
  // 60.000, which has to carry through minute, hour, day and month into the year 1000.
  const Case cases[] = {{"877 A.D. MAR 17 12:00:00", "ISOC", "0877-03-17T12:00:00.000"},
                        {"877 A.D. MAR 17 12:00:00", "ISOD", "0877-076T12:00:00.000"},
                        {"1 A.D. JAN 1 00:00:00", "ISOC", "0001-01-01T00:00:00.000"},
                        {"999 A.D. DEC 31 23:59:59.9996", "ISOC", "1000-01-01T00:00:00.000"},
                        {"45 A.D. JUL 4 01:02:03", "ISOD", "0045-185T01:02:03.000"}};
  for (const Case &c : cases) {
    double t = et(c.date);
    std::string iso = utc(t, c.format, 3);
    EXPECT_EQ(iso, c.iso) << c.date;
    // The output was rounded to milliseconds, so it reads back only to that precision; the 999
    // A.D. row is off by 0.0004 s.
    EXPECT_NEAR(et(iso), t, 1e-3) << iso;
  }
}

TEST_F(TimeConversionTest, WithoutLeapSecondsUtcFails) {
  // Drops the table that SetUp loaded. UTC then has no leap seconds to count and fails, while a
  // TDB string still converts because it needs none.
  kclear_c();
  double value = 0.0;
  str2et_c("2000-01-01T12:00:00", &value);
  EXPECT_EQ(shortMessage(), "SPICE(NOLEAPSECONDS)");
  reset_c();
  str2et_c("2000-01-01T12:00:01 TDB", &value);
  EXPECT_FALSE(failed_c());
  EXPECT_EQ(value, 1.0);
}

TEST_F(TimeConversionTest, PicturesAndFormats) {
  // Without a system in the picture the output is UTC: noon less 64.18393 s is 11:58:55.81607.
  // Markers such as ::TDB leave no text but their neighbouring blanks stay, hence the double blank
  // in the third check.
  EXPECT_EQ(picture(0.0, "YYYY-MM-DDTHR:MN:SC.### ::RND"), "2000-01-01T11:58:55.816");
  EXPECT_EQ(picture(0.0, "YYYY-MM-DDTHR:MN:SC.####"), "2000-01-01T11:58:55.8160");
  EXPECT_EQ(picture(0.0, "Weekday Month DD, YYYY (DOY) ::TDB HR:MN:SC"), "Saturday January 01, 2000 (001)  12:00:00");
  EXPECT_EQ(picture(0.0, "WKD wkd Wkd MON Mon mon MONTH month YR ERA era"),
            "SAT sat Sat JAN Jan jan JANUARY january 00 A.D. a.d.");
  EXPECT_EQ(picture(0.0, "AP:MN AMPM ampm"), "11:58 A.M. a.m.");
  EXPECT_EQ(picture(0.0, "AP:MN AMPM::TDB"), "12:00 P.M.");
  // 43200 s after noon is midnight, which the twelve-hour clock writes as 12 A.M. and not as 0.
  EXPECT_EQ(picture(43200.0, "AP:MN AMPM::TDB"), "12:00 A.M.");
  EXPECT_EQ(picture(0.0, "JULIAND.###### ::TDB"), "2451545.000000");
  EXPECT_EQ(picture(0.0, "SP2000.### ::TDB"), "0.000");
  // 11:58 UTC plus 5:30 is 17:28; twelve hours less, in the next check, crosses into the previous
  // day and year.
  EXPECT_EQ(picture(0.0, "YYYY-MM-DD HR:MN ::UTC+5:30"), "2000-01-01 17:28");
  EXPECT_EQ(picture(0.0, "YYYY-MM-DD HR:MN ::UTC-12"), "1999-12-31 23:58");
  EXPECT_EQ(picture(0.0, "HR:MN:SC ::TDT"), "12:00:00");
  // TDT runs about 0.0000727 s ahead of TDB here. Without ::RND the digits are cut, so the last
  // one is 2 and not 3.
  EXPECT_EQ(picture(-1.0, "HR:MN:SC.###### ::TDT"), "11:59:59.000072");
  // The instant 536500867.6839298 is 23:59:59.5, and this one is 0.516 s later. It has to print as
  // second 60 and not as the next day.
  EXPECT_EQ(picture(536500868.2, "YYYY-MM-DDTHR:MN:SC.### ::RND"), "2016-12-31T23:59:60.016");
  EXPECT_EQ(picture(536500868.9839298, "YYYY-MM-DDTHR:MN:SC.### ::RND"), "2016-12-31T23:59:60.800");
  // The pictures the library's time value type uses, one field each.
  double when = et("2004-03-07T05:04:09.5");
  EXPECT_EQ(picture(when, "YYYY"), "2004");
  EXPECT_EQ(picture(when, "MM"), "03");
  EXPECT_EQ(picture(when, "DD"), "07");
  EXPECT_EQ(picture(when, "HR"), "05");
  EXPECT_EQ(picture(when, "MN"), "04");
  EXPECT_EQ(picture(when, "DOY"), "067");
  EXPECT_EQ(picture(when, "SC.#######::RND"), "09.5000000");

  // The Julian and mixed calendars: 1582 October 4 (Julian) was followed by
  // October 15 (Gregorian).
  double reform = et("1582-10-15T12:00:00 TDB");
  EXPECT_EQ(picture(reform, "YYYY-MM-DD ::TDB ::MCAL"), "1582-10-15");
  // One day before October 15 is October 4 in the mixed calendar. It is day 277 (273 + 4) because
  // the days of that year are counted in the Julian calendar.
  EXPECT_EQ(picture(reform - 86400.0, "YYYY-MM-DD DOY ::TDB ::MCAL"), "1582-10-04 277");
  EXPECT_EQ(picture(reform, "YYYY-MM-DD ::TDB ::JCAL"), "1582-10-05");
  EXPECT_EQ(picture(0.0, "YYYY-MM-DD ::TDB ::JCAL"), "1999-12-19");

  const double example = -527644192.5403653;
  EXPECT_EQ(utc(example, "C", 0), "1983 APR 13 12:09:14");
  EXPECT_EQ(utc(example, "C", 3), "1983 APR 13 12:09:14.274");
  EXPECT_EQ(utc(example, "D", 5), "1983-103 // 12:09:14.27400");
  // 9 min 14.274 s past noon is 554.274 / 86400 = 0.0064152 of a day, and a Julian day starts at
  // noon.
  EXPECT_EQ(utc(example, "J", 7), "JD 2445438.0064152");
  EXPECT_EQ(utc(example, "isoc", 3), "1983-04-13T12:09:14.274");
  EXPECT_EQ(utc(example, "ISOD", 2), "1983-103T12:09:14.27");
  EXPECT_EQ(utc(et("877 A.D. MAR 17 00:00:00"), "C", 0), "877 A.D. MAR 17 00:00:00");
  EXPECT_EQ(picture(et("18 B.C. Jun 3 12:29:28.291"), "YYYY ERA MON DD HR:MN:SC.### ::RND"), "18 B.C. JUN 03 12:29:28.291");
  EXPECT_EQ(picture(et("23 A.D. APR 4, 18:28:29.29"), "YYYY ERA MON DD HR:MN:SC.## ::RND"), "23 A.D. APR 04 18:28:29.29");

  char buffer[8];
  // Eight bytes hold seven characters and the closing null, so a longer result is cut to fit.
  et2utc_c(0.0, "ISOC", 3, sizeof(buffer), buffer);
  EXPECT_EQ(std::string(buffer), "2000-01");
  et2utc_c(0.0, "X", 3, sizeof(buffer), buffer);
  EXPECT_EQ(shortMessage(), "SPICE(INVALIDTIMEFORMAT)");
  reset_c();
  et2utc_c(et("5 B.C. JAN 1 12:00"), "ISOC", 0, sizeof(buffer), buffer);
  EXPECT_EQ(shortMessage(), "SPICE(YEAROUTOFRANGE)");
}

TEST_F(TimeConversionTest, TextAndEphemerisTimeRoundTrip) {
  // -883655958.3 falls in the second before 1972, and 536500868.5 and 536500869.0 both in the last
  // second of 2016, so these texts carry a second of 60. Near 3.0e9 doubles are about 4.8e-7
  // apart, which leaves the 1e-6 below little to spare.
  const double times[] = {0.0, -883655958.3, -883655957.5, 536500868.5, 536500869.0, 1.0e9, -3.0e9, 123456.789012,
                          -1.0e6, 78796800.25};
  for (double t : times) {
    std::string text = picture(t, "YYYY-MM-DDTHR:MN:SC.######## ::RND");
    EXPECT_NEAR(et(text), t, 1e-6) << text;
    std::string iso = utc(t, "ISOC", 7);
    EXPECT_NEAR(et(iso), t, 1e-6) << iso;
    std::string doy = utc(t, "D", 7);
    EXPECT_NEAR(et(doy), t, 1e-6) << doy;
    std::string calendar = utc(t, "C", 7);
    EXPECT_NEAR(et(calendar), t, 1e-6) << calendar;
  }
  // Exact seconds survive truncation after a round trip.
  EXPECT_EQ(picture(et("2010-06-30T23:59:59"), "YYYY-MM-DDTHR:MN:SC"), "2010-06-30T23:59:59");
  // The table has no step at the start of 2000, so a second of 60 there is read as the midnight
  // that follows.
  EXPECT_EQ(picture(et("1999-12-31T23:59:60"), "YYYY-MM-DDTHR:MN:SC"), "2000-01-01T00:00:00");
}

TEST_F(TimeConversionTest, TimesWithoutACalendarDateAreRefused) {
  for (double t : {-1.79769313486231570e+308, std::nan(""), 1e300}) {
    reset_c();
    // The text put in beforehand proves that a refused time leaves the caller's buffer as it was.
    char buffer[32] = "untouched";
    timout_c(t, "YYYY", sizeof(buffer), buffer);
    EXPECT_EQ(shortMessage(), "SPICE(TIMEOUTOFBOUNDS)");
    EXPECT_EQ(std::string(buffer), "untouched");
  }
}

TEST_F(TimeConversionTest, TheBaseDataAreaKernelHoldsTheSameTable) {
  kclear_c();
  furnsh_c(TAVI_BASE_DATA_DIR "/kernels/lsk/naif0012.tls");
  ASSERT_FALSE(failed_c()) << longMessage();
  EXPECT_NEAR(et("2000-01-01T12:00:00"), 64.18392728473108, 1e-9);
  // One second by the clock, two in elapsed time, because 23:59:60 lies between them.
  EXPECT_NEAR(et("2017-01-01T00:00:00") - et("2016-12-31T23:59:59"), 2.0, 1e-6);
  EXPECT_NEAR(et("1972-01-01T00:00:00"), -883655957.8160794, 1e-6);
  SpiceInt n = 0;
  SpiceBoolean found = SPICEFALSE;
  char type = 0;
  dtpool_c("DELTET/DELTA_AT", &found, &n, &type);
  // The 28 offsets from 10 to 37 each come with a date, which makes 56 values.
  EXPECT_EQ(n, 56);
}

TEST_F(TimeConversionTest, UniformTimeSystems) {
  EXPECT_EQ(unitim_c(0.0, "TDB", "JED"), 2451545.0);
  EXPECT_EQ(unitim_c(2451546.0, "JDTDB", "ET"), 86400.0);
  // 64.18392728 TDB is 64.184 TDT, and taking off 32.184 leaves 32 s TAI. The next check adds it
  // back.
  double tai = unitim_c(64.18392728473108, "TDB", "TAI");
  EXPECT_NEAR(tai, 32.0, 1e-9);
  EXPECT_NEAR(unitim_c(tai, "TAI", "TDT"), 64.184, 1e-9);
  // A Julian date holds a time to about 1e-5 s.
  EXPECT_NEAR(unitim_c(unitim_c(1.0e8, "TDB", "JDTDT"), "JDTDT", "TDB"), 1.0e8, 1e-4);
  unitim_c(0.0, "UTC", "TDB");
  EXPECT_EQ(shortMessage(), "SPICE(BADTIMETYPE)");
  reset_c();
  double delta = 0.0;
  deltet_c(0.0, "UTC", &delta);
  // The epoch counts as UTC seconds here, so the expected value is 32 + 32.184 plus the periodic
  // term at M = 6.239996. Below, the same instant is given as ET and must yield the same
  // difference.
  EXPECT_NEAR(delta, 64.184 + 1.657e-3 * std::sin(6.239996 + 1.671e-2 * std::sin(6.239996)), 1e-6);
  deltet_c(64.18392728473108, "ET", &delta);
  EXPECT_NEAR(delta, 64.18392728473108 - 0.0, 1e-6);
}

}
