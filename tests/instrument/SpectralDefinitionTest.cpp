/*
 * Checks how spectral definitions take band centres and widths from a two-column text file or from
 * a cube of two lines, how they split the bands into sections, and how they look spectels up. Each
 * test writes its own definition through csvText, definitionCube or a literal text into a
 * temporary folder, constructs a definition from the path and compares lookups with values worked
 * out from the same numbers. Samples and bands count from 1, sections from 0. The folder is
 * declared ahead of any definition read from it, because the file has to exist when the
 * constructor runs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "LineManager.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "Spectel.h"
#include "SpectralDefinition1D.h"
#include "SpectralDefinition2D.h"
#include "SpectralDefinitionFactory.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Testing::expectFailure;

namespace {
  //! A definition file of one row per centre; every width is the centre / 100.
  QByteArray csvText(const std::vector<double> &centers) {
    QByteArray text;
    for (double center : centers) {
      // QByteArray::number writes six significant digits by default, enough for the centres used
      // here: 450 becomes the row "450,4.5".
      text += QByteArray::number(center) + "," + QByteArray::number(center / 100.0) + "\n";
    }
    return text;
  }

  /**
   * A Real cube of two lines per band: line 1 holds centre(sample, band),
   * line 2 the width (sample * 0.5 + band).
   */
  QString definitionCube(const Testing::TemporaryFolder &folder, const QString &name,
                         int samples, int bands,
                         const std::function<double(int, int)> &center, int lines = 2) {
    const QString path = folder.filePath(name);
    Cube cube;
    cube.setDimensions(samples, lines, bands);
    cube.setPixelType(Real);
    cube.create(path);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        const int sample = i + 1;
        line[i] = line.Line() == 1 ? center(sample, line.Band()) : sample * 0.5 + line.Band();
      }
      cube.write(line);
    }
    // Closed before the path is handed back, so the definition that opens it next finds a finished
    // file.
    cube.close();
    return path;
  }

  std::vector<int> sectionsOfBands(const SpectralDefinition &definition) {
    std::vector<int> sections;
    for (int band = 1; band <= definition.bandCount(); band++) {
      sections.push_back(definition.sectionNumber(1, 1, band));
    }
    return sections;
  }

  // DN must be Null in any spectel a definition hands out, as it knows wavelengths but no pixel
  // values. The doubles are compared exactly, which holds because callers expect whole numbers and
  // halves that text and Real pixels keep without rounding.
  void expectSpectel(const Spectel &spectel, int sample, int line, int band, double center,
                     double width) {
    EXPECT_EQ(spectel.sample(), sample);
    EXPECT_EQ(spectel.line(), line);
    EXPECT_EQ(spectel.band(), band);
    EXPECT_EQ(spectel.DN(), Null);
    EXPECT_EQ(spectel.centerWavelength(), center);
    EXPECT_EQ(spectel.filterWidth(), width);
  }
}

TEST(Spectel, CarriesItsPixelAndDefaultsToNull) {
  // The argument order is sample, line, band, DN, centre, width; the second constructor takes the
  // first four as a Pixel.
  const Spectel made(2, 3, 4, 5.0, 600.0, 10.0);
  EXPECT_EQ(made.sample(), 2);
  EXPECT_EQ(made.line(), 3);
  EXPECT_EQ(made.band(), 4);
  EXPECT_EQ(made.DN(), 5.0);
  const Spectel fromPixel(Pixel(7, 8, 9, 1.5), 700.0, 20.0);
  EXPECT_EQ(fromPixel.sample(), 7);
  EXPECT_EQ(fromPixel.centerWavelength(), 700.0);
  // Default-constructed first and assigned afterwards, so that assignment is exercised and not
  // copy construction.
  Spectel copy;
  copy = fromPixel;
  EXPECT_EQ(copy.filterWidth(), 20.0);
  EXPECT_EQ(copy.line(), 8);

  // Band 0 lies outside the bands, which count from 1, so callers can tell an empty spectel from a
  // found one. The lookups return the same band 0 for positions they do not have.
  const Spectel empty;
  EXPECT_EQ(empty.band(), 0);
  EXPECT_EQ(empty.DN(), Null);
  EXPECT_EQ(empty.centerWavelength(), Null);
  EXPECT_EQ(empty.filterWidth(), Null);
}

