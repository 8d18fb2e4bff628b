/*
 * Turns mouse presses, moves and releases into a figure of one of eight shapes, then measures it,
 * paints it and converts it to GEOS geometry. The handlers collect points in m_vertexList, while
 * m_tracking says that the figure is still open and m_mouseLocation stands in for the point not
 * yet placed. vertices() merges these into the full corner list, and the validity tests,
 * measurements and geometry() build on that list. enable() must come first, since it picks the
 * mode that each switch follows and empties the figure. After a change of m_vertexList or the
 * mouse position, the viewports are repainted, and paintViewport() draws from the same state.
 */
#include "RubberBandTool.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QWidget>

#include <geos/geom/Coordinate.h>
#include <geos/geom/CoordinateArraySequence.h>
#include <geos/geom/Geometry.h>
#include <geos/geom/GeometryFactory.h>
#include <geos/geom/LineString.h>
#include <geos/geom/LinearRing.h>
#include <geos/geom/MultiLineString.h>
#include <geos/geom/Polygon.h>

#include "MdiCubeViewport.h"

using geos::geom::Coordinate;
using geos::geom::CoordinateArraySequence;
using geos::geom::Geometry;
using geos::geom::GeometryFactory;
using geos::geom::LineString;

namespace Tavi {
  namespace {
    //! The process-wide factory of the figures' geometries: default precision and reference.
    const GeometryFactory &globalFactory() {
      // Created on first use and kept until the program ends, because GEOS geometries refer back
      // to their factory and those handed to callers must not outlive it.
      static const GeometryFactory::Ptr factory = GeometryFactory::create();
      return *factory;
    }

    // Takes over the caller's points by move, so the vector passed in must not be used afterwards.
    std::unique_ptr<CoordinateArraySequence> sequence(std::vector<Coordinate> &&coordinates) {
      return std::make_unique<CoordinateArraySequence>(std::move(coordinates));
    }

    Coordinate coordinate(const QPoint &p) {
      return Coordinate(p.x(), p.y());
    }

    // Limits for the slope in calcRectCorners(): at or below the first in size a side counts as
    // level, and beyond the second as upright.
    const double Epsilon = 2.220446049250313e-16;
    const double Largest = 1.7976931348623157e308;
  }


  // Starts in LineMode, so a first enable(LineMode) emits no modeChanged(). The point tolerance of
  // 0 means no figure counts as a point until enablePoints() is called.
  RubberBandTool::RubberBandTool(QWidget *parent)
      : Tool(parent), m_mouseDown(false), m_tracking(false), m_allClicks(false),
        m_drawActiveViewportOnly(false), m_mode(LineMode), m_lastButton(0),
        m_showIndicatorColors(false), m_pointTolerance(0) {
    activate(false);
    repaint();
  }


  RubberBandTool::~RubberBandTool() = default;


  // Drops the figure of the previous user along with the two options, but leaves m_pointTolerance
  // alone, so a tolerance set by one tool stays in force until enablePoints() is called again.
  // modeChanged() comes last, when the new mode and the empty figure are already in place for its
  // receivers.
  void RubberBandTool::enable(RubberBandMode mode, bool showIndicatorColors) {
    const RubberBandMode oldMode = m_mode;
    m_mode = mode;
    m_showIndicatorColors = showIndicatorColors;
    m_allClicks = false;
    m_drawActiveViewportOnly = false;
    reset();
    activate(true);
    if (oldMode != mode) emit modeChanged();
  }


  void RubberBandTool::disable() {
    activate(false);
    reset();
    repaint();
  }


  void RubberBandTool::enableAllClicks() {
    m_allClicks = true;
  }


  void RubberBandTool::enablePoints(unsigned int pixTolerance) {
    m_pointTolerance = pixTolerance;
  }


  void RubberBandTool::setDrawActiveViewportOnly(bool activeOnly) {
    m_drawActiveViewportOnly = activeOnly;
    repaint();
  }


  void RubberBandTool::clear() {
    reset();
    repaint();
  }


