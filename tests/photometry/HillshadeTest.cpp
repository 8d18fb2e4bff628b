/*
 * Checks Hillshade's shading of 3 x 3 height portals against a separate closed formula for planes,
 * and fixes its error order, its treatment of special pixels, its copying and its debug text.
 * Tests build portals through portalOf from a height function of one-based sample and line, and
 * planeShading works out the expected value from the plane's rise per pixel. The cube test repeats
 * that comparison on heights written to disk and read back through a moving Portal. The tests
 * share no changing state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <QDebug>
#include <QString>

#include "Angle.h"
#include "Buffer.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "FailureText.h"
#include "Hillshade.h"
#include "IException.h"
#include "LineManager.h"
#include "Portal.h"
#include "QtPrinting.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double Radians = M_PI / 180.0;

  Angle degrees(double value) {
    return Angle(value, Angle::Degrees);
  }

  //! A 3 x 3 portal of heights z(sample, line), samples and lines 1 to 3.
  Buffer portalOf(std::function<double(int, int)> z) {
    // Samples run fastest: z(3, 1) lands at index 2, z(2, 2) at the centre index 4 and z(3, 3) at
    // index 8. Tests that overwrite single pixels by index rely on this layout.
    Buffer portal(3, 3, 1, Real);
    for (int line = 1; line <= 3; line++) {
      for (int sample = 1; sample <= 3; sample++) {
        portal[(line - 1) * 3 + (sample - 1)] = z(sample, line);
      }
    }
    return portal;
  }

  /**
   * The shading of a plane rising by a per sample and b per line: each of
   * the three rows rises by 2a from left to right and each column by 2b
   * from top to bottom, so over 3 r the slopes are 2a / r and 2b / r; the
   * sun's come from the azimuth turned by 270 degrees.
   */
  double planeShading(double a, double b, double azimuth, double zenith, double r) {
    // For a = 10, b = 0 and r = 20, p is 1 and q is 0. With azimuth 90 and zenith 45 the sun's ps
    // is -1, so the numerator 1 + ps * p drops to about zero. A negative r flips the sign of both
    // slopes.
    const double p = 2.0 * a / r, q = 2.0 * b / r;
    double sunward = azimuth + 270.0;
    // Only sums above 360 wrap: azimuth 90 stays at 360, while 100 becomes 370 and then 10. One
    // subtraction is enough, because an azimuth of at most 360 gives at most 630.
    if (sunward > 360.0) sunward -= 360.0;
    // At zenith 90 the tangent is huge but finite, since 90 * Radians is not exactly half of pi in
    // double. The quotient below therefore stays finite too.
    const double ps = -std::cos(sunward * Radians) * std::tan(zenith * Radians);
    const double qs = -std::sin(sunward * Radians) * std::tan(zenith * Radians);
    return (1 + ps * p + qs * q) / (std::sqrt(1 + p * p + q * q) + std::sqrt(1 + ps * ps + qs * qs));
  }

  QString debugText(const Hillshade &hillshade) {
    QString text;
    // The temporary QDebug is destroyed at the end of this statement, so its output has reached
    // the string before the return.
    QDebug(&text) << hillshade;
    return text;
  }
}

// With no ground slope and no sun slope the formula reduces to 1 / (1 + 1), whatever the azimuth,
// which is why exactly 0.5 can be demanded.
TEST(Hillshade, FlatGroundUnderTheZenithSunIsOneHalf) {
  const Buffer flat = portalOf([](int, int) { return 1234.5; });
  for (double azimuth : {0.0, 45.0, 200.0, 360.0}) {
    Buffer portal(flat);
    EXPECT_EQ(0.5, Hillshade(degrees(azimuth), degrees(0), 100.0).shadedValue(portal));
  }
  // Flat ground under a low sun is darker: 1 / (1 + sec(zenith)).
  Buffer portal(flat);
  // The secant of 60 degrees is 2, so the expected shade is about 1/3.
  EXPECT_DOUBLE_EQ(1.0 / (1.0 + 1.0 / std::cos(60 * Radians)),
                   Hillshade(degrees(30), degrees(60), 100.0).shadedValue(portal));
}

