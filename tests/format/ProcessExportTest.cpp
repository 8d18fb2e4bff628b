#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "Application.h"
#include "Buffer.h"
#include "BufferManager.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileSizeLimit.h"
#include "IException.h"
#include "LineManager.h"
#include "PFPixelMapper.h"
#include "ProcessExport.h"
#include "Projection.h"
#include "ProjectionFactory.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"
#include "UserInterface.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double FloatMax = 3.4028234663852886e38;
  const double NotANumber = std::numeric_limits<double>::quiet_NaN();

  //! The stored bytes of values of an output type in a byte order, packed by hand.
  QByteArray encoded(PixelType type, ByteOrder order, const std::vector<double> &codes) {
    QByteArray bytes;
    for (double code : codes) {
      std::uint32_t word = 0;
      int size = 0;
      switch (type) {
        case UnsignedByte:
          word = std::uint8_t(code);
          size = 1;
          break;
        case UnsignedWord:
          word = std::uint16_t(code);
          size = 2;
          break;
        case SignedWord:
          word = std::uint16_t(std::int16_t(code));
          size = 2;
          break;
        default: {
          const float real = float(code);
          std::memcpy(&word, &real, 4);
          size = 4;
        }
      }
      for (int i = 0; i < size; i++) {
        const int shift = order == Lsb ? 8 * i : 8 * (size - 1 - i);
        bytes.append(char((word >> shift) & 0xFF));
      }
    }
    return bytes;
  }

  /**
   * Cubes made in a folder of the test and kept open for the drivers, which
   * are handed them without owning them.
   */
  class ExportFixture : public ::testing::Test {
    protected:
      //! A cube holding the values, samples fastest, then lines, then bands.
      Cube *cube(int samples, int lines, int bands, const std::vector<double> &values,
                 PixelType type = Real) {
        auto made = std::make_unique<Cube>();
        made->setDimensions(samples, lines, bands);
        made->setPixelType(type);
        made->create(m_folder.filePath("in" + QString::number(m_cubes.size()) + ".cub"));
        LineManager line(*made);
        size_t next = 0;
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); i++) line[i] = values[next++];
          made->write(line);
        }
        m_cubes.push_back(std::move(made));
        return m_cubes.back().get();
      }

      //! One line of values.
      Cube *line(const std::vector<double> &values) {
        return cube(int(values.size()), 1, 1, values);
      }

      //! What the stream form of the driver writes.
      QByteArray exported(ProcessExport &process) {
        const QString path = m_folder.filePath("out.raw");
        {
          std::ofstream stream(path.toStdString(), std::ios::binary | std::ios::trunc);
          process.StartProcess(stream);
        }
        return contentsOf(path);
      }

      TemporaryFolder m_folder;
      std::vector<std::unique_ptr<Cube>> m_cubes;
  };

  using ProcessExportTest = ExportFixture;

  // What the callback forms receive; they take plain functions.
  std::vector<std::vector<double>> received;

  std::vector<double> valuesOf(const Buffer &buffer) {
    return std::vector<double>(buffer.DoubleData(), buffer.DoubleData() + buffer.size());
  }

  void receiveBuffer(Buffer &buffer) {
    received.push_back(valuesOf(buffer));
  }

  //! The callback cases' driver: the range 100 to 200 onto 0 to 200, two output values per DN.
  void prepareCallbacks(ProcessExport &process, ProcessExport::StorageOrder order) {
    process.SetStorageOrder(order);
    process.SetOutputType(UnsignedByte);
    process.SetOutputRange(0, 200);
  }

  void receiveChannels(std::vector<Buffer *> &buffers) {
    std::vector<double> step;
    for (Buffer *buffer : buffers) {
      for (double value : valuesOf(*buffer)) step.push_back(value);
    }
    received.push_back(step);
  }
}