  void RubberBandTool::repaint() {
    // There may be no current viewport, in which case nothing is drawn. QWidget::repaint() paints
    // at once instead of queueing, so paintViewport() must be able to cope with whatever state the
    // members are in at the time of the call.
    if (cubeViewport()) cubeViewport()->viewport()->repaint();
  }


  // Only the figure goes; the mode and the options stay, so the user can start drawing again
  // straight away.
  void RubberBandTool::escapeKeyPress() {
    reset();
  }


  void RubberBandTool::scaleChanged() {
    reset();
  }


  void RubberBandTool::enableRubberBandTool() {
  }


  // Clears the points and both flags together, since tracking with an empty list would leave the
  // handlers without an anchor. The repaint comes last so that it shows the empty figure.
  void RubberBandTool::reset() {
    m_vertexList.clear();
    m_tracking = false;
    m_mouseDown = false;
    repaint();
  }


  // The button value carries the keyboard modifiers in its higher bits, so one number answers for
  // both the button and the Control key.
  bool RubberBandTool::controlHeld(int button) {
    return (button & Qt::ControlModifier) != 0;
  }


  bool RubberBandTool::acceptsButton(int button) const {
    return m_allClicks || (button & Qt::LeftButton) != 0;
  }


  // Locks the point to a level or upright line through the last vertex, whichever the mouse is
  // closer to. With the last vertex at (100, 50), a mouse at (130, 60) has moved 30 across and 10
  // down and becomes (130, 50). Equal distances go to the upright line, and with no vertex yet the
  // point is returned unchanged.
  QPoint RubberBandTool::snapMouse(QPoint p) const {
    if (m_vertexList.isEmpty()) return p;
    const QPoint last = m_vertexList.last();
    if (std::abs(p.x() - last.x()) > std::abs(p.y() - last.y())) {
      return QPoint(p.x(), last.y());
    }
    return QPoint(last.x(), p.y());
  }


  // Picks viewports by the same linking rule as paintViewport(), so each one that shows the figure
  // follows the mouse. Both the viewport and the current one must be linked; one linked side is
  // not enough.
  void RubberBandTool::repaintViewports() {
    MdiCubeViewport *current = cubeViewport();
    if (!current || !workspace()) return;
    for (MdiCubeViewport *vp : *cubeViewportList()) {
      if (vp == current || (vp->isLinked() && current->isLinked())) {
        vp->viewport()->repaint();
      }
    }
  }


  void RubberBandTool::mouseButtonPress(QPoint p, Qt::MouseButton s) {
    // Position and button are stored before the button is tested, so mouseButton() also reports a
    // press that the figure ignores.
    m_mouseLocation = p;
    m_lastButton = s;
    if (!acceptsButton(s)) return;
    switch (m_mode) {
      // An angle is built from releases alone, so a press adds nothing.
      case AngleMode:
        break;
      case CircleMode:
      case EllipseMode:
      case LineMode:
      case RectangleMode:
        // These shapes are a single drag: each press discards the finished figure and anchors a
        // new one.
        reset();
        m_tracking = true;
        m_vertexList.append(p);
        break;
      case RotatedRectangleMode:
        // Four points are a finished rectangle, so this press begins another. With one or two
        // points the press adds nothing, as the release that follows places the next corner.
        if (m_vertexList.size() == 4) reset();
        if (m_vertexList.isEmpty()) {
          m_vertexList.append(p);
          m_tracking = true;
        }
        break;
      case PolygonMode:
      case SegmentedLineMode:
        // Tracking is off before the first click and after a double click, so this press starts a
        // new figure. Otherwise it extends the open one.
        if (!m_tracking) {
          reset();
          m_tracking = true;
        }
        // Skipping a repeat of the last point keeps zero-length sides out when the user clicks
        // twice on one spot.
        if (m_vertexList.isEmpty() || m_vertexList.last() != p) m_vertexList.append(p);
        break;
    }
    m_mouseDown = true;
  }


