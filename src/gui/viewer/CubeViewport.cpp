/*
 * Displays a cube as a gray or a red, green and blue picture that can be scrolled and zoomed. Raw
 * values come from the cube through a CubeDataThread into one ViewportBuffer per shown channel;
 * paintPixmap maps them through the channel stretches into m_image and copies the result into
 * m_pixmap. Three coordinate systems meet here: cube samples and lines, contents pixels (cube
 * times m_scale) and viewport pixels, tied together by the scroll bars, whose values are the
 * contents position at the viewport's centre. A scroll, zoom or edit first changes the buffers
 * through updateBuffers, which holds paint requests back until every buffer has the change. Bands
 * count from 1, and the lists of stretches kept per band are indexed by band minus 1.
 */
#include "CubeViewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>

#include "Brick.h"
#include "Camera.h"
#include "Cube.h"
#include "CubeDataThread.h"
#include "IException.h"
#include "IString.h"
#include "Projection.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "ThreadHandOff.h"
#include "UniversalGroundMap.h"
#include "ViewportBuffer.h"

namespace Tavi {
  namespace {
    /**
     * The 8 bits a stretched value shows as: (int)(value + 0.5) cut to its
     * low byte. A value beyond the range of int converts as the processor's
     * truncating conversion does (to the lowest int, whose low byte is 0),
     * written out so that it is defined.
     */
    inline unsigned int screenByte(double value) {
      const double rounded = value + 0.5;
      // The range test is negated so that a NaN, for which both comparisons are false, also ends
      // here as 0 and does not reach the conversion to int.
      if (!(rounded > -2147483649.0 && rounded < 2147483648.0)) {
        return 0;
      }
      // For example 127.6 becomes 128.1 and shows as 128. A value past 255 wraps and is not held
      // at white: 256.0 becomes 256, whose low byte is 0.
      return (unsigned int)((int)rounded) & 0xFFu;
    }

    // Packs the bytes as 0xAARRGGBB with the alpha byte full, as QRgb and Format_RGB32 expect. Red
    // 255, green 128 and blue 0 give 0xFFFF8000.
    inline QRgb screenColor(double red, double green, double blue) {
      return 0xFF000000u | screenByte(red) << 16 | screenByte(green) << 8 | screenByte(blue);
    }

    //! The values of a line mapped through a stretch into a row kept for painting.
    void mapInto(std::vector<double> &row, const double *values, int count,
                 const Stretch &stretch) {
      // The row grows and is not cut back, so after a wide line it can hold old values past count.
      // Callers go by their own count, not by the size of the row.
      if ((int)row.size() < count) {
        row.resize(count);
      }
      // MapValues works in place, so the line is copied first. The buffer's raw values stay as
      // they were and can be mapped again when only the stretch changes.
      std::copy(values, values + count, row.begin());
      stretch.MapValues(row.data(), count);
    }

    // The outputs a channel has before any pairs are given: null and the low special pixels black,
    // the high special pixels white, and values outside the pairs at the nearer end of 0 to 255.
    // stretchGray and parsedStretch start from a channel's own stretch so that these outputs
    // survive.
    Stretch defaultChannelStretch() {
      Stretch stretch;
      stretch.SetNullTarget(0.0);
      stretch.SetLisTarget(0.0);
      stretch.SetLrsTarget(0.0);
      stretch.SetHisTarget(255.0);
      stretch.SetHrsTarget(255.0);
      stretch.SetBelowTarget(0.0);
      stretch.SetAboveTarget(255.0);
      return stretch;
    }

    /**
     * A contents position as an int, truncated toward zero. A point farther
     * off the cube than half the range of int (typed, or mapped from the
     * far side of a body) is taken as that far: every scroll bar stops short
     * of it as it stops at any point beyond its end, and the sums that
     * follow stay within int.
     */
    int contentsPosition(double value) {
      // Half the range of int is 1073741823. Two positions of that size can still be added, as
      // when cubeToViewport adds half the viewport width, without passing the range.
      const double limit = std::numeric_limits<int>::max() / 2;
      if (value > limit) return int(limit);
      if (value < -limit) return -int(limit);
      return int(value);
    }

    //! The mouse button with the keyboard modifiers that the viewer's tools test for.
    Qt::MouseButton buttonWithModifiers(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
      // Other modifiers, such as the one for the numeric keypad, are masked out, so that they do
      // not change the value a tool compares with. With Qt::NoButton the result is the modifier
      // bits alone.
      const int bits =
          int(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
      return static_cast<Qt::MouseButton>(int(button) + bits);
    }
  }


  CubeViewport::BandInfo::BandInfo() : band(1), stretch(new Stretch(defaultChannelStretch())) {
  }


  // Each BandInfo has a Stretch of its own, so a copy gets a new one. Stretching one copy does not
  // change the other.
  CubeViewport::BandInfo::BandInfo(const BandInfo &other)
      : band(other.band), stretch(new Stretch(*other.stretch)) {
  }


  CubeViewport::BandInfo::~BandInfo() {
  }


  // The argument is taken by value, so the deep copy is finished before this object changes. The
  // swap then hands the old stretch to the argument, which frees it on return, and assigning an
  // object to itself works too.
  CubeViewport::BandInfo &CubeViewport::BandInfo::operator=(BandInfo other) {
    band = other.band;
    stretch.swap(other.stretch);
    return *this;
  }


  Stretch CubeViewport::BandInfo::getStretch() const {
    return *stretch;
  }


  void CubeViewport::BandInfo::setStretch(const Stretch &newStretch) {
    *stretch = newStretch;
  }


  CubeViewport::CubeViewport(Cube *cube, CubeDataThread *cdt, QWidget *parent)
      : QAbstractScrollArea(parent), m_cube(nullptr), m_camera(nullptr),
        m_projection(nullptr), m_progressTimer(nullptr), m_scale(-1.0), m_color(false),
        m_comboCount(0), m_comboIndex(0), m_saveEnabled(false), m_paintPixmap(false),
        m_updatingBuffers(false), m_cubeData(nullptr), m_cubeId(-1),
        m_cubeDataThreadOwner(false) {
    if (!cube) {
      throw IException(IException::ProgrammerError, "Can not view NULL cube pointer",
                       TAVI_FILEINFO);
    }
    if (!cube->isOpen()) {
      throw IException(IException::ProgrammerError, "Can not view unopened cube", TAVI_FILEINFO);
    }

    m_cube = cube;
    // A thread passed in is shared: the cube is looked up in it, and the caller keeps ownership.
    // Without one the viewport makes its own, adds the cube and records in m_cubeDataThreadOwner
    // that the destructor has to delete it.
    if (cdt) {
      m_cubeData = cdt;
      m_cubeId = cdt->FindCubeId(cube);
    }
    else {
      m_cubeData = new CubeDataThread;
      m_cubeDataThreadOwner = true;
      m_cubeId = m_cubeData->AddCube(cube);
    }

    // These two connections form a round trip: a changed brick arrives in cubeDataChanged, which
    // answers with doneWithData once the brick is no longer used. AddChangeListener is matched by
    // RemoveChangeListener in the destructor.
    connect(m_cubeData, &CubeDataThread::BrickChanged, this, &CubeViewport::cubeDataChanged);
    connect(this, &CubeViewport::doneWithData, m_cubeData, &CubeDataThread::DoneWithData);
    m_cubeData->AddChangeListener();

    setAttribute(Qt::WA_DeleteOnClose);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setObjectName("viewport");
    viewport()->setCursor(QCursor(Qt::CrossCursor));
    viewport()->installEventFilter(this);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFrameShadow(QFrame::Plain);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(false);

    setCaption();

    m_pixelBrick.reset(new Brick(4, 1, 1, 4, 1, 1, cube->pixelType()));

    // A cube without usable ground information can still be viewed. The exception only leaves
    // m_groundMap empty, with m_camera and m_projection null, so code that uses any of the three
    // has to test it first.
    try {
      m_groundMap.reset(m_cubeData->GetUniversalGroundMap(m_cubeId));
    }
    catch (IException &) {
      m_groundMap.reset();
    }
    // A camera takes precedence, and the projection then comes from the cube if the camera has
    // one; otherwise the ground map's own projection is used. m_camera points into m_groundMap and
    // must not outlive it.
    if (m_groundMap && m_groundMap->camera()) {
      m_camera = m_groundMap->camera();
      if (m_camera->HasProjection()) {
        try {
          m_projection = cube->projection();
        }
        catch (IException &) {
          m_projection = nullptr;
        }
      }
    }
    else if (m_groundMap) {
      m_projection = m_groundMap->projection();
    }

    m_whatsThisText = "<b>Function: </b>Viewport to " + m_cube->fileName();
    m_cubeWhatsThisText = "<p><b>Cube Dimensions:</b>       <blockQuote>Samples = " +
                          toString(cube->sampleCount()) + "<br>Lines = " +
                          toString(cube->lineCount()) + "<br>Bands = " +
                          toString(cube->bandCount()) + "</blockquote></p>";

    // The gray buffer starts disabled because no scale is set yet (m_scale is -1) and the viewport
    // has not been shown. showEvent picks the scale first and then enables the buffer.
    m_grayBuffer.reset(new ViewportBuffer(this, m_cubeData, m_cubeId));
    m_grayBuffer->enable(false);
    m_grayBuffer->setBand(1);

    m_progressTimer = new QTimer(this);
    m_progressTimer->setInterval(250);
    connect(m_progressTimer, &QTimer::timeout, this, &CubeViewport::onProgressTimer);

    // Both lists hold one slot per band, all null at first. m_knownStretches remembers the stretch
    // in use when a band was last left; m_globalStretches keeps the first stretch with pairs that
    // a band was given.
    m_knownStretches.resize(cube->bandCount());
    m_globalStretches.resize(cube->bandCount());

    m_bgColor = Qt::black;
    m_image = QImage(viewport()->size(), QImage::Format_RGB32);
  }


