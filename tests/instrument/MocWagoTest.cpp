#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDir>
#include <QString>

#include "ErrorExpectations.h"
#include "IException.h"
#include "MocLabels.h"
#include "MocMission.h"
#include "NaifToolkit.h"
#include "QtPrinting.h"

using namespace Tavi;
using Testing::MocImage;
using Testing::MocMission;
using Testing::expectError;

namespace {
  //! The label's own values: gain code 8A (1.412) and offset mode 3.
  const double LabelGain = 1.412;
  const double LabelOffset = 15.0;

  //! A gain and offset expected from a line on.
  struct InForce {
    int line;
    double gain;
    double offset;
  };

  /**
   * The commands of the mission around an image that starts at clock 1000
   * and lasts 200 lines of 1/16 s (its span is 1000.03125 to 1012.46875):
   * two before it, one of each kind inside it and two after it. Line 41 is
   * taken at 1002.53125 exactly; line 97 is the first after 1006.
   */
  std::vector<QByteArray> missionRows() {
    return {MocMission::row("RED", "900:000", "9A", "1"),
            MocMission::row("BLUE", "950:000", "8A", "2"),
            MocMission::row("RED", "980:000", "7A", "3"),
            MocMission::row("RED", "1002:136", "5A", "4"),
            MocMission::row("BOTH", "1006:000", "4A", "5"),
            MocMission::row("RED", "1020:000", "3A", "6"),
            MocMission::row("RED", "1040:000", "2A", "7")};
  }

  class MocWagoTest : public ::testing::Test {
    protected:
      MocImage image(const QString &filter = "RED", const QString &clock = "1000:000") const {
        MocImage result;
        result.filterName = filter;
        result.clockCount = clock;
        result.alphaLines = 200;
        return result;
      }

      MocLabels labels(const MocImage &image, const QString &name = "moc.cub") const {
        return MocLabels(m_mission.cube(image, name));
      }

      //! Expects each value from its line up to the next entry's line, and the pool unchanged.
      void expectInForce(MocLabels &moc, const std::vector<InForce> &expected, int lastLine) {
        const std::vector<std::string> before = Testing::loadedKernels();
        for (size_t i = 0; i < expected.size(); i++) {
          const int end = i + 1 < expected.size() ? expected[i + 1].line : lastLine + 1;
          for (int line = expected[i].line; line < end; line++) {
            ASSERT_EQ(moc.Gain(line), expected[i].gain) << "line " << line;
            ASSERT_EQ(moc.Offset(line), expected[i].offset) << "line " << line;
          }
        }
        EXPECT_EQ(Testing::loadedKernels(), before);
      }

      MocMission m_mission;
  };
}

TEST_F(MocWagoTest, RedLinesFollowTheCommandsInsideTheirSpanAndTheOneBefore) {
  m_mission.writeTable(1, missionRows());
  MocLabels moc = labels(image("RED"));
  ASSERT_EQ(moc.EphemerisTime(41), MocMission::et("1002:136"));
  // Row 980 is in force at the start; the BOTH row applies to red images
  // too; the first row after the span (1020) is read and the next is not.
  expectInForce(moc, {{1, 2.002, 15.0}, {41, 4.006, 20.0}, {97, 5.666, 25.0}}, 200);
  expectInForce(moc, {{300, 5.666, 25.0}, {321, 8.014, 30.0}}, 700);
}

TEST_F(MocWagoTest, BlueLinesSkipRedRowsAndKeepTheLabelsValuesUntilTheirFirstCommand) {
  m_mission.writeTable(1, missionRows());
  MocLabels moc = labels(image("BLUE"));
  // The row in force at the start is a red one; the blue row before it is not read.
  expectInForce(moc, {{1, LabelGain, LabelOffset}, {97, 5.666, 25.0}}, 700);
}