TEST(SpectralDefinition1D, SectionsBeginWhereTheCentresTurnBack) {
  // The first two rows set the direction, and a later row that goes against it starts a section.
  // In 500, 600, 500, 600, 500 the direction is ascending, so bands 3 and 5 start sections 1 and 2
  // while band 4 rises and stays. An equal centre starts nothing.
  const struct {
    std::vector<double> centers;
    std::vector<int> sections;
  } cases[] = {
      {{400, 500, 600, 450, 550, 650}, {0, 0, 0, 1, 1, 1}},
      {{900, 1000, 1100}, {0, 0, 0}},
      {{700, 600, 500, 650, 550}, {0, 0, 0, 1, 1}},
      {{500, 600, 600, 700}, {0, 0, 0, 0}},
      // The second row never starts a section, whichever way it goes.
      {{500, 500, 400, 300}, {0, 0, 0, 0}},
      {{500, 600, 500, 600, 500}, {0, 0, 1, 1, 2}},
  };
  for (const auto &c : cases) {
    Testing::TemporaryFolder folder;
    const SpectralDefinition1D definition(folder.writeFile("defs.csv", csvText(c.centers)));
    EXPECT_EQ(definition.bandCount(), int(c.centers.size()));
    EXPECT_EQ(definition.sampleCount(), 1);
    EXPECT_EQ(definition.lineCount(), 1);
    // Sections are numbered from 0 without gaps, so the last band's number plus one is the count.
    EXPECT_EQ(definition.sectionCount(), c.sections.back() + 1);
    EXPECT_EQ(sectionsOfBands(definition), c.sections) << c.centers.front();
  }
}

TEST(SpectralDefinition1D, LooksUpByBandSectionAndNearestWavelength) {
  Testing::TemporaryFolder folder;
  // Comment and blank lines are not rows.
  const SpectralDefinition1D definition(folder.writeFile(
      "defs.csv", "# centre, width\n400,4\n500,5\n\n600,6\n450,4.5\n550,5.5\n650,6.5\n"));

  expectSpectel(definition.findSpectel(9, 9, 5), INT_MIN, INT_MIN, 5, 550, 5.5);
  expectSpectel(definition.findSpectel(1, 1, 1), INT_MIN, INT_MIN, 1, 400, 4);
  expectSpectel(definition.findSpectel(1, 1, 3), INT_MIN, INT_MIN, 3, 600, 6);
  // A band past either end gives an empty spectel, not an error.
  EXPECT_EQ(definition.findSpectel(1, 1, 7).band(), 0);
  EXPECT_EQ(definition.findSpectel(1, 1, 0).band(), 0);
  EXPECT_EQ(definition.findSpectel(1, 1, 7).centerWavelength(), Null);

  // Only the named section is searched. Section 1 holds 450, 550 and 650, so 560 gives 550; and
  // 500 gives band 4 there although band 2 of section 0 holds exactly 500.
  EXPECT_EQ(definition.findSpectelByWavelength(560, 1).centerWavelength(), 550);
  EXPECT_EQ(definition.findSpectelByWavelength(560, 1).band(), 5);
  EXPECT_EQ(definition.findSpectelByWavelength(520, 0).band(), 2);
  // Equally near two centres: the earlier one.
  EXPECT_EQ(definition.findSpectelByWavelength(500, 1).band(), 4);
  // There is no limit on the distance: the last centre of section 0 is nearest, however far away.
  EXPECT_EQ(definition.findSpectelByWavelength(1e6, 0).band(), 3);
  // Every comparison with NaN is false, so no centre counts as nearer and the result has band
  // INT_MIN and zeros. This differs from the empty spectel of a band out of range.
  expectSpectel(definition.findSpectelByWavelength(std::nan(""), 1), INT_MIN, INT_MIN, INT_MIN,
                0, 0);
  // The wavelength sought is the centre of the given spectel; its own band 1 plays no part. 630
  // lies 20 from 650 and 80 from 550, hence band 6.
  EXPECT_EQ(definition.findSpectel(Spectel(1, 1, 1, Null, 630, 0), 1).band(), 6);

  // Sections 0 and 1 exist, so these are the first number past the end and a negative one.
  for (int section : {2, -1}) {
    Testing::expectError([&] { definition.findSpectelByWavelength(560, section); },
                         IException::UserError,
                         "Input section number is greater than total number of sections.");
  }
  // Unlike the wavelength search, sectionNumber does not refuse a band out of range: 0 gives the
  // first section and 99 the last.
  EXPECT_EQ(definition.sectionNumber(1, 1, 0), 0);
  EXPECT_EQ(definition.sectionNumber(1, 1, 99), 1);

  EXPECT_EQ(definition.toString(),
            "----Section 0----\n"
            "Wavelength= 400, Width= 4\n"
            "Wavelength= 500, Width= 5\n"
            "Wavelength= 600, Width= 6\n"
            "----Section 1----\n"
            "Wavelength= 450, Width= 4.5\n"
            "Wavelength= 550, Width= 5.5\n"
            "Wavelength= 650, Width= 6.5\n");
}

