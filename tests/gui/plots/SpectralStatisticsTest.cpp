/*
 * Checks the statistics behind a spectral plot: which pixels an area selects, what each band's
 * statistics hold and which x values go with them. Small cubes are written with values from a
 * function, so expectations come from arithmetic, from the function itself or from a second way of
 * computing the same thing. polygonPixels() is first checked against hand-written lists and plain
 * GEOS tests. Later tests then rely on it to build their expected statistics and to compare the
 * two ways of reading pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <geos/geom/Coordinate.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/Point.h>
#include <geos/io/WKTReader.h>

#include "../viewer/ViewerTesting.h"
#include "Cube.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SpecialPixel.h"
#include "SpectralStatistics.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Linear in all three coordinates, so the average over a full rectangle is the value at its
  // middle.
  double plain(int sample, int line, int band) {
    return sample + 10.0 * line + 1000.0 * band;
  }

  // Goes around the rectangle from (s0, l0), so elements 0 and 2 are opposite corners. The polygon
  // test below relies on that when it widens a box.
  QList<QPointF> corners(double s0, double l0, double s1, double l1) {
    return {QPointF(s0, l0), QPointF(s1, l0), QPointF(s1, l1), QPointF(s0, l1)};
  }

  class SpectralStatisticsTest : public ::testing::Test {
    protected:
      // Each call destroys the previous cube, so a reference returned earlier is no longer valid.
      // Centres are added in a first read-write opening that is closed before the cube is opened
      // again for the test.
      Cube &open(int samples, int lines, int bands, const QStringList &centers = {},
                 const CubeValues &values = plain) {
        const QString path =
            writeCube(folder.filePath(QString("spectrum%1.cub").arg(++made)), samples, lines, bands, Real, values);
        cube.reset(new Cube);
        if (!centers.isEmpty()) {
          cube->open(path, "rw");
          PvlGroup bandBin("BandBin");
          PvlKeyword center("Center");
          for (const QString &c : centers) center.addValue(c);
          bandBin += center;
          cube->putGroup(bandBin);
          cube->close();
        }
        cube->open(path);
        return *cube;
      }

      // Declared before the cube, and therefore destroyed after it: the cube is gone before the
      // folder that holds its file.
      TemporaryFolder folder;
      std::unique_ptr<Cube> cube;
      int made = 0;
  };
}

TEST_F(SpectralStatisticsTest, ARectangleGivesTheBandAveragesOfItsPixels) {
  open(10, 10, 4);
  QVector<double> x;
  QVector<Statistics> stats;
  SpectralStatistics::gather(*cube, SpectralStatistics::Rectangle, corners(3.2, 5.4, 5.0, 6.0),
                             PlotCurve::Band, x, stats);
  ASSERT_EQ(x, QVector<double>({1, 2, 3, 4}));
  ASSERT_EQ(stats.size(), 4);
  for (int b = 1; b <= 4; b++) {
    // Samples 3 to 5 of lines 5 and 6.
    EXPECT_EQ(stats[b - 1].TotalPixels(), 6);
    EXPECT_EQ(stats[b - 1].ValidPixels(), 6);
    EXPECT_DOUBLE_EQ(stats[b - 1].Average(), 4.0 + 55.0 + 1000.0 * b);
  }
}

TEST_F(SpectralStatisticsTest, PositionsOutsideTheCubeCountOnlyInTheTotal) {
  open(4, 4, 1);
  QVector<double> x;
  QVector<Statistics> stats;
  SpectralStatistics::gather(*cube, SpectralStatistics::Rectangle, corners(3, 3, 6, 4),
                             PlotCurve::Band, x, stats);
  ASSERT_EQ(stats.size(), 1);
  EXPECT_EQ(stats[0].TotalPixels(), 8);
  EXPECT_EQ(stats[0].ValidPixels(), 4);
  EXPECT_DOUBLE_EQ(stats[0].Average(), 3.5 + 35.0 + 1000.0);
}

TEST_F(SpectralStatisticsTest, WavelengthsComeFromTheBandCentres) {
  open(5, 5, 4, {"0.5", "0.6", "0.7", "0.8"});
  EXPECT_TRUE(SpectralStatistics::hasCenterPerBand(*cube));
  QVector<double> x;
  QVector<Statistics> stats;
  SpectralStatistics::gather(*cube, SpectralStatistics::Rectangle, corners(1, 1, 2, 2),
                             PlotCurve::Wavelength, x, stats);
  EXPECT_EQ(x, QVector<double>({0.5, 0.6, 0.7, 0.8}));

  // Fewer centres than bands: the x values stop at the last band that has one.
  open(5, 5, 4, {"0.5", "0.6"});
  EXPECT_FALSE(SpectralStatistics::hasCenterPerBand(*cube));
  // Both vectors are emptied first, so what is compared below comes from the second call alone.
  x.clear();
  stats.clear();
  SpectralStatistics::gather(*cube, SpectralStatistics::Rectangle, corners(1, 1, 2, 2),
                             PlotCurve::Wavelength, x, stats);
  EXPECT_EQ(x, QVector<double>({0.5, 0.6}));
  // Statistics exist for all four bands although only two have an x value. Code that pairs the
  // vectors must therefore stop at the length of x.
  EXPECT_EQ(stats.size(), 4);

  open(5, 5, 2);
  EXPECT_EQ(SpectralStatistics::bandCenters(*cube), nullptr);
  EXPECT_FALSE(SpectralStatistics::hasCenterPerBand(*cube));
}

TEST_F(SpectralStatisticsTest, PolygonPixelsAreTheCentresStrictlyInside) {
  // A diamond whose corners and edges pass through pixel centres: only the
  // centres off the outline are kept, line by line.
  const QVector<QPoint> diamond = SpectralStatistics::polygonPixels(
      {QPointF(5, 2), QPointF(8, 5), QPointF(5, 8), QPointF(2, 5)});
  // The order is part of the result: line by line, with rising samples inside a line. Centres on
  // the slanted edges, such as (6, 3) and (7, 4), are missing.
  const QVector<QPoint> expected = {
      {5, 3},
      {4, 4}, {5, 4}, {6, 4},
      {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5},
      {4, 6}, {5, 6}, {6, 6},
      {5, 7}};
  EXPECT_EQ(diamond, expected);

  // A rectangle with its outline on centres keeps only the inner ones.
  EXPECT_EQ(SpectralStatistics::polygonPixels(corners(1, 1, 4, 3)),
            QVector<QPoint>({{2, 2}, {3, 2}}));
  // Two points enclose no area, and the result is an empty list, not an error.
  EXPECT_TRUE(SpectralStatistics::polygonPixels({QPointF(1, 1), QPointF(5, 5)}).isEmpty());
}

TEST_F(SpectralStatisticsTest, ThePreparedTestKeepsWhatPlainWithinKeeps) {
  const geos::geom::GeometryFactory *factory = geos::geom::GeometryFactory::getDefaultInstance();
  geos::io::WKTReader reader(*factory);
  // The first polygon has an inward corner at (6, 6), the second is L-shaped with edges running
  // through pixel centres, and the third is a triangle with fractional corners.
  const QList<QList<QPointF>> polygons = {
      {QPointF(1.5, 1.5), QPointF(9.0, 2.0), QPointF(6.0, 6.0), QPointF(9.0, 9.0),
       QPointF(2.0, 8.0)},
      {QPointF(2, 2), QPointF(10, 2), QPointF(10, 5), QPointF(5, 5), QPointF(5, 9),
       QPointF(2, 9)},
      {QPointF(0.5, 0.5), QPointF(12.25, 4.75), QPointF(3.0, 11.0)},
  };
  for (const QList<QPointF> &vertices : polygons) {
    QString wkt = "POLYGON((";
    for (const QPointF &v : vertices) wkt += QString("%1 %2, ").arg(v.x()).arg(v.y());
    // A WKT ring must end where it began, so the first vertex is repeated.
    wkt += QString("%1 %2))").arg(vertices[0].x()).arg(vertices[0].y());
    std::unique_ptr<geos::geom::Geometry> polygon = reader.read(wkt.toStdString());
    QVector<QPoint> plainWithin;
    // The scan from 0 to 13 covers every polygon above and runs line by line, the order in which
    // polygonPixels() returns its pixels.
    for (int y = 0; y <= 13; y++) {
      for (int x = 0; x <= 13; x++) {
        std::unique_ptr<geos::geom::Point> p(factory->createPoint(geos::geom::Coordinate(x, y)));
        if (p->within(polygon.get())) plainWithin.append(QPoint(x, y));
      }
    }
    SCOPED_TRACE(wkt.toStdString());
    // Without this, two empty lists would compare equal and prove nothing.
    EXPECT_FALSE(plainWithin.isEmpty());
    EXPECT_EQ(SpectralStatistics::polygonPixels(vertices), plainWithin);
  }
}

TEST_F(SpectralStatisticsTest, APolygonReadsEachOfItsPixelsOnce) {
  // One Null sits at the diamond's centre, so 13 pixels are counted and 12 are valid.
  auto values = [](int s, int l, int b) { return s == 5 && l == 5 ? Null : plain(s, l, b); };
  open(12, 12, 3, {}, values);
  const QList<QPointF> diamond = {QPointF(5, 2), QPointF(8, 5), QPointF(5, 8), QPointF(2, 5)};
  QVector<double> x;
  QVector<Statistics> stats;
  SpectralStatistics::gather(*cube, SpectralStatistics::Polygon, diamond, PlotCurve::Band, x,
                             stats);
  ASSERT_EQ(stats.size(), 3);
  for (int b = 1; b <= 3; b++) {
    Statistics expected;
    for (const QPoint &p : SpectralStatistics::polygonPixels(diamond)) {
      // The expected data come from the value function, not from the cube, so a pixel read twice,
      // skipped or taken from the wrong place would show up in the comparisons below.
      expected.AddData(values(p.x(), p.y(), b));
    }
    EXPECT_EQ(stats[b - 1].TotalPixels(), 13);
    EXPECT_EQ(stats[b - 1].ValidPixels(), 12);
    EXPECT_EQ(stats[b - 1].Average(), expected.Average());
    EXPECT_EQ(stats[b - 1].StandardDeviation(), expected.StandardDeviation());
    EXPECT_EQ(stats[b - 1].Minimum(), expected.Minimum());
    EXPECT_EQ(stats[b - 1].Maximum(), expected.Maximum());
  }

  // A polygon around a rectangle's pixel centres gives the rectangle's statistics,
  // also where it reaches past the cube's right edge.
  for (const QList<QPointF> &box : {corners(3, 4, 6, 7), corners(10, 2, 13, 4)}) {
    QVector<double> rx, px;
    QVector<Statistics> rect, poly;
    SpectralStatistics::gather(*cube, SpectralStatistics::Rectangle, box, PlotCurve::Band, rx, rect);
    // Moving the box out by half a pixel puts its outer pixel centres strictly inside the polygon:
    // samples 3 to 6 become a span from 2.5 to 6.5. On the box itself the polygon would lose its
    // border pixels.
    const QList<QPointF> around = corners(box[0].x() - 0.5, box[0].y() - 0.5, box[2].x() + 0.5,
                                          box[2].y() + 0.5);
    SpectralStatistics::gather(*cube, SpectralStatistics::Polygon, around, PlotCurve::Band, px,
                               poly);
    EXPECT_EQ(rx, px);
    for (int b = 0; b < 3; b++) {
      EXPECT_EQ(rect[b].TotalPixels(), poly[b].TotalPixels());
      EXPECT_EQ(rect[b].ValidPixels(), poly[b].ValidPixels());
      EXPECT_DOUBLE_EQ(rect[b].Average(), poly[b].Average());
      EXPECT_DOUBLE_EQ(rect[b].Maximum(), poly[b].Maximum());
    }
  }
}

TEST_F(SpectralStatisticsTest, ReadingByLineGivesThePixelByPixelStatisticsExactly) {
  // Values with special pixels, on every stored type the cubes of this
  // system use, and polygons that are concave, cross the cube's edges,
  // hold one pixel or none.
  auto values = [](int s, int l, int b) {
    if ((s * 7 + l * 3 + b) % 11 == 0) return double(Null);
    return double((s * 37 + l * 101 + b * 13) % 200) + 0.25 * (b == 2);
  };
  // The fourth polygon holds just the centre (7, 7), and the last lies between centres and holds
  // none, so both ways of reading also meet an empty list.
  const QList<QList<QPointF>> polygons = {
      {QPointF(1.5, 1.5), QPointF(14.5, 2.0), QPointF(14.0, 13.5), QPointF(2.0, 12.0)},
      {QPointF(2, 2), QPointF(13, 2), QPointF(13, 12), QPointF(10, 12), QPointF(10, 5),
       QPointF(5, 5), QPointF(5, 12), QPointF(2, 12)},
      {QPointF(-4.3, -3.1), QPointF(20.2, 5.5), QPointF(3.0, 22.7)},
      {QPointF(6.6, 6.6), QPointF(7.4, 6.6), QPointF(7.4, 7.4), QPointF(6.6, 7.4)},
      {QPointF(6.1, 6.1), QPointF(6.4, 6.1), QPointF(6.4, 6.4)},
  };
  for (PixelType type : {UnsignedByte, SignedWord, UnsignedWord, SignedInteger, Real, Double}) {
    const QString path = writeCube(folder.filePath(QString("typed%1.cub").arg(++made)), 15, 14,
                                   3, type, values);
    Cube typed;
    typed.open(path);
    for (const QList<QPointF> &polygon : polygons) {
      const QVector<QPoint> pixels = SpectralStatistics::polygonPixels(polygon);
      for (int band = 1; band <= 3; band++) {
        SCOPED_TRACE(QString("type %1, %2 pixels, band %3")
                         .arg(int(type)).arg(pixels.size()).arg(band).toStdString());
        Statistics alone, byRow;
        SpectralStatistics::addPixels(typed, pixels, band, SpectralStatistics::ByPixel, alone);
        SpectralStatistics::addPixels(typed, pixels, band, SpectralStatistics::ByRow, byRow);
        // Pixels outside the cube and Null pixels count here as well, so the total equals the
        // length of the list for every polygon.
        EXPECT_EQ(alone.TotalPixels(), pixels.size());
        EXPECT_EQ(byRow.TotalPixels(), alone.TotalPixels());
        EXPECT_EQ(byRow.ValidPixels(), alone.ValidPixels());
        EXPECT_EQ(byRow.NullPixels(), alone.NullPixels());
        // Compared without a tolerance: reading by row may not differ from reading pixel by pixel
        // even in the last bit.
        EXPECT_EQ(byRow.Sum(), alone.Sum());
        EXPECT_EQ(byRow.SumSquare(), alone.SumSquare());
        EXPECT_EQ(byRow.Average(), alone.Average());
        EXPECT_EQ(byRow.StandardDeviation(), alone.StandardDeviation());
        EXPECT_EQ(byRow.Minimum(), alone.Minimum());
        EXPECT_EQ(byRow.Maximum(), alone.Maximum());
      }
    }
  }
}