TEST_F(MocWagoTest, AnImageWithoutACommandInsideItsSpanKeepsTheLabelsValues) {
  m_mission.writeTable(1, missionRows());
  MocLabels after = labels(image("RED", "1100:000"));
  expectInForce(after, {{1, LabelGain, LabelOffset}}, 400);
  MocLabels between = labels(image("RED", "1007:000"));
  expectInForce(between, {{1, LabelGain, LabelOffset}}, 200);
  // A command at the start itself is not inside the span.
  MocLabels atStart = labels(image("RED", "1002:136"));
  EXPECT_EQ(atStart.StartEphemerisTime(), MocMission::et("1002:136"));
  m_mission.writeTable(2, {MocMission::row("RED", "1002:136", "5A", "4")});
  expectInForce(atStart, {{1, LabelGain, LabelOffset}}, 200);
}

TEST_F(MocWagoTest, NarrowAngleImagesNeverReadTheTable) {
  MocImage narrow;
  narrow.instrumentId = "MOC-NA";
  narrow.filterName = "BROAD_BAND";
  narrow.gainModeId = "8A";
  // No table exists; reading it would fail.
  MocLabels moc = labels(narrow);
  expectInForce(moc, {{1, 23.386, LabelOffset}}, 100);
}

TEST_F(MocWagoTest, TheHighestVersionIsReadWithItsLineEndsDropped) {
  m_mission.writeTable(1, {MocMission::row("RED", "1002:136", "06", "9")});
  // Rows are cut from the text without line ends, so they may be broken
  // anywhere and end in either way; a short remainder is not a row.
  const std::vector<QByteArray> rows = missionRows();
  QByteArray text;
  for (const QByteArray &row : rows) {
    text += row.left(12) + "\r\n" + row.mid(12) + "\n";
  }
  m_mission.writeTableText(2, text + "\"RED\"  ,");
  MocLabels moc = labels(image("RED"));
  expectInForce(moc, {{1, 2.002, 15.0}, {41, 4.006, 20.0}, {97, 5.666, 25.0}}, 200);
}

TEST_F(MocWagoTest, OffsetFieldsMayCarryQuotesAndBlanks) {
  int version = 1;
  for (const char *field : {"3", "\"3\"", " \"3\"", "\" 3 \"", "3.0  "}) {
    m_mission.writeTable(version, {MocMission::row("BOTH", "1002:136", "9A", field)});
    MocLabels moc = labels(image("BLUE"), "moc" + QString::number(version) + ".cub");
    EXPECT_EQ(moc.Offset(41), 15.0) << field;
    EXPECT_EQ(moc.Gain(41), 1.0) << field;
    version++;
  }
}

TEST_F(MocWagoTest, OfRowsAtOneTimeTheLaterInTheFileIsInForce) {
  m_mission.writeTable(1, {MocMission::row("RED", "1002:136", "5A", "4"),
                           MocMission::row("BOTH", "1002:136", "4A", "5")});
  MocLabels moc = labels(image("RED"));
  expectInForce(moc, {{1, LabelGain, LabelOffset}, {41, 5.666, 25.0}}, 200);
}

TEST_F(MocWagoTest, EachObjectReadsTheTableOnceForItsOwnSpan) {
  m_mission.writeTable(1, missionRows());
  MocLabels first = labels(image("RED"), "first.cub");
  EXPECT_EQ(first.Gain(41), 4.006);

  std::vector<QByteArray> changed = missionRows();
  changed[3] = MocMission::row("RED", "1002:136", "6A", "4");
  m_mission.writeTable(2, changed);
  EXPECT_EQ(first.Gain(41), 4.006);
  MocLabels second = labels(image("RED"), "second.cub");
  EXPECT_EQ(second.Gain(41), 2.832);
}

TEST_F(MocWagoTest, ATableThatCannotBeOpenedHasNoCommands) {
  QDir().mkpath(m_mission.folder() + "/calibration/MGSC_0001_wago.tab");
  MocLabels moc = labels(image("RED"));
  expectInForce(moc, {{1, LabelGain, LabelOffset}}, 200);
}

