/*
 * Writes Mars Global Surveyor MOC cubes through MocMission and checks what MocLabels derives from
 * them: camera, line times, gains and the mapping between detectors and image samples. A test
 * fills in a MocImage, the fixture turns it into a cube, and MocLabels is constructed from the
 * cube's path. Labels that make no sense are expected to fail in the constructor with one generic
 * error, while bad arguments to the detector methods fail in the call itself. The last tests
 * compare the loaded kernels before and after, since reading the clock must leave none behind.
 */
#include <gtest/gtest.h>

#include <vector>

#include <QDir>
#include <QFile>
#include <QString>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "MocLabels.h"
#include "MocMission.h"
#include "QtPrinting.h"

using namespace Tavi;
using Testing::MocImage;
using Testing::MocMission;
using Testing::expectError;

namespace {
  // Compared word for word. It also serves as a text that must not appear when a cube cannot be
  // opened, so it has to stay in step with the class's message.
  const char *const notMoc = "Labels do not appear contain a valid MOC instrument";

  class MocLabelsTest : public ::testing::Test {
    protected:
      MocLabels labels(const MocImage &image) {
        return MocLabels(m_mission.cube(image));
      }

      //! Expects the one generic error, no cause chained to it.
      void expectRefused(const MocImage &image) {
        // The cube is made outside the checked action, so an error while writing it is not
        // mistaken for a refusal by MocLabels.
        const QString path = m_mission.cube(image);
        expectError([&] { MocLabels moc(path); }, IException::UnclassifiedError, notMoc);
      }

      // GoogleTest constructs a new fixture for each test, so every test has its own mission
      // object.
      MocMission m_mission;
  };

  // The gain mode keeps the MocImage default; tests that depend on a particular code set it
  // themselves.
  MocImage narrowAngle() {
    MocImage image;
    image.instrumentId = "MOC-NA";
    image.filterName = "BROAD_BAND";
    return image;
  }
}

TEST_F(MocLabelsTest, ReadsTheLabelAndTimesItsLinesThroughTheClock) {
  MocImage image;
  image.downtrackSumming = 2;
  image.clockCount = "1000:128";
  image.orbitNumber = "1234";
  image.dataQuality = "Good";
  MocLabels moc = labels(image);

  EXPECT_EQ(moc.InstrumentId(), "MOC-WA");
  EXPECT_EQ(moc.FilterName(), "RED");
  EXPECT_TRUE(moc.WideAngleRed());
  EXPECT_FALSE(moc.WideAngleBlue());
  EXPECT_FALSE(moc.NarrowAngle());
  EXPECT_EQ(moc.CrosstrackSumming(), 1);
  EXPECT_EQ(moc.DowntrackSumming(), 2);
  EXPECT_EQ(moc.FirstLineSample(), 1);
  EXPECT_EQ(moc.OrbitNumber(), 1234);
  EXPECT_EQ(moc.DataQuality(), "Good");
  EXPECT_EQ(moc.FocalPlaneTemperature(), -12.75);
  EXPECT_EQ(moc.ClockCount(), "1000:128");
  EXPECT_EQ(moc.GainModeId(), "8A");
  EXPECT_EQ(moc.OffsetModeId(), 3);
  EXPECT_EQ(moc.StartTime(), "2000-01-01T00:00:00.000");
  EXPECT_EQ(moc.Samples(), 4);
  EXPECT_EQ(moc.Lines(), 2);
  // The wide-angle exposure stays the label's; a line lasts the summed exposure.
  EXPECT_EQ(moc.ExposureDuration(), 62.5);
  EXPECT_EQ(moc.LineRate(), 0.125);

  // The reading "1000:128" is 1000 seconds and 128 parts of 256, hence 1000.5 seconds after the
  // mission's epoch.
  const double start = MocMission::Epoch + 1000.5;
  EXPECT_EQ(moc.StartEphemerisTime(), start);
  EXPECT_EQ(moc.EphemerisTime(0.5), start);
  EXPECT_EQ(moc.EphemerisTime(1), start + 0.0625);
  EXPECT_EQ(moc.EndEphemerisTime(), moc.EphemerisTime(2));
  EXPECT_EQ(moc.EndEphemerisTime(), start + 0.1875);

  // A narrow-angle image's exposure is the summed one.
  MocImage narrow = narrowAngle();
  // Four summed lines of 62.5 ms make the 250 ms exposure and the 0.25 s line rate expected below.
  narrow.downtrackSumming = 4;
  narrow.gainModeId = "F2";
  const MocLabels na = labels(narrow);
  EXPECT_EQ(na.ExposureDuration(), 250.0);
  EXPECT_EQ(na.LineRate(), 0.25);
  EXPECT_TRUE(na.NarrowAngle());
}

