/*
 * Turns mouse input on the drawing widget into zooming, stretching and panning of a gray cube
 * view, and reports the cube position and value under the pointer. A press picks one mode, moves
 * update the band rectangle or scroll, and the release carries the mode out and clears it.
 * Stretches come from the banded pixels, from the whole band, or from a full-band brick delivered
 * by the data thread. After each release, and during panning, synchronize lets another viewport
 * take over the scale and centre through handleSynchronization.
 */
#include "IndependentCubeViewport.h"

#include <cfloat>
#include <cmath>

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

#include "Brick.h"
#include "Camera.h"
#include "Cube.h"
#include "Histogram.h"
#include "Projection.h"
#include "RingPlaneProjection.h"
#include "Statistics.h"
#include "StretchTool.h"
#include "TProjection.h"
#include "ViewportBuffer.h"

namespace Tavi {
  namespace {
    const double Epsilon = 2.220446049250313e-16;

    //! The mouse button with the keyboard modifiers, as every viewport reports them.
    Qt::MouseButton withModifiers(const QMouseEvent *mouse) {
      // Button and modifier values share no bits, so the sum below keeps both: left (1) with
      // Control (0x04000000) gives 0x04000001.
      const int bits = int(mouse->modifiers() &
                           (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
      return static_cast<Qt::MouseButton>(int(mouse->button()) + bits);
    }
  }


  IndependentCubeViewport::IndependentCubeViewport(Cube *cube, CubeDataThread *cdt,
                                                   QWidget *parent)
      : CubeViewport(cube, cdt, parent), m_banding(false), m_panning(false),
        m_stretching(false), m_zooming(false), m_leftButton(false) {
    // Without tracking, Qt sends moves only while a button is held, and track() would not follow a
    // free pointer.
    viewport()->setAttribute(Qt::WA_MouseTracking, true);
  }


  IndependentCubeViewport::~IndependentCubeViewport() = default;


  QRect IndependentCubeViewport::bandingRect() const {
    // Accepts a drag in any direction. Corners are inclusive: (10, 20) and (4, 25) give a 7 by 6
    // rectangle, and two equal points give 1 by 1, which zoom() takes as a click.
    return QRect(QPoint(std::min(m_bandingPoint1.x(), m_bandingPoint2.x()),
                        std::min(m_bandingPoint1.y(), m_bandingPoint2.y())),
                 QPoint(std::max(m_bandingPoint1.x(), m_bandingPoint2.x()),
                        std::max(m_bandingPoint1.y(), m_bandingPoint2.y())));
  }


  bool IndependentCubeViewport::eventFilter(QObject *watched, QEvent *event) {
    if (watched != viewport()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        handleMousePress(mouse->pos(), withModifiers(mouse));
        return true;
      }
      case QEvent::MouseButtonRelease:
        handleMouseRelease(static_cast<QMouseEvent *>(event)->pos());
        // Sent after the release is handled, so that scale() and the position already show the
        // gesture's result.
        emit synchronize(this);
        return true;
      case QEvent::MouseMove:
        if (m_panning) emit synchronize(this);
        handleMouseMove(static_cast<QMouseEvent *>(event)->pos());
        return true;
      case QEvent::Enter:
        emit mouseEnter();
        return true;
      case QEvent::Leave:
        emit mouseLeave();
        return true;
      default:
        return false;
    }
  }


  void IndependentCubeViewport::handleMousePress(QPoint p, Qt::MouseButton b) {
    // The value carries modifier bits too, so the button is tested by mask. It is kept because the
    // release handler gets no button.
    m_leftButton = (int(b) & Qt::LeftButton) != 0;
    m_bandingPoint1 = p;
    m_bandingPoint2 = p;
    const bool control = int(b) & Qt::ControlModifier;
    const bool shift = int(b) & Qt::ShiftModifier;
    // No Control zooms, Control alone stretches, Control with Shift pans; only the first two draw
    // a band.
    if (!control) {
      m_zooming = true;
      m_banding = true;
    }
    else if (!shift) {
      m_stretching = true;
      m_banding = true;
    }
    else {
      m_panning = true;
      m_lastPoint = p;
    }
  }