TEST_F(ProcessExportTest, ConversionRoundsAndClampsEachOutputTypeInEitherByteOrder) {
  struct Case {
    PixelType type;
    std::vector<double> stretched;
    std::vector<double> written;
  };
  const Case cases[] = {
      {UnsignedByte, {300, 255, -3, 0, 2.5, 127.49, 0.4999, 254.5, NotANumber},
       {255, 255, 0, 0, 3, 127, 0, 255, 0}},
      {UnsignedWord, {70000, -1, 2.5, 1000.4, 65534.6, NotANumber},
       {65535, 0, 3, 1000, 65535, 0}},
      {SignedWord, {-2.5, 2.5, -40000, 40000, -1.4, 32766.5, -32767.5, 0.49, NotANumber},
       {-3, 3, -32768, 32767, -1, 32767, -32768, 0, -32768}},
      {Real, {1e39, -1e39, 0.1, -2.5, FloatMax, -DBL_MAX},
       {FloatMax, -FloatMax, 0.1, -2.5, FloatMax, -FloatMax}},
  };
  for (const Case &c : cases) {
    for (ByteOrder order : {Lsb, Msb}) {
      SCOPED_TRACE(pixelTypeText(c.type).toStdString() + " " +
                   byteOrderText(order).toStdString());
      ProcessExport process;
      process.SetOutputEndian(order);
      Buffer buffer(int(c.stretched.size()), 1, 1, Real);
      for (int i = 0; i < buffer.size(); i++) buffer[i] = c.stretched[size_t(i)];

      const QString path = m_folder.filePath("converted.raw");
      {
        std::ofstream stream(path.toStdString(), std::ios::binary | std::ios::trunc);
        switch (c.type) {
          case UnsignedByte: process.taviOut8(buffer, stream); break;
          case UnsignedWord: process.taviOut16u(buffer, stream); break;
          case SignedWord: process.taviOut16s(buffer, stream); break;
          default: process.taviOut32(buffer, stream);
        }
      }
      EXPECT_EQ(contentsOf(path).toHex().toStdString(),
                encoded(c.type, order, c.written).toHex().toStdString());
    }
  }
}


// A Real export writes each special pixel as its own four-byte code, so
// that the file read back as a cube keeps them: the float limit once
// written for Null, Lis and Lrs is the code of Hrs. Outputs a program
// chooses are written as chosen.
TEST_F(ProcessExportTest, RealExportWritesEachSpecialPixelAsItsOwnCode) {
  const std::vector<double> pixels = {Null, Lis, Lrs, His, Hrs, 1.5, -7.0};
  ProcessExport process;
  EXPECT_EQ(process.GetStorageOrder(), ProcessExport::BSQ);
  EXPECT_FALSE(process.HasInputRange());
  process.SetInputCube(line(pixels));
  const QByteArray bytes = exported(process);
  QByteArray codes;
  for (std::int32_t code : {INULL4, ILOW_INSTR_SAT4, ILOW_REPR_SAT4, IHIGH_INSTR_SAT4,
                            IHIGH_REPR_SAT4}) {
    codes.append(reinterpret_cast<const char *>(&code), 4);
  }
  EXPECT_EQ(bytes.toHex().toStdString(),
            (codes + encoded(Real, Lsb, {1.5, -7.0})).toHex().toStdString());

  // Read back as a cube's data (a detached label over the file), every
  // pixel is what it was.
  m_folder.writeFile("real.raw", bytes);
  const QString label = m_folder.writeFile(
      "real.lbl", QString("Object = TaviCube\n  Object = Core\n    StartByte = 1\n"
                          "    ^Core = real.raw\n    Format = BandSequential\n"
                          "    Group = Dimensions\n      Samples = %1\n      Lines = 1\n"
                          "      Bands = 1\n    End_Group\n    Group = Pixels\n"
                          "      Type = Real\n      ByteOrder = Lsb\n      Base = 0.0\n"
                          "      Multiplier = 1.0\n    End_Group\n  End_Object\n"
                          "End_Object\nEnd\n")
                      .arg(pixels.size())
                      .toLatin1());
  Cube back;
  back.open(label);
  LineManager read(back);
  read.SetLine(1);
  back.read(read);
  for (size_t i = 0; i < pixels.size(); i++) {
    EXPECT_EQ(PixelToString(read[int(i)]), PixelToString(pixels[i])) << i;
  }

  ProcessExport chosen;
  chosen.SetOutputNull(0.0);
  chosen.SetOutputHrs(-FloatMax);
  chosen.SetInputCube(line(pixels));
  EXPECT_EQ(exported(chosen).toHex().toStdString(),
            (encoded(Real, Lsb, {0.0}) + codes.mid(4, 12) + encoded(Real, Lsb, {-FloatMax}) +
             encoded(Real, Lsb, {1.5, -7.0}))
                .toHex()
                .toStdString());
}


// The middle of a two-value range exports as the middle code for every
// range: the value lies on the stretch's middle pair.
TEST_F(ProcessExportTest, TheMiddleOfARangeExportsAsTheMiddleCode) {
  std::vector<double> middles;
  for (int top = 1; top <= 200; top++) middles.push_back(top * 0.01 / 2.0);
  for (size_t i = 0; i < middles.size(); i++) {
    SCOPED_TRACE(i);
    ProcessExport process;
    process.SetOutputType(UnsignedByte);
    // A cube of doubles holds the middle exactly.
    process.SetInputCube(cube(1, 1, 1, {middles[i]}, Double));
    process.SetInputRange(0.0, (i + 1) * 0.01);
    ASSERT_EQ(exported(process).toHex().toStdString(), "80");
  }
}