TEST_F(MocLabelsTest, OptionalKeywordsHaveDefaultsAndTheImageSizeIsTheAlphaCubes) {
  MocImage image;
  // The image itself has 4 samples and 2 lines by default, so 40 and 700 can only come from the
  // alpha cube. The end time follows the 700 lines as well.
  image.alphaSamples = 40;
  image.alphaLines = 700;
  const MocLabels moc = labels(image);
  EXPECT_EQ(moc.OrbitNumber(), 0);
  EXPECT_EQ(moc.DataQuality(), "Unknown");
  EXPECT_EQ(moc.Samples(), 40);
  EXPECT_EQ(moc.Lines(), 700);
  EXPECT_EQ(moc.EndEphemerisTime(), moc.EphemerisTime(700));

  // The Archive group is required even though its keyword is not.
  image.archive = false;
  expectRefused(image);
}

TEST_F(MocLabelsTest, TheCameraAndItsSummingAreChecked) {
  // The rows stand on both sides of each limit: the narrow-angle camera takes summing from 1 to 8,
  // the wide-angle one from 1 to 127, across and down the track alike. Instrument and filter names
  // are case-sensitive, and a wide-angle image must be RED or BLUE.
  const struct {
    const char *instrument;
    const char *filter;
    int crosstrack;
    int downtrack;
    bool accepted;
  } cases[] = {
      {"MOC-NA", "BROAD_BAND", 8, 8, true},  {"MOC-NA", "BROAD_BAND", 9, 1, false},
      {"MOC-NA", "BROAD_BAND", 1, 9, false}, {"MOC-NA", "BROAD_BAND", 0, 1, false},
      {"MOC-WA", "RED", 127, 127, true},     {"MOC-WA", "BLUE", 128, 1, false},
      {"MOC-WA", "RED", 1, 128, false},      {"MOC-WA", "BLUE", 0, 1, false},
      {"MOC-WA", "BLUE", 1, 1, true},        {"MOC-WA", "GREEN", 1, 1, false},
      {"MOC-WA", "red", 1, 1, false},        {"moc-na", "BROAD_BAND", 1, 1, false},
      {"MOC", "RED", 1, 1, false},
  };
  for (const auto &c : cases) {
    MocImage image;
    image.instrumentId = c.instrument;
    image.filterName = c.filter;
    image.crosstrackSumming = c.crosstrack;
    image.downtrackSumming = c.downtrack;
    // The code has to suit the camera, because a wide-angle image with F2 is refused for that
    // alone and the row would then prove nothing about summing.
    image.gainModeId = QString(c.instrument) == "MOC-NA" ? "F2" : "9A";
    SCOPED_TRACE(std::string(c.instrument) + " " + c.filter + " " +
                 std::to_string(c.crosstrack) + " " + std::to_string(c.downtrack));
    if (c.accepted) {
      const MocLabels moc = labels(image);
      EXPECT_EQ(moc.WideAngleBlue(), QString(c.filter) == "BLUE");
      EXPECT_EQ(moc.CrosstrackSumming(), c.crosstrack);
    }
    else {
      expectRefused(image);
    }
  }
}

