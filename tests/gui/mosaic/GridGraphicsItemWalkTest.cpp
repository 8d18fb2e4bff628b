/*
 * Checks that GridGraphicsItem makes exactly the line segments that a reference walk makes from
 * the same inputs. The reference, angleWalk, works out the grid in angle types and hangs its
 * segments as child lines on a plain rectangle item. The test builds the real item on a scene,
 * runs the reference with that scene's projection, and compares the two lists of children by
 * position and by bits. The item is finished before the reference starts, because each ground
 * point set on the projection replaces the one before it. Each mapping is paired with each grid,
 * and a grid that is refused must be refused with the same error text on both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QPen>

#include "Angle.h"
#include "Distance.h"
#include "GridAngles.h"
#include "GridGraphicsItem.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SceneFixtures.h"
#include "TProjection.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  Angle degrees(double value) {
    return Angle(value, Angle::Degrees);
  }

  // Takes away the rounding left by a sum that should have landed on the pole, so a Latitude is
  // not built from a value a hair past it. The comparison is relative: 90.00000000000001 against
  // 90 gives 90, while 89.999 stays as it is.
  double snapped(double degrees, double pole) {
    return qFuzzyCompare(degrees, pole) ? pole : degrees;
  }

  /**
   * The grid's walks written with Latitude, Longitude and Angle values
   * throughout, as the item first walked them: the segments, in order, that
   * the item must still make. Each segment is a child line of the parent.
   */
  void angleWalk(QGraphicsItem *parent, Latitude baseLat, Longitude baseLon, Angle latInc,
                 Angle lonInc, TProjection *triaxial, int density, Latitude latMin,
                 Latitude latMax, Longitude lonMin, Longitude lonMax) {
    // A pen of width 0 is cosmetic in Qt and adds no margin to a line's bounding rectangle, so the
    // bounds compared at the end of the test depend on the end points alone.
    const QPen pen(Qt::black, 0);
    bool hasPrevious = false;
    QPointF previous;
    // Takes the next point of the current line and joins it to the one before. A point the
    // projection refuses breaks the line, and the next good point starts a new stretch rather than
    // bridging the gap. A point that falls on its predecessor makes no segment, so the child list
    // holds no zero-length lines.
    auto add = [&](const Angle &latitude, const Angle &longitude) {
      if (!triaxial->SetUniversalGround(latitude.degrees(), longitude.degrees())) {
        hasPrevious = false;
        return;
      }
      // Scene y grows downward and projection y grows upward, hence the sign.
      const QPointF point(triaxial->XCoord(), -triaxial->YCoord());
      if (hasPrevious && !(point.x() == previous.x() && point.y() == previous.y())) {
        (new QGraphicsLineItem(QLineF(previous, point), parent))->setPen(pen);
      }
      previous = point;
      hasPrevious = true;
    };

    const Angle zero(0.0, Angle::Degrees);
    // All eight angles are checked before the first comparison or sum uses one of them; a single
    // invalid angle means no segments.
    const std::initializer_list<const Angle *> angles = {&baseLat, &baseLon, &latInc, &lonInc,
                                                         &latMin, &latMax, &lonMin, &lonMax};
    for (const Angle *angle : angles) {
      if (!angle->isValid()) return;
    }
    // A zero or negative increment would never carry the walks forward, and an empty or reversed
    // range has nothing to draw. The tests are negated so that equal ends are turned away too.
    if (!(latInc > zero) || !(lonInc > zero) || !(lonMin < lonMax) || !(latMin < latMax)) return;

    PvlGroup mapping = triaxial->Mapping();
    const bool planetographic = mapping["LatitudeType"][0] == "Planetographic";
    const Distance equatorial(toDouble(mapping["EquatorialRadius"][0]), Distance::Meters);
    const Distance polar(toDouble(mapping["PolarRadius"][0]), Distance::Meters);
    const Latitude::CoordinateType latitudeType =
        planetographic ? Latitude::Planetographic : Latitude::Planetocentric;

    Latitude startLat, endLat, firstGridLat, lastGridLat;
    if (!planetographic) {
      startLat = Latitude(latMin.degrees(), mapping, Angle::Degrees);
      endLat = Latitude(latMax.degrees(), mapping, Angle::Degrees);
      // The floor picks the lowest grid line at or above startLat. With base 10, increment 45 and
      // a range of -50 to 50: (10 + 50) / 45 = 1.33, floor 1, so the first line is 10 - 45 = -35.
      // From there (50 + 35) / 45 = 1.89 is cut to 1, and the last line is 10.
      const Angle first = baseLat - latInc * std::floor((baseLat - startLat) / latInc);
      firstGridLat = Latitude(snapped(first.degrees(), -90), mapping, Angle::Degrees);
      const Angle last = firstGridLat + latInc * std::trunc((endLat - firstGridLat) / latInc);
      lastGridLat = Latitude(snapped(last.degrees(), 90), mapping, Angle::Degrees);
    }
    else {
      startLat = Latitude(latMin.planetographic(Angle::Degrees), mapping, Angle::Degrees);
      endLat = Latitude(latMax.planetographic(Angle::Degrees), mapping, Angle::Degrees);
      // The base's degrees are read as planetocentric even though the mapping is planetographic;
      // only the steps from it are made in the mapping's latitude type.
      const Latitude base(baseLat.degrees(), equatorial, polar, Latitude::Planetocentric,
                          Angle::Degrees, Latitude::RejectPastPole);
      const Angle down = zero - latInc;
      firstGridLat = base;
      // Looks for the same first line as the division above, but step by step through
      // Latitude::add: up until the range is reached, then down while the next lower line is still
      // inside it. If add throws, the assignment has not happened, so firstGridLat keeps the last
      // line that was reached.
      try {
        while (firstGridLat < startLat) {
          firstGridLat = firstGridLat.add(latInc, equatorial, polar, latitudeType);
        }
        for (Latitude lower = firstGridLat.add(down, equatorial, polar, latitudeType);
             lower > startLat || lower == startLat;
             lower = firstGridLat.add(down, equatorial, polar, latitudeType)) {
          firstGridLat = lower;
        }
      }
      catch (IException &) {
      }
      lastGridLat = base;
      // The mirror search for the highest line at or below endLat: down into the range first, then
      // up. An exception again leaves the last good line in place.
      try {
        while (lastGridLat > endLat) {
          lastGridLat = lastGridLat.add(down, equatorial, polar, latitudeType);
        }
        for (Latitude higher = lastGridLat.add(latInc, equatorial, polar, latitudeType);
             higher < endLat || higher == endLat;
             higher = lastGridLat.add(latInc, equatorial, polar, latitudeType)) {
          lastGridLat = higher;
        }
      }
      catch (IException &) {
      }
    }

    Angle startLon = Longitude(lonMin.degrees(), mapping, Angle::Degrees);
    Angle endLon = Longitude(lonMax.degrees(), mapping, Angle::Degrees);
    // With longitudes positive to the west the converted ends trade places, since the walk below
    // runs only from the smaller to the larger. A range that is still not ascending draws nothing.
    if (mapping["LongitudeDirection"][0] == "PositiveWest") std::swap(startLon, endLon);
    if (!(startLon < endLon)) return;
    // The same floor as for latitudes: base 10, increment 45 and start 0 give 10 / 45 = 0.22,
    // floor 0, so the first grid longitude is 10.
    const Angle firstGridLon = baseLon - lonInc * std::floor((baseLon - startLon) / lonInc);
    Angle lastGridLon = firstGridLon + lonInc * std::trunc((endLon - firstGridLon) / lonInc);
    if (lastGridLon + lonInc == endLon) lastGridLon = endLon;
    // An increment too small to change the line it is added to would leave the walk standing
    // still.
    if (firstGridLat + latInc == firstGridLat || firstGridLon + lonInc == firstGridLon) return;

    // Counts the lines with one extra for the closing edge. Ranges of -90 to 90 and 0 to 360 by 45
    // give 180 / 45 + 1 = 5 and 360 / 45 + 1 = 9.
    const double latLines = std::ceil((endLat - startLat) / latInc + 1);
    const double lonLines = std::ceil((endLon - startLon) / lonInc + 1);
    // The limit is checked while the counts are still doubles, before the casts to long below.
    // Written as a negation, it also turns away a NaN count.
    if (!(latLines + lonLines <= GridGraphicsItem::MaximumLines)) return;
    // Shares the density among the lines and is at least 1. For 5 + 9 lines a density of 10000
    // gives 10000 / 14 + 1 = 715 steps per line; a density of zero or less gives 1, a single step
    // from end to end.
    const long n = std::max(0, density) / long(latLines + lonLines) + 1;
    const Angle lonStep = (endLon - startLon) / double(n);
    // A planetographic map divides the planetographic range, because the steps are later added in
    // that latitude type.
    const Angle latStep =
        planetographic ? Angle((endLat.planetographic(Angle::Degrees) -
                                startLat.planetographic(Angle::Degrees)) / double(n),
                               Angle::Degrees)
                       : (endLat - startLat) / double(n);
    if (!(lonStep > zero) || !(latStep > zero)) return;
    // n steps need n + 1 points. The two spare ones leave room for a clamped end point, and the
    // limit ends the loop should rounding keep it from meeting its stop value.
    const long pointLimit = n + 3;

    // Lines of constant latitude: the lower edge, then the grid lines, then the upper edge. On a
    // planetocentric map, -50 to 50 with base 10 and increment 45 gives lines at -50, -35, 10 and
    // 50.
    Latitude latitude = startLat;
    for (long line = 0; line < long(latLines) + 3; line++) {
      hasPrevious = false;
      Angle longitude = startLon;
      bool clamped = false;
      const Angle stop = endLon + lonStep;
      for (long point = 0; point < pointLimit && !(longitude == stop); point++) {
        // A sum that steps over the end is pulled back to endLon, once. The next step then gives
        // exactly endLon + lonStep, which is stop, so the line finishes on the edge of the range.
        if (longitude > endLon && !clamped) {
          longitude = endLon;
          clamped = true;
        }
        add(latitude, longitude);
        longitude = longitude + lonStep;
      }
      Latitude next;
      try {
        next = latitude.add(latInc, equatorial, polar, latitudeType);
      }
      catch (IException &) {
        // A step that cannot be taken, such as one past the pole, goes to the upper edge instead.
        next = endLat;
      }
      // Only the first line may jump by something other than the increment, because the lower edge
      // need not lie on the grid. For 10 to 20 with base 0 and increment 45 the first grid line,
      // 45, is beyond the range, so the upper edge follows directly and the lines are 10 and 20.
      if (latitude == startLat && !(firstGridLat == startLat)) {
        next = firstGridLat < startLat || firstGridLat > endLat ? endLat : firstGridLat;
      }
      else {
        if (latitude > endLat || latitude == endLat) break;
        if (next > lastGridLat) next = endLat;
      }
      latitude = next;
    }

    const Angle northPole(90.0, Angle::Degrees);
    const Angle southPole(-90.0, Angle::Degrees);
    // Lines of constant longitude, again starting from the edge of the range and clamped once at
    // its end.
    Angle longitude = startLon;
    bool clamped = false;
    bool firstLine = true;
    const Angle stop = endLon + lonInc;
    for (long line = 0; line < long(lonLines) + 3 && !(longitude == stop); line++) {
      if (longitude > endLon && !clamped) {
        longitude = endLon;
        clamped = true;
      }
      hasPrevious = false;
      Latitude along = startLat;
      for (long point = 0; point < pointLimit; point++) {
        add(along, longitude);
        if (along > endLat || along == endLat) break;
        if (planetographic) {
          try {
            along = along.add(latStep, equatorial, polar, latitudeType);
          }
          catch (IException &) {
            break;
          }
        }
        else {
          // The sum is made as a plain Angle, so a step beyond a pole can be noticed and end the
          // line before a Latitude is built from it.
          const Angle next = along + latStep;
          if (next > northPole || next < southPole) break;
          along = Latitude(next, Latitude::PermitPastPole);
        }
        // A point that compares equal to the end takes endLat's own value, so the last point of
        // the line does not carry the rounding of the steps.
        if (along == endLat) along = endLat;
      }
      if (firstLine) {
        // After the edge line the walk continues from the first grid line. One increment is taken
        // off because the statement below adds it back: 10 - 45 = -35, then 10 again.
        longitude = firstGridLon - lonInc;
        firstLine = false;
      }
      longitude = longitude + lonInc;
    }
  }

  // Stricter than ==: 0.0 and -0.0 differ here, and a NaN equals itself when its bits match.
  bool sameBits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
  }

  bool sameBits(const QLineF &a, const QLineF &b) {
    return sameBits(a.x1(), b.x1()) && sameBits(a.y1(), b.y1()) && sameBits(a.x2(), b.x2()) &&
           sameBits(a.y2(), b.y2());
  }

  bool sameBits(const QRectF &a, const QRectF &b) {
    return sameBits(a.x(), b.x()) && sameBits(a.y(), b.y()) && sameBits(a.width(), b.width()) &&
           sameBits(a.height(), b.height());
  }

  // One row of the table, in degrees. The rows are filled by position, so the order of these
  // fields must match the order of the numbers there.
  struct Grid {
    double baseLat, baseLon, latInc, lonInc;
    int density;
    double minLat, maxLat, minLon, maxLon;
  };

  struct Map {
    const char *name;
    PvlGroup mapping;
  };
}

