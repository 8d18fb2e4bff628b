/*
 * Draws a two-dimensional histogram of the DN pairs of two cube bands and links it with the
 * viewports that show those bands. Mouse moves over a viewport arrive in setMousePosition, which
 * reads the same pixel box from both cubes and marks the matching bins in the plot's data. Mouse
 * moves over the plot arrive through the canvas event filter, which stores a DN range for each
 * axis and emits plotChanged; paint later turns that range into red points on a viewport. The four
 * range values are either all Null, meaning nothing to draw, or all set. The texts of the colour
 * and contour actions double as the record of the current display mode, so the actions must exist
 * before the methods that toggle them run.
 */
#include "ScatterPlotWindow.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QSettings>

#include <qwt_color_map.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_widget.h>

#include "Cube.h"
#include "FileName.h"
#include "MdiCubeViewport.h"
#include "Portal.h"
#include "ScatterPlotAlarmConfigDialog.h"
#include "ScatterPlotData.h"
#include "SettingsFile.h"
#include "SpecialPixel.h"
#include "ViewportBuffer.h"

namespace Tavi {
  namespace {
    const PlotWindow::MenuOptions scatterMenus =
        PlotWindow::MenuSave | PlotWindow::MenuPrint | PlotWindow::MenuTracking |
        PlotWindow::MenuGrid | PlotWindow::MenuLabels | PlotWindow::MenuRange |
        PlotWindow::MenuResetScale | PlotWindow::MenuBestFit;

    QIcon icon(const QString &name) {
      return QIcon(QPixmap(FileName("$base/icons/" + name).expanded()));
    }

    //! A colour map for the spectrogram or the colour bar: each owns its own.
    QwtLinearColorMap *colorMap(bool gray) {
      // Stops are fractions of the count range. The one at DBL_EPSILON sits just above the bottom,
      // so the lowest count gets a colour of its own instead of blending into the next. With
      // counts from 0 to 200, a bin of 0 is dark cyan, a bin of 1 (0.005) is already close to
      // cyan, 60 is green and 100 is yellow.
      QwtLinearColorMap *map;
      if (gray) {
        map = new QwtLinearColorMap(Qt::black, Qt::white);
        map->addColorStop(DBL_EPSILON, Qt::darkGray);
      }
      else {
        map = new QwtLinearColorMap(Qt::darkCyan, Qt::red);
        map->addColorStop(DBL_EPSILON, Qt::cyan);
        map->addColorStop(0.3, Qt::green);
        map->addColorStop(0.5, Qt::yellow);
      }
      return map;
    }

    // The units text comes last, so the caller can pass the title the axis already has and get it
    // back with the cube and band in front.
    QString axisCubeTitle(Cube *cube, int band, const QString &unitsTitle) {
      return FileName(cube->fileName()).baseName() + " Band " + QString::number(band) + " " +
             unitsTitle;
    }

    // Whole numbers are pixel centres, so half a pixel is added at each end to take in the outer
    // pixels entirely. A range of 1 to 100 accepts 0.5 through 100.5.
    bool withinArea(const QwtInterval &range, double value) {
      return value >= range.minValue() - 0.5 && value <= range.maxValue() + 0.5;
    }
  }


