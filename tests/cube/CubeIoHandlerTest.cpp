#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <QFile>

#include "Brick.h"
#include "Buffer.h"
#include "Cube.h"
#include "CubeBsqHandler.h"
#include "CubeTileHandler.h"
#include "CubeCachingAlgorithm.h"
#include "CubeIoHandler.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "RawCubeChunk.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  Pvl coreLabel(int samples, int lines, int bands, const QString &type = "Real") {
    PvlGroup dimensions("Dimensions");
    dimensions += PvlKeyword("Samples", toString(samples));
    dimensions += PvlKeyword("Lines", toString(lines));
    dimensions += PvlKeyword("Bands", toString(bands));
    PvlGroup pixels("Pixels");
    pixels += PvlKeyword("Type", type);
    pixels += PvlKeyword("ByteOrder", "Lsb");
    pixels += PvlKeyword("Base", "0.0");
    pixels += PvlKeyword("Multiplier", "1.0");
    PvlObject core("Core");
    core += PvlKeyword("StartByte", "1");
    core.addGroup(dimensions);
    core.addGroup(pixels);
    PvlObject taviCube("TaviCube");
    taviCube.addObject(core);
    Pvl label;
    label.addObject(taviCube);
    return label;
  }

  /**
   * An engine whose "file" is a byte array in memory, with chunks of a shape
   * the test chooses, and whose writes can be made to fail.
   */
  class MemoryHandler : public CubeIoHandler {
    public:
      MemoryHandler(QFile *file, const Pvl &label, bool alreadyOnDisk, int chunkSamples,
                    int chunkLines, const QList<int> *virtualBands = nullptr)
          : CubeIoHandler(file, virtualBands, label, alreadyOnDisk) {
        setChunkSizes(chunkSamples, chunkLines, 1);
        m_disk = QByteArray(int(getDataSize()), '\0');
      }
      ~MemoryHandler() override {
        try {
          clearCache(true);
        }
        catch (IException &) {
        }
      }

      void setChunkSizesAgain(int samples, int lines, int bands) {
        setChunkSizes(samples, lines, bands);
      }
      void failWrites() {
        m_failWrites = true;
      }
      void allowWrites() {
        m_failWrites = false;
        m_writesBeforeFailure = -1;
      }
      //! The next count chunk writes succeed, those after them fail.
      void failWritesAfter(int count) {
        m_writesBeforeFailure = count;
      }
      //! Takes pieces of chunks into its disk, as a file does; asked before the first write.
      void takePieces() {
        m_takesPieces = true;
      }
      int writes() const {
        return m_writes;
      }
      const QByteArray &disk() const {
        return m_disk;
      }

    protected:
      void readRaw(RawCubeChunk &chunk) override {
        std::memcpy(chunk.getRawPointer(), m_disk.constData() + offsetOf(chunk),
                    size_t(chunk.getByteCount()));
      }
      void writeRaw(const RawCubeChunk &chunk) override {
        if (m_writesBeforeFailure == 0) {
          m_failWrites = true;
        }
        if (m_writesBeforeFailure > 0) {
          m_writesBeforeFailure--;
        }
        if (m_failWrites) {
          throw IException(IException::IoError, "The disk is full", TAVI_FILEINFO);
        }
        m_writes++;
        std::memcpy(m_disk.data() + offsetOf(chunk), chunk.getRawPointer(),
                    size_t(chunk.getByteCount()));
      }
      // Its disk is memory: chunks come and go whole, never in parts of the file.
      bool readRawPart(RawCubeChunk &, int, int) override {
        return false;
      }
      bool writeRawPart(const RawCubeChunk &, int, int) override {
        return false;
      }
      bool writeRawPieces(qint64 chunkIndex, int offset, const std::vector<iovec> &pieces) override {
        if (!m_takesPieces) {
          return false;
        }
        if (m_failWrites && !pieces.empty()) {
          throw IException(IException::IoError, "The disk is full", TAVI_FILEINFO);
        }
        char *to = m_disk.data() + qint64(chunkIndex) * getBytesPerChunk() + offset;
        for (const iovec &piece : pieces) {
          std::memcpy(to, piece.iov_base, piece.iov_len);
          to += piece.iov_len;
        }
        return true;
      }

    private:
      qint64 offsetOf(const RawCubeChunk &chunk) const {
        return qint64(getChunkIndex(chunk)) * getBytesPerChunk();
      }

      QByteArray m_disk;
      bool m_failWrites = false;
      int m_writesBeforeFailure = -1;
      bool m_takesPieces = false;
      int m_writes = 0;
  };

  //! Frees every cached chunk after each operation.
  class FreeEverything : public CubeCachingAlgorithm {
    public:
      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated, QList<RawCubeChunk *>,
                                        const Buffer &) override {
        return CacheResult(allocated);
      }
  };

  /**
   * Frees nothing; counts the chunks handed to it as just used that are not
   * among the cached ones, which the engine may never use.
   */
  class UsedChunksMustBeCached : public CubeCachingAlgorithm {
    public:
      explicit UsedChunksMustBeCached(int &strays) : m_strays(strays) {
      }
      CacheResult recommendChunksToFree(QList<RawCubeChunk *> allocated,
                                        QList<RawCubeChunk *> justUsed,
                                        const Buffer &) override {
        for (RawCubeChunk *chunk : justUsed) {
          m_strays += !allocated.contains(chunk);
        }
        return CacheResult(QList<RawCubeChunk *>());
      }

    private:
      int &m_strays;
  };

  //! An open file for the engine to resize; the test's bytes live in memory.
  class ScratchFile {
    public:
      explicit ScratchFile(const QString &name = "scratch.cub") : m_file(m_folder.filePath(name)) {
        m_file.open(QIODevice::ReadWrite);
      }
      QFile *operator&() {
        return &m_file;
      }
      QString name() const {
        return m_file.fileName();
      }

    private:
      Testing::TemporaryFolder m_folder;
      QFile m_file;
  };

  float storedFloat(const QByteArray &disk, int element) {
    float value;
    std::memcpy(&value, disk.constData() + element * 4, 4);
    return value;
  }

  void fillLine(Buffer &line, int lineNumber, double value) {
    line.SetBasePosition(1, lineNumber, 1);
    line = value;
  }
}

