/*
 * Checks the conversions between spacecraft clock strings, encoded ticks and ephemeris time. Each
 * test describes a clock in a SclkKernelText, writes it as a kernel, loads it and then converts in
 * one or both directions. Strings become ticks through the field moduli, offsets and partitions,
 * and ticks become time through the coefficient triples. A kernel has to be loaded before its
 * clock is used, and an expected error has to be cleared before the next conversion, since the
 * toolkit keeps one error state for all calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "NaifToolkit.h"
#include "SclkKernelText.h"
#include "ToolkitFixture.h"

using Tavi::Testing::SclkKernelText;

namespace {

// A four-field clock in the manner of the published Galileo sample: 91, 10
// and 8 counts per unit of the fields after the first, so 7280 ticks per
// count of the first field, and a rate change at 728000 ticks.
SclkKernelText fourFieldClock() {
  // Each coefficient triple holds a tick count, the time in seconds at that count and the seconds
  // per count of the first field. The triples start at first-field counts 0, 100 and 200, and the
  // rate becomes 61.0 at the last.
  SclkKernelText clock;
  clock.clock = -77;
  clock.moduli = {16777215, 91, 10, 8};
  clock.offsets = {0, 0, 0, 0};
  clock.outputDelimiter = 2;
  clock.partitionStarts = {0};
  clock.partitionEnds = {1.6777215e10};
  clock.coefficients = {0, -322875915.17365, 60.666283888, 728000, -322869848.54565, 60.666283888, 1456000,
                        -322863781.91565, 61.0};
  return clock;
}

class ClockTest : public ToolkitFixture {
 protected:
  // A failed assertion here ends only this method; the calling test goes on.
  void load(const SclkKernelText &clock) {
    furnsh_c(writeKernel("clock.tsc", clock.text()).c_str());
    ASSERT_FALSE(failed_c()) << longMessage();
  }

  double ticks(int clock, const char *text) {
    double value = -1;
    scencd_c(clock, text, &value);
    return value;
  }

  double et(int clock, const char *text) {
    double value = -1;
    scs2e_c(clock, text, &value);
    return value;
  }

  // The text starts out empty, so a failed conversion that writes nothing yields an empty string.
  std::string decoded(int clock, double value) {
    char text[64] = "";
    scdecd_c(clock, value, sizeof(text), text);
    return text;
  }
};

TEST_F(ClockTest, ClockStringsAreCountedInTicksOfTheLastField) {
  load(fourFieldClock());
  struct Case {
    const char *text;
    double ticks;
  };
  // One unit of the fields is worth 7280, 80, 8 and 1 ticks, so 50:45:5:4 is 364000 + 3600 + 40 +
  // 4 = 367644. Missing or empty fields count as zero, a field may exceed its modulus and carry
  // over, as 91 * 80 = 7280 does, and blanks and several punctuation marks separate fields alike.
  const Case cases[] = {
    {"1/100:00:0:0", 728000},          {"100", 728000},        {"100:0:0:0", 728000},
    {"50:45:5:4", 50 * 7280 + 45 * 80 + 5 * 8 + 4}, {"0:91:0:0", 7280}, {"687:9", 687 * 7280 + 9 * 80},
    {"687:90", 687 * 7280 + 90 * 80}, {"100::5", 728000 + 5 * 8}, {"1 / 100 45 5 4", 728000 + 45 * 80 + 5 * 8 + 4},
    {"100.45,5-4", 728000 + 45 * 80 + 5 * 8 + 4},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(ticks(-77, c.text), c.ticks) << c.text;
  }
  // Each field is padded to the width of its largest value, such as 8 digits for 16777214 and 2
  // for 90.
  EXPECT_EQ(decoded(-77, 728000 + 45 * 80 + 5 * 8 + 4), "1/00000100:45:5:4");
  EXPECT_EQ(decoded(-77, 1.6777215e10 - 1), "1/02304562:45:4:7");
  EXPECT_EQ(decoded(-77, 12.4), "1/00000000:00:1:4") << "rounded to a whole tick";
  EXPECT_FALSE(failed_c()) << longMessage();
}

// ticks -> parallel time: the last triple at or before the count, then
// t_i + rate_i / 7280 * (ticks - s_i); beyond the last triple it goes on.
TEST_F(ClockTest, TicksBecomeTimeThroughTheCoefficientTriples) {
  load(fourFieldClock());
  struct Case {
    double ticks;
    double et;
  };
  // 364000 ticks are 50 counts of the first field, hence 50 times the rate. The last case lies 10
  // counts beyond the final triple, at 61 seconds each.
  const Case cases[] = {
    {0, -322875915.17365},
    {364000, -322875915.17365 + 60.666283888 * 50},
    {728000, -322869848.54565},
    {728001, -322869848.54565 + 60.666283888 / 7280},
    {1456000 + 7280 * 10, -322863781.91565 + 610.0},
  };
  for (const Case &c : cases) {
    double value = 0;
    sct2e_c(-77, c.ticks, &value);
    EXPECT_NEAR(value, c.et, 1e-6) << c.ticks;
    double back = 0;
    sce2c_c(-77, c.et, &back);
    // Times near -3.2e8 s carry 6e-8 s of rounding, 7e-6 ticks.
    EXPECT_NEAR(back, c.ticks, 2e-5) << c.ticks;
  }
  EXPECT_NEAR(et(-77, "1/100:00:0:0"), -322869848.54565, 1e-6);
  char text[64];
  // Nine tenths of a tick past the count gives the next whole tick, whereas sce2c_c above keeps
  // the fraction.
  sce2s_c(-77, -322869848.54565 + 60.666283888 / 7280 * 0.9, sizeof(text), text);
  EXPECT_EQ(std::string(text), "1/00000100:00:0:1");
  EXPECT_FALSE(failed_c()) << longMessage();
}

// Partitions make the count continuous: encoded ticks add the lengths of
// the partitions before. Without a partition number the earliest partition
// holding the reading is taken.
TEST_F(ClockTest, PartitionsMakeTheCountContinuous) {
  SclkKernelText clock;
  clock.clock = -5;
  clock.moduli = {1000000, 100};
  clock.offsets = {0, 0};
  clock.outputDelimiter = 1;
  // One count is 100 ticks. The partitions are 80000, 200000 and 400000 ticks long, with gaps
  // between the readings of one and the next.
  clock.partitionStarts = {0, 100000, 500000};
  clock.partitionEnds = {80000, 300000, 900000};
  clock.coefficients = {0, 1000.0, 1.0};
  load(clock);
  struct Case {
    const char *text;
    double ticks;
    const char *code;
  };
  // A reading becomes the lengths of the earlier partitions plus its distance from its own
  // partition's start: 1500 is 150000 ticks, so 80000 + 50000 = 130000. The end of a partition
  // still belongs to it, as 1/800 shows. 900 falls into the gap between 80000 and 100000, while
  // 1/1000 lies past the end of the partition it names.
  const Case cases[] = {
    {"2/1500", 80000 + 150000 - 100000, ""},
    {"1500", 80000 + 150000 - 100000, ""},
    {"1/800", 80000, ""},
    {"3/5000", 80000 + 200000, ""},
    {"6000.01", 80000 + 200000 + 100001, ""},
    {"900", 0, "SPICE(NOPARTITION)"},
    {"1/1000", 0, "SPICE(NOTINPART)"},
    {"4/1", 0, "SPICE(BADPARTNUMBER)"},
  };
  for (const Case &c : cases) {
    reset_c();
    double value = ticks(-5, c.text);
    EXPECT_EQ(shortMessage(), c.code) << c.text;
    if (std::string(c.code).empty()) {
      EXPECT_EQ(value, c.ticks) << c.text;
    }
  }
  reset_c();
  EXPECT_EQ(decoded(-5, 80000), "2/001000.00") << "a partition's end in encoded ticks starts the next";
  EXPECT_EQ(decoded(-5, 79999), "1/000799.99");
  // The total length is 680000 ticks; no partition follows, so this last value still belongs to
  // the third.
  EXPECT_EQ(decoded(-5, 680000), "3/009000.00");
  // An encoded value outside the partitions has no clock string, and one that is no number lies in none.
  for (double outside : {-1.0, 680001.0, std::nan("")}) {
    reset_c();
    EXPECT_EQ(decoded(-5, outside), "") << outside;
    EXPECT_EQ(shortMessage(), "SPICE(VALUEOUTOFRANGE)") << outside;
  }
  reset_c();
  double value = 0;
  // The coefficients apply to encoded ticks, not to the reading of 500000 at which the third
  // partition starts.
  sct2e_c(-5, 80000 + 200000, &value);
  EXPECT_NEAR(value, 1000.0 + 280000 / 100.0, 1e-9);
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(ClockTest, ATerrestrialTimeClockNeedsTheLeapSeconds) {
  SclkKernelText clock = fourFieldClock();
  // The triples' times are now terrestrial time, and turning them into barycentric time takes
  // constants from the leap seconds kernel.
  clock.timeSystem = 2;
  load(clock);
  double value = 0;
  sct2e_c(-77, 728000, &value);
  EXPECT_EQ(shortMessage(), "SPICE(NOLEAPSECONDS)");
  reset_c();
  furnsh_c(TAVI_BASE_DATA_DIR "/kernels/lsk/naif0012.tls");
  sct2e_c(-77, 728000, &value);
  // The two time scales differ by up to about 2 ms over a year, so this tolerance would expose a
  // missing conversion.
  EXPECT_NEAR(value, unitim_c(-322869848.54565, "TDT", "TDB"), 1e-6);
  double back = 0;
  sce2c_c(-77, value, &back);
  EXPECT_NEAR(back, 728000, 1e-5);
  EXPECT_FALSE(failed_c()) << longMessage();
}

TEST_F(ClockTest, UnreadableStringsAndKernelsAreErrors) {
  // The cases keep only a pointer to this text, so the string has to outlive them. Its 400 digits
  // exceed the largest double, about 1.8e308.
  const std::string hugeField = "1/" + std::string(400, '9') + ":1:1:1";
  SclkKernelText offset = fourFieldClock();
  // The last three fields now start at 1, so a 0 in one of them is invalid and 100:1:1:1 is the
  // exact start of count 100.
  offset.offsets = {0, 1, 1, 1};
  load(offset);
  struct Case {
    int clock;
    const char *text;
    const char *code;
  };
  const Case cases[] = {
    {-77, "100:0:1:1", "SPICE(INVALIDSCLKSTRING)"},
    {-77, "1:2:3:4:5", "SPICE(INVALIDSCLKSTRING)"},
    {-77, "12A:3", "SPICE(INVALIDSCLKSTRING)"},
    {-77, ":3", "SPICE(INVALIDSCLKSTRING)"},
    {-77, "x/3", "SPICE(INVALIDSCLKSTRING)"},
    {-78, "1", "SPICE(KERNELVARNOTFOUND)"},
    // Numbers longer than any integer or double holds.
    {-77, "99999999999/1", "SPICE(BADPARTNUMBER)"},
    {-77, "2/1:1:1", "SPICE(BADPARTNUMBER)"},
    {-77, hugeField.c_str(), "SPICE(INVALIDSCLKSTRING)"},
  };
  for (const Case &c : cases) {
    reset_c();
    double value = 7;
    scs2e_c(c.clock, c.text, &value);
    EXPECT_EQ(shortMessage(), c.code) << c.text;
    // A failed conversion must leave the caller's value untouched.
    EXPECT_EQ(value, 7.0) << c.text;
  }
  reset_c();
  EXPECT_EQ(ticks(-77, "100:1:1:1"), 728000) << "fields count from their offsets";
  double value = 0;
  // A tick count before the first triple has no time, unlike one beyond the last.
  sct2e_c(-77, -1.0, &value);
  EXPECT_EQ(shortMessage(), "SPICE(VALUEOUTOFRANGE)");
  reset_c();
  SclkKernelText other = fourFieldClock();
  // The variables carry the clock's code in their names, so this clock can be loaded beside the
  // first one.
  other.clock = -99;
  other.dataType = 2;
  furnsh_c(writeKernel("other.tsc", other.text()).c_str());
  sct2e_c(-99, 1.0, &value);
  EXPECT_EQ(shortMessage(), "SPICE(NOTSUPPORTED)");

  // A field count or delimiter code that no integer holds is a kernel
  // whose variables do not fit together.
  const std::pair<const char *, const char *> replacements[] = {
    {"SCLK01_OUTPUT_DELIM_77 = ( 2 )", "SCLK01_OUTPUT_DELIM_77 = ( 1.0E12 )"},
    {"SCLK01_N_FIELDS_77 = ( 4 )", "SCLK01_N_FIELDS_77 = ( -1.0E12 )"},
    {"SCLK01_N_FIELDS_77 = ( 4 )", "SCLK01_N_FIELDS_77 = ( 1.0E300 )"},
  };
  for (const auto &replacement : replacements) {
    reset_c();
    // The earlier kernels describe the same clock -77, so the pool is emptied before the altered
    // one is loaded.
    kclear_c();
    std::string text = fourFieldClock().text();
    const std::string line = replacement.first;
    // The line must occur in the generated text exactly as written above; otherwise find returns
    // npos and replace throws.
    text.replace(text.find(line), line.size(), replacement.second);
    furnsh_c(writeKernel("broken.tsc", text).c_str());
    // Loading only fills the pool and succeeds; the bad value is reported when the clock is first
    // used.
    ASSERT_FALSE(failed_c()) << longMessage();
    sct2e_c(-77, 1.0, &value);
    EXPECT_EQ(shortMessage(), "SPICE(INVALIDSCLKKERNEL)") << replacement.second;
  }
}

}
