/*
 * Lays out feature names over one viewport, draws them with their boxes or arrows, and answers
 * clicks on them. The constructor turns the features into positions in the cube, largest first;
 * handleViewChanged() turns those into screen areas, one per position in the same order; painting
 * and clicking then look both lists up by the same index. That order is also the priority: where
 * two areas would overlap, the earlier feature is shown and the later one hidden. The layout holds
 * for one scroll and zoom state, so handleViewChanged() must run after each change of view, or
 * paint() draws nothing.
 */
#include "FeatureNomenclatureTool.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFont>
#include <QFontMetrics>
#include <QLineF>
#include <QMenu>
#include <QPainter>
#include <QPolygon>
#include <QRectF>
#include <QTextOption>

#include "Angle.h"
#include "MdiCubeViewport.h"

namespace Tavi {
  namespace {
    //! A stroke from p, ten pixels long, at the screen angle of the line.
    QPoint headStroke(const QPoint &p, const Angle &direction) {
      // The offset is subtracted, so the stroke runs backwards from p: for direction 0 and p at
      // (100, 50) it ends at (90, 50).
      return QPoint(p.x() - static_cast<int>(10.0 * std::cos(direction.radians())),
                    p.y() - static_cast<int>(10.0 * std::sin(direction.radians())));
    }

    //! The angle of a line on the screen, from the x axis toward y growing downwards.
    Angle screenAngle(const QLineF &line) {
      // QLineF measures counter-clockwise as seen on the screen, hence the sign change. A line
      // straight down has a QLineF angle of 270; -270 has cosine 0 and sine 1, which is down when
      // y grows downwards.
      return Angle(-line.angle(), Angle::Degrees);
    }
  }


  // Holds no features, so layout, painting and clicks find nothing to work on.
  FeatureNomenclatureTool::ViewportFeatureDisplay::ViewportFeatureDisplay()
      : m_viewportCubeRange(QPointF(0, 0), QPointF(0, 0)) {
  }


  // The list is taken by value, so sorting leaves the caller's order alone. The tool is not kept;
  // it is passed in again wherever its settings are needed.
  FeatureNomenclatureTool::ViewportFeatureDisplay::ViewportFeatureDisplay(
      FeatureNomenclatureTool *tool, MdiCubeViewport *sourceViewport,
      QList<FeatureNomenclature::Feature> features, VectorType vectorType)
      : m_sourceViewport(sourceViewport), m_viewportCubeRange(QPointF(0, 0), QPointF(0, 0)) {
    // Stable, so that features of one diameter keep the service's order.
    std::stable_sort(features.begin(), features.end(),
                     FeatureNomenclature::featureDiameterGreaterThan);
    for (const FeatureNomenclature::Feature &feature : features) {
      FeaturePosition position(sourceViewport, feature, vectorType);
      // Features without a valid position in this viewport are dropped for good, so features() can
      // return fewer than were passed in.
      if (position.isValid()) m_featurePositions.append(position);
    }
    handleViewChanged(tool);
  }


  // The copy refers to the same viewport but has its own lists, so reordering one display does not
  // disturb the other.
  FeatureNomenclatureTool::ViewportFeatureDisplay::ViewportFeatureDisplay(
      const ViewportFeatureDisplay &other)
      : m_sourceViewport(other.m_sourceViewport), m_featurePositions(other.m_featurePositions),
        m_featureScreenAreas(other.m_featureScreenAreas),
        m_viewportCubeRange(other.m_viewportCubeRange) {
  }


  FeatureNomenclatureTool::ViewportFeatureDisplay::~ViewportFeatureDisplay() = default;


  FeatureNomenclatureTool::ViewportFeatureDisplay &
  FeatureNomenclatureTool::ViewportFeatureDisplay::operator=(const ViewportFeatureDisplay &other) {
    // The copy is made before anything here changes, so a failure while copying leaves this
    // display as it was, and assigning a display to itself works.
    ViewportFeatureDisplay copy(other);
    swap(copy);
    return *this;
  }


  // Assignment relies on this. A member added to the class must be added here and to the copy
  // constructor, or assigned displays lose it.
  void FeatureNomenclatureTool::ViewportFeatureDisplay::swap(ViewportFeatureDisplay &other) {
    std::swap(m_sourceViewport, other.m_sourceViewport);
    m_featurePositions.swap(other.m_featurePositions);
    m_featureScreenAreas.swap(other.m_featureScreenAreas);
    std::swap(m_viewportCubeRange, other.m_viewportCubeRange);
  }


  MdiCubeViewport *FeatureNomenclatureTool::ViewportFeatureDisplay::sourceViewport() const {
    return m_sourceViewport;
  }


