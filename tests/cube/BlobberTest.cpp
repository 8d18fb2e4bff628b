/*
 * Checks how one field of a cube's table is loaded into a two-dimensional array, with a row per
 * record and a column per value of the field. Each test writes its own table through
 * cubeWithTable, then loads it either in the constructor that takes a cube or by a later call to
 * load. Integer codes are turned into special pixels on the way, and plain copies share one array.
 */
#include <gtest/gtest.h>

#include "Blobber.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  //! A cube holding table "Pointing": Q (Double, 4), Codes (Integer, 2), Tag (Text, 4).
  QString cubeWithTable(const Testing::TemporaryFolder &folder, int records) {
    // The codes below have three rows, so records may be 0 to 3.
    const QString path = folder.filePath("table.cub");
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.create(path);
    TableRecord record;
    record += TableField("Q", TableField::Double, 4);
    record += TableField("Codes", TableField::Integer, 2);
    record += TableField("Tag", TableField::Text, 4);
    Table table("Pointing", record);
    const int codes[][2] = {{-32768, 7}, {-32764, -32763}, {-32767, -32766}};
    for (int r = 0; r < records; r++) {
      // One record is refilled for each row, and the table takes its values at the += below. Value
      // c of row r is r + 0.1 * (c + 1).
      record["Q"] = std::vector<double>{r + 0.1, r + 0.2, r + 0.3, r + 0.4};
      record["Codes"] = std::vector<int>{codes[r][0], codes[r][1]};
      table += record;
    }
    cube.write(table);
    cube.close();
    return path;
  }
}

TEST(Blobber, DoubleFieldGivesRecordsByValues) {
  Testing::TemporaryFolder folder;
  Cube cube(FileName(cubeWithTable(folder, 3)));
  // The field is stored as Q and asked for as q, so the lookup ignores case.
  Blobber quaternions(cube, "Pointing", "q", "Quaternions");
  ASSERT_EQ(quaternions.Lines(), 3);
  ASSERT_EQ(quaternions.Samples(), 4);
  for (int r = 0; r < 3; r++) {
    for (int c = 0; c < 4; c++) {
      EXPECT_DOUBLE_EQ(quaternions[r][c], r + 0.1 * (c + 1));
    }
  }
}

TEST(Blobber, IntegerSpecialCodesBecomeSpecialPixels) {
  Testing::TemporaryFolder folder;
  Blobber codes("Pointing", "Codes", "Codes");
  codes.load(cubeWithTable(folder, 3));
  ASSERT_EQ(codes.Lines(), 3);
  EXPECT_TRUE(IsNullPixel(codes[0][0]));
  EXPECT_EQ(codes[0][1], 7.0);
  EXPECT_TRUE(IsHrsPixel(codes[1][0]));
  // -32763 is the first code above the special range, which ends at -32764, and must stay an
  // ordinary number.
  EXPECT_EQ(codes[1][1], -32763.0);
  EXPECT_TRUE(IsLrsPixel(codes[2][0]));
  EXPECT_TRUE(IsLisPixel(codes[2][1]));
  EXPECT_TRUE(IsHisPixel(Blobber::int2ToDouble(-32765)));
}

TEST(Blobber, CopiesShareUnlessDeep) {
  Testing::TemporaryFolder folder;
  Cube cube(FileName(cubeWithTable(folder, 2)));
  Blobber source(cube, "Pointing", "Q", "Q");
  Blobber shared = source;
  Blobber deep = source.deepcopy();
  // A write through the plain copy shows in the source; the write to the deep copy does not, so
  // source[1][1] is still 1 + 0.2.
  shared[0][0] = 99.0;
  deep[1][1] = -1.0;
  EXPECT_EQ(source[0][0], 99.0);
  EXPECT_DOUBLE_EQ(source[1][1], 1.2);
  EXPECT_EQ(deep.getName(), "Q");
}

TEST(Blobber, RefusalsKeepThePreviousArray) {
  Testing::TemporaryFolder folder;
  Cube cube(FileName(cubeWithTable(folder, 2)));
  Blobber blobber(cube, "Pointing", "Q", "Q");
  // Naming a field touches no data; the array is replaced when load succeeds. Both loads below
  // fail, one on a text field and one on a missing field, so the two rows of Q remain.
  blobber.setFieldName("Tag");
  expectError([&] { blobber.load(cube); }, IException::ProgrammerError,
              "Field type for Tag is not double or integer");
  blobber.setFieldName("Missing");
  expectError([&] { blobber.load(cube); }, IException::ProgrammerError,
              "Field [Missing] does not exist in record");
  EXPECT_EQ(blobber.Lines(), 2);
}

TEST(Blobber, TableWithoutRecordsLoadsEmpty) {
  Testing::TemporaryFolder folder;
  Cube cube(FileName(cubeWithTable(folder, 0)));
  Blobber blobber(cube, "Pointing", "Q", "Q");
  EXPECT_EQ(blobber.Lines(), 0);
  EXPECT_EQ(blobber.size(), 0);
}
