// Cubes whose chunk numbers, positions and sizes pass what 32 bits hold:
// every pixel is found where the file has it, and a shape whose numbers
// cannot be held is refused with an error, never read from a wrong place.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <QDir>
#include <QFile>
#include <QString>

#include "Buffer.h"
#include "Cube.h"
#include "CubeLabelText.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "LineManager.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;

namespace {
  const int labelBytes = 1024;

  //! A tiled cube's core with a StartByte, of one of the types.
  Testing::CoreText tiled(const QString &type, const QString &startByte, qint64 tileSamples,
                          qint64 tileLines, int samples, int lines, int bands) {
    return {"    StartByte = " + startByte + "\n", "Tile", tileSamples, tileLines, samples, lines,
            bands, type, "Lsb"};
  }

  //! An attached label padded to its 1024-byte label area.
  QByteArray tiledLabel(const Testing::CoreText &core) {
    const QByteArray text = Testing::coreLabelText(core);
    return text + QByteArray(labelBytes - text.size(), '\0');
  }

  //! A cube file of the label and a sparse DN area of dataBytes.
  QString sparseCube(const Testing::TemporaryFolder &folder, const QString &name,
                     const Testing::CoreText &shape, qint64 dataBytes) {
    const QString path = folder.writeFile(name, tiledLabel(shape));
    EXPECT_TRUE(QFile::resize(path, labelBytes + dataBytes));
    return path;
  }

  //! Byte codes 1 to 254 in turn, starting from first: none of them reads as a special pixel.
  QByteArray codes(int count, int first) {
    QByteArray bytes(count, '\0');
    for (int i = 0; i < count; i++) {
      bytes[i] = char(1 + (first + i) % 254);
    }
    return bytes;
  }
}

