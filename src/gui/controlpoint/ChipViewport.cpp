/*
 * Draws one chip as a grey picture with its overlays and turns clicks, keys and slot calls into
 * reloads of that chip. A view change sets the zoom, rotation or match mode, or works out a new
 * cube position, then loads the chip, picks a stretch, renders the picture and repaints.
 * Re-centring sets a chip position on the chip and reads the cube position back, so the chip's
 * current position is scratch state here. tackPointChanged follows setChip and a successful
 * reloadChip, while userMovedTackPoint is kept for the user's own moves.
 */
#include "ChipViewport.h"

#include <cfloat>

#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

#include "Chip.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "CubeViewport.h"
#include "Histogram.h"
#include "IException.h"
#include "SerialNumber.h"
#include "Statistics.h"

namespace Tavi {
  namespace {
    /**
     * The grey level of a stretched value: truncated to an integer, its low
     * 8 bits. A value beyond an int (or no number) gives what the
     * processor's truncating conversion gives there, the lowest int, whose
     * low byte is 0, written out so that it is defined.
     */
    unsigned int chipByte(double value) {
      if (!(value > -2147483649.0 && value < 2147483648.0)) {
        return 0;
      }
      // Within the int range the low byte wraps: 255.9 gives 255, 256.0 gives 0 and -1.0 gives
      // 255.
      return (unsigned int)((int)value) & 0xFFu;
    }

    const char *const NullChip = "Can not view NULL chip pointer";
  }


  ChipViewport::ChipViewport(int width, int height, QWidget *parent)
      : QWidget(parent), m_chip(nullptr), m_chipCube(nullptr), m_width(width), m_height(height),
        m_geomIt(false), m_matchChip(nullptr), m_matchChipCube(nullptr), m_zoomFactor(1.0),
        m_rotation(0), m_showPoints(false), m_cross(true), m_circle(false), m_circleSize(20),
        m_tempView(nullptr), m_controlNet(nullptr), m_stretchLocked(false),
        m_savedStretch(new Stretch) {
    setFixedSize(width, height);
    setBackgroundRole(QPalette::Dark);
    // Without a chip the viewport shows its dark background alone.
    setAutoFillBackground(true);
    // Special pixels have their own targets: null and the low saturations draw black, the high
    // saturations white. An unlocked computeStretch replaces only the pairs, so these targets
    // survive it.
    m_stretch.SetNullTarget(0.0);
    m_stretch.SetLisTarget(0.0);
    m_stretch.SetLrsTarget(0.0);
    m_stretch.SetHisTarget(255.0);
    m_stretch.SetHrsTarget(255.0);
  }


  ChipViewport::~ChipViewport() = default;


  void ChipViewport::setChip(Chip *chip, Cube *chipCube) {
    if (!chip || !chipCube) {
      throw IException(IException::ProgrammerError, NullChip, TAVI_FILEINFO);
    }
    // The chip is taken as loaded at scale 1 and rotation 0, as the editor hands it over; nothing
    // is loaded here.
    m_zoomFactor = 1.0;
    m_rotation = 0;
    m_chip = chip;
    m_chipCube = chipCube;
    // paintImage writes by the chip's own size, so each chip needs a picture of its size and must
    // not be resized afterwards.
    m_paintImage.reset(new QImage(chip->Samples(), chip->Lines(), QImage::Format_RGB32));
    autoStretch();
    emit tackPointChanged(m_zoomFactor);
  }


  void ChipViewport::releaseChip() {
    m_chip = nullptr;
    m_chipCube = nullptr;
    m_matchChip = nullptr;
    m_matchChipCube = nullptr;
    m_paintImage.reset();
    update();
  }


  void ChipViewport::loadView(ChipViewport &view) {
    m_tempView = &view;
    update();
  }


  double ChipViewport::tackSample() {
    if (!m_chip) {
      throw IException(IException::ProgrammerError, NullChip, TAVI_FILEINFO);
    }
    // CubeSample answers for the chip's current position, which the pans and cubeToViewport leave
    // elsewhere, so the tack point is set first.
    m_chip->SetChipPosition(m_chip->TackSample(), m_chip->TackLine());
    return m_chip->CubeSample();
  }


