/*
 * Builds Cassini ISS labels and small text files, then checks what CissLabels and CisscalFile make
 * of them. The label tests start from cassiniLabel, which yields an acceptable label, change its
 * filter name or some keywords, and construct CissLabels from the result. Refusals go through
 * expectRefused, which looks at the thrown error and at the cause printed on standard error,
 * because the error itself carries only the generic text. The file tests write their input into a
 * folder of their own and read it back by path.
 */
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <QString>

#include "CissLabels.h"
#include "CisscalFile.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Testing::expectError;

namespace {
  // Matched word for word, so it has to follow the class's message exactly. The label file test
  // also checks that this text is absent from a reader's error; that check would pass for no good
  // reason if the two wordings drifted apart.
  const char *const notCassini = "Labels do not appear contain a valid Cassini ISS instrument";

  /**
   * The label of a narrow-angle image in memory, its groups inside the cube
   * object as in a cube's label; changes replace (or, with an empty value,
   * remove) keywords of the Instrument group.
   */
  Pvl cassiniLabel(const QString &filterName = "CL1/CL2",
                   const std::map<QString, QString> &changes = {}) {
    PvlGroup instrument("Instrument");
    // Values are given as text, so the numeric getters have to convert them. The loop below walks
    // this table and looks each name up in the changes, which means a change naming a keyword that
    // is not listed here has no effect.
    const std::pair<const char *, const char *> keywords[] = {
        {"AntiBloomingStateFlag", "On"},
        {"BiasStripMean", "12.5"},
        {"CompressionRatio", "NotCompressed"},
        {"CompressionType", "Lossless"},
        {"DataConversionType", "12Bit"},
        {"DelayedReadoutFlag", "No"},
        {"ExposureDuration", "460.0"},
        {"FlightSoftwareVersionId", "1.3"},
        {"GainModeId", "29"},
        {"GainState", "2"},
        {"InstrumentDataRate", "182.783997"},
        {"InstrumentModeId", "FULL"},
        {"InstrumentId", "ISSNA"},
        {"ReadoutCycleIndex", "10"},
        {"ReadoutOrder", "0"},
        {"ShutterModeId", "NacOnly"},
        {"SummingMode", "1"},
        {"OpticsTemperature", "0.627499"}};
    for (const auto &keyword : keywords) {
      const auto change = changes.find(keyword.first);
      if (change == changes.end()) {
        instrument += PvlKeyword(keyword.first, keyword.second);
      }
      else if (!change->second.isEmpty()) {
        instrument += PvlKeyword(keyword.first, change->second);
      }
    }
    // A second value shows that OpticsTemperature() takes the first, 0.627499, and not 1.11. It is
    // added only when the caller left the keyword alone: a change to an empty value has kept it
    // out of the group, and there would be nothing to extend.
    if (!changes.count("OpticsTemperature")) {
      instrument.findKeyword("OpticsTemperature") += "1.11";
    }

    PvlGroup archive("Archive");
    archive += PvlKeyword("ImageNumber", "1467332233.123");
    PvlGroup bandBin("BandBin");
    bandBin += PvlKeyword("FilterName", filterName);

    // The groups sit one level down, in this object, so a reader that looked only at the top of
    // the label would not find them.
    PvlObject core("TaviCube");
    core.addGroup(instrument);
    core.addGroup(archive);
    core.addGroup(bandBin);
    Pvl label;
    label.addObject(core);
    return label;
  }

  //! Expects the one generic error, with the cause printed to standard error.
  template <typename Action>
  void expectRefused(Action action, const QString &printedCause) {
    // The capture has to start before the action runs and end with GetCapturedStderr, which also
    // restores the stream. GoogleTest allows one capture of standard error at a time, so the two
    // calls stay paired.
    testing::internal::CaptureStderr();
    expectError(action, IException::UnclassifiedError, notCassini);
    const QString printed = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_TRUE(printed.contains(printedCause)) << printed.toStdString();
  }
}