TEST(SpectralDefinition1D, TextThatIsNotANumberReadsAsZero) {
  Testing::TemporaryFolder folder;
  // A field that does not parse costs only its own value; the row stays and keeps its band number.
  const SpectralDefinition1D definition(
      folder.writeFile("defs.csv", "400,wide\nabc,5\n600,6\n1234567.5,0.000012345\n"));
  expectSpectel(definition.findSpectel(1, 1, 1), INT_MIN, INT_MIN, 1, 400, 0);
  EXPECT_EQ(definition.findSpectel(1, 1, 2).centerWavelength(), 0.0);
  // 400 then 0 sets the direction to descending: each larger centre after it starts a section.
  EXPECT_EQ(definition.sectionCount(), 3);
  // The text form shows six significant digits, so 1234567.5 is rounded and changes to exponent
  // notation.
  EXPECT_TRUE(definition.toString().endsWith("Wavelength= 1.23457e+06, Width= 1.2345e-05\n"));
}

TEST(SpectralDefinition1D, BadFilesAreRefusedWithTheCauseAttached) {
  Testing::TemporaryFolder folder;
  const QString threeColumns = folder.writeFile("three.csv", "400,4,1\n500,5,1\n");
  const QString oneRow = folder.writeFile("one.csv", "# header\n400,4\n");
  // The first row is well formed and the second is not, so a check of the first row alone would
  // let this file through.
  const QString oneColumn = folder.writeFile("column.csv", "400,4\n500\n");

  // The outer entry is unclassified and decides the type seen by the caller, while the user error
  // with the actual reason follows on the second line.
  const auto wrapped = [](const QString &path, const QString &cause) {
    return "**ERROR** Unable to open input file [" + path + "]. Is it a valid CSV?.\n" +
           "**USER ERROR** Input calibration file [" + path + "] " + cause;
  };
  const QString columns =
      "must have 2 columns with the format: wavelength centers, wavelength widths.";
  expectFailure([&] { SpectralDefinition1D d(threeColumns); }, IException::UnclassifiedError,
                wrapped(threeColumns, columns));
  expectFailure([&] { SpectralDefinition1D d(oneColumn); }, IException::UnclassifiedError,
                wrapped(oneColumn, columns));
  expectFailure([&] { SpectralDefinition1D d(oneRow); }, IException::UnclassifiedError,
                wrapped(oneRow, "must have at least 2 lines."));

  const QString missing = folder.filePath("missing.csv");
  try {
    SpectralDefinition1D d(missing);
    ADD_FAILURE() << "a missing file was read";
  }
  catch (IException &e) {
    const QStringList entries = e.toString(false).split('\n');
    // Asserted, not merely expected, because entries[0] is read next. The wording of the second
    // entry is left open.
    ASSERT_EQ(entries.size(), 2) << e.toString(false).toStdString();
    EXPECT_EQ(entries[0],
              "**ERROR** Unable to open input file [" + missing + "]. Is it a valid CSV?.");
  }
}

