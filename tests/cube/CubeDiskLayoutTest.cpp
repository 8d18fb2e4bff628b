/*
 * Google Test cases that build cubes through the library, close them, and compare the resulting
 * file with offsets and bit patterns computed here. Two kinds of helper meet in each comparison:
 * writeLine and readLine go through a Cube, while fileBytes, labelTextOf, labelNumber and
 * elementBits see raw bytes. The usual path is create, write, close, then take StartByte from the
 * label and work out where an element must lie. Closing has to come before the file is examined,
 * since pixels may still be in memory until then. The tests that measure SpareMemory empty it
 * first, because its state outlives a single cube.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "Brick.h"
#include "Cube.h"
#include "FileName.h"
#include "IException.h"
#include "LineManager.h"
#include "SpareMemory.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;

/*
 * These tests check the bytes a cube leaves on disk with a reader of their
 * own: plain file reads, the label text searched for its few numbers, and
 * byte arithmetic for the offsets. Nothing of the library reads them back.
 */
namespace {
  // A failed open is recorded but does not stop the test. The caller then gets an empty array, so
  // code that indexes the result should assert the size first.
  QByteArray fileBytes(const QString &path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
  }

  //! The label text of an attached cube: everything before the first NUL.
  QString labelTextOf(const QByteArray &bytes) {
    const int end = bytes.indexOf('\0');
    // Latin-1 turns one byte into one QChar, so the length of the text equals its length in bytes.
    // The tiled test relies on this to find where the padding after the label begins.
    return QString::fromLatin1(end < 0 ? bytes : bytes.left(end));
  }