  ScatterPlotWindow::ScatterPlotWindow(QString, Cube *xAxisCube, int xAxisBand,
                                       int xAxisBinCount, Cube *yAxisCube, int yAxisBand,
                                       int yAxisBinCount, QwtInterval sampleRange,
                                       QwtInterval lineRange, QWidget *parent)
      : PlotWindow("Scatter Plot", PlotCurve::PixelValue, PlotCurve::PixelValue, parent,
                   scatterMenus),
        m_spectrogram(nullptr), m_xAxisCube(xAxisCube), m_yAxisCube(yAxisCube),
        m_xCubeDnAlarmMin(Null), m_xCubeDnAlarmMax(Null), m_yCubeDnAlarmMin(Null),
        m_yCubeDnAlarmMax(Null), m_xAxisCubeBand(xAxisBand), m_yAxisCubeBand(yAxisBand),
        m_sampleRange(sampleRange), m_lineRange(lineRange), m_alarmPlot(true),
        m_alarmViewport(true), m_alarmPlotSamples(25), m_alarmPlotLines(25),
        m_alarmViewportUnits(ScreenUnits), m_alarmViewportScreenWidth(5),
        m_alarmViewportScreenHeight(5), m_alarmViewportXDnBoxSize(1.0),
        m_alarmViewportYDnBoxSize(1.0) {
    std::unique_ptr<ScatterPlotData> data(new ScatterPlotData(
        xAxisCube, xAxisBand, xAxisBinCount, yAxisCube, yAxisBand, yAxisBinCount, sampleRange,
        lineRange));
    // This reference stays usable after release() below, because the spectrogram then owns the
    // same object and keeps it for as long as no other data is set.
    const ScatterPlotData &counts = *data;
    m_spectrogram = new QwtPlotSpectrogram();
    m_spectrogram->setData(data.release());
    m_spectrogram->setTitle("Scatter Plot Counts");
    m_spectrogram->attach(plot());

    // The order matters: the zoomer goes back to its base, the axes get the full DN ranges of the
    // two bands, and setZoomBase then replots and takes those scales as the new base. Without the
    // last step, zooming fully out would return to the scales from before the data was attached.
    disableAxisAutoScale();
    zoomer()->zoom(0);
    plot()->setAxisScale(QwtPlot::xBottom, counts.xCubeMin(), counts.xCubeMax());
    plot()->setAxisScale(QwtPlot::yLeft, counts.yCubeMin(), counts.yCubeMax());
    zoomer()->setZoomBase(true);
    replot();

    const QwtInterval z = counts.interval(Qt::ZAxis);
    QwtScaleWidget *rightAxis = plot()->axisWidget(QwtPlot::yRight);
    rightAxis->setTitle("Counts");
    rightAxis->setColorBarEnabled(true);
    // This first call gives the right axis its colour bar and scale. It needs the spectrogram's
    // data, which is why it comes after setData.
    setColorMaps(false);
    plot()->enableAxis(QwtPlot::yRight);

    // The base class has already put the units in the axis titles, so they are read back and
    // extended here. Running this twice would put the cube name in twice.
    plot()->setAxisTitle(QwtPlot::xBottom,
                         axisCubeTitle(xAxisCube, xAxisBand,
                                       plot()->axisTitle(QwtPlot::xBottom).text()));
    plot()->setAxisTitle(QwtPlot::yLeft,
                         axisCubeTitle(yAxisCube, yAxisBand,
                                       plot()->axisTitle(QwtPlot::yLeft).text()));

    QList<double> levels;
    // Six evenly spaced levels start at the lowest count, and the highest is left out: counts from
    // 0 to 12 give a step of 2 and the levels 0, 2, 4, 6, 8 and 10. When all bins hold the same
    // count the step is 0, but the loop condition fails at once, so there are no levels and no
    // endless loop.
    const double step = (z.maxValue() - z.minValue()) / 6.0;
    for (double level = z.minValue(); level < z.maxValue(); level += step) levels << level;
    m_spectrogram->setContourLevels(levels);

    QAction *colorize = new QAction(icon("rgb.png"), "Colorize", this);
    connect(colorize, &QAction::triggered, this, &ScatterPlotWindow::colorPlot);
    m_colorize = colorize;
    QAction *contour = new QAction(icon("scatterplotcontour.png"), "Hide Contour Lines", this);
    connect(contour, &QAction::triggered, this, &ScatterPlotWindow::showHideContour);
    m_contour = contour;
    QAction *alarming = new QAction(icon("scatterplotalarming.png"), "Change Alarming", this);
    connect(alarming, &QAction::triggered, this, &ScatterPlotWindow::configureAlarming);
    // The Options menu is found by its exact title, ampersand included. If that title changes in
    // the base class, the three actions are still created but appear in no menu.
    for (QAction *entry : menuBar()->actions()) {
      if (entry->menu() && entry->menu()->title() == "&Options") {
        entry->menu()->addAction(colorize);
        entry->menu()->addAction(contour);
        entry->menu()->addAction(alarming);
      }
    }

    // Both calls are toggles, run once to reach the starting state. The action reads "Colorize",
    // so colorPlot switches to colour and relabels it "Gray"; the other reads "Hide Contour
    // Lines", so the contours are turned off and it becomes "Show Contour Lines".
    colorPlot();
    showHideContour();

    plot()->canvas()->installEventFilter(this);
    // Without tracking, Qt reports moves only while a button is held, and the event filter reacts
    // only to moves with no button held.
    plot()->canvas()->setMouseTracking(true);
    replot();

    readAlarmSettings();
  }


