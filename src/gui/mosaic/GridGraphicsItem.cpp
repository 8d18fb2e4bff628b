#include "GridGraphicsItem.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include <QGraphicsLineItem>
#include <QPen>
#include <QtGlobal>

#include "Angle.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MosaicSceneWidget.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    /**
     * One grid line being walked: each projected point is joined to the
     * previous one by a child segment when both could be placed and differ.
     * The walk unites the segments' bounds in the order it makes them, the
     * order of the grid's children, which is what calcRect() unites; asking
     * the children again would sort all of them first.
     */
    class LineWalk {
      public:
        LineWalk(TProjection *projection, QGraphicsItem *grid)
            : m_projection(projection), m_grid(grid), m_pen(Qt::black, 0), m_hasPrevious(false) {}

        void start() {
          m_hasPrevious = false;
        }

        void add(double latitudeDegrees, double longitudeDegrees) {
          if (!m_projection->SetUniversalGround(latitudeDegrees, longitudeDegrees)) {
            m_hasPrevious = false;
            return;
          }
          const QPointF point(m_projection->XCoord(), -m_projection->YCoord());
          // A NaN coordinate counts as different.
          if (m_hasPrevious && !(point.x() == m_previous.x() && point.y() == m_previous.y())) {
            QGraphicsLineItem *segment = new QGraphicsLineItem(QLineF(m_previous, point), m_grid);
            segment->setPen(m_pen);
            m_bounds = m_bounds.united(segment->boundingRect());
          }
          m_previous = point;
          m_hasPrevious = true;
        }

        //! The union of the bounds of the segments made so far.
        QRectF bounds() const {
          return m_bounds;
        }

      private:
        TProjection *m_projection;
        QGraphicsItem *m_grid;
        QPen m_pen;
        QPointF m_previous;
        bool m_hasPrevious;
        QRectF m_bounds;
    };

    double snapped(double degrees, double pole) {
      return qFuzzyCompare(degrees, pole) ? pole : degrees;
    }

    /**
     * The walks step along a line in plain radians, as Angle sums them, and
     * compare with Angle's own tolerance, so that every point is the one an
     * Angle walk reaches without making an object per point.
     */
    struct Radians : Angle {
      //! Angle's a == b.
      static bool same(double a, double b) {
        return tolerantlyEqual(a, b);
      }

      //! Angle's a > b.
      static bool above(double a, double b) {
        return a > b && !tolerantlyEqual(a, b);
      }

      //! Angle's a < b.
      static bool below(double a, double b) {
        return a < b && !tolerantlyEqual(a, b);
      }
    };
  }

  GridGraphicsItem::GridGraphicsItem(Latitude baseLat, Longitude baseLon, Angle latInc,
                                     Angle lonInc, MosaicSceneWidget *projectionSrc, int density,
                                     Latitude latMin, Latitude latMax, Longitude lonMin,
                                     Longitude lonMax)
      : QGraphicsItem(), m_refusedLineCount(0) {
    setZValue(1.7976931348623157e308);
    setRect(buildLines(baseLat, baseLon, latInc, lonInc, projectionSrc, density, latMin, latMax,
                       lonMin, lonMax));
  }

  GridGraphicsItem::~GridGraphicsItem() = default;

  QRectF GridGraphicsItem::buildLines(Latitude baseLat, Longitude baseLon, Angle latInc,
                                      Angle lonInc, MosaicSceneWidget *projectionSrc, int density,
                                      Latitude latMin, Latitude latMax, Longitude lonMin,
                                      Longitude lonMax) {
    Projection *projection = projectionSrc ? projectionSrc->getProjection() : nullptr;
    TProjection *triaxial = projection && projection->projectionType() == Projection::Triaxial
                                ? dynamic_cast<TProjection *>(projection)
                                : nullptr;
    const Angle zero(0.0, Angle::Degrees);
    const std::initializer_list<const Angle *> angles = {&baseLat, &baseLon, &latInc, &lonInc,
                                                         &latMin, &latMax, &lonMin, &lonMax};
    for (const Angle *angle : angles) {
      if (!angle->isValid()) {
        return QRectF();
      }
    }
    if (!(latInc > zero) || !(lonInc > zero) || !triaxial || !(lonMin < lonMax) || !(latMin < latMax)) {
      return QRectF();
    }

    PvlGroup mapping = triaxial->Mapping();
    const bool planetographic = mapping["LatitudeType"][0] == "Planetographic";
    // Steps along the lines use the mapping's radii and type, read once.
    const Distance equatorial(toDouble(mapping["EquatorialRadius"][0]), Distance::Meters);
    const Distance polar(toDouble(mapping["PolarRadius"][0]), Distance::Meters);
    const Latitude::CoordinateType latitudeType =
        planetographic ? Latitude::Planetographic : Latitude::Planetocentric;

    Latitude startLat;
    Latitude endLat;
    Latitude firstGridLat;
    Latitude lastGridLat;
    if (!planetographic) {
      startLat = Latitude(latMin.degrees(), mapping, Angle::Degrees);
      endLat = Latitude(latMax.degrees(), mapping, Angle::Degrees);
      const Angle first = baseLat - latInc * std::floor((baseLat - startLat) / latInc);
      firstGridLat = Latitude(snapped(first.degrees(), -90), mapping, Angle::Degrees);
      const Angle last = firstGridLat + latInc * std::trunc((endLat - firstGridLat) / latInc);
      lastGridLat = Latitude(snapped(last.degrees(), 90), mapping, Angle::Degrees);
    }
    else {
      startLat = Latitude(latMin.planetographic(Angle::Degrees), mapping, Angle::Degrees);
      endLat = Latitude(latMax.planetographic(Angle::Degrees), mapping, Angle::Degrees);
      const Latitude base(baseLat.degrees(), equatorial, polar, Latitude::Planetocentric,
                          Angle::Degrees, Latitude::RejectPastPole);
      const Angle down = zero - latInc;
      // Each search ends early at a step past a pole.
      firstGridLat = base;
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
    // A positive-west mapping reads its extents in reverse; its ground is walked eastwards.
    if (mapping["LongitudeDirection"][0] == "PositiveWest") {
      std::swap(startLon, endLon);
    }
    if (!(startLon < endLon)) {
      return QRectF();
    }
    const Angle firstGridLon = baseLon - lonInc * std::floor((baseLon - startLon) / lonInc);
    Angle lastGridLon = firstGridLon + lonInc * std::trunc((endLon - firstGridLon) / lonInc);
    if (lastGridLon + lonInc == endLon) {
      lastGridLon = endLon;
    }

    // Increments too small to move the values build nothing.
    if (firstGridLat + latInc == firstGridLat || firstGridLon + lonInc == firstGridLon) {
      return QRectF();
    }

    const double latLines = std::ceil((endLat - startLat) / latInc + 1);
    const double lonLines = std::ceil((endLon - startLon) / lonInc + 1);
    if (!(latLines + lonLines <= MaximumLines)) {
      m_refusedLineCount = std::isfinite(latLines + lonLines) ? long(latLines + lonLines) : -1;
      return QRectF();
    }
    const long n = std::clamp(density, 0, int(MaximumDensity)) / long(latLines + lonLines) + 1;
    const Angle lonStep = (endLon - startLon) / double(n);
    const Angle latStep =
        planetographic ? Angle((endLat.planetographic(Angle::Degrees) -
                                startLat.planetographic(Angle::Degrees)) / double(n),
                               Angle::Degrees)
                       : (endLat - startLat) / double(n);
    if (!(lonStep > zero) || !(latStep > zero)) {
      return QRectF();
    }

    LineWalk walk(triaxial, this);
    // Every walk is bounded by the points and lines its counts allow.
    const long pointLimit = n + 3;
    // Angle's own factor: degrees are radians times it, as Angle converts them.
    const double toDegrees = Angle(1.0, Angle::Radians).degrees();
    const double startLonRadians = startLon.radians();
    const double endLonRadians = endLon.radians();
    const double lonStepRadians = lonStep.radians();

    Latitude latitude = startLat;
    for (long line = 0; line < long(latLines) + 3; line++) {
      walk.start();
      const double latitudeDegrees = latitude.degrees();
      double longitude = startLonRadians;
      bool clamped = false;
      const double stop = endLonRadians + lonStepRadians;
      for (long point = 0; point < pointLimit && !Radians::same(longitude, stop); point++) {
        if (Radians::above(longitude, endLonRadians) && !clamped) {
          longitude = endLonRadians;
          clamped = true;
        }
        walk.add(latitudeDegrees, longitude * toDegrees);
        longitude = longitude + lonStepRadians;
      }

      Latitude next;
      try {
        next = latitude.add(latInc, equatorial, polar, latitudeType);
      }
      catch (IException &) {
        next = endLat;
      }
      if (latitude == startLat && !(firstGridLat == startLat)) {
        next = firstGridLat < startLat || firstGridLat > endLat ? endLat : firstGridLat;
      }
      else {
        if (latitude > endLat || latitude == endLat) {
          break;
        }
        if (next > lastGridLat) {
          next = endLat;
        }
      }
      latitude = next;
    }

    const double northPole = Angle(90.0, Angle::Degrees).radians();
    const double southPole = Angle(-90.0, Angle::Degrees).radians();
    const double startLatRadians = startLat.radians();
    const double endLatRadians = endLat.radians();
    const double latStepRadians = latStep.radians();
    Angle longitude = startLon;
    bool clamped = false;
    bool firstLine = true;
    const Angle stop = endLon + lonInc;
    for (long line = 0; line < long(lonLines) + 3 && !(longitude == stop); line++) {
      if (longitude > endLon && !clamped) {
        longitude = endLon;
        clamped = true;
      }
      walk.start();
      const double longitudeDegrees = longitude.degrees();
      double along = startLatRadians;
      for (long point = 0; point < pointLimit; point++) {
        walk.add(along * toDegrees, longitudeDegrees);
        if (Radians::above(along, endLatRadians) || Radians::same(along, endLatRadians)) {
          break;
        }
        if (planetographic) {
          // The planetographic step converts through the radii, from the latitude the walk holds.
          try {
            along = Latitude(along, equatorial, polar, Latitude::Planetocentric, Angle::Radians)
                        .add(latStep, equatorial, polar, latitudeType)
                        .radians();
          }
          catch (IException &) {
            break;
          }
        }
        else {
          // A step past a pole ends the line, as the latitude's own check would.
          const double next = along + latStepRadians;
          if (Radians::above(next, northPole) || Radians::below(next, southPole)) {
            break;
          }
          along = next;
        }
        // The last step may land a rounding error past the end, where a pole would refuse it.
        if (Radians::same(along, endLatRadians)) {
          along = endLatRadians;
        }
      }
      if (firstLine) {
        longitude = firstGridLon - lonInc;
        firstLine = false;
      }
      longitude = longitude + lonInc;
    }
    return walk.bounds();
  }

  QRectF GridGraphicsItem::boundingRect() const {
    return m_boundingRect;
  }

  void GridGraphicsItem::paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) {
  }

  QRectF GridGraphicsItem::rect() const {
    return m_boundingRect;
  }

  QRectF GridGraphicsItem::calcRect() const {
    QRectF bounds;
    for (QGraphicsItem *child : childItems()) {
      bounds = bounds.united(child->boundingRect());
    }
    return bounds;
  }

  void GridGraphicsItem::setRect(QRectF rect) {
    if (rect != m_boundingRect) {
      prepareGeometryChange();
      m_boundingRect = rect;
    }
  }
}
