/*
 * Turns a line or rotated rectangle drawn on a viewport into curves of DN value against distance,
 * one per plotted viewport. A finished figure goes from rubberBandComplete to refreshPlot, which
 * has getSpatialStatistics convert the figure to cube coordinates and sample it through
 * SpatialProfile, then hands the points to the viewport's curve. Changing the interpolation runs
 * the same refresh on the figure still on screen. The curves are kept in a map keyed by viewport,
 * which validatePlotCurves fills and detachCurves empties. The units chooser decides both how
 * distances are measured and which window receives the curves.
 */
#include "SpatialPlotTool.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QStackedWidget>

#include <qwt_series_data.h>

#include "CubePlotCurve.h"
#include "Interpolator.h"
#include "MdiCubeViewport.h"
#include "PlotWindow.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpatialProfile.h"
#include "SurfacePoint.h"
#include "ToolPad.h"

namespace Tavi {
  SpatialPlotTool::SpatialPlotTool(QWidget *parent) : AbstractPlotTool(parent) {
    connect(this, &Tool::viewportChanged, this, &SpatialPlotTool::viewportSelected);
    // Made here and not with the page, so that chosenUnits has a chooser to read before
    // createToolBarWidget has run.
    m_xAxisUnitsComboBox = new QComboBox;
  }

  SpatialPlotTool::~SpatialPlotTool() {
    // Until a page takes the chooser it is the tool's own.
    if (m_xAxisUnitsComboBox && !m_xAxisUnitsComboBox->parent()) delete m_xAxisUnitsComboBox;
  }

  SurfacePoint SpatialPlotTool::resultToSurfacePoint(UniversalGroundMap *groundMap) {
    return SpatialProfile::resultToSurfacePoint(groundMap);
  }

  PlotCurve::Units SpatialPlotTool::chosenUnits() const {
    return unitsChosenIn(m_xAxisUnitsComboBox, PlotCurve::PixelNumber);
  }