  // Follows the current priority order: by diameter, apart from features centerFeature() has moved
  // to the front.
  QList<FeatureNomenclature::Feature> FeatureNomenclatureTool::ViewportFeatureDisplay::features() {
    QList<FeatureNomenclature::Feature> features;
    for (const FeaturePosition &position : m_featurePositions) {
      features.append(position.feature());
    }
    return features;
  }


  QList<FeatureNomenclatureTool::FeaturePosition>
  FeatureNomenclatureTool::ViewportFeatureDisplay::featurePositions() {
    return m_featurePositions;
  }


  // Entries match featurePositions() by index; a feature that is not shown has a default entry
  // rather than none.
  QList<FeatureNomenclatureTool::FeatureDisplayPosition>
  FeatureNomenclatureTool::ViewportFeatureDisplay::displayPositions() const {
    return m_featureScreenAreas;
  }


  // The cube coordinates under two opposite corners of the drawing area. They change with
  // scrolling, zooming and resizing, which lets paint() tell whether the stored layout still fits.
  QPair<QPointF, QPointF>
  FeatureNomenclatureTool::ViewportFeatureDisplay::viewportCubeRange() const {
    if (!m_sourceViewport) return qMakePair(QPointF(0, 0), QPointF(0, 0));
    const QWidget *drawing = m_sourceViewport->viewport();
    double startSample = 0, startLine = 0, endSample = 0, endLine = 0;
    m_sourceViewport->viewportToCube(1, 1, startSample, startLine);
    m_sourceViewport->viewportToCube(drawing->width(), drawing->height(), endSample, endLine);
    return qMakePair(QPointF(startSample, startLine), QPointF(endSample, endLine));
  }


  // Changes the positions alone. The edge points already laid out stay as they are until
  // handleViewChanged() runs.
  void FeatureNomenclatureTool::ViewportFeatureDisplay::applyExtentType(VectorType vectorType) {
    for (FeaturePosition &position : m_featurePositions) {
      position.applyExtentType(vectorType);
    }
  }


  void FeatureNomenclatureTool::ViewportFeatureDisplay::handleViewChanged(
      FeatureNomenclatureTool *tool) {
    // Cleared before the early return below, so a display without features or viewport keeps no
    // old areas.
    m_featureScreenAreas.clear();
    QFont font;
    font.setPointSize(tool->fontSize());
    const QFontMetrics metrics(font);
    QList<QRect> accepted;
    if (m_featurePositions.isEmpty() || !m_sourceViewport) return;
    MdiCubeViewport *viewport = m_sourceViewport;

    for (const FeaturePosition &position : m_featurePositions) {
      // Added before any test can skip the feature, so the areas stay in step with the positions.
      // It is replaced further down if the feature is shown.
      m_featureScreenAreas.append(FeatureDisplayPosition());
      if (tool->showApprovedOnly() &&
          position.feature().status() != FeatureNomenclature::Approved) {
        continue;
      }

      int x = 0, y = 0;
      viewport->cubeToViewport(position.center().first, position.center().second, x, y);
      const int width = metrics.horizontalAdvance(position.feature().name());
      const int height = metrics.height();
      // Centers the label on the feature, with two spare pixels on either side. For a name 50 wide
      // and 14 high at (200, 100) the area starts at (173, 93) and measures 54 by 14.
      const QRect textArea(x - (width + 4) / 2, y - height / 2, width + 4, height);

      // A label that is partly visible counts as on screen; one wholly outside is skipped and so
      // cannot block others.
      bool onScreen = textArea.left() < viewport->width() && textArea.right() > 0 &&
                      textArea.top() < viewport->height() && textArea.bottom() > 0;
      QRect displayArea = textArea;
      QList<QPoint> edgePoints;

      if (onScreen && tool->vectorType() != None) {
        for (const QPair<double, double> &edge : position.edges()) {
          int edgeX = 0, edgeY = 0;
          viewport->cubeToViewport(edge.first, edge.second, edgeX, edgeY);
          edgePoints.append(QPoint(edgeX, edgeY));
        }

        if (tool->vectorType() != Box) {
          for (const QPoint &p : edgePoints) {
            // Adds a 6 by 6 pixel square around each arrow tip, so the area reserved is the
            // rectangle around label and arrows together. A tip at (300, 100) adds 297 to 302
            // across and 97 to 102 down.
            displayArea |= QRect(QPoint(p.x() - 3, p.y() - 3), QPoint(p.x() + 2, p.y() + 2));
          }
        }
        else if (edgePoints.size() == 4) {
          // The box counts only when the whole label lies inside it.
          const QPolygon box(edgePoints.toVector());
          // If the label sticks out, the display area stays equal to the text area, which paint()
          // takes as the sign to draw the name without its box.
          if (box.intersected(QPolygon(textArea, false)) == QPolygon(textArea, true)) {
            displayArea = box.boundingRect();
          }
        }
      }

      // Compared with areas already accepted, not with hidden features, so a hidden one takes no
      // room from those after it.
      if (onScreen) {
        for (const QRect &other : accepted) {
          if (displayArea.intersects(other)) {
            onScreen = false;
            break;
          }
        }
      }
      if (onScreen) {
        accepted.append(displayArea);
        m_featureScreenAreas.last() = FeatureDisplayPosition(textArea, displayArea, edgePoints);
      }
    }
    // Records the view this layout was made for; paint() compares against it.
    m_viewportCubeRange = viewportCubeRange();
  }


