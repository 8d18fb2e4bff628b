#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include <sys/stat.h>

#include "Buffer.h"
#include "ErrorExpectations.h"
#include "FileSizeLimit.h"
#include "ImageFormatFixture.h"
#include "PdsFixture.h"
#include "PeerTool.h"
#include "Pvl.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "TiffExporter.h"
#include "TiffImporter.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class TiffFormatTest : public ImageFormatFixture {
    protected:
      //! What tiffinfo prints of a file.
      QString tiffinfo(const QString &path) {
        const PeerResult result = runPeer("tiffinfo", {path});
        EXPECT_TRUE(result.ok) << result.errors.toStdString();
        return QString::fromLatin1(result.output);
      }

      //! The values an import gives, in the bands asked (0: its own), with special ranges or none.
      static std::vector<double> importedBy(ImageImporter &importer, const QString &cube,
                                            int bands, bool ranges) {
        if (bands > 0) importer.setBands(bands);
        if (ranges) {
          importer.setNullRange(0, 3);
          importer.setHrsRange(250, 255);
        }
        return valuesOf(*importer.import(FileName(cube)));
      }
  };

  //! A little-endian TIFF header and one directory of short and long entries.
  QByteArray tiffWith(const std::vector<std::pair<std::uint16_t, std::uint32_t>> &entries) {
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    auto put = [&bytes](std::uint32_t value, int size) {
      for (int i = 0; i < size; i++) bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    put(std::uint32_t(entries.size()), 2);
    for (const auto &entry : entries) {
      put(entry.first, 2);
      put(4, 2);  // LONG
      put(1, 4);
      put(entry.second, 4);
    }
    put(0, 4);
    bytes.append(QByteArray(16, '\x7f'));
    return bytes;
  }
}


TEST_F(TiffFormatTest, EightBitChannelsComeBackExactlyAndPeersReadThem) {
  const QString red = channel("r.cub", 3, 2, {1, 50, 255, 100, 200, 7});
  const QString green = channel("g.cub", 3, 2, {2, 60, 254, 101, 201, 8});
  const QString blue = channel("b.cub", 3, 2, {3, 70, 253, 102, 202, 9});
  for (const char *compression : {"none", "packbits", "lzw", "deflate"}) {
    SCOPED_TRACE(compression);
    const QString rgb = exported("tiff", bytes({red, green, blue}), "rgb.tif", compression);
    EXPECT_EQ(imported(rgb), std::vector<double>({1, 50, 255, 100, 200, 7, 2, 60, 254, 101,
                                                  201, 8, 3, 70, 253, 102, 202, 9}));
    EXPECT_EQ(pilPixels(rgb, "RGB"), "[(1, 2, 3), (50, 60, 70), (255, 254, 253), "
                                     "(100, 101, 102), (200, 201, 202), (7, 8, 9)]");
  }
  const QString gray = exported("TIFF", bytes({red}), "gray.tif");
  EXPECT_EQ(imported(gray), std::vector<double>({1, 50, 255, 100, 200, 7}));
  EXPECT_EQ(pilPixels(gray, "L"), "[1, 50, 255, 100, 200, 7]");
}