  void IndependentCubeViewport::handleMouseMove(QPoint p) {
    if (m_panning) {
      // Last point minus current point: a drag from x = 100 to 105 scrolls by -5. Panning returns
      // before track().
      scrollBy(m_lastPoint.x() - p.x(), m_lastPoint.y() - p.y());
      m_lastPoint = p;
      return;
    }
    if (m_banding) {
      m_bandingPoint2 = p;
      viewport()->repaint();
    }
    track(p);
  }


  void IndependentCubeViewport::handleMouseRelease(QPoint p) {
    // Cleared before the action runs, so the repaint that follows no longer draws the rectangle.
    m_banding = false;
    m_bandingPoint2 = p;
    if (m_zooming) {
      m_zooming = false;
      zoom();
    }
    else if (m_panning) {
      m_panning = false;
    }
    else if (m_stretching) {
      m_stretching = false;
      if (m_leftButton) stretch();
      else stretchKnownGlobal();
    }
  }


  void IndependentCubeViewport::zoom() {
    const QRect r = bandingRect();
    if (r.width() == 1 && r.height() == 1) {
      const double factor = m_leftButton ? 2.0 : 0.5;
      setScale(factor * scale(), r.left(), r.top());
      return;
    }
    const int w = r.width(), h = r.height();
    // Too small to be a deliberate band: the scale stays, and the repaint only wipes the
    // rectangle.
    if (w <= 4 || h <= 4) {
      viewport()->repaint();
      return;
    }
    // The smaller ratio keeps the whole band visible: a 200 by 100 band in an 800 by 600 area
    // gives min(4, 6) = 4, so the left button scales by 4 and another by 0.25.
    const double k = std::min(double(viewport()->width()) / w, double(viewport()->height()) / h);
    const double factor = m_leftButton ? k : 1.0 / k;
    setScale(factor * scale(), r.left() + w / 2, r.top() + h / 2);
  }


  void IndependentCubeViewport::stretch() {
    Stretch gray = grayStretch();
    gray.CopyPairs(StretchTool::stretchBuffer(grayBuffer(), bandingRect()));
    stretchGray(gray);
  }


  // Stretches the gray channel from its whole band, whichever buffer asks.
  void IndependentCubeViewport::restretch(ViewportBuffer *) {
    Stretch gray = grayStretch();
    gray.CopyPairs(StretchTool::stretchBand(this, StretchTool::Gray));
    stretchGray(gray);
  }


  void IndependentCubeViewport::showEvent(QShowEvent *event) {
    setVisible(true);
    CubeViewport::showEvent(event);
    // While hidden, cubeDataChanged leaves the shown stretch alone, so it is computed anew on
    // every show.
    restretch(grayBuffer());
  }


  void IndependentCubeViewport::cubeDataChanged(int id, const Brick *brick) {
    // Only a brick holding the entire gray band of this cube qualifies; statistics of a part would
    // not be global.
    if (brick && brick->SampleDimension() == cubeSamples() && brick->LineDimension() == cubeLines() &&
        brick->Sample() == 1 && brick->Line() == 1 && brick->BandDimension() == 1 &&
        brick->Band() == grayBand() && id == cubeId()) {
      setGlobalStretch(grayBand(), nullptr);
      Stretch stretch = grayStretch();
      stretch.RemoveAllPairs();
      Statistics stats;
      stats.AddData(brick->DoubleData(), unsigned(brick->size()));
      // Needs two valid pixels and a real spread, since the histogram below takes its limits from
      // them.
      if (stats.ValidPixels() > 1 && std::fabs(stats.Minimum() - stats.Maximum()) > Epsilon) {
        Histogram hist(stats.BestMinimum(99.5), stats.BestMaximum(99.5), 65536);
        hist.AddData(brick->DoubleData(), unsigned(brick->size()));
        if (std::fabs(hist.Percent(0.5) - hist.Percent(99.5)) > Epsilon) {
          // Maps the 0.5 and 99.5 percent points to black and white: with 100 and 300 there, 100
          // becomes 0 and 300 becomes 255, and a few outliers do not flatten the contrast.
          stretch.AddPair(hist.Percent(0.5), 0.0);
          stretch.AddPair(hist.Percent(99.5), 255.0);
        }
      }
      // A band that is constant or has too few valid pixels still gets a known stretch with pairs.
      if (stretch.PairCount() == 0) {
        stretch.AddPair(-DBL_MAX, 0.0);
        stretch.AddPair(DBL_MAX, 255.0);
      }
      setGlobalStretch(grayBand(), &stretch);
      if (isVisible()) stretchGray(stretch);
    }
    // Runs for every brick, matching or not, and last, because the base class hands the brick back
    // and it must not be read afterwards.
    CubeViewport::cubeDataChanged(id, brick);
  }


