#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <QFile>
#include <QStringList>

#include "ErrorExpectations.h"
#include "IException.h"
#include "JP2Decoder.h"
#include "JP2Encoder.h"
#include "JP2Error.h"
#include "PeerTool.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! An image of samples x lines x bands held band after band, as OpenJPEG's raw files are.
  struct Image {
    int samples, lines, bands, bits;
    bool isSigned;
    std::vector<int> values;

    int at(int s, int l, int b) const {
      return values[(size_t(b) * lines + l) * samples + s];
    }

    //! The raw file of the image, two bytes a sample above 8 bits, in the byte order.
    QByteArray raw(bool bigEndian) const {
      QByteArray bytes;
      for (int v : values) {
        if (bits <= 8) {
          bytes += char(v);
        }
        else {
          const std::uint16_t word = std::uint16_t(v);
          bytes += char(bigEndian ? word >> 8 : word & 0xFF);
          bytes += char(bigEndian ? word & 0xFF : word >> 8);
        }
      }
      return bytes;
    }

    QString rawFormat() const {
      return QString("%1,%2,%3,%4,%5")
          .arg(samples).arg(lines).arg(bands).arg(bits).arg(isSigned ? "s" : "u");
    }
  };

  Image pattern(int samples, int lines, int bands, int bits, bool isSigned) {
    Image image{samples, lines, bands, bits, isSigned, {}};
    const int range = 1 << bits;
    for (int b = 0; b < bands; b++)
      for (int l = 0; l < lines; l++)
        for (int s = 0; s < samples; s++) {
          const int v = int((s * 7919LL + l * 104729LL + b * 15485863LL + s * l * 31LL) % range);
          image.values.push_back(isSigned ? v - range / 2 : v);
        }
    return image;
  }

  //! Every line of the file through the decoder, band after band.
  template <typename Sample>
  std::vector<int> decodeAll(JP2Decoder &decoder) {
    std::vector<std::vector<Sample>> lines(decoder.BandCount(),
                                           std::vector<Sample>(decoder.SampleCount()));
    std::vector<Sample *> pointers;
    for (auto &line : lines) pointers.push_back(line.data());
    std::vector<int> values(size_t(decoder.SampleCount()) * decoder.LineCount() *
                            decoder.BandCount());
    for (int l = 0; l < decoder.LineCount(); l++) {
      decoder.Read(pointers.data());
      for (int b = 0; b < decoder.BandCount(); b++)
        for (int s = 0; s < decoder.SampleCount(); s++) {
          const Sample v = lines[b][s];
          values[(size_t(b) * decoder.LineCount() + l) * decoder.SampleCount() + s] =
              decoder.IsSigned() ? int(v) : int(std::make_unsigned_t<Sample>(v));
        }
    }
    return values;
  }

  //! Writes the image through the encoder, line after line.
  template <typename Sample>
  void encode(JP2Encoder &encoder, const Image &image) {
    std::vector<std::vector<Sample>> lines(image.bands, std::vector<Sample>(image.samples));
    std::vector<Sample *> pointers;
    for (auto &line : lines) pointers.push_back(line.data());
    encoder.OpenFile();
    for (int l = 0; l < image.lines; l++) {
      for (int b = 0; b < image.bands; b++)
        for (int s = 0; s < image.samples; s++) lines[b][s] = Sample(image.at(s, l, b));
      encoder.Write(pointers.data());
    }
  }

  std::vector<int> rawValues(const QByteArray &bytes, const Image &like) {
    std::vector<int> values;
    for (int i = 0; i < int(like.values.size()); i++) {
      if (like.bits <= 8) {
        values.push_back(static_cast<unsigned char>(bytes[i]));
        continue;
      }
      const std::uint16_t word = std::uint16_t(static_cast<unsigned char>(bytes[2 * i]) |
                                               static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
      values.push_back(like.isSigned ? int(std::int16_t(word)) : int(word));
    }
    return values;
  }

  /**
   * The files OpenJPEG's own compressor writes for these tests: losslessly
   * coded images of every kind the decoder serves, and some it refuses.
   */
  struct PeerFile {
    const char *name;
    Image image;
    QStringList options;
  };

  std::vector<PeerFile> peerFiles() {
    return {
      {"gray8.jp2", pattern(100, 200, 1, 8, false), {}},
      {"tiled16.jp2", pattern(70, 90, 3, 16, false), {"-t", "32,32"}},
      {"signed12.jp2", pattern(40, 30, 1, 12, true), {"-n", "3"}},
      {"gray8.j2k", pattern(100, 200, 1, 8, false), {}},
    };
  }

  class JP2CodecTest : public ::testing::Test {
    protected:
      static void SetUpTestSuite() {
        peers.reset(new TemporaryFolder);
        for (const PeerFile &file : peerFiles()) {
          const QString raw = peers->writeFile(QString(file.name) + ".raw", file.image.raw(true));
          compress(QStringList{"-i", raw, "-o", peers->filePath(file.name), "-F",
                               file.image.rawFormat()} + file.options);
        }
        // A third component of half the size, and samples deeper than 16 bits.
        peers->writeFile("sub.raw", QByteArray(2 * 64 * 64 + 32 * 32, '\x11'));
        compress({"-i", peers->filePath("sub.raw"), "-o", peers->filePath("sub.jp2"), "-F",
                  "64,64,3,8,u@1x1:1x1:2x2"});
        peers->writeFile("deep.pgx", "PG ML + 20 8 8\n" + QByteArray(8 * 8 * 4, '\x01'));
        compress({"-i", peers->filePath("deep.pgx"), "-o", peers->filePath("deep.jp2"), "-n", "2"});
      }

      static void compress(const QStringList &arguments) {
        const PeerResult result = runPeer("opj_compress", arguments);
        ASSERT_TRUE(result.ok) << result.output.toStdString() << result.errors.toStdString();
      }

      static void TearDownTestSuite() {
        peers.reset();
      }

      //! What opj_decompress reads from a file, as raw little-endian samples band after band.
      QByteArray decompressed(const QString &path) {
        const QString out = folder.filePath("decompressed.rawl");
        QFile::remove(out);
        const PeerResult result = runPeer("opj_decompress", {"-i", path, "-o", out});
        EXPECT_TRUE(result.ok) << result.errors.toStdString();
        return contentsOf(out);
      }

      static std::unique_ptr<TemporaryFolder> peers;
      TemporaryFolder folder;
  };

  std::unique_ptr<TemporaryFolder> JP2CodecTest::peers;
}


