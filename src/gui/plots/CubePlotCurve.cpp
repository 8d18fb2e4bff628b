/*
 * Keeps two parallel lists beside the plotted data, file names in m_sourceCube and outlines in
 * m_pointsList, where one index stands for one source. addSource() extends both, paint() finds a
 * viewport's outline by its cube's file name, and toByteArray() and the constructor from bytes
 * carry both through drags and the clipboard. Mouse events of the legend widget arrive through the
 * event filter; a cut, a delete or a drag that ends as a move leads to removeCurve().
 */
#include "CubePlotCurve.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFileInfo>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <qwt_plot.h>

#include "Cube.h"
#include "CubePlotCurveConfigureDialog.h"
#include "CubeViewport.h"
#include "FileName.h"
#include "PlotCurveBytes.h"

namespace Tavi {
  const char *const CubePlotCurve::MimeType = "application/tavi3-plot-curve";


  CubePlotCurve::CubePlotCurve(Units xUnits, Units yUnits)
      : QObject(), PlotCurve(xUnits, yUnits), m_renameAutomatically(true) {
  }


  CubePlotCurve::CubePlotCurve(const QByteArray &bytes)
      : QObject(), PlotCurve(NoUnits, NoUnits), m_renameAutomatically(true) {
    // Mirrors toByteArray(): the PlotCurve part comes first, and what fromByteArray() returns is
    // read on as header, names and outlines. A change of order or type in one place needs the same
    // change in the other.
    PlotCurveBytes::Reader reader(fromByteArray(bytes));
    reader.header("PLOT_TOOL_CURVE_V1");

    // Each name takes at least its 4-byte length, each list its 4-byte count.
    const qint32 names = reader.count(4);
    for (qint32 i = 0; i < names; i++) m_sourceCube.append(reader.text());

    const qint32 lists = reader.count(4);
    for (qint32 i = 0; i < lists; i++) {
      QList<QPointF> vertices;
      const qint32 count = reader.count(16);
      for (qint32 j = 0; j < count; j++) {
        const double sample = reader.real();
        const double line = reader.real();
        vertices.append(QPointF(sample, line));
      }
      m_pointsList.append(vertices);
    }
  }


  CubePlotCurve::~CubePlotCurve() {
  }


  QByteArray CubePlotCurve::toByteArray() const {
    PlotCurveBytes::Writer writer;
    writer.raw("PLOT_TOOL_CURVE_V1");
    writer.integer(m_sourceCube.size());
    for (const QString &name : m_sourceCube) writer.text(name);
    writer.integer(m_pointsList.size());
    for (const QList<QPointF> &vertices : m_pointsList) {
      writer.integer(vertices.size());
      for (const QPointF &vertex : vertices) {
        writer.real(vertex.x());
        writer.real(vertex.y());
      }
    }
    return PlotCurve::toByteArray() + writer.bytes();
  }


  QMimeData *CubePlotCurve::createMimeData() const {
    QMimeData *data = new QMimeData();
    data->setData(MimeType, toByteArray());
    return data;
  }


  QWidget *CubePlotCurve::legendItem() const {
    return m_legendItem;
  }


  void CubePlotCurve::setLegendItem(QWidget *widget) {
    if (m_legendItem == widget) return;
    // The old widget may live on, and clicks on it must no longer act on this curve.
    if (m_legendItem) m_legendItem->removeEventFilter(this);
    m_legendItem = widget;
    if (widget) widget->installEventFilter(this);
  }


  void CubePlotCurve::enableAutoRenaming(bool enable) {
    m_renameAutomatically = enable;
  }


  void CubePlotCurve::addSource(CubeViewport *viewport, QList<QPoint> screenVertices, int band) {
    if (!viewport || !viewport->cube()) return;
    const QString fileName = viewport->cube()->fileName();
    m_sourceCube.append(fileName);

    if (m_renameAutomatically) {
      // The title "Spectrum", the file m01.cal.cub and band 3 give "Spectrum - m01+3"; band -1
      // leaves out the "+3". A further source is appended to the title reached so far.
      QString name = title().text() + " - " + QFileInfo(fileName).fileName().section('.', 0, 0);
      if (band != -1) name += "+" + QString::number(band);
      setTitle(name);
    }

    // Outlines are kept in cube coordinates, not screen ones, so that paint() can place them
    // correctly after the viewport has zoomed or scrolled.
    QList<QPointF> vertices;
    for (const QPoint &vertex : screenVertices) {
      double sample, line;
      viewport->viewportToCube(vertex.x(), vertex.y(), sample, line);
      vertices.append(QPointF(sample, line));
    }
    m_pointsList.append(vertices);
    emit needsRepaint();
  }


  void CubePlotCurve::setSource(CubeViewport *viewport, QList<QPoint> screenVertices, int band) {
    clearSource();
    addSource(viewport, screenVertices, band);
  }


  void CubePlotCurve::setSource(QList<CubeViewport *> viewports,
                                QList<QList<QPoint>> screenVertices, QList<int> bands) {
    for (int i = 0; i < viewports.size() && i < screenVertices.size() && i < bands.size(); i++) {
      addSource(viewports[i], screenVertices[i], bands[i]);
    }
  }


  void CubePlotCurve::clearSource() {
    // The first call only records the title; later ones restore it if sources were present and
    // renaming is on. Through setSource() the title "A" thus becomes "A - x" and next "A - y", not
    // "A - x - y".
    if (m_originalName.isEmpty()) {
      m_originalName = title().text();
    }
    else if (!m_sourceCube.isEmpty() && m_renameAutomatically) {
      setTitle(m_originalName);
    }
    m_sourceCube.clear();
    m_pointsList.clear();
  }