TEST_F(TiffFormatTest, TheTagsAreTheBaselineOnesAlone) {
  const QString a = channel("a.cub", 4, 3, std::vector<double>(12, -5.0));
  const struct {
    const char *name;
    ExportDescription desc;
    const char *compression;
    QStringList present;
  } cases[] = {
      {"gray16", description(UnsignedWord, {a}, 1, 65535), "lzw",
       {"Image Width: 4 Image Length: 3", "Bits/Sample: 16", "Compression Scheme: LZW",
        "Photometric Interpretation: min-is-black", "Samples/Pixel: 1", "Rows/Strip: 1",
        "Planar Configuration: single image plane"}},
      // Signed data carry no sample-format tag: readers take them as unsigned.
      {"signed", description(SignedWord, {a}, -32767, 32767), "none",
       {"Bits/Sample: 16", "Samples/Pixel: 1"}},
      // Four channels carry no extra-samples tag: readers see no alpha.
      {"rgba", bytes({a, a, a, a}), "packbits",
       {"Bits/Sample: 8", "Photometric Interpretation: RGB color", "Samples/Pixel: 4",
        "Compression Scheme: PackBits"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString info =
        tiffinfo(exported("tiff", c.desc, QString(c.name) + ".tif", c.compression));
    for (const QString &line : c.present) EXPECT_TRUE(info.contains(line)) << info.toStdString();
    EXPECT_FALSE(info.contains("Sample Format")) << info.toStdString();
    EXPECT_FALSE(info.contains("Extra Samples")) << info.toStdString();
  }
}


TEST_F(TiffFormatTest, SixteenBitValuesAreStoredWhole) {
  const QString a = channel("a.cub", 3, 1, {1, 40000, 65535});
  const QString path = exported("tiff", description(UnsignedWord, {a}, 1, 65535), "w.tif");
  EXPECT_EQ(pilPixels(path, "I"), "[1, 40000, 65535]");
  const QString s = channel("s.cub", 3, 1, {-32767, -2, 32767});
  const PeerResult result = runPython(
      "import sys, numpy\nfrom osgeo import gdal\n"
      "print(gdal.Open(sys.argv[1]).ReadAsArray().astype(numpy.uint16).view(numpy.int16)"
      ".tolist())",
      {exported("tiff", description(SignedWord, {s}, -32767, 32767), "s.tif")});
  EXPECT_TRUE(result.ok) << result.errors.toStdString();
  EXPECT_EQ(QString::fromLatin1(result.output).trimmed(), "[[-32767, -2, 32767]]");
}


TEST_F(TiffFormatTest, OnlyTheNamedCompressionsInLowerCaseAreAccepted) {
  const QString a = channel("a.cub", 1, 1, {9});
  for (const char *refused : {"LZW", "jpeg", "Deflate"}) {
    expectError([&] { exported("tiff", bytes({a}), "x.tif", refused); },
                IException::ProgrammerError,
                QString("Invalid TIFF compression algorithm: ") + refused);
  }
}


TEST_F(TiffFormatTest, ImportTurnsTheBottomUpRasterTheRightWayRound) {
  const QString path = pilImage("rgb.tif", "RGB", 2, 2,
                               "[(100, 200, 50), (1, 2, 3), (10, 20, 30), (255, 0, 128)]");
  EXPECT_EQ(imported(path), std::vector<double>({100, 1, 10, 255, 200, 2, 20, 0, 50, 3, 30,
                                                 128}));
  // Grey from colour weighs blue most here: (11 R + 5 G + 16 B) / 32.
  EXPECT_EQ(imported(path, 1), std::vector<double>({90, 2, 21, 151}));
}


TEST_F(TiffFormatTest, PaletteAndSixteenBitImagesImportAsEightBitColourAndGrey) {
  // A palette image is colour: three bands of its entries' colours.
  const QString palette = m_folder.filePath("palette.tif");
  const PeerResult result = runPython(
      "import sys\nfrom PIL import Image\nimage = Image.new('P', (2, 1))\n"
      "image.putpalette([10, 20, 30, 200, 100, 50] + [0] * 762)\nimage.putdata([1, 0])\n"
      "image.save(sys.argv[1])",
      {palette});
  ASSERT_TRUE(result.ok) << result.errors.toStdString();
  EXPECT_EQ(imported(palette), std::vector<double>({200, 10, 100, 20, 50, 30}));
  // The RGBA decoding keeps the high byte of 16-bit samples.
  const QString a = channel("a.cub", 3, 1, {1, 40000, 65535});
  EXPECT_EQ(imported(exported("tiff", description(UnsignedWord, {a}, 1, 65535), "w.tif")),
            std::vector<double>({0, 156, 255}));
}


TEST_F(TiffFormatTest, ImportNamesTheBandsAndMarksSpecialRanges) {
  const QString path = pilImage("rgba.tif", "RGBA", 3, 1,
                               "[(0, 0, 0, 255), (255, 128, 64, 255), (7, 8, 210, 255)]");
  std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(path));
  EXPECT_NE(dynamic_cast<TiffImporter *>(importer.get()), nullptr);
  EXPECT_EQ(importer->bands(), 4);
  importer->setNullRange(0, 0);
  importer->setHrsRange(255, 255);
  importer->setLrsRange(200, 255);
  Cube *cube = importer->import(FileName(m_folder.filePath("out.cub")));
  const PvlObject &cubeObject = cube->label()->findObject("TaviCube");
  const PvlKeyword &names = cubeObject.findGroup("BandBin")["Name"];
  ASSERT_EQ(names.size(), 4);
  EXPECT_EQ(names[0], "Red");
  EXPECT_EQ(names[1], "Green");
  EXPECT_EQ(names[2], "Blue");
  EXPECT_EQ(names[3], "Alpha");
  EXPECT_FALSE(cubeObject.hasGroup("Mapping"));
  // 210 lies in the Lrs range only, 255 in both the Lrs and the Hrs range.
  EXPECT_EQ(valuesOf(*cube), std::vector<double>({Null, Hrs, 7, Null, 128, 8, Null, 64, Lrs, Hrs,
                                                  Hrs, Hrs}));
}


TEST_F(TiffFormatTest, AHeaderClaimingMoreThanTheFileHoldsIsRefusedBeforeDecoding) {
  // 65536 x 65536 pixels (a raster of 16 GiB, 0 in 32-bit arithmetic) in strips of 16 bytes.
  const struct {
    const char *name;
    std::uint32_t compression;
    std::uint32_t offset;
  } cases[] = {
      {"plain.tif", 1, 8},
      {"deflated.tif", 8, 8},
      {"outside.tif", 1, 1000000},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t side = c.offset == 8 ? 65536 : 2;
    const QString path = m_folder.writeFile(
        c.name, tiffWith({{256, side}, {257, side}, {258, 8}, {259, c.compression}, {262, 1},
                          {273, c.offset}, {277, 1}, {278, side}, {279, 16}}));
    expectError([&] { TiffImporter importer{FileName(path)}; }, IException::ProgrammerError,
                QString("The TIFF image [%1] holds too little data for its size of [%2] x [%2] "
                        "pixels").arg(path).arg(side));
  }
}


// libgeotiff reads no keys from a key directory of a version it does not
// know; the file then has no projection rather than ending the program.
TEST_F(TiffFormatTest, AnUnreadableGeoKeyDirectoryGivesNoProjection) {
  // Ten entries; the key directory's four shorts are the 0x7f bytes after them.
  QByteArray bytes = tiffWith({{256, 2}, {257, 2}, {258, 8}, {259, 1}, {262, 1}, {273, 8}, {277, 1},
                               {278, 2}, {279, 4}, {34735, 10 + 12 * 10 + 4}});
  const int keyEntry = 10 + 12 * 9;
  bytes[keyEntry + 2] = 3;  // SHORT
  bytes[keyEntry + 4] = 4;
  const QString path = m_folder.writeFile("keys.tif", bytes);
  TiffImporter importer{FileName(path)};
  EXPECT_EQ(importer.convertProjection().keywords(), 0);
}


TEST_F(TiffFormatTest, AFileThatIsNoTiffIsRefusedByName) {
  const QString path = m_folder.writeFile("bad.tif", "II*\0garbage");
  expectError([&] { TiffImporter importer{FileName(path)}; }, IException::ProgrammerError,
              "Could not open TIFF image [" + path + "]");
}


// An import into its own image file, by any spelling, is refused before the
// cube is made; one that cannot be written whole (a file size limit stands
// for a full disk) takes its cube with it; a FIFO is refused unopened.
TEST_F(TiffFormatTest, ImportsThatWouldDestroyOrLeaveTheirFilesAreRefused) {
  const QString gray = channel("gray.cub", 300, 300, std::vector<double>(90000, 9.0));
  const QString image = exported("tiff", bytes({gray}), "image.cub");
  const QByteArray before = contentsOf(image);
  std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(image));
  const QString error = raisedError([&] { importer->import(FileName(image)); });
  EXPECT_TRUE(error.contains("] is the input file [" + image + "]")) << error.toStdString();
  EXPECT_EQ(contentsOf(image), before);

  const QString full = m_folder.filePath("full.cub");
  {
    std::unique_ptr<ImageImporter> cut = ImageImporter::fromFileName(FileName(image));
    FileSizeLimit limit(70000);
    const QString failure = raisedError([&] { cut->import(FileName(full)); });
    EXPECT_FALSE(failure.isEmpty());
  }
  EXPECT_FALSE(QFile::exists(full));

  const QString fifo = m_folder.filePath("fifo.tif");
  ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
  expectError([&] { ImageImporter::fromFileName(FileName(fifo)); }, IException::IoError,
              "The image file [" + fifo +
                  "] is not a regular file (a FIFO, a device or a folder) and cannot be read as "
                  "one");
}