  double ChipViewport::tackLine() {
    if (!m_chip) {
      throw IException(IException::ProgrammerError, NullChip, TAVI_FILEINFO);
    }
    m_chip->SetChipPosition(m_chip->TackSample(), m_chip->TackLine());
    return m_chip->CubeLine();
  }


  void ChipViewport::cubeToViewport(double sample, double line, int &x, int &y) {
    m_chip->SetCubePosition(sample, line);
    // Needs a chip. Chip positions count from 1 and pixels from 0: chip sample 151.7 gives x 150.
    x = int(m_chip->ChipSample()) - 1;
    y = int(m_chip->ChipLine()) - 1;
  }


  // While locked, the saved stretch is returned and the chip is not looked at; a forced call
  // computes a new one and saves it over the locked one.
  void ChipViewport::computeStretch(Stretch &stretch, bool force) {
    if (m_stretchLocked && !force) {
      stretch = *m_savedStretch;
      return;
    }

    const unsigned int count = unsigned(m_chip->Samples()) * unsigned(m_chip->Lines());
    Statistics stats;
    stats.AddData(m_chip->Values(), count);
    Histogram hist(stats.BestMinimum(99.5), stats.BestMaximum(99.5), 1024);
    hist.AddData(m_chip->Values(), count);

    stretch.RemoveAllPairs();
    const double low = hist.Percent(0.5);
    const double high = hist.Percent(99.5);
    if (low != high) {
      stretch.AddPair(low, 0.0);
      stretch.AddPair(high, 255.0);
    }
    else {
      // On a flat chip both percentiles are equal, and two pairs at one input would give no slope,
      // so the pairs go to the ends of the double range.
      stretch.AddPair(-DBL_MAX, 0.0);
      stretch.AddPair(DBL_MAX, 255.0);
    }
    *m_savedStretch = stretch;
  }


  void ChipViewport::reloadChip(double tackSample, double tackLine) {
    if (!m_chip) {
      throw IException(IException::ProgrammerError, NullChip, TAVI_FILEINFO);
    }
    // Zero stands for no new position, as the zooms pass it: the tack point then stays and only
    // the scale changes.
    if (tackSample != 0.0 && tackLine != 0.0) {
      m_chip->TackCube(tackSample, tackLine);
    }
    // releaseChip drops the match chip but keeps the mode, so a matched view must get geomChip
    // again before it is reloaded.
    if (m_geomIt && !m_matchChip) {
      throw IException(IException::UserError, "Invalid match chip", TAVI_FILEINFO);
    }
    if (!loadChip("Cannot reload chip.\n")) return;
    autoStretch();
    emit tackPointChanged(m_zoomFactor);
  }


  bool ChipViewport::loadChip(const QString &failure) {
    try {
      if (m_geomIt) {
        // A matched chip takes its geometry from the match chip, so the zoom factor and rotation
        // are not used here; they apply again in the plain load.
        m_chip->Load(*m_chipCube, *m_matchChip, *m_matchChipCube, 1.0, 1);
      }
      else {
        m_chip->Load(*m_chipCube, m_rotation, m_zoomFactor, 1);
      }
      return true;
    }
    catch (IException &e) {
      QMessageBox::information(parentWidget(), "Error", failure + e.toString(), QMessageBox::Ok);
      return false;
    }
  }


  void ChipViewport::paintImage() {
    for (int line = 1; line <= m_chip->Lines(); line++) {
      QRgb *row = reinterpret_cast<QRgb *>(m_paintImage->scanLine(line - 1));
      for (int sample = 1; sample <= m_chip->Samples(); sample++) {
        const unsigned int v = chipByte(m_stretch.Map(m_chip->GetValue(sample, line)));
        row[sample - 1] = qRgba(int(v), int(v), int(v), 255);
      }
    }
    repaint();
  }


  void ChipViewport::autoStretch() {
    if (!m_chip) return;
    computeStretch(m_stretch, false);
    paintImage();
    update();
  }