  void IndependentCubeViewport::resetKnownGlobal() {
    forgetGlobalStretches();
    // A hidden viewport needs no request, as showEvent restretches it.
    if (isVisible() && grayBuffer()) grayBuffer()->addStretchAction();
  }


  void IndependentCubeViewport::track(const QPoint &p) {
    ViewportBuffer *buffer = grayBuffer();
    if (!buffer || buffer->working()) {
      emit cantTrack("busy", this);
      return;
    }
    double sample = 0.0, line = 0.0, dn = 0.0;
    viewportToCube(p.x(), p.y(), sample, line);
    // Pixel centres lie at integers, so 1000 samples span 0.5 to 1000.5.
    const bool inside = sample >= 0.5 && sample <= cubeSamples() + 0.5 && line >= 0.5 &&
                        line <= cubeLines() + 0.5;
    if (!inside || !trackBuffer(buffer, p, dn)) {
      emit cantTrack("n/a", this);
      return;
    }
    // The camera takes precedence over the projection; if neither can place the point, only
    // sample, line and value are reported.
    if (camera() && camera()->SetImage(sample, line)) {
      emit trackingChanged(sample, line, camera()->UniversalLatitude(),
                           camera()->UniversalLongitude(), dn, this);
    }
    else if (projection() && projection()->SetWorld(sample, line)) {
      double lat = 0.0, lon = 0.0;
      // The type decides which cast is valid. For a ring plane, radius and longitude travel in the
      // latitude and longitude arguments.
      if (projection()->projectionType() != Projection::Triaxial) {
        auto *ring = static_cast<RingPlaneProjection *>(projection());
        lat = ring->RingRadius();
        lon = ring->RingLongitude();
      }
      else {
        auto *triaxial = static_cast<TProjection *>(projection());
        lat = triaxial->Latitude();
        lon = triaxial->Longitude();
      }
      emit trackingChanged(sample, line, lat, lon, dn, this);
    }
    else {
      emit trackingChanged(sample, line, dn, this);
    }
  }


  bool IndependentCubeViewport::trackBuffer(ViewportBuffer *buffer, const QPoint &p, double &dn) {
    const QRect rect = buffer->bufferXYRect();
    if (!rect.contains(p, true)) return false;
    dn = buffer->getLine(p.y() - rect.top())[size_t(p.x() - rect.left())];
    return true;
  }


  void IndependentCubeViewport::handleSynchronization(IndependentCubeViewport *other) {
    if (!isVisible()) return;
    double s0 = 0.0, l0 = 0.0;
    other->viewportToCube(0, 0, s0, l0);
    // Half the other widget's size over its scale leads from its corner to its centre: 800 pixels
    // at scale 2 add 200 samples. Matching centres in cube coordinates works for widgets of
    // different sizes.
    const double sample = s0 + (other->viewport()->width() / 2.0) / other->scale();
    const double line = l0 + (other->viewport()->height() / 2.0) / other->scale();
    if (other->scale() != scale()) setScale(other->scale(), sample, line);
    else center(sample, line);
  }


  void IndependentCubeViewport::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    painter.drawPixmap(0, 0, pixmap());
    if (m_banding) {
      // Width 0 is a cosmetic pen, one pixel wide; the band goes over the pixmap without changing
      // it.
      painter.setPen(QPen(QColor(255, 0, 0, 255), 0, Qt::SolidLine));
      painter.drawRect(bandingRect());
    }
    painter.end();
  }
}