TEST(CubeIoHandler, ChunkSizesAreSetOnce) {
  ScratchFile file;
  MemoryHandler handler(&file, coreLabel(10, 10, 1), true, 5, 5);
  expectError([&] { handler.setChunkSizesAgain(5, 5, 1); }, IException::ProgrammerError,
              "You cannot change the chunk sizes once set");
  EXPECT_EQ(handler.getDataSize(), 400);

  MemoryHandler *none = nullptr;
  expectError([&] { none = new MemoryHandler(&file, coreLabel(10, 10, 1), true, 0, 5); },
              IException::ProgrammerError,
              "Negative and zero chunk sizes are not supported, samples per chunk cannot be [0]");
  expectError([&] { none = new MemoryHandler(&file, coreLabel(10, 10, 1), true, 5, -1); },
              IException::ProgrammerError,
              "Negative and zero chunk sizes are not supported, lines per chunk cannot be [-1]");
  expectError([&] { none = new MemoryHandler(nullptr, coreLabel(10, 10, 1), true, 5, 5); },
              IException::ProgrammerError, "Cannot create a CubeIoHandler with a NULL data file");
  EXPECT_EQ(none, nullptr);
}

TEST(CubeIoHandler, ByteOrderMustBeNamed) {
  ScratchFile file;
  Pvl label = coreLabel(4, 4, 1);
  label.findObject("TaviCube").findObject("Core").findGroup("Pixels")["ByteOrder"] = "Little";
  expectError([&] { MemoryHandler(&file, label, true, 4, 4); }, IException::ProgrammerError,
              "Invalid parameter-InputEndian must be LSB or MSB");
}

TEST(CubeIoHandler, AreasOutsideTheCubeAndItsBands) {
  ScratchFile file;
  // 10 x 10 in chunks of 4 x 4: the last chunk column and row reach past the edge.
  MemoryHandler handler(&file, coreLabel(10, 10, 2), false, 4, 4);
  Brick brick(10, 10, 2, 4, 4, 1, Real);
  brick.SetBasePosition(9, 9, 1);
  brick = 5.0;
  handler.write(brick);

  Buffer probe(6, 6, 1, Real);
  probe.SetBasePosition(8, 8, 1);
  handler.read(probe);
  // Inside the cube: written or never written (Null).
  EXPECT_EQ(probe.at(probe.Index(10, 10, 1)), 5.0);
  EXPECT_TRUE(IsNullPixel(probe.at(probe.Index(8, 8, 1))));
  // Past the edge inside the padded chunk (samples 11 and 12): the chunk's padding.
  EXPECT_EQ(probe.at(probe.Index(12, 12, 1)), 5.0);
  // Beyond every chunk: Null.
  EXPECT_TRUE(IsNullPixel(probe.at(probe.Index(13, 13, 1))));

  QList<int> bands{2, 5};
  MemoryHandler mapped(&file, coreLabel(4, 4, 3), true, 4, 4, &bands);
  Buffer spectrum(1, 1, 2, Real);
  spectrum.SetBasePosition(1, 1, 1);
  mapped.read(spectrum);
  EXPECT_EQ(spectrum[0], 0.0);
  EXPECT_TRUE(IsNullPixel(spectrum[1]));
}