  void ChipViewport::stretchFromCubeViewport(Stretch *stretch, CubeViewport *cubeViewport) {
    if (!cubeViewport || !m_chipCube || !m_chip) return;
    if (cubeViewport->cube()->fileName() != m_chipCube->fileName()) return;
    // An imposed stretch is saved as well, so a locked viewport keeps it over later reloads, while
    // an unlocked one replaces it at the next reload. Without a stretch the call is forced,
    // because a plain one would return the saved stretch while the lock is on.
    if (stretch) {
      *m_savedStretch = *stretch;
      m_stretch = *stretch;
    }
    else {
      computeStretch(m_stretch, true);
    }
    paintImage();
    update();
  }


  void ChipViewport::changeStretchLock(int state) {
    m_stretchLocked = state != 0;
  }


  void ChipViewport::setPoints(bool checked) {
    if (checked == m_showPoints) return;
    m_showPoints = checked;
    repaint();
  }


  void ChipViewport::setCross(bool checked) {
    if (checked == m_cross) return;
    m_cross = checked;
    repaint();
  }


  void ChipViewport::setCircle(bool checked) {
    if (checked == m_circle) return;
    m_circle = checked;
    repaint();
  }


  void ChipViewport::setCircleSize(int size) {
    m_circleSize = size;
    repaint();
  }


  // Without a chip the geometry slots only take the mode: there is nothing to load.

  void ChipViewport::rotateChip(int rotation) {
    m_rotation = -rotation;
    if (!m_chip) return;
    try {
      m_chip->Load(*m_chipCube, m_rotation, m_zoomFactor, 1);
    }
    catch (IException &e) {
      QMessageBox::information(parentWidget(), "Error",
                               "Cannot load rotated chip.\n" + e.toString(), QMessageBox::Ok);
      return;
    }
    autoStretch();
  }


  // The mode and match chip are stored before they are checked, so the call also works ahead of
  // setChip. After the throw the mode is still on; the caller turns it off with nogeomChip, as the
  // editor's geomFailed does.
  void ChipViewport::geomChip(Chip *matchChip, Cube *matchChipCube) {
    m_geomIt = true;
    m_matchChip = matchChip;
    m_matchChipCube = matchChipCube;
    if (!m_chip) return;
    if (!m_matchChip || !m_matchChipCube) {
      throw IException(IException::UserError, "Invalid match chip", TAVI_FILEINFO);
    }
    if (loadChip("Cannot geom chip.\n")) autoStretch();
  }


  void ChipViewport::nogeomChip() {
    m_geomIt = false;
    if (!m_chip) return;
    if (loadChip("Cannot load no geom chip.\n")) autoStretch();
  }


  // The cube position under the given chip position becomes the new tack point, so at zoom factor
  // 0.5 a pan of one chip pixel moves half a cube pixel.
  void ChipViewport::panTo(double chipSample, double chipLine) {
    if (!m_chip) return;
    m_chip->SetChipPosition(chipSample, chipLine);
    reloadChip(m_chip->CubeSample(), m_chip->CubeLine());
  }


  void ChipViewport::panUp() {
    if (m_chip) panTo(m_chip->TackSample(), m_chip->TackLine() - 1);
  }


  void ChipViewport::panDown() {
    if (m_chip) panTo(m_chip->TackSample(), m_chip->TackLine() + 1);
  }


  void ChipViewport::panLeft() {
    if (m_chip) panTo(m_chip->TackSample() - 1, m_chip->TackLine());
  }


  void ChipViewport::panRight() {
    if (m_chip) panTo(m_chip->TackSample() + 1, m_chip->TackLine());
  }


  void ChipViewport::zoomIn() {
    // A smaller factor is a closer view: 1.0 becomes 0.5, then 0.25.
    m_zoomFactor *= 0.5;
    reloadChip(0, 0);
  }


  void ChipViewport::zoomOut() {
    m_zoomFactor *= 2.0;
    reloadChip(0, 0);
  }


  void ChipViewport::zoom1() {
    m_zoomFactor = 1.0;
    reloadChip(0, 0);
  }


  void ChipViewport::zoom(double zoomFactor) {
    m_zoomFactor = zoomFactor;
    reloadChip(0, 0);
  }