TEST(SpectralDefinition2D, SectionsBeginAfterPeaksAndTroughsOfTheFirstSample) {
  // A section starts at the band after a peak or trough. In 1, 2, 3, 2, 1, 2 the peak at band 3
  // opens section 1 at band 4 and the trough at band 5 opens section 2 at band 6. The
  // one-dimensional rule would already start section 2 at band 5.
  const struct {
    std::vector<double> centers;
    std::vector<int> sections;
  } cases[] = {
      {{1, 2, 3, 2, 1, 2}, {0, 0, 0, 1, 1, 2}},
      {{1, 2, 3, 1, 2, 3}, {0, 0, 0, 1, 1, 1}},
      // The trough at band 3 is ignored: a section starts there already.
      {{1, 3, 2, 4}, {0, 0, 1, 1}},
      {{1, 2, 3, 4}, {0, 0, 0, 0}},
      {{5, 5, 5}, {0, 0, 0}},
  };
  for (const auto &c : cases) {
    Testing::TemporaryFolder folder;
    // The second sample's centres would start sections everywhere; only the first counts.
    const QString path = definitionCube(folder, "defs.cub", 2, int(c.centers.size()),
                                        [&](int sample, int band) {
                                          // Sample 2 zigzags through 101, 2, 103, 4, so using it
                                          // by mistake would give other sections.
                                          return sample == 1 ? c.centers[band - 1]
                                                             : (band % 2) * 100.0 + band;
                                        });
    const SpectralDefinition2D definition(path);
    EXPECT_EQ(definition.sampleCount(), 2);
    // The two lines of the cube hold centres and widths, not positions, and are not counted as
    // lines.
    EXPECT_EQ(definition.lineCount(), 0);
    EXPECT_EQ(definition.bandCount(), int(c.centers.size()));
    EXPECT_EQ(definition.sectionCount(), c.sections.back() + 1);
    // The modulo keeps the index inside the three-band case, where it picks element 0.
    EXPECT_EQ(sectionsOfBands(definition), c.sections) << c.centers[3 % c.centers.size()];
  }
}

class SpectralDefinition2DLookups : public ::testing::Test {
  protected:
    // Sample 1: 1, 2, 3, 2, 1, 2 (sections start at bands 1, 4 and 6);
    // sample 2: 10 times that plus the band.
    static double center(int sample, int band) {
      static const double first[] = {1, 2, 3, 2, 1, 2};
      return sample == 1 ? first[band - 1] : 10.0 * first[band - 1] + band;
    }

    Testing::TemporaryFolder m_folder;
    // Members are initialised in declaration order, so this must stay below m_folder, which
    // definitionCube writes into.
    SpectralDefinition2D m_definition{definitionCube(m_folder, "defs.cub", 2, 6, center)};
};

TEST_F(SpectralDefinition2DLookups, SpectelsByPositionCarryBothLines) {
  for (int sample = 1; sample <= 2; sample++) {
    for (int band = 1; band <= 6; band++) {
      // The line asked for is ignored and comes back as INT_MIN, but the sample is kept because
      // each sample has its own centres.
      expectSpectel(m_definition.findSpectel(sample, 5, band), sample, INT_MIN, band,
                    center(sample, band), sample * 0.5 + band);
    }
  }
  EXPECT_EQ(m_definition.findSpectel(3, 1, 1).band(), 0);
  EXPECT_EQ(m_definition.findSpectel(1, 1, 7).band(), 0);
  EXPECT_EQ(m_definition.findSpectel(0, 1, 1).centerWavelength(), Null);
}

TEST_F(SpectralDefinition2DLookups, NearestSpectelIsSoughtInTheSectionOfItsSample) {
  const auto nearestBand = [&](int sample, double wavelength, int section) {
    return m_definition.findSpectel(Spectel(sample, 1, 1, Null, wavelength, 0), section).band();
  };
  EXPECT_EQ(nearestBand(1, 2.9, 0), 3);
  // Bands 4 and 5 hold 2 and 1: 1.5 is as near to both, the lower band wins.
  EXPECT_EQ(nearestBand(1, 1.5, 1), 4);
  // The section limits the search: band 3 holds 3, which is nearer to 100, but belongs to section
  // 0.
  EXPECT_EQ(nearestBand(1, 100, 1), 4);
  EXPECT_EQ(nearestBand(1, 0, 2), 6);
  // Sample 2 holds 11, 22, 33, 24, 15, 26.
  EXPECT_EQ(nearestBand(2, 20, 1), 4);
  EXPECT_EQ(nearestBand(2, 16, 1), 5);
  // Band 3 holds 33 and is nearer to 30 than the 26 of band 6, yet section 2 consists of band 6
  // alone.
  EXPECT_EQ(nearestBand(2, 30, 2), 6);
  // No distance below the largest double: band 1 of the sample.
  const Spectel none = m_definition.findSpectel(Spectel(2, 1, 1, Null, std::nan(""), 0), 1);
  // The fallback ignores the section: band 1 is returned although section 1 starts at band 4. Its
  // width is 2 * 0.5 + 1 = 2.
  expectSpectel(none, 2, INT_MIN, 1, 11, 2);

  Testing::expectError([&] { nearestBand(1, 2, 3); }, IException::UserError,
                       "Input section number is greater than total number of sections.");
  // An unknown sample gives an empty spectel, whereas an unknown section is an error.
  EXPECT_EQ(nearestBand(3, 2, 0), 0);
  // Both ends fall to the last section here, while the one-dimensional form gives section 0 for
  // band 0.
  EXPECT_EQ(m_definition.sectionNumber(1, 1, 0), 2);
  EXPECT_EQ(m_definition.sectionNumber(1, 1, 9), 2);

  expectFailure([&] { m_definition.findSpectelByWavelength(2.0, 0); },
                IException::ProgrammerError,
                "**PROGRAMMER ERROR** A two-dimensional spectral definition cannot find the "
                "spectel of wavelength [2] in section [0] without a sample: use findSpectel "
                "with a spectel of the sample.");
}