TEST_F(ProcessExportTest, StretchesMapDnsAndSpecialPixelsOntoTheOutput) {
  struct Case {
    const char *name;
    PixelType type;
    std::function<void(ProcessExport &)> settings;
    std::vector<double> dns;
    std::vector<double> written;
  };
  const Case cases[] = {
      {"linear onto bytes", UnsignedByte,
       [](ProcessExport &p) { p.SetInputRange(100, 200); },
       {150, 90, Null, 250, Hrs, 100, 200, 125, Lis, His, Lrs},
       {128, 1, 1, 254, 254, 1, 254, 64, 1, 254, 1}},
      {"piecewise onto bytes", UnsignedByte,
       [](ProcessExport &p) { p.SetInputRange(100.0, 120.0, 200.0); },
       {120, 110, 160, 100, 200},
       {128, 64, 191, 1, 254}},
      {"linear onto signed words", SignedWord,
       [](ProcessExport &p) { p.SetInputRange(0, 100); },
       {60, 0, 100, 25, Null, His},
       {6559, -32752, 32767, -16372, -32752, 32767}},
      {"linear onto unsigned words", UnsignedWord,
       [](ProcessExport &p) { p.SetInputRange(0, 1000); },
       {750, 1000, -5, His, Lis},
       {49142, 65522, 3, 65522, 3}},
      {"linear onto a chosen real range", Real,
       [](ProcessExport &p) {
         p.SetOutputRange(0, 1);
         p.SetInputRange(0, 100);
       },
       {25, Null, 100, 125},
       {0.25, double(NULL4), 1, 1}},
      {"each special pixel to its own chosen output", UnsignedByte,
       [](ProcessExport &p) {
         p.SetOutputNull(0);
         p.SetOutputLis(10);
         p.SetOutputLrs(20);
         p.SetOutputHis(240);
         p.SetOutputHrs(255);
         p.SetInputRange(100, 200);
       },
       {Null, Lis, Lrs, His, Hrs, 50, 300, 150},
       {0, 10, 20, 240, 255, 20, 255, 128}},
      {"no input range: DNs pass, clamped", UnsignedByte,
       [](ProcessExport &) {},
       {300, -3, 77, Null, His},
       {255, 0, 77, 1, 254}},
      {"a special input minimum: DNs pass", UnsignedByte,
       [](ProcessExport &p) { p.SetInputRange(Null, 5.0, 10.0); },
       {77, 3, Hrs},
       {77, 3, 254}},
      {"an output range set after the type moves the special defaults", UnsignedByte,
       [](ProcessExport &p) {
         p.SetOutputRange(10, 20);
         p.SetInputRange(0, 10);
       },
       {Null, Hrs, 5, -1},
       {10, 20, 15, 10}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ProcessExport process;
    process.SetOutputType(c.type);
    process.SetInputCube(line(c.dns));
    c.settings(process);
    EXPECT_EQ(exported(process).toHex().toStdString(),
              encoded(c.type, Lsb, c.written).toHex().toStdString());
  }
}


/**
 * The Real output's default range is the whole range of a double. The slope
 * of a stretch onto it overflows, which would turn every DN inside the input
 * range into the lowest float; computed by weights, DNs below the middle go
 * to the lowest float, the middle to 0, DNs above it to the highest.
 */
TEST_F(ProcessExportTest, RealStretchOntoTheDefaultRangeDoesNotOverflow) {
  ProcessExport process;
  EXPECT_EQ(process.OutputNull(), double(NULL4));
  EXPECT_EQ(process.OutputHrs(), double(HIGH_REPR_SAT4));
  process.SetInputCube(line({0.25, 0.5, 0.75, 0.0, 1.0, Null, 2.0}));
  process.SetInputRange(0.0, 1.0);
  std::int32_t null = INULL4;
  EXPECT_EQ(exported(process).toHex().toStdString(),
            (encoded(Real, Lsb, {-FloatMax, 0.0, FloatMax, -FloatMax, FloatMax}) +
             QByteArray(reinterpret_cast<const char *>(&null), 4) +
             encoded(Real, Lsb, {FloatMax}))
                .toHex()
                .toStdString());

  received.clear();
  process.StartProcess(receiveBuffer);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_DOUBLE_EQ(received[0][0], -DBL_MAX / 2);
  EXPECT_EQ(received[0][1], 0.0);
  EXPECT_DOUBLE_EQ(received[0][2], DBL_MAX / 2);
}


TEST_F(ProcessExportTest, StreamLayoutsOrderTheBandsOfTheFirstChannel) {
  // 2 samples, 2 lines, 3 bands: 50 per band, 10 per line, 1 per sample.
  const std::vector<double> dns = {61, 62, 71, 72, 111, 112, 121, 122, 161, 162, 171, 172};
  struct Case {
    ProcessExport::StorageOrder order;
    PixelType type;
    ByteOrder byteOrder;
    std::vector<double> written;
  };
  const Case cases[] = {
      {ProcessExport::BSQ, UnsignedByte, Lsb, dns},
      {ProcessExport::BIL, UnsignedByte, Lsb,
       {61, 62, 111, 112, 161, 162, 71, 72, 121, 122, 171, 172}},
      {ProcessExport::BIP, UnsignedByte, Lsb,
       {61, 111, 161, 62, 112, 162, 71, 121, 171, 72, 122, 172}},
      {ProcessExport::BSQ, SignedWord, Msb, dns},
      {ProcessExport::BIL, UnsignedWord, Msb,
       {61, 62, 111, 112, 161, 162, 71, 72, 121, 122, 171, 172}},
      {ProcessExport::BIP, Real, Msb,
       {61, 111, 161, 62, 112, 162, 71, 121, 171, 72, 122, 172}},
  };
  Cube *bands = cube(2, 2, 3, dns);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.order) + " " + pixelTypeText(c.type).toStdString());
    ProcessExport process;
    process.SetStorageOrder(c.order);
    process.SetOutputType(c.type);
    process.SetOutputEndian(c.byteOrder);
    process.SetInputCube(bands);
    process.SetInputCube(line({1, 2}));
    EXPECT_EQ(exported(process).toHex().toStdString(),
              encoded(c.type, c.byteOrder, c.written).toHex().toStdString());
  }
}