  // Sets neither font nor pen. The caller's painter has to use the font size that
  // handleViewChanged() measured with, or names will not fit their areas.
  void FeatureNomenclatureTool::ViewportFeatureDisplay::paint(QPainter *painter,
                                                              bool showVectors,
                                                              VectorType vectorType,
                                                              bool) const {
    if (!m_sourceViewport) return;
    const QPair<QPointF, QPointF> range = viewportCubeRange();
    const double tolerance = 1e-12;
    // The view has moved since the layout, so the stored screen positions would put names in the
    // wrong places. Nothing is drawn until the layout is redone.
    if (std::fabs(range.first.x() - m_viewportCubeRange.first.x()) > tolerance ||
        std::fabs(range.first.y() - m_viewportCubeRange.first.y()) > tolerance ||
        std::fabs(range.second.x() - m_viewportCubeRange.second.x()) > tolerance ||
        std::fabs(range.second.y() - m_viewportCubeRange.second.y()) > tolerance) {
      return;
    }

    const int count = std::min(m_featurePositions.size(), m_featureScreenAreas.size());
    for (int i = 0; i < count; i++) {
      const QRect textArea = m_featureScreenAreas[i].textArea();
      const QRect displayArea = m_featureScreenAreas[i].displayArea();

      // Equal areas mean that no box or arrow extends beyond the label, so there is nothing to add
      // to the name.
      if (showVectors && !displayArea.isNull() && displayArea != textArea) {
        const QList<QPoint> edgePoints = m_featureScreenAreas[i].edgePoints();
        if (vectorType == Box) {
          if (edgePoints.size() == 4) {
            painter->drawPolygon(QPolygon(edgePoints.toVector()), Qt::OddEvenFill);
          }
        }
        else {
          paintArrows(painter, textArea, edgePoints);
        }
      }

      // A null area marks a feature the layout left out.
      if (!textArea.isNull()) {
        painter->drawText(
            QRectF(textArea.left(), textArea.top(), textArea.width(), textArea.height()),
            m_featurePositions[i].feature().name(), QTextOption());
      }
    }
  }


  // Each arrow points from the label to an edge point. It starts where the line from the label's
  // center crosses a frame two pixels outside the text, so the shaft does not run through the
  // name.
  void FeatureNomenclatureTool::ViewportFeatureDisplay::paintArrows(
      QPainter *painter, const QRect &textArea, const QList<QPoint> &edgePoints) const {
    const int left = textArea.left(), top = textArea.top();
    const int right = textArea.right(), bottom = textArea.bottom();
    const QLineF topLine(left - 2, top - 2, right + 2, top - 2);
    const QLineF rightLine(right + 2, top - 2, right + 2, bottom + 2);
    const QLineF bottomLine(left - 2, bottom + 2, right + 2, bottom + 2);
    const QLineF leftLine(left - 2, top - 2, left - 2, bottom + 2);
    const QPoint center((left + right) / 2, (top + bottom) / 2);

    QList<QPair<QPoint, QPoint>> arrows;
    for (const QPoint &p : edgePoints) {
      // (0, 0) stands for "no start found" in the test below. An edge point within the label's
      // bounds keeps it and gets no arrow.
      QPoint start(0, 0);
      const QLineF toEdge(center, p);
      QPointF crossing;
      // A side is tried when the edge point lies beyond it. A point off a corner passes two of
      // these tests, but the bounded intersection picks the side the line really crosses.
      if (p.y() < top && toEdge.intersects(topLine, &crossing) == QLineF::BoundedIntersection) {
        start = crossing.toPoint();
      }
      if (p.x() > right &&
          toEdge.intersects(rightLine, &crossing) == QLineF::BoundedIntersection) {
        start = crossing.toPoint();
      }
      if (p.y() > bottom &&
          toEdge.intersects(bottomLine, &crossing) == QLineF::BoundedIntersection) {
        start = crossing.toPoint();
      }
      if (p.x() < left &&
          toEdge.intersects(leftLine, &crossing) == QLineF::BoundedIntersection) {
        start = crossing.toPoint();
      }
      // Ten pixels is the length of the head strokes, so a shaft no longer than its own head is
      // left out.
      if (start != QPoint(0, 0) && QLineF(start, p).length() > 10) {
        arrows.append(qMakePair(start, p));
      }
    }

    const Angle halfHead(30.0, Angle::Degrees);
    for (const QPair<QPoint, QPoint> &arrow : arrows) {
      const QPoint &s = arrow.first;
      const QPoint &p = arrow.second;
      const QPoint d = p - s;
      painter->drawLine(s, p);

      // The shaft turned by a quarter gives the direction of the bar across the tip, 20 pixels
      // long. For a shaft running right to (100, 50), the bar goes from (100, 40) to (100, 60).
      const Angle normal = screenAngle(QLineF(0, 0, d.y(), -d.x()));
      const double nx = std::cos(normal.radians()), ny = std::sin(normal.radians());
      painter->drawLine(QPoint(static_cast<int>(p.x() + 10 * nx), static_cast<int>(p.y() + 10 * ny)),
                        QPoint(static_cast<int>(p.x() - 10 * nx), static_cast<int>(p.y() - 10 * ny)));

      // The head's two strokes run back from the tip, 30 degrees to either side of the shaft.
      const Angle direction = screenAngle(QLineF(s, p));
      painter->drawLine(p, headStroke(p, direction - halfHead));
      painter->drawLine(p, headStroke(p, direction + halfHead));
    }
  }


