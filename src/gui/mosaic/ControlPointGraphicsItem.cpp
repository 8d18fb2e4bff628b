/*
 * Draws a control point's mark and its movement arrow in the footprint scene, with sizes worked
 * out from the view's current zoom. The constructor fixes the colour and the tool tip from the
 * point's state at that moment, while the arrow's colour is worked out at each paint. calcRect()
 * joins the crosshair, the arrow origin and the arrow head into the item's rectangle, and paint()
 * draws only when the stored rectangle agrees with it. After setArrowSettings() the caller has to
 * set the rectangle again, because a head that appears can reach outside the old one.
 */
#include "ControlPointGraphicsItem.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <QAction>
#include <QGraphicsSceneContextMenuEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QStringBuilder>

#include "ControlMeasure.h"
#include "ControlPoint.h"
#include "FileName.h"
#include "IString.h"
#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"
#include "SerialNumberList.h"
#include "SpecialPixel.h"
#include "Statistics.h"

namespace Tavi {
  namespace {
    //! Equal when the difference is at most 1e-12 of the smaller magnitude (so 0 equals only 0).
    bool tolerantlyEqual(double a, double b) {
      // For 1000 the tolerance is 1e-9, so 1000 and 1000.0000000001 count as equal, while 1000 and
      // 1000.00001 do not.
      return std::fabs(a - b) <= 1e-12 * std::min(std::fabs(a), std::fabs(b));
    }

    bool sameRect(const QRectF &a, const QRectF &b) {
      return tolerantlyEqual(a.x(), b.x()) && tolerantlyEqual(a.y(), b.y()) &&
             tolerantlyEqual(a.width(), b.width()) && tolerantlyEqual(a.height(), b.height());
    }

    // The order of the tests is the precedence: a point both ignored and edit locked is red, and
    // the type counts only for a point that is neither.
    QColor stateColor(const ControlPoint *point) {
      if (point->IsIgnored()) return Qt::red;
      if (point->IsEditLocked()) return Qt::magenta;
      switch (point->GetType()) {
        case ControlPoint::Fixed:
          return Qt::green;
        case ControlPoint::Constrained:
          return Qt::darkGreen;
        default:
          return Qt::blue;
      }
    }

    QString yesNo(bool value) {
      return value ? QStringLiteral("Yes") : QStringLiteral("No");
    }
  }

  // The arrow starts switched off, so the first rectangle holds no arrow head. The members have to
  // be set before calcRect() and makeToolTip() run, as both read them.
  ControlPointGraphicsItem::ControlPointGraphicsItem(QPointF position, QPointF arrowOrigin,
                                                     ControlPoint *point,
                                                     SerialNumberList *serialNumbers,
                                                     MosaicSceneWidget *sceneWidget,
                                                     QGraphicsItem *parent)
      : QGraphicsRectItem(nullptr), m_position(position), m_arrowOrigin(arrowOrigin),
        m_sceneWidget(sceneWidget), m_controlPoint(point), m_arrowsShown(false),
        m_colorByMeasureCount(false), m_colorByResidual(false), m_brightestMeasureCount(-1),
        m_brightestResidual(Null) {
    setZValue(DBL_MAX);
    // One device pixel whatever the zoom: scene units are metres.
    QPen pen(stateColor(point));
    pen.setCosmetic(true);
    setPen(pen);
    setBrush(Qt::NoBrush);
    setToolTip(makeToolTip(serialNumbers));
    setRect(calcRect());
    // Joined last, so that none of the settings above reaches the scene's index one by one.
    setParentItem(parent);
  }

  ControlPointGraphicsItem::~ControlPointGraphicsItem() = default;

  void ControlPointGraphicsItem::setArrowSettings(bool shown, bool colorByMeasureCount,
                                                  int brightestMeasureCount, bool colorByResidual,
                                                  double brightestResidual) {
    m_arrowsShown = shown;
    m_colorByMeasureCount = colorByMeasureCount;
    m_brightestMeasureCount = brightestMeasureCount;
    m_colorByResidual = colorByResidual;
    m_brightestResidual = brightestResidual;
  }