TEST(Hillshade, PlanesShadeByTheirSlopes) {
  const struct {
    double a, b, azimuth, zenith, resolution;
  } cases[] = {
      {10, 0, 90, 45, 20},    {0, 10, 90, 45, 20},  {-5, 3, 315, 30, 10},
      {4, -7, 100, 60, 5},    {2, 2, 0, 89, 1},     {1, 1, 360, 90, 1},
      {3, 1, 180, 20, -10},   // a negative resolution enters with its sign
  };
  for (const auto &c : cases) {
    // The offset of 500 lifts the whole plane and must not change the result, as planeShading
    // knows only the rises a and b.
    Buffer portal = portalOf([&](int s, int l) { return 500.0 + c.a * s + c.b * l; });
    const double shaded =
        Hillshade(degrees(c.azimuth), degrees(c.zenith), c.resolution).shadedValue(portal);
    EXPECT_NEAR(planeShading(c.a, c.b, c.azimuth, c.zenith, c.resolution), shaded, 1e-12)
        << c.a << " " << c.b << " " << c.azimuth << " " << c.zenith;
  }
  // An azimuth of 100 degrees is used as 10 after the turn.
  Buffer portal = portalOf([](int s, int l) { return 3.0 * s - 2.0 * l; });
  EXPECT_NEAR(planeShading(3, -2, 100, 40, 2),
              Hillshade(degrees(100), degrees(40), 2).shadedValue(portal), 1e-12);
  // Shows that the check above is sensitive to azimuth: on this plane the two directions shade to
  // about -0.235 and -0.216, far more than 1e-12 apart. Negative shades are expected as they are,
  // not clamped to zero.
  EXPECT_NE(planeShading(3, -2, 100, 40, 2), planeShading(3, -2, 10, 40, 2));
}

TEST(Hillshade, SpecialPixelsGiveNullAndNaNPropagates) {
  for (double special : {Null, Lrs, His}) {
    // One special pixel is placed at a time, in the first corner, the centre and the last corner.
    // A single one must turn the result into Null, even at the centre.
    for (int at : {0, 4, 8}) {
      Buffer portal = portalOf([](int, int) { return 10.0; });
      portal[at] = special;
      EXPECT_EQ(Null, Hillshade(degrees(30), degrees(30), 10).shadedValue(portal));
    }
  }
  Buffer portal = portalOf([](int, int) { return 10.0; });
  portal[2] = std::numeric_limits<double>::quiet_NaN();
  // NaN is not treated as a special pixel here, so it must come through as NaN rather than Null.
  // It compares unequal even to itself, hence isnan instead of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(Hillshade(degrees(30), degrees(30), 10).shadedValue(portal)));
}

