#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Buffer.h"
#include "ErrorExpectations.h"
#include "FileSizeLimit.h"
#include "ImageFormatFixture.h"
#include "InterruptSignals.h"
#include "JP2Exporter.h"
#include "ProcessExport.h"
#include "PausedChild.h"
#include "PvlKeyword.h"
#include "SignalAfterRename.h"
#include "SpecialPixel.h"
#include "StreamExporter.h"
#include "TiffExporter.h"
#include "../projection/ProjectionPlugins.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A streamed exporter that records its calls: each setBuffer as
   * "sample,channel=value" and each writeLine as "line n".
   */
  class RecordingExporter : public StreamExporter {
    public:
      RecordingExporter() { setExtension("rec"); }

      mutable std::vector<std::string> calls;

    protected:
      void createBuffer() override { calls.push_back("buffer"); }
      void setBuffer(int sample, int channel, int value) const override {
        calls.push_back(std::to_string(sample) + "," + std::to_string(channel) + "=" +
                        std::to_string(value));
      }
      void writeLine(int line) const override { calls.push_back("line " + std::to_string(line)); }
  };

  class ImageExporterTest : public ImageFormatFixture {
    protected:
      void SetUp() override { installProjectionPlugins(); }
  };

  const char *const World = "1000.000000\n0.000000\n0.000000\n-1000.000000\n-4500.000000\n"
                            "2500.000000\n";
}


TEST_F(ImageExporterTest, OnlyAPreparedExporterOfOneThreeOrFourChannelsWrites) {
  const QString a = channel("a.cub", 2, 1, {1, 2});
  ExportDescription two = bytes({a, a});
  RecordingExporter exporter;
  expectError([&] { exporter.setRgb(two); }, IException::ProgrammerError,
              "Cannot export an image with [2] channels");
  // Unprepared it has no writer to call; written once, its channel cubes are closed.
  RecordingExporter unprepared;
  ExportDescription one = bytes({a});
  RecordingExporter written;
  written.setGrayscale(one);
  written.write(FileName(m_folder.filePath("first")));
  for (RecordingExporter *exporter : {&unprepared, &written}) {
    expectError([&] { exporter->write(FileName(m_folder.filePath("out"))); },
                IException::ProgrammerError,
                "An image exporter writes once, after one of its channel setters");
  }
}


TEST_F(ImageExporterTest, OutputValuesAreClampedThenTruncated) {
  ExportDescription desc = bytes({channel("a.cub", 1, 1, {1})});
  RecordingExporter exporter;
  exporter.setGrayscale(desc);
  const struct {
    double stretched;
    int output;
  } cases[] = {{300.7, 255}, {255.9, 255}, {127.99, 127}, {0.5, 0}, {-0.5, 0}, {-5, 0}};
  for (const auto &c : cases) EXPECT_EQ(exporter.outputPixelValue(c.stretched), c.output)
      << c.stretched;

  ExportDescription words = description(SignedWord, {channel("b.cub", 1, 1, {1})}, 0, 1);
  RecordingExporter signedExporter;
  signedExporter.setGrayscale(words);
  EXPECT_EQ(signedExporter.outputPixelValue(-40000.0), -32768);
  EXPECT_EQ(signedExporter.outputPixelValue(-7.9), -7);
  EXPECT_EQ(signedExporter.outputPixelValue(40000.0), 32767);
}


TEST_F(ImageExporterTest, StreamedLinesPutEveryChannelOfASampleInOrder) {
  std::vector<QString> channels;
  for (int c = 0; c < 4; c++) {
    channels.push_back(channel("c" + QString::number(c) + ".cub", 2, 2,
                               {10.0 + c, 20.0 + c, 30.0 + c, 40.0 + c}));
  }
  ExportDescription desc = bytes(channels);
  RecordingExporter exporter;
  exporter.setRgba(desc);
  exporter.write(FileName(m_folder.filePath("out")));
  const std::vector<std::string> expected = {
      "buffer", "0,0=10", "0,1=11", "0,2=12", "0,3=13", "1,0=20", "1,1=21", "1,2=22", "1,3=23",
      "line 0", "0,0=30", "0,1=31", "0,2=32", "0,3=33", "1,0=40", "1,1=41", "1,2=42", "1,3=43",
      "line 1"};
  EXPECT_EQ(exporter.calls, expected);
  EXPECT_EQ(exporter.samples(), 2);
  EXPECT_EQ(exporter.lines(), 2);
  EXPECT_EQ(exporter.bands(), 4);
  // Unprojected channels give no world file and no error.
  EXPECT_FALSE(QFile::exists(m_folder.filePath("out.rew")));
}