TEST(CubeIoHandler, NeverWrittenChunksReachTheFileAsNull) {
  ScratchFile file;
  MemoryHandler handler(&file, coreLabel(8, 8, 1), false, 4, 4);
  Buffer line(8, 1, 1, Real);
  fillLine(line, 1, 3.0);
  handler.write(line);
  handler.clearCache(true);
  EXPECT_EQ(storedFloat(handler.disk(), 0), 3.0f);
  // Chunk 3 (samples 5-8, lines 5-8) was never written.
  std::uint32_t bits;
  const float last = storedFloat(handler.disk(), 63);
  std::memcpy(&bits, &last, 4);
  EXPECT_EQ(bits, std::uint32_t(INULL4));
}

TEST(CubeIoHandler, SmallCacheIsNeverTrimmedByTheDefaultPolicy) {
  ScratchFile file;
  MemoryHandler handler(&file, coreLabel(64, 64, 1), true, 8, 8);
  Buffer line(64, 1, 1, Real);
  for (int l = 1; l <= 64; l++) {
    line.SetBasePosition(1, l, 1);
    handler.read(line);
  }
  EXPECT_EQ(handler.cachedBytes(), 64 * 64 * 4);

  handler.addCachingAlgorithm(new FreeEverything);
  handler.write(line);
  EXPECT_EQ(handler.cachedBytes(), 0);
}

TEST(CubeIoHandler, QueuedWritesAreWrittenBeforeClearingAndReading) {
  ScratchFile file;
  MemoryHandler handler(&file, coreLabel(16, 100, 1), false, 16, 100);
  Buffer line(16, 1, 1, Real);
  for (int l = 1; l <= 5; l++) {
    fillLine(line, l, l);
    handler.write(line);
  }
  handler.clearCache(true);
  EXPECT_EQ(storedFloat(handler.disk(), 4 * 16), 5.0f);

  // Enough writes to start the background writer; a read right after sees them all.
  for (int l = 1; l <= 100; l++) {
    fillLine(line, l, 1000 + l);
    handler.write(line);
  }
  Buffer all(16, 100, 1, Real);
  all.SetBasePosition(1, 1, 1);
  handler.read(all);
  for (int l = 1; l <= 100; l++) {
    ASSERT_EQ(all[(l - 1) * 16], 1000.0 + l) << l;
  }
}

TEST(CubeIoHandler, BackgroundWriteFailureReachesTheNextCall) {
  ScratchFile file("background.cub");
  MemoryHandler handler(&file, coreLabel(16, 64, 1), false, 16, 1);
  handler.addCachingAlgorithm(new FreeEverything);
  handler.failWrites();
  Buffer line(16, 1, 1, Real);
  // On a loaded machine the queue can overflow before the writer thread has
  // run; the caller then writes on its own thread and meets the failure at
  // that write. Either way it must reach the caller, never be lost, and
  // every line accepted before it must reach the file once there is room.
  int accepted = 0;
  QString failure;
  for (int l = 1; l <= 40 && failure.isEmpty(); l++) {
    fillLine(line, l, l);
    try {
      handler.write(line);
      accepted = l;
    }
    catch (IException &e) {
      EXPECT_EQ(e.errorType(), IException::IoError);
      failure = e.toString(false);
    }
  }
  if (failure.isEmpty()) {
    Testing::expectFailure([&] { handler.read(line); }, IException::IoError,
                           "**I/O ERROR** Writing cube data to [" + file.name() +
                               "] in the background failed.\n**I/O ERROR** The disk is full.");
  }
  else {
    EXPECT_TRUE(failure.endsWith("**I/O ERROR** The disk is full.")) << failure.toStdString();
  }

  handler.allowWrites();
  handler.clearCache(true);
  for (int l = 1; l <= 64; l++) {
    const float stored = storedFloat(handler.disk(), (l - 1) * 16);
    if (l <= accepted) {
      ASSERT_EQ(stored, float(l)) << "line " << l;
    }
    else {
      std::uint32_t bits;
      std::memcpy(&bits, &stored, sizeof(bits));
      ASSERT_EQ(bits, std::uint32_t(INULL4)) << "line " << l;
    }
  }
}