  ScatterPlotWindow::~ScatterPlotWindow() {
    // Windows with the same title write the same file, so the one destroyed last decides what the
    // next new window starts with. A window that is already open keeps the values it read when it
    // was made.
    writeAlarmSettings();
  }


  QString ScatterPlotWindow::settingsFilePath(const QString &windowTitle) {
    return FileName("$HOME/.Tavi/cubescope/" + settingsComponent(windowTitle) + ".config")
        .expanded();
  }


  // The fallback values equal those in the constructor's initializer list, so a missing file or
  // key changes nothing. Keep the two sets, and the key names in writeAlarmSettings, in step.
  void ScatterPlotWindow::readAlarmSettings() {
    QSettings settings(SettingsFile::checked(settingsFilePath(windowTitle())),
                       QSettings::NativeFormat);
    m_alarmPlot = settings.value("alarmOntoPlot", true).toBool();
    m_alarmViewport = settings.value("alarmOntoViewport", true).toBool();
    m_alarmPlotSamples = settings.value("alarmPlotSamples", 25).toInt();
    m_alarmPlotLines = settings.value("alarmPlotLines", 25).toInt();
    m_alarmViewportUnits =
        AlarmRangeUnits(settings.value("alarmViewportUnits", int(ScreenUnits)).toInt());
    m_alarmViewportScreenWidth = settings.value("alarmViewportScreenWidth", 5).toInt();
    m_alarmViewportScreenHeight = settings.value("alarmViewportScreenHeight", 5).toInt();
    m_alarmViewportXDnBoxSize = settings.value("alarmViewportXDnBoxSize", 1.0).toDouble();
    m_alarmViewportYDnBoxSize = settings.value("alarmViewportYDnBoxSize", 1.0).toDouble();
  }


  void ScatterPlotWindow::writeAlarmSettings() const {
    QSettings settings(SettingsFile::checked(settingsFilePath(windowTitle())),
                       QSettings::NativeFormat);
    settings.setValue("alarmOntoPlot", m_alarmPlot);
    settings.setValue("alarmOntoViewport", m_alarmViewport);
    settings.setValue("alarmPlotSamples", m_alarmPlotSamples);
    settings.setValue("alarmPlotLines", m_alarmPlotLines);
    settings.setValue("alarmViewportUnits", int(m_alarmViewportUnits));
    settings.setValue("alarmViewportScreenWidth", m_alarmViewportScreenWidth);
    settings.setValue("alarmViewportScreenHeight", m_alarmViewportScreenHeight);
    settings.setValue("alarmViewportXDnBoxSize", m_alarmViewportXDnBoxSize);
    settings.setValue("alarmViewportYDnBoxSize", m_alarmViewportYDnBoxSize);
  }


  bool ScatterPlotWindow::alarmingPlot() const {
    return m_alarmPlot;
  }


  // Highlights already in the plot stay until the next setMousePosition, which clears them before
  // it looks at this flag.
  void ScatterPlotWindow::setAlarmingPlot(bool alarming) {
    m_alarmPlot = alarming;
  }


  bool ScatterPlotWindow::alarmingViewport() const {
    return m_alarmViewport;
  }


  // The flag is checked by paint as well as by mouseMoveEvent, so switching it off takes effect at
  // the next repaint even while an old range is still stored. No repaint is requested here.
  void ScatterPlotWindow::setAlarmingViewport(bool alarming) {
    m_alarmViewport = alarming;
  }


  QSize ScatterPlotWindow::alarmPlotBoxSize() const {
    return QSize(m_alarmPlotSamples, m_alarmPlotLines);
  }


  // The size is in cube pixels, not screen pixels, and is first used at the next setMousePosition.
  void ScatterPlotWindow::setAlarmPlotBoxSize(int samples, int lines) {
    m_alarmPlotSamples = samples;
    m_alarmPlotLines = lines;
  }


  ScatterPlotWindow::AlarmRangeUnits ScatterPlotWindow::alarmViewportUnits() const {
    return m_alarmViewportUnits;
  }


  void ScatterPlotWindow::setAlarmViewportUnits(AlarmRangeUnits units) {
    m_alarmViewportUnits = units;
  }


  QSize ScatterPlotWindow::alarmViewportScreenBoxSize() const {
    return QSize(m_alarmViewportScreenWidth, m_alarmViewportScreenHeight);
  }


  void ScatterPlotWindow::setAlarmViewportScreenBoxSize(int width, int height) {
    m_alarmViewportScreenWidth = width;
    m_alarmViewportScreenHeight = height;
  }