TEST_F(MocWagoTest, WithoutAnyVersionOfTheTableTheVersionSearchsErrorPassesOn) {
  MocLabels moc = labels(image("RED"));
  const std::vector<std::string> before = Testing::loadedKernels();
  expectError([&] { moc.Gain(1); }, IException::UnclassifiedError,
              "No existing files found with a numerial version matching [MGSC_????_wago.tab] in [" +
                  m_mission.folder() + "/calibration]");
  EXPECT_EQ(Testing::loadedKernels(), before);
  // Not read again: the label's values from now on.
  EXPECT_EQ(moc.Gain(1), LabelGain);
}

TEST_F(MocWagoTest, ABadGainCodeKeepsTheRowsReadBeforeItAndLeavesThePoolAsItWas) {
  std::vector<QByteArray> rows = missionRows();
  rows[3] = MocMission::row("RED", "1002:136", "ZZ", "4");
  m_mission.writeTable(1, rows);
  MocLabels moc = labels(image("RED"));
  const std::vector<std::string> before = Testing::loadedKernels();
  expectError([&] { moc.Gain(1); }, IException::UnclassifiedError,
              "Invalid GainModeId [ZZ] in wago table");
  EXPECT_EQ(Testing::loadedKernels(), before);
  // The row at 980 was read before the failing one and serves every later
  // line; the rows after the failing one were never read.
  expectInForce(moc, {{1, 2.002, 15.0}}, 400);
}

TEST_F(MocWagoTest, FaultyRowsAreRefusedWithTheirOwnErrorsAndLeaveThePoolAsItWas) {
  // Only the comma before the offset is gone; the time still stands at its place.
  QByteArray threeFields = MocMission::row("RED", "1002:136", "5A", "4");
  threeFields[29] = ' ';
  const struct {
    QByteArray row;
    IException::ErrorType type;
    QString message;
  } cases[] = {
      {MocMission::row("RED", "1002:136", "5A", "x"), IException::UnclassifiedError,
       "Failed to convert string [x] to a double"},
      {threeFields, IException::UnclassifiedError,
       "Invalid row 4 [" + QString::fromLatin1(threeFields) +
           "] in wago table: it has fewer than four fields"},
  };
  int version = 1;
  for (const auto &c : cases) {
    std::vector<QByteArray> rows = missionRows();
    rows[3] = c.row;
    m_mission.writeTable(version, rows);
    MocLabels moc = labels(image("RED"), "moc" + QString::number(version) + ".cub");
    const std::vector<std::string> before = Testing::loadedKernels();
    expectError([&] { moc.Offset(1); }, c.type, c.message);
    EXPECT_EQ(Testing::loadedKernels(), before);
    expectInForce(moc, {{1, 2.002, 15.0}}, 200);
    version++;
  }
}

TEST_F(MocWagoTest, AClockTimeTheKernelCannotConvertRaisesTheToolkitsError) {
  const struct {
    int row;
    const char *clock;
  } cases[] = {
      // Found by the search for a command inside the span.
      {3, "ABCDEFG"},
      // Met while looking for the first row after the span.
      {4, "1006:zz"},
      // In a partition the clock does not have.
      {5, "2/1020:000"},
  };
  int version = 1;
  for (const auto &c : cases) {
    std::vector<QByteArray> rows = missionRows();
    rows[c.row] = MocMission::row("RED", c.clock, "3A", "6");
    m_mission.writeTable(version, rows);
    MocLabels moc = labels(image("RED"), "moc" + QString::number(version) + ".cub");
    const std::vector<std::string> before = Testing::loadedKernels();
    try {
      moc.Gain(1);
      ADD_FAILURE() << "the clock time " << c.clock << " was converted";
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UnclassifiedError);
      EXPECT_TRUE(e.toString(false).contains("SPICE(")) << e.toString(false).toStdString();
    }
    EXPECT_EQ(Testing::loadedKernels(), before) << c.clock;
    EXPECT_FALSE(failed_c());
    version++;
  }
}