  // A true result also guarantees that origin and position differ, which calcArrowHead() relies on
  // when it divides by the distance between them.
  bool ControlPointGraphicsItem::hasMovement() const {
    return !m_arrowOrigin.isNull() && (std::fabs(m_arrowOrigin.x() - m_position.x()) > 1e-12 ||
                                       std::fabs(m_arrowOrigin.y() - m_position.y()) > 1e-12);
  }

  QRectF ControlPointGraphicsItem::calcCrosshairRect() const {
    if (m_position.isNull() || !m_sceneWidget) {
      return QRectF(0, 0, 0, 0);
    }
    QGraphicsView *view = m_sceneWidget->getView();
    const QPoint p = view->mapFromScene(m_position);
    // Both corners of a QRect are inclusive: a position at pixel 100 gives 94 to 105, which is 12
    // pixels. Mapped back to the scene, the rectangle's centre is the position rounded to a whole
    // pixel.
    const QRect onScreen(QPoint(p.x() - 6, p.y() - 6), QPoint(p.x() + 5, p.y() + 5));
    return view->mapToScene(onScreen).boundingRect();
  }

  QRectF ControlPointGraphicsItem::calcRect() const {
    QRectF result = calcCrosshairRect();
    // An item without a position has an empty crosshair and must stay empty, so the origin may not
    // stretch it. The origin counts even while arrows are hidden.
    if (!m_arrowOrigin.isNull() && result.width() > 0 && result.height() > 0) {
      if (m_arrowOrigin.x() < result.left()) {
        result.setLeft(m_arrowOrigin.x());
      }
      else if (m_arrowOrigin.x() > result.right()) {
        result.setRight(m_arrowOrigin.x());
      }
      if (m_arrowOrigin.y() < result.top()) {
        result.setTop(m_arrowOrigin.y());
      }
      else if (m_arrowOrigin.y() > result.bottom()) {
        result.setBottom(m_arrowOrigin.y());
      }
    }
    // The head needs its own union: its base corners lie to either side of the shaft, and behind
    // the origin when the arrow is shorter than the head.
    const QPolygonF head = calcArrowHead();
    if (head.size() > 2) {
      result = result.united(head.boundingRect());
    }
    return result;
  }

  QPolygonF ControlPointGraphicsItem::calcArrowHead() const {
    if (!m_arrowsShown || !hasMovement()) {
      return QPolygonF();
    }
    const QRectF cross = calcCrosshairRect();
    // Despite its name this is the width of the head's base. With a crosshair 12 units wide it is
    // 9.6; the base then lies 9.6 / tan(30°), about 16.6 units, back from the position, and each
    // corner 4.8 units from the shaft.
    const double headLength = cross.width() * 4.0 / 5.0;
    const QPointF direction = m_position - m_arrowOrigin;
    const double length = std::hypot(direction.x(), direction.y());
    // The angle and its tangent in single precision, as the head has always been drawn.
    const double tangent = double(std::tan(0.5235988f));
    const QPointF base = m_position - direction * headLength / (tangent * length);
    // Swapping the components and negating one turns the direction by 90 degrees, so the corners
    // lie square to the shaft. Dividing by the length makes the offset independent of how far the
    // point moved.
    const QPointF halfWidth = QPointF(-direction.y(), direction.x()) * headLength / (2.0 * length);
    QPolygonF head;
    head << base + halfWidth << cross.center() << base - halfWidth;
    return head;
  }

  // Colouring by measure count wins when both modes are on. With neither, the arrow is black.
  QColor ControlPointGraphicsItem::arrowColor() const {
    if (m_colorByMeasureCount) {
      // The initial -1, or a setting of 0, becomes 1, so a point with no counted measures stays
      // black. With a setting of 3, two measures give black and three give green.
      const int needed = std::max(m_brightestMeasureCount, 1);
      return m_controlPoint->getMeasures(true).count() >= needed ? Qt::green : Qt::black;
    }
    if (m_colorByResidual) {
      // A special pixel value means no usable threshold and is taken as 0.
      const double threshold = IsSpecial(m_brightestResidual) ? 0.0 : m_brightestResidual;
      Statistics residuals;
      for (const ControlMeasure *measure : m_controlPoint->getMeasures(true)) {
        residuals.AddData(measure->GetResidualMagnitude());
      }
      // The largest residual decides, not the average: with a threshold of 2.5, a maximum of 2.5
      // is red and 2.4 is black. A Null average keeps the arrow black whatever the maximum.
      return residuals.Average() != Null && residuals.Maximum() >= threshold ? Qt::red : Qt::black;
    }
    return Qt::black;
  }