TEST_F(ImageExporterTest, SpecialPixelsGoToTheEndsOfTheOutputType) {
  // Null, Lrs, Lis, His, Hrs, below and above the input range.
  const std::vector<double> values = {Null, Lrs, Lis, His, Hrs, -3.0, 900.0};
  ExportDescription desc = bytes({channel("a.cub", 7, 1, values)});
  RecordingExporter exporter;
  exporter.setGrayscale(desc);
  exporter.write(FileName(m_folder.filePath("out")));
  const std::vector<std::string> expected = {"buffer", "0,0=0", "1,0=1", "2,0=1", "3,0=255",
                                             "4,0=255", "5,0=1", "6,0=255", "line 0"};
  EXPECT_EQ(exporter.calls, expected);
}


TEST_F(ImageExporterTest, TheWorldFileIsNamedAfterTheImageWithItsExtension) {
  const PvlGroup mapping = equirectangular("1000.0", "-5000.0", "3000.0");
  const QString map = channel("map.cub", 2, 2, {1, 2, 3, 4}, &mapping);
  const struct {
    const char *image;
    const char *world;
  } cases[] = {{"out", "out.tfw"}, {"named.tif", "named.tfw"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.image);
    const QString image = exported("tiff", bytes({map}), c.image);
    EXPECT_TRUE(QFile::exists(image));
    EXPECT_EQ(contentsOf(m_folder.filePath(c.world)).toStdString(), World);
  }
}


// An image and its world file take their names as one change, the image
// first: a signal after the first rename acts after the second, so that
// whatever a reader finds beside an earlier export is one export's pair.
// The world file was renamed first and alone, and in 3 of 80 interrupted
// runs beside no older image it stood without its image.
TEST_F(ImageExporterTest, ASignalBetweenTheRenamesOfAnImageAndItsWorldFileActsAfterBoth) {
  const PvlGroup earlierMapping = equirectangular("1000.0", "-5000.0", "3000.0");
  const PvlGroup laterMapping = equirectangular("2000.0", "-8000.0", "6000.0");
  const QString earlier = channel("earlier.cub", 2, 2, {1, 2, 3, 4}, &earlierMapping);
  const QString later = channel("later.cub", 2, 2, {9, 8, 7, 6}, &laterMapping);
  const QByteArray laterImage = contentsOf(exported("png", bytes({later}), "later.png"));
  const QByteArray laterWorld = contentsOf(m_folder.filePath("later.pgw"));
  for (const QString name : {"pair.png", "lone.png"}) {
    SCOPED_TRACE(name.toStdString());
    if (name == "pair.png") exported("png", bytes({earlier}), name);
    const QString world = QString(name).replace(".png", ".pgw");
    const QByteArray image = QFile::encodeName(name), worldName = QFile::encodeName(world);
    PausedChild run([&] {
      std::signal(SIGTERM, SIG_DFL);
      InterruptSignals::install();
      signalAfterRenaming(image.constData(), worldName.constData(), SIGTERM);
      exported("png", bytes({later}), name);
    });
    EXPECT_EQ(run.ended(), SIGTERM);
    EXPECT_EQ(contentsOf(m_folder.filePath(name)), laterImage);
    EXPECT_EQ(contentsOf(m_folder.filePath(world)), laterWorld);
  }
  EXPECT_EQ(QDir(m_folder.path()).entryList({"*.new-*"}, QDir::Files), QStringList());
}


TEST_F(ImageExporterTest, AFormatWithoutAnExtensionWritesNoWorldFile) {
  // Qt's ppm writer has no extension here, so a world file would have no name of its own.
  const PvlGroup mapping = equirectangular("1000.0", "-5000.0", "3000.0");
  const QString map = channel("map.cub", 2, 2, {1, 2, 3, 4}, &mapping);
  EXPECT_TRUE(contentsOf(exported("ppm", bytes({map, map, map}), "out.ppm")).startsWith("P6"));
  EXPECT_TRUE(contentsOf(exported("ppm", bytes({map, map, map}), "bare")).startsWith("P6"));
  EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files, QDir::Name),
            QStringList({"bare", "map.cub", "out.ppm"}));
}


