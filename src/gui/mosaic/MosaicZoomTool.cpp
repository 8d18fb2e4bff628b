#include "MosaicZoomTool.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QToolButton>

#include "MosaicGraphicsView.h"
#include "MosaicSceneWidget.h"

namespace Tavi {
  namespace {
    //! No zoom shows less than this many metres across the view's smaller side.
    const double SmallestSpan = 1.0;
    //! Nor more than this many across its larger side.
    const double LargestSpan = 1e10;
  }

  MosaicZoomTool::MosaicZoomTool(MosaicSceneWidget *scene)
      : MosaicTool(scene), m_scaleBox(nullptr), m_screenResolution(0), m_shownResolution(0) {
    m_zoomInAction = viewAction(
        "viewmag+.png", "Zoom In", "Zoom in on the mosaic scene", Qt::Key_Plus, SLOT(zoomIn2X()),
        "<b>Function:</b> Zoom in 2X at the center of the active viewport       "
        "<p><b>Shortcut:</b>  +</p>       <p><b>Mouse:</b>  LeftButton zooms in 2X under pointer</p>"
        "       <p><b>Modifiers:</b>  Shortcuts and mouse clicks can be augmented       using the "
        "Ctrl or Alt key for 4X and 8X zooms, respectively</p>       <p><b>Hint:</b>  Left click "
        "and drag for a local zoom which scales data       in the marquee to the view</p>");
    // The zoom-out help names "+" as its shortcut; kept as written.
    m_zoomOutAction = viewAction(
        "viewmag-.png", "Zoom Out", "Zoom out on the mosaic scene", Qt::Key_Minus,
        SLOT(zoomOut2X()),
        "<b>Function:</b> Zoom out 2X at the center of the view       <p><b>Shortcut:</b>  +</p>"
        "       <p><b>Mouse:</b>  RightButton zooms out 2X under pointer</p>       <p><b>Modifiers:"
        "</b>  Shortcuts and mouse clicks can be augmented       using the Ctrl or Alt key for 4X "
        "and 8X zooms, respectively</p>       <p><b>Hint:</b>  Left click and drag for a local "
        "zoom which scales data       in the marquee to the view</p>");
    m_zoomFitAction = viewAction(
        "viewmagfit.png", "Fit in View",
        "Zoom to where all of the cubes are visible in the mosaic scene", Qt::Key_Asterisk,
        SLOT(zoomFit()),
        "<b>Function:</b> Fit the entire mosaic inside the view.       <p><b>Shortcut:</b> *</p>"
        "       <p><b>Hint:</b>  Many shortcuts for the zoom tool and other tools       are easily "
        "available on the numeric keypad </p>");
  }

  MosaicZoomTool::~MosaicZoomTool() = default;

  QAction *MosaicZoomTool::viewAction(const QString &icon, const QString &text,
                                      const QString &toolTip, const QKeySequence &shortcut,
                                      const char *slot, const QString &whatsThis) {
    QAction *action = new QAction(this);
    action->setIcon(getIcon(icon));
    action->setText(text);
    action->setToolTip(toolTip);
    action->setShortcut(shortcut);
    action->setWhatsThis(whatsThis);
    connect(action, SIGNAL(triggered()), this, slot);
    return action;
  }

  QList<QAction *> MosaicZoomTool::getViewActions() {
    return {m_zoomInAction, m_zoomOutAction, m_zoomFitAction};
  }

  QAction *MosaicZoomTool::getPrimaryAction() {
    QAction *action = new QAction(this);
    action->setIcon(getIcon("viewmag.png"));
    action->setToolTip("Zoom (z)");
    action->setShortcut(Qt::Key_Z);
    action->setWhatsThis(
        "<b>Function:</b>  Zoom in or out of the current cube.<br><br>This tool gives you a "
        "<b>click</b> to zoom by 2X and center on the point you clicked on, a <b>right-click</b> to "
        "zoom out by 2X and center on the point you clicked on, a <b>click and drag</b> box to best "
        "fit the given area into the visible screen, a <b>right-click and drag</b> box to zoom out "
        "and center on the center (smaller box means zoom out more), and disables context menus on "
        "the mosaic scene.<p><b>Shortcut:</b>  z</p> ");
    return action;
  }

  QWidget *MosaicZoomTool::getToolBarWidget() {
    QWidget *widget = new QWidget;
    QHBoxLayout *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    for (QAction *action : getViewActions()) {
      QToolButton *button = new QToolButton;
      button->setAutoRaise(true);
      button->setDefaultAction(action);
      button->setIconSize(QSize(22, 22));
      layout->addWidget(button);
    }
    m_scaleBox = new QDoubleSpinBox;
    m_scaleBox->setRange(2.2250738585072014e-308, 1.7976931348623157e308);
    m_scaleBox->setDecimals(8);
    connect(m_scaleBox, SIGNAL(editingFinished()), this, SLOT(zoomManual()));
    layout->addWidget(m_scaleBox);
    layout->addWidget(new QLabel("Meters per pixel"));
    layout->addStretch();
    widget->setLayout(layout);
    return widget;
  }