TEST(CissLabels, ReadsTypedFieldsFromNestedGroups) {
  Pvl label = cassiniLabel();
  const CissLabels ciss(label);
  EXPECT_EQ(ciss.AntiBloomingStateFlag(), "On");
  EXPECT_TRUE(ciss.AntiBloomingOn());
  EXPECT_EQ(ciss.BiasStripMean(), 12.5);
  EXPECT_TRUE(ciss.NarrowAngle());
  EXPECT_EQ(ciss.CompressionRatio(), "NotCompressed");
  EXPECT_EQ(ciss.CompressionType(), "Lossless");
  EXPECT_EQ(ciss.DataConversionType(), "12Bit");
  EXPECT_EQ(ciss.DelayedReadoutFlag(), "No");
  EXPECT_EQ(ciss.ExposureDuration(), 460.0);
  // The single keyword value "CL1/CL2" is split at the slash, one name for each wheel; the indices
  // on the next line keep that order.
  EXPECT_EQ(ciss.FilterName(), (std::vector<QString>{"CL1", "CL2"}));
  EXPECT_EQ(ciss.FilterIndex(), (std::vector<int>{17, 18}));
  EXPECT_EQ(ciss.FlightSoftwareVersionId(), "1.3");
  // Only the first of its values.
  EXPECT_EQ(ciss.OpticsTemperature(), 0.627499);
  EXPECT_EQ(ciss.GainModeId(), 29);
  EXPECT_EQ(ciss.GainState(), 2);
  EXPECT_EQ(ciss.ImageNumber(), 1467332233.123);
  EXPECT_EQ(ciss.InstrumentDataRate(), 182.783997);
  EXPECT_EQ(ciss.InstrumentId(), "ISSNA");
  EXPECT_EQ(ciss.InstrumentModeId(), "FULL");
  // Stays text although it holds digits, unlike ReadoutOrder below, which is converted to an
  // integer.
  EXPECT_EQ(ciss.ReadoutCycleIndex(), "10");
  EXPECT_EQ(ciss.ReadoutOrder(), 0);
  EXPECT_EQ(ciss.ShutterModeId(), "NacOnly");
  EXPECT_EQ(ciss.SummingMode(), 1);
}

// Both flags come from case-sensitive comparisons: "ON" does not count as on, and "issna" is not
// the narrow-angle camera. An unknown instrument is not refused here; it merely gives false for
// NarrowAngle().
TEST(CissLabels, DerivedFlagsCompareExactly) {
  const struct {
    const char *antiBlooming;
    const char *instrument;
    bool antiBloomingOn;
    bool narrowAngle;
  } cases[] = {{"On", "ISSNA", true, true},
               {"ON", "ISSNA", false, true},
               {"Off", "ISSWA", false, false},
               {"On", "issna", true, false},
               {"On", "Something else", true, false}};
  for (const auto &c : cases) {
    Pvl label = cassiniLabel("CL1/CL2", {{"AntiBloomingStateFlag", c.antiBlooming},
                                         {"InstrumentId", c.instrument}});
    const CissLabels ciss(label);
    EXPECT_EQ(ciss.AntiBloomingOn(), c.antiBloomingOn) << c.antiBlooming;
    EXPECT_EQ(ciss.AntiBloomingStateFlag(), c.antiBlooming);
    EXPECT_EQ(ciss.NarrowAngle(), c.narrowAngle) << c.instrument;
  }
}

TEST(CissLabels, EachFilterIndexComesFromItsOwnWheel) {
  // Index order: every index from 0 to 35 belongs to one of the wheels.
  const char *const wheels[36][2] = {
      {"UV1", ""},  {"UV2", ""},  {"", "UV3"},  {"BL1", ""},   {"", "BL2"},    {"", "GRN"},
      {"RED", ""},  {"", "IR1"},  {"IR2", ""},  {"", "IR3"},   {"IR4", ""},    {"", "CB1"},
      {"", "CB2"},  {"", "CB3"},  {"", "MT1"},  {"", "MT2"},   {"", "MT3"},    {"CL1", ""},
      {"", "CL2"},  {"HAL", ""},  {"IRP0", ""}, {"P0", ""},    {"P60", ""},    {"P120", ""},
      {"IR3", ""},  {"IR5", ""},  {"CB3", ""},  {"MT3", ""},   {"CB2", ""},    {"MT2", ""},
      {"", "RED"},  {"", "BL1"},  {"", "VIO"},  {"", "HAL"},   {"", "IRP90"},  {"", "IRP0"}};
  for (int index = 0; index < 36; index++) {
    // Exactly one name of each pair is filled, and its position tells the wheel. A name can stand
    // on both wheels with different indices: "RED/CL2" must give 6 in the first place, while
    // "CL1/RED" must give 30 in the second. The clear filter of the other wheel completes the
    // pair.
    const bool first = *wheels[index][0] != '\0';
    const QString name = first ? wheels[index][0] : wheels[index][1];
    Pvl label = cassiniLabel(first ? name + "/CL2" : "CL1/" + name);
    const CissLabels ciss(label);
    EXPECT_EQ(ciss.FilterIndex()[first ? 0 : 1], index) << name.toStdString();
    EXPECT_EQ(ciss.FilterName()[first ? 0 : 1], name);
  }
}