  CubeViewport::~CubeViewport() {
    // The order matters: the borrowed camera and projection pointers are dropped before the ground
    // map they may point into, and the buffers, which were built on m_cubeData, go before the
    // thread is deleted.
    m_pixelBrick.reset();
    m_camera = nullptr;
    m_projection = nullptr;
    m_groundMap.reset();
    m_grayBuffer.reset();
    m_redBuffer.reset();
    m_greenBuffer.reset();
    m_blueBuffer.reset();
    if (m_cubeData) {
      m_cubeData->RemoveChangeListener();
      if (m_cubeDataThreadOwner) {
        delete m_cubeData;
      }
      m_cubeData = nullptr;
    }
    m_cube = nullptr;
    delete m_progressTimer;
    m_progressTimer = nullptr;
    m_pixmapPaintRects.clear();
    m_knownStretches.clear();
    m_globalStretches.clear();
  }


  void CubeViewport::reopenCube(const QString &access) {
    m_cubeData->ReopenCube(m_cubeId, access);
  }


  // Collects the buffers that exist: the gray one in gray view, the other three in colour view.
  // The pointers are borrowed and last only until viewGray or viewRGB resets a buffer, so the list
  // is built anew for each use and not kept.
  QList<ViewportBuffer *> CubeViewport::buffers() const {
    QList<ViewportBuffer *> all;
    for (ViewportBuffer *buffer :
         {m_grayBuffer.get(), m_redBuffer.get(), m_greenBuffer.get(), m_blueBuffer.get()}) {
      if (buffer) {
        all.append(buffer);
      }
    }
    return all;
  }


  bool CubeViewport::anyBufferWorking() const {
    for (ViewportBuffer *buffer : buffers()) {
      if (buffer->working()) {
        return true;
      }
    }
    return false;
  }


  // Applies one change to each buffer with painting held back. In colour view paintPixmap throws
  // when the three buffers do not start at the same place, which is the case halfway through a
  // pan. Calls must not be nested: the inner one would clear the flag while the outer one is still
  // changing buffers.
  template <typename Change> void CubeViewport::updateBuffers(Change change) {
    m_updatingBuffers = true;
    try {
      for (ViewportBuffer *buffer : buffers()) {
        change(buffer);
      }
    }
    catch (...) {
      // After a failure the queued areas are dropped and the flag is cleared. Left set, it would
      // make later paint requests queue up without being painted.
      m_updatingBuffers = false;
      m_pixmapPaintRects.clear();
      throw;
    }
    // The flag has to be cleared before the queued areas are painted, or paintPixmap would append
    // them again to the list being walked.
    m_updatingBuffers = false;
    paintPixmapRects();
  }


  // Replaces just the cube pointer and the caption. The buffers, m_cubeId and the lists of
  // stretches keep what was set up for the earlier cube, so the new one has to match it in size
  // and bands.
  void CubeViewport::setCube(Cube *cube) {
    m_cube = cube;
    setCaption();
  }


  int CubeViewport::cubeSamples() const {
    return m_cube->sampleCount();
  }


  int CubeViewport::cubeLines() const {
    return m_cube->lineCount();
  }


  int CubeViewport::cubeBands() const {
    return m_cube->bandCount();
  }


  QSize CubeViewport::sizeHint() const {
    return QSize(512, 512);
  }


  double CubeViewport::fitScaleWidth() const {
    return (double)viewport()->width() / (double)cubeSamples();
  }


  double CubeViewport::fitScaleHeight() const {
    return (double)viewport()->height() / (double)cubeLines();
  }


  // The smaller ratio lets the whole cube fit. A 512 by 512 viewport and a cube of 1024 samples by
  // 2048 lines give 0.5 and 0.25, so the scale is 0.25.
  double CubeViewport::fitScale() const {
    return std::min(fitScaleWidth(), fitScaleHeight());
  }


  void CubeViewport::contentsToCube(int x, int y, double &sample, double &line) const {
    sample = x / m_scale;
    line = y / m_scale;
  }


  // Adding 0.5 before the truncation rounds positive positions to the nearest pixel: sample 10.3
  // at scale 2 is 20.6, then 21.1, then 21. contentsToCube does not round, so going there and back
  // can differ by a fraction of a pixel.
  void CubeViewport::cubeToContents(double sample, double line, int &x, int &y) const {
    x = contentsPosition(sample * m_scale + 0.5);
    y = contentsPosition(line * m_scale + 0.5);
  }


  void CubeViewport::viewportToCube(int x, int y, double &sample, double &line) const {
    // The scroll bar value belongs to the middle of the viewport, so half the size is taken off.
    // With a width of 512, a bar at 300 and scale 2, x = 256 gives contents position 300 and
    // sample 150, while x = 0 gives 44 and sample 22.
    x = x + horizontalScrollBar()->value() - viewport()->width() / 2;
    y = y + verticalScrollBar()->value() - viewport()->height() / 2;
    contentsToCube(x, y, sample, line);
  }


  void CubeViewport::cubeToViewport(double sample, double line, int &x, int &y) const {
    cubeToContents(sample, line, x, y);
    x = x - horizontalScrollBar()->value() + viewport()->width() / 2;
    y = y - verticalScrollBar()->value() + viewport()->height() / 2;
  }


  void CubeViewport::getCubeArea(double &startSample, double &endSample, double &startLine,
                                 double &endLine) {
    // The corners are cut to the cube, since at a small scale or near an edge the viewport reaches
    // past it. The result is therefore the part of the cube that can be seen, not the full extent
    // of the viewport.
    viewportToCube(0, 0, startSample, startLine);
    startSample = std::max(startSample, 1.0);
    startLine = std::max(startLine, 1.0);
    viewportToCube(viewport()->width() - 1, viewport()->height() - 1, endSample, endLine);
    endSample = std::min(endSample, (double)cubeSamples());
    endLine = std::min(endLine, (double)cubeLines());
  }


