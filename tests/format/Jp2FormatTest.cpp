/*
 * Round-trips small cubes through JPEG 2000 export and import, and uses OpenJPEG's command line
 * tools as a second opinion, since a mistake shared by the exporter and the importer would cancel
 * out in a round trip. The exporter's headers are checked with opj_dump, and the importer reads a
 * file that opj_compress made. The last test covers files that must be refused.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "ErrorExpectations.h"
#include "ImageFormatFixture.h"
#include "JP2Encoder.h"
#include "JP2Importer.h"
#include "PeerTool.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class Jp2FormatTest : public ImageFormatFixture {
    protected:
      //! What opj_dump prints of the file's header.
      QString dump(const QString &path) {
        const PeerResult result = runPeer("opj_dump", {"-i", path});
        // EXPECT does not return, so after a failed run the caller still gets whatever was
        // printed.
        EXPECT_TRUE(result.ok) << result.errors.toStdString();
        return QString::fromLatin1(result.output);
      }

      //! A lossless JP2 file of one resolution level that opj_compress writes from a PPM.
      QString peerJp2(const QString &name, const QByteArray &netpbm) {
        const QString source = m_folder.writeFile(name + ".ppm", netpbm);
        const QString path = m_folder.filePath(name + ".jp2");
        // No rate is given, and opj_compress is lossless by default, so a test may compare exact
        // pixel values.
        const PeerResult result = runPeer("opj_compress", {"-i", source, "-o", path, "-n", "1"});
        EXPECT_TRUE(result.ok) << result.errors.toStdString();
        return path;
      }
  };
}


TEST_F(Jp2FormatTest, EveryOutputTypeComesBackExactly) {
  const struct {
    const char *name;
    PixelType type;
    // The values of each case include both ends of its range.
    double minimum;
    double maximum;
    std::vector<double> values;
  } cases[] = {
      {"bytes", UnsignedByte, 1, 255, {1, 2, 128, 255, 77, 3}},
      {"words", UnsignedWord, 1, 65535, {1, 40000, 65535, 32768, 2, 300}},
      {"signed", SignedWord, -32767, 32767, {-32767, -1, 0, 32767, 5, -300}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString a = channel(QString(c.name) + "a.cub", 3, 2, c.values);
    // The middle band differs from its neighbours, so band order shows: the bytes case must begin
    // 1, 2, 128, whereas pixel-interleaved values would begin 1, 3, 1.
    std::vector<double> reversed(c.values.rbegin(), c.values.rend());
    const QString b = channel(QString(c.name) + "b.cub", 3, 2, reversed);
    const QString path =
        exported("jp2", description(c.type, {a, b, a}, c.minimum, c.maximum), "out.jp2");
    std::vector<double> expected = c.values;
    expected.insert(expected.end(), reversed.begin(), reversed.end());
    expected.insert(expected.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(imported(path), expected);
  }
}


TEST_F(Jp2FormatTest, OpjDumpSeesTheComponentsAndTheColourSpaceIsDeclared) {
  const QString a = channel("a.cub", 5, 4, std::vector<double>(20, 9.0));
  const struct {
    const char *name;
    ExportDescription desc;
    QStringList present;
    // Enumerated colour space of the JP2 standard: 16 is sRGB, 17 greyscale.
    int colourSpace;
  } cases[] = {
      {"gray", bytes({a}), {"numcomps=1", "x1=5, y1=4", "prec=8", "sgnd=0", "numresolutions=1"},
       17},
      {"rgba", bytes({a, a, a, a}), {"numcomps=4", "prec=8"}, 16},
      {"signed", description(SignedWord, {a}, -32767, 32767), {"prec=16", "sgnd=1"}, 17},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = exported("JP2", c.desc, QString(c.name) + ".jp2");
    const QString text = dump(path);
    for (const QString &line : c.present) EXPECT_TRUE(text.contains(line)) << text.toStdString();
    // The colour box: enumerated method, no precedence or approximation, then the space.
    const QByteArray colour = QByteArray("colr\x01\x00\x00\x00\x00\x00", 10) +
                              char(c.colourSpace);
    // The length of 10 keeps the zero bytes, which would otherwise end the literal. The space is a
    // big-endian 32-bit number: its three high bytes are in the literal and the char adds the
    // lowest.
    EXPECT_TRUE(contentsOf(path).contains(colour));
  }
}


TEST_F(Jp2FormatTest, ImportOfAPeersFileGivesItsComponents) {
  // Two by one pixels of colour: (100, 200, 50) and (1, 2, 3).
  const QByteArray ppm = QByteArray("P6\n2 1\n255\n") + QByteArray("\x64\xc8\x32\x01\x02\x03", 6);
  // The PPM interleaves colours, but a cube is read band after band: 100, 1, then 200, 2, then 50,
  // 3. For one band, 2900 / 32 = 90.625 gives 90, so the fraction is dropped, not rounded.
  const QString path = peerJp2("rgb", ppm);
  EXPECT_EQ(imported(path), std::vector<double>({100, 1, 200, 2, 50, 3}));
  // One band of colour is (11 R + 5 G + 16 B) / 32, as the TIFF importer makes it.
  EXPECT_EQ(imported(path, 1), std::vector<double>({90, 2}));

  std::unique_ptr<ImageImporter> importer = ImageImporter::fromFileName(FileName(path));
  EXPECT_NE(dynamic_cast<JP2Importer *>(importer.get()), nullptr);
  // The count must be accepted here and refused only by import; an exception from this call would
  // escape expectError.
  importer->setBands(4);
  expectError([&] { importer->import(FileName(m_folder.filePath("four.cub"))); },
              IException::ProgrammerError,
              "Cannot import [4] bands from the JPEG 2000 file [" + path + "] of [3] components");
}


TEST_F(Jp2FormatTest, FilesThatCannotBecomeACubeAreRefusedAsJpeg2000) {
  // Two components decode, but no cube has two bands: the band count's own error is replaced.
  const QString two = m_folder.filePath("two.jp2");
  {
    // The inner scope destroys the encoder before the importer opens its file.
    JP2Encoder encoder(two, 2, 1, 2, UnsignedByte);
    encoder.OpenFile();
    std::vector<unsigned char> first = {1, 2};
    std::vector<unsigned char> second = {3, 4};
    // One pointer per component, each to a line of two samples.
    unsigned char *lines[] = {first.data(), second.data()};
    encoder.Write(lines);
  }
  // Just the 12-byte signature box, with no image after it. The length is explicit because the
  // first byte is zero.
  const QString bad = m_folder.writeFile("bad.jp2", QByteArray("\0\0\0\x0cjP  \r\n\x87\n", 12));
  for (const QString &path : {two, bad}) {
    // The constructor itself must throw, before any import is asked for.
    expectError([&] { JP2Importer importer{FileName(path)}; }, IException::ProgrammerError,
                "The file [" + path + "] cannot be opened as a JPEG 2000 file");
  }
}