namespace {
  //! Today's path before strips: the whole image decoded at once, every value one at a time.
  class WholeTiffImporter : public TiffImporter {
    public:
      explicit WholeTiffImporter(const FileName &name) : TiffImporter(name) { useWholeRaster(); }

    protected:
      bool fillLine(Buffer &) const override { return false; }
  };

}


// Read by strips and a line at a time, every pixel of every kind of TIFF
// is what the whole-image decoding gave value by value: strips of one row,
// of seven rows with a short last strip and of all but one row, each
// compression libtiff writes here, grey, RGB in one plane and in three,
// RGBA, 16 bits, a palette, white as zero, and the images decoded whole
// (tiled, bottom-up), imported in their own bands and as grey.
TEST_F(TiffFormatTest, StripsGiveEveryPixelTheWholeImageGave) {
  const PeerResult written = runPython(R"(
import sys, numpy as np
from osgeo import gdal
gdal.UseExceptions()
folder = sys.argv[1]
w, h = 37, 23
rng = np.random.default_rng(5)
def write(name, bands, kind, options, photometric=None):
    d = gdal.GetDriverByName('GTiff').Create(folder + '/' + name, w, h, bands, kind, options)
    top = 255 if kind == gdal.GDT_Byte else 65535
    for b in range(bands):
        d.GetRasterBand(b + 1).WriteArray(rng.integers(0, top + 1, (h, w)))
    if photometric == 'palette':
        table = gdal.ColorTable()
        for i in range(256):
            table.SetColorEntry(i, (i, 255 - i, (i * 7) % 256, 255))
        d.GetRasterBand(1).SetRasterColorTable(table)
    d = None
for rows in ('1', '7', str(h - 1)):
    for compress in ('NONE', 'LZW', 'DEFLATE', 'PACKBITS'):
        write('gray_%s_%s.tif' % (rows, compress), 1, gdal.GDT_Byte,
              ['BLOCKYSIZE=' + rows, 'COMPRESS=' + compress])
    write('rgb_%s.tif' % rows, 3, gdal.GDT_Byte, ['BLOCKYSIZE=' + rows, 'PHOTOMETRIC=RGB'])
    write('planes_%s.tif' % rows, 3, gdal.GDT_Byte,
          ['BLOCKYSIZE=' + rows, 'PHOTOMETRIC=RGB', 'INTERLEAVE=BAND'])
    write('rgba_%s.tif' % rows, 4, gdal.GDT_Byte,
          ['BLOCKYSIZE=' + rows, 'PHOTOMETRIC=RGB', 'ALPHA=YES'])
    write('word_%s.tif' % rows, 1, gdal.GDT_UInt16, ['BLOCKYSIZE=' + rows])
    write('palette_%s.tif' % rows, 1, gdal.GDT_Byte, ['BLOCKYSIZE=' + rows], 'palette')
    write('white_%s.tif' % rows, 1, gdal.GDT_Byte, ['BLOCKYSIZE=' + rows, 'PHOTOMETRIC=MINISWHITE'])
write('tiled.tif', 3, gdal.GDT_Byte, ['TILED=YES', 'BLOCKXSIZE=16', 'BLOCKYSIZE=16'])
)", {m_folder.path()});
  ASSERT_TRUE(written.ok) << written.errors.toStdString();
  QStringList files = QDir(m_folder.path()).entryList({"*.tif"}, QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 3 * 10 + 1);
  int compared = 0;
  for (const QString &name : files) {
    for (int bands : {0, 1}) {
      for (bool ranges : {false, true}) {
        SCOPED_TRACE(name.toStdString() + (bands ? " as grey" : "") +
                     (ranges ? " with special ranges" : ""));
        const QString path = m_folder.filePath(name);
        std::unique_ptr<ImageImporter> strips = ImageImporter::fromFileName(FileName(path));
        WholeTiffImporter whole{FileName(path)};
        const QString number = QString::number(compared);
        const std::vector<double> read =
            importedBy(*strips, m_folder.filePath("s" + number + ".cub"), bands, ranges);
        ASSERT_EQ(read.size(), size_t(37 * 23 * (bands ? 1 : whole.bands())));
        EXPECT_EQ(read,
                  importedBy(whole, m_folder.filePath("w" + number + ".cub"), bands, ranges));
        compared++;
      }
    }
  }
  EXPECT_EQ(compared, 124);
}