TEST(CubeIoHandler, AFailedStraightWriteReachesTheNextCallAndLosesNothing) {
  // Two columns of chunks, each line a row of both: the writer takes the
  // lines as pieces for the file, which fails until the disk has room.
  ScratchFile file("straight.cub");
  MemoryHandler handler(&file, coreLabel(16, 64, 1), false, 8, 8);
  handler.takePieces();
  handler.failWrites();
  Buffer line(16, 1, 1, Real);
  int accepted = 0;
  QString failure;
  for (int l = 1; l <= 40 && failure.isEmpty(); l++) {
    fillLine(line, l, l);
    try {
      handler.write(line);
      accepted = l;
    }
    catch (IException &e) {
      failure = e.toString(false);
    }
  }
  if (failure.isEmpty()) {
    failure = Testing::failureOf([&] { handler.read(line); });
  }
  EXPECT_EQ(failure, "**I/O ERROR** Writing cube data to [" + file.name() +
                         "] in the background failed.\n**I/O ERROR** The disk is full.");

  handler.allowWrites();
  handler.clearCache(true);
  for (int l = 1; l <= 64; l++) {
    for (int s = 1; s <= 16; s++) {
      const int chunk = (s - 1) / 8 + (l - 1) / 8 * 2;
      const int element = chunk * 64 + (l - 1) % 8 * 8 + (s - 1) % 8;
      const float stored = storedFloat(handler.disk(), element);
      if (l <= accepted) {
        ASSERT_EQ(stored, float(l)) << "sample " << s << " line " << l;
      }
      else {
        std::uint32_t bits;
        std::memcpy(&bits, &stored, sizeof(bits));
        ASSERT_EQ(bits, std::uint32_t(INULL4)) << "sample " << s << " line " << l;
      }
    }
  }
}

TEST(CubeIoHandler, AClearingThatFailsHalfWayKeepsEveryChunkItCouldNotWrite) {
  // Four chunks of two lines of half a line each. The last whole lines
  // written lie in the first two chunks; the clearing writes the first and
  // fails on the second. The lines of the first chunk must then be found
  // again from the file, not in the chunk the clearing let go.
  ScratchFile file;
  MemoryHandler handler(&file, coreLabel(8, 4, 1), true, 4, 2);
  int strays = 0;
  handler.addCachingAlgorithm(new UsedChunksMustBeCached(strays));
  Buffer line(8, 1, 1, Real);
  for (const int l : {3, 4, 1, 2}) {
    fillLine(line, l, l);
    handler.write(line);
  }
  handler.failWritesAfter(1);
  Testing::expectError([&] { handler.clearCache(true); }, IException::IoError,
                       "The disk is full");

  fillLine(line, 1, 10.0);
  handler.write(line);
  EXPECT_EQ(strays, 0);
  for (int l = 1; l <= 4; l++) {
    line.SetBasePosition(1, l, 1);
    handler.read(line);
    for (int s = 0; s < 8; s++) {
      ASSERT_EQ(line[s], l == 1 ? 10.0 : double(l)) << "sample " << s + 1 << " line " << l;
    }
  }
  handler.allowWrites();
  handler.clearCache(true);
  for (int l = 1; l <= 4; l++) {
    for (int s = 1; s <= 8; s++) {
      const int chunk = (s - 1) / 4 + (l - 1) / 2 * 2;
      const int element = chunk * 8 + (l - 1) % 2 * 4 + (s - 1) % 4;
      ASSERT_EQ(storedFloat(handler.disk(), element), l == 1 ? 10.0f : float(l))
          << "sample " << s << " line " << l;
    }
  }
}

namespace {
  //! Shows the chunk shape a layout chose.
  template <typename Layout> class ShapeOf : public Layout {
    public:
      ShapeOf(QFile *file, const Pvl &label) : Layout(file, nullptr, label, true) {
      }
      int samples() const {
        return this->getSampleCountInChunk();
      }
      int lines() const {
        return this->getLineCountInChunk();
      }
  };
}