  // Sets range, page step and value of both bars for the present m_scale without scrolling the
  // picture; callers move the buffers and the pixmap themselves. Qt limits a value to the range of
  // its bar, so a caller that needs the real movement reads the values back, as center does.
  void CubeViewport::updateScrollBars(int x, int y) {
    // The blocked flag of the viewport serves as a signal to scrollContentsBy, which the bars call
    // as their values change and which returns at once while the flag is set. Without it each
    // setValue here would pan the buffers and paint.
    viewport()->blockSignals(true);

    verticalScrollBar()->setValue(1);
    verticalScrollBar()->setMinimum(1);
    verticalScrollBar()->setMaximum((int)(std::ceil(cubeLines() * m_scale) + 0.5));
    verticalScrollBar()->setPageStep(viewport()->height() / 2);

    horizontalScrollBar()->setValue(1);
    horizontalScrollBar()->setMinimum(1);
    horizontalScrollBar()->setMaximum((int)(std::ceil(cubeSamples() * m_scale) + 0.5));
    horizontalScrollBar()->setPageStep(viewport()->width() / 2);

    if (horizontalScrollBar()->value() != x || verticalScrollBar()->value() != y) {
      horizontalScrollBar()->setValue(x);
      verticalScrollBar()->setValue(y);
      emit scaleChanged();
    }

    // Events already waiting for the viewport are delivered while the flag is still set, so that a
    // scroll they cause is ignored as well.
    QCoreApplication::sendPostedEvents(viewport(), 0);
    viewport()->blockSignals(false);
  }


  void CubeViewport::setScale(double newScale) {
    if (newScale == m_scale) {
      return;
    }
    if (viewport()->width() && viewport()->height()) {
      // The largest scale lets one cube pixel fill the longer side of the viewport; the smallest
      // shrinks the shorter side of the cube to one pixel. For an 800 by 600 viewport and a cube
      // of 1000 by 500 the range is 0.002 to 800. Before the viewport has a size no limit is
      // applied.
      newScale = std::min(newScale, (double)std::max(viewport()->width(), viewport()->height()));
      newScale = std::max(newScale, 1.0 / std::min(cubeLines(), cubeSamples()));
      // At a limit already: zooming further changes nothing and reloads nothing.
      if (newScale == m_scale) {
        return;
      }
    }

    double sample = 0.0, line = 0.0;
    // The cube point at the centre is read with the old scale, so this has to come before m_scale
    // changes. It is then put back in the centre: a bar at 200 with scale 1 means sample 200,
    // which at scale 2 puts the bar at 400.
    contentsToCube(horizontalScrollBar()->value(), verticalScrollBar()->value(), sample, line);

    m_scale = newScale;
    updateScrollBars(1, 1);
    int x = 0, y = 0;
    cubeToContents(sample, line, x, y);
    updateScrollBars(x, y);

    updateBuffers([](ViewportBuffer *buffer) { buffer->scaleChanged(); });

    emit scaleChanged();
    setCaption();
    paintPixmap();
    viewport()->repaint();
    emit screenPixelsChanged();
  }


  // Zooms and centres as one step. The buffers are disabled and painting is off in between, so
  // that nothing is loaded or drawn for the position that setScale(scale) passes through before
  // center moves on to the wanted one.
  void CubeViewport::setScale(double scale, double sample, double line) {
    viewport()->setUpdatesEnabled(false);

    // One buffer's state stands for all, because it is given back to each of them at the end. A
    // viewport that has not been shown yet thus keeps its buffers disabled.
    bool wasEnabled = false;
    if (m_grayBuffer) {
      wasEnabled = m_grayBuffer->enabled();
    }
    else if (m_redBuffer) {
      wasEnabled = m_redBuffer->enabled();
    }
    for (ViewportBuffer *buffer : buffers()) {
      buffer->enable(false);
    }

    const bool painting = m_paintPixmap;
    m_paintPixmap = false;
    try {
      setScale(scale);
      // center still runs when the scale was already right and setScale returned early. Painting
      // is back on for it, but with the buffers disabled it brings up background only; the real
      // picture is painted after they are enabled again.
      m_paintPixmap = painting;
      center(sample, line);
      for (ViewportBuffer *buffer : buffers()) {
        buffer->enable(wasEnabled);
      }
    }
    catch (...) {
      m_paintPixmap = painting;
      viewport()->setUpdatesEnabled(true);
      throw;
    }

    paintPixmap();
    viewport()->setUpdatesEnabled(true);
    viewport()->update();
    emit screenPixelsChanged();
  }


  // x and y are viewport pixels and are converted with the old scale, before the zoom. The cube
  // point under them ends up in the centre of the viewport, not under the same pixel.
  void CubeViewport::setScale(double scale, int x, int y) {
    double sample = 0.0, line = 0.0;
    viewportToCube(x, y, sample, line);
    setScale(scale, sample, line);
  }


  // The overloads differ only in argument types: two ints are viewport pixels, two doubles are a
  // sample and a line. Whole-number cube coordinates must be passed as double, or they are taken
  // as pixels.
  void CubeViewport::center(int x, int y) {
    double sample = 0.0, line = 0.0;
    viewportToCube(x, y, sample, line);
    center(sample, line);
  }


  void CubeViewport::center(double sample, double line) {
    int x = 0, y = 0;
    cubeToContents(sample, line, x, y);
    x++;
    y++;
    const int oldX = horizontalScrollBar()->value();
    const int oldY = verticalScrollBar()->value();

    updateScrollBars(x, y);
    // The bars stop at their ends, short of a point beyond them: the picture
    // and the buffers move as far as the bars did.
    const int dx = oldX - horizontalScrollBar()->value();
    const int dy = oldY - verticalScrollBar()->value();
    updateBuffers([dx, dy](ViewportBuffer *buffer) { buffer->pan(dx, dy); });
    shiftPixmap(dx, dy);
    emit screenPixelsChanged();
  }


  void CubeViewport::scrollBy(int dx, int dy) {
    QScrollBar *horizontal = horizontalScrollBar();
    QScrollBar *vertical = verticalScrollBar();
    // The step is shortened so that the bar stops at its end. With a bar at 5, a step of -10
    // becomes -4; with a bar at 395 and a maximum of 400, a step of 10 becomes 5. The same amount
    // can then be used for bars and buffers.
    if (horizontal->value() + dx <= 1) {
      dx = 1 - horizontal->value();
    }
    else if (horizontal->value() + dx >= horizontal->maximum()) {
      dx = horizontal->maximum() - horizontal->value();
    }
    if (vertical->value() + dy <= 1) {
      dy = 1 - vertical->value();
    }
    else if (vertical->value() + dy >= vertical->maximum()) {
      dy = vertical->maximum() - vertical->value();
    }
    if (dx == 0 && dy == 0) {
      return;
    }
    updateScrollBars(horizontal->value() + dx, vertical->value() + dy);
    // updateScrollBars keeps the bars from scrolling the contents, so it is done by hand here. The
    // signs are reversed because Qt passes the movement of the picture: a bar moved right by 5
    // moves the picture left by 5.
    scrollContentsBy(-dx, -dy);
  }


  void CubeViewport::scrollContentsBy(int dx, int dy) {
    // Set while updateScrollBars runs, whose callers pan the buffers themselves. Going on here
    // would pan them twice.
    if (viewport()->signalsBlocked()) {
      return;
    }
    bool working = false;
    updateBuffers([dx, dy, &working](ViewportBuffer *buffer) {
      buffer->pan(dx, dy);
      working = working || buffer->working();
    });

    // While a buffer is still loading, paintPixmap could show only background, so the old picture
    // is moved along and kept until the new values arrive. When nothing is left to load, the whole
    // picture is painted afresh from the buffers.
    if (working) {
      shiftPixmap(dx, dy);
    }
    else {
      m_pixmapPaintRects.clear();
      paintPixmap();
    }
    viewport()->update();
    emit screenPixelsChanged();
  }