// An image or world file that cannot be written whole (a file size limit
// stands for a full disk) is an error of the export, and neither file is
// left behind, in every format family.
TEST_F(ImageExporterTest, AnExportThatCannotBeWrittenWholeLeavesNothing) {
  const PvlGroup mapping = equirectangular("1000.0", "-5000.0", "3000.0");
  std::vector<double> noise(256 * 256);
  unsigned state = 7;
  for (double &value : noise) {
    state = state * 1103515245u + 12345u;
    value = 1 + (state >> 16) % 255;
  }
  const QString map = channel("map.cub", 256, 256, noise, &mapping);
  for (const QString format : {"tiff", "png", "jp2"}) {
    SCOPED_TRACE(format.toStdString());
    const QString image = m_folder.filePath("full." + format);
    try {
      FileSizeLimit limit(4096);
      exported(format, bytes({map, map, map}), "full." + format);
      ADD_FAILURE() << "the export reported success";
    }
    catch (IException &) {
    }
    EXPECT_FALSE(QFile::exists(image));
  }
  EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList({"map.cub"}));

  // A world file into a folder that does not exist is the I/O error.
  Cube cube;
  cube.open(map);
  ProcessExport process;
  process.SetInputCube(&cube);
  const QString world = m_folder.filePath("missing/map.tfw");
  expectFailure([&] { process.CreateWorldFile(world); }, IException::IoError,
                renderedError(IException::IoError,
                              "Unable to create the world file [" + world + "]") + "\n" +
                    renderedError(IException::IoError, "Creating a new file beside [" + world +
                                                           "] failed: No such file or directory"));
}


// An image whose last bytes the disk does not take is an error as well, in
// every writer: the last bytes are the ones a writer keeps until its file
// closes, and a file cut there must not pass for a whole one.
TEST_F(ImageExporterTest, AnImageCutAtItsLastByteIsAnError) {
  std::vector<double> ramp(64 * 64);
  for (size_t i = 0; i < ramp.size(); i++) ramp[i] = 1 + double(i % 255);
  const QString grey = channel("grey.cub", 64, 64, ramp);
  for (const QString format : {"tiff", "png", "bmp", "jpeg", "jp2"}) {
    SCOPED_TRACE(format.toStdString());
    const qint64 whole = QFileInfo(exported(format, bytes({grey}), "whole." + format)).size();
    ASSERT_GT(whole, 0);
    try {
      FileSizeLimit limit(whole - 1);
      exported(format, bytes({grey}), "cut." + format);
      ADD_FAILURE() << "the export reported success";
    }
    catch (IException &) {
    }
    EXPECT_FALSE(QFile::exists(m_folder.filePath("cut." + format)));
  }
}


// An image named as one of its channels' cubes, or whose world file would
// be one, is refused before anything is opened, and the cube keeps its pixels.
TEST_F(ImageExporterTest, AnImageOverItsOwnChannelIsRefused) {
  const QString cube = channel("a.cub", 2, 1, {1, 2});
  const QByteArray before = contentsOf(cube);
  for (const QString format : {"tiff", "png", "jp2"}) {
    SCOPED_TRACE(format.toStdString());
    ExportDescription desc = bytes({cube});
    std::unique_ptr<ImageExporter> exporter = ImageExporter::fromFormat(format);
    exporter->setGrayscale(desc);
    try {
      exporter->write(FileName(cube));
      ADD_FAILURE() << "the cube was written over";
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::UserError);
      EXPECT_EQ(e.toString(false), "**USER ERROR** The output file [" + cube +
                                       "] is the input file [" + cube +
                                       "]; writing it would destroy the input before it is "
                                       "read.");
    }
  }
  EXPECT_EQ(contentsOf(cube), before);
}


namespace {
  //! The exporters with their whole-line form turned off: every value through setBuffer.
  class PlainTiffExporter : public TiffExporter {
    protected:
      bool setBufferLine(const std::vector<Buffer *> &, int) const override { return false; }
  };

  class PlainJp2Exporter : public JP2Exporter {
    protected:
      bool setBufferLine(const std::vector<Buffer *> &, int) const override { return false; }
  };
}


// The whole-line form of the TIFF and JPEG 2000 writers fills the line
// buffer with the bytes the value-by-value form does: every output type,
// one, three and four channels, a width that is no power of two, and
// values below, on and above the clamp range, special pixels among them.
TEST_F(ImageExporterTest, WholeLinesWriteTheBytesOfTheValueByValuePath) {
  const int samples = 37;
  const int lines = 5;
  std::vector<std::vector<double>> values(4);
  for (int c = 0; c < 4; c++) {
    for (int i = 0; i < samples * lines; i++) {
      const double specials[] = {Null, Lrs, Lis, His, Hrs};
      values[size_t(c)].push_back(i % 11 == 0 ? specials[(i / 11 + c) % 5]
                                              : -70000.0 + (i * 2654435761u % 140001) +
                                                    0.25 * (i % 4) + c);
    }
  }
  std::vector<QString> channels;
  for (int c = 0; c < 4; c++) {
    channels.push_back(channel("w" + QString::number(c) + ".cub", samples, lines,
                               values[size_t(c)]));
  }
  int compared = 0;
  for (PixelType type : {UnsignedByte, UnsignedWord, SignedWord}) {
    for (int count : {1, 3, 4}) {
      const std::vector<QString> used(channels.begin(), channels.begin() + count);
      for (bool jp2 : {false, true}) {
        SCOPED_TRACE(pixelTypeText(type).toStdString() + " " + std::to_string(count) +
                     (jp2 ? " jp2" : " tiff"));
        ExportDescription desc = description(type, used, -40000.0, 40000.0);
        std::unique_ptr<ImageExporter> fast = ImageExporter::fromFormat(jp2 ? "jp2" : "tiff");
        std::unique_ptr<ImageExporter> plain;
        if (jp2) plain = std::make_unique<PlainJp2Exporter>();
        else plain = std::make_unique<PlainTiffExporter>();
        const QString fastFile = m_folder.filePath("fast");
        const QString plainFile = m_folder.filePath("plain");
        prepare(*fast, desc);
        fast->write(FileName(fastFile));
        fast.reset();
        prepare(*plain, desc);
        plain->write(FileName(plainFile));
        plain.reset();
        ASSERT_FALSE(contentsOf(fastFile).isEmpty());
        EXPECT_EQ(contentsOf(fastFile), contentsOf(plainFile));
        compared++;
      }
    }
  }
  EXPECT_EQ(compared, 18);
}