TEST(CubeIoHandler, LayoutChunkShapes) {
  ScratchFile file;
  const struct {
    int samples, lines;
    int chunkLines;
  } bandSequential[] = {{1000, 5000, 5000}, {100000, 7919, 1}, {100000, 7920, 2640}};
  for (const auto &c : bandSequential) {
    ShapeOf<CubeBsqHandler> layout(&file, coreLabel(c.samples, c.lines, 2));
    EXPECT_EQ(layout.samples(), c.samples);
    EXPECT_EQ(layout.lines(), c.chunkLines) << c.lines;
    EXPECT_EQ(layout.getDataSize(), qint64(c.samples) * c.lines * 2 * 4);
  }

  ShapeOf<CubeTileHandler> tiles(&file, coreLabel(1009, 1009, 1));
  EXPECT_EQ(tiles.samples(), 128);
  EXPECT_EQ(tiles.lines(), 128);
  EXPECT_EQ(tiles.getDataSize(), 8 * 8 * 65536);

  // An opened cube keeps the tile shape its label states.
  Pvl label = coreLabel(1009, 1009, 1);
  PvlObject &core = label.findObject("TaviCube").findObject("Core");
  core += PvlKeyword("Format", "Tile");
  core += PvlKeyword("TileSamples", "500");
  core += PvlKeyword("TileLines", "7");
  ShapeOf<CubeTileHandler> stated(&file, label);
  EXPECT_EQ(stated.samples(), 500);
  EXPECT_EQ(stated.lines(), 7);

  // Writing the keywords replaces them in place.
  stated.updateLabels(label);
  EXPECT_EQ(core["TileSamples"][0], QString("500"));
  EXPECT_EQ(core.keywords(), 4);
}

namespace {
  Pvl storedLabel(int samples, int lines, const QString &type, const QString &order,
                  double base, double multiplier) {
    Pvl label = coreLabel(samples, lines, 1, type);
    PvlGroup &pixels = label.findObject("TaviCube").findObject("Core").findGroup("Pixels");
    pixels["ByteOrder"] = order;
    pixels["Base"] = toString(base);
    pixels["Multiplier"] = toString(multiplier);
    return label;
  }

  //! Values at every edge of the stored ranges, their roundings and the special values.
  std::vector<double> edgeValues(double base, double multiplier) {
    const double infinity = std::numeric_limits<double>::infinity();
    std::vector<double> stored = {
        0.0, -0.0, 0.49999999999999994, 0.5, 1.5, 2.5, -0.5, -1.5, -2.5, 7.25, -7.75,
        254.49999999999997, 254.5, 255.0, 255.5, 256.0, 32767.0, 32767.49999999999, 32767.5,
        32768.0, -32752.0, -32752.49999999999, -32752.5, -32753.0, 65522.5, 1e10, -1e10,
        double(FLT_MAX), 3.4028235677973366e38, -double(FLT_MAX), double(VALID_MIN4), 1e-40,
        123.456, infinity, -infinity,
        // Plain words next to one another, so that whole vector blocks of them
        // round near a half and near the ends of the word range.
        -0.49999999999999994, 1.4999999999999998, -2.4999999999999996, 16383.5, -16384.5,
        32766.5, -32751.5, 32767.49999999999, -32752.49999999999};
    // Every rounding edge of the bytes: with a multiplier such as 0.7 some of
    // these quotients and products with the reciprocal round apart.
    for (int k = 3; k < 256; k++) {
      stored.push_back(k + 0.5);
    }
    std::vector<double> values;
    for (double s : stored) {
      values.push_back(s * multiplier + base);
    }
    const double specials[] = {Null, Lrs, Lis, His, Hrs, ValidMinimum,
                               std::numeric_limits<double>::quiet_NaN()};
    for (double special : specials) {
      values.push_back(special);
    }
    // Special values among ordinary ones only, so that whole vector blocks
    // hold no value near a rounding edge.
    for (int i = 0; i < 32; i++) {
      values.push_back(i % 2 ? specials[(i / 2) % 7] : 7.25 * multiplier + base);
    }
    return values;
  }
}