TEST_F(MocLabelsTest, GainsFollowTheModeCodeAndThePreMappingRule) {
  // The two times a millisecond apart pin the end of the rule: a narrow-angle image up to and
  // including 01:00:40.440 on 3 April 1999 has its gain divided by the downtrack summing and moved
  // to the nearest gain of the table. From .441 on the gain of the code is used as it stands. With
  // a summing of 1 the division changes nothing, so the early date makes no difference.
  const struct {
    const char *instrument;
    const char *code;
    int downtrack;
    const char *start;
    double gain;
  } cases[] = {
      {"MOC-NA", "8A", 1, "2000-01-01T00:00:00", 23.386},
      {"MOC-WA", "8A", 1, "2000-01-01T00:00:00", 1.412},
      {"MOC-WA", "06", 1, "2000-01-01T00:00:00", 363.4},
      {"MOC-NA", "0A", 1, "2000-01-01T00:00:00", 93.465},
      // 33.067 / 2 = 16.5335 is nearest AA's 16.542.
      {"MOC-NA", "6A", 2, "1998-06-01T00:00:00", 16.542},
      {"MOC-NA", "6A", 2, "1999-04-03T01:00:40.440", 16.542},
      {"MOC-NA", "6A", 2, "1999-04-03T01:00:40.441", 33.067},
      {"MOC-NA", "6A", 2, "2001-01-01T00:00:00", 33.067},
      {"MOC-NA", "6A", 1, "1998-06-01T00:00:00", 33.067},
      // 1.0 / 8 is nearest F2's 1.0 itself.
      {"MOC-NA", "F2", 8, "1998-06-01T00:00:00", 1.0},
      // The wide-angle camera has no such rule.
      {"MOC-WA", "6A", 2, "1998-06-01T00:00:00", 2.832},
  };
  // A narrow-angle image never reads the table; a wide-angle one finds no command in it.
  m_mission.writeTableText(1, "");
  for (const auto &c : cases) {
    MocImage image;
    image.instrumentId = c.instrument;
    // The narrow-angle rows carry this filter too and are still accepted, so the filter is checked
    // for the wide-angle camera only.
    image.filterName = "BLUE";
    image.gainModeId = c.code;
    image.downtrackSumming = c.downtrack;
    image.startTime = c.start;
    image.offsetModeId = 3;
    MocLabels moc = labels(image);
    SCOPED_TRACE(std::string(c.instrument) + " " + c.code + " " + c.start);
    for (int line : {1, 2, 1000}) {
      EXPECT_EQ(moc.Gain(line), c.gain);
      EXPECT_EQ(moc.Offset(line), 15.0);
    }
  }

  // Codes are case-sensitive, and an unknown or empty one is refused when the label is read, not
  // when a gain is asked for.
  for (const char *code : {"8a", "F3", ""}) {
    MocImage image = narrowAngle();
    image.gainModeId = code;
    expectRefused(image);
  }
  // F2 is a valid code, but of the narrow-angle camera only.
  MocImage wideWithNarrowCode;
  wideWithNarrowCode.gainModeId = "F2";
  expectRefused(wideWithNarrowCode);
}

TEST_F(MocLabelsTest, EvenSummingMapsDetectorsToTheCentresOfTheirShares) {
  MocImage image;
  image.crosstrackSumming = 2;
  image.samples = 10;
  const MocLabels two = labels(image);
  // Detectors count from 0 and samples from 1, so with a summing of 2 sample s covers detectors
  // 2(s - 1) and 2(s - 1) + 1; sample 10 covers 18 and 19.
  EXPECT_EQ(two.StartDetector(1), 0);
  EXPECT_EQ(two.EndDetector(1), 1);
  EXPECT_EQ(two.StartDetector(10), 18);
  EXPECT_EQ(two.EndDetector(10), 19);
  // Sample 1 reaches from 0.5 to 1.5 and its two detectors share it equally, which puts their
  // centres at 0.75 and 1.25. Detector 20 belongs to the array but to none of the 10 samples, and
  // -1 says so.
  EXPECT_EQ(two.Sample(0), 0.75);
  EXPECT_EQ(two.Sample(1), 1.25);
  EXPECT_EQ(two.Sample(19), 10.25);
  EXPECT_EQ(two.Sample(20), -1.0);
  EXPECT_EQ(two.Sample(3455), -1.0);

  image.crosstrackSumming = 1;
  // The first line sample counts from 1, so 101 makes detector 100 the first one used: 100 - 101 +
  // 2 = 1.
  image.firstLineSample = 101;
  const MocLabels one = labels(image);
  for (int detector = 100; detector < 110; detector++) {
    EXPECT_EQ(one.Sample(detector), detector - 101 + 2);
  }
  EXPECT_EQ(one.Sample(99), -1.0);
  EXPECT_EQ(one.Sample(110), -1.0);

  for (int sample : {0, 11}) {
    expectError([&] { two.StartDetector(sample); }, IException::UnclassifiedError,
                "Out of array bounds in MocLabels::StartDetector");
    expectError([&] { two.EndDetector(sample); }, IException::UnclassifiedError,
                "Out of array bounds in MocLabels::EndDetector");
  }
  // A detector outside the array of 3456 is an error, unlike one inside it that the image did not
  // use, for which -1 is returned.
  for (int detector : {-1, 3456}) {
    expectError([&] { two.Sample(detector); }, IException::UnclassifiedError,
                "Out of array bounds in MocLabels::Sample");
  }

  // The narrow-angle array has 2048 detectors.
  MocImage narrow = narrowAngle();
  narrow.gainModeId = "F2";
  const MocLabels na = labels(narrow);
  EXPECT_EQ(na.Sample(2047), -1.0);
  expectError([&] { na.Sample(2048); }, IException::UnclassifiedError,
              "Out of array bounds in MocLabels::Sample");
}