  // Takes the first line that begins with the keyword, apart from white space, so "Bytes" does not
  // match inside "StartByte". Only unsigned decimal digits are accepted. Without a match a failure
  // is recorded and the result is 0.
  qint64 labelNumber(const QString &text, const QString &keyword) {
    const QRegularExpression pattern("^\\s*" + QRegularExpression::escape(keyword) +
                                     "\\s*=\\s*(\\d+)", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = pattern.match(text);
    EXPECT_TRUE(match.hasMatch()) << keyword.toStdString();
    return match.captured(1).toLongLong();
  }

  //! One stored element as an unsigned bit pattern, decoded from the stated byte order.
  quint64 elementBits(const QByteArray &bytes, qint64 offset, int size, bool msb) {
    quint64 bits = 0;
    for (int i = 0; i < size; i++) {
      // The cast stops sign extension: where char is signed, a byte 0xFF would otherwise widen to
      // 64 set bits and spoil the higher part of the result.
      const quint64 byte = static_cast<unsigned char>(bytes.at(int(offset + i)));
      // Byte i has weight size - 1 - i when the most significant byte comes first, otherwise
      // weight i. The two bytes 01 02 give 0x0102 with msb set and 0x0201 without.
      bits |= byte << (8 * (msb ? size - 1 - i : i));
    }
    return bits;
  }

  // Copying through a 32-bit integer leaves the upper half of the result zero, so it can be
  // compared directly with elementBits for a size of 4.
  quint64 bitsOfFloat(float value) {
    quint32 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  }

  quint64 bitsOfDouble(double value) {
    quint64 bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  }

  // Cuts the two's complement form down to the low bytes: -3 in 2 bytes is 0xFFFD. Size 8 is a
  // case of its own because shifting a 64-bit value by 64 is undefined.
  quint64 bitsOfInteger(qint64 value, int size) {
    return size == 8 ? quint64(value) : (quint64(value) & ((quint64(1) << (8 * size)) - 1));
  }

  // Compares bits, so 0.0 and -0.0 count as different, while two NaNs match whatever their
  // payload.
  bool sameDouble(double a, double b) {
    return bitsOfDouble(a) == bitsOfDouble(b) || (std::isnan(a) && std::isnan(b));
  }

  // The vector must hold at least one value per sample of the cube; nothing checks this, and a
  // shorter one is read past its end.
  void writeLine(Cube &cube, const std::vector<double> &values, int line = 1, int band = 1) {
    LineManager manager(cube);
    manager.SetLine(line, band);
    for (int i = 0; i < manager.SampleDimension(); i++) {
      manager[i] = values[size_t(i)];
    }
    cube.write(manager);
  }

  // The values are copied out because the buffer belongs to the local manager and is gone on
  // return.
  std::vector<double> readLine(Cube &cube, int line = 1, int band = 1) {
    LineManager manager(cube);
    manager.SetLine(line, band);
    cube.read(manager);
    return std::vector<double>(manager.DoubleData(), manager.DoubleData() + manager.size());
  }

  const double nan = std::numeric_limits<double>::quiet_NaN();

  //! A written double, the bits it must leave in the file, and what reads back.
  struct Conversion {
    double written;
    // A plain number without regard to byte order. The test tells elementBits how to decode the
    // file, so one row serves both Lsb and Msb.
    quint64 storedBits;
    double readBack;
  };

  // The conversions of one pixel type become the samples of a one-line cube, so their order here
  // is the order in the file.
  struct TypeCases {
    PixelType type;
    std::vector<Conversion> conversions;
  };

  // The rows fix three rules. Halves round away from zero: 2.5 is stored as 3 and -2.5 as -3. In
  // types with special codes, a value out of range becomes a saturation code: 32767.5 as
  // SignedWord is stored as -32764 and reads as Hrs. SignedByte and the 4-byte integers have no
  // such codes here, so values are clamped and Null comes back as an ordinary number, -128 for
  // SignedByte.
  std::vector<TypeCases> conversionTable() {
    const auto word = [](qint64 v) { return bitsOfInteger(v, 2); };
    const auto byte = [](qint64 v) { return bitsOfInteger(v, 1); };
    const auto real = [](float v) { return bitsOfFloat(v); };
    // The value 0.49999999999999994 is the largest double below one half. Rounding by adding 0.5
    // and taking the floor would give 1, because the sum itself rounds up to 1.0; the table
    // demands 0. NaN has no single outcome: UnsignedByte stores it as Null, while SignedWord, Real
    // and Double store it as Lrs.
    return {
        {UnsignedByte,
         {{0.49, byte(0), Null}, {1.5, byte(2), 2.0}, {100.0, byte(100), 100.0},
          {254.4, byte(254), 254.0}, {254.5, byte(255), Hrs}, {-3.0, byte(0), Null},
          {Null, byte(0), Null}, {Lis, byte(0), Null}, {Lrs, byte(0), Null},
          {His, byte(255), Hrs}, {Hrs, byte(255), Hrs}, {nan, byte(0), Null}}},
        {SignedWord,
         {{32767.5, word(-32764), Hrs}, {-32752.5, word(-32767), Lrs},
          {-32752.0, word(-32752), -32752.0}, {32767.0, word(32767), 32767.0},
          {-2.5, word(-3), -3.0}, {2.5, word(3), 3.0}, {0.49999999999999994, word(0), 0.0},
          {-0.49999999999999994, word(0), 0.0}, {Null, word(-32768), Null}, {Lrs, word(-32767), Lrs},
          {Lis, word(-32766), Lis}, {His, word(-32765), His}, {Hrs, word(-32764), Hrs},
          {nan, word(-32767), Lrs}}},
        {Real,
         {{1.25, real(1.25f), 1.25}, {3.5e38, real(HIGH_REPR_SAT4), Hrs},
          {-3.5e38, real(LOW_REPR_SAT4), Lrs}, {nan, real(LOW_REPR_SAT4), Lrs},
          {Null, real(NULL4), Null}, {Lrs, real(LOW_REPR_SAT4), Lrs},
          {Lis, real(LOW_INSTR_SAT4), Lis}, {His, real(HIGH_INSTR_SAT4), His},
          {Hrs, real(HIGH_REPR_SAT4), Hrs}}},
        {UnsignedWord,
         {{3.0, word(3), 3.0}, {65522.0, word(65522), 65522.0}, {2.4, word(1), Lrs},
          {65522.5, word(65535), Hrs}, {Null, word(0), Null}, {Lrs, word(1), Lrs},
          {Lis, word(2), Lis}, {His, word(65534), His}, {Hrs, word(65535), Hrs}}},
        {SignedByte,
         {{-128.4, byte(-128), -128.0}, {127.4, byte(127), 127.0}, {200.0, byte(127), 127.0},
          {-7.5, byte(-8), -8.0}, {Null, byte(-128), -128.0}, {His, byte(127), 127.0}}},
        {UnsignedInteger,
         {{4294967295.0, bitsOfInteger(4294967295LL, 4), 4294967295.0},
          {3.5, bitsOfInteger(4, 4), 4.0}, {-5.0, bitsOfInteger(0, 4), 0.0},
          {Null, bitsOfInteger(0, 4), 0.0}, {Hrs, bitsOfInteger(4294967295LL, 4), 4294967295.0}}},
        {SignedInteger,
         {{-2147483648.0, bitsOfInteger(-2147483648LL, 4), -2147483648.0},
          {1e12, bitsOfInteger(2147483647LL, 4), 2147483647.0},
          {-12.0, bitsOfInteger(-12, 4), -12.0},
          {Null, bitsOfInteger(-2147483648LL, 4), -2147483648.0}}},
        {Double,
         {{1e300, bitsOfDouble(1e300), 1e300}, {-0.125, bitsOfDouble(-0.125), -0.125},
          {Null, bitsOfDouble(Null), Null}, {Lis, bitsOfDouble(Lis), Lis},
          {Hrs, bitsOfDouble(Hrs), Hrs}, {nan, bitsOfDouble(Lrs), Lrs},
          {-std::numeric_limits<double>::infinity(), bitsOfDouble(Lrs), Lrs}}},
    };
  }
}

TEST(CubeDiskLayout, ConversionsOfEveryTypeAndByteOrder) {
  Testing::TemporaryFolder folder;
  for (const TypeCases &typeCases : conversionTable()) {
    for (ByteOrder order : {Lsb, Msb}) {
      // The type and order in the name keep the cubes of the loop apart in the shared folder. The
      // name has no extension; create adds ".cub", which is why the later steps append it.
      const QString name = folder.filePath(pixelTypeText(typeCases.type) + byteOrderText(order));
      const int count = int(typeCases.conversions.size());
      std::vector<double> values;
      for (const Conversion &c : typeCases.conversions) {
        values.push_back(c.written);
      }
      const QString context = name;

      Cube cube;
      cube.setDimensions(count, 1, 1);
      cube.setPixelType(typeCases.type);
      cube.setByteOrder(order);
      // Band sequential order keeps the samples of the line next to each other without tile
      // padding, so element i lies at start + i * size.
      cube.setFormat(Cube::Bsq);
      cube.create(name);
      writeLine(cube, values);
      cube.close();

      const QByteArray bytes = fileBytes(name + ".cub");
      const QString label = labelTextOf(bytes);
      // StartByte counts from 1, file offsets from 0.
      const qint64 start = labelNumber(label, "StartByte") - 1;
      const int size = SizeOf(typeCases.type);
      // This must be an ASSERT, since the loop below indexes up to the expected end of the file.
      ASSERT_EQ(bytes.size(), start + qint64(count) * size) << context.toStdString();
      for (int i = 0; i < count; i++) {
        EXPECT_EQ(elementBits(bytes, start + i * size, size, order == Msb),
                  typeCases.conversions[size_t(i)].storedBits)
            << context.toStdString() << " element " << i;
      }

      cube.open(name + ".cub");
      const std::vector<double> readBack = readLine(cube);
      for (int i = 0; i < count; i++) {
        EXPECT_TRUE(sameDouble(readBack[size_t(i)], typeCases.conversions[size_t(i)].readBack))
            << context.toStdString() << " element " << i << " read " << readBack[size_t(i)];
      }
      cube.close();
    }
  }
}

// Writes codes that the cube would not produce itself straight into the file and checks how they
// read. For example, -32760 lies between the special codes, which end at -32764, and the lowest
// valid SignedWord value, -32752, and must read as Lrs. 0xFF800000 is negative infinity as a float
// and 0xFFFFFFFF is a NaN.
TEST(CubeDiskLayout, ReservedStoredCodesReadAsSpecialValues) {
  Testing::TemporaryFolder folder;
  const struct {
    PixelType type;
    quint64 stored;
    double readBack;
  } cases[] = {{SignedWord, bitsOfInteger(-32760, 2), Lrs},
               {UnsignedByte, 0, Null},
               {UnsignedByte, 255, Hrs},
               {UnsignedWord, 65530, Hrs},
               {Real, 0xFF800000ULL, Lrs},
               {Real, 0xFFFFFFFFULL, Lrs}};
  int caseNumber = 0;
  for (const auto &c : cases) {
    const QString name = folder.filePath("reserved" + QString::number(caseNumber++) + ".cub");
    Cube cube;
    cube.setDimensions(1, 1, 1);
    cube.setPixelType(c.type);
    cube.setFormat(Cube::Bsq);
    // The order must be Msb because the loop below emits the highest byte first: -32760 is 0x8008
    // and goes out as 80 08.
    cube.setByteOrder(Msb);
    cube.create(name);
    cube.close();

    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const int size = SizeOf(c.type);
    QByteArray element;
    for (int i = size - 1; i >= 0; i--) {
      element.append(char((c.stored >> (8 * i)) & 0xFF));
    }
    // The cube has a single pixel, so its element is the last one in the file.
    file.seek(file.size() - size);
    file.write(element);
    // The bytes have to be flushed before the cube opens the same file.
    file.close();

    cube.open(name);
    EXPECT_TRUE(sameDouble(readLine(cube)[0], c.readBack)) << pixelTypeText(c.type).toStdString();
    cube.close();
  }
}

TEST(CubeDiskLayout, BaseAndMultiplier) {
  Testing::TemporaryFolder folder;
  Cube bytes;
  bytes.setDimensions(2, 1, 1);
  bytes.setPixelType(UnsignedByte);
  // The valid stored range of UnsignedByte is 1 to 254, so the multiplier is (253 - 0) / (254 - 1)
  // = 1 and the base is 0 - 1 * 1 = -1.
  bytes.setMinMax(0.0, 253.0);
  EXPECT_EQ(bytes.multiplier(), 1.0);
  EXPECT_EQ(bytes.base(), -1.0);
  bytes.create(folder.filePath("scaled.cub"));
  writeLine(bytes, {10.0, 253.0});
  bytes.close();
  QByteArray data = fileBytes(folder.filePath("scaled.cub"));
  // Stored value is (value - base) / multiplier: 10 becomes 11, or 0x0b, and 253 becomes 254, or
  // 0xfe.
  EXPECT_EQ(data.right(2), QByteArray("\x0b\xfe", 2));

  // Real data are stored scaled but read back as stored.
  Cube real;
  real.setDimensions(1, 1, 1);
  real.setBaseMultiplier(10.0, 2.0);
  real.create(folder.filePath("real.cub"));
  writeLine(real, {30.0});
  real.close();
  real.open(folder.filePath("real.cub"));
  // The file holds (30 - 10) / 2 = 10, and reading does not turn it back into 30.
  EXPECT_EQ(readLine(real)[0], 10.0);
  EXPECT_EQ(real.base(), 10.0);
}

TEST(CubeDiskLayout, TiledCubeReadByAnIndependentReader) {
  Testing::TemporaryFolder folder;
  // The width is deliberately no multiple of the tile width of 128: the eighth tile holds 1009 -
  // 896 = 113 real samples and 15 columns of padding.
  const int samples = 1009, lines = 300, bands = 2;
  const QString name = folder.filePath("tiled.cub");
  {
    Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setByteOrder(Msb);
    cube.create(name);
    LineManager manager(cube);
    for (manager.first(); !manager.atEnd(); manager.advance()) {
      for (int i = 0; i < samples; i++) {
        // The value encodes its position, so a misplaced tile shows up. The largest, 2301009, is
        // below 2^24 and therefore exact in a 4-byte float.
        manager[i] = (i + 1) + 1000.0 * manager.Line() + 1e6 * manager.Band();
      }
      cube.write(manager);
    }
    cube.close();
  }

  const QByteArray bytes = fileBytes(name);
  const QString label = labelTextOf(bytes);
  const qint64 labelBytes = labelNumber(label, "Bytes");
  EXPECT_EQ(labelBytes, 65536);
  EXPECT_TRUE(label.endsWith("End\n"));
  // The space reserved for the label must be NUL from the end of the text up to the first pixel.
  EXPECT_EQ(bytes.mid(label.size(), int(labelBytes) - label.size()),
            QByteArray(int(labelBytes) - label.size(), '\0'));
  const qint64 start = labelNumber(label, "StartByte") - 1;
  EXPECT_EQ(start, labelBytes);
  const int tileSamples = int(labelNumber(label, "TileSamples"));
  const int tileLines = int(labelNumber(label, "TileLines"));
  EXPECT_EQ(tileSamples, 128);
  EXPECT_EQ(tileLines, 300);

  // Division rounded up: (1009 + 127) / 128 gives 8 tiles, the last one partly used.
  const int tilesAcross = (samples + tileSamples - 1) / tileSamples;
  const int tilesDown = (lines + tileLines - 1) / tileLines;
  const qint64 tileBytes = qint64(tileSamples) * tileLines * 4;
  ASSERT_EQ(bytes.size(), start + tileBytes * tilesAcross * tilesDown * bands);
  // Mismatches are counted and checked once, since a wrong layout would otherwise print a failure
  // for hundreds of thousands of elements.
  int mismatches = 0;
  for (int band = 1; band <= bands; band++) {
    for (int line = 1; line <= lines; line++) {
      // Runs past the last sample to the edge of the last tile, so the padding is checked as well.
      for (int sample = 1; sample <= tilesAcross * tileSamples; sample++) {
        // Tiles are numbered from left to right, then downwards, then band by band.
        const qint64 tile = (sample - 1) / tileSamples + ((line - 1) / tileLines) * tilesAcross +
                            qint64(band - 1) * tilesAcross * tilesDown;
        const qint64 offset = start + tile * tileBytes +
                              (qint64((line - 1) % tileLines) * tileSamples +
                               (sample - 1) % tileSamples) * 4;
        const float expected = sample <= samples ? float(sample + 1000.0 * line + 1e6 * band)
                                                 : NULL4;
        if (elementBits(bytes, offset, 4, true) != bitsOfFloat(expected)) {
          mismatches++;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CubeDiskLayout, BandSequentialCubeReadByAnIndependentReader) {
  Testing::TemporaryFolder folder;
  const int samples = 300, lines = 200, bands = 2;
  const QString name = folder.filePath("bsq.cub");
  {
    Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setPixelType(SignedWord);
    cube.setFormat(Cube::Bsq);
    cube.create(name);
    LineManager manager(cube);
    for (manager.first(); !manager.atEnd(); manager.advance()) {
      for (int i = 0; i < samples; i++) {
        // Values run from -9989 to -2700, within the valid SignedWord range, so sign handling is
        // tested without touching a special code.
        manager[i] = (i + 1) + 10.0 * manager.Line() - 5000.0 * manager.Band();
      }
      cube.write(manager);
    }
    cube.close();
  }

  const QByteArray bytes = fileBytes(name);
  const QString label = labelTextOf(bytes);
  EXPECT_TRUE(label.contains(QRegularExpression("Format\\s*=\\s*BandSequential")));
  const qint64 start = labelNumber(label, "StartByte") - 1;
  ASSERT_EQ(bytes.size(), start + qint64(samples) * lines * bands * 2);
  int mismatches = 0;
  for (int band = 1; band <= bands; band++) {
    for (int line = 1; line <= lines; line++) {
      for (int sample = 1; sample <= samples; sample++) {
        // Whole bands follow one another: the first sample of band 2 lies 200 * 300 * 2 = 120000
        // bytes after the start.
        const qint64 offset = start + ((qint64(band - 1) * lines + (line - 1)) * samples +
                                       (sample - 1)) * 2;
        const qint64 expected = sample + 10 * line - 5000 * band;
        // No byte order was set on this cube, so this also fixes the default as least significant
        // byte first.
        if (elementBits(bytes, offset, 2, false) != bitsOfInteger(expected, 2)) {
          mismatches++;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CubeDiskLayout, NeverWrittenCubeReadsNull) {
  Testing::TemporaryFolder folder;
  const QString name = folder.filePath("empty.cub");
  Cube cube;
  cube.setDimensions(300, 200, 1);
  cube.create(name);
  // Reads a line while the new cube is still open, before its pixels need to exist in the file;
  // the loop further down checks the same promise on disk.
  for (double value : readLine(cube, 5)) {
    ASSERT_TRUE(IsNullPixel(value));
  }
  cube.close();

  const QByteArray bytes = fileBytes(name);
  const qint64 start = labelNumber(labelTextOf(bytes), "StartByte") - 1;
  // For this size the file has no tile padding, and the size check keeps elementBits within the
  // array.
  ASSERT_EQ(bytes.size(), start + 300 * 200 * 4);
  int others = 0;
  for (qint64 offset = start; offset < bytes.size(); offset += 4) {
    if (elementBits(bytes, offset, 4, false) != bitsOfFloat(NULL4)) {
      others++;
    }
  }
  EXPECT_EQ(others, 0);
}

TEST(CubeDiskLayout, LargeBandChunksKeepWhatWasWrittenAndNullElsewhere) {
  // A band of more than a mebibyte is one chunk that the engine fills as it
  // is used: parts read from the file, parts of a new cube set to Null, whole
  // lines written over, and a write-back that must first fill all the rest.
  // Lines written in order go to the file ahead, a mebibyte at a time; a line
  // written again before that point must still reach the file.
  Testing::TemporaryFolder folder;
  // With 4-byte pixels a band takes 1024 * 600 * 4 = 2457600 bytes, well above the mebibyte limit.
  const int samples = 1024, lines = 600, bands = 2;
  const QString name = folder.filePath("large.cub");
  const auto written = [](int sample, int line, int band) {
    return double(band * 1000000 + line * 1000 + sample);
  };
  // Hides the helper of the same name, deriving the pixels from their position so that expected
  // can compute them again.
  const auto writeLine = [&](Cube &cube, int line, int band) {
    LineManager manager(cube);
    manager.SetLine(line, band);
    for (int i = 0; i < samples; i++) {
      manager[i] = written(i + 1, line, band);
    }
    cube.write(manager);
  };
  {
    Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setFormat(Cube::Bsq);
    cube.create(name);
    writeLine(cube, 3, 1);
    Brick partOfALine(samples, lines, bands, 100, 1, 1, Real);
    // The brick is 100 samples wide and starts at sample 200, so it covers samples 200 to 299, the
    // same range that expected tests.
    partOfALine.SetBasePosition(200, 500, 1);
    for (int i = 0; i < partOfALine.size(); i++) {
      partOfALine[i] = written(200 + i, 500, 1);
    }
    cube.write(partOfALine);
    for (int line = 590; line <= lines; line++) {
      writeLine(cube, line, 2);
    }
    cube.close();
  }
  {
    // Opened for update, so chunks now start from file contents rather than from a new cube's
    // Null.
    Cube cube(FileName(name), "rw");
    EXPECT_EQ(readLine(cube, 1, 1)[0], Null);
    writeLine(cube, 580, 1);
    writeLine(cube, 10, 1);
    cube.close();
  }

  // Must mirror the writes of both blocks above; a line added there has to be added here too.
  const auto expected = [&](int sample, int line, int band) {
    const bool isWritten = (band == 1 && (line == 3 || line == 10 || line == 580 ||
                                          (line == 500 && sample >= 200 && sample < 300))) ||
                           (band == 2 && line >= 590);
    return isWritten ? written(sample, line, band) : Null;
  };
  Cube cube;
  cube.open(name);
  int mismatches = 0;
  for (int band = 1; band <= bands; band++) {
    // The second band from the bottom up: its first read fills the chunk whole.
    for (int step = 0; step < lines; step++) {
      const int line = band == 1 ? step + 1 : lines - step;
      const std::vector<double> values = readLine(cube, line, band);
      for (int i = 0; i < samples; i++) {
        if (values[size_t(i)] != expected(i + 1, line, band)) {
          mismatches++;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CubeDiskLayout, ANewCubeOnMemoryOfAnEarlierOneHoldsNullWhereNotWritten) {
  // Closed cubes hand their large chunks' memory on to the next cube of the
  // process; nothing of the earlier cube's pixels may reach the new one's file.
  Testing::TemporaryFolder folder;
  const int samples = 2048, lines = 600;
  // Empties the store, so that the memory counted below comes from the cube named full.
  SpareMemory::releaseAll();
  {
    // There is no close call: leaving the block destroys the cube, which must write its pixels and
    // hand over its memory.
    Cube full;
    full.setDimensions(samples, lines, 1);
    full.create(folder.filePath("full.cub"));
    LineManager line(full);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = 7.0;
      }
      full.write(line);
    }
  }
  // Without kept memory the second cube could not reuse anything and the rest of the test would
  // prove nothing.
  ASSERT_GT(SpareMemory::keptBytes(), 0);

  const QString name = folder.filePath("sparse.cub");
  {
    Cube sparse;
    sparse.setDimensions(samples, lines, 1);
    sparse.create(name);
    LineManager line(sparse);
    line.SetLine(300);
    for (int i = 0; i < line.size(); i++) {
      line[i] = 1.0;
    }
    sparse.write(line);
  }
  Cube sparse;
  sparse.open(name);
  int mismatches = 0;
  for (int line = 1; line <= lines; line++) {
    for (double value : readLine(sparse, line, 1)) {
      // The comparison adds 1 for a wrong pixel and 0 for a right one.
      mismatches += value != (line == 300 ? 1.0 : Null);
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(CubeDiskLayout, AClosedCubeHandsOnTheMemoryOfEveryChunkItRead) {
  // The chunks still cached at closing are handed on as well as those freed
  // during the pass: each one lost costs the next cube fresh memory.
  Testing::TemporaryFolder folder;
  const int samples = 4096, lines = 2048;
  const QString name = folder.filePath("read.cub");
  {
    Cube cube;
    cube.setDimensions(samples, lines, 1);
    cube.setPixelType(UnsignedByte);
    cube.create(name);
  }
  // Creating the file may have left memory behind as well, so it is released to count only what
  // the reading cube hands on.
  SpareMemory::releaseAll();
  {
    Cube cube;
    cube.open(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      cube.read(line);
    }
  }
  // The cube has one byte per pixel, so at least 4096 * 2048 = 8388608 bytes must be kept. The
  // check has to follow the block, since the last chunks are handed on when the cube is destroyed.
  EXPECT_GE(SpareMemory::keptBytes(), qint64(samples) * lines);
  // Leaves no kept memory behind for tests that run later in the same process.
  SpareMemory::releaseAll();
}

TEST(CubeDiskLayout, DetachedCubeFiles) {
  Testing::TemporaryFolder folder;
  Cube cube;
  cube.setDimensions(4, 3, 1);
  cube.setPixelType(UnsignedByte);
  cube.setLabelsAttached(false);
  cube.setFormat(Cube::Bsq);
  cube.create(folder.filePath("out"));
  writeLine(cube, {1, 2, 3, 4}, 2);
  cube.close();

  const QString label = QString::fromLatin1(fileBytes(folder.filePath("out.lbl")));
  // With the label in a file of its own, the pixels begin at the very first byte of the cube file.
  EXPECT_EQ(labelNumber(label, "StartByte"), 1);
  EXPECT_TRUE(label.contains(QRegularExpression("\\^Core\\s*=\\s*out.cub")));
  EXPECT_FALSE(label.contains(QChar('\0')));
  EXPECT_EQ(fileBytes(folder.filePath("out.cub")),
            QByteArray("\0\0\0\0\x01\x02\x03\x04\0\0\0\0", 12));
}