// The expected order is portal size, azimuth, zenith, then resolution, with each angle tested for
// validity before range. Several rows carry later faults as well: an azimuth of 360.5 with an
// invalid zenith and a Null resolution must report only the azimuth. Moving a check in shadedValue
// changes which message wins.
TEST(Hillshade, ChecksComeInTheirOrder) {
  const Angle none;
  const struct {
    Hillshade hillshade;
    int samples, lines, bands;
    IException::ErrorType type;
    const char *message;
  } cases[] = {
      {Hillshade(none, none, Null), 3, 3, 2, IException::ProgrammerError,
       "Hillshade requires a 3x3x1 portal of data, but a 3x3x2 portal of data was provided "
       "instead"},
      {Hillshade(none, none, Null), 5, 3, 1, IException::ProgrammerError,
       "Hillshade requires a 3x3x1 portal of data, but a 5x3x1 portal of data was provided "
       "instead"},
      {Hillshade(none, none, Null), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade requires a valid azimuth angle (sun direction) to operate"},
      {Hillshade(degrees(360.5), none, Null), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade azimuth angle [360.5 degrees] must be between 0 and 360 degrees"},
      {Hillshade(degrees(-1), degrees(30), 1), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade azimuth angle [-1.0 degrees] must be between 0 and 360 degrees"},
      {Hillshade(degrees(30), none, Null), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade requires a valid zenith angle (solar elevation) to operate"},
      {Hillshade(degrees(30), degrees(90.25), Null), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade zenith angle [90.25 degrees] must be between 0 and 90 degrees"},
      {Hillshade(degrees(30), degrees(-5), 1), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade zenith angle [-5.0 degrees] must be between 0 and 90 degrees"},
      {Hillshade(degrees(30), degrees(30), Null), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade requires a pixel resolution (meters/pixel) to operate"},
      {Hillshade(degrees(30), degrees(30), Lis), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade requires a pixel resolution (meters/pixel) to operate"},
      {Hillshade(degrees(30), degrees(30), 0.0), 3, 3, 1, IException::UnclassifiedError,
       "Hillshade requires a non-zero pixel resolution (meters/pixel) to operate"},
  };
  for (const auto &c : cases) {
    Buffer portal(c.samples, c.lines, c.bands, Real);
    // An all-Null portal would give Null if the pixels were looked at first, so the expected
    // errors also show that the settings are checked before the data.
    portal = Null;
    expectError([&] { c.hillshade.shadedValue(portal); }, c.type, c.message);
  }
  // Both ends of each range pass, and a tiny resolution is not zero.
  Buffer portal = portalOf([](int, int) { return 1.0; });
  // Equal heights keep the slopes at zero however small the divisor, so even 1e-300 gives a finite
  // shade.
  EXPECT_TRUE(std::isfinite(Hillshade(degrees(360), degrees(90), 1e-300).shadedValue(portal)));
  EXPECT_EQ(0.5, Hillshade(degrees(0), degrees(0), 1).shadedValue(portal));
}

TEST(Hillshade, AnglesAreKeptOnlyWhenValid) {
  Hillshade hillshade;
  EXPECT_FALSE(hillshade.azimuth().isValid());
  EXPECT_FALSE(hillshade.zenith().isValid());
  EXPECT_EQ(Null, hillshade.resolution());

  hillshade.setAzimuth(degrees(30));
  hillshade.setZenith(degrees(40));
  hillshade.setResolution(12.5);
  EXPECT_DOUBLE_EQ(30.0, hillshade.azimuth().degrees());
  EXPECT_DOUBLE_EQ(40.0, hillshade.zenith().degrees());
  EXPECT_EQ(12.5, hillshade.resolution());
  // Setting a default Angle, which is invalid, clears the azimuth again and leaves the zenith
  // alone.
  hillshade.setAzimuth(Angle());
  EXPECT_FALSE(hillshade.azimuth().isValid());
  EXPECT_DOUBLE_EQ(40.0, hillshade.zenith().degrees());

  // The copy and the later assignment must each hold their own values: changing the source
  // afterwards may not reach them. The zenith tells them apart, 40 in the copy and 10 in the
  // assigned object, which the swap then exchanges.
  Hillshade copy(hillshade);
  hillshade.setZenith(degrees(10));
  EXPECT_DOUBLE_EQ(40.0, copy.zenith().degrees());
  Hillshade assigned;
  assigned = hillshade;
  hillshade.setResolution(1.0);
  EXPECT_DOUBLE_EQ(10.0, assigned.zenith().degrees());
  EXPECT_EQ(12.5, assigned.resolution());
  EXPECT_FALSE(assigned.azimuth().isValid());

  assigned.swap(copy);
  EXPECT_DOUBLE_EQ(40.0, assigned.zenith().degrees());
  EXPECT_DOUBLE_EQ(10.0, copy.zenith().degrees());
}

TEST(Hillshade, DebugOutputNamesItsThreeValues) {
  EXPECT_EQ("Hillshade[ azimuth = 30.0 degrees zenith = 45.5 degrees resolution = 12.5 ] ",
            debugText(Hillshade(degrees(30), degrees(45.5), 12.5)));
  // Invalid angles print as nothing, which leaves two spaces after their equals signs, and an
  // unset resolution prints as Null.
  EXPECT_EQ("Hillshade[ azimuth =  zenith =  resolution = Null ] ", debugText(Hillshade()));
}

// Programs step a 3 x 3 portal over an elevation cube.
TEST(Hillshade, ShadesAnElevationCubeThroughAPortal) {
  TemporaryFolder folder;
  const QString name = folder.filePath("dem.cub");
  {
    // The inner block ends the writing cube's life before the same file is opened for reading
    // below.
    Cube cube;
    cube.setDimensions(5, 4, 1);
    cube.setPixelType(Real);
    cube.create(name);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = 100.0 + 4.0 * line.Sample(i) - 3.0 * line.Line();
      }
      cube.write(line);
    }
  }
  Cube cube(FileName(name), "r");
  Portal portal(3, 3, cube.pixelType(), 1.0, 1.0);
  const Hillshade hillshade(degrees(135), degrees(35), 25.0);
  // In a cube of 5 samples by 4 lines, these are the positions whose whole 3 x 3 neighbourhood
  // lies inside.
  for (int line = 2; line <= 3; line++) {
    for (int sample = 2; sample <= 4; sample++) {
      portal.SetPosition(sample, line, 1);
      cube.read(portal);
      EXPECT_NEAR(planeShading(4, -3, 135, 35, 25.0), hillshade.shadedValue(portal), 1e-12);
    }
  }
  // At the edge the portal reaches outside the cube and reads Null.
  portal.SetPosition(1, 1, 1);
  cube.read(portal);
  EXPECT_EQ(Null, hillshade.shadedValue(portal));
}