// Files OpenJPEG's compressor wrote decode exactly, line by line, also when
// the decoder holds only a few rows at a time (strips of 64 rows here) and
// when the file is tiled.
TEST_F(JP2CodecTest, FilesTheCompressorWroteDecodeExactly) {
  for (const PeerFile &file : peerFiles()) {
    if (QString(file.name).endsWith(".j2k")) continue;
    for (qint64 strip : {qint64(64 * 100 * 4), JP2Decoder::defaultStripBytes}) {
      SCOPED_TRACE(std::string(file.name) + " strip " + std::to_string(strip));
      JP2Decoder decoder(peers->filePath(file.name), strip);
      decoder.OpenFile();
      decoder.OpenFile();
      EXPECT_EQ(decoder.SampleCount(), file.image.samples);
      EXPECT_EQ(decoder.LineCount(), file.image.lines);
      EXPECT_EQ(decoder.BandCount(), file.image.bands);
      EXPECT_EQ(decoder.BitDepth(), file.image.bits);
      EXPECT_EQ(decoder.IsSigned(), file.image.isSigned);
      EXPECT_EQ(decoder.PixelBytes(), file.image.bits <= 8 ? 1 : 2);
      const std::vector<int> values = file.image.bits <= 8 ? decodeAll<unsigned char>(decoder)
                                                           : decodeAll<short>(decoder);
      EXPECT_EQ(values, file.image.values);
    }
  }
  JP2Decoder signed12(peers->filePath("signed12.jp2"));
  signed12.OpenFile();
  EXPECT_EQ(signed12.ResolutionLevelCount(), 3);
  EXPECT_TRUE(JP2Decoder::IsJP2(peers->filePath("gray8.jp2")));
}