  void RubberBandTool::mouseMove(QPoint p, Qt::MouseButton s) {
    if (!m_tracking) return;
    m_lastButton = s;
    m_mouseLocation = controlHeld(s) ? snapMouse(p) : p;
    const int n = m_vertexList.size();
    switch (m_mode) {
      case AngleMode:
      case RotatedRectangleMode:
        // With two points placed, the mouse supplies the third, and only then is there something
        // to measure.
        if (n == 2) emit measureChange();
        break;
      case CircleMode:
      case EllipseMode:
      case RectangleMode:
        if (n == 1) emit measureChange();
        break;
      case LineMode:
        emit measureChange();
        break;
      case PolygonMode:
      case SegmentedLineMode:
        // Dragging with the button down draws freehand.
        if (m_mouseDown && (m_vertexList.isEmpty() || m_vertexList.last() != p)) {
          m_vertexList.append(p);
        }
        if (m_mode == SegmentedLineMode) emit measureChange();
        break;
    }
    repaintViewports();
  }


  void RubberBandTool::mouseButtonRelease(QPoint p, Qt::MouseButton s) {
    m_mouseLocation = controlHeld(s) ? snapMouse(p) : p;
    m_lastButton = s;
    if (!acceptsButton(s)) return;
    m_mouseDown = false;
    switch (m_mode) {
      case AngleMode:
        // Three points are a finished angle, so a fourth click starts the next one. The second
        // click gives the apex.
        if (m_vertexList.size() == 3) reset();
        m_vertexList.append(m_mouseLocation);
        m_tracking = true;
        if (m_vertexList.size() == 3) {
          m_tracking = false;
          emit bandingComplete();
        }
        break;
      case CircleMode:
      case EllipseMode:
      case LineMode:
      case RectangleMode:
        // vertices() must run before m_tracking is cleared, because it adds the mouse position
        // only while tracking. The stored list changes its meaning here: a circle's or ellipse's
        // pressed point gives way to the centre and a corner of the bounding box, and a
        // rectangle's to its four corners.
        m_vertexList = vertices();
        m_tracking = false;
        // Sent for a click without a drag too, so receivers have to test the figure with
        // isValid().
        emit bandingComplete();
        break;
      case RotatedRectangleMode:
        // The first drag fixes one side. Tracking stays on after its release, so the mouse then
        // moves freely to set the depth, and the next release stores all four corners.
        if (m_vertexList.size() == 1) {
          m_vertexList.append(m_mouseLocation);
        }
        else if (m_vertexList.size() == 2) {
          m_vertexList = vertices();
          m_tracking = false;
          emit bandingComplete();
        }
        break;
      case PolygonMode:
      case SegmentedLineMode:
        break;
    }
    repaintViewports();
  }


  // The only way to finish a polygon or segmented line. Clearing m_tracking lets figureComplete()
  // accept the polygon, so it has to happen before bandingComplete() is emitted.
  void RubberBandTool::mouseDoubleClick(QPoint p) {
    m_mouseLocation = p;
    if (m_mode == PolygonMode || m_mode == SegmentedLineMode) {
      m_tracking = false;
      repaint();
      emit bandingComplete();
    }
  }


  // Squares off a rectangle whose first side runs from p1 to p2 and whose far side passes through
  // p3. p3 is both input and output: it is moved to the corner next to p2, and p4 becomes the
  // corner next to p1. For (0, 0), (10, 10) and p3 at (10, 30), the slope is 1 and b is 20, which
  // gives p3 = (0, 20) and p4 = (-10, 10).
  void RubberBandTool::calcRectCorners(QPoint p1, QPoint p2, QPoint &p3, QPoint &p4) const {
    // Done in floating point so that an upright side gives an infinite slope and two equal points
    // give NaN, not an integer division by zero. Both fail the two comparisons below and end in
    // the last branch.
    const double slope = double(p2.y() - p1.y()) / double(p2.x() - p1.x());
    if (std::fabs(slope) > Epsilon && slope < Largest && slope > -Largest) {
      // The far side passes through p3 parallel to the first side; the
      // corners are where the perpendiculars through p1 and p2 meet it.
      const double b = p3.y() - slope * p3.x();
      const double q = -1.0 / slope;
      const double x3 = (p2.y() - q * p2.x() - b) / (slope - q);
      p3 = QPoint(int(std::trunc(x3)), int(std::trunc(slope * x3 + b)));
      const double x4 = (p1.y() - q * p1.x() - b) / (slope - q);
      p4 = QPoint(int(std::trunc(x4)), int(std::trunc(slope * x4 + b)));
    }
    else if (std::fabs(slope) < Epsilon) {
      // A level first side needs no division, and -1 / slope would be infinite here. (0, 0), (20,
      // 0) and p3 at (13, 8) give corners (20, 8) and (0, 8).
      p3 = QPoint(p2.x(), p3.y());
      p4 = QPoint(p1.x(), p3.y());
    }
    else {
      p3 = QPoint(p3.x(), p2.y());
      p4 = QPoint(p3.x(), p1.y());
    }
  }