  void CubeViewport::changeCursor(QCursor cursor) {
    viewport()->setCursor(cursor);
  }


  QPoint CubeViewport::cursorPosition() const {
    return viewport()->mapFromGlobal(QCursor::pos());
  }


  bool CubeViewport::cursorInside() const {
    const QPoint position = cursorPosition();
    return position.x() >= 0 && position.y() >= 0 && position.x() < viewport()->width() &&
           position.y() < viewport()->height();
  }


  void CubeViewport::setCursorPosition(int x, int y) {
    QCursor::setPos(viewport()->mapToGlobal(QPoint(x, y)));
  }


  void CubeViewport::moveCursor(int x, int y) {
    const QPoint target = QCursor::pos() + QPoint(x, y);
    const QPoint local = viewport()->mapFromGlobal(target);
    // A step that would leave the viewport is dropped, not shortened, so the arrow keys cannot
    // carry the cursor out of the picture.
    if (local.x() < 0 || local.y() < 0 || local.x() >= viewport()->width() ||
        local.y() >= viewport()->height()) {
      return;
    }
    QCursor::setPos(target);
  }


  // Reads straight from the cube, not from the buffers, so the result is the stored value before
  // any stretch and the pixel need not be in view. Sample, line and band count from 1. The one
  // brick is reused by each call, and only its first value is returned.
  double CubeViewport::channelPixel(int band, int sample, int line) {
    m_pixelBrick->SetBasePosition(sample, line, band);
    m_cube->read(*m_pixelBrick);
    return (*m_pixelBrick)[0];
  }


  double CubeViewport::grayPixel(int sample, int line) {
    return channelPixel(grayBand(), sample, line);
  }


  double CubeViewport::redPixel(int sample, int line) {
    return channelPixel(redBand(), sample, line);
  }


  double CubeViewport::greenPixel(int sample, int line) {
    return channelPixel(greenBand(), sample, line);
  }


  double CubeViewport::bluePixel(int sample, int line) {
    return channelPixel(blueBand(), sample, line);
  }


  void CubeViewport::paintPixmap() {
    // A QRect made from two points includes both of them, hence the last column and row, not the
    // width and height.
    paintPixmap(QRect(QPoint(0, 0), QPoint(m_image.width() - 1, m_image.height() - 1)));
  }


  // Paints one area of m_pixmap, in viewport pixels. The tests come in a fixed order: with
  // painting off the request is dropped, during a buffer change it is queued, and without a pixmap
  // there is nothing to paint on. Whoever turns painting back on must therefore ask for a full
  // paint, as resizeEvent and showEvent do.
  void CubeViewport::paintPixmap(QRect rect) {
    if (!m_paintPixmap) {
      return;
    }
    if (m_updatingBuffers) {
      m_pixmapPaintRects.append(rect);
      return;
    }
    if (m_pixmap.isNull()) {
      return;
    }

    QPainter painter(&m_pixmap);
    // The background goes in first, so that parts beyond the cube show m_bgColor. If a buffer is
    // still working the method stops after this, and bufferUpdated paints the area again when
    // values arrive.
    painter.fillRect(rect, QBrush(m_bgColor, Qt::SolidPattern));

    QRect area;
    if (m_grayBuffer && m_grayBuffer->enabled()) {
      if (m_grayBuffer->working()) {
        return;
      }
      area = m_grayBuffer->bufferXYRect().intersected(rect);
      paintGrayRows(area);
    }
    else if (m_redBuffer && m_redBuffer->enabled()) {
      if (m_redBuffer->working() || m_greenBuffer->working() || m_blueBuffer->working()) {
        return;
      }
      const QRect red = m_redBuffer->bufferXYRect();
      const QRect green = m_greenBuffer->bufferXYRect();
      const QRect blue = m_blueBuffer->bufferXYRect();
      // One row index and one target area serve all three channels, so the buffers have to start
      // at the same viewport position. Without this check their colours would be drawn shifted
      // against each other.
      if (green.top() != red.top() || green.top() != blue.top() || green.left() != red.left() ||
          green.left() != blue.left()) {
        throw IException(IException::ProgrammerError, "Buffer rects mismatched", TAVI_FILEINFO);
      }
      area = red.intersected(rect);
      paintColorRows(area);
    }

    if (!area.isEmpty()) {
      painter.drawImage(area.topLeft(), m_image, area);
    }
    updateWhatsThis();
  }


  /**
   * Gray values go through the red, green and blue channel stretches, whose
   * pairs are the gray stretch's. A whole row is mapped at a time with
   * Stretch::MapValues, which gives what Map gives for each value; when two
   * channels map alike (the usual case), the row mapped for one serves both.
   */
  void CubeViewport::paintGrayRows(const QRect &area) {
    const QRect bufferRect = m_grayBuffer->bufferXYRect();
    const Stretch red = m_red.getStretch();
    const Stretch green = m_green.getStretch();
    const Stretch blue = m_blue.getStretch();
    // The three comparisons are made once for the whole area, so that each row is mapped once,
    // twice or three times, as few as the stretches allow.
    const bool greenAsRed = green == red;
    const bool blueAsRed = blue == red;
    const bool blueAsGreen = blue == green;

    for (int y = area.top(); y <= area.bottom(); y++) {
      const std::vector<double> &line = m_grayBuffer->getLine(y - bufferRect.top());
      if (line.empty()) {
        break;
      }
      if (y >= m_image.height()) {
        throw IException(IException::ProgrammerError, "y too big", TAVI_FILEINFO);
      }
      const int first = area.left() - bufferRect.left();
      if (first < 0) {
        throw IException(IException::ProgrammerError, "bufferX < 0", TAVI_FILEINFO);
      }
      // A line can end before the area does. With area 10 to 200, a buffer starting at 4 and 100
      // values, first is 6 and last is min(200, 103) = 103, so 94 values are painted: entries 6 to
      // 99 of the line.
      const int last = std::min(area.right(), bufferRect.left() + (int)line.size() - 1);
      if (last < area.left()) {
        continue;
      }
      if (last >= m_image.width()) {
        throw IException(IException::ProgrammerError, "x too big", TAVI_FILEINFO);
      }
      const int count = last - area.left() + 1;
      const double *values = line.data() + first;

      mapInto(m_redRow, values, count, red);
      const std::vector<double> *greenRow = &m_redRow;
      if (!greenAsRed) {
        mapInto(m_greenRow, values, count, green);
        greenRow = &m_greenRow;
      }
      const std::vector<double> *blueRow = &m_redRow;
      if (!blueAsRed) {
        if (blueAsGreen) {
          blueRow = greenRow;
        }
        else {
          mapInto(m_blueRow, values, count, blue);
          blueRow = &m_blueRow;
        }
      }

      QRgb *pixels = reinterpret_cast<QRgb *>(m_image.scanLine(y)) + area.left();
      if (greenRow == &m_redRow && blueRow == &m_redRow) {
        // One stretch for all three: one conversion gives all three bytes.
        const double *mapped = m_redRow.data();
        for (int i = 0; i < count; i++) {
          // Multiplying by 0x010101 copies the byte into red, green and blue: 0x80 becomes
          // 0x808080.
          pixels[i] = 0xFF000000u | screenByte(mapped[i]) * 0x010101u;
        }
        continue;
      }
      for (int i = 0; i < count; i++) {
        pixels[i] = screenColor(m_redRow[i], (*greenRow)[i], (*blueRow)[i]);
      }
    }
  }


