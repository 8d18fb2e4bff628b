/*
 * Exercises copying cubes, and the external cubes that hold a label pointing at another cube's
 * pixels, together with band statistics, histograms, projections and table removal. The fixture
 * writes a small source cube with a group, an object and two tables into a temporary folder. Tests
 * open it, copy or reference it under other names, and usually close the result before reading it
 * back, so that the file and not memory is checked. Pixel values encode their own position, which
 * shows whether the right band, line and sample arrived.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>

#include <QDir>
#include <QFile>

#include "Blob.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "Histogram.h"
#include "IException.h"
#include "LineManager.h"
#include "NumberedCube.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "Statistics.h"
#include "Table.h"
#include "TableField.h"
#include "TableRecord.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::createCube;
using Tavi::Testing::expectError;
using Tavi::Testing::pixel;

namespace {
  // The record serves twice: its field N first gives the table its layout, then, once filled, it
  // is appended as the table's one row. The cube must be open for writing.
  void addTable(Cube &cube, const QString &name, int value) {
    TableRecord record;
    record += TableField("N", TableField::Integer);
    Table table(name, record);
    record["N"] = value;
    table += record;
    cube.write(table);
  }

  // Only the suffix matters here. The name out.cub just carries it through the parser, and the
  // path handed to copy() decides where the file goes.
  CubeAttributeOutput attributes(const QString &suffix) {
    return CubeAttributeOutput(FileName("out.cub" + suffix));
  }

  class CubeCopy : public ::testing::Test {
    protected:
      void SetUp() override {
        m_source = m_folder.filePath("source.cub");
        createCube(m_source, 4, 3, 3);
        // This cube is local, so it is closed when SetUp ends and each test finds the labels and
        // tables already in the file.
        Cube cube(FileName(m_source), "rw");
        PvlGroup instrument("Instrument");
        instrument += PvlKeyword("SpacecraftName", "Probe");
        cube.putGroup(instrument);
        cube.label()->addObject(PvlObject("NaifKeywords"));
        addTable(cube, "First", 1);
        addTable(cube, "Second", 2);
      }

      Testing::TemporaryFolder m_folder;
      QString m_source;
  };
}

TEST_F(CubeCopy, FullCopyCarriesGroupsBlobsAndPixels) {
  Cube source{FileName(m_source)};
  std::unique_ptr<Cube> copy(source.copy(FileName(m_folder.filePath("copy.cub")), attributes("")));
  // The copy's label area is sized from the source's label plus 6144 bytes, not taken over from
  // the source's own label area.
  EXPECT_EQ(copy->labelSize(), source.labelSize(true) + 6144);
  copy->close();

  Cube back(FileName(m_folder.filePath("copy.cub")));
  EXPECT_EQ(back.bandCount(), 3);
  EXPECT_EQ(pixel(back, 4, 3, 2), 204.0);
  EXPECT_EQ(back.group("Instrument")["SpacecraftName"][0], "Probe");
  EXPECT_TRUE(back.label()->hasObject("NaifKeywords"));
  // Collecting the names in label order checks that the tables keep their sequence as well as
  // their presence.
  QStringList tables;
  for (int o = 0; o < back.label()->objects(); o++) {
    if (back.label()->object(o).name() == "Table") {
      tables << back.label()->object(o)["Name"][0];
    }
  }
  EXPECT_EQ(tables, QStringList({"First", "Second"}));
  Table second("Second");
  back.read(second);
  EXPECT_EQ(int(second[0]["N"]), 2);
}

// Each table goes to a file named after the cube, the blob type and the blob name. The label
// points to these and to the pixel file by bare name, without the folder.
TEST_F(CubeCopy, DetachedCopyKeepsBlobsInFilesOfTheirOwn) {
  Cube source{FileName(m_source)};
  std::unique_ptr<Cube> copy(
      source.copy(FileName(m_folder.filePath("split.cub")), attributes("+Detached+Bsq+Msb")));
  copy->close();
  EXPECT_TRUE(QFile::exists(m_folder.filePath("split.lbl")));
  EXPECT_TRUE(QFile::exists(m_folder.filePath("split.Table.First")));
  const Pvl label(m_folder.filePath("split.lbl"));
  EXPECT_EQ(label.findObject("Table")["^Table"][0], "split.Table.First");
  EXPECT_EQ(label.findObject("TaviCube").findObject("Core")["^Core"][0], "split.cub");

  Cube back{FileName(m_folder.filePath("split.lbl"))};
  EXPECT_EQ(back.byteOrder(), Msb);
  EXPECT_EQ(back.format(), Cube::Bsq);
  EXPECT_EQ(pixel(back, 1, 2, 3), 302.25);
  Table first("First");
  back.read(first);
  EXPECT_EQ(int(first[0]["N"]), 1);

  // Copies the detached cube back into an attached one. Pixels must survive the change from Bsq
  // and Msb to the default layout and byte order.
  std::unique_ptr<Cube> again(
      back.copy(FileName(m_folder.filePath("again.cub")), attributes("")));
  EXPECT_EQ(again->labelSize(), back.labelSize(true) + 6144);
  EXPECT_EQ(pixel(*again, 1, 2, 3), 302.25);
}

TEST_F(CubeCopy, VirtualBandsBecomeTheCopysBands) {
  Cube source;
  // The selection is made before open(). The copy then stores one band, numbered 1, that holds the
  // source's band 2: 200 + 1 + 0.25 = 201.25.
  source.setVirtualBands(std::vector<QString>{"2"});
  source.open(m_source);
  std::unique_ptr<Cube> copy(source.copy(FileName(m_folder.filePath("band2.cub")), attributes("")));
  EXPECT_EQ(copy->bandCount(), 1);
  EXPECT_EQ(pixel(*copy, 1, 1, 1), 201.25);
}

TEST_F(CubeCopy, PixelTypeConversions) {
  const QString bytes = m_folder.filePath("bytes.cub");
  createCube(bytes, 2, 2, 1, [](Cube &cube) {
    cube.setPixelType(UnsignedByte);
    cube.setBaseMultiplier(100.0, 0.5);
  });
  Cube byteCube{FileName(bytes)};
  // A wider integer type can hold the stored numbers as they are, so base and multiplier carry
  // over unchanged.
  std::unique_ptr<Cube> widened(
      byteCube.copy(FileName(m_folder.filePath("word.cub")), attributes("+SignedWord")));
  EXPECT_EQ(widened->pixelType(), SignedWord);
  EXPECT_EQ(widened->base(), 100.0);
  EXPECT_EQ(widened->multiplier(), 0.5);

  // Real stores the scaled values themselves, so the scaling falls back to base 0 and multiplier 1
  // while the pixels read the same as in the byte cube.
  std::unique_ptr<Cube> real(
      byteCube.copy(FileName(m_folder.filePath("real.cub")), attributes("+Real")));
  EXPECT_EQ(real->base(), 0.0);
  EXPECT_EQ(real->multiplier(), 1.0);
  EXPECT_EQ(pixel(*real, 1, 1, 1), pixel(byteCube, 1, 1, 1));

  const QString narrowName = m_folder.filePath("narrow.cub");
  // Going from SignedWord to UnsignedByte needs an output range to compute a new scaling. Without
  // one the copy is refused before a file is created, which the check after it confirms.
  expectError([&] { widened->copy(FileName(narrowName), attributes("+UnsignedByte")); },
              IException::UserError,
              "Cannot reduce the output PixelType for [" + narrowName + "] from [" +
                  m_folder.filePath("word.cub") + "] without output pixel range");
  EXPECT_FALSE(QFile::exists(narrowName));

  // With a range the scaling is derived from it. Multiplier 1 and base -1 make the stored byte 1
  // read as 0 and the stored byte 254 read as 253, the two ends of 0:253.
  std::unique_ptr<Cube> ranged(
      widened->copy(FileName(narrowName), attributes("+UnsignedByte+0:253")));
  EXPECT_EQ(ranged->multiplier(), 1.0);
  EXPECT_EQ(ranged->base(), -1.0);
}

TEST_F(CubeCopy, ExternalCopyPointsAtTheSource) {
  Cube source{FileName(m_source)};
  // The name has no extension, and the external copy gets .ecub. Pixel reads on it go through to
  // the source cube.
  std::unique_ptr<Cube> external(
      source.copy(FileName(m_folder.filePath("light")), attributes("+External")));
  EXPECT_FALSE(external->storesDnData());
  EXPECT_EQ(external->fileName(), m_folder.filePath("light.ecub"));
  EXPECT_EQ(external->externalCubeFileName().original(), m_source);
  EXPECT_EQ(pixel(*external, 2, 2, 3), 302.5);
  external->close();

  const Pvl label(m_folder.filePath("light.ecub"));
  const PvlObject &core = label.findObject("TaviCube").findObject("Core");
  // The Core object holds the pointer and nothing else: dimensions and pixel type are not
  // repeated, so they have to come from the cube it points to. Other groups, such as Instrument,
  // are stored in the external label itself.
  EXPECT_EQ(core.keywords(), 1);
  EXPECT_EQ(core["^DnFile"][0], m_source);
  EXPECT_EQ(core.groups(), 0);
  EXPECT_EQ(label.findObject("TaviCube").findGroup("Instrument")["SpacecraftName"][0], "Probe");
  EXPECT_TRUE(QFile::exists(m_folder.filePath("light.ecub")));
  EXPECT_FALSE(QFile::exists(m_folder.filePath("light.cub")));
}

TEST_F(CubeCopy, ExternalDnDataRelocates) {
  const QString other = m_folder.filePath("other.cub");
  createCube(other, 4, 3, 3, [](Cube &cube) { cube.setBaseMultiplier(0, 1); });
  {
    // A bare name is kept as written, not resolved.
    const QString previous = QDir::currentPath();
    // The bare name source.cub can be found only from inside its folder. The previous folder is
    // restored at the end of the block, so later tests do not depend on this change.
    QDir::setCurrent(m_folder.path());
    Cube bare;
    bare.setExternalDnData(FileName("source.cub"));
    EXPECT_FALSE(bare.storesDnData());
    // The dimensions are known before create(), taken from the cube that setExternalDnData() was
    // given.
    EXPECT_EQ(bare.sampleCount(), 4);
    bare.create(m_folder.filePath("bare.ecub"));
    EXPECT_EQ(bare.externalCubeFileName().original(), "source.cub");
    bare.close();
    QDir::setCurrent(previous);
  }
  Cube external;
  external.setExternalDnData(FileName(m_source));
  external.create(m_folder.filePath("moving.ecub"));
  external.relocateDnData(FileName(other));
  EXPECT_EQ(external.externalCubeFileName().original(), other);
  // Closing comes first because the next check reads the pointer from the label file on disk.
  external.close();
  EXPECT_EQ(Pvl(m_folder.filePath("moving.ecub")).findObject("TaviCube").findObject("Core")
                ["^DnFile"][0],
            other);

  // Relocation changes the label, so an external cube opened read-only refuses it, even though its
  // pixels would not be touched.
  Cube readOnly(FileName(m_folder.filePath("moving.ecub")));
  expectError([&] { readOnly.relocateDnData(FileName(m_source)); }, IException::ProgrammerError,
              "The external cube [" + m_folder.filePath("moving.ecub") +
                  "] is opened read-only, so its DN data cannot be relocated to [" + m_source +
                  "]");
}

TEST_F(CubeCopy, AnExternalCubeOpenedWithVirtualBandsKeepsItsWholeBandBin) {
  // The selection lives in memory only: closing the read-write external cube
  // writes the BandBin of every band the DN cube stores.
  const QString name = m_folder.filePath("bands.ecub");
  {
    Cube external;
    external.setExternalDnData(FileName(m_source));
    external.create(name);
    // Center holds one value per band, so the number of values shows whether a band selection has
    // been applied to the group.
    PvlGroup bandBin("BandBin");
    bandBin += PvlKeyword("Center", "1.5");
    bandBin["Center"].addValue("2.5");
    bandBin["Center"].addValue("3.5");
    external.putGroup(bandBin);
  }
  {
    Cube selected;
    selected.setVirtualBands(std::vector<QString>{"3"});
    selected.open(name, "rw");
    // In memory the group shrinks to the selected band 3. Leaving the block closes the cube, which
    // is the moment the full group must reach the file.
    EXPECT_EQ(selected.group("BandBin")["Center"].size(), 1);
    EXPECT_EQ(pixel(selected, 1, 1, 1), 301.25);
  }
  // Held by value, because the Pvl it comes from is a temporary that is gone after this statement.
  const PvlKeyword center = Pvl(name).findObject("TaviCube").findGroup("BandBin")["Center"];
  // An assertion rather than an expectation, since the next line indexes the third value.
  ASSERT_EQ(center.size(), 3);
  EXPECT_EQ(center[2], "3.5");
}

TEST_F(CubeCopy, ExternalOperationsRefuseOtherCubes) {
  Cube closed;
  expectError([&] { closed.copy(FileName("x.cub"), attributes("")); },
              IException::UnclassifiedError, "Cube::copy requires the originating cube to be open");
  expectError([&] { closed.relocateDnData(FileName("dn.cub")); }, IException::UnclassifiedError,
              "Cannot relocate the DN data to [dn.cub] for an external cube label file which is "
              "not open.");
  expectError([&] { closed.externalCubeFileName(); }, IException::UnclassifiedError,
              "An external cube label file must be opened in order to use "
              "Cube::getExternalCubeFileName");

  Cube attached(FileName(m_source), "rw");
  // The object count is compared after the refused call, to show that the refusal leaves the
  // label's objects in place.
  const int objects = attached.label()->objects();
  expectError([&] { attached.relocateDnData(FileName("dn.cub")); },
              IException::UnclassifiedError,
              "The cube [" + m_source + "] stores DN data. It cannot be relocated to [dn.cub] - "
              "this is only supported for external cube label files.");
  EXPECT_EQ(attached.label()->objects(), objects);
  expectError([&] { attached.externalCubeFileName(); }, IException::UnclassifiedError,
              "Cube::getExternalCubeFileName can only be called on an external cube label file");
}

TEST_F(CubeCopy, StatisticsAndHistogramsOfBands) {
  Cube cube{FileName(m_source)};
  // The caller owns the returned object, hence the unique_ptr here and for the histograms.
  std::unique_ptr<Statistics> band2(cube.statistics(2));
  EXPECT_EQ(band2->ValidPixels(), 12);
  EXPECT_DOUBLE_EQ(band2->Minimum(), 201.25);
  EXPECT_DOUBLE_EQ(band2->Maximum(), 204.0);
  // Band 0 means all bands. Of the 36 pixels only band 2, from 201.25 to 204, lies between 150 and
  // 250; band 1 stays near 100 and band 3 near 300. That leaves 4 * 3 = 12 valid pixels.
  std::unique_ptr<Statistics> all(cube.statistics(0, 150.0, 250.0, "Band 2 only"));
  EXPECT_EQ(all->ValidPixels(), 12);
  EXPECT_EQ(all->TotalPixels(), 36);

  std::unique_ptr<Histogram> histogram(cube.histogram(0, 200.0, 210.0));
  EXPECT_EQ(histogram->ValidMinimum(), 200.0);
  EXPECT_EQ(histogram->ValidMaximum(), 210.0);
  EXPECT_EQ(histogram->ValidPixels(), 12);

  struct Case {
    std::function<void()> action;
    QString message;
  };
  Cube closed;
  // The cube has 3 bands, so 4 is the first number past the end. Zero is missing from the list
  // because it selects every band.
  const Case cases[] = {
      {[&] { cube.statistics(4); }, "Invalid band in [CubeInfo::Statistics]"},
      {[&] { cube.statistics(-1); }, "Invalid band in [CubeInfo::Statistics]"},
      {[&] { cube.histogram(4); }, "Invalid band in [CubeInfo::Histogram]"},
      {[&] { closed.statistics(1); }, "Cannot create statistics object for an unopened cube"},
      {[&] { closed.histogram(1); }, "Cannot create histogram object for an unopened cube"},
  };
  for (const Case &c : cases) {
    expectError(c.action, IException::ProgrammerError, c.message);
  }
}

TEST(CubeHistogram, DefaultRangeOfByteCubesKeepsTheirBinning) {
  Testing::TemporaryFolder folder;
  const QString bytes = folder.filePath("bytes.cub");
  createCube(bytes, 2, 2, 1, [](Cube &cube) {
    cube.setPixelType(UnsignedByte);
    cube.setBaseMultiplier(10.0, 2.0);
  });
  Cube cube{FileName(bytes)};
  // Without a given range, a byte cube's histogram spans the stored values 0 to 255 after scaling:
  // 0 * 2 + 10 = 10 up to 255 * 2 + 10 = 520. Its 256 bins give one to each stored value.
  std::unique_ptr<Histogram> histogram(cube.histogram(1));
  EXPECT_EQ(histogram->ValidMinimum(), 10.0);
  EXPECT_EQ(histogram->ValidMaximum(), 255.0 * 2.0 + 10.0);
  EXPECT_EQ(histogram->Bins(), 256);
}

TEST(CubeGeometry, MadeOnceByTheRegisteredModels) {
  Testing::TemporaryFolder folder;
  const QString path = folder.filePath("geometry.cub");
  createCube(path, 2, 2, 1);
  Cube cube{FileName(path)};
  // Without a registered model (the camera factory registers itself when the library loads).
  Cube::setCameraMaker(nullptr);
  expectError([&] { cube.camera(); }, IException::ProgrammerError,
              "No camera model is available to build the camera of cube [geometry.cub]");

  int made = 0;
  Cube::setProjectionMaker([&made](Pvl &label) {
    made++;
    EXPECT_TRUE(label.hasObject("TaviCube"));
    return std::shared_ptr<Projection>(reinterpret_cast<Projection *>(&made), [](Projection *) {});
  });
  EXPECT_EQ(cube.projection(), reinterpret_cast<Projection *>(&made));
  // Closing and reopening the same cube object keeps the projection it already has, so the counter
  // stays at 1.
  cube.close();
  cube.open(path);
  EXPECT_EQ(cube.projection(), reinterpret_cast<Projection *>(&made));
  EXPECT_EQ(made, 1);
  // The maker is set for the whole class and refers to a local counter, so it must be removed
  // before this test returns.
  Cube::setProjectionMaker(nullptr);
}

// Lookup by hasTable() ignores case, while deleteBlob() needs the exact type and the exact name. A
// near match returns false and removes nothing.
TEST_F(CubeCopy, TablesAreFoundByNameAndRemovedByExactType) {
  Cube cube{FileName(m_source), "rw"};
  EXPECT_TRUE(cube.hasTable("first"));
  EXPECT_FALSE(cube.hasTable("Third"));
  EXPECT_FALSE(cube.deleteBlob("table", "First"));
  EXPECT_FALSE(cube.deleteBlob("Table", "first"));
  EXPECT_TRUE(cube.deleteBlob("Table", "First"));
  EXPECT_FALSE(cube.hasTable("First"));
  EXPECT_TRUE(cube.hasTable("Second"));
}