TEST_F(ProcessExportTest, SingleBufferCallbackGetsStretchedDoublesOfTheFirstChannel) {
  struct Case {
    ProcessExport::StorageOrder order;
    std::vector<std::vector<double>> buffers;
  };
  // 2 samples, 1 line, 2 bands.
  const Case cases[] = {
      {ProcessExport::BSQ, {{50, 100}, {0, 200}}},
      {ProcessExport::BIL, {{50, 100}, {0, 200}}},
      {ProcessExport::JP2, {{50, 100}, {0, 200}}},
      {ProcessExport::BIP, {{50, 0}, {100, 200}}},
  };
  Cube *bands = cube(2, 1, 2, {125, 150, Null, 250});
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.order));
    ProcessExport process;
    prepareCallbacks(process, c.order);
    process.SetInputCube(bands);
    process.SetInputRange(100, 200);
    received.clear();
    process.StartProcess(receiveBuffer);
    EXPECT_EQ(received, c.buffers);
  }
}


TEST_F(ProcessExportTest, VectorCallbackGetsEveryChannelThroughItsOwnStretch) {
  // The second channel has no range of its own and passes its DNs.
  Cube *first = cube(2, 2, 1, {100, 150, 200, Null});
  Cube *second = cube(2, 2, 1, {3, 4, 5, His});
  struct Case {
    ProcessExport::StorageOrder order;
    std::vector<std::vector<double>> steps;
  };
  const Case cases[] = {
      {ProcessExport::BSQ, {{0, 100, 3, 4}, {200, 0, 5, 200}}},
      {ProcessExport::BIL, {{0, 100, 3, 4}, {200, 0, 5, 200}}},
      {ProcessExport::BIP, {{0, 3}, {100, 4}, {200, 5}, {0, 200}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.order));
    ProcessExport process;
    prepareCallbacks(process, c.order);
    process.SetInputCube(first);
    process.SetInputCube(second);
    process.SetInputRange(100, 200, 0);
    received.clear();
    process.StartProcess(receiveChannels);
    EXPECT_EQ(received, c.steps);
  }
}


TEST_F(ProcessExportTest, BuffersOfChannelsOfOtherDimensionsAreRefused) {
  struct Case {
    ProcessExport::StorageOrder order;
    int samples;
    int lines;
    int bands;
  };
  const Case cases[] = {
      {ProcessExport::BSQ, 2, 3, 1},
      {ProcessExport::BIL, 3, 2, 1},
      {ProcessExport::BIP, 2, 2, 2},
  };
  Cube *first = cube(2, 2, 1, {1, 2, 3, 4});
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.order));
    ProcessExport process;
    process.SetStorageOrder(c.order);
    process.SetInputCube(first);
    process.SetInputCube(
        cube(c.samples, c.lines, c.bands,
             std::vector<double>(size_t(c.samples * c.lines * c.bands), 1.0)));
    expectError([&] { process.GetBuffers(); }, IException::ProgrammerError,
                "All input cubes must have the same dimensions");
  }

  // Channels that differ only in their lines still share spectra.
  ProcessExport process;
  process.SetStorageOrder(ProcessExport::BIP);
  process.SetInputCube(first);
  process.SetInputCube(cube(2, 1, 1, {5, 6}));
  std::vector<std::unique_ptr<BufferManager>> managers = process.GetBuffers();
  ASSERT_EQ(managers.size(), 2u);
  EXPECT_EQ(managers[1]->position(), 0);
  EXPECT_EQ(managers[1]->size(), 1);
}