TEST(CubeLargeSizes, ChunkNumbersPastThirtyTwoBitsFindTheirPixels) {
  // Tiles of one pixel: line 65,537 holds chunks numbered from 2^32 on, and
  // its bytes lie past the first 4 GiB of the file.
  Testing::TemporaryFolder folder;
  const int samples = 65536, lines = 65537;
  const QString name = sparseCube(folder, "huge.cub", tiled("UnsignedByte", "1025", 1, 1, samples, lines, 1),
                                  qint64(samples) * lines);
  {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(labelBytes));
    ASSERT_EQ(file.write(codes(samples, 0)), samples);
    ASSERT_TRUE(file.seek(labelBytes + qint64(samples) * (lines - 1)));
    ASSERT_EQ(file.write(codes(samples, 100)), samples);
  }

  Cube cube;
  cube.open(name);
  LineManager line(cube);
  int wrong = 0;
  for (const int l : {1, lines}) {
    line.SetLine(l, 1);
    cube.read(line);
    const QByteArray expected = codes(samples, l == 1 ? 0 : 100);
    for (int i = 0; i < samples; i++) {
      wrong += line[i] != double(quint8(expected[i]));
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(CubeLargeSizes, BuffersAtTheLastPositionsReadAsNull) {
  // Positions whose ends pass the largest int lie outside every cube.
  Testing::TemporaryFolder folder;
  const QString name = sparseCube(folder, "small.cub", tiled("Real", "1025", 4, 4, 4, 4, 2), 4 * 4 * 2 * 4);
  Cube cube;
  cube.open(name);
  const struct {
    int sample;
    int line;
    int band;
  } corners[] = {{1, 1, 2147483647}, {2147483646, 1, 1}, {1, 2147483645, 2}};
  for (const auto &corner : corners) {
    Buffer brick(4, 4, 2, Real);
    brick.SetBasePosition(corner.sample, corner.line, corner.band);
    brick = 7.0;
    cube.read(brick);
    int notNull = 0;
    for (int i = 0; i < brick.size(); i++) {
      notNull += !IsNullPixel(brick[i]);
    }
    EXPECT_EQ(notNull, 0) << corner.sample << " " << corner.line << " " << corner.band;
  }
}

TEST(CubeLargeSizes, TheLastBandOfTheLargestBandCountIsRead) {
  // The chunk of band 2,147,483,647 ends at the largest int: its end must
  // be found without passing it.
  Testing::TemporaryFolder folder;
  const int bands = 2147483647;
  const Testing::CoreText shape = {"    StartByte = 1025\n", "BandSequential", 0, 0, 1, 1, bands,
                                   "UnsignedByte", "Lsb"};
  const QString name = sparseCube(folder, "bands.cub", shape, bands);
  {
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(labelBytes + qint64(bands) - 1));
    ASSERT_EQ(file.write("\x07", 1), 1);
  }
  Cube cube;
  cube.open(name, "r");
  LineManager line(cube);
  line.SetLine(1, bands);
  cube.read(line);
  EXPECT_EQ(line[0], 7.0);
}

TEST(CubeLargeSizes, ShapesWhoseNumbersCannotBeHeldAreRefused) {
  Testing::TemporaryFolder folder;
  const struct {
    Testing::CoreText shape;
    QString message;
  } cases[] = {
      {tiled("Real", "1025", 2000000000, 2000000000, 64, 48, 1),
       "The chunks of [%1] would be [2000000000 x 2000000000 x 1] pixels of [4] bytes; a chunk "
       "must stay below 2147483648 bytes"},
      {tiled("Real", "1025", 32768, 16384, 64, 48, 1),
       "The chunks of [%1] would be [32768 x 16384 x 1] pixels of [4] bytes; a chunk must stay "
       "below 2147483648 bytes"},
      {tiled("UnsignedByte", "1025", 1073741824, 1, 1073741825, 1, 1),
       "The chunks of [%1] of [1073741824 x 1 x 1] pixels reach pixel [2147483648], beyond the "
       "last pixel position [2147483647]"},
      {tiled("UnsignedByte", "9223372036854775000", 4, 4, 64, 48, 1),
       "The DN data of [%1], [3072] bytes from byte [9223372036854775000] on, would reach "
       "beyond the largest file position"},
  };
  for (const auto &c : cases) {
    const QString name = folder.writeFile("refused.cub", tiledLabel(c.shape));
    Testing::expectError(
        [&] {
          Cube cube;
          cube.open(name);
        },
        IException::IoError, c.message.arg(name));
  }
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
namespace {
  //! The bytes of address space the process has mapped.
  rlim_t mappedBytes() {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    return pages * rlim_t(sysconf(_SC_PAGESIZE));
  }

  /**
   * Reads a brick of the cube while the process may map only 1 GiB more
   * than it has, and says how the read ended: 0 for an I/O error. The
   * limit counts from what is mapped already, so that what other
   * libraries hold (a BLAS may keep a thread and a buffer per core)
   * leaves the cube's small allocations their room: only the chunk
   * cannot fit.
   */
  int readWithLittleMemoryLeft(const QString &name) {
    rlimit before;
    getrlimit(RLIMIT_AS, &before);
    const rlimit limit{mappedBytes() + (rlim_t(1) << 30), before.rlim_max};
    setrlimit(RLIMIT_AS, &limit);
    int code = 3;
    try {
      Cube cube;
      cube.open(name);
      Buffer brick(2, 2, 1, Real);
      brick.SetBasePosition(1, 1, 1);
      cube.read(brick);
    }
    catch (IException &e) {
      std::fprintf(stderr, "%s\n", e.toString(false).toLatin1().constData());
      code = e.errorType() == IException::IoError ? 0 : 1;
    }
    catch (...) {
      code = 2;
    }
    setrlimit(RLIMIT_AS, &before);
    return code;
  }
}

TEST(CubeLargeSizesDeathTest, AChunkThatCannotBeAllocatedIsAnIoError) {
  // A chunk just below 2 GiB in a process allowed less memory than that:
  // the read fails with the library's error, not with a bare bad_alloc.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  Testing::TemporaryFolder folder;
  const QString name = sparseCube(folder, "bigtile.cub", tiled("Real", "1025", 23170, 23170, 64, 48, 1),
                                  qint64(23170) * 23170 * 4);
  const auto readInTheChild = [&folder, &name] {
    const int code = readWithLittleMemoryLeft(name);
    // The child ends without running the exit handlers: a library's handler
    // may wait for a thread of its own that the limit left retrying an
    // allocation. Its main never returns, so it removes what it made itself.
    QDir(folder.path()).removeRecursively();
    QDir(Testing::TestEnvironment::instance().path()).removeRecursively();
    std::fflush(stderr);
    _exit(code);
  };
  EXPECT_EXIT(readInTheChild(),
      testing::ExitedWithCode(0),
      "Unable to allocate dynamic memory for \\[2147395600\\] bytes of a chunk of");
}
#endif