  // Gives the figure as it would be if the mouse were released now. A finished or still incomplete
  // figure comes back as stored; only an open one that the mouse can complete gets the missing
  // points.
  QList<QPoint> RubberBandTool::vertices() {
    QList<QPoint> result = m_vertexList;
    if (!figureComplete() || !m_tracking) return result;
    const QPoint m = m_mouseLocation;
    switch (m_mode) {
      case AngleMode:
      case LineMode:
      case SegmentedLineMode:
        result.append(m);
        break;
      case CircleMode: {
        // The radius follows the horizontal drag; the vertical one only gives the direction.
        const QPoint p0 = m_vertexList[0];
        // A press at (10, 10) with the mouse at (30, 14) gives r = 10, centre (20, 20) and second
        // point (30, 30), so the circle's box starts at the pressed point.
        const int r = std::abs(m.x() - p0.x()) / 2;
        const int sx = m.x() >= p0.x() ? r : -r;
        const int sy = m.y() >= p0.y() ? r : -r;
        const QPoint centre(p0.x() + sx, p0.y() + sy);
        result = {centre, QPoint(centre.x() + sx, centre.y() + sy)};
        break;
      }
      case EllipseMode: {
        const QPoint p0 = m_vertexList[0];
        const QPoint centre(int(std::trunc(p0.x() + (m.x() - p0.x()) * 0.5)),
                            int(std::trunc(p0.y() + (m.y() - p0.y()) * 0.5)));
        result = {centre, m};
        break;
      }
      case RectangleMode: {
        const QPoint p0 = m_vertexList[0];
        // Corners run around the outline, which puts the mouse at index 2, opposite the pressed
        // point. figureValid(), figureIsPoint() and rectangle() rely on that order.
        result = {p0, QPoint(m.x(), p0.y()), m, QPoint(p0.x(), m.y())};
        break;
      }
      case RotatedRectangleMode: {
        QPoint c4;
        // The call overwrites m_mouseLocation with the squared-off third corner, so it must come
        // before that point is appended.
        calcRectCorners(m_vertexList[0], m_vertexList[1], m_mouseLocation, c4);
        result.append(m_mouseLocation);
        result.append(c4);
        break;
      }
      case PolygonMode:
        break;
    }
    return result;
  }


  // Tells whether enough points exist, counting the mouse as the last one while tracking. A
  // polygon is the exception: it needs three placed points and a closing double click.
  bool RubberBandTool::figureComplete() {
    const int n = m_vertexList.size();
    switch (m_mode) {
      case AngleMode:
      case RotatedRectangleMode:
        return (n == 2 && m_tracking) || n == (m_mode == AngleMode ? 3 : 4);
      case CircleMode:
      case EllipseMode:
      case LineMode:
        return (n == 1 && m_tracking) || n == 2;
      case RectangleMode:
        return (n == 1 && m_tracking) || n == 4;
      case PolygonMode:
        return n >= 3 && !m_tracking;
      case SegmentedLineMode:
        return n >= 1;
    }
    return false;
  }