TEST_F(ProcessExportTest, OutputTypeSetsItsRangeUntilAnExplicitRangeReplacesIt) {
  struct Case {
    PixelType type;
    double minimum;
    double maximum;
  };
  const Case cases[] = {
      {UnsignedByte, 1, 254},
      {UnsignedWord, 3, 65522},
      {SignedWord, -32752, 32767},
      {Real, -DBL_MAX, DBL_MAX},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(pixelTypeText(c.type).toStdString());
    ProcessExport process;
    process.SetOutputRange(5, 9);
    process.SetOutputType(c.type);
    if (c.type == Real) {
      // Real output gives each special pixel its own code, whatever the range.
      for (double range : {0.0, 1.0}) {
        if (range > 0) process.SetOutputRange(5, 9);
        EXPECT_EQ(process.OutputNull(), double(NULL4));
        EXPECT_EQ(process.OutputLis(), double(LOW_INSTR_SAT4));
        EXPECT_EQ(process.OutputLrs(), double(LOW_REPR_SAT4));
        EXPECT_EQ(process.OutputHis(), double(HIGH_INSTR_SAT4));
        EXPECT_EQ(process.OutputHrs(), double(HIGH_REPR_SAT4));
      }
      continue;
    }
    EXPECT_EQ(process.OutputNull(), c.minimum);
    EXPECT_EQ(process.OutputLis(), c.minimum);
    EXPECT_EQ(process.OutputLrs(), c.minimum);
    EXPECT_EQ(process.OutputHis(), c.maximum);
    EXPECT_EQ(process.OutputHrs(), c.maximum);
    process.SetOutputRange(5, 9);
    EXPECT_EQ(process.OutputNull(), 5);
    EXPECT_EQ(process.OutputHrs(), 9);
  }
}


TEST_F(ProcessExportTest, RefusedSettingsLeaveTheDriverAsItWas) {
  ProcessExport process;
  process.SetOutputType(UnsignedByte);
  expectError([&] { process.SetOutputRange(5, 5); }, IException::ProgrammerError,
              "minimum must be less than the maximum [ProcessExport::SetOutputRange]");
  expectError([&] { process.SetOutputType(SignedInteger); }, IException::ProgrammerError,
              "Unsupported bit type [ProcessExport::SetOutputType]");
  expectError([&] { process.SetOutputType(Double); }, IException::ProgrammerError,
              "Unsupported bit type [ProcessExport::SetOutputType]");
  EXPECT_EQ(process.OutputNull(), 1);
  EXPECT_EQ(process.OutputHrs(), 254);

  process.SetStorageOrder(ProcessExport::JP2);
  expectError([&] { process.SetOutputType(Real); }, IException::ProgrammerError,
              "Unsupported bit type for JP2 formatted files [ProcessExport::SetOutputType]");
  process.SetStorageOrder(ProcessExport::StorageOrder(7));
  expectError([&] { process.SetOutputType(UnsignedByte); }, IException::ProgrammerError,
              "Format of the output file must be set prior to calling this method "
              "[ProcessExport::SetOutputType]");
  EXPECT_EQ(process.OutputHrs(), 254);

  // The byte order refused, the one before it still writes.
  ProcessExport words;
  words.SetOutputType(UnsignedWord);
  words.SetOutputEndian(Msb);
  expectError([&] { words.SetOutputEndian(NoByteOrder); }, IException::ProgrammerError,
              "Invalid parameter-InputEndian must be LSB or MSB");
  words.SetInputCube(line({258}));
  EXPECT_EQ(exported(words).toHex().toStdString(), "0102");
}


TEST_F(ProcessExportTest, RunsRefuseMissingCubesAndOrdersTheyCannotServe) {
  ProcessExport none;
  expectError([&] { exported(none); }, IException::ProgrammerError,
              "You have not specified any input cubes");
  expectError([&] { none.StartProcess(receiveBuffer); }, IException::ProgrammerError,
              "You have not specified any input cubes");
  expectError([&] { none.GetBuffers(); }, IException::ProgrammerError,
              "You have not specified any input cubes");

  Cube *in = line({1, 2});
  ProcessExport jp2;
  jp2.SetStorageOrder(ProcessExport::JP2);
  jp2.SetInputCube(in);
  expectError([&] { exported(jp2); }, IException::ProgrammerError,
              "Output stream cannot be generated for requested storage order type.");

  ProcessExport unknown;
  unknown.SetStorageOrder(ProcessExport::StorageOrder(9));
  unknown.SetInputCube(in);
  expectError([&] { exported(unknown); }, IException::ProgrammerError,
              "Output stream cannot be generated for requested storage order type.");
  expectError([&] { unknown.StartProcess(receiveBuffer); }, IException::ProgrammerError,
              "Invalid storage order.");
  expectError([&] { unknown.GetBuffers(); }, IException::ProgrammerError,
              "Invalid storage order.");
  expectError([&] { unknown.StartProcess(receiveChannels); }, IException::ProgrammerError,
              "Invalid storage order.");
}


