/*
 * Runs Process on small cubes written to a temporary folder and checks what it refuses, what it
 * copies and what it leaves alone. A test makes its input files, loads them with SetInputCube,
 * creates outputs with SetOutputCube, and then looks at the returned cube or reopens the file by
 * name. Inputs come before outputs because the output's pixel type, range, label space, groups and
 * blobs are taken from the first input. Refusals go through expectError, which gets the error type
 * and the message text.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

#include "Blob.h"
#include "BytesBlob.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "Preference.h"
#include "Process.h"
#include "ProcessCubes.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Statistics.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The field order matters because the tests fill it by position: {100, 200, 3} is 100 samples,
  // 200 lines and 3 bands.
  struct Size {
    int samples;
    int lines;
    int bands;
  };

  const QString lines80 = "The number of lines in the secondary input cubes must match"
                          " the primary input cube or be exactly one";
  const QString bands80 = "The number of bands in the secondary input cubes must match"
                          " the primary input cube or be exactly one";

  // One pair of inputs and the flags passed with the second. The cases pin how flags combine: one
  // band against three passes under 0x81, so 0x80 loosens the strict band match that 0x01 alone
  // enforces, while 0x02 compares samples and lets 4 bands stand beside 3.
  struct RequirementCase {
    Size first;
    Size second;
    int requirements;
    QString message;   //!< empty when the second input is accepted
  };

  class ProcessTest : public ::testing::Test {
    protected:
      QString cubePath(const QString &name) const {
        return folder.filePath(name);
      }
      // The result of makeCube is discarded, so callers open the file again through the returned
      // path. A name used twice in one test is written anew, which the table of requirement cases
      // relies on.
      QString makeInput(const QString &name, Size size) const {
        const QString path = cubePath(name);
        makeCube(path, size.samples, size.lines, size.bands);
        return path;
      }

      // GoogleTest builds a new fixture for each test, so names such as in.cub do not clash
      // between tests.
      TemporaryFolder folder;
  };
}


// Three bands under 0x90 break both the 0x80 size rule and the 0x10 one-band rule. The expected
// text is the size message, so the order of the two checks is part of what is tested.
TEST_F(ProcessTest, RequirementsOfLaterInputs) {
  const std::vector<RequirementCase> cases = {
    {{100, 200, 3}, {100, 200, 1}, 0x80, ""},
    {{100, 200, 3}, {1, 1, 1}, 0x80, ""},
    {{100, 200, 3}, {100, 199, 3}, 0x80, lines80},
    {{100, 200, 3}, {99, 200, 3}, 0x80,
     "The number of samples in the secondary input cubes must match"
     " the primary input cube or be exactly one"},
    {{100, 200, 3}, {100, 200, 2}, 0x80, bands80},
    {{100, 200, 1}, {100, 200, 3}, 0x90, bands80},
    {{100, 200, 3}, {100, 200, 1}, 0x81, ""},
    {{10, 20, 4}, {10, 20, 1}, 0x20, ""},
    {{10, 20, 4}, {10, 20, 3}, 0x20,
     "The number of bands in the secondary input cubes must match"
     " the primary input cube or be exactly one"},
    {{10, 20, 4}, {10, 21, 4}, 0x01, "The number of lines in the input cubes must match"},
    {{10, 20, 4}, {11, 20, 4}, 0x02, "The number of samples in the input cubes must match"},
    {{10, 20, 4}, {10, 20, 3}, 0x01, "The number of bands in the input cubes must match"},
    {{10, 20, 4}, {10, 20, 3}, 0x02, ""},
    {{10, 20, 4}, {10, 20, 2}, 0x10, "Input cube [SECOND] must have one band"},
  };

  for (const RequirementCase &c : cases) {
    // The trace shows the flags in decimal, so 0x80 appears as 128 in a failure.
    SCOPED_TRACE(c.requirements);
    Process p;
    p.SetInputCube(makeInput("first.cub", c.first), CubeAttributeInput());
    const QString second = makeInput("second.cub", c.second);
    if (c.message.isEmpty()) {
      EXPECT_NE(p.SetInputCube(second, CubeAttributeInput(), c.requirements), nullptr);
    }
    else {
      QString message = c.message;
      // The path is known only at run time, so it is put into a copy of the constant case. The
      // match is case sensitive, which leaves the word "secondary" in the other messages
      // untouched.
      message.replace("SECOND", second);
      expectError([&]() { p.SetInputCube(second, CubeAttributeInput(), c.requirements); },
                  IException::UserError, message);
    }
    // Both cubes are let go here, after a refusal too, because the next case writes first.cub and
    // second.cub again.
    p.EndProcess();
  }
}


// With no earlier input there is no size to compare, so 0x90 comes down to its one-band rule,
// which the two bands of this cube break.
TEST_F(ProcessTest, OneBandIsRequiredOfTheFirstInputToo) {
  Process p;
  const QString first = makeInput("first.cub", {5, 5, 2});
  expectError([&]() { p.SetInputCube(first, CubeAttributeInput(), 0x90); },
              IException::UserError, "Input cube [" + first + "] must have one band");
}


// A cube passed by pointer belongs to the caller, while one passed by name is opened and owned by
// the Process. EndProcess may therefore dispose of the second kind but must leave the first open.
TEST_F(ProcessTest, CubesByPointerStayWithTheirOwner) {
  Process p;
  // The cast selects the overload that takes a Cube pointer, since SetInputCube also accepts
  // names. A cube object that was never opened gets the same message as a null pointer.
  expectError([&]() { p.SetInputCube(static_cast<Cube *>(nullptr)); }, IException::UserError,
              "Input cube does not exist");
  Cube closed;
  expectError([&]() { p.SetInputCube(&closed); }, IException::UserError,
              "Input cube does not exist");

  // This cube lives on the stack, so a Process that deleted it would destroy it twice.
  Cube mine{FileName(makeInput("mine.cub", {4, 4, 1}))};
  p.SetInputCube(&mine);
  Cube *owned = p.SetInputCube(makeInput("owned.cub", {4, 4, 1}), CubeAttributeInput());
  // Checked before EndProcess, because the pointer must not be used once the Process has released
  // its own cubes.
  ASSERT_TRUE(owned->isOpen());
  p.EndProcess();
  EXPECT_TRUE(mine.isOpen());
  // A second call has nothing left to release and must again leave the caller's cube open.
  p.EndProcess();
  EXPECT_TRUE(mine.isOpen());
}


// The name "x" only carries the attribute; the file opened is the one in the first argument. Bands
// 4 and 2 are picked out of four, so the cube reports two bands.
TEST_F(ProcessTest, VirtualBandsOfTheInputAttribute) {
  Process p;
  Cube *in = p.SetInputCube(makeInput("in.cub", {3, 2, 4}), CubeAttributeInput(FileName("x+4,2")));
  EXPECT_EQ(in->bandCount(), 2);
}


TEST_F(ProcessTest, OutputSizeAndRangeRules) {
  Process p;
  expectError([&]() { p.SetOutputCube(cubePath("o.cub"), realOutput(), 0, 10, 1); },
              IException::ProgrammerError, "Invalid cube size specifications [ns=0,nl=10,nb=1]");
  // The size is checked before the file is created, so a refused call leaves nothing behind.
  EXPECT_FALSE(QFile::exists(cubePath("o.cub")));

  // Default output attributes ask for the input's pixel type, and with no input loaded there is
  // nothing to take it from.
  expectError([&]() { p.SetOutputCube(cubePath("o.cub"), CubeAttributeOutput(), 3, 3, 1); },
              IException::ProgrammerError,
              "You told me to propagate PixelType from input to output cube but there are no "
              "input cubes loaded");

  // The pixel type is now given but the range is not, so base and multiplier would still have to
  // come from an input.
  CubeAttributeOutput word;
  word.setPixelType(SignedWord);
  expectError([&]() { p.SetOutputCube(cubePath("w.cub"), word, 3, 3, 1); },
              IException::ProgrammerError,
              "You told me to propagate base/multiplier from input to output cube but there are "
              "no input cubes loaded");

  // Real output needs no range: base 0 and multiplier 1 are used even without an input. 65536
  // bytes is the label space an output gets when no input asks for more.
  Cube *real = p.SetOutputCube(cubePath("real.cub"), realOutput(), 3, 3, 1);
  EXPECT_EQ(real->base(), 0.0);
  EXPECT_EQ(real->multiplier(), 1.0);
  EXPECT_EQ(real->labelSize(false), 65536);

  p.SetInputCube(makeInput("in.cub", {3, 3, 1}), CubeAttributeInput());
  // The same request now fails as a user error: with an input loaded, going down to a signed word
  // needs a range that the user has to give.
  expectError([&]() { p.SetOutputCube(cubePath("w2.cub"), word, 3, 3, 1); },
              IException::UserError,
              "You've chosen to reduce your output PixelType for [" + cubePath("w2.cub") +
                  "] you must specify the output pixel range too");
}


// When the output type can hold all the stored values of the input, the base and multiplier carry
// over unchanged. Unsigned byte to signed word is such a widening, so 5.0 and 0.5 are kept and no
// output range is asked for.
TEST_F(ProcessTest, IntegerInputsPassTheirBaseAndMultiplierOn) {
  const QString path = cubePath("byte.cub");
  makeCube(path, 2, 2, 1, countingValue, UnsignedByte, 5.0, 0.5);
  Process p;
  p.SetInputCube(path, CubeAttributeInput());
  Cube *same = p.SetOutputCube(cubePath("same.cub"), CubeAttributeOutput(), 2, 2, 1);
  EXPECT_EQ(same->pixelType(), UnsignedByte);
  EXPECT_EQ(same->base(), 5.0);
  EXPECT_EQ(same->multiplier(), 0.5);

  CubeAttributeOutput word;
  word.setPixelType(SignedWord);
  Cube *wider = p.SetOutputCube(cubePath("wider.cub"), word, 2, 2, 1);
  EXPECT_EQ(wider->base(), 5.0);
  EXPECT_EQ(wider->multiplier(), 0.5);
}


// The output's label space is the larger of 65536 and the input's used label plus 6144 bytes. The
// two meet at a used label of 59392 bytes; a used label of 70000 would give 76144.
TEST_F(ProcessTest, LabelSpaceGrowsWithTheFirstInputsLabel) {
  const QString big = cubePath("big.cub");
  {
    Cube cube;
    cube.setDimensions(2, 2, 1);
    // The space is reserved before create so that the 69000-character keyword added afterwards
    // fits in the label.
    cube.setLabelSize(100000);
    cube.create(big);
    PvlGroup notes("Notes");
    notes += PvlKeyword("Text", QString(69000, 'x'));
    cube.putGroup(notes);
  }
  Process p;
  Cube *in = p.SetInputCube(big, CubeAttributeInput());
  // Guards the premise of the next check: with a smaller label the output would get 65536 bytes
  // and the sum would not apply.
  ASSERT_GT(in->labelSize(true), 65536 - 6144);
  Cube *out = p.SetOutputCube(cubePath("out.cub"), realOutput(), 2, 2, 1);
  EXPECT_EQ(out->labelSize(false), in->labelSize(true) + 6144);

  Process small;
  small.SetInputCube(makeInput("small.cub", {2, 2, 1}), CubeAttributeInput());
  EXPECT_EQ(small.SetOutputCube(cubePath("o2.cub"), realOutput(), 2, 2, 1)->labelSize(false),
            65536);
}


// Gives one input a group, a keyword object and three kinds of blob, then runs it with propagation
// on and off. The input cube is closed at the end of its block, so the label and blobs are on disk
// before a Process opens the file.
TEST_F(ProcessTest, OutputsCarryTheFirstInputsGroupsKeywordsAndBlobs) {
  const QString in = makeInput("in.cub", {3, 3, 1});
  {
    Cube cube{FileName(in), "rw"};
    PvlGroup instrument("Instrument");
    instrument += PvlKeyword("SpacecraftName", "Orbiter");
    cube.putGroup(instrument);
    PvlObject naif("NaifKeywords");
    naif += PvlKeyword("BODY499_RADII", "3396");
    cube.label()->addObject(naif);
    BytesBlob table("Stars", "Table", "table bytes");
    cube.write(table);
    BytesBlob footprint("Footprint", "Polygon", "polygon bytes");
    cube.write(footprint);
    BytesBlob original("TaviCube", "OriginalLabel", "original bytes");
    cube.write(original);
  }

  for (bool propagate : {true, false}) {
    SCOPED_TRACE(propagate);
    Process p;
    // The switches come before SetOutputCube because that call does the copying; set later they
    // would miss this output.
    p.PropagateLabels(propagate);
    p.PropagateTables(propagate);
    p.PropagatePolygons(propagate);
    p.PropagateOriginalLabel(propagate);
    p.SetInputCube(in, CubeAttributeInput());
    const QString outName = cubePath(propagate ? "with.cub" : "without.cub");
    p.SetOutputCube(outName, realOutput(), 3, 3, 1);
    // Ends the run so that the output is complete on disk before it is opened again by name.
    p.EndProcess();

    Cube out{FileName(outName)};
    EXPECT_EQ(out.hasGroup("Instrument"), propagate);
    EXPECT_EQ(out.label()->hasObject("NaifKeywords"), propagate);
    for (const char *type : {"Table", "Polygon", "OriginalLabel"}) {
      EXPECT_EQ(out.label()->hasObject(type), propagate) << type;
    }
    // Finding an object in the label does not show that its data came along, so the contents are
    // compared too. Without propagation there is nothing to read.
    if (propagate) {
      EXPECT_EQ(out.group("Instrument")["SpacecraftName"][0], "Orbiter");
      EXPECT_EQ(out.label()->findObject("NaifKeywords")["BODY499_RADII"][0], "3396");
      BytesBlob table("Stars", "Table");
      out.read(table);
      EXPECT_EQ(table.bytes(), QByteArray("table bytes"));
      BytesBlob footprint("Footprint", "Polygon");
      out.read(footprint);
      EXPECT_EQ(footprint.bytes(), QByteArray("polygon bytes"));
      BytesBlob original("TaviCube", "OriginalLabel");
      out.read(original);
      EXPECT_EQ(original.bytes(), QByteArray("original bytes"));
    }
  }
}


TEST_F(ProcessTest, LabelsAndTablesFromAnotherFile) {
  const QString source = makeInput("source.cub", {2, 2, 1});
  {
    Cube cube{FileName(source), "rw"};
    PvlGroup bandBin("BandBin");
    bandBin += PvlKeyword("Center", "0.5");
    cube.putGroup(bandBin);
    BytesBlob table("Extra", "Table", "extra");
    cube.write(table);
  }
  Process p;
  p.SetInputCube(source, CubeAttributeInput());
  Cube *out = p.SetOutputCube(cubePath("out.cub"), realOutput(), 2, 2, 1);
  // SetOutputCube has already copied BandBin from the first input. The explicit call adds the
  // groups of the named file without replacing those present, so the group is there twice.
  p.PropagateLabels(source);
  int bandBins = 0;
  const PvlObject &cubeObject = out->label()->findObject("TaviCube");
  for (int g = 0; g < cubeObject.groups(); g++) {
    // The comparison adds 1 for a match and 0 otherwise.
    bandBins += cubeObject.group(g).name() == "BandBin";
  }
  EXPECT_EQ(bandBins, 2);

  // This Process has no input, so the table can only have come from the file named in the call.
  // The output must exist first, as it is what the table is written to.
  Process other;
  Cube *plain = other.SetOutputCube(cubePath("plain.cub"), realOutput(), 2, 2, 1);
  other.PropagateTables(source);
  BytesBlob table("Extra", "Table");
  plain->read(table);
  EXPECT_EQ(table.bytes(), QByteArray("extra"));
}


TEST_F(ProcessTest, StatisticsPerBandAndPerCube) {
  Process p;
  p.SetInputCube(makeInput("a.cub", {2, 3, 2}), CubeAttributeInput());
  p.SetInputCube(makeInput("b.cub", {1, 1, 1}), CubeAttributeInput());
  // Runs once both inputs are loaded. The first index in the calls below is the input in loading
  // order, from 0, and the second is the band, also from 0.
  p.CalculateStatistics();
  ASSERT_EQ(p.BandStatistics(0).size(), 2u);
  // Band 1 holds 1000 + 10 line + sample for lines 1..3 and samples 1..2.
  EXPECT_DOUBLE_EQ(p.BandStatistics(0)[0]->Average(), 1021.5);
  EXPECT_DOUBLE_EQ(p.BandStatistics(0)[1]->Average(), 2021.5);
  // The cube average takes in both bands: (1021.5 + 2021.5) / 2 = 1521.5. The one pixel of the
  // second input is 1000 + 10 + 1 = 1011.
  EXPECT_DOUBLE_EQ(p.CubeStatistics(0)->Average(), 1521.5);
  EXPECT_DOUBLE_EQ(p.CubeStatistics(1)->Average(), 1011.0);
}


TEST_F(ProcessTest, MissionDataNeedsItsDirectory) {
  // The group is held by reference so that MissionData sees the added keywords. Replace keeps one
  // value per name if the keyword is already there.
  PvlGroup &dataDirectory = Preference::Preferences().findGroup("DataDirectory");
  dataDirectory.addKeyword(PvlKeyword("Gone", folder.filePath("missing")), PvlContainer::Replace);
  dataDirectory.addKeyword(PvlKeyword("Here", folder.path()), PvlContainer::Replace);
  Process p;
  expectError([&]() { p.MissionData("Gone", "kernels/a.db"); }, IException::IoError,
              "Data directory for mission [Gone] is not installed at your site");

  // Version 2 is left out on purpose: the highest existing number has to be found, not the first
  // gap in the sequence.
  folder.writeFile("calib.0001.db", "1");
  folder.writeFile("calib.0003.db", "3");
  EXPECT_EQ(p.MissionData("Here", "calib.????.db", true), folder.filePath("calib.0003.db"));
  // x.txt does not exist, yet its path is returned: without the version search only the directory
  // has to be there.
  EXPECT_EQ(p.MissionData("Here", "x.txt"), folder.filePath("x.txt"));
}


// Fills a table of text and double fields in the input and reads it back from the output while the
// Process still holds that cube open. The row at index 2 must hold "row2" and 0.5 * 2 = 1.0.
TEST_F(ProcessTest, TablesReadBackRecordByRecordFromTheOutput) {
  const QString in = makeInput("in.cub", {2, 2, 1});
  {
    Cube cube{FileName(in), "rw"};
    TableField name("Name", TableField::Text, 8);
    TableField value("Value", TableField::Double);
    TableRecord record;
    record += name;
    record += value;
    Table table("Readings", record);
    for (int i = 0; i < 3; i++) {
      record[0] = QString("row%1").arg(i);
      record[1] = 0.5 * i;
      table += record;
    }
    cube.write(table);
  }
  Process p;
  p.SetInputCube(in, CubeAttributeInput());
  Cube *out = p.SetOutputCube(cubePath("out.cub"), realOutput(), 2, 2, 1);
  // Only the name is given; the fields and the record count come from the file.
  Table copy("Readings");
  out->read(copy);
  ASSERT_EQ(copy.Records(), 3);
  EXPECT_EQ(QString(copy[2][0]), "row2");
  EXPECT_EQ(double(copy[2][1]), 1.0);
}


namespace {
  //! Records of 1,000 bytes whose first integer numbers them from 1.
  const qint64 HugeRecordBytes = 1000;
  //! 2,147,484,000 bytes: past what a signed 32-bit count holds.
  const qint64 HugeRecords = 2147484;
  //! The first, the one that straddles 2^31 - 1 bytes, and the last.
  const std::vector<qint64> Marked = {0, 2147483, HugeRecords - 1};

  // One field of 250 integers of 4 bytes each makes the 1000 bytes of a record.
  TableRecord hugeRecord() {
    TableRecord record;
    record += TableField("Values", TableField::Integer, int(HugeRecordBytes / 4));
    return record;
  }

  //! The label object of the table "Huge" of the cube.
  PvlObject hugeTableObject(const QString &cube) {
    // The object is returned by value because the temporary Cube, and the label inside it, is gone
    // when the function returns.
    return Cube(FileName(cube)).label()->findObject("Table");
  }

  //! The first integer of each marked record, read from the file where the label places it.
  std::vector<qint64> markedValues(const QString &cube) {
    // StartByte counts from 1, hence the 1 taken off in the seek below. The offsets pass 2^31, so
    // they are kept in 64 bits.
    const qint64 start = hugeTableObject(cube)["StartByte"][0].toLongLong();
    QFile file(cube);
    // EXPECT is used because the ASSERT macros of GoogleTest cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    std::vector<qint64> values;
    for (qint64 record : Marked) {
      qint32 value = 0;
      EXPECT_TRUE(file.seek(start - 1 + record * HugeRecordBytes));
      EXPECT_EQ(file.read(reinterpret_cast<char *>(&value), 4), 4);
      values.push_back(value);
    }
    return values;
  }
}


// A table of more bytes than 32 bits count is read, written, copied by a
// process and by a cube copy whole, its label giving its true size: it was
// written with a negative Bytes and no copy could read it. The first cube
// is sparse; each copy is removed once it has been copied.
TEST_F(ProcessTest, ATablePastTwoGibibytesIsCopiedWholeByEveryReader) {
  const QString bytes = QString::number(HugeRecords * HugeRecordBytes);
  // Each mark is its record index plus one, so record 2147483 holds 2147484. A record read from a
  // wrong offset would not show its own number.
  const std::vector<qint64> marks = {1, 2147484, HugeRecords};
  const QString sparse = makeInput("sparse.cub", {2, 1, 1});
  {
    Cube cube{FileName(sparse), "rw"};
    TableRecord record = hugeRecord();
    Table table("Huge", record);
    table += record;
    cube.write(table);
    // A table of one record is written to get a valid StartByte, and then its label is changed to
    // claim the full size. The file grows to match in the next block, once this cube has been
    // closed.
    PvlObject &object = cube.label()->findObject("Table");
    object["Records"] = QString::number(HugeRecords);
    object["Bytes"] = bytes;
  }
  {
    const qint64 start = hugeTableObject(sparse)["StartByte"][0].toLongLong();
    // The table ends where the file ends, so the new length is the offset of its first byte plus
    // its full size. Only the marked records are then written.
    ASSERT_TRUE(QFile::resize(sparse, start - 1 + HugeRecords * HugeRecordBytes));
    QFile file(sparse);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    for (size_t m = 0; m < Marked.size(); m++) {
      const qint32 value = qint32(marks[m]);
      ASSERT_TRUE(file.seek(start - 1 + Marked[m] * HugeRecordBytes));
      ASSERT_EQ(file.write(reinterpret_cast<const char *>(&value), 4), 4);
    }
  }

  const QString written = makeInput("written.cub", {2, 1, 1});
  {
    // The block frees the table, more than two gibibytes in memory, before the next copies are
    // made.
    Table table("Huge");
    Cube(FileName(sparse)).read(table);
    ASSERT_EQ(table.Records(), HugeRecords);
    for (size_t m = 0; m < Marked.size(); m++) {
      EXPECT_EQ(std::vector<int>(table[int(Marked[m])][0])[0], marks[m]);
    }
    // The temporary cube is closed at the end of the statement, so the label can be read from the
    // file right after it.
    Cube{FileName(written), "rw"}.write(table);
  }
  EXPECT_EQ(hugeTableObject(written)["Bytes"][0], bytes);
  EXPECT_EQ(markedValues(written), marks);

  const QString copied = cubePath("copied.cub");
  {
    Process p;
    p.SetInputCube(written, CubeAttributeInput());
    p.SetOutputCube(copied, realOutput(), 2, 1, 1);
    p.EndProcess();
  }
  QFile::remove(written);
  EXPECT_EQ(hugeTableObject(copied)["Bytes"][0], bytes);
  EXPECT_EQ(markedValues(copied), marks);

  const QString again = cubePath("again.cub");
  {
    Cube source{FileName(copied)};
    // The returned cube belongs to the caller. It is destroyed before its source, and both are
    // closed before the source file is removed.
    std::unique_ptr<Cube> copy(source.copy(FileName(again), CubeAttributeOutput()));
  }
  QFile::remove(copied);
  EXPECT_EQ(hugeTableObject(again)["Bytes"][0], bytes);
  EXPECT_EQ(markedValues(again), marks);
  QFile::remove(again);
}


// An output that is one of the inputs, by any spelling, is refused before
// anything is opened for writing, and the input keeps its pixels: creating
// the output would truncate the file the run is about to read.
TEST_F(ProcessTest, OutputThatIsAnInputIsRefusedBeforeItIsCreated) {
  const QString input = makeInput("in.cub", {3, 2, 1});
  ASSERT_EQ(QFile::link(input, cubePath("link.cub")), true);
  {
    Cube detached;
    detached.setDimensions(2, 2, 1);
    detached.setPixelType(Real);
    detached.setLabelsAttached(false);
    detached.create(cubePath("apart.cub"));
  }
  // The relative spellings in the cases resolve against the current directory, which is set for
  // the whole test program.
  ASSERT_TRUE(QDir::setCurrent(folder.path()));
  const std::vector<double> before = cubePixels(input);

  // refusedInput is the file the message must name. For a detached input that is the data file
  // apart.cub and not the label that was opened.
  struct Case {
    QString input;
    QString output;
    bool detachedOutput;
    QString refusedInput;
  } cases[] = {
    {input, input, false, input},
    {input, "./in.cub", false, input},
    {input, "link.cub", false, input},
    {input, "in", false, input},     // the output gets its .cub
    {input, "in", true, input},      // a detached output's data file
    {cubePath("apart.lbl"), "apart.cub", false, cubePath("apart.cub")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.output.toStdString());
    Process p;
    p.SetInputCube(c.input, CubeAttributeInput());
    CubeAttributeOutput att = realOutput();
    if (c.detachedOutput) att.setLabelAttachment(Detached);
    // The message is matched in part, from "] is the input file [" on, because the output's name
    // before it differs between the spellings.
    try {
      p.SetOutputCube(c.output, att, 3, 2, 1);
      ADD_FAILURE() << "the output was created";
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UserError);
      EXPECT_TRUE(e.toString(false).contains("] is the input file [" + c.refusedInput +
                                             "]; writing it would destroy the input"))
          << e.toString(false).toStdString();
    }
  }
  EXPECT_EQ(cubePixels(input), before);
  // The detached case would have written a label file as well, so both names it could have had are
  // checked.
  EXPECT_FALSE(QFile::exists(cubePath("in.lbl")));
  EXPECT_FALSE(QFile::exists(cubePath("in.cub.lbl")));
}