  QPair<double, double> ScatterPlotWindow::alarmViewportDnBoxSize() const {
    return QPair<double, double>(m_alarmViewportXDnBoxSize, m_alarmViewportYDnBoxSize);
  }


  // These are full widths in DN, centred on the pointer by mouseMoveEvent, and count only while
  // the units are not ScreenUnits.
  void ScatterPlotWindow::setAlarmViewportDnBoxSize(double xDnBoxSize, double yDnBoxSize) {
    m_alarmViewportXDnBoxSize = xDnBoxSize;
    m_alarmViewportYDnBoxSize = yDnBoxSize;
  }


  // A colour viewport never matches, even if one of its bands is the plotted one, and neither does
  // a gray viewport showing another band of the same cube. After forgetCubes the answer is false
  // for every viewport. If both axes use the same cube and band, a viewport can match here and in
  // isYCube.
  bool ScatterPlotWindow::isXCube(MdiCubeViewport *viewport) const {
    return viewport && m_xAxisCube && viewport->cube() == m_xAxisCube &&
           viewport->grayBand() == m_xAxisCubeBand && !viewport->isColor();
  }


  bool ScatterPlotWindow::isYCube(MdiCubeViewport *viewport) const {
    return viewport && m_yAxisCube && viewport->cube() == m_yAxisCube &&
           viewport->grayBand() == m_yAxisCubeBand && !viewport->isColor();
  }


  QList<double> ScatterPlotWindow::alarmRange() const {
    return {m_xCubeDnAlarmMin, m_xCubeDnAlarmMax, m_yCubeDnAlarmMin, m_yCubeDnAlarmMax};
  }


  ScatterPlotData *ScatterPlotWindow::scatterPlotData() const {
    return m_spectrogram ? dynamic_cast<ScatterPlotData *>(m_spectrogram->data()) : nullptr;
  }


  QwtPlotSpectrogram *ScatterPlotWindow::spectrogram() const {
    return m_spectrogram;
  }


  // Both pointers are cleared together because setMousePosition and paint read the other axis's
  // cube once either one matches. Clearing just one would let the remaining match lead to a null
  // cube.
  void ScatterPlotWindow::forgetCubes() {
    m_xAxisCube = nullptr;
    m_yAxisCube = nullptr;
  }


  void ScatterPlotWindow::setMousePosition(MdiCubeViewport *viewport, QPoint mouseLoc) {
    ScatterPlotData *data = scatterPlotData();
    if (!data) return;
    // Old highlights go first and the replot at the end always runs, so moving to an unrelated
    // viewport or outside the plotted area also removes them from the screen.
    data->clearAlarms();

    if (m_alarmPlot && (isXCube(viewport) || isYCube(viewport))) {
      double sample = 0.0, line = 0.0;
      viewport->viewportToCube(mouseLoc.x(), mouseLoc.y(), sample, line);
      if (withinArea(m_sampleRange, sample) && withinArea(m_lineRange, line)) {
        // The box runs right and down from the pixel under the mouse; past
        // the cube's edge it could only read Null, so it is read no further.
        const int firstSample = int(std::floor(sample + 0.5));
        // Adding 0.5 before floor picks the pixel whose area holds the position: 10.4 gives 10 and
        // 10.5 gives 11. In a cube of 100 samples, a box starting at 98 is cut to 100 - 98 + 1 = 3
        // samples. At exactly 100.5 the start is 101 and the width 0, which the check below skips.
        const int firstLine = int(std::floor(line + 0.5));
        const int samples =
            std::min<qint64>(m_alarmPlotSamples, qint64(m_xAxisCube->sampleCount()) - firstSample + 1);
        const int lines =
            std::min<qint64>(m_alarmPlotLines, qint64(m_xAxisCube->lineCount()) - firstLine + 1);
        if (samples > 0 && lines > 0) {
          // Both boxes have the same size and position and differ only in cube and band, so index
          // i means the same pixel in each. A pair counts only if neither value is special, since
          // a special pixel has no place on a DN axis.
          Portal xBox(samples, lines, m_xAxisCube->pixelType());
          xBox.SetPosition(sample, line, m_xAxisCubeBand);
          m_xAxisCube->read(xBox);
          Portal yBox(samples, lines, m_yAxisCube->pixelType());
          yBox.SetPosition(sample, line, m_yAxisCubeBand);
          m_yAxisCube->read(yBox);
          for (int i = 0; i < xBox.size(); i++) {
            if (!IsSpecial(xBox[i]) && !IsSpecial(yBox[i])) data->alarm(xBox[i], yBox[i]);
          }
        }
      }
    }
    plot()->replot();
  }