  void CubeViewport::paintColorRows(const QRect &area) {
    const QRect redRect = m_redBuffer->bufferXYRect();
    const QRect greenRect = m_greenBuffer->bufferXYRect();
    const QRect blueRect = m_blueBuffer->bufferXYRect();
    const Stretch red = m_red.getStretch();
    const Stretch green = m_green.getStretch();
    const Stretch blue = m_blue.getStretch();
    const int count = area.width();

    for (int y = area.top(); y <= area.bottom(); y++) {
      // The row index is worked out from the red buffer alone; paintPixmap has checked that the
      // other two start at the same row.
      const int index = y - redRect.top();
      const std::vector<double> &redLine = m_redBuffer->getLine(index);
      const std::vector<double> &greenLine = m_greenBuffer->getLine(index);
      const std::vector<double> &blueLine = m_blueBuffer->getLine(index);
      if ((int)redLine.size() < count || (int)greenLine.size() < count ||
          (int)blueLine.size() < count) {
        throw IException(IException::ProgrammerError, "Empty buffer line", TAVI_FILEINFO);
      }
      mapInto(m_redRow, redLine.data() + (area.left() - redRect.left()), count, red);
      mapInto(m_greenRow, greenLine.data() + (area.left() - greenRect.left()), count, green);
      mapInto(m_blueRow, blueLine.data() + (area.left() - blueRect.left()), count, blue);

      QRgb *pixels = reinterpret_cast<QRgb *>(m_image.scanLine(y)) + area.left();
      for (int i = 0; i < count; i++) {
        pixels[i] = screenColor(m_redRow[i], m_greenRow[i], m_blueRow[i]);
      }
    }
  }


  void CubeViewport::paintPixmapRects() {
    for (const QRect &rect : m_pixmapPaintRects) {
      paintPixmap(rect);
    }
    m_pixmapPaintRects.clear();
  }


  void CubeViewport::shiftPixmap(int dx, int dy) {
    if (!m_paintPixmap || m_pixmap.isNull()) {
      return;
    }

    // A copy is needed because the picture is drawn back onto the pixmap it comes from. The inner
    // block ends the painter before paintPixmap opens its own, since Qt allows one active painter
    // per pixmap.
    const QPixmap copy = m_pixmap.copy();
    {
      QPainter painter(&m_pixmap);
      painter.fillRect(m_pixmap.rect(), QBrush(m_bgColor, Qt::SolidPattern));
      const int width = m_pixmap.width();
      const int height = m_pixmap.height();
      // The source starts where the picture is cut off, the target where it moves to. With dx = 10
      // column 0 goes to column 10; with dx = -10 column 10 goes to column 0. The spare pixel in
      // width and height is clipped.
      painter.drawPixmap(QPoint(std::max(dx, 0), std::max(dy, 0)), copy,
                         QRect(std::max(-dx, 0), std::max(-dy, 0),
                               width - std::max(-dx, 0) + 1, height - std::max(-dy, 0) + 1));
    }

    const int width = m_pixmap.width();
    const int height = m_pixmap.height();
    // Only the strips uncovered by the move are painted from the buffers. For a width of 100 and
    // dx = -10 that is columns 90 to 100. A diagonal move paints two strips, which overlap in one
    // corner.
    if (dx > 0) {
      paintPixmap(QRect(QPoint(0, 0), QPoint(dx, height)));
    }
    else if (dx < 0) {
      paintPixmap(QRect(QPoint(width + dx, 0), QPoint(width, height)));
    }
    if (dy > 0) {
      paintPixmap(QRect(QPoint(0, 0), QPoint(width, dy)));
    }
    else if (dy < 0) {
      paintPixmap(QRect(QPoint(0, height + dy), QPoint(width, height)));
    }
    viewport()->update();
  }


  void CubeViewport::bufferUpdated(QRect rect) {
    paintPixmap(rect);
    // In colour view each buffer reports by itself, and until the last one is ready the pixmap
    // holds just background here. Repainting the screen only when none is working avoids showing
    // that.
    if (!anyBufferWorking()) {
      viewport()->repaint(rect);
      // The progress bar shows the load finished now, not at the timer's next tick.
      if (m_progressTimer->isActive()) {
        emit progressChanged(100);
      }
    }
  }


  QRect CubeViewport::cubeAreaToViewport(double startSample, double startLine, double endSample,
                                         double endLine) const {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cubeToViewport(startSample, startLine, x1, y1);
    cubeToViewport(endSample, endLine, x2, y2);
    // An area out of view comes back as an empty rectangle, which callers test for. In a viewport
    // 512 wide, x from 700 to 750 becomes left 700 and right 512, and a QRect whose right is less
    // than its left is empty.
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, viewport()->width());
    y2 = std::min(y2, viewport()->height());
    return QRect(QPoint(x1, y1), QPoint(x2, y2));
  }


  /**
   * A brick changed through the data thread. The area asked of the buffers
   * reaches a pixel beyond the brick on every side, so that at any zoom
   * every viewport pixel that shows one of its pixels is among them; the
   * buffers take from the brick only the cells that show its own pixels,
   * and the area is painted again.
   */
  void CubeViewport::cubeDataChanged(int cubeId, const Brick *brick) {
    // The two hand-off calls bracket the whole use of the brick. On success and on failure alike
    // handOffFrom comes first and doneWithData last, after which the brick must not be touched, as
    // the thread has been told that this viewport is finished with it.
    handOffTo(brick);
    try {
      if (cubeId == m_cubeId) {
        // A brick at sample 10 with 4 samples covers 10 to 13, so the area runs from 9 to 14. At
        // the cube's edge it is cut to half a pixel outside: a start of 0 becomes 0.5, the outer
        // edge of pixel 1.
        double startSample = brick->Sample(0) - 1;
        double startLine = brick->Line(0) - 1;
        double endSample = brick->Sample(0) + brick->SampleDimension();
        double endLine = brick->Line(0) + brick->LineDimension();
        startSample = std::max(startSample, 0.5);
        startLine = std::max(startLine, 0.5);
        endSample = std::min(endSample, cubeSamples() + 0.5);
        endLine = std::min(endLine, cubeLines() + 0.5);
        const QRect rect = cubeAreaToViewport(startSample, startLine, endSample, endLine);
        bool shown = false;
        updateBuffers([this, &rect, &shown, brick](ViewportBuffer *buffer) {
          buffer->fillBuffer(rect, brick);
          // The buffers took the values without their queue: nothing else repaints them.
          if (!shown && !rect.isEmpty() && rect.intersects(buffer->bufferXYRect())) {
            shown = true;
            paintPixmap(rect);
          }
        });
        if (shown) {
          viewport()->update(rect);
        }
      }
    }
    catch (...) {
      handOffFrom(brick);
      emit doneWithData(cubeId, brick);
      throw;
    }
    handOffFrom(brick);
    emit doneWithData(cubeId, brick);
  }


  /**
   * A buffer is asked to load the area again only where it shows some of
   * it: a tool may have written where this view does not look (an undo of
   * an edit scrolled out of view), and that is no error.
   */
  void CubeViewport::cubeContentsChanged(QRect cubeRect) {
    // QRect's right and bottom are the last pixel itself, so samples 10 to 13 give 9 to 14, a
    // pixel more on either side as in cubeDataChanged. No brick is passed on here, so the buffers
    // have to load the values themselves.
    double startSample = cubeRect.left() - 1;
    double startLine = cubeRect.top() - 1;
    double endSample = cubeRect.right() + 1;
    double endLine = cubeRect.bottom() + 1;
    if (startSample < 1) {
      startSample = 0.5;
    }
    if (startLine < 1) {
      startLine = 0.5;
    }
    if (endSample > cubeSamples()) {
      endSample = cubeSamples() + 0.5;
    }
    if (endLine > cubeLines()) {
      endLine = cubeLines() + 0.5;
    }
    const QRect rect = cubeAreaToViewport(startSample, startLine, endSample, endLine);
    updateBuffers([&rect](ViewportBuffer *buffer) {
      if (!rect.isEmpty() && rect.intersects(buffer->bufferXYRect())) {
        buffer->fillBuffer(rect);
      }
    });
  }