  void ControlPointGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *,
                                       QWidget *) {
    const QRectF full = calcRect();
    const QRectF cross = calcCrosshairRect();
    if (cross.width() == 0 && cross.height() == 0) {
      return;
    }
    // The comparison is tolerant so that rounding in the view's mapping doesn't count as a zoom
    // change, which would skip the drawing again.
    if (!sameRect(rect(), full)) {
      // The view's scale changed since the rectangle was set; the new one repaints.
      setRect(full);
      return;
    }
    painter->setPen(pen());
    painter->setBrush(brush());
    const QPointF centre = cross.center();
    painter->drawLine(QPointF(cross.left(), centre.y()), QPointF(cross.right(), centre.y()));
    painter->drawLine(QPointF(centre.x(), cross.top()), QPointF(centre.x(), cross.bottom()));

    if (!m_arrowsShown || !hasMovement()) {
      return;
    }
    const QColor color = arrowColor();
    QPen arrowPen(color);
    arrowPen.setCosmetic(true);
    painter->setPen(arrowPen);
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    painter->drawLine(m_arrowOrigin, m_position);
    painter->drawPolygon(calcArrowHead(), Qt::OddEvenFill);
  }

  void ControlPointGraphicsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event) {
    QMenu menu;
    QAction *title = menu.addAction(m_controlPoint->GetId());
    title->setEnabled(false);
    menu.addSeparator();
    QAction *info = menu.addAction("Show Point Info");
    // Dismissing the menu returns null, which matches no action, and the disabled title can't be
    // chosen. The box shows the tool tip stored in the item rather than building the text anew.
    if (menu.exec(event->screenPos()) == info) {
      QMessageBox::information(m_sceneWidget, "Control Point Information", toolTip(),
                               QMessageBox::Ok);
    }
  }

  QString ControlPointGraphicsItem::makeToolTip(SerialNumberList *serialNumbers) const {
    // Built with QStringBuilder: one allocation per part instead of one per piece.
    const ControlPoint *point = m_controlPoint;
    QString result = QStringLiteral("<div>Point ID: ") % point->GetId() %
                     QStringLiteral("<br />Point Type: ") % point->GetPointTypeString() %
                     QStringLiteral("<br />Number of Measures: ") %
                     QString::number(point->GetNumMeasures()) % QStringLiteral("<br />Ignored: ") %
                     yesNo(point->IsIgnored()) % QStringLiteral("<br />Edit Locked: ") %
                     yesNo(point->IsEditLocked()) % QStringLiteral("<br />");

    const QList<QString> serials = point->getCubeSerialNumbers();
    if (serialNumbers) {
      for (int i = 0; i < serials.count(); i++) {
        const QString &serial = serials[i];
        if (i > 0) {
          result += QStringLiteral("<br />");
        }
        // A serial number that the list doesn't know is shown bare; a known one reads like "a.cub
        // (serial)".
        if (serialNumbers->size() > 0 && serialNumbers->hasSerialNumber(serial)) {
          result += FileName(serialNumbers->fileName(serial)).name() % QStringLiteral(" (") % serial %
                    QStringLiteral(")");
        }
        else {
          result += serial;
        }
        // A measure whose residual is Null gets no residual note, so a missing value isn't shown
        // as a number.
        const double residual = point->GetMeasure(serial)->GetResidualMagnitude();
        if (residual != Null) {
          result += QStringLiteral(" [residual: <font color='red'>") % toString(residual) %
                    QStringLiteral("</font>]");
        }
      }
    }
    else {
      result += QStringList(serials).join("\n");
    }
    return result % QStringLiteral("</div>");
  }
}