  QAction *SpatialPlotTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setText("Spatial Plot Tool");
    action->setIcon(QPixmap(toolIconDir() + "/spatial_plot.png"));
    action->setWhatsThis("<b>Function:</b> Create a spatial plot of the selected pixels' DN values.");
    m_toolPadAction = action;
    return action;
  }

  QWidget *SpatialPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    m_rubberBandCombo = new RubberBandComboBox(
        this, RubberBandComboBox::LineShape | RubberBandComboBox::RotatedRectangleShape,
        RubberBandComboBox::LineShape, true);

    QLabel *interpolationLabel = new QLabel("Interpolation:");
    m_interpolationCombo = new QComboBox;
    m_interpolationCombo->addItem("Nearest Neighbor", int(Interpolator::NearestNeighborKernel));
    m_interpolationCombo->addItem("BiLinear", int(Interpolator::BiLinearKernel));
    m_interpolationCombo->addItem("Cubic Convolution", int(Interpolator::CubicConvolutionKernel));
    // Index 1 is BiLinear, the same kernel getSpatialStatistics falls back on when there is no
    // combo box. It is set before the connect, so building the page does not start a refresh.
    m_interpolationCombo->setCurrentIndex(1);
    connect(m_interpolationCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &SpatialPlotTool::refreshPlot);

    QWidget *windowPage = AbstractPlotTool::createToolBarWidget(parent);

    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setMargin(0);
    layout->addWidget(m_rubberBandCombo);
    layout->addWidget(interpolationLabel);
    layout->addWidget(m_interpolationCombo);
    layout->addWidget(windowPage);
    // Adding the chooser to the page's layout gives it a parent, and from then on the page deletes
    // it and the destructor leaves it alone.
    layout->addWidget(m_xAxisUnitsComboBox);
    layout->addStretch(1);
    return page;
  }

  void SpatialPlotTool::enableRubberBandTool() {
    if (m_rubberBandCombo) {
      m_rubberBandCombo->reset();
      m_rubberBandCombo->setVisible(true);
      m_rubberBandCombo->setEnabled(true);
    }
    if (RubberBandTool *band = rubberBand()) {
      // The figure is not limited to the active viewport, in line with refreshPlot, which samples
      // it in every viewport to be plotted.
      band->setDrawActiveViewportOnly(false);
    }
  }

  void SpatialPlotTool::updateTool() {
    AbstractPlotTool::updateTool();
    if (!m_xAxisUnitsComboBox) return;

    QList<UnitsEntry> units = {{"Pixel Number", PlotCurve::PixelNumber}};
    // Distances on the ground need a map for each curve, so a single viewport without one removes
    // both Meters and Kilometers from the choice. With no viewports to plot the flag stays true.
    bool ground = true;
    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      if (!viewport->universalGroundMap()) ground = false;
    }
    if (ground) {
      units.append({"Meters", PlotCurve::Meters});
      units.append({"Kilometers", PlotCurve::Kilometers});
    }
    offerUnits(m_xAxisUnitsComboBox, units);
  }

  PlotWindow *SpatialPlotTool::createWindow() {
    return new PlotWindow("Spatial " + PlotWindow::defaultWindowTitle(), chosenUnits(),
                          PlotCurve::PixelValue, parentWidget(), PlotWindow::MenuAll);
  }

  void SpatialPlotTool::detachCurves() {
    // Only the map's entries go; no curve is deleted here. The next validatePlotCurves starts from
    // an empty map.
    m_spatialCurves.clear();
  }

  void SpatialPlotTool::viewportSelected() {
  }

  void SpatialPlotTool::rubberBandComplete() {
    if (PlotWindow *window = selectedWindow(true)) window->raise();

    // The invalid figure is reported here because refreshPlot returns silently in that case. It
    // also runs when the interpolation changes, when there may be no figure at all.
    if (validFigure()) {
      refreshPlot();
    }
    else {
      reportInvalidFigure();
    }
  }

  // Makes sure each plotted viewport has an entry in the curve map for the current window and
  // units. It sets no data, which is left to refreshPlot.
  void SpatialPlotTool::validatePlotCurves() {
    PlotWindow *window = selectedWindow(true);
    if (!window) return;

    const PlotCurve::Units units = chosenUnits();
    const QPen pen(Qt::white, 1, Qt::SolidLine);
    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      keepOrMakeCurve(m_spatialCurves, viewport, window, "DN Values", pen, units);
    }
  }

  void SpatialPlotTool::refreshPlot() {
    RubberBandTool *band = validFigure();
    if (!cubeViewport() || !band) return;

    // The window is looked up by units first, since curves measured in pixels and in meters cannot
    // share an x axis.
    PlotWindow *window = windowForXUnits(chosenUnits());

    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      const QVector<QPointF> profile = getSpatialStatistics(viewport);
      // A viewport without a profile is skipped before any curve is made, so a figure that yields
      // nothing adds no empty curves, and a curve from an earlier figure keeps its data.
      if (profile.isEmpty()) continue;

      const QList<QPoint> vertices = band->vertices();
      validatePlotCurves();
      // A colour viewport is plotted from its red band. getSpatialStatistics makes the same
      // choice, and the two must agree or the curve would name a band its data did not come from.
      const int shown = viewport->isColor() ? viewport->redBand() : viewport->grayBand();
      if (CubePlotCurve *curve = m_spatialCurves.value(viewport)) {
        curve->setData(new QwtPointSeriesData(profile));
        curve->setSource(viewport, vertices, shown);
      }
    }

    if (window) window->replot();
    updateTool();
  }

  QVector<QPointF> SpatialPlotTool::getSpatialStatistics(MdiCubeViewport *viewport) {
    RubberBandTool *band = rubberBand();
    if (!viewport || !viewport->cube() || !band) return QVector<QPointF>();
    const QList<QPoint> vertices = band->vertices();
    if (vertices.isEmpty()) return QVector<QPointF>();

    const PlotCurve::Units units = chosenUnits();
    const Interpolator::interpType type =
        m_interpolationCombo
            ? Interpolator::interpType(m_interpolationCombo->currentData().toInt())
            : Interpolator::BiLinearKernel;
    const int shown = viewport->isColor() ? viewport->redBand() : viewport->grayBand();

    // Vertices are screen positions, so the same figure can fall on different samples and lines in
    // each viewport. An index past the end would quietly give the point (0, 0), which is why the
    // branches below check the vertex count first.
    auto cube = [&](int index, double &sample, double &line) {
      const QPoint p = vertices.value(index);
      viewport->viewportToCube(p.x(), p.y(), sample, line);
    };

    SpatialProfile profile(*viewport->cube(), shown, type);
    SpatialProfile::Result result;
    if (band->currentMode() == RubberBandTool::LineMode && vertices.size() >= 2) {
      double s0, l0, s1, l1;
      cube(0, s0, l0);
      cube(1, s1, l1);
      result = profile.line(s0, l0, s1, l1, units, viewport->universalGroundMap());
    }
    else if (band->currentMode() == RubberBandTool::RotatedRectangleMode &&
             vertices.size() >= 4) {
      // Three corners are enough: with the vertices in order around the rectangle, 1 and 3 are the
      // neighbours of 0, and the last corner is 1 + 3 - 0. For (0,0), (4,0), (4,2), (0,2) that
      // gives (4,2).
      double s0, l0, s1, l1, s3, l3;
      cube(0, s0, l0);
      cube(1, s1, l1);
      cube(3, s3, l3);
      result = profile.rotatedRectangle(s0, l0, s1, l1, s3, l3, units,
                                        viewport->universalGroundMap());
    }
    else {
      return QVector<QPointF>();
    }

    // Each problem is shown to the user here, once per viewport, and the points in the result are
    // returned whatever the outcome. The caller looks only at whether there are any.
    switch (result.outcome) {
      case SpatialProfile::Complete:
        break;
      case SpatialProfile::NoSteps:
        reportInvalidFigure();
        break;
      case SpatialProfile::StartNotProjected:
      case SpatialProfile::PointNotProjected:
        QMessageBox::warning(
            parentWidget(), "Failed to project points along line",
            QString("Failed to project (calculate a latitude, longitude, and radius) for %1 "
                    "(sample [%2], line [%3]).")
                .arg(result.outcome == SpatialProfile::StartNotProjected
                         ? "the starting point of the line"
                         : "a point along the line")
                .arg(QString::number(result.sample))
                .arg(QString::number(result.line)),
            QMessageBox::Ok);
        break;
    }
    return result.points;
  }
}