TEST(CubeIoHandler, LongRunsConvertAsSinglePixelsDo) {
  // A long run goes through the processor's widest vector kernels where it has
  // them, a piece shorter than their blocks through the narrower ones, a single
  // pixel through the plain loop; each edge value is tried in every position
  // of a vector block.
  const int blockWidth = 8;
  const int pieceWidth = blockWidth + 3;
  const struct {
    double base, multiplier;
  } scalings[] = {{0.0, 1.0},   {-3.5, 0.25},   {100.0, 3.0}, {0.0, 0.1},
                  {0.0, 0.7},   {-0.25, 0.75},  {5.0, -0.5},  {1e6, 0.001},
                  {0.0, 1e300}};
  for (const QString type : {"UnsignedByte", "SignedWord", "UnsignedWord", "Real", "Double",
                              "SignedByte", "SignedInteger", "UnsignedInteger"}) {
    for (const QString order : {"Lsb", "Msb"}) {
      for (const auto &scaling : scalings) {
        const std::vector<double> values = edgeValues(scaling.base, scaling.multiplier);
        const int samples = int(values.size()) + blockWidth + 3;
        const Pvl label =
            storedLabel(samples, blockWidth, type, order, scaling.base, scaling.multiplier);
        const std::string context = (type + " " + order + " base " + toString(scaling.base))
                                        .toStdString();
        const PixelType pixelType = pixelTypeFromText(type);
        ScratchFile runsFile("runs.cub");
        ScratchFile piecesFile("pieces.cub");
        ScratchFile pixelsFile("pixels.cub");
        MemoryHandler runs(&runsFile, label, false, samples, blockWidth);
        MemoryHandler pieces(&piecesFile, label, false, samples, blockWidth);
        MemoryHandler pixels(&pixelsFile, label, false, samples, blockWidth);

        Buffer line(samples, 1, 1, pixelType);
        Buffer piece(pieceWidth, 1, 1, pixelType);
        Buffer pixel(1, 1, 1, pixelType);
        for (int l = 1; l <= blockWidth; l++) {
          line.SetBasePosition(1, l, 1);
          for (int s = 0; s < samples; s++) {
            line[s] = values[size_t(s + l) % values.size()];
            pixel.SetBasePosition(s + 1, l, 1);
            pixel[0] = line[s];
            pixels.write(pixel);
          }
          runs.write(line);
          for (int s = 0; s + pieceWidth <= samples; s += pieceWidth) {
            piece.SetBasePosition(s + 1, l, 1);
            std::copy(&line[s], &line[s] + pieceWidth, &piece[0]);
            pieces.write(piece);
          }
        }
        runs.clearCache(true);
        pieces.clearCache(true);
        pixels.clearCache(true);
        ASSERT_EQ(runs.disk(), pixels.disk()) << context;
        const int pieceBytes = pieceWidth * SizeOf(pixelType);
        for (int l = 0; l < blockWidth; l++) {
          for (int s = 0; s + pieceWidth <= samples; s += pieceWidth) {
            const int offset = (l * samples + s) * SizeOf(pixelType);
            ASSERT_EQ(pieces.disk().mid(offset, pieceBytes), pixels.disk().mid(offset, pieceBytes))
                << context << " line " << l + 1 << " piece at " << s;
          }
        }

        const int elementSize = SizeOf(pixelType);
        for (int l = 1; l <= blockWidth; l++) {
          line.SetBasePosition(1, l, 1);
          runs.read(line);
          for (int s = 0; s < samples; s++) {
            pixel.SetBasePosition(s + 1, l, 1);
            runs.read(pixel);
            ASSERT_EQ(std::memcmp(&line[s], &pixel[0], sizeof(double)), 0)
                << context << " line " << l << " sample " << s << ": " << line[s] << " and "
                << pixel[0];
            ASSERT_EQ(std::memcmp(static_cast<const char *>(line.RawData()) + s * elementSize,
                                  pixel.RawData(), size_t(elementSize)),
                      0)
                << context << " line " << l << " sample " << s;
          }
          for (int s = 0; s + pieceWidth <= samples; s += pieceWidth) {
            piece.SetBasePosition(s + 1, l, 1);
            runs.read(piece);
            ASSERT_EQ(std::memcmp(&piece[0], &line[s], sizeof(double) * pieceWidth), 0)
                << context << " line " << l << " piece at " << s;
            ASSERT_EQ(std::memcmp(piece.RawData(),
                                  static_cast<const char *>(line.RawData()) + s * elementSize,
                                  size_t(pieceBytes)),
                      0)
                << context << " line " << l << " piece at " << s;
          }
        }
      }
    }
  }
}