TEST_F(JP2CodecTest, FilesTheDecoderRefuses) {
  const QString notJp2 = folder.writeFile("text.jp2", "not a JPEG 2000 file at all");
  struct Case {
    QString path;
    QString message;
  };
  const Case cases[] = {
    {notJp2, "Unable to open the decoder because the source file does not have valid JP2 "
             "format content [" + notJp2 + "]"},
    // A bare codestream has no JP2 boxes.
    {peers->filePath("gray8.j2k"), "Unable to open the decoder because the source file does "
                                   "not have valid JP2 format content [" +
                                       peers->filePath("gray8.j2k") + "]"},
    {peers->filePath("deep.jp2"),
     "The source file has unsupported pixel type [" + peers->filePath("deep.jp2") + "]"},
    {peers->filePath("sub.jp2"), "The source file does not have bands with matching characteristics"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    JP2Decoder decoder(c.path);
    expectError([&] { decoder.OpenFile(); }, IException::UserError, c.message);
  }
  EXPECT_FALSE(JP2Decoder::IsJP2(notJp2));
  EXPECT_FALSE(JP2Decoder::IsJP2(peers->filePath("gray8.j2k")));
  EXPECT_FALSE(JP2Decoder::IsJP2(folder.filePath("missing.jp2")));
}


// The codec's messages are collected by the decoder's own sink and raised
// after the codec returns; one decoder's failure leaves another untouched,
// and a file cut short fails instead of decoding to zeros.
TEST_F(JP2CodecTest, CodecErrorsComeFromTheFailingCallOnly) {
  QByteArray bytes = contentsOf(peers->filePath("gray8.jp2"));
  bytes.truncate(bytes.size() * 2 / 3);
  const QString cut = folder.writeFile("cut.jp2", bytes);
  JP2Decoder whole(peers->filePath("gray8.jp2"));
  JP2Decoder broken(cut);
  whole.OpenFile();
  broken.OpenFile();
  std::vector<unsigned char> line(100);
  unsigned char *lines[] = {line.data()};
  try {
    broken.Read(lines);
    ADD_FAILURE() << "a file cut short decoded";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::UserError);
    EXPECT_FALSE(e.toString(false).isEmpty());
  }
  EXPECT_EQ(decodeAll<unsigned char>(whole), peerFiles()[0].image.values);

  JP2Error sink;
  sink.put_text("first ");
  sink.put_text("part");
  sink.add_text("second line");
  expectError([&] { sink.flush(true); }, IException::UserError, "first part\nsecond line");
  sink.add_text("later");
  expectError([&] { sink.flush(false); }, IException::UserError, "later");
}


// The encoder's files decode exactly through OpenJPEG's own decompressor,
// and are complete once the last line is written, before the encoder goes.
TEST_F(JP2CodecTest, EncodedFilesDecodeExactlyThroughTheDecompressor) {
  struct Case {
    Image image;
    PixelType type;
  };
  const Case cases[] = {{pattern(100, 70, 1, 8, false), UnsignedByte},
                        {pattern(66, 80, 3, 16, false), UnsignedWord},
                        {pattern(90, 65, 2, 16, true), SignedWord}};
  for (const Case &c : cases) {
    SCOPED_TRACE(pixelTypeText(c.type).toStdString());
    const QString path = folder.filePath("ours.jp2");
    JP2Encoder encoder(path, c.image.samples, c.image.lines, c.image.bands, c.type);
    if (c.type == UnsignedByte) {
      encode<unsigned char>(encoder, c.image);
    }
    else {
      encode<short>(encoder, c.image);
    }
    EXPECT_EQ(rawValues(decompressed(path), c.image), c.image.values);
    JP2Decoder decoder(path);
    decoder.OpenFile();
    EXPECT_EQ(c.image.bits <= 8 ? decodeAll<unsigned char>(decoder) : decodeAll<short>(decoder),
              c.image.values);
  }
}