  void MosaicZoomTool::updateTool() {
    MosaicSceneWidget *scene = getWidget();
    scene->setCubesSelectable(!isActive());
    scene->getView()->setContextMenuPolicy(isActive() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    scene->enableRubberBand(isActive());
    updateResolutionBox();
  }

  void MosaicZoomTool::zoomIn2X(QPointF center) {
    zoomBy(2, center);
  }

  void MosaicZoomTool::zoomIn2X() {
    zoomIn2X(QPointF());
  }

  void MosaicZoomTool::zoomOut2X(QPointF center) {
    zoomBy(0.5, center);
  }

  void MosaicZoomTool::zoomOut2X() {
    zoomOut2X(QPointF());
  }

  void MosaicZoomTool::zoomActual(QPointF center) {
    zoomBy(1.1, center);
  }

  void MosaicZoomTool::zoomActual() {
    zoomActual(QPointF());
  }

  void MosaicZoomTool::zoomFit() {
    getWidget()->refit();
    updateResolutionBox();
  }

  void MosaicZoomTool::zoomFitWidth() {
  }

  void MosaicZoomTool::zoomFitHeight() {
  }

  void MosaicZoomTool::zoomManual() {
    if (!m_scaleBox) {
      return;
    }
    // The box rounds to its 8 decimals, so an untouched value must mean no zoom at all; and
    // Qt 5 rounds the box's smallest value to 0, which would divide by zero.
    const double typed = m_scaleBox->value();
    if (typed == m_shownResolution || typed <= 0) {
      return;
    }
    zoomBy(m_screenResolution / typed, QPointF());
  }

  void MosaicZoomTool::mouseButtonRelease(QPointF point, Qt::MouseButton button) {
    if (!isActive()) {
      return;
    }
    if (button == Qt::LeftButton) {
      zoomIn2X(point);
    }
    else if (button == Qt::RightButton) {
      zoomOut2X(point);
    }
  }

  void MosaicZoomTool::mouseWheel(QPointF point, int delta) {
    // A delta of 0 would scale the view to nothing.
    if (!isActive() || delta == 0) {
      return;
    }
    // A notch of 120 doubles, and finer wheels and touchpads zoom by their share of a notch
    // in the same direction (a delta taken as a factor shrank the view for every delta below 60).
    const double factor = std::pow(2.0, delta / 120.0);
    const double limited = limitZoomBy(factor);
    MosaicGraphicsView *view = getWidget()->getView();
    const QPoint screen = view->mapFromScene(point);
    const int halfWidth = view->viewport()->width() / 2;
    const int halfHeight = view->viewport()->height() / 2;
    zoomBy(limited, point);
    // The point under the pointer goes back under the pointer.
    view->centerOn(view->mapToScene(QPoint(2 * halfWidth - screen.x(), 2 * halfHeight - screen.y())));
  }

  void MosaicZoomTool::rubberBandComplete(QRectF r, Qt::MouseButton button) {
    if (!isActive()) {
      return;
    }
    QWidget *viewport = getWidget()->getView()->viewport();
    const double needed = r.width() > r.height() ? r.width() / viewport->width()
                                                 : r.height() / viewport->height();
    // Before the scale box exists the scale was never measured.
    const double scale = m_scaleBox ? m_screenResolution : measuredScale();
    const double factor = scale / needed;
    if (button == Qt::LeftButton) {
      zoomBy(factor, r.center());
    }
    else if (button == Qt::RightButton) {
      zoomBy(1 / factor, r.center());
    }
    updateResolutionBox();
  }

  double MosaicZoomTool::limitZoomBy(double factor) {
    MosaicGraphicsView *view = getWidget()->getView();
    const int smaller = std::min(view->width(), view->height());
    const int larger = std::max(view->width(), view->height());
    // Compared as scales (view pixels per metre), never through the inverse of the
    // transform asked for: far enough out Qt takes that transform for singular and
    // inverts it to the identity, which measured no span and let the view go blank.
    const double scale = view->transform().m11();
    const double after = scale * factor;
    double limited = factor;
    if (after > smaller / SmallestSpan) {
      limited = smaller / scale;
    }
    // Nor so deep that the view's scroll bars cannot hold the scene.
    limited = std::min(limited, view->largestScale() / scale);
    if (after < larger / LargestSpan) {
      limited = larger / (LargestSpan * scale);
    }
    return limited;
  }

  void MosaicZoomTool::zoomBy(double factor, QPointF center) {
    const double limited = limitZoomBy(factor);
    MosaicGraphicsView *view = getWidget()->getView();
    view->scale(limited, limited);
    if (center.x() != 0.0 || center.y() != 0.0) {
      view->centerOn(center);
    }
    updateResolutionBox();
  }

  double MosaicZoomTool::measuredScale() const {
    MosaicGraphicsView *view = getWidget()->getView();
    const int width = view->viewport()->width();
    return (view->mapToScene(width, 0).x() - view->mapToScene(0, 0).x()) / width;
  }

  void MosaicZoomTool::updateResolutionBox() {
    if (!m_scaleBox) {
      return;
    }
    m_screenResolution = measuredScale();
    m_scaleBox->setValue(m_screenResolution);
    m_shownResolution = m_scaleBox->value();
    m_scaleBox->setSingleStep(0.05 * m_screenResolution);
  }
}