  // Rejects figures that have collapsed. vertices() may be indexed freely here because
  // figureComplete() has already guaranteed the number of points for each mode.
  bool RubberBandTool::figureValid() {
    if (!figureComplete()) return false;
    const QList<QPoint> p = vertices();
    switch (m_mode) {
      case AngleMode:
        return p[0] != p[1] && p[2] != p[1];
      case CircleMode:
      case EllipseMode:
        // A circle dragged less than two pixels sideways has radius 0 after the halving, so both
        // its points coincide and it is refused.
        return p[0].x() != p[1].x() && p[0].y() != p[1].y();
      case LineMode:
        // With a point tolerance set, a line or rectangle of no size stays valid, so that
        // figureIsPoint() can report it as a click.
        return m_pointTolerance != 0 || p[0] != p[1];
      case RectangleMode:
        return m_pointTolerance != 0 || (p[0].x() != p[2].x() && p[0].y() != p[2].y());
      case RotatedRectangleMode:
        return p[0] != p[1] && p[1] != p[2];
      case PolygonMode: {
        // geometry() hands back only geometries that GEOS finds valid.
        std::unique_ptr<Geometry> polygon(geometry());
        return polygon != nullptr;
      }
      case SegmentedLineMode:
        return p.size() >= 2;
    }
    return false;
  }


  bool RubberBandTool::isValid() {
    return figureComplete() && figureValid();
  }


  // The comparison is strict: with a tolerance of 2, (5, 5) to (6, 5) is a point, but (5, 5) to
  // (6, 6) is not. A tolerance of 0 can never be met.
  bool RubberBandTool::figureIsPoint() {
    if (!figureValid()) return false;
    const QList<QPoint> p = vertices();
    const int tolerance = int(m_pointTolerance);
    if (m_mode == LineMode) {
      return std::abs(p[0].x() - p[1].x()) + std::abs(p[0].y() - p[1].y()) < tolerance;
    }
    if (m_mode == RectangleMode) {
      return std::abs(p[0].x() - p[2].x()) + std::abs(p[0].y() - p[2].y()) < tolerance;
    }
    return false;
  }


  QRect RubberBandTool::rectangle() {
    if (m_mode == RectangleMode && figureValid()) {
      const QList<QPoint> p = vertices();
      // The corners are sorted so that a drag in any direction gives a positive size. Width and
      // height are differences of coordinates: from x = 10 to x = 30 the width is 20, and
      // QRect::right() then reports 29.
      return QRect(std::min(p[0].x(), p[2].x()), std::min(p[0].y(), p[2].y()),
                   std::abs(p[2].x() - p[0].x()), std::abs(p[2].y() - p[0].y()));
    }
    QMessageBox::information(qobject_cast<QWidget *>(parent()), "Error",
                             "**PROGRAMMER ERROR** Invalid RectangleMode", QMessageBox::Ok);
    return QRect();
  }


  Angle RubberBandTool::angle() {
    if (m_mode != AngleMode) return Angle();
    const QList<QPoint> p = vertices();
    // Asked of a figure short of three points (callers check isValid() first): the null angle.
    if (p.size() < 3) return Angle();
    // Difference between the directions of the two legs as seen from the apex p[1]. For (10, 0),
    // (0, 0), (0, 10) it is 0 - pi/2, which is raised to 3pi/2 and then folded to pi/2, so the
    // order of the legs does not matter.
    double h = std::atan2(double(p[0].y() - p[1].y()), double(p[0].x() - p[1].x())) -
               std::atan2(double(p[2].y() - p[1].y()), double(p[2].x() - p[1].x()));
    while (h < 0.0) h += 2.0 * M_PI;
    while (h > 2.0 * M_PI) h -= 2.0 * M_PI;
    if (h > M_PI) h = 2.0 * M_PI - h;
    return Angle(h, Angle::Radians);
  }


  double RubberBandTool::area() {
    return 0.0;
  }


