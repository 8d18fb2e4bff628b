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
     */
    class LineWalk {
      public:
        LineWalk(TProjection *projection, QGraphicsItem *grid)
            : m_projection(projection), m_grid(grid), m_pen(Qt::black, 0), m_hasPrevious(false) {}

        void start() {
          m_hasPrevious = false;
        }

        void add(const Angle &latitude, const Angle &longitude) {
          if (!m_projection->SetUniversalGround(latitude.degrees(), longitude.degrees())) {
            m_hasPrevious = false;
            return;
          }
          const QPointF point(m_projection->XCoord(), -m_projection->YCoord());
          // A NaN coordinate counts as different.
          if (m_hasPrevious && !(point.x() == m_previous.x() && point.y() == m_previous.y())) {
            QGraphicsLineItem *segment = new QGraphicsLineItem(QLineF(m_previous, point), m_grid);
            segment->setPen(m_pen);
          }
          m_previous = point;
          m_hasPrevious = true;
        }

      private:
        TProjection *m_projection;
        QGraphicsItem *m_grid;
        QPen m_pen;
        QPointF m_previous;
        bool m_hasPrevious;
    };

    double snapped(double degrees, double pole) {
      return qFuzzyCompare(degrees, pole) ? pole : degrees;
    }
  }

  GridGraphicsItem::GridGraphicsItem(Latitude baseLat, Longitude baseLon, Angle latInc,
                                     Angle lonInc, MosaicSceneWidget *projectionSrc, int density,
                                     Latitude latMin, Latitude latMax, Longitude lonMin,
                                     Longitude lonMax)
      : QGraphicsItem(), m_refusedLineCount(0) {
    setZValue(1.7976931348623157e308);
    buildLines(baseLat, baseLon, latInc, lonInc, projectionSrc, density, latMin, latMax, lonMin,
               lonMax);
    setRect(calcRect());
  }

  GridGraphicsItem::~GridGraphicsItem() = default;

  void GridGraphicsItem::buildLines(Latitude baseLat, Longitude baseLon, Angle latInc,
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
        return;
      }
    }
    if (!(latInc > zero) || !(lonInc > zero) || !triaxial || !(lonMin < lonMax) || !(latMin < latMax)) {
      return;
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
      return;
    }
    const Angle firstGridLon = baseLon - lonInc * std::floor((baseLon - startLon) / lonInc);
    Angle lastGridLon = firstGridLon + lonInc * std::trunc((endLon - firstGridLon) / lonInc);
    if (lastGridLon + lonInc == endLon) {
      lastGridLon = endLon;
    }

    // Increments too small to move the values build nothing.
    if (firstGridLat + latInc == firstGridLat || firstGridLon + lonInc == firstGridLon) {
      return;
    }

    const double latLines = std::ceil((endLat - startLat) / latInc + 1);
    const double lonLines = std::ceil((endLon - startLon) / lonInc + 1);
    if (!(latLines + lonLines <= MaximumLines)) {
      m_refusedLineCount = std::isfinite(latLines + lonLines) ? long(latLines + lonLines) : -1;
      return;
    }
    const long n = std::max(0, density) / long(latLines + lonLines) + 1;
    const Angle lonStep = (endLon - startLon) / double(n);
    const Angle latStep =
        planetographic ? Angle((endLat.planetographic(Angle::Degrees) -
                                startLat.planetographic(Angle::Degrees)) / double(n),
                               Angle::Degrees)
                       : (endLat - startLat) / double(n);
    if (!(lonStep > zero) || !(latStep > zero)) {
      return;
    }

    LineWalk walk(triaxial, this);
    // Every walk is bounded by the points and lines its counts allow.
    const long pointLimit = n + 3;

    Latitude latitude = startLat;
    for (long line = 0; line < long(latLines) + 3; line++) {
      walk.start();
      Angle longitude = startLon;
      bool clamped = false;
      const Angle stop = endLon + lonStep;
      for (long point = 0; point < pointLimit && !(longitude == stop); point++) {
        if (longitude > endLon && !clamped) {
          longitude = endLon;
          clamped = true;
        }
        walk.add(latitude, longitude);
        longitude = longitude + lonStep;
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

    const Angle northPole(90.0, Angle::Degrees);
    const Angle southPole(-90.0, Angle::Degrees);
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
      Latitude along = startLat;
      for (long point = 0; point < pointLimit; point++) {
        walk.add(along, longitude);
        if (along > endLat || along == endLat) {
          break;
        }
        if (planetographic) {
          try {
            along = along.add(latStep, equatorial, polar, latitudeType);
          }
          catch (IException &) {
            break;
          }
        }
        else {
          // The planetocentric step is a plain sum with the latitude's own pole check, without
          // copying radii for every point.
          const Angle next = along + latStep;
          if (next > northPole || next < southPole) {
            break;
          }
          along = Latitude(next, Latitude::PermitPastPole);
        }
        // The last step may land a rounding error past the end, where a pole would refuse it.
        if (along == endLat) {
          along = endLat;
        }
      }
      if (firstLine) {
        longitude = firstGridLon - lonInc;
        firstLine = false;
      }
      longitude = longitude + lonInc;
    }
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