// The item's walks step in plain numbers; they must make, segment for
// segment and bit for bit, what the walks in angle values made.
TEST(GridGraphicsItemWalkTest, SegmentsAreThoseOfTheWalkInAngleValues) {
  installCameraPlugins();
  PvlGroup sinusoidal = sceneMapping();
  sinusoidal["ProjectionName"].setValue("Sinusoidal");
  const Map maps[] = {
      {"equirectangular, 360 domain", sceneMapping()},
      {"equirectangular, 180 domain", sceneMapping(10, 20, {{"LongitudeDomain", "180"},
                                                            {"MinimumLongitude", "-180.0"},
                                                            {"MaximumLongitude", "180.0"}})},
      {"planetographic on an oblate body",
       sceneMapping(10, 20, {{"PolarRadius", "3000000.0"}, {"LatitudeType", "Planetographic"}})},
      {"oblate planetocentric", sceneMapping(10, 20, {{"PolarRadius", "3000000.0"}})},
      {"positive west", sceneMapping(10, 20, {{"LongitudeDirection", "PositiveWest"}})},
      {"sinusoidal", sinusoidal},
  };
  // Besides ordinary grids, the table holds a base off the range's edge, ranges smaller than one
  // increment, densities of 1, 0 and -50, extents past the poles, and an increment of 1e-9 that
  // would ask for about 1.8e11 latitude lines.
  const Grid grids[] = {
      {0, 0, 45, 45, 10000, -90, 90, 0, 360},
      {0, 0, 15, 30, 100000, -90, 90, 0, 360},
      {10, 10, 45, 45, 1000, -50, 50, 0, 360},
      {3.3, -7.1, 7, 11, 997, -37.3, 61.2, 13.7, 299.1},
      {0, 0, 45, 45, 100, 10, 20, 10, 20},
      {0, 0, 45, 45, 1, 10, 20, 10, 20},
      {0, 0, 45, 45, 0, -90, 90, 0, 360},
      {0, 0, 45, 45, -50, 10, 20, 10, 20},
      {0, 0, 0.1, 0.1, 3000, -1, 1, 359, 360},
      {0, 0, 1e-9, 45, 1000, -90, 90, 0, 360},
      {-90, 0, 30, 60, 5000, -90, 90, -180, 180},
      {0, 180, 20, 72, 4321, -89.999, 89.999, 0.001, 359.999},
      {0, 0, 0.25, 0.3, 12345, -90, -80, 100, 101},
      {0, 0, 60, 60, 777, 80, 90, 0, 360},
      {0, 0, 90, 120, 50000, -90, 90, 0, 360},
      {5, 5, 10, 10, 2000, -100, 100, -30, 400},
  };
  int built = 0;
  for (const Map &map : maps) {
    MosaicSceneWidget scene(nullptr, false, false, nullptr);
    scene.setProjection(map.mapping);
    auto *projection = static_cast<TProjection *>(scene.getProjection());
    for (const Grid &g : grids) {
      SCOPED_TRACE(QString("%1: base %2/%3, increments %4/%5, density %6, %7..%8 by %9..%10")
                       .arg(map.name)
                       .arg(g.baseLat)
                       .arg(g.baseLon)
                       .arg(g.latInc)
                       .arg(g.lonInc)
                       .arg(g.density)
                       .arg(g.minLat)
                       .arg(g.maxLat)
                       .arg(g.minLon)
                       .arg(g.maxLon)
                       .toStdString());
      // Extents past the poles are refused by both, with the same error.
      std::unique_ptr<GridGraphicsItem> item;
      QString itemError, walkError;
      try {
        item = std::make_unique<GridGraphicsItem>(
            lat(g.baseLat), lon(g.baseLon), degrees(g.latInc), degrees(g.lonInc), &scene,
            g.density, lat(g.minLat), lat(g.maxLat), lon(g.minLon), lon(g.maxLon));
      }
      catch (IException &e) {
        itemError = e.toString();
      }
      // Parent of the reference lines; it deletes them when it goes out of scope at the end of
      // each grid.
      QGraphicsRectItem expected;
      try {
        angleWalk(&expected, lat(g.baseLat), lon(g.baseLon), degrees(g.latInc),
                  degrees(g.lonInc), projection, g.density, lat(g.minLat), lat(g.maxLat),
                  lon(g.minLon), lon(g.maxLon));
      }
      catch (IException &e) {
        walkError = e.toString();
      }
      // Both texts are empty when neither side threw, so this also fails when only one of them
      // refuses the grid.
      ASSERT_EQ(walkError, itemError);
      if (!item) continue;
      const QList<QGraphicsItem *> made = item->childItems();
      const QList<QGraphicsItem *> walked = expected.childItems();
      ASSERT_EQ(walked.size(), made.size());
      // Starts as a null rectangle, which united() ignores, so the first line's box is taken as it
      // is.
      QRectF bounds;
      for (int i = 0; i < made.size(); i++) {
        const QLineF line = static_cast<QGraphicsLineItem *>(made[i])->line();
        const QLineF want = static_cast<QGraphicsLineItem *>(walked[i])->line();
        ASSERT_TRUE(sameBits(want, line)) << "segment " << i;
        bounds = bounds.united(walked[i]->boundingRect());
      }
      EXPECT_TRUE(sameBits(bounds, item->boundingRect()));
      // Adds 1 for a grid that made at least one segment. With 6 maps and 16 grids there are 96
      // pairs, and more than 48 must count.
      built += !made.isEmpty();
    }
  }
  // The table is not vacuous: most of its grids reach the walks.
  EXPECT_GT(built, int(std::size(maps) * std::size(grids) / 2));
}