// Lossless coding with the fixed parameters: reversible 5/3 wavelet, PCRL,
// one layer, 64 x 64 code-blocks, 256 x 256 precincts, as many levels as
// halve the smaller side while it is above 64.
TEST_F(JP2CodecTest, EncoderCodesWithItsFixedParameters) {
  struct Case {
    unsigned int samples, lines;
    int levels;
  };
  const Case cases[] = {{64, 64, 1}, {65, 65, 2}, {300, 130, 3}, {1000, 2000, 5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.samples) + " x " + std::to_string(c.lines));
    JP2Encoder encoder(folder.filePath("levels.jp2"), c.samples, c.lines, 1, UnsignedByte);
    EXPECT_EQ(encoder.ResolutionLevels(), c.levels);
  }
  const Image image = pattern(300, 130, 1, 8, false);
  JP2Encoder encoder(folder.filePath("dumped.jp2"), 300, 130, 1, UnsignedByte);
  encode<unsigned char>(encoder, image);
  const PeerResult dump = runPeer("opj_dump", {"-i", folder.filePath("dumped.jp2")});
  ASSERT_TRUE(dump.ok) << dump.errors.toStdString();
  const QString text = QString::fromLatin1(dump.output).simplified();
  // Precincts are given as powers of two; 0xff55 is the tile-part length index.
  for (const char *expected : {"prg=0x3", "numlayers=1", "numresolutions=3", "cblkw=2^6",
                               "cblkh=2^6", "qmfbid=1", "preccintsize (w,h)=(8,8) (8,8) (8,8) ",
                               "tdx=300, tdy=130", "tw=1, th=1", "type=0xff55"}) {
    EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
  }
}


TEST_F(JP2CodecTest, EncoderRefusesWhatItCannotCode) {
  for (auto size : {std::vector<unsigned int>{0, 5, 1}, {5, 0, 1}, {5, 5, 0}}) {
    expectError([&] { JP2Encoder(folder.filePath("x.jp2"), size[0], size[1], size[2], UnsignedByte); },
                IException::ProgrammerError,
                "Invalid sample/line/band dimensions specified for output file");
  }
  for (PixelType type : {Real, Double, SignedByte, UnsignedInteger}) {
    expectError([&] { JP2Encoder(folder.filePath("x.jp2"), 5, 5, 1, type); },
                IException::ProgrammerError, "Invalid pixel type specified for output file");
  }
  JP2Encoder encoder(folder.filePath("gone/x.jp2"), 5, 5, 1, UnsignedByte);
  expectError([&] { encoder.OpenFile(); }, IException::IoError,
              "Unable to create the JPEG 2000 file [" + folder.filePath("gone/x.jp2") + "]");
}


// An image short of lines is no product: Close says so and the file goes;
// an encoder destroyed before its last line removes its file as well.
TEST_F(JP2CodecTest, AnImageShortOfLinesLeavesNoFile) {
  std::vector<unsigned char> line(5, 7);
  unsigned char *lines[] = {line.data()};
  const QString closed = folder.filePath("closed.jp2");
  {
    JP2Encoder encoder(closed, 5, 3, 1, UnsignedByte);
    encoder.OpenFile();
    encoder.Write(lines);
    expectError([&] { encoder.Close(); }, IException::ProgrammerError,
                "The JPEG 2000 file [" + closed +
                    "] was closed after [1] of its [3] lines; an image short of lines is not "
                    "written");
    EXPECT_FALSE(QFile::exists(closed));
  }
  const QString destroyed = folder.filePath("destroyed.jp2");
  {
    JP2Encoder encoder(destroyed, 5, 3, 1, UnsignedByte);
    encoder.OpenFile();
    encoder.Write(lines);
    EXPECT_TRUE(QFile::exists(destroyed));
  }
  EXPECT_FALSE(QFile::exists(destroyed));

  // A whole image stays, closed or not.
  const QString whole = folder.filePath("whole.jp2");
  JP2Encoder encoder(whole, 5, 3, 1, UnsignedByte);
  encoder.OpenFile();
  for (int l = 0; l < 3; l++) encoder.Write(lines);
  encoder.Close();
  EXPECT_TRUE(JP2Decoder::IsJP2(whole));
}