namespace {
  //! A recording exporter whose clamp range a test sets.
  class RangedExporter : public RecordingExporter {
    public:
      void setRange(double minimum, double maximum) { setOutputPixelRange(minimum, maximum); }
  };

  //! The channel-interleaved line as outputPixelValue gives each value, cast to the type.
  template <typename T>
  std::vector<T> valueByValue(const ImageExporter &exporter,
                              const std::vector<std::vector<double>> &values, int channels,
                              int count) {
    std::vector<T> line;
    for (int i = 0; i < count; i++) {
      for (int c = 0; c < channels; c++) {
        line.push_back(static_cast<T>(exporter.outputPixelValue(values[size_t(c)][size_t(i)])));
      }
    }
    return line;
  }

  template <typename T>
  void expectLinesOfEveryWidth(const ImageExporter &exporter,
                               const std::vector<std::vector<double>> &values) {
    const int widest = int(values[0].size());
    for (int channels = 1; channels <= 4; channels++) {
      const double *starts[4];
      for (int c = 0; c < channels; c++) starts[c] = values[size_t(c)].data();
      for (int count = 0; count <= widest; count++) {
        SCOPED_TRACE(std::to_string(sizeof(T) * 8) + " bits, " + std::to_string(channels) +
                     " channels, " + std::to_string(count) + " samples");
        // A guard past the line's end shows a store that runs beyond it.
        std::vector<T> line(size_t(count) * size_t(channels) + 16, T(0x5A));
        exporter.clampedLine(starts, channels, count, line.data());
        const std::vector<T> expected = valueByValue<T>(exporter, values, channels, count);
        EXPECT_EQ(std::vector<T>(line.begin(), line.begin() + long(expected.size())), expected);
        EXPECT_EQ(std::vector<T>(line.begin() + long(expected.size()), line.end()),
                  std::vector<T>(16, T(0x5A)));
      }
    }
  }
}


// The whole-line clamp, in front of which vector kernels run where the
// processor has them, stores what outputPixelValue gives value by value,
// cast to 8 or 16 bits: every width up to a few vector groups, one to four
// channels, each clamp range of an output type (and one whose minimum lies
// above its maximum, where the minimum wins), with values on, just inside
// and beyond each bound, fractions either side of zero, infinities and
// the special pixels.
TEST_F(ImageExporterTest, WholeLineClampStoresTheValueByValueResults) {
  const struct {
    double minimum;
    double maximum;
  } ranges[] = {{0, 255}, {0, 65535}, {-32768, 32767}, {10.5, 3.0}};
  for (const auto &range : ranges) {
    SCOPED_TRACE(std::to_string(range.minimum) + " to " + std::to_string(range.maximum));
    const double pool[] = {range.minimum,         range.maximum,
                           range.minimum - 0.5,   range.maximum + 0.5,
                           range.minimum + 0.75,  range.maximum - 0.25,
                           -0.0,                  0.5,
                           -0.5,                  -1.75,
                           127.99,                300.7,
                           -70000.25,             70000.5,
                           1e300,                 -1e300,
                           HUGE_VAL,              -HUGE_VAL,
                           Null,                  Lrs,
                           Lis,                   His,
                           Hrs,                   40000.0};
    const int poolSize = int(sizeof(pool) / sizeof(pool[0]));
    std::vector<std::vector<double>> values(4);
    for (int c = 0; c < 4; c++) {
      for (int i = 0; i < 41; i++) {
        values[size_t(c)].push_back(pool[size_t((i * 7 + c * 5) % poolSize)]);
      }
    }
    RangedExporter exporter;
    exporter.setRange(range.minimum, range.maximum);
    expectLinesOfEveryWidth<unsigned char>(exporter, values);
    expectLinesOfEveryWidth<std::uint16_t>(exporter, values);
  }
}