  void ScatterPlotWindow::paint(MdiCubeViewport *viewport, QPainter *painter) {
    PlotWindow::paint(viewport, painter);
    if (!m_alarmViewport || IsSpecial(m_xCubeDnAlarmMin) || IsSpecial(m_xCubeDnAlarmMax) ||
        IsSpecial(m_yCubeDnAlarmMin) || IsSpecial(m_yCubeDnAlarmMax)) {
      return;
    }
    painter->setPen(Qt::red);
    const bool xViewport = isXCube(viewport);
    if (!xViewport && !isYCube(viewport)) return;
    // While the buffer is still working its lines are not ready to be read, so nothing is drawn in
    // that pass.
    ViewportBuffer *buffer = viewport->grayBuffer();
    if (!buffer || buffer->working()) return;

    // From here on, "own" is the band this viewport shows, whose DNs are already in its buffer,
    // and "other" is the band on the other axis, which has to be read from its cube. A viewport
    // that matches both axes is treated as the x one.
    Cube *other = xViewport ? m_yAxisCube : m_xAxisCube;
    const int otherBand = xViewport ? m_yAxisCubeBand : m_xAxisCubeBand;
    const double ownLow = xViewport ? m_xCubeDnAlarmMin : m_yCubeDnAlarmMin;
    const double ownHigh = xViewport ? m_xCubeDnAlarmMax : m_yCubeDnAlarmMax;
    const double otherLow = xViewport ? m_yCubeDnAlarmMin : m_xCubeDnAlarmMin;
    const double otherHigh = xViewport ? m_yCubeDnAlarmMax : m_xCubeDnAlarmMax;
    Portal pixel(1, 1, other->pixelType());
    const QRect rect = buffer->bufferXYRect();
    for (int j = 0; j < rect.height(); j++) {
      const std::vector<double> &dns = buffer->getLine(j);
      for (int i = 0; i < int(dns.size()); i++) {
        // Buffer rows and columns count from the corner of its rectangle, so the offsets give
        // viewport coordinates: with left at 20, column 3 is x = 23.
        const int x = rect.left() + i, y = rect.top() + j;
        double sample = 0.0, line = 0.0;
        viewport->viewportToCube(x, y, sample, line);
        if (!withinArea(m_sampleRange, sample) || !withinArea(m_lineRange, line)) continue;
        // The buffered value is tested before the cube is read, so the one-pixel read happens only
        // for points that already match on their own axis. Moving the read above this test would
        // read the cube once for every screen pixel in the area.
        if (dns[size_t(i)] < ownLow || dns[size_t(i)] > ownHigh) continue;
        pixel.SetPosition(sample, line, otherBand);
        other->read(pixel);
        if (pixel[0] >= otherLow && pixel[0] <= otherHigh) painter->drawPoint(x, y);
      }
    }
  }


  void ScatterPlotWindow::setColorMaps(bool gray) {
    const QwtInterval z = m_spectrogram->data()->interval(Qt::ZAxis);
    // A plot without counts still shows a colour bar with a range.
    const QwtInterval bar = z.maxValue() > z.minValue() ? z : QwtInterval(0.0, 1.0);
    m_spectrogram->setColorMap(colorMap(gray));
    plot()->axisWidget(QwtPlot::yRight)->setColorMap(bar, colorMap(gray));
    plot()->setAxisScale(QwtPlot::yRight, bar.minValue(), bar.maxValue());
  }


  void ScatterPlotWindow::colorPlot() {
    // The text names what the next click will do, so "Colorize" means the plot is gray now. The
    // background is set to the colour the map gives its lowest value, so the area around the bins
    // blends with the empty ones.
    if (m_colorize->text() != "Colorize") {
      m_colorize->setIcon(icon("rgb.png"));
      m_colorize->setText("Colorize");
      setColorMaps(true);
      setPlotBackground(Qt::black);
    }
    else {
      m_colorize->setIcon(icon("gray.png"));
      m_colorize->setText("Gray");
      setColorMaps(false);
      setPlotBackground(Qt::darkCyan);
    }
    updateContourPen();
    replot();
  }