TEST_F(ProcessExportTest, ChannelRangesAreSetForAllOrOneByOne) {
  ProcessExport process;
  process.SetInputRange(0, 10);
  EXPECT_FALSE(process.HasInputRange());

  for (int channel = 0; channel < 3; channel++) {
    process.SetInputCube(line({1}));
  }
  process.SetInputRange(5, 20, 1);
  EXPECT_EQ(process.GetInputMinimum(0), 5);
  EXPECT_EQ(process.GetInputMaximum(0), 20);
  expectError([&] { process.GetInputMinimum(2); }, IException::ProgrammerError,
              "There is no input minimum for channel 2");
  expectError([&] { process.GetInputMaximum(2); }, IException::ProgrammerError,
              "There is no input maximum for channel 2");

  // In ascending order, each channel keeps its own.
  process.SetInputRange(0, 10, 0);
  process.SetInputRange(5, 20, 1);
  process.SetInputRange(7, 8, 9, 2);
  const double minima[] = {0, 5, 7};
  const double maxima[] = {10, 20, 9};
  for (unsigned int channel = 0; channel < 3; channel++) {
    EXPECT_EQ(process.GetInputMinimum(channel), minima[channel]);
    EXPECT_EQ(process.GetInputMaximum(channel), maxima[channel]);
  }

  // A lower channel set again drops those above it.
  process.SetInputRange(1, 2, 0);
  EXPECT_EQ(process.GetInputMinimum(0), 1);
  expectError([&] { process.GetInputMaximum(1); }, IException::ProgrammerError,
              "There is no input maximum for channel 1");

  process.SetInputRange(-1, 1);
  for (unsigned int channel = 0; channel < 3; channel++) {
    EXPECT_EQ(process.GetInputMinimum(channel), -1);
  }

  struct Refusal {
    std::function<void()> call;
    const char *message;
  };
  const Refusal refusals[] = {
      {[&] { process.SetInputRange(5, 5); },
       "minimum must be less than the middle [ProcessExport::SetInputRange]"},
      {[&] { process.SetInputRange(1.0, 0.0, 5.0); },
       "minimum must be less than the middle [ProcessExport::SetInputRange]"},
      {[&] { process.SetInputRange(1, 5, 5, 0); },
       "middle must be less than the maximum [ProcessExport::SetInputRange]"},
      {[&] { process.SetInputRange(1, 5, -1); }, "index out of bounds"},
      {[&] { process.SetInputRange(1, 5, 3); }, "index out of bounds"},
  };
  for (const Refusal &refusal : refusals) {
    expectError(refusal.call, IException::ProgrammerError, refusal.message);
  }
  EXPECT_EQ(process.GetInputMaximum(2), 1);
}


namespace {
  const char *exportDescription =
      "<application name=\"rawout\"><brief>Exports a cube</brief><groups>"
      "<group name=\"Files\">"
      "<parameter name=\"FROM\"><type>cube</type><fileMode>input</fileMode></parameter>"
      "</group><group name=\"Stretch\">"
      "<parameter name=\"STRETCH\"><type>string</type><default><item>LINEAR</item></default>"
      "</parameter>"
      "<parameter name=\"MINIMUM\"><type>double</type><internalDefault>None</internalDefault>"
      "</parameter>"
      "<parameter name=\"MAXIMUM\"><type>double</type><internalDefault>None</internalDefault>"
      "</parameter>"
      "<parameter name=\"MINPERCENT\"><type>double</type><default><item>0.5</item></default>"
      "</parameter>"
      "<parameter name=\"MAXPERCENT\"><type>double</type><default><item>99.5</item></default>"
      "</parameter>"
      "</group></groups></application>";

  //! The application object of an export program run with the given arguments.
  class ExportProgram {
    public:
      ExportProgram(const TemporaryFolder &folder, const QStringList &arguments) {
        folder.writeFile("rawout.xml", exportDescription);
        m_arguments.push_back(folder.filePath("rawout").toLocal8Bit());
        for (const QString &argument : arguments) m_arguments.push_back(argument.toLocal8Bit());
        for (QByteArray &argument : m_arguments) m_argv.push_back(argument.data());
        m_argv.push_back(nullptr);
        m_argc = int(m_arguments.size());
        m_application = std::make_unique<Application>(m_argc, m_argv.data());
      }

    private:
      std::vector<QByteArray> m_arguments;
      std::vector<char *> m_argv;
      int m_argc = 0;
      std::unique_ptr<Application> m_application;
  };

  //! The driver with its channels' middles in view.
  class InspectedExport : public ProcessExport {
    public:
      double middle(size_t channel) const {
        return p_inputMiddle.at(channel);
      }
  };

  struct ParameterRange {
    double minimum;
    double middle;
    double maximum;
  };
}