TEST(CissLabels, ABadLabelIsRefusedByTheOneGenericErrorWithItsCausePrinted) {
  // Each row spoils one thing and names the cause expected on standard error. UV3 is a real filter
  // but belongs to the second wheel, so it is refused in first place; names in lower case match
  // nothing.
  const struct {
    QString filterName;
    std::map<QString, QString> changes;
    const char *cause;
  } cases[] = {
      // Without a "/" the second filter is empty, and no filter of the wheel.
      {"CL1", {}, "Labels have invalid filter 2 name.  Cannot get filter 2 index"},
      // Everything after the first "/" is the second filter.
      {"CL1/CL2/UV3", {}, "Labels have invalid filter 2 name.  Cannot get filter 2 index"},
      {"cl1/cl2", {}, "Labels have invalid filter 1 name.  Cannot get filter 1 index"},
      {"UV3/CL2", {}, "Labels have invalid filter 1 name.  Cannot get filter 1 index"},
      {"CL1/CL2", {{"GainState", "two"}}, "Failed to convert string [two] to an integer"},
      {"CL1/CL2", {{"ShutterModeId", ""}}, "PVL Keyword [ShutterModeId] does not exist"},
  };
  for (const auto &c : cases) {
    Pvl label = cassiniLabel(c.filterName, c.changes);
    expectRefused([&] { CissLabels ciss(label); }, c.cause);
  }

  // A whole group can be absent too. It is removed through the TaviCube object because that is
  // where cassiniLabel puts it.
  Pvl noArchive = cassiniLabel();
  noArchive.findObject("TaviCube").deleteGroup("Archive");
  expectRefused([&] { CissLabels ciss(noArchive); }, "Unable to find PVL group [Archive]");
}

TEST(CissLabels, ReadsALabelFileAndPassesOnTheReadersErrorForAnUnreadableOne) {
  Testing::TemporaryFolder folder;
  const QString path = folder.filePath("cassini.lbl");
  cassiniLabel("RED/GRN").write(path);
  const CissLabels ciss(path);
  // The order is that of the wheels, not of the numbers: RED on the first wheel is 6, GRN on the
  // second is 5.
  EXPECT_EQ(ciss.FilterIndex(), (std::vector<int>{6, 5}));

  // The group has no name and nothing is closed, so parsing fails before there is a label to
  // judge. The error must then be the reader's own, without the generic Cassini text.
  const QString broken = folder.writeFile("broken.lbl", "Object = TaviCube\n  Group = \n");
  try {
    CissLabels unread(broken);
    // Without this line the test would pass silently if no exception came.
    ADD_FAILURE() << "an unreadable label was read";
  }
  catch (IException &e) {
    EXPECT_FALSE(e.toString(false).contains(notCassini)) << e.toString(false).toStdString();
  }
}

TEST(CisscalFile, HidesEveryLineUpToTheMarkerAndGivesTheRestAsTheyStand) {
  Testing::TemporaryFolder folder;
  // The marker is matched in lower case and may stand anywhere in a line: the second line does not
  // end the header, the fourth does. From then on nothing is filtered, so comment lines, blank
  // lines, outer spaces and a further marker all come back as data.
  const QString path = folder.writeFile("support.tab",
                                        "CISSCAL support file\n"
                                        "\\BEGINDATA does not count\n"
                                        "# header comment\n"
                                        "see below: \\begindata here\n"
                                        "  1.0   2.0  \n"
                                        "# a comment line\n"
                                        "\n"
                                        "\\begindata again\n"
                                        "last line without its line feed");
  CisscalFile file(path);
  // Starting from a non-empty text shows that the failing call at the end of the file clears the
  // line.
  QString line = "stale";
  std::vector<QString> lines;
  while (file.GetLine(line)) {
    lines.push_back(line);
  }
  EXPECT_EQ(line, "");
  EXPECT_EQ(lines, (std::vector<QString>{"  1.0   2.0  ", "# a comment line", "",
                                         "\\begindata again",
                                         "last line without its line feed"}));

  // Rewinding through the base does not bring the header skip back.
  file.Rewind();
  // The header is skipped once, on opening. After a rewind the very first line of the file is
  // returned, header included.
  ASSERT_TRUE(file.GetLine(line));
  EXPECT_EQ(line, "CISSCAL support file");
}

TEST(CisscalFile, AFileWithoutTheMarkerOrLinesAfterItHasNoDataLines) {
  Testing::TemporaryFolder folder;
  // The marker as the last line, without its line feed, leaves nothing after it.
  for (const char *text : {"one\n\\BEGINDATA\nthree\n", "one\n\\begindata"}) {
    // Names the text in any failure message, since both inputs run through the same checks.
    SCOPED_TRACE(text);
    CisscalFile file(folder.writeFile("support.tab", text));
    QString line = "stale";
    EXPECT_FALSE(file.GetLine(line));
    EXPECT_EQ(line, "");
  }
}

TEST(CisscalFile, AClosedFileIsRefusedByTheBasesCheck) {
  Testing::TemporaryFolder folder;
  const QString path = folder.writeFile("support.tab", "\\begindata\n1\n");
  CisscalFile file(path);
  // Closing leaves the path known, and the error message quotes it.
  file.Close();
  QString line;
  expectError([&] { file.GetLine(line); }, IException::ProgrammerError,
              "TextFile::-> File not open: [" + path + "]");
}