  // Contours are red on the colour map and white on the gray one. The mode is taken from the
  // action's text, so call this after the text has changed.
  void ScatterPlotWindow::updateContourPen() {
    m_spectrogram->setDefaultContourPen(
        QPen(m_colorize->text() == "Gray" ? Qt::red : Qt::white));
  }


  void ScatterPlotWindow::showHideContour() {
    if (m_contour->text() == "Show Contour Lines") {
      m_contour->setText("Hide Contour Lines");
      m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, true);
      updateContourPen();
    }
    else {
      m_contour->setText("Show Contour Lines");
      m_spectrogram->setDisplayMode(QwtPlotSpectrogram::ContourMode, false);
    }
    replot();
  }


  bool ScatterPlotWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == plot()->canvas()) {
      // Moves with a button held are left out, so the range stays put during a drag. Returning
      // false lets the canvas and its other filters, such as the zoomer, still receive the event.
      if (event->type() == QEvent::MouseMove &&
          static_cast<QMouseEvent *>(event)->buttons() == Qt::NoButton) {
        mouseMoveEvent(static_cast<QMouseEvent *>(event));
      }
      else if (event->type() == QEvent::Leave) {
        mouseLeft();
      }
      return false;
    }
    return PlotWindow::eventFilter(watched, event);
  }


  // The event filter calls this with canvas events, so the position is in canvas pixels, which is
  // what invTransform expects.
  void ScatterPlotWindow::mouseMoveEvent(QMouseEvent *event) {
    const int px = event->pos().x(), py = event->pos().y();
    if (!m_alarmViewport) {
      m_xCubeDnAlarmMin = m_xCubeDnAlarmMax = m_yCubeDnAlarmMin = m_yCubeDnAlarmMax = Null;
    }
    else if (m_alarmViewportUnits == ScreenUnits) {
      // Integer halves keep the box centred: a width of 5 gives 2, so it runs from px - 2 to px +
      // 2. Even sizes reach as far as the next odd one, since 4 also gives 2. Screen y grows
      // downwards, hence the lower DN comes from py + halfHeight. The swaps keep low below high if
      // an axis runs the other way, as paint relies on that order.
      const int halfWidth = m_alarmViewportScreenWidth / 2;
      const int halfHeight = m_alarmViewportScreenHeight / 2;
      m_xCubeDnAlarmMin = plot()->invTransform(QwtPlot::xBottom, px - halfWidth);
      m_xCubeDnAlarmMax = plot()->invTransform(QwtPlot::xBottom, px + halfWidth);
      m_yCubeDnAlarmMin = plot()->invTransform(QwtPlot::yLeft, py + halfHeight);
      m_yCubeDnAlarmMax = plot()->invTransform(QwtPlot::yLeft, py - halfHeight);
      if (m_xCubeDnAlarmMin > m_xCubeDnAlarmMax) std::swap(m_xCubeDnAlarmMin, m_xCubeDnAlarmMax);
      if (m_yCubeDnAlarmMin > m_yCubeDnAlarmMax) std::swap(m_yCubeDnAlarmMin, m_yCubeDnAlarmMax);
    }
    else {
      // The box size is the full width in DN, so half goes to each side: a pointer at 100 with
      // size 1.0 gives 99.5 to 100.5, whatever the zoom.
      const double x = plot()->invTransform(QwtPlot::xBottom, px);
      const double y = plot()->invTransform(QwtPlot::yLeft, py);
      m_xCubeDnAlarmMin = x - 0.5 * m_alarmViewportXDnBoxSize;
      m_xCubeDnAlarmMax = x + 0.5 * m_alarmViewportXDnBoxSize;
      m_yCubeDnAlarmMin = y - 0.5 * m_alarmViewportYDnBoxSize;
      m_yCubeDnAlarmMax = y + 0.5 * m_alarmViewportYDnBoxSize;
    }
    emit plotChanged();
  }


  void ScatterPlotWindow::mouseLeft() {
    // A Null range makes paint stop early, so the repaint that follows plotChanged comes out
    // without the red points.
    m_xCubeDnAlarmMin = m_xCubeDnAlarmMax = m_yCubeDnAlarmMin = m_yCubeDnAlarmMax = Null;
    emit plotChanged();
  }


  void ScatterPlotWindow::configureAlarming() {
    ScatterPlotAlarmConfigDialog *dialog = new ScatterPlotAlarmConfigDialog(this, nullptr);
    // show() returns at once, so the dialog cannot be deleted here; it deletes itself through the
    // event loop after it is accepted or rejected.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    dialog->show();
  }
}