  // Builds the geometry in pixel coordinates and returns null for an incomplete, collapsed or
  // invalid figure. Ownership passes to the caller on release().
  geos::geom::Geometry *RubberBandTool::geometry() {
    if (!figureComplete()) return nullptr;
    const QList<QPoint> p = vertices();
    const GeometryFactory &factory = globalFactory();
    std::unique_ptr<Geometry> result;
    switch (m_mode) {
      case AngleMode:
        if (p.size() == 3) {
          std::vector<std::unique_ptr<LineString>> legs;
          legs.push_back(factory.createLineString(sequence({coordinate(p[0]), coordinate(p[1])})));
          legs.push_back(factory.createLineString(sequence({coordinate(p[1]), coordinate(p[2])})));
          result = factory.createMultiLineString(std::move(legs));
        }
        break;
      case CircleMode:
      case EllipseMode: {
        if (p.size() != 2) break;
        const double a = std::abs(p[0].x() - p[1].x());
        const double b = std::abs(p[0].y() - p[1].y());
        // A zero half-axis would make the curve formula divide by zero.
        if (a == 0.0 || b == 0.0) break;
        const double cx = p[0].x(), cy = p[0].y();
        auto f = [&](double x) {
          return std::sqrt((1.0 - (x - cx) * (x - cx) / (a * a)) * b * b);
        };
        std::vector<Coordinate> ring;
        // Traces one half of the outline from left to right in steps of 0.2 pixels, then the other
        // half back again. The loop bounds keep x within the half-axis a, so the square root never
        // gets a negative argument.
        for (double x = cx - a; x <= cx + a; x += 0.2) ring.emplace_back(x, cy + f(x));
        for (double x = cx + a; x >= cx - a; x -= 0.2) ring.emplace_back(x, cy - f(x));
        // GEOS accepts a linear ring only if its last point equals its first, and the stepping
        // does not land there exactly.
        ring.push_back(ring.front());
        result = factory.createPolygon(factory.createLinearRing(sequence(std::move(ring))));
        break;
      }
      case LineMode:
        if (p.size() == 2) {
          result = factory.createLineString(sequence({coordinate(p[0]), coordinate(p[1])}));
        }
        break;
      case RectangleMode:
      case RotatedRectangleMode:
      case PolygonMode:
        if (p.size() > 2) {
          std::vector<Coordinate> ring;
          for (const QPoint &point : p) ring.push_back(coordinate(point));
          // Repeats the first corner to close the ring, as the vertex list holds each corner once.
          ring.push_back(coordinate(p[0]));
          result = factory.createPolygon(factory.createLinearRing(sequence(std::move(ring))));
        }
        break;
      case SegmentedLineMode:
        if (p.size() > 1) {
          std::vector<Coordinate> line;
          for (const QPoint &point : p) line.push_back(coordinate(point));
          result = factory.createLineString(sequence(std::move(line)));
        }
        break;
    }
    // A polygon that crosses itself ends as null here, which is how figureValid() recognises it. A
    // line or rectangle shrunk to one pixel is also null, even where a point tolerance makes
    // figureValid() accept it.
    if (result && !result->isValid()) result.reset();
    return result.release();
  }


  // Draws the placed points as an open chain, plus a segment to the mouse while tracking. Closed
  // shapes have to add their last side themselves.
  void RubberBandTool::paintVerticesConnected(QPainter *painter) {
    for (int i = 1; i < m_vertexList.size(); i++) {
      painter->drawLine(m_vertexList[i - 1], m_vertexList[i]);
    }
    if (m_tracking && !m_vertexList.isEmpty()) {
      painter->drawLine(m_vertexList.last(), m_mouseLocation);
    }
  }


  void RubberBandTool::paintRectangle(QPoint upperLeft, QPoint lowerRight, QPainter *painter) {
    paintRectangle(upperLeft, QPoint(lowerRight.x(), upperLeft.y()),
                   QPoint(upperLeft.x(), lowerRight.y()), lowerRight, painter);
  }


  // Takes the corners row by row but draws them around the outline, so the lower right corner is
  // joined before the lower left.
  void RubberBandTool::paintRectangle(QPoint upperLeft, QPoint upperRight, QPoint lowerLeft,
                                      QPoint lowerRight, QPainter *painter) {
    painter->drawLine(upperLeft, upperRight);
    painter->drawLine(upperRight, lowerRight);
    painter->drawLine(lowerRight, lowerLeft);
    painter->drawLine(lowerLeft, upperLeft);
  }