  void CubeViewport::enableProgress() {
    // Calls made while the timer runs are ignored, so a second load does not throw the progress
    // bar back to 0.
    if (!m_progressTimer->isActive()) {
      m_progressTimer->start();
      emit progressChanged(0);
    }
  }


  void CubeViewport::onProgressTimer() {
    double progress = 0.0;
    bool done = false;
    // Gray progress counts in full, each colour by a third: 1.0, 0.5 and 0 add up to 0.5, shown as
    // 50. The load is done only when none of the channels is working.
    if (m_grayBuffer) {
      progress = m_grayBuffer->currentProgress();
      done = !m_grayBuffer->working();
    }
    if (m_redBuffer) {
      progress += m_redBuffer->currentProgress() / 3.0;
      done = !m_redBuffer->working();
    }
    if (m_greenBuffer) {
      progress += m_greenBuffer->currentProgress() / 3.0;
      done = done && !m_greenBuffer->working();
    }
    if (m_blueBuffer) {
      done = done && !m_blueBuffer->working();
      progress += m_blueBuffer->currentProgress() / 3.0;
    }

    if (done) {
      m_progressTimer->stop();
      emit screenPixelsChanged();
      emit progressChanged(100);
      return;
    }
    int percent = (int)(progress * 100);
    // 100 is kept for a finished load, so progress that already rounds up to full shows as 99
    // while a buffer still works.
    if (percent >= 100) {
      percent = 99;
    }
    emit progressChanged(percent);
  }