TEST_F(MocLabelsTest, UnevenSummingFollowsItsTablesAcrossTheArray) {
  // The last detector is the one reached when the image begins at detector 0. The first line
  // sample of 3 used below shifts everything by 2, so for a summing of 13 the last one becomes
  // 3183.
  const struct {
    int summing;
    int samples;
    int lastDetector;
  } cases[] = {{13, 768, 3181}, {27, 384, 3141}};
  for (const auto &c : cases) {
    MocImage image;
    image.crosstrackSumming = c.summing;
    image.samples = c.samples;
    image.firstLineSample = 3;
    const MocLabels moc = labels(image);
    SCOPED_TRACE(c.summing);

    // Contiguous from the first line sample on, and the second half mirrors the first.
    EXPECT_EQ(moc.StartDetector(1), 2);
    EXPECT_EQ(moc.EndDetector(1), 2);
    EXPECT_EQ(moc.EndDetector(c.samples), c.lastDetector + 2);
    int widest = 0;
    for (int s = 1; s <= c.samples; s++) {
      // Widths are compared from both ends at once, and each sample must begin right after the one
      // before it. ASSERT ends the test at the first mismatch, which would otherwise be reported
      // again for many samples.
      const int width = moc.EndDetector(s) - moc.StartDetector(s) + 1;
      const int mirrored = moc.EndDetector(c.samples + 1 - s) -
                           moc.StartDetector(c.samples + 1 - s) + 1;
      ASSERT_EQ(width, mirrored) << s;
      if (s > 1) {
        ASSERT_EQ(moc.StartDetector(s), moc.EndDetector(s - 1) + 1) << s;
      }
      widest = std::max(widest, width);
    }
    // The summing mode names the greatest width only: samples at the edges cover one detector, and
    // the full 13 or 27 are reached in the middle.
    EXPECT_EQ(widest, c.summing);
    EXPECT_EQ(moc.EndDetector(c.samples / 2) - moc.StartDetector(c.samples / 2) + 1, c.summing);
  }

  MocImage image;
  image.crosstrackSumming = 13;
  image.samples = 768;
  const MocLabels moc = labels(image);
  // Samples 1 to 164 take one detector each, 0 to 163, so sample 165 is the first to take two. Its
  // detectors 164 and 165 lie a quarter sample either side of 165.
  EXPECT_EQ(moc.StartDetector(165), 164);
  EXPECT_EQ(moc.EndDetector(165), 165);
  EXPECT_EQ(moc.Sample(164), 164.75);
  EXPECT_EQ(moc.Sample(165), 165.25);
  EXPECT_EQ(moc.StartDetector(768), 3181);
  EXPECT_EQ(moc.EndDetector(768), 3181);
  // The last sample has a single detector, whose centre is the sample's own.
  EXPECT_EQ(moc.Sample(3181), 768.0);
  EXPECT_EQ(moc.Sample(3182), -1.0);
  // The first run of width 2 ends at sample 211 (164 + 47).
  EXPECT_EQ(moc.EndDetector(211) - moc.StartDetector(211), 1);
  // The 47 samples of width 2 use detectors 164 to 257, so sample 212 starts at 258 and takes
  // three.
  EXPECT_EQ(moc.EndDetector(212) - moc.StartDetector(212), 2);
}