  void FeatureNomenclatureTool::ViewportFeatureDisplay::handleMouseClicked(
      FeatureNomenclatureTool *tool, QPoint mouseClickPos, Qt::MouseButton mouseButton) {
    const int count = std::min(m_featurePositions.size(), m_featureScreenAreas.size());
    int clicked = -1;
    for (int i = 0; i < count && clicked < 0; i++) {
      // The whole display area answers, so a click inside a box or between the arrows counts as
      // well as one on the name. Hidden features have empty areas, which contain no point.
      if (m_featureScreenAreas[i].displayArea().contains(mouseClickPos)) clicked = i;
    }
    if (clicked < 0 || !m_sourceViewport) return;
    // Shown display areas never overlap, so one feature at most answers.
    const FeatureNomenclature::Feature feature = m_featurePositions[clicked].feature();

    if (mouseButton == Qt::LeftButton) {
      tool->showFeatureDetails(feature);
    }
    else if (mouseButton == Qt::RightButton) {
      // The menu's event loop may take this display and its viewport away,
      // so only copies and guarded pointers are used once it returns.
      QPointer<MdiCubeViewport> viewport = m_sourceViewport;
      QPointer<FeatureNomenclatureTool> guardedTool = tool;
      QMenu menu;
      QAction *title = menu.addAction(feature.displayName());
      title->setEnabled(false);
      menu.addSeparator();
      QAction *details = menu.addAction("Details...");
      QAction *website = menu.addAction("Website...");
      menu.addSeparator();
      QAction *center = menu.addAction("Center on Feature");
      QAction *copyUrl = menu.addAction("Copy Website URL");

      // The second argument places the "Details..." entry at this point, 20 pixels below the
      // click, instead of the menu's top.
      const QPoint at = viewport->viewport()->mapToGlobal(mouseClickPos) + QPoint(0, 20);
      QAction *chosen = menu.exec(at, details);
      // exec() returns null when the menu is dismissed without a choice.
      if (!guardedTool || !chosen) return;
      if (chosen == details) {
        guardedTool->showFeatureDetails(feature);
      }
      else if (chosen == website) {
        guardedTool->showFeatureWebsite(feature);
      }
      else if (chosen == center) {
        // The viewport is tested again because it may have closed while the menu was open.
        if (viewport) guardedTool->centerOnFeature(viewport, feature);
      }
      else if (chosen == copyUrl) {
        QApplication::clipboard()->setText(feature.referenceUrl().toString());
      }
    }
  }


  // Finds the feature by its display name; if several share it, the first in priority order is
  // taken. An unknown name changes nothing.
  void FeatureNomenclatureTool::ViewportFeatureDisplay::centerFeature(
      FeatureNomenclature::Feature feature) {
    const QString name = feature.displayName();
    int found = -1;
    for (int i = 0; i < m_featurePositions.size() && found < 0; i++) {
      if (m_featurePositions[i].feature().displayName() == name) found = i;
    }
    if (found < 0 || !m_sourceViewport) return;

    // At the front the feature gets first claim on space in the next layout, so no other label can
    // push it out. Its screen area must move along, or names and areas would pair up wrongly until
    // then.
    m_featurePositions.move(found, 0);
    if (found < m_featureScreenAreas.size()) m_featureScreenAreas.move(found, 0);

    const QPair<double, double> center = m_featurePositions.first().center();
    MdiCubeViewport *viewport = m_sourceViewport;
    // Passing the current scale back keeps the zoom and changes just the center.
    viewport->setScale(viewport->scale(), center.first, center.second);
    viewport->viewport()->update();
  }
}