  void ChipViewport::refreshView(double tackSample, double tackLine) {
    reloadChip(tackSample, tackLine);
  }


  void ChipViewport::setControlNet(ControlNet *newControlNet) {
    m_controlNet = newControlNet;
  }


  void ChipViewport::paintEvent(QPaintEvent *) {
    // The borrowed view is taken and forgotten before the early return, so its pointer serves one
    // paint at most.
    ChipViewport *borrowed = m_tempView;
    m_tempView = nullptr;
    if (!m_paintImage) return;

    QPainter painter(this);
    const QImage *image =
        borrowed && borrowed->m_paintImage ? borrowed->m_paintImage.get() : m_paintImage.get();
    painter.drawImage(0, 0, *image);

    const int centreX = (m_width - 1) / 2;
    const int centreY = (m_height - 1) / 2;
    if (m_cross) {
      painter.setPen(Qt::red);
      painter.drawLine(0, centreY, m_width - 1, centreY);
      painter.drawLine(centreX, 0, centreX, m_height - 1);
    }
    if (m_circle) {
      painter.setPen(Qt::red);
      // Qt's outline covers its rectangle's far edge too: the circle's
      // pixels span d, from the corner to d - 1 beyond it.
      const int d = m_circleSize;
      // With d 20 and centre 150 the corner is 140 and the outline ends at 159, 20 pixels in all.
      painter.drawEllipse(centreX - d / 2, centreY - d / 2, d - 1, d - 1);
    }
    drawMeasures(painter);
  }


  void ChipViewport::drawMeasures(QPainter &painter) {
    if (!m_controlNet || !m_showPoints || !m_chipCube) return;
    const QString serial = SerialNumber::Compose(*m_chipCube, false);
    if (serial.isEmpty() || serial == "Unknown" || m_controlNet->GetNumPoints() == 0 ||
        !m_controlNet->GetCubeSerials().contains(serial)) {
      return;
    }

    const int centreX = (m_width - 1) / 2;
    const int centreY = (m_height - 1) / 2;
    for (ControlMeasure *measure : m_controlNet->GetMeasuresInCube(serial)) {
      int x = 0, y = 0;
      cubeToViewport(measure->GetSample(), measure->GetLine(), x, y);
      if (x == centreX && y == centreY) continue;
      const ControlPoint *point = measure->Parent();
      // Ignored comes before fixed: an ignored fixed point is drawn yellow.
      if ((point && point->IsIgnored()) || measure->IsIgnored()) {
        painter.setPen(QColor(255, 255, 0, 255));
      }
      else if (point && point->GetType() == ControlPoint::Fixed) {
        painter.setPen(Qt::magenta);
      }
      else {
        painter.setPen(Qt::green);
      }
      painter.drawLine(x - 5, y, x + 5, y);
      painter.drawLine(x, y - 5, x, y + 5);
    }
  }


  void ChipViewport::moveTackPoint(double chipSample, double chipLine) {
    m_chip->SetChipPosition(chipSample, chipLine);
    reloadChip(m_chip->CubeSample(), m_chip->CubeLine());
    // Sent after the reload, so a receiver reads the new position from tackSample and tackLine.
    // Pans and refreshView do not send it.
    emit userMovedTackPoint();
  }


  void ChipViewport::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_chip) return;
    // The pixel's column and row are taken as the chip sample and line as
    // they stand, so a click moves to the chip position one up and left of
    // the pixel's own; the editors have always measured this way.
    moveTackPoint(event->x(), event->y());
    setFocus();
  }


  void ChipViewport::keyPressEvent(QKeyEvent *event) {
    int dx = 0, dy = 0;
    switch (event->key()) {
      case Qt::Key_Up: dy = -1; break;
      case Qt::Key_Down: dy = 1; break;
      case Qt::Key_Left: dx = -1; break;
      case Qt::Key_Right: dx = 1; break;
      default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (!m_chip) return;
    moveTackPoint(m_chip->TackSample() + dx, m_chip->TackLine() + dy);
  }


  void ChipViewport::enterEvent(QEvent *) {
    setFocus();
  }
}
