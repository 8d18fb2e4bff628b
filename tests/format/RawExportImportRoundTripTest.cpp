/*
 * A cube of known values is exported to a raw file, imported into a second cube and compared with
 * the original pixel by pixel. Each parameter set fixes the pixel type, layout and byte order, and
 * both drivers are given the same ones, along with the same codes for special values. A raw file
 * describes none of this itself, so any setting that differs between the two sides breaks the
 * round trip.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

#include <QFile>

#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ByteOrder.h"
#include "LineManager.h"
#include "PixelType.h"
#include "ProcessExport.h"
#include "ProcessImport.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The exporter and importer have separate enums for the layout, so each case names it twice and
  // the two must agree.
  struct RoundTripCase {
    PixelType type;
    ProcessExport::StorageOrder exportOrder;
    ProcessImport::Interleave importOrder;
    ByteOrder byteOrder;
  };

  // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
  // RoundTripCase.
  void PrintTo(const RoundTripCase &c, std::ostream *os) {
    *os << pixelTypeText(c.type).toStdString() << "_" << int(c.exportOrder) << "_"
        << (c.byteOrder == Lsb ? "Lsb" : "Msb");
  }

  //! The special values' codes a raw file of the type carries, as both drivers are told them.
  struct SpecialCodes {
    // The brace lists in codesOf fill these fields by position, so reordering them would silently
    // swap codes.
    double null, lis, lrs, his, hrs;
    double validMinimum, validMaximum;
  };

  // In each set the codes lie outside the valid range; otherwise a valid pixel would come back as
  // a special one. For bytes, 0 to 2 and 254 to 255 are codes and 3 to 253 are valid.
  SpecialCodes codesOf(PixelType type) {
    switch (type) {
      case UnsignedByte: return {0, 1, 2, 254, 255, 3, 253};
      case SignedWord: return {-32768, -32767, -32766, -32765, -32764, -32752, 32767};
      // Codes and a range a float holds exactly, so that the file's values are the cube's.
      default: return {-0x1p100, -0x1p101, -0x1p102, 0x1p101, 0x1p102, -0x1p20, 0x1p20};
    }
  }

  class RawExportImportRoundTrip : public testing::TestWithParam<RoundTripCase> {
    protected:
      //! Three bands of valid values and every special value, each band different.
      std::vector<double> values(const SpecialCodes &codes) const {
        // The first five pixels of a band are the special values, rotated by the band number, so
        // band 1 starts with Lis. The others are whole numbers at most 199 above the valid
        // minimum, which fit every type without rounding: for bytes, pixel 5 of band 1 is 3 + (35
        // + 13) % 200 = 51.
        std::vector<double> v;
        for (int band = 0; band < Bands; ++band) {
          for (int i = 0; i < Samples * Lines; ++i) {
            const double specials[] = {Null, Lis, Lrs, His, Hrs};
            v.push_back(i < 5 ? specials[(i + band) % 5]
                              : codes.validMinimum + (i * 7 + band * 13) % 200);
          }
        }
        return v;
      }

      // The values are taken in the order the LineManager walks the cube, which must be the
      // band-after-band order that values builds. The cube is Real, so it stores the values of
      // every case unrounded.
      QString cubeOf(const std::vector<double> &v) {
        const QString path = m_folder.filePath("in.cub");
        Cube cube;
        cube.setDimensions(Samples, Lines, Bands);
        cube.setPixelType(Real);
        cube.create(path);
        LineManager line(cube);
        size_t next = 0;
        for (line.first(); !line.atEnd(); line.advance()) {
          for (int i = 0; i < line.size(); ++i) {
            line[i] = v[next++];
          }
          cube.write(line);
        }
        return path;
      }

      // The walk is the same as in cubeOf, so index i means the same pixel in both vectors.
      std::vector<double> valuesOf(const QString &path) {
        Cube cube;
        cube.open(path);
        std::vector<double> v;
        LineManager line(cube);
        for (line.first(); !line.atEnd(); line.advance()) {
          cube.read(line);
          for (int i = 0; i < line.size(); ++i) {
            v.push_back(line[i]);
          }
        }
        return v;
      }

      // The three sizes differ, so a mix-up of axes in a layout cannot go unnoticed. Samples *
      // Lines must stay above 5, or a band would hold no valid values.
      static constexpr int Samples = 9;
      static constexpr int Lines = 4;
      static constexpr int Bands = 3;
      TemporaryFolder m_folder;
  };
}

TEST_P(RawExportImportRoundTrip, ImportingWhatWasExportedGivesTheCubeBack) {
  const RoundTripCase &c = GetParam();
  const SpecialCodes codes = codesOf(c.type);
  const std::vector<double> original = values(codes);
  // The exporter is given a pointer to this cube, so the cube is declared outside the block and
  // outlives it.
  Cube input;
  input.open(cubeOf(original));

  const QString raw = m_folder.filePath("out.raw");
  {
    // Leaving this block closes the stream, so all buffered bytes are in the file before the
    // importer reads it.
    ProcessExport exporter;
    exporter.SetInputCube(&input);
    exporter.SetOutputType(c.type);
    exporter.SetOutputRange(codes.validMinimum, codes.validMaximum);
    exporter.SetOutputEndian(c.byteOrder);
    exporter.SetStorageOrder(c.exportOrder);
    // The identity stretch: the valid input range onto the same output range.
    exporter.SetInputRange(codes.validMinimum, codes.validMaximum);
    exporter.SetOutputNull(codes.null);
    exporter.SetOutputLis(codes.lis);
    exporter.SetOutputLrs(codes.lrs);
    exporter.SetOutputHis(codes.his);
    exporter.SetOutputHrs(codes.hrs);
    // Binary mode is needed because a host that translates line ends would expand a pixel byte of
    // 10 into two bytes and shift everything after it.
    std::ofstream stream(raw.toStdString(), std::ios::binary | std::ios::trunc);
    exporter.StartProcess(stream);
    exporter.EndProcess();
  }

  const QString imported = m_folder.filePath("back.cub");
  ProcessImport importer;
  importer.SetInputFile(raw);
  importer.SetDimensions(Samples, Lines, Bands);
  importer.SetPixelType(c.type);
  importer.SetByteOrder(c.byteOrder);
  importer.SetOrganization(c.importOrder);
  // These are the codes the exporter was given. Without them a byte file's 0 would be an ordinary
  // value and not Null.
  importer.SetNull(codes.null, codes.null);
  importer.SetLIS(codes.lis, codes.lis);
  importer.SetLRS(codes.lrs, codes.lrs);
  importer.SetHIS(codes.his, codes.his);
  importer.SetHRS(codes.hrs, codes.hrs);
  CubeAttributeOutput attributes;
  attributes.setPixelType(Real);
  importer.SetOutputCube(imported, attributes);
  importer.StartProcess();
  importer.EndProcess();

  const std::vector<double> back = valuesOf(imported);
  // This must be an assertion that stops the test, since the loop indexes back by the size of
  // original.
  ASSERT_EQ(original.size(), back.size());
  for (size_t i = 0; i < original.size(); ++i) {
    // Special pixels are compared by name, so a failure tells which one turned into what. Valid
    // pixels must match exactly, with no tolerance.
    if (IsSpecial(original[i])) {
      EXPECT_EQ(PixelToString(original[i]), PixelToString(back[i])) << "pixel " << i;
    }
    else {
      EXPECT_EQ(original[i], back[i]) << "pixel " << i;
    }
  }
}

// Words and reals each pass through all three layouts and meet both byte orders. Bytes are tried
// in BSQ and BIP, and their byte order cannot change the file, as a pixel is a single byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, RawExportImportRoundTrip,
    testing::Values(
        RoundTripCase{UnsignedByte, ProcessExport::BSQ, ProcessImport::BSQ, Lsb},
        RoundTripCase{UnsignedByte, ProcessExport::BIP, ProcessImport::BIP, Msb},
        RoundTripCase{SignedWord, ProcessExport::BSQ, ProcessImport::BSQ, Msb},
        RoundTripCase{SignedWord, ProcessExport::BIL, ProcessImport::BIL, Lsb},
        RoundTripCase{SignedWord, ProcessExport::BIP, ProcessImport::BIP, Msb},
        RoundTripCase{Real, ProcessExport::BSQ, ProcessImport::BSQ, Lsb},
        RoundTripCase{Real, ProcessExport::BIL, ProcessImport::BIL, Msb},
        RoundTripCase{Real, ProcessExport::BIP, ProcessImport::BIP, Lsb}));