TEST(SpectralDefinition2D, TextFormListsSpectelsByPosition) {
  Testing::TemporaryFolder folder;
  const SpectralDefinition2D definition(definitionCube(
      folder, "defs.cub", 2, 2, [](int sample, int band) { return 1000.25 * sample + band; }));
  // Positions in the text count from 0, with the bands running fastest: (1, 0) is sample 2, band
  // 1, whose centre is 1000.25 * 2 + 1 = 2001.5.
  EXPECT_EQ(definition.toString(),
            "Spectel at (s,b) (0, 0) : Wavelength=1001.25 Width=1.5\n"
            "Spectel at (s,b) (0, 1) : Wavelength=1002.25 Width=2.5\n"
            "Spectel at (s,b) (1, 0) : Wavelength=2001.5 Width=2\n"
            "Spectel at (s,b) (1, 1) : Wavelength=2002.5 Width=3\n");
}

TEST(SpectralDefinition2D, ACubeOfOtherThanTwoLinesIsRefusedWithTheCauseAttached) {
  Testing::TemporaryFolder folder;
  const QString path = definitionCube(
      folder, "three.cub", 2, 3, [](int, int band) { return band; }, 3);
  expectFailure([&] { SpectralDefinition2D d(path); }, IException::UnclassifiedError,
                "**ERROR** Unable to open input cube [" + path +
                    "] and read it into a spectral definition.\n"
                    "**USER ERROR** Input calibration file [" + path +
                    "] must have 2 lines: one containing wavelength centers and one "
                    "containing widths.");
}

TEST(SpectralDefinition2D, ACubeThatCannotBeOpenedFailsWithTheCubesOwnError) {
  Testing::TemporaryFolder folder;
  const QString missing = folder.filePath("missing.cub");
  try {
    SpectralDefinition2D d(missing);
    ADD_FAILURE() << "a missing cube was read";
  }
  catch (IException &e) {
    // Only faults found after opening get the definition's own wrapper; a failure to open passes
    // through without it.
    EXPECT_FALSE(e.toString(false).contains("read it into a spectral definition"))
        << e.toString(false).toStdString();
  }
}

TEST(SpectralDefinitionFactory, ChoosesTheFormByTheExactExtension) {
  Testing::TemporaryFolder folder;
  const QString csv = folder.writeFile("defs.csv", csvText({400, 500, 600}));
  // The factory returns a raw pointer that the caller owns, hence the unique_ptr.
  std::unique_ptr<SpectralDefinition> oneD(SpectralDefinitionFactory::NewSpectralDefinition(csv));
  ASSERT_NE(dynamic_cast<SpectralDefinition1D *>(oneD.get()), nullptr);
  EXPECT_EQ(oneD->bandCount(), 3);

  const QString cube =
      definitionCube(folder, "defs.cub", 3, 4, [](int, int band) { return band; });
  std::unique_ptr<SpectralDefinition> twoD(SpectralDefinitionFactory::NewSpectralDefinition(cube));
  ASSERT_NE(dynamic_cast<SpectralDefinition2D *>(twoD.get()), nullptr);
  EXPECT_EQ(twoD->sampleCount(), 3);

  // Upper case is not "csv": the file is opened as a cube, and fails as one.
  const QString upper = folder.writeFile("defs.CSV", csvText({400, 500, 600}));
  try {
    std::unique_ptr<SpectralDefinition> d(SpectralDefinitionFactory::NewSpectralDefinition(upper));
    ADD_FAILURE() << "a text file was read as a cube";
  }
  catch (IException &e) {
    EXPECT_FALSE(e.toString(false).contains("Is it a valid CSV?")) << e.toString(false).toStdString();
  }
}