  // Turns mouse events of the viewport widget into signals for the tools. Returning true ends the
  // handling of an event, so the widget does not see it; other events, resizing and painting among
  // them, return false and go on as usual.
  bool CubeViewport::eventFilter(QObject *watched, QEvent *event) {
    if (watched != viewport()) {
      return QAbstractScrollArea::eventFilter(watched, event);
    }

    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit mouseButtonPress(mouse->pos(), buttonWithModifiers(mouse->button(), mouse->modifiers()));
        return true;
      }
      case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit mouseButtonRelease(mouse->pos(),
                                buttonWithModifiers(mouse->button(), mouse->modifiers()));
        return true;
      }
      case QEvent::MouseButtonDblClick: {
        emit mouseDoubleClick(static_cast<QMouseEvent *>(event)->pos());
        return true;
      }
      case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        emit mouseMove(mouse->pos());
        emit mouseMove(mouse->pos(), buttonWithModifiers(Qt::NoButton, mouse->modifiers()));
        return true;
      }
      case QEvent::Enter:
        // With tracking on, Qt reports moves even when no button is pressed. It is switched off
        // again as the mouse leaves.
        viewport()->setMouseTracking(true);
        emit mouseEnter();
        return true;
      case QEvent::Leave:
        viewport()->setMouseTracking(false);
        emit mouseLeave();
        return true;
      default:
        return false;
    }
  }


  void CubeViewport::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
      // Zooming keeps the centre and goes by factors of two within the limits of setScale. The
      // arrow keys move the mouse cursor by one screen pixel instead of scrolling, which the base
      // class would do with them.
      case Qt::Key_Plus:
        setScale(m_scale * 2.0);
        break;
      case Qt::Key_Minus:
        setScale(m_scale * 0.5);
        break;
      case Qt::Key_Left:
        moveCursor(-1, 0);
        break;
      case Qt::Key_Up:
        moveCursor(0, -1);
        break;
      case Qt::Key_Right:
        moveCursor(1, 0);
        break;
      case Qt::Key_Down:
        moveCursor(0, 1);
        break;
      default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
  }


  void CubeViewport::resizeEvent(QResizeEvent *event) {
    QAbstractScrollArea::resizeEvent(event);
    // While the buffers adapt to the new size, m_image and m_pixmap still have the old one, so
    // painting is off and requests are dropped. The full paint at the end makes up for them.
    m_paintPixmap = false;
    updateBuffers([](ViewportBuffer *buffer) { buffer->resizedViewport(); });

    m_image = QImage(viewport()->size(), QImage::Format_RGB32);
    m_pixmap = QPixmap(viewport()->size());
    m_paintPixmap = true;

    // The present values are passed back in because page step and range are set anew there, and
    // the values are moved to 1 on the way.
    updateScrollBars(horizontalScrollBar()->value(), verticalScrollBar()->value());

    m_viewportWhatsThisText = "<p><b>Viewport Dimensions:</b>       <blockQuote>Samples = " +
                              toString(viewport()->width()) + "<br>Lines = " +
                              toString(viewport()->height()) + "</blockquote></p>";

    paintPixmap();
    viewport()->update();
    emit screenPixelsChanged();
  }


  void CubeViewport::showEvent(QShowEvent *event) {
    // -1 marks a viewport whose scale has not been chosen. The first show fits the whole cube and
    // centres it, which needs the viewport's real size; later shows keep the user's scale and
    // position.
    if (m_scale == -1.0) {
      setScale(fitScale(), 0.5 * cubeSamples(), 0.5 * cubeLines());
    }
    if (m_grayBuffer && !m_grayBuffer->enabled()) {
      m_grayBuffer->enable(true);
      m_grayBuffer->addStretchAction();
    }
    QAbstractScrollArea::showEvent(event);
    setVisible(true);
    m_paintPixmap = true;
    paintPixmap();
  }


  void CubeViewport::paintEvent(QPaintEvent *) {
  }


  // Band display and stretches.

  void CubeViewport::checkBand(int band) const {
    if (band < 1 || band > cubeBands()) {
      throw IException(IException::ProgrammerError,
                       "Band [" + toString(band) + "] is not a band of the cube [" +
                           m_cube->fileName() + "], which has [" + toString(cubeBands()) +
                           "] bands",
                       TAVI_FILEINFO);
    }
  }


  void CubeViewport::viewGray(int band) {
    // The check comes before any change, so a wrong band leaves the view as it was. The indexing
    // of the stretch lists by band minus 1 below relies on it.
    checkBand(band);
    m_gray.band = band;
    m_color = false;
    setCaption();

    if (!m_grayBuffer) {
      m_grayBuffer.reset(new ViewportBuffer(this, m_cubeData, m_cubeId));
    }
    m_redBuffer.reset();
    m_greenBuffer.reset();
    m_blueBuffer.reset();

    const int oldBand = m_grayBuffer->getBand();
    if (band != oldBand) {
      // The stretch in use is stored under the band being left, to be found when that band is
      // shown again. A buffer that reports a negative band has shown none, so there is nothing to
      // store.
      if (oldBand >= 0) {
        m_knownStretches[oldBand - 1].reset(new Stretch(m_gray.getStretch()));
      }
      m_grayBuffer->setBand(band);
      m_gray.band = band;
      // A band seen before gets its remembered stretch back at once; for another the buffer is
      // asked for a stretch action. stretchGray also copies the pairs to the colour channels,
      // which gray painting reads.
      if (m_knownStretches[band - 1]) {
        stretchGray(*m_knownStretches[band - 1]);
      }
      else {
        m_grayBuffer->addStretchAction();
      }
    }

    if (m_camera) {
      m_camera->SetBand(band);
    }
    viewport()->repaint();
  }


  void CubeViewport::viewRGB(int redBand, int greenBand, int blueBand) {
    // All three bands are checked before the first assignment, so one wrong band does not leave
    // the channels half changed.
    checkBand(redBand);
    checkBand(greenBand);
    checkBand(blueBand);
    m_red.band = redBand;
    m_green.band = greenBand;
    m_blue.band = blueBand;
    m_color = true;
    setCaption();

    if (!m_redBuffer) {
      m_redBuffer.reset(new ViewportBuffer(this, m_cubeData, m_cubeId));
    }
    if (!m_greenBuffer) {
      m_greenBuffer.reset(new ViewportBuffer(this, m_cubeData, m_cubeId));
    }
    if (!m_blueBuffer) {
      m_blueBuffer.reset(new ViewportBuffer(this, m_cubeData, m_cubeId));
    }

    struct Channel {
      ViewportBuffer *buffer;
      BandInfo *info;
      int band;
    };
    for (const Channel &channel : {Channel{m_redBuffer.get(), &m_red, redBand},
                                   Channel{m_greenBuffer.get(), &m_green, greenBand},
                                   Channel{m_blueBuffer.get(), &m_blue, blueBand}}) {
      // A channel whose band stays the same keeps its stretch. The remembered stretches are shared
      // by the channels, taken in the order red, green, blue: if red goes from band 1 to 3 and
      // green from 2 to 1, green gets the stretch red just left behind for band 1.
      const int oldBand = channel.buffer->getBand();
      if (channel.band == oldBand) {
        continue;
      }
      if (oldBand >= 0) {
        m_knownStretches[oldBand - 1].reset(new Stretch(channel.info->getStretch()));
      }
      channel.buffer->setBand(channel.band);
      channel.info->band = channel.band;
      if (m_knownStretches[channel.band - 1]) {
        channel.info->setStretch(*m_knownStretches[channel.band - 1]);
      }
      else {
        channel.buffer->addStretchAction();
      }
    }

    // The gray buffer goes last. paintPixmap prefers an enabled gray buffer, so paint requests
    // made before this point still find a complete view.
    m_grayBuffer.reset();

    if (m_camera) {
      m_camera->SetBand(redBand);
    }
  }


  Stretch CubeViewport::grayStretch() const {
    return m_gray.getStretch();
  }


  Stretch CubeViewport::redStretch() const {
    return m_red.getStretch();
  }


  Stretch CubeViewport::greenStretch() const {
    return m_green.getStretch();
  }


  Stretch CubeViewport::blueStretch() const {
    return m_blue.getStretch();
  }


  void CubeViewport::stretchGray(const Stretch &stretch) {
    // Only the first stretch with pairs is kept as the band's global one, so that
    // stretchKnownGlobal can return to it after later adjustments. An empty stretch does not take
    // the slot.
    std::unique_ptr<Stretch> &global = m_globalStretches[grayBand() - 1];
    if (!global && stretch.PairCount() > 0) {
      global.reset(new Stretch(stretch));
    }
    m_gray.setStretch(stretch);

    // paintGrayRows maps with these three stretches, not with m_gray, so the pairs have to be
    // copied for the change to be seen. CopyPairs leaves each channel its own outputs for special
    // pixels.
    for (BandInfo *channel : {&m_red, &m_green, &m_blue}) {
      Stretch withPairs = channel->getStretch();
      withPairs.CopyPairs(stretch);
      channel->setStretch(withPairs);
    }

    paintPixmap();
    viewport()->update();
  }


  // The colour counterpart of stretchGray: it changes the one channel and, by the same rule, keeps
  // the first stretch with pairs as the global one of that channel's band.
  void CubeViewport::applyChannelStretch(BandInfo &channel, const Stretch &stretch) {
    channel.setStretch(stretch);
    std::unique_ptr<Stretch> &global = m_globalStretches[channel.band - 1];
    if (!global && stretch.PairCount() > 0) {
      global.reset(new Stretch(channel.getStretch()));
    }
    paintPixmap();
    viewport()->update();
  }


  void CubeViewport::stretchRed(const Stretch &stretch) {
    applyChannelStretch(m_red, stretch);
  }


  void CubeViewport::stretchGreen(const Stretch &stretch) {
    applyChannelStretch(m_green, stretch);
  }


  void CubeViewport::stretchBlue(const Stretch &stretch) {
    applyChannelStretch(m_blue, stretch);
  }


  // The text gives pairs only: the channel keeps its own outputs for the
  // special pixels and for values below and above them, so that a colour
  // channel still shows the high values white and not as the special value
  // a new stretch would give them.
  Stretch CubeViewport::parsedStretch(const BandInfo &channel, const QString &string) {
    // The text is parsed into a copy, so the channel itself stays unchanged until the caller
    // applies the result.
    Stretch stretch = channel.getStretch();
    stretch.Parse(string);
    return stretch;
  }


  void CubeViewport::stretchGray(const QString &string) {
    stretchGray(parsedStretch(m_gray, string));
  }


  void CubeViewport::stretchRed(const QString &string) {
    stretchRed(parsedStretch(m_red, string));
  }


  void CubeViewport::stretchGreen(const QString &string) {
    stretchGreen(parsedStretch(m_green, string));
  }


  void CubeViewport::stretchBlue(const QString &string) {
    stretchBlue(parsedStretch(m_blue, string));
  }


  // Puts back the global stretch of each band on display. A channel whose band has none keeps the
  // stretch it has.
  void CubeViewport::stretchKnownGlobal() {
    if (m_globalStretches.empty()) {
      return;
    }
    if (m_color) {
      if (m_globalStretches[redBand() - 1]) {
        stretchRed(*m_globalStretches[redBand() - 1]);
      }
      if (m_globalStretches[greenBand() - 1]) {
        stretchGreen(*m_globalStretches[greenBand() - 1]);
      }
      if (m_globalStretches[blueBand() - 1]) {
        stretchBlue(*m_globalStretches[blueBand() - 1]);
      }
    }
    else if (m_globalStretches[grayBand() - 1]) {
      stretchGray(*m_globalStretches[grayBand() - 1]);
    }
  }


  // Fills the remembered stretch of each band, which takes effect when a band is next switched to.
  // The picture on display does not change, and leaving its band overwrites that band's slot with
  // the stretch then in use.
  void CubeViewport::setAllBandStretches(Stretch stretch) {
    for (std::unique_ptr<Stretch> &known : m_knownStretches) {
      known.reset(new Stretch(stretch));
    }
  }


  // With its slot null, a band gets a new stretch action the next time it is switched to. The
  // global stretches are kept.
  void CubeViewport::forgetStretches() {
    for (std::unique_ptr<Stretch> &known : m_knownStretches) {
      known.reset();
    }
  }


  // Caption, close confirmation and What's This information.

  void CubeViewport::setGlobalStretch(int band, const Stretch *stretch) {
    checkBand(band);
    // The stretch is copied, so the caller keeps its own. A null pointer empties the slot, and the
    // next stretch with pairs applied to that band fills it again.
    m_globalStretches[band - 1].reset(stretch ? new Stretch(*stretch) : nullptr);
  }


  void CubeViewport::forgetGlobalStretches() {
    // Clearing first is what forgets the stretches; resize alone would keep the existing entries.
    // The list must get its full length back because it is indexed by band without a further test.
    m_globalStretches.clear();
    m_globalStretches.resize(m_cube->bandCount());
  }


  void CubeViewport::cubeChanged(bool changed) {
    // Recorded for confirmClose and for the star in the caption, which appears the next time
    // setCaption runs.
    m_saveEnabled = changed;
  }


  void CubeViewport::setCaption() {
    // A scale of 0.25 shows as "25%". The bands come from the channel records, not from the
    // buffers, so the caption can be set before the buffers of a new view exist.
    QString caption = QFileInfo(m_cube->fileName()).fileName() + " @ " +
                      QString::number(m_scale * 100, 'g', 6) + "% ";
    if (m_color) {
      caption += QString("(RGB = %1,%2,%3)").arg(redBand()).arg(greenBand()).arg(blueBand());
    }
    else {
      caption += QString("(Gray = %1)").arg(grayBand());
    }
    if (m_saveEnabled) {
      caption += "*";
    }
    // Every caller gives a parent; a viewport of its own is its own window.
    QWidget *window = parentWidget() ? parentWidget() : this;
    window->setWindowTitle(caption);
    emit windowTitleChanged();
  }


  // Returns whether closing may go on. Save and Discard only send a signal, which leaves the work
  // to its receiver; Cancel, or any other way out of the box, returns false.
  bool CubeViewport::confirmClose() {
    if (!m_saveEnabled) {
      return true;
    }
    QMessageBox box(QMessageBox::Information, tr("Confirm Save"),
                    tr("The cube [<font color='red'>%1</font>] contains unsaved changes. Do you "
                       "want to save the changes before exiting?")
                        .arg(m_cube->fileName()),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.exec();
    const QMessageBox::StandardButton answer = box.standardButton(box.clickedButton());
    if (answer == QMessageBox::Save) {
      emit saveChanges(this);
      return true;
    }
    if (answer == QMessageBox::Discard) {
      emit discardChanges(this);
      return true;
    }
    return false;
  }


  // Leaves the keyword as it came when the label has no filter names. Callers pass an empty one
  // and take a size of 0 to mean there are none.
  void CubeViewport::getBandFilterName(PvlKeyword &keyword) {
    const PvlObject &cubeObject = m_cube->label()->findObject("TaviCube");
    if (cubeObject.hasGroup("BandBin")) {
      const PvlGroup &bandBin = cubeObject.findGroup("BandBin");
      if (bandBin.hasKeyword("FilterName")) {
        keyword = bandBin.findKeyword("FilterName");
      }
    }
  }


  namespace {
    //! The filter name of a band, or "None" when the keyword has no value for it.
    QString filterOf(const PvlKeyword &filter, int band) {
      // Bands count from 1 and keyword values from 0. With two names, band 2 reads entry 1 and
      // band 3 gives "None".
      return band <= filter.size() ? filter[band - 1] : QString("None");
    }

    int rounded(double value) {
      // Truncation after adding 0.5 rounds to the nearest number only for values that are not
      // negative: 10.5 gives 11. The areas passed in start at 1 or above.
      return (int)(value + 0.5);
    }
  }


  // Needs the buffers that belong to the mode: all three colour ones when m_color is set,
  // otherwise the gray one. The virtual number is the band as the viewer counts it, and the
  // physical one is what the cube maps it to.
  QString CubeViewport::bandsWhatsThis(const PvlKeyword &filter) {
    if (m_color) {
      const int red = m_redBuffer->getBand();
      const int green = m_greenBuffer->getBand();
      const int blue = m_blueBuffer->getBand();
      QString text = "Bands(RGB)&nbsp;Virtual  = " + toString(red) + ", " + toString(green) +
                     ", " + toString(blue) + " Physical = " +
                     toString(m_cube->physicalBand(red)) + ", " +
                     toString(m_cube->physicalBand(green)) + ", " +
                     toString(m_cube->physicalBand(blue));
      if (filter.size() > 0) {
        text += "<br>FilterName = " + filterOf(filter, red) + ", " + filterOf(filter, green) +
                ", " + filterOf(filter, blue);
      }
      return text;
    }
    const int gray = m_grayBuffer->getBand();
    QString text = "Band(Gray)&nbsp;Virtual = " + toString(gray) + " Physical = " +
                   toString(m_cube->physicalBand(gray));
    if (filter.size() > 0 && gray <= filter.size()) {
      text += "<br>FilterName = " + filter[gray - 1];
    }
    return text;
  }


  void CubeViewport::updateWhatsThis() {
    // paintPixmap calls this at the end of a finished paint, so the visible area in the help
    // follows scrolling and zooming. The text on the viewport's size comes from resizeEvent and is
    // empty until the first one.
    double startSample = 0.0, endSample = 0.0, startLine = 0.0, endLine = 0.0;
    getCubeArea(startSample, endSample, startLine, endLine);
    PvlKeyword filter;
    getBandFilterName(filter);

    const QString area = "<p><b>Visible Cube Area:</b><blockQuote>       Samples = " +
                         toString(rounded(startSample)) + "-" + toString(rounded(endSample)) +
                         "<br>       Lines = " + toString(rounded(startLine)) + "-" +
                         toString(rounded(endLine)) + "<br> " + bandsWhatsThis(filter) +
                         "</blockQuote></p>";
    const QString help = m_whatsThisText + area + m_cubeWhatsThisText + m_viewportWhatsThisText;
    setWhatsThis(help);
    viewport()->setWhatsThis(help);
  }


  void CubeViewport::getAllWhatsThisInfo(Pvl &pvl) {
    PvlObject whatsThis("WhatsThis");
    whatsThis.addKeyword(PvlKeyword("Cube", m_cube->fileName()));

    PvlGroup cubeDimensions("CubeDimensions");
    cubeDimensions.addKeyword(PvlKeyword("Samples", toString(cubeSamples())));
    cubeDimensions.addKeyword(PvlKeyword("Lines", toString(cubeLines())));
    cubeDimensions.addKeyword(PvlKeyword("Bands", toString(cubeBands())));
    whatsThis.addGroup(cubeDimensions);

    PvlGroup viewportDimensions("ViewportDimensions");
    viewportDimensions.addKeyword(PvlKeyword("Samples", toString(viewport()->width())));
    viewportDimensions.addKeyword(PvlKeyword("Lines", toString(viewport()->height())));
    whatsThis.addGroup(viewportDimensions);

    double startSample = 0.0, endSample = 0.0, startLine = 0.0, endLine = 0.0;
    // The same clipped and rounded area as in updateWhatsThis, so the stored numbers agree with
    // the help shown on screen.
    getCubeArea(startSample, endSample, startLine, endLine);
    PvlObject cubeArea("CubeArea");
    cubeArea.addKeyword(PvlKeyword("StartSample", toString(rounded(startSample))));
    cubeArea.addKeyword(PvlKeyword("EndSample", toString(rounded(endSample))));
    cubeArea.addKeyword(PvlKeyword("StartLine", toString(rounded(startLine))));
    cubeArea.addKeyword(PvlKeyword("EndLine", toString(rounded(endLine))));

    PvlKeyword filter;
    getBandFilterName(filter);
    PvlGroup bands("Bands");
    if (m_color) {
      const int channels[] = {m_redBuffer->getBand(), m_greenBuffer->getBand(),
                              m_blueBuffer->getBand()};
      bands.addKeyword(PvlKeyword("Color", "RGB"));
      PvlKeyword virtualBands("Virtual");
      PvlKeyword physicalBands("Physical");
      PvlKeyword filterNames("FilterName");
      // The values of the three keywords run in parallel, in the order red, green, blue. A band
      // without a name adds "None" to keep them aligned, and the names are left out altogether
      // when the label has none.
      for (int band : channels) {
        virtualBands += toString(band);
        physicalBands += toString(m_cube->physicalBand(band));
        filterNames += filterOf(filter, band);
      }
      bands.addKeyword(virtualBands);
      bands.addKeyword(physicalBands);
      if (filter.size() > 0) {
        bands.addKeyword(filterNames);
      }
    }
    else {
      const int gray = m_grayBuffer->getBand();
      bands.addKeyword(PvlKeyword("Color", "Gray"));
      bands.addKeyword(PvlKeyword("Virtual", toString(gray)));
      bands.addKeyword(PvlKeyword("Physical", toString(m_cube->physicalBand(gray))));
      // With a single band there is nothing to keep aligned, so a band beyond the list of names
      // simply gets no FilterName.
      if (filter.size() > 0 && gray <= filter.size()) {
        bands.addKeyword(PvlKeyword("FilterName", filter[gray - 1]));
      }
    }
    cubeArea.addGroup(bands);
    whatsThis.addObject(cubeArea);
    pvl.addObject(whatsThis);
  }
}
