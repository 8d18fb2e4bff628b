/*
 * Writes the position and pixel value under the pointer into labels on the status bar. Mouse moves
 * and viewport updates both end in updateLabels(), which first resets the texts and then fills in
 * image position, ground position and pixel values in that order. A step that yields nothing
 * leaves its "N/A" in place, so an old value is not taken for a current one. Which labels are
 * visible follows the viewport's geometry and colour mode.
 */
#include "TrackTool.h"

#include <QCursor>
#include <QLabel>
#include <QStatusBar>

#include "Camera.h"
#include "Distance.h"
#include "MdiCubeViewport.h"
#include "PixelToString.h"
#include "Projection.h"
#include "RingPlaneProjection.h"
#include "ShapeModel.h"
#include "Target.h"
#include "TProjection.h"
#include "ViewportBuffer.h"
#include "WarningWidget.h"

namespace Tavi {
  // Labels appear on the status bar in the order they are made here. The texts passed in are width
  // samples, replaced by clearLabels() below; latitude, longitude and the colour channels stay
  // hidden until updateLabels() finds a use for them.
  TrackTool::TrackTool(QStatusBar *statusBar) : Tool(statusBar), m_statusBar(statusBar) {
    m_sampleLabel = makeLabel("W 999999", "Sample Position");
    m_lineLabel = makeLabel("W 999999", "Line Position");
    m_latLabel = makeLabel("9.999999E-99", "Latitude Position");
    m_latLabel->hide();
    m_lonLabel = makeLabel("9.999999E-99", "Longitude Position");
    m_lonLabel->hide();
    m_grayLabel = makeLabel("9.999999E-99", "Gray Pixel Value");
    m_redLabel = makeLabel("W 9.999999E-99", "Red Pixel Value");
    m_redLabel->hide();
    m_greenLabel = makeLabel("W 9.999999E-99", "Green Pixel Value");
    m_greenLabel->hide();
    m_blueLabel = makeLabel("W 9.999999E-99", "Blue Pixel Value");
    m_blueLabel->hide();
    m_warningWidget = new WarningWidget(statusBar);
    connect(statusBar, &QStatusBar::messageChanged, m_warningWidget, &WarningWidget::checkMessage);
    clearLabels();
    activate(true);
  }


  TrackTool::~TrackTool() = default;


  // The sample text has to be set before sizeHint() is asked, because the hint is measured from
  // it. With that as minimum size the labels keep their places while short and long values
  // alternate.
  QLabel *TrackTool::makeLabel(const QString &sample, const QString &tip) {
    QLabel *label = new QLabel(m_statusBar);
    label->setText(sample);
    label->setMinimumSize(label->sizeHint());
    label->setToolTip(tip);
    m_statusBar->addPermanentWidget(label);
    return label;
  }


  void TrackTool::displayWarning(std::string &message, const std::string &details) {
    m_warningWidget->viewWarningWidgetIcon(message, details);
  }


  void TrackTool::resetStatusWarning() {
    if (m_warningWidget) m_warningWidget->resetWarning();
  }


  void TrackTool::mouseMove(QPoint p) {
    MdiCubeViewport *vp = cubeViewport();
    // A point outside the viewport changes nothing, so the labels keep their last texts until
    // mouseLeave() clears them.
    if (vp && p.x() >= 0 && p.x() < vp->width() && p.y() >= 0 && p.y() < vp->height()) {
      updateLabels(p);
    }
  }


  void TrackTool::mouseLeave() {
    clearLabels();
  }


  // Covers changes of the picture under a resting pointer, when no mouse event arrives: the global
  // cursor position is mapped to the display and handled like a move.
  void TrackTool::locateCursor() {
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;
    QWidget *display = vp->viewport();
    const QPoint p = display->mapFromGlobal(QCursor::pos());
    if (p.x() >= 0 && p.x() < display->width() && p.y() >= 0 && p.y() < display->height()) {
      updateLabels(p);
    }
  }


  void TrackTool::addConnections(MdiCubeViewport *viewport) {
    connect(viewport, &CubeViewport::viewportUpdated, this, &TrackTool::locateCursor);
  }


  void TrackTool::removeConnections(MdiCubeViewport *viewport) {
    // Has to mirror addConnections(): a connection left behind would keep calling locateCursor()
    // for that viewport, and one made twice would call it twice per update.
    disconnect(viewport, &CubeViewport::viewportUpdated, this, &TrackTool::locateCursor);
  }


  // Resets texts only; hiding and showing is left to updateLabels().
  void TrackTool::clearLabels() {
    m_sampleLabel->setText("S N/A");
    m_lineLabel->setText("L N/A");
    m_latLabel->setText("Lat N/A");
    m_lonLabel->setText("Lon N/A");
    m_grayLabel->setText("N/A");
    m_redLabel->setText("R N/A");
    m_greenLabel->setText("G N/A");
    m_blueLabel->setText("B N/A");
  }


  namespace {
    QString number(double value) {
      return QString::number(value, 'g', 6);
    }

