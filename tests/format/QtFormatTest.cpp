/*
 * Small cubes go out through QtExporter and come back through QtImporter, and the pixels are
 * checked at both ends. The fixture's helpers carry the path: channel makes a one-band cube, bytes
 * or description wraps the cubes for an export, exported writes the image and imported reads it
 * back as doubles. Python's imaging library is the independent peer, reading what was exported and
 * making images to import, so that a fault shared by exporter and importer still shows. The
 * remaining tests cover refusals, which are checked by error type and full message.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QStringList>

#include <string>
#include <vector>

#include "ErrorExpectations.h"
#include "ImageFormatFixture.h"
#include "PeerTool.h"
#include "QtExporter.h"
#include "QtImporter.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using QtFormatTest = ImageFormatFixture;

  //! The size check, reachable without making an image of that size.
  class SizeCheckedExporter : public QtExporter {
    public:
      SizeCheckedExporter() : QtExporter("png") {}
      using QtExporter::checkDataSize;
  };
}


// The two readers order values differently: imported gives band after band, pilPixels gives whole
// pixels. The first samples 1, 2 and 3 of red, green and blue are therefore entries 0, 3 and 6 of
// the import but the single tuple (1, 2, 3) for the peer.
TEST_F(QtFormatTest, LosslessFormatsGiveThePixelsBack) {
  const QString red = channel("r.cub", 3, 1, {1, 100, 255});
  const QString green = channel("g.cub", 3, 1, {2, 200, 254});
  const QString blue = channel("b.cub", 3, 1, {3, 50, 253});
  const QString alpha = channel("a.cub", 3, 1, {255, 128, 1});
  for (const char *format : {"png", "bmp"}) {
    SCOPED_TRACE(format);
    const QString ext = QString(".") + format;
    const QString gray = exported(format, bytes({red}), "gray" + ext);
    EXPECT_EQ(imported(gray), std::vector<double>({1, 100, 255}));
    EXPECT_EQ(pilPixels(gray, "L"), "[1, 100, 255]");
    const QString rgb = exported(format, bytes({red, green, blue}), "rgb" + ext);
    EXPECT_EQ(imported(rgb), std::vector<double>({1, 100, 255, 2, 200, 254, 3, 50, 253}));
    EXPECT_EQ(pilPixels(rgb, "RGB"), "[(1, 2, 3), (100, 200, 50), (255, 254, 253)]");
  }
  // Alpha goes last in the channel list and is tried with PNG alone, outside the loop over both
  // formats. The import returns it as a fourth band.
  const QString rgba = exported("png", bytes({red, green, blue, alpha}), "rgba.png");
  EXPECT_EQ(pilPixels(rgba, "RGBA"), "[(1, 2, 3, 255), (100, 200, 50, 128), (255, 254, 253, 1)]");
  EXPECT_EQ(imported(rgba), std::vector<double>({1, 100, 255, 2, 200, 254, 3, 50, 253, 255, 128,
                                                 1}));
}


// JPEG is lossy, so even a flat 8 by 8 image at quality 100 is compared within one grey level
// instead of exactly.
TEST_F(QtFormatTest, JpegKeepsThePixelsCloseAtFullQuality) {
  const QString gray = channel("g.cub", 8, 8, std::vector<double>(64, 120.0));
  const QString path = exported("jpeg", bytes({gray}), "gray.jpg", "none", 100);
  for (double value : imported(path)) EXPECT_NEAR(value, 120.0, 1.0);
}


TEST_F(QtFormatTest, ImportOfPeerImagesChoosesTheBands) {
  const QString gray = pilImage("gray.png", "L", 3, 1, "[0, 7, 255]");
  std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(gray));
  // The factory returns the base type, so the cast is what proves that it picked the Qt importer
  // for a PNG.
  EXPECT_NE(dynamic_cast<QtImporter *>(importer.get()), nullptr);
  EXPECT_EQ(importer->bands(), 1);
  EXPECT_EQ(imported(gray), std::vector<double>({0, 7, 255}));

  const QString rgba = pilImage("rgba.png", "RGBA", 1, 1, "[(10, 20, 30, 40)]");
  EXPECT_EQ(imported(rgba), std::vector<double>({10, 20, 30, 40}));

  // One band of colour weighs green most here: (11 R + 16 G + 5 B) >> 5, so
  // (1100 + 3200 + 250) >> 5 = 142 where the TIFF importer gives 90.
  const QString rgb = pilImage("rgb.png", "RGB", 2, 1, "[(100, 200, 50), (1, 2, 3)]");
  // The second argument asks for one band. The shift drops the fraction: the pixel (1, 2, 3) gives
  // 11 + 32 + 15 = 58, and 58 >> 5 = 1.
  EXPECT_EQ(imported(rgb, 1), std::vector<double>({142, 1}));
}


TEST_F(QtFormatTest, OnlyEightBitDataOfTheSettersOwnChannelCountAreTaken) {
  const QString a = channel("a.cub", 2, 1, {1, 2});
  ExportDescription words = description(UnsignedWord, {a}, 1, 65535);
  QtExporter png("png");
  // The pixel type is refused in the setter itself, before an output file is named.
  expectError([&] { png.setGrayscale(words); }, IException::UnclassifiedError,
              "Invalid pixel type. The Qt exporter for file type [png] requires an unsigned "
              "byte (i.e. 8BIT) output.");

  ExportDescription one = bytes({a});
  // Byte data passes the type check, so here the channel count alone causes the failure.
  QtExporter mismatched("png");
  expectError([&] { mismatched.setRgb(one); }, IException::ProgrammerError,
              "A RGB export needs [3] channels, not [1]");
}


TEST_F(QtFormatTest, ImagesBeyondTwoGibibytesAreRefusedBeforeTheyAreMade) {
  SizeCheckedExporter exporter;
  // 46340 squared is 2147395600, just under 2^31 = 2147483648, while 46341 squared would exceed
  // it. The refused size is 30000 * 30000 * 3 = 2700000000 bytes, which divided by 2^30 gives the
  // 2.51 GB of the message.
  EXPECT_NO_THROW(exporter.checkDataSize(46340, 46340, 1));
  expectError([&] { exporter.checkDataSize(30000, 30000, 3); }, IException::UserError,
              "Cube exceeds max size of 2GB. Qimage cannot support that much raw data. Your "
              "cube is 2.5145709514618 GB.");
}


TEST_F(QtFormatTest, FormatsNameTheirExtensions) {
  const struct {
    const char *format;
    const char *extension;
  } cases[] = {{"png", "png"}, {"jpeg", "jpg"}, {"bmp", "bmp"}, {"ppm", ""}};
  // A format without an extension of its own, ppm here, gives an empty string and no error.
  for (const auto &c : cases) EXPECT_EQ(QtExporter(c.format).extension(), c.extension);
}


TEST_F(QtFormatTest, AFileNoReaderKnowsIsRefused) {
  const QString text = m_folder.writeFile("notes.txt", "not an image at all\n");
  expectError([&] { ImageImporter::fromFileName(FileName(text)); }, IException::ProgrammerError,
              "Cannot determine image format for [" + text + "]");
  // The factory and the importer's constructor refuse the same file with different error types.
  // The braces matter: with parentheses the statement would declare a function and construct
  // nothing.
  expectError([&] { QtImporter importer{FileName(text)}; }, IException::UserError,
              "The file [" + text + "] does not contain a recognized image format");
}


// A PNG colour image is filled as red, green and blue bytes, the other
// formats as 32-bit words: the PNG of every width around the vector
// groups of the line clamp, with values on, between and beyond the stretch's
// ends and the special pixels, holds the pixels of the BMP written the
// word way from the same channels, and its bytes are those Qt writes from
// that image held as words.
TEST_F(QtFormatTest, PngColourLinesGiveTheFileOfTheWordImage) {
  // The stretch runs from 10 to 200, so 9.5 and 200.5 lie just outside it and 10.01 and 199.99
  // just inside.
  const double pool[] = {Null, 10.0, 200.0, 9.5, 200.5, 57.25, -3.0, 900.0, Lrs, His, Hrs,
                         Lis,  0.0,  105.6, 199.99, 10.01};
  const int poolSize = int(sizeof(pool) / sizeof(pool[0]));
  for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
    SCOPED_TRACE("width " + std::to_string(width));
    std::vector<QString> channels;
    for (int c = 0; c < 3; c++) {
      std::vector<double> values;
      // The step of 5 shares no factor with the 16 pool entries, so a channel visits each entry
      // before repeating one, and from width 8 on it holds them all. The other terms shift the
      // start by channel and width: at width 1, red gets entries 1 and 6 (10.0 and -3.0), green
      // entries 4 and 9 (200.5 and His).
      for (int i = 0; i < 2 * width; i++) values.push_back(pool[(i * 5 + c * 3 + width) % poolSize]);
      channels.push_back(channel(QString("c%1-%2.cub").arg(c).arg(width), width, 2, values));
    }
    const QString name = QString("w%1").arg(width);
    const QString png = exported("png", description(UnsignedByte, channels, 10.0, 200.0),
                                 name + ".png");
    const QString bmp = exported("bmp", description(UnsignedByte, channels, 10.0, 200.0),
                                 name + ".bmp");
    // QImage equality also compares the pixel format, so both images are brought to RGB32 first.
    const QImage words = QImage(bmp).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(words.size(), QSize(width, 2));
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), words);
    const QString reference = m_folder.filePath(name + "-words.png");
    // Qt's PNG writer derives its compression from the quality, so the byte comparison below also
    // depends on the exporter saving with matching compression.
    ASSERT_TRUE(words.save(reference, "png", 100));
    QFile ours(png), theirs(reference);
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly) && theirs.open(QIODevice::ReadOnly));
    EXPECT_EQ(ours.readAll(), theirs.readAll());
  }
}
