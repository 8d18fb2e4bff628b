/*
 * Checks how iTime converts between UTC text and ephemeris seconds, splits a time into fields,
 * does arithmetic and reports toolkit failures. Leap-second kernels are generated into temporary
 * folders, and the Base data directory preference is pointed at them. The state of the process
 * matters: the first test needs one in which no kernel has been loaded, while the fixture's tests
 * share a folder holding two kernel versions.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QString>

#include <memory>

#include "IException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "iTime.h"

using namespace Tavi;

namespace {
  // A leap-second kernel in the toolkit's text format. With
  // upToLastLeapSecond false it stops before the leap second at the end
  // of 2016, so conversions tell which of two kernels was loaded.
  QByteArray leapSecondKernel(bool upToLastLeapSecond) {
    const char *starts[] = {
      "1972-JAN-1", "1972-JUL-1", "1973-JAN-1", "1974-JAN-1", "1975-JAN-1", "1976-JAN-1",
      "1977-JAN-1", "1978-JAN-1", "1979-JAN-1", "1980-JAN-1", "1981-JUL-1", "1982-JUL-1",
      "1983-JUL-1", "1985-JUL-1", "1988-JAN-1", "1990-JAN-1", "1991-JAN-1", "1992-JUL-1",
      "1993-JUL-1", "1994-JUL-1", "1996-JAN-1", "1997-JUL-1", "1999-JAN-1", "2006-JAN-1",
      "2009-JAN-1", "2012-JUL-1", "2015-JUL-1", "2017-JAN-1"};
    // The short version ends with 2015-JUL-1 and 36 seconds, the full one with 2017-JAN-1 and 37.
    const int count = upToLastLeapSecond ? 28 : 27;

    QByteArray text = "KPL/LSK\n\n\\begindata\n\n"
                      "DELTET/DELTA_T_A = 32.184\n"
                      "DELTET/K         = 1.657D-3\n"
                      "DELTET/EB        = 1.671D-2\n"
                      "DELTET/M         = ( 6.239996D0 1.99096871D-7 )\n\n"
                      "DELTET/DELTA_AT  = (";
    for (int i = 0; i < count; i++) {
      // Each entry pairs the offset with the date from which it holds. It starts at 10 and grows
      // by one per date, so the dates must stay complete and in order: 1999-JAN-1 has index 22 and
      // gives 32.
      text += (i ? ",\n                      " : " ") + QByteArray::number(10 + i) + ", @" +
              starts[i];
    }
    text += " )\n\n\\begintext\n";
    return text;
  }

  // This changes the preferences of the whole process and nothing puts the old value back, so the
  // fixture sets its own folder before each test.
  void pointBaseDataAreaAt(const QString &folder) {
    Preference::Preferences().findGroup("DataDirectory")["Base"].setValue(folder);
  }

  // Every case but the first sees this data area, with two kernel versions.
  class iTimeWithKernel : public ::testing::Test {
    protected:
      static void SetUpTestSuite() {
        dataArea.reset(new Testing::TemporaryFolder);
        // The two versions differ only in the last leap second, so loading the older one shows up
        // as an error of one second in times from 2017 on.
        dataArea->writeFile("kernels/lsk/naif0011.tls", leapSecondKernel(false));
        dataArea->writeFile("kernels/lsk/naif0012.tls", leapSecondKernel(true));
      }

      static void TearDownTestSuite() {
        // Deletes the folder when the suite ends, instead of leaving it to the destruction of
        // static objects at program exit.
        dataArea.reset();
      }

      void SetUp() override {
        pointBaseDataAreaAt(dataArea->path());
      }

      static std::unique_ptr<Testing::TemporaryFolder> dataArea;
  };

  std::unique_ptr<Testing::TemporaryFolder> iTimeWithKernel::dataArea;
}

// First in the file: it must run before anything in the process has loaded
// a leap-second kernel.
TEST(iTime, LoadsTheKernelAgainAfterAFailedFirstAttempt) {
  Testing::TemporaryFolder dataArea;
  pointBaseDataAreaAt(dataArea.path());

  // Two attempts, because a failed load must not be remembered as done: the second has to fail
  // with the same message, which names the file pattern that was looked for.
  for (int attempt = 0; attempt < 2; attempt++) {
    try {
      iTime time("2000-01-01T12:00:00");
      ADD_FAILURE() << "a time was converted without a leap-second kernel";
    }
    catch (IException &e) {
      EXPECT_EQ(IException::UnclassifiedError, e.errorType());
      EXPECT_TRUE(e.toString(false).contains("naif????.tls")) << e.toString(false).toStdString();
    }
  }

  // The kernel now appears in the folder that was searched in vain, and the next conversion has to
  // find it within the same process.
  dataArea.writeFile("kernels/lsk/naif0012.tls", leapSecondKernel(true));
  // The sum of the 32 leap seconds in force, the constant 32.184 and a periodic term of about
  // -0.00007.
  EXPECT_DOUBLE_EQ(64.18392728473108, iTime("2000-01-01T12:00:00").Et());
}

TEST_F(iTimeWithKernel, ConvertsUtcTextWithTheNewestKernel) {
  struct Case {
    const char *utc;
    double et;
  };
  // The three times around the end of 2016 lie exactly one second apart. With the older kernel the
  // last of them would come out a second too small, the same as 23:59:60.5.
  const Case cases[] = {
    {"2000-01-01T12:00:00", 64.18392728473108},
    // Only the newest kernel knows the leap second at the end of 2016.
    {"2016-12-31T23:59:59.5", 536500867.6839298},
    {"2016-12-31T23:59:60.5", 536500868.6839298},
    {"2017-01-01T00:00:00.5", 536500869.6839298},
    {"1972-01-01T00:00:00", -883655957.8160794},
  };
  for (const Case &c : cases) {
    // Doubles of this size are about 6e-8 apart, so the tolerance leaves room for rounding but not
    // for a missing leap second.
    EXPECT_NEAR(c.et, iTime(c.utc).Et(), 1e-6) << c.utc;
    iTime fromUtc;
    fromUtc.setUtc(c.utc);
    EXPECT_NEAR(c.et, fromUtc.Et(), 1e-6) << c.utc;
  }

  iTime assigned;
  assigned = "2000-01-01T12:00:00";
  EXPECT_NEAR(64.18392728473108, assigned.Et(), 1e-6);
  assigned = QString("2016-12-31T23:59:60.5");
  EXPECT_NEAR(536500868.6839298, assigned.Et(), 1e-6);
}

TEST_F(iTimeWithKernel, WritesUtcCalendarText) {
  // Each text must come back unchanged: whole seconds without a decimal point, fractions without
  // trailing zeros, and a real leap second as 60.5 and not as the next minute.
  const char *texts[] = {
    "2004-03-07T05:04:09.5",
    "2004-03-07T05:04:00",
    "2004-12-31T23:59:59.1234567",
    "2016-12-31T23:59:60.5",
    "1999-10-10T10:10:10.25",
  };
  for (const char *text : texts) {
    EXPECT_EQ(QString(text), iTime(text).UTC()) << text;
  }
  // The year is not padded.
  EXPECT_EQ("987-01-01T00:00:00", iTime("0987-01-01T00:00:00").UTC());

  iTime et0;
  et0 = 0.0;
  // Ephemeris time 0 lies 64.1839273 seconds before 12:00:00 UTC, which gives 11:58:55.8160727.
  EXPECT_EQ("2000-01-01T11:58:55.8160727", et0.UTC());

  // Seconds that round up to a full minute carry into the minute, the hour
  // and the date.
  const struct {
    const char *text;
    const char *utc;
  } carried[] = {
    {"2000-01-01T11:59:59.99999998", "2000-01-01T12:00:00"},
    {"1999-12-31T23:59:59.99999999", "2000-01-01T00:00:00"},
    {"2000-01-01T11:59:09.99999998", "2000-01-01T11:59:10"},
  };
  // The text has at most seven decimals, so 59.99999998 rounds to 60 and must not be printed as
  // such. In the last row 9.99999998 becomes 10 and the minute stays.
  for (const auto &c : carried) {
    EXPECT_EQ(QString(c.utc), iTime(c.text).UTC()) << c.text;
  }
}

TEST_F(iTimeWithKernel, ReadsCalendarFields) {
  const iTime time("2004-03-07T05:04:09.5");
  EXPECT_EQ(2004, time.Year());
  EXPECT_EQ(3, time.Month());
  EXPECT_EQ(7, time.Day());
  EXPECT_EQ(5, time.Hour());
  EXPECT_EQ(4, time.Minute());
  EXPECT_DOUBLE_EQ(9.5, time.Second());
  // 31 days of January, 29 of February in the leap year 2004, and 7 of March.
  EXPECT_EQ(67, time.DayOfYear());

  // The field strings carry no leading zeros, unlike the same fields in the text from UTC().
  EXPECT_EQ("2004", time.YearString());
  EXPECT_EQ("3", time.MonthString());
  EXPECT_EQ("7", time.DayString());
  EXPECT_EQ("5", time.HourString());
  EXPECT_EQ("4", time.MinuteString());
  EXPECT_EQ("9.5", time.SecondString());
  EXPECT_EQ("67", time.DayOfYearString());
}

TEST_F(iTimeWithKernel, TrimsTheSecondsText) {
  struct Case {
    const char *utc;
    const char *seconds;
  };
  // Zeros are trimmed only behind the decimal point: "10" keeps its zero and a full minute gives
  // "0", not an empty text. In the last row the fraction vanishes when rounded to seven decimals.
  const Case cases[] = {
    {"2004-03-07T05:04:05.25", "5.25"},
    {"2004-03-07T05:04:05", "5"},
    {"2004-03-07T05:04:00", "0"},
    {"2004-03-07T05:04:10", "10"},
    {"2004-03-07T05:04:10.1234567", "10.1234567"},
    {"2004-03-07T05:04:30.00000004", "30"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(QString(c.seconds), iTime(c.utc).SecondString()) << c.utc;
  }
}

TEST_F(iTimeWithKernel, SpecialValuesInStorageAndArithmetic) {
  iTime time;
  EXPECT_EQ(0.0, time.Et());
  EXPECT_EQ("0.0", time.EtString());

  // setEt leaves the time as it was when given a special pixel value, whereas the assignment below
  // stores it.
  time.setEt(Null);
  EXPECT_EQ(0.0, time.Et());
  time = Null;
  EXPECT_EQ(Null, time.Et());
  // A time that holds Null stays Null whatever is added to it. The other way round, adding or
  // subtracting Null leaves a valid time unchanged, as the lines below show.
  time += 5.0;
  EXPECT_EQ(Null, time.Et());

  time.setEt(100.0);
  time += Null;
  EXPECT_EQ(100.0, time.Et());
  time -= Null;
  EXPECT_EQ(100.0, time.Et());
  EXPECT_EQ("100.0", time.EtString());
}

TEST_F(iTimeWithKernel, Arithmetic) {
  iTime hundred;
  hundred.setEt(100.0);
  iTime forty;
  forty.setEt(40.0);

  EXPECT_EQ(90.0, (10.0 - hundred).Et());
  EXPECT_EQ(90.0, (hundred - 10.0).Et());
  EXPECT_EQ(110.0, (10.0 + hundred).Et());
  EXPECT_EQ(110.0, (hundred + 10.0).Et());
  // The difference of two times is a plain number of seconds with a sign, while a time combined
  // with a number is again a time.
  EXPECT_EQ(60.0, hundred - forty);
  EXPECT_EQ(-60.0, forty - hundred);

  EXPECT_TRUE(forty < hundred);
  EXPECT_TRUE(hundred > forty);
  EXPECT_TRUE(forty <= forty);
  EXPECT_TRUE(hundred >= forty);
  EXPECT_TRUE(forty != hundred);
  EXPECT_TRUE(forty + 60.0 == hundred);
}

TEST_F(iTimeWithKernel, ToolkitFailuresBecomeExceptions) {
  EXPECT_THROW(iTime("not a time at all"), IException);
  iTime time;
  // Once it has signalled an error, the toolkit can make later calls return without doing their
  // work until it is reset, hence the valid conversion after the two failures.
  EXPECT_THROW(time.setUtc("2004 Fbruary 43"), IException);
  // The toolkit's error state is clean again afterwards.
  EXPECT_EQ("2004-03-07T05:04:09.5", iTime("2004-03-07T05:04:09.5").UTC());
}

// GoogleTest groups tests by suite, so by default this one runs right after the first test in the
// file and before those of the fixture.
TEST(iTime, TellsThePresentTime) {
  // The text holds whole seconds only, so the time it names can lie up to a second before the
  // call. The two seconds on either side allow for that.
  const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-2);
  const QDateTime gmt = QDateTime::fromString(iTime::CurrentGMT(), "yyyy-MM-ddTHH:mm:ss");
  const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(2);
  ASSERT_TRUE(gmt.isValid()) << iTime::CurrentGMT().toStdString();
  // The parsed text names no time zone and would count as local time, so its date and time are
  // taken over as UTC before comparing.
  const QDateTime gmtAsUtc(gmt.date(), gmt.time(), Qt::UTC);
  EXPECT_TRUE(before <= gmtAsUtc && gmtAsUtc <= after);

  const QDateTime local = QDateTime::fromString(iTime::CurrentLocalTime(), "yyyy-MM-ddTHH:mm:ss");
  // Only the form of the text is checked here, not the time it names.
  EXPECT_TRUE(local.isValid()) << iTime::CurrentLocalTime().toStdString();
}