  void CubePlotCurve::copySource(const CubePlotCurve &other) {
    m_sourceCube = other.m_sourceCube;
    m_pointsList = other.m_pointsList;
    emit needsRepaint();
  }


  QStringList CubePlotCurve::sourceCube() const {
    return m_sourceCube;
  }


  QList<QList<QPointF>> CubePlotCurve::sourceVertices() const {
    return m_pointsList;
  }


  void CubePlotCurve::paint(CubeViewport *viewport, QPainter *painter) {
    if (!viewport || !viewport->cube()) return;
    const int index = m_sourceCube.indexOf(viewport->cube()->fileName());
    // Pasted bytes may name more sources than they give outlines: such a
    // source has no outline to draw.
    if (index < 0 || index >= m_pointsList.size()) return;
    const QList<QPointF> &vertices = m_pointsList[index];

    const QPen linePen = pen();
    QPen outline(linePen.color());
    outline.setWidth(linePen.width());
    // A curve drawn without a line still gets a visible outline, because a QPen made from a colour
    // alone is solid.
    if (linePen.style() != Qt::NoPen) outline.setStyle(linePen.style());
    painter->setPen(outline);

    const int n = vertices.size();
    for (int k = 0; k < n; k++) {
      const QPointF &from = vertices[k];
      // The modulus closes the figure: with n = 4, k = 3 joins vertex 3 to vertex 0. With n = 0
      // the loop body never runs, so there is no division by zero.
      const QPointF &to = vertices[(k + 1) % n];
      int x1, y1, x2, y2;
      viewport->cubeToViewport(from.x(), from.y(), x1, y1);
      viewport->cubeToViewport(to.x(), to.y(), x2, y2);
      painter->drawLine(x1, y1, x2, y2);
    }
  }


  bool CubePlotCurve::eventFilter(QObject *, QEvent *event) {
    // Presses, releases and double clicks end here, so the legend widget does not handle them as
    // well; all other events, such as painting, pass through to it.
    switch (event->type()) {
      case QEvent::MouseButtonPress:
        mousePressEvent(static_cast<QMouseEvent *>(event));
        return true;
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
        return true;
      default:
        return false;
    }
  }


  CubePlotCurve::Interaction &CubePlotCurve::interaction() {
    // One set of hooks serves all curves, and a replaced hook stays in force until it is reset.
    static Interaction hooks;
    return hooks;
  }


  void CubePlotCurve::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
      QWidget *source = m_legendItem ? m_legendItem->parentWidget() : nullptr;
      // Where the legend entry has a parent widget, the drag belongs to that and not to the curve,
      // so deleting the curve does not delete the drag.
      QDrag *drag = new QDrag(source ? static_cast<QObject *>(source)
                                     : static_cast<QObject *>(this));
      drag->setMimeData(createMimeData());
      if (m_legendItem) drag->setPixmap(m_legendItem->grab());
      drag->setHotSpot(QPoint(0, 0));
      const Qt::DropAction result =
          interaction().drag ? interaction().drag(drag)
                             : drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
      if (result == Qt::MoveAction) removeCurve();
    }
    else if (event->button() == Qt::RightButton) {
      QMenu menu;
      QAction *cut = menu.addAction(QIcon::fromTheme("edit-cut"), "Cut");
      QAction *copy = menu.addAction(QIcon::fromTheme("edit-copy"), "Copy");
      menu.addSeparator();
      QAction *remove = menu.addAction(QIcon::fromTheme("edit-delete"), "Delete");
      menu.addSeparator();
      QAction *configure = menu.addAction(
          QIcon(FileName("$base/icons/plot_configure.png").expanded()), "Configure...");

      QWidget *origin = m_legendItem ? m_legendItem.data() : nullptr;
      const QPoint global = origin ? origin->mapToGlobal(event->pos()) : event->globalPos();
      // A dismissed menu gives null, which matches none of the actions, so nothing happens.
      QAction *chosen = interaction().menu ? interaction().menu(&menu, global)
                                           : menu.exec(global);
      if (chosen == cut) {
        // The bytes must be taken before removeCurve(), which changes the colour; taken afterwards
        // they would come from the altered curve.
        QApplication::clipboard()->setMimeData(createMimeData());
        removeCurve();
      }
      else if (chosen == copy) {
        QApplication::clipboard()->setMimeData(createMimeData());
      }
      else if (chosen == remove) {
        removeCurve();
      }
      else if (chosen == configure) {
        if (interaction().configure) {
          interaction().configure(this);
        }
        else {
          CubePlotCurveConfigureDialog dialog(this, nullptr);
          dialog.exec();
        }
        emit needsRepaint();
      }
    }
  }


  void CubePlotCurve::removeCurve() {
    setColor(QColor(255, 255, 255, 0));
    emit needsRepaint();
    // The curve is usually still inside its own mouse handling here, so deleting it at once would
    // destroy the object under the running calls. Queued connections put both the deletion and the
    // replot off to the event loop, and a curve attached to no plot has nothing to redraw.
    connect(this, &CubePlotCurve::removing, this, &QObject::deleteLater, Qt::QueuedConnection);
    if (QwtPlot *owner = plot()) {
      connect(this, &CubePlotCurve::removing, owner, &QwtPlot::replot, Qt::QueuedConnection);
    }
    emit removing();
  }
}
