// Every kind of new file is written through the descriptor that made it,
// its write-back started as it goes, and synced before it takes its name:
// what it holds is byte for byte what the plain way of writing it gives,
// with the permissions any new file gets, or those of the file it replaces.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <QFile>
#include <QString>

#include <sys/stat.h>

#include "Cube.h"
#include "ImageFormatFixture.h"
#include "LineManager.h"
#include "PartialFile.h"
#include "PreferenceSetting.h"
#include "ProcessExportPds.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "../projection/ProjectionPlugins.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
  }

  mode_t modeOf(const QString &path) {
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777
                                                                      : 0;
  }

  //! An old file of the name, longer than what replaces it, that only its owner and group read.
  void writeOldFile(const QString &path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3 * 1024 * 1024, 'x'));
    file.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
  }

  //! Three bands of a ramp, enough bytes that their write-back starts while they are written.
  const int Samples = 1024, Lines = 1024, Bands = 3;

  void writeRamp(Cube &cube, bool zeros) {
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = zeros ? 0.0 : double(line.Line() * 7 + line.Band() * 1000 + i);
      }
      cube.write(line);
    }
  }

  /**
   * The cube in the folder as a program makes it, or written the plain way:
   * made of zeros, then opened read-write and written over in place.
   */
  void makeCube(const QString &name, bool attached, bool inPlace) {
    Cube cube;
    cube.setDimensions(Samples, Lines, Bands);
    cube.setLabelsAttached(attached);
    cube.create(name);
    writeRamp(cube, inPlace);
    cube.close();
    if (inPlace) {
      cube.open(name, "rw");
      writeRamp(cube, false);
      cube.close();
    }
  }

  class NewFileBytes : public ImageFormatFixture {
    protected:
      void SetUp() override {
        installProjectionPlugins();
        setPreference("CubeCustomization", "Overwrite", "Allow");
      }
  };
}

TEST_F(NewFileBytes, ACubeHoldsTheBytesOfTheSameCubeWrittenInPlace) {
  for (bool attached : {true, false}) {
    SCOPED_TRACE(attached ? "attached" : "detached");
    TemporaryFolder made, inPlace;
    makeCube(made.filePath("out.cub"), attached, false);
    makeCube(inPlace.filePath("out.cub"), attached, true);
    for (const char *file : {"out.cub", "out.lbl"}) {
      if (attached && QString(file) == "out.lbl") continue;
      SCOPED_TRACE(file);
      EXPECT_EQ(contentsOf(made.filePath(file)), contentsOf(inPlace.filePath(file)));
      EXPECT_EQ(modeOf(made.filePath(file)), newFileMode());
    }
    // Over the old cube, the new one keeps its permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(made.filePath("out.cub")).constData(), 0640), 0);
    makeCube(made.filePath("out.cub"), attached, false);
    EXPECT_EQ(contentsOf(made.filePath("out.cub")), contentsOf(inPlace.filePath("out.cub")));
    EXPECT_EQ(modeOf(made.filePath("out.cub")), mode_t(0640));
  }
}

// The PDS product as a program writes it, through its PartialFile's
// stream, and through a plain file stream.
TEST_F(NewFileBytes, APdsProductHoldsTheBytesOfAPlainStream) {
  std::vector<double> ramp(size_t(2048) * 2048);
  for (size_t i = 0; i < ramp.size(); i++) ramp[i] = double(i % 5003);
  const QString cube = channel("in.cub", 2048, 2048, ramp);
  const auto exportInto = [&](std::ofstream &stream) {
    ProcessExportPds process;
    process.SetInputCube(cube, CubeAttributeInput());
    process.StandardPdsLabel(ProcessExportPds::Image);
    process.OutputLabel(stream);
    process.StartProcess(stream);
    stream.close();
    ASSERT_TRUE(stream);
    process.EndProcess();
  };

  const QString plain = m_folder.filePath("plain.img");
  std::ofstream plainStream(QFile::encodeName(plain).constData(),
                            std::ios::binary | std::ios::trunc);
  exportInto(plainStream);
  for (bool over : {false, true}) {
    SCOPED_TRACE(over ? "over an old product" : "new");
    const QString product = m_folder.filePath("product.img");
    if (over) writeOldFile(product);
    {
      PartialFile partial(product);
      std::ofstream stream = partial.stream();
      exportInto(stream);
      partial.keep();
    }
    EXPECT_EQ(contentsOf(product), contentsOf(plain));
    EXPECT_EQ(modeOf(product), over ? mode_t(0640) : newFileMode());
  }
}

// An image and its world file made over older, longer files of their names
// hold the bytes of the same export into new names, with the old files'
// permissions.
TEST_F(NewFileBytes, AnImageAndItsWorldFileOverOldFilesHoldTheBytesOfNewOnes) {
  const PvlGroup mapping = equirectangular("1000.0", "-5000.0", "3000.0");
  std::vector<double> values(size_t(300) * 200);
  for (size_t i = 0; i < values.size(); i++) values[i] = double(1 + i % 253);
  const QString map = channel("map.cub", 300, 200, values, &mapping);
  const struct {
    const char *format;
    const char *image;
    const char *world;
  } cases[] = {{"png", "out.png", "out.pgw"},
               {"tiff", "out.tif", "out.tfw"},
               {"jp2", "out.jp2", "out.j2w"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.format);
    const QString image = exported(c.format, bytes({map, map, map}), c.image);
    const QString world = m_folder.filePath(c.world);
    const QByteArray newImage = contentsOf(image);
    const QByteArray newWorld = contentsOf(world);
    ASSERT_FALSE(newImage.isEmpty());
    EXPECT_EQ(newWorld, "1000.000000\n0.000000\n0.000000\n-1000.000000\n-4500.000000\n"
                        "2500.000000\n");
    EXPECT_EQ(modeOf(image), newFileMode());
    EXPECT_EQ(modeOf(world), newFileMode());

    writeOldFile(image);
    writeOldFile(world);
    exported(c.format, bytes({map, map, map}), c.image);
    EXPECT_EQ(contentsOf(image), newImage);
    EXPECT_EQ(contentsOf(world), newWorld);
    EXPECT_EQ(modeOf(image), mode_t(0640));
    EXPECT_EQ(modeOf(world), mode_t(0640));
  }
}