/**
 * Percentiles of bytes come from one bin per DN. The sloped image holds the
 * DNs 1 to 100 once and 200 a hundred times: 0.5 % is reached at 1, 50 % at
 * 100 and 99.5 % only at 200.
 */
TEST_F(ProcessExportTest, ParametersChooseEachChannelsRange) {
  std::vector<double> sloped;
  for (int dn = 1; dn <= 100; dn++) sloped.push_back(dn);
  sloped.insert(sloped.end(), 100, 200.0);
  const std::vector<double> constant(16, 7.0);
  std::vector<double> lowMedian(150, 10.0);
  for (int dn = 11; dn <= 60; dn++) lowMedian.push_back(dn);

  struct Case {
    const char *name;
    QStringList arguments;
    const std::vector<double> &dns;
    ParameterRange range;
  };
  const Case cases[] = {
      {"manual", {"STRETCH=MANUAL", "MINIMUM=0", "MAXIMUM=100"}, sloped, {0, Null, 100}},
      {"linear", {"STRETCH=LINEAR"}, sloped, {1, Null, 200}},
      {"linear between other percentiles", {"STRETCH=LINEAR", "MINPERCENT=10", "MAXPERCENT=50"},
       sloped, {20, Null, 100}},
      {"piecewise", {"STRETCH=PIECEWISE"}, sloped, {1, 100, 200}},
      {"linear of a constant image", {"STRETCH=LINEAR"}, constant, {7, Null, 8}},
      {"piecewise of a constant image", {"STRETCH=PIECEWISE"}, constant, {7, 7.5, 8}},
      {"piecewise with the median at the minimum", {"STRETCH=PIECEWISE"}, lowMedian,
       {10, Null, 59}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ExportProgram program(m_folder, c.arguments);
    InspectedExport process;
    process.SetInputCube(cube(int(c.dns.size()), 1, 1, c.dns, UnsignedByte));
    process.SetInputRange();
    EXPECT_EQ(process.GetInputMinimum(0), c.range.minimum);
    EXPECT_EQ(process.middle(0), c.range.middle);
    EXPECT_EQ(process.GetInputMaximum(0), c.range.maximum);
  }
}


TEST_F(ProcessExportTest, PercentileRangesAreWrittenBackForTheHistory) {
  std::vector<double> sloped;
  for (int dn = 1; dn <= 100; dn++) sloped.push_back(dn);
  sloped.insert(sloped.end(), 100, 200.0);

  ExportProgram program(m_folder, {"STRETCH=LINEAR", "MINIMUM=3", "MAXIMUM=4"});
  ProcessExport process;
  process.SetOutputType(UnsignedByte);
  process.SetInputCube(cube(int(sloped.size()), 1, 1, sloped, UnsignedByte));
  process.SetInputRange();
  UserInterface &ui = Application::GetUserInterface();
  EXPECT_EQ(ui.GetDouble("MINIMUM"), 1);
  EXPECT_EQ(ui.GetDouble("MAXIMUM"), 200);

  // DN 100 lies 99/199 of the way up one segment: 1 + 253 * 99 / 199 = 126.87.
  received.clear();
  process.StartProcess(receiveBuffer);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_DOUBLE_EQ(received[0][99], 1 + 253.0 * 99.0 / 199.0);
}


TEST_F(ProcessExportTest, StretchNoneLeavesEveryChannelUnstretched) {
  ExportProgram program(m_folder, {"STRETCH=NONE"});
  ProcessExport process;
  process.SetOutputType(UnsignedByte);
  process.SetInputCube(line({300, -3, 77}));
  process.SetInputCube(line({1, 2, 3}));
  process.SetInputRange();
  EXPECT_FALSE(process.HasInputRange());
  EXPECT_EQ(exported(process).toHex().toStdString(), "ff004d");
}


TEST_F(ProcessExportTest, ManualRangeInTheWrongOrderFailsAtTheStart) {
  ExportProgram program(m_folder, {"STRETCH=MANUAL", "MINIMUM=100", "MAXIMUM=0"});
  ProcessExport process;
  process.SetInputCube(line({50}));
  process.SetInputRange();
  expectError([&] { exported(process); }, IException::ProgrammerError,
              "Input pairs must be in ascending order");
}


TEST_F(ProcessExportTest, TwoPointRealStretchFromParametersDoesNotOverflow) {
  ExportProgram program(m_folder, {"STRETCH=MANUAL", "MINIMUM=0", "MAXIMUM=100"});
  ProcessExport process;
  process.SetInputCube(line({50, 75, 25, 0, 100}));
  process.SetInputRange();
  EXPECT_EQ(exported(process).toHex().toStdString(),
            encoded(Real, Lsb, {0.0, FloatMax, -FloatMax, -FloatMax, FloatMax})
                .toHex()
                .toStdString());
}


namespace {
  /**
   * A projection of nothing but the world mapper: the world file needs only
   * the resolution and the projection coordinates of a pixel.
   */
  class MapperOnlyProjection : public Projection {
    public:
      explicit MapperOnlyProjection(Pvl &label) : Projection(label) {
        SetWorldMapper(std::make_unique<PFPixelMapper>(100.0, -5000.0, 3000.0));
      }
      QString Name() const override { return "MapperOnly"; }
      double LocalRadius() const override { return 1.0; }
      QString Version() const override { return "1.0"; }
      bool SetGround(double, double) override { return false; }
      bool SetCoordinate(double x, double y) override {
        SetXY(x, y);
        return true;
      }
      bool SetUniversalGround(double, double) override { return false; }
      double Scale() const override { return 1.0; }
      bool XYRange(double &, double &, double &, double &) override { return false; }
      PvlGroup Mapping() override { return m_mappingGrp; }
      void XYRangeCheck(double, double) override {}
  };
}


TEST_F(ProcessExportTest, WorldFileGivesTheResolutionAndTheFirstPixelsCentre) {
  // Cubes with a Mapping group get the mapper-only projection, others the factory's answer.
  Cube::setProjectionMaker([](Pvl &label) -> std::shared_ptr<Projection> {
    if (label.findObject("TaviCube").hasGroup("Mapping")) {
      return std::make_shared<MapperOnlyProjection>(label);
    }
    return std::shared_ptr<Projection>(ProjectionFactory::CreateFromCube(label));
  });

  Cube *mapped = line({1, 2});
  PvlGroup mapping("Mapping");
  mapping += PvlKeyword("ProjectionName", "MapperOnly");
  mapping += PvlKeyword("PixelResolution", "100.0");
  mapped->putGroup(mapping);
  ProcessExport process;
  process.SetInputCube(mapped);
  const QString world = m_folder.filePath("out.rww");
  process.CreateWorldFile(world);
  EXPECT_EQ(contentsOf(world).toStdString(),
            "100.000000\n0.000000\n0.000000\n-100.000000\n-4950.000000\n2950.000000\n");

  // Written again over a longer file, it holds the six lines alone.
  m_folder.writeFile("old.rww", QByteArray(500, 'x'));
  process.CreateWorldFile(m_folder.filePath("old.rww"));
  EXPECT_EQ(contentsOf(m_folder.filePath("old.rww")), contentsOf(world));

  // A folder that does not exist cannot take it: the I/O error says so, and why.
  const QString nowhere = m_folder.filePath("no/such/folder/out.rww");
  expectFailure([&] { process.CreateWorldFile(nowhere); }, IException::IoError,
                renderedError(IException::IoError,
                              "Unable to create the world file [" + nowhere + "]") + "\n" +
                    renderedError(IException::IoError, "Creating a new file beside [" + nowhere +
                                                           "] failed: No such file or directory"));

  ProcessExport plain;
  plain.SetInputCube(line({1, 2}));
  EXPECT_NO_THROW(plain.CreateWorldFile(m_folder.filePath("plain.rww")));
  EXPECT_FALSE(QFile::exists(m_folder.filePath("plain.rww")));
  Cube::setProjectionMaker(nullptr);
}


// A stream that cannot take every byte (a full disk, here a file size
// limit) is the export's I/O error, not a short file reported as written.
TEST_F(ProcessExportTest, AFailedWriteIsAnError) {
  ProcessExport process;
  process.SetOutputType(UnsignedByte);
  process.SetInputCube(cube(500, 40, 1, std::vector<double>(20000, 5.0)));
  // The input's own writes are done before the limit is set.
  m_cubes.back()->clearIoCache();
  const QString path = m_folder.filePath("full.raw");
  std::ofstream stream(path.toStdString(), std::ios::binary | std::ios::trunc);
  FileSizeLimit limit(6000);
  expectError([&] { process.StartProcess(stream); }, IException::IoError,
              "Unable to write the exported image: the output file could not take all its "
              "bytes: File too large");
}


// Progress counts in int: a cube of more pixels than that is refused
// before anything is written, in the pixel order as in the line orders.
TEST_F(ProcessExportTest, MoreStepsThanProgressCountsAreRefused) {
  Cube wide;
  wide.setDimensions(65536, 32769, 1);
  wide.setPixelType(UnsignedByte);
  wide.create(m_folder.filePath("wide.cub"));
  ProcessExport process;
  process.SetStorageOrder(ProcessExport::BIP);
  process.SetInputCube(&wide);
  expectError([&] { exported(process); }, IException::UserError,
              "The cube [" + wide.fileName() + "] has [2147549184] pixels; more than "
              "[2147483647] cannot be exported pixel by pixel");
  EXPECT_TRUE(contentsOf(m_folder.filePath("out.raw")).isEmpty());
}