TEST_F(MocLabelsTest, ImageSamplesBeyondTheDetectorsAreRefused) {
  // Each row goes just past a limit. Two-fold summing of 1729 samples needs 3458 detectors where
  // there are 3456. For a summing of 13, sample 769 has no entry, and a first line sample of 276
  // moves the last detector to 3181 + 275 = 3456, one beyond the end. A first line sample of 0 is
  // refused because counting starts at 1.
  const struct {
    const char *instrument;
    int summing;
    int samples;
    int firstLineSample;
  } cases[] = {{"MOC-WA", 2, 1729, 1},  {"MOC-WA", 1, 3457, 1}, {"MOC-WA", 1, 3456, 2},
               {"MOC-WA", 13, 769, 1},  {"MOC-WA", 13, 768, 276}, {"MOC-WA", 27, 385, 1},
               {"MOC-WA", 1, 4, 0},     {"MOC-NA", 1, 2049, 1}, {"MOC-NA", 2, 1024, 2}};
  for (const auto &c : cases) {
    MocImage image;
    image.instrumentId = c.instrument;
    image.gainModeId = QString(c.instrument) == "MOC-NA" ? "F2" : "9A";
    image.crosstrackSumming = c.summing;
    image.samples = c.samples;
    image.firstLineSample = c.firstLineSample;
    SCOPED_TRACE(std::string(c.instrument) + " " + std::to_string(c.samples));
    expectRefused(image);
  }

  // The last detectors themselves are inside.
  MocImage full;
  full.samples = 3456;
  EXPECT_EQ(labels(full).Sample(3455), 3456.0);
  full.crosstrackSumming = 13;
  full.samples = 768;
  // One less than the refused 276: 3181 + 274 = 3455, the last detector of the array.
  full.firstLineSample = 275;
  EXPECT_EQ(labels(full).EndDetector(768), 3455);
}

TEST_F(MocLabelsTest, ACubeThatCannotBeOpenedFailsWithTheCubesOwnError) {
  try {
    MocLabels moc(m_mission.folder() + "/missing.cub");
    ADD_FAILURE() << "a missing cube was read";
  }
  catch (IException &e) {
    // The error of opening the cube must come through as it is, not replaced by the generic one
    // about the instrument.
    EXPECT_FALSE(e.toString(false).contains(notMoc)) << e.toString(false).toStdString();
  }

  // An open cube is read as it is.
  Cube cube(FileName(m_mission.cube(MocImage())), "r");
  const MocLabels moc(cube);
  EXPECT_TRUE(moc.WideAngleRed());
}

TEST_F(MocLabelsTest, ClockFailuresAreRefusedAndLeaveThePoolAsItWas) {
  // Taken first and compared as a whole list, so the test does not need the pool to be empty at
  // the start.
  const std::vector<std::string> before = Testing::loadedKernels();

  MocImage missingKernel;
  missingKernel.clockKernel = "$mgs/kernels/sclk/missing.tsc";
  expectRefused(missingKernel);
  EXPECT_EQ(Testing::loadedKernels(), before);

  // The first reading cannot be parsed as a clock count; the second has the right form but a value
  // the clock kernel does not cover. By then the kernel has been loaded, so it must be released on
  // the failing path too.
  for (const char *reading : {"not a clock", "99999999999:000"}) {
    MocImage badReading;
    badReading.clockCount = reading;
    expectRefused(badReading);
    EXPECT_EQ(Testing::loadedKernels(), before) << reading;
  }

  // Success must release the clock kernel just as failure does.
  labels(MocImage());
  EXPECT_EQ(Testing::loadedKernels(), before);
}

// The clock kernel went to the toolkit as Latin-1 bytes, so one in a folder
// named beyond Latin-1 was never found and the label was refused.
TEST_F(MocLabelsTest, AClockKernelInAFolderNamedOutsideLatin1IsRead) {
  // The bytes are UTF-8 and are decoded explicitly, so the folder's name does not depend on the
  // encoding the compiler assumes for the source.
  const QString folder = m_mission.folder() + QString::fromUtf8("/\xce\xa9mega \xe5\x9c\xb0");
  ASSERT_TRUE(QDir().mkpath(folder));
  // Asserted, because without the copy the label would be refused for an absent kernel and the
  // folder's name would not be tested at all.
  ASSERT_TRUE(QFile::copy(m_mission.folder() + "/kernels/sclk/MGS_SCLKSCET.00061.tsc",
                          folder + "/MGS_SCLKSCET.00061.tsc"));
  const std::vector<std::string> before = Testing::loadedKernels();
  MocImage image;
  image.clockKernel = folder + "/MGS_SCLKSCET.00061.tsc";
  image.clockCount = "1000:128";
  // Construction times the image through the clock, so getting this far already shows that the
  // kernel was found.
  EXPECT_EQ(labels(image).ClockCount(), "1000:128");
  EXPECT_EQ(Testing::loadedKernels(), before);
}