  void RubberBandTool::paintViewport(MdiCubeViewport *vp, QPainter *painter) {
    MdiCubeViewport *current = cubeViewport();
    // Linked viewports show the figure at the same pixel positions as the current one, unless
    // drawing is restricted to the active viewport.
    const bool drawn = vp == current || (!m_drawActiveViewportOnly && current &&
                                         vp->isLinked() && current->isLinked());
    if (!drawn) return;

    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide under any painter
    // transformation.
    const QPen red(QColor(255, 0, 0), 0, Qt::SolidLine);
    const QPen green(QColor(0, 255, 0), 0, Qt::SolidLine);
    painter->setPen(red);
    // Marks a point figure with a diagonal cross reaching 10 pixels each way. It reads the first
    // vertex without a test, so it may be called only after figureIsPoint() has returned true.
    auto cross = [&]() {
      const QPoint c = m_vertexList[0];
      painter->drawLine(c.x() - 10, c.y() - 10, c.x() + 10, c.y() + 10);
      painter->drawLine(c.x() - 10, c.y() + 10, c.x() + 10, c.y() - 10);
    };

    switch (m_mode) {
      case AngleMode:
      case SegmentedLineMode:
        paintVerticesConnected(painter);
        break;
      case CircleMode:
      case EllipseMode:
        if (!m_vertexList.isEmpty()) {
          const QList<QPoint> p = vertices();
          if (p.size() < 2) break;
          const QPoint d = p[1] - p[0];
          // The first point is the centre and the second a corner of the bounding box, so the box
          // is twice their distance. Centre (20, 20) and corner (30, 30) give a 20 by 20 box at
          // (10, 10).
          painter->drawEllipse(QRect(p[0].x() - d.x(), p[0].y() - d.y(), 2 * d.x(), 2 * d.y()));
        }
        break;
      case LineMode:
        // The cross appears only once the button is released; during the drag even a very short
        // line is drawn as a line.
        if (figureIsPoint() && !m_tracking) cross();
        else paintVerticesConnected(painter);
        break;
      case RectangleMode:
        if (m_tracking && !m_vertexList.isEmpty()) {
          paintRectangle(m_vertexList[0], m_mouseLocation, painter);
        }
        else if (!m_tracking) {
          if (figureIsPoint()) {
            cross();
          }
          else if (!m_vertexList.isEmpty()) {
            paintVerticesConnected(painter);
            // The chain through four stored corners gives three sides, and this line adds the
            // fourth.
            painter->drawLine(m_vertexList.first(), m_vertexList.last());
          }
        }
        break;
      case RotatedRectangleMode:
        if (m_vertexList.size() == 2) {
          QPoint c4;
          // Moves m_mouseLocation onto the true corner, so it must run before
          // paintVerticesConnected(), whose segment to the mouse then forms the second side.
          calcRectCorners(m_vertexList[0], m_vertexList[1], m_mouseLocation, c4);
          painter->drawLine(m_mouseLocation, c4);
          painter->drawLine(c4, m_vertexList[0]);
        }
        else if (m_vertexList.size() == 4) {
          painter->drawLine(m_vertexList[0], m_vertexList[3]);
        }
        paintVerticesConnected(painter);
        // Recolours the first side, the one that sets the rectangle's direction. It is drawn after
        // the red outline, which would otherwise cover it.
        if (m_showIndicatorColors) {
          painter->setPen(green);
          if (m_vertexList.size() >= 2) {
            painter->drawLine(m_vertexList[0], m_vertexList[1]);
          }
          else if (m_vertexList.size() == 1) {
            painter->drawLine(m_vertexList[0], m_mouseLocation);
          }
          painter->setPen(red);
        }
        break;
      case PolygonMode:
        paintVerticesConnected(painter);
        // The closing side appears only when the polygon is finished; until then the outline stays
        // open at the mouse.
        if (!m_tracking && !m_vertexList.isEmpty()) {
          painter->drawLine(m_vertexList.first(), m_vertexList.last());
        }
        break;
    }
  }
}