    //! The value under p, or false outside the buffer's lines.
    bool bufferValue(ViewportBuffer *buffer, QPoint p, bool withLastEdge, double &value) {
      const QRect rect = buffer->bufferXYRect();
      // QRect::right() is the last column inside the rectangle, left + width - 1. For left 10 and
      // width 5 it is 14, so columns 10 to 14 count with the last edge and 10 to 13 without it;
      // rows work the same way.
      const int right = withLastEdge ? rect.right() : rect.right() - 1;
      const int bottom = withLastEdge ? rect.bottom() : rect.bottom() - 1;
      if (p.x() < rect.left() || p.x() > right || p.y() < rect.top() || p.y() > bottom) {
        return false;
      }
      const std::vector<double> &line = buffer->getLine(p.y() - rect.top());
      // The cast cannot wrap, as p.x() was found to be at least left. The size test then covers a
      // line shorter than the rectangle.
      const size_t column = size_t(p.x() - rect.left());
      if (column >= line.size()) return false;
      value = line[column];
      return true;
    }
  }


  void TrackTool::updateLabels(QPoint p) {
    clearLabels();
    MdiCubeViewport *vp = cubeViewport();
    if (!vp) return;

    double sample = 0.0, line = 0.0;
    vp->viewportToCube(p.x(), p.y(), sample, line);
    // Pixel centres lie on whole numbers, so pixel 1 begins at 0.5 and the last of n pixels ends
    // at n + 0.5. Beyond the image the cleared labels stay, and their visibility is left as it
    // was.
    if (sample < 0.5 || line < 0.5 || sample > vp->cubeSamples() + 0.5 ||
        line > vp->cubeLines() + 0.5) {
      return;
    }
    // Adding 0.5 and truncating rounds to the pixel: 12.4 gives 12 and 12.5 gives 13.
    m_sampleLabel->setText("S " + QString::number(int(sample + 0.5)));
    m_lineLabel->setText("L " + QString::number(int(line + 0.5)));

    // A projection takes precedence; the camera is asked only when there is none. In both cases
    // the labels are shown before the position is computed, so a failed computation reads "N/A"
    // and not a missing label.
    if (Projection *projection = vp->projection()) {
      m_latLabel->show();
      m_lonLabel->show();
      if (projection->SetWorld(sample, line)) {
        // The type test is what makes the static casts valid: whatever is not triaxial is treated
        // as a ring projection.
        if (projection->projectionType() != Projection::Triaxial) {
          RingPlaneProjection *rings = static_cast<RingPlaneProjection *>(projection);
          m_latLabel->setText(QString("Rad %1").arg(number(rings->RingRadius())));
          m_lonLabel->setText(QString("Lon %1").arg(number(rings->RingLongitude())));
        }
        else {
          TProjection *triaxial = static_cast<TProjection *>(projection);
          m_latLabel->setText(QString("Lat %1").arg(number(triaxial->Latitude())));
          m_lonLabel->setText(QString("Lon %1").arg(number(triaxial->Longitude())));
        }
      }
    }
    else if (Camera *camera = vp->camera()) {
      m_latLabel->show();
      m_lonLabel->show();
      if (camera->SetImage(sample, line)) {
        // On a plane the latitude label carries the radius in meters instead.
        if (camera->target()->shape()->name() == "Plane") {
          m_latLabel->setText(QString("Rad %1").arg(number(camera->LocalRadius().meters())));
        }
        else {
          m_latLabel->setText(QString("Lat %1").arg(number(camera->UniversalLatitude())));
        }
        m_lonLabel->setText(QString("Lon %1").arg(number(camera->UniversalLongitude())));
      }
    }
    else {
      m_latLabel->hide();
      m_lonLabel->hide();
    }

    double value = 0.0;
    if (!vp->isColor()) {
      m_grayLabel->show();
      m_redLabel->hide();
      m_greenLabel->hide();
      m_blueLabel->hide();
      ViewportBuffer *gray = vp->grayBuffer();
      // A working buffer is tested first, so its lines are not read while it is busy.
      if (gray && gray->working()) {
        m_grayLabel->setText("BUSY");
      }
      else if (gray && bufferValue(gray, p, true, value)) {
        m_grayLabel->setText(PixelToString(value));
      }
    }
    else {
      m_grayLabel->hide();
      m_redLabel->show();
      m_greenLabel->show();
      m_blueLabel->show();
      const struct {
        ViewportBuffer *buffer;
        QLabel *label;
        const char *prefix;
      } channels[] = {{vp->redBuffer(), m_redLabel, "R "},
                      {vp->greenBuffer(), m_greenLabel, "G "},
                      {vp->blueBuffer(), m_blueLabel, "B "}};
      // The channels are independent: one with no buffer, a busy buffer or no value here keeps its
      // "N/A" while the others show theirs.
      for (const auto &channel : channels) {
        if (channel.buffer && !channel.buffer->working() &&
            bufferValue(channel.buffer, p, false, value)) {
          channel.label->setText(channel.prefix + PixelToString(value));
        }
      }
    }
  }
}