namespace {
  //! The resident kilobytes of this process's mappings of a file, from /proc/self/smaps.
  qint64 residentKilobytesOfMapping(const QString &path) {
    QFile smaps("/proc/self/smaps");
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    qint64 kilobytes = 0;
    bool inside = false;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
      const QList<QByteArray> fields = line.simplified().split(' ');
      // A mapping's first line: its addresses, permissions, offset, device, inode and file.
      if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
        inside = fields.size() >= 6 && QString::fromLocal8Bit(fields.mid(5).join(' ')) == path;
      }
      else if (inside && fields.size() >= 2 && fields[0] == "Rss:") {
        kilobytes += fields[1].toLongLong();
      }
    }
    return kilobytes;
  }
}


// The striped import hands back the pages of the file that it has decoded:
// after a 27 MB image of one-row strips at most a few spans of 2 MiB of it
// stay resident in the process, where the whole file stayed before.
TEST_F(TiffFormatTest, AStripedImportKeepsLittleOfTheFileResident) {
  const PeerResult written = runPython(R"(
import sys, numpy as np
from osgeo import gdal
side = 3072
d = gdal.GetDriverByName('GTiff').Create(sys.argv[1], side, side, 3, gdal.GDT_Byte,
                                          ['BLOCKYSIZE=1', 'PHOTOMETRIC=RGB'])
ramp = (np.arange(side)[None, :] + np.arange(side)[:, None]) % 256
for b in range(3):
    d.GetRasterBand(b + 1).WriteArray(ramp)
d = None
)", {m_folder.filePath("big.tif")});
  ASSERT_TRUE(written.ok) << written.errors.toStdString();
  const QString image = m_folder.filePath("big.tif");
  std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(image));
  importer->import(FileName(m_folder.filePath("big.cub")));
  const qint64 resident = residentKilobytesOfMapping(image);
  ASSERT_GE(resident, 0);
  EXPECT_LE(resident, 6 * 1024) << "of a file of " << QFile(image).size() / 1024 << " KiB";
}
