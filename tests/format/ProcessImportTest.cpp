/*
 * Checks an importer's setup rules, from its untouched defaults up to the creation of an output
 * cube; no raw file is read. Most checks change one setting and then query it back, or pass a
 * lambda to expectError with the expected error type and message. Settings accumulate on an
 * importer within a test, so the order of statements matters there. The cube test also needs a
 * live program whose TO parameter supplies the cube's path, and it sets dimensions, stored type
 * and scaling before asking for the cube.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <vector>


#include "Cube.h"
#include "ErrorExpectations.h"
#include "ProgramApplication.h"
#include "IException.h"
#include "ProcessImport.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The parameter name TO has to agree with the "TO=" argument built in rawin and with the name
  // given to SetOutputCube.
  const char *description =
      "<application name=\"rawin\"><brief>Imports a raw file</brief><groups>"
      "<group name=\"Files\">"
      "<parameter name=\"TO\"><type>cube</type><fileMode>output</fileMode></parameter>"
      "</group></groups></application>";

  //! The program "rawin" run with TO naming the cube.
  ProgramApplication rawin(const TemporaryFolder &folder, const QString &to) {
    return ProgramApplication(folder, "rawin", description, {"TO=" + to});
  }
}


TEST(ProcessImportTest, FreshImporterAndItsDescription) {
  ProcessImport import;
  EXPECT_EQ(import.Organization(), ProcessImport::BSQ);
  EXPECT_EQ(import.FileHeaderBytes(), 0);
  EXPECT_EQ(import.DataTrailerBytes(), 0);
  // Even the lowest double comes back unchanged, so a fresh importer has no special range that
  // catches it.
  EXPECT_EQ(import.TestPixel(-DBL_MAX), -DBL_MAX);
  expectError([&] { import.InputFile(); }, IException::ProgrammerError,
              "No input file has been set");
  expectError([&] { import.SetDimensions(10, 0, 1); }, IException::ProgrammerError,
              "Illegal dimension [10, 0, 1]");
  expectError([&] { import.SetPixelType(SignedByte); }, IException::ProgrammerError,
              "Unsupported pixel type [SignedByte]");
  expectError([&] { import.SetSuffixPixelType(None); }, IException::ProgrammerError,
              "Unsupported pixel type [None]");
  import.SetPixelType(UnsignedWord);

  // Pointers to members let one loop put every area through the same checks. The name is lower
  // case because it is placed inside "Illegal ... size [-1]", while the save message is held
  // whole.
  struct Area {
    void (ProcessImport::*set)(int);
    int (ProcessImport::*get)() const;
    void (ProcessImport::*save)();
    QString name, saveMessage;
  };
  const Area areas[] = {
    {&ProcessImport::SetFileHeaderBytes, &ProcessImport::FileHeaderBytes,
     &ProcessImport::SaveFileHeader, "file header",
     "File header bytes equals 0.  There is nothing to save.  Use SetFileHeaderBytes() first."},
    {&ProcessImport::SetFileTrailerBytes, &ProcessImport::FileTrailerBytes,
     &ProcessImport::SaveFileTrailer, "file trailer",
     "File trailer bytes equals 0.  There is nothing to save.  Use SetFileTrailerBytes() first."},
    {&ProcessImport::SetDataHeaderBytes, &ProcessImport::DataHeaderBytes,
     &ProcessImport::SaveDataHeader, "data header",
     "Data header bytes equals 0.  There is nothing to save.  Use SetDataHeaderBytes() first."},
    {&ProcessImport::SetDataTrailerBytes, &ProcessImport::DataTrailerBytes,
     &ProcessImport::SaveDataTrailer, "data trailer",
     "Data trailer bytes equals 0.  There is nothing to save.  Use SetDataTrailerBytes() first."},
    {&ProcessImport::SetDataPrefixBytes, &ProcessImport::DataPrefixBytes,
     &ProcessImport::SaveDataPrefix, "data prefix",
     "Data prefix bytes equals 0.  There is nothing to save.  Use SetDataPrefixBytes() first."},
    {&ProcessImport::SetDataSuffixBytes, &ProcessImport::DataSuffixBytes,
     &ProcessImport::SaveDataSuffix, "data suffix",
     "Data suffix bytes equals 0.  There is nothing to save.  Use SetDataSuffixBytes() first."},
  };
  // Each area gets its own size, from 3 for the file header to 8 for the data suffix, so a getter
  // that returned an earlier area's size would fail.
  int count = 3;
  for (const Area &area : areas) {
    SCOPED_TRACE(area.name.toStdString());
    expectError([&] { (import.*area.set)(-1); }, IException::ProgrammerError,
                "Illegal " + area.name + " size [-1]");
    (import.*area.set)(0);
    // Zero is a legal size to set, but saving needs at least one byte, so the error comes from the
    // save call and not from the setter.
    expectError([&] { (import.*area.save)(); }, IException::ProgrammerError, area.saveMessage);
    (import.*area.set)(count);
    EXPECT_EQ((import.*area.get)(), count);
    count++;
  }
  // The sizes are now 3 and 8, yet no save call has succeeded, so a non-zero size alone does not
  // make the bytes readable.
  expectError([&] { import.FileHeader(); }, IException::ProgrammerError,
              "File header was not saved.  Use SaveFileHeader().");
  expectError([&] { import.DataSuffix(); }, IException::ProgrammerError,
              "Data suffix was not saved.  Use SaveDataSuffix()");
}


// Special ranges are in stored units, limits included; they may share an
// end point but not overlap, the range of their own kind included, and the
// first of Null, Hrs, Lrs, His, Lis that holds a value decides.
TEST(ProcessImportTest, SpecialRangesAndTheirOverlaps) {
  ProcessImport import;
  import.SetSpecialValues(0, 1, 2, 254, 255);
  // The arguments go to Null, Lrs, Lis, Hrs and His in that order, which is not the order of
  // lookup. Each makes a range of one value, so 3 falls in none and is returned as it is.
  EXPECT_EQ(import.TestPixel(0), Null);
  EXPECT_EQ(import.TestPixel(1), Lrs);
  EXPECT_EQ(import.TestPixel(2), Lis);
  EXPECT_EQ(import.TestPixel(254), Hrs);
  EXPECT_EQ(import.TestPixel(255), His);
  EXPECT_EQ(import.TestPixel(3), 3);

  ProcessImport shared;
  shared.SetNull(0, 0);
  shared.SetLRS(0, 0);
  EXPECT_EQ(shared.TestPixel(0), Null);

  ProcessImport ranges;
  ranges.SetLRS(0, 10);
  // The single point 5 lies strictly inside 0 to 10, so this is more than a shared end point.
  expectError([&] { ranges.SetLIS(5, 5); }, IException::UserError,
              "The LIS range [5.0,5.0] overlaps the LRS range [0.0,10.0]");
  ranges.SetLIS(10, 20);
  EXPECT_EQ(ranges.TestPixel(10), Lrs);
  ranges.SetHRS(100, 200);
  // Neither 50 nor 300 lies within 100 to 200; the new range encloses the old one, which a check
  // of the new end points alone would miss.
  expectError([&] { ranges.SetHIS(50, 300); }, IException::UserError,
              "The HIS range [50.0,300.0] overlaps the HRS range [100.0,200.0]");
  ranges.SetNull(-15, -5);
  // This range also runs into the LRS range starting at 0, but the clash with the existing Null
  // range is the one reported.
  expectError([&] { ranges.SetNull(-10, 0.5); }, IException::UserError,
              "The Null range [-10.0,0.5] overlaps the NULL range [-15.0,-5.0]");
  // With its limits reversed a range holds no value, so this empties Null without an overlap
  // error. Afterwards -10, which was inside -15 to -5, is an ordinary value again.
  ranges.SetNull(DBL_MAX, -DBL_MAX);
  ranges.SetNull(-30, -20);
  EXPECT_EQ(ranges.TestPixel(-10), -10);
  EXPECT_EQ(ranges.TestPixel(-20), Null);
}


// The cube a program parameter names gets the stored type and the range of
// valid stored values through base and multiplier, so that its own base and
// multiplier are the importer's; words and doubles, and per-band scaling,
// need reals.
TEST(ProcessImportTest, OutputCubeFromAParameterTakesTheStoredTypeAndScaling) {
  struct Case {
    PixelType stored;
    std::vector<double> bases, multipliers;
    PixelType cubeType;
    double cubeBase, cubeMultiplier;
  };
  // The importer has two bands: a vector of one entry serves both, a vector of two gives one entry
  // per band. Bases 0 and 100 cannot be expressed by a single cube base, so the last case expects
  // reals with base 0 and multiplier 1. Signed words keep their type here, unlike unsigned words.
  const Case cases[] = {
    {UnsignedByte, {10}, {2}, UnsignedByte, 10, 2},
    {SignedWord, {5}, {0.5}, SignedWord, 5, 0.5},
    {UnsignedWord, {10}, {2}, Real, 0, 1},
    {UnsignedByte, {0, 100}, {1, 1}, Real, 0, 1},
  };
  int n = 0;
  for (const Case &c : cases) {
    // The trace takes n before the file name increments it, so a failure shows the same number as
    // the cube's file.
    SCOPED_TRACE(n);
    TemporaryFolder folder;
    const QString to = folder.filePath("out" + QString::number(n++) + ".cub");
    // The importer is handed only the name TO, never this object, so the program must exist before
    // SetOutputCube and stay in scope. Being declared after the folder, it is also destroyed
    // before it.
    ProgramApplication program = rawin(folder, to);
    ProcessImport import;
    import.SetDimensions(3, 2, 2);
    import.SetPixelType(c.stored);
    import.SetBase(c.bases);
    import.SetMultiplier(c.multipliers);
    Cube *cube = import.SetOutputCube("TO");
    EXPECT_EQ(cube->pixelType(), c.cubeType);
    // The cube's scaling is worked out from the ends of the valid range, so it is compared with a
    // tolerance instead of exactly.
    EXPECT_NEAR(cube->base(), c.cubeBase, 1e-9);
    EXPECT_NEAR(cube->multiplier(), c.cubeMultiplier, 1e-12);
    EXPECT_EQ(cube->sampleCount(), 3);
    EXPECT_EQ(cube->bandCount(), 2);
    import.EndProcess();
  }
  TemporaryFolder folder;
  ProgramApplication program = rawin(folder, folder.filePath("none.cub"));
  // Dimensions are set so that the stored type is the only thing left out; its absence is reported
  // when the cube is requested.
  ProcessImport untyped;
  untyped.SetDimensions(3, 2, 1);
  expectError([&] { untyped.SetOutputCube("TO"); }, IException::ProgrammerError,
              "Unsupported pixel type [None]");
}
