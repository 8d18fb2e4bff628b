/*
 * Plots per-band statistics of the pixels under a drawn rectangle or polygon, with one set of
 * curves for each viewport to be plotted. A finished figure leads from rubberBandComplete() to
 * refreshPlot(), which picks the window for the chosen x units, gathers statistics viewport by
 * viewport, sorts them into one series per curve kind and hands these to the curves that
 * validatePlotCurves() provides. The checkable actions decide which kinds are drawn, and the same
 * index k selects a kind's name, action, curves and series throughout.
 */
#include "SpectralPlotTool.h"

#include <cmath>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStackedWidget>

#include <qwt_series_data.h>

#include "CubePlotCurve.h"
#include "MdiCubeViewport.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "SpecialPixel.h"
#include "SpectralPlotWindow.h"
#include "SpectralStatistics.h"
#include "ToolPad.h"

namespace Tavi {
  namespace {
    struct Kind {
      const char *name;
      Qt::GlobalColor color;
    };

    // The entries must stay in the order of CurveKind, since they are looked up by its values. The
    // two curves of a pair share a colour.
    const Kind kinds[SpectralPlotTool::CurveKinds] = {
        {"Average", Qt::white},    {"Minimum", Qt::cyan},     {"Maximum", Qt::cyan},
        {"+ Sigma", Qt::red},      {"- Sigma", Qt::red},      {"+ Std Error", Qt::green},
        {"- Std Error", Qt::green}};
  }

  SpectralPlotTool::SpectralPlotTool(QWidget *parent) : AbstractPlotTool(parent) {
    connect(this, &Tool::viewportChanged, this, &SpectralPlotTool::viewportSelected);
    // Made without a parent, and before the tool bar page exists, because chosenUnits() and
    // updateTool() read it.
    m_displayCombo = new QComboBox;
  }

  SpectralPlotTool::~SpectralPlotTool() {
    // Until a page takes the chooser it is the tool's own.
    if (m_displayCombo && !m_displayCombo->parent()) delete m_displayCombo;
  }

  QComboBox *SpectralPlotTool::spectralDisplayCombo() const {
    return m_displayCombo;
  }

  QAction *SpectralPlotTool::curveAction(CurveKind kind) const {
    return m_curveActions[kind];
  }

  PlotCurve::Units SpectralPlotTool::chosenUnits() const {
    return unitsChosenIn(m_displayCombo, PlotCurve::Band);
  }

  QAction *SpectralPlotTool::toolPadAction(ToolPad *pad) {
    QAction *action = new QAction(pad);
    action->setText("Spectral Plot Tool");
    action->setIcon(QPixmap(toolIconDir() + "/spectral_plot.png"));
    action->setWhatsThis(
        "<b>Function:</b> Create a spectral plot using statistics across a spectrum (bands).");
    m_toolPadAction = action;
    return action;
  }

  // The menu gets the very action made for the tool pad, so both show the same state. Until
  // toolPadAction() has run there is nothing to add.
  void SpectralPlotTool::addTo(QMenu *menu) {
    if (m_toolPadAction) menu->addAction(m_toolPadAction);
  }

  QWidget *SpectralPlotTool::createToolBarWidget(QStackedWidget *parent) {
    QWidget *page = new QWidget(parent);
    // With this policy Qt builds the page's context menu from the actions added to it, so a right
    // click offers the curve kinds too.
    page->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (int k = 0; k < CurveKinds; k++) {
      QAction *action = new QAction(kinds[k].name, this);
      action->setCheckable(true);
      action->setChecked(k == Average);
      m_curveActions[k] = action;
      page->addAction(action);
    }

    m_rubberBandCombo = new RubberBandComboBox(
        this, RubberBandComboBox::RectangleShape | RubberBandComboBox::PolygonShape,
        RubberBandComboBox::RectangleShape, false);

    QWidget *windowPage = AbstractPlotTool::createToolBarWidget(parent);

    QPushButton *select = new QPushButton("Select Curves to Plot");
    connect(select, &QPushButton::clicked, this, &SpectralPlotTool::selectCurvesToPlot);

    // Filling the layout makes the page the parent of these widgets, the units chooser included.
    // From then on the destructor leaves the chooser alone.
    QHBoxLayout *layout = new QHBoxLayout(page);
    layout->setMargin(0);
    layout->addWidget(m_rubberBandCombo);
    layout->addWidget(m_displayCombo);
    layout->addWidget(select);
    layout->addWidget(windowPage);
    layout->addStretch(1);
    return page;
  }

  // Each box acts on its action at once, so closing the dialog by any means keeps the changes.
  // Nothing is replotted here; the new choice counts at the next refreshPlot().
  void SpectralPlotTool::selectCurvesToPlot() {
    QDialog dialog;
    dialog.setWindowTitle("Select Curves to Plot");
    QGridLayout *layout = new QGridLayout(&dialog);
    layout->addWidget(new QLabel("Select which curves to plot when new data is selected"), 0, 0,
                      1, 2, Qt::AlignHCenter);
    int row = 2;
    for (QPointer<QAction> &action : m_curveActions) {
      if (!action) continue;
      layout->addWidget(new QLabel(action->text()), row, 0);
      QCheckBox *box = new QCheckBox;
      // Set before the connection is made: toggle() flips the action instead of copying the box,
      // so a signal from this first setting would put the two out of step for good.
      box->setChecked(action->isChecked());
      connect(box, &QCheckBox::stateChanged, action.data(), &QAction::toggle);
      layout->addWidget(box, row, 1, Qt::AlignRight);
      row++;
    }
    QPushButton *ok = new QPushButton("Ok");
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::close);
    layout->addWidget(ok, row, 0, 1, 2);
    dialog.exec();
  }

  void SpectralPlotTool::enableRubberBandTool() {
    if (!m_rubberBandCombo) return;
    m_rubberBandCombo->reset();
    if (RubberBandTool *band = rubberBand()) {
      band->setDrawActiveViewportOnly(false);
    }
    m_rubberBandCombo->setEnabled(true);
    m_rubberBandCombo->setVisible(true);
  }

  PlotWindow *SpectralPlotTool::createWindow() {
    SpectralPlotWindow *window = new SpectralPlotWindow(chosenUnits(), parentWidget());
    window->setWindowTitle("Spectral " + PlotWindow::defaultWindowTitle());
    return window;
  }

  void SpectralPlotTool::detachCurves() {
    for (auto &curves : m_curves) curves.clear();
  }

  void SpectralPlotTool::viewportSelected() {
  }

  // Wavelength is offered only if every viewport to be plotted has a cube with one "Center" value
  // per band. Of two linked cubes with five bands, one listing four centers is enough to leave
  // just the band number.
  void SpectralPlotTool::updateTool() {
    AbstractPlotTool::updateTool();
    if (!m_displayCombo) return;

    QList<UnitsEntry> units = {{"Band Number", PlotCurve::Band}};
    bool wavelengths = true;
    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      if (!viewport->cube() || !SpectralStatistics::hasCenterPerBand(*viewport->cube())) {
        wavelengths = false;
      }
    }
    if (wavelengths) units.append({"Wavelength", PlotCurve::Wavelength});
    offerUnits(m_displayCombo, units);
  }

  void SpectralPlotTool::rubberBandComplete() {
    // The window is raised before the figure is judged, so it comes forward for an invalid figure
    // as well.
    if (PlotWindow *window = selectedWindow(true)) window->raise();

    if (validFigure()) {
      refreshPlot();
    }
    else {
      reportInvalidFigure();
    }
  }

  // Returns with both lists untouched when there is no cube or the figure is neither a rectangle
  // nor a polygon; refreshPlot() takes empty x values as nothing to draw.
  void SpectralPlotTool::getSpectralStatistics(QVector<double> &xValues,
                                               QVector<Statistics> &statistics,
                                               MdiCubeViewport *viewport) {
    RubberBandTool *band = rubberBand();
    if (!viewport || !viewport->cube() || !band) return;

    SpectralStatistics::Shape shape;
    if (band->currentMode() == RubberBandTool::RectangleMode) {
      shape = SpectralStatistics::Rectangle;
    }
    else if (band->currentMode() == RubberBandTool::PolygonMode) {
      shape = SpectralStatistics::Polygon;
    }
    else {
      return;
    }

    QList<QPointF> vertices;
    for (const QPoint &p : band->vertices()) {
      double sample = 0.0, line = 0.0;
      // Converted separately for each viewport, so one figure on screen can cover different pixels
      // where zoom or scroll position differ.
      viewport->viewportToCube(p.x(), p.y(), sample, line);
      vertices.append(QPointF(sample, line));
    }
    SpectralStatistics::gather(*viewport->cube(), shape, vertices, chosenUnits(), xValues,
                               statistics);
  }

  // Provides curves for the checked kinds only. refreshPlot() calls it after a viewport has
  // yielded x values, so a figure without data adds no curves.
  void SpectralPlotTool::validatePlotCurves() {
    PlotWindow *window = selectedWindow(true);
    if (!window) return;

    const PlotCurve::Units units = chosenUnits();
    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      for (int k = 0; k < CurveKinds; k++) {
        if (!m_curveActions[k] || !m_curveActions[k]->isChecked()) continue;
        keepOrMakeCurve(m_curves[k], viewport, window, kinds[k].name,
                        QPen(kinds[k].color, 1, Qt::SolidLine), units);
      }
    }
  }

  void SpectralPlotTool::refreshPlot() {
    RubberBandTool *band = validFigure();
    if (!cubeViewport() || !band) return;

    // The window, the gathered x values and the curves all take their units from the chooser,
    // which keeps them on one axis.
    PlotWindow *window = windowForXUnits(chosenUnits());

    for (MdiCubeViewport *viewport : viewportsToPlot()) {
      QVector<double> xValues;
      QVector<Statistics> statistics;
      getSpectralStatistics(xValues, statistics, viewport);
      if (xValues.isEmpty()) continue;

      QVector<QPointF> series[CurveKinds];
      // Wavelengths can run out before the bands do. With three centers for five bands there are
      // three x values and five statistics; the missing ones are at the end, so equal indices
      // still belong to the same band.
      for (int i = 0; i < xValues.size() && i < statistics.size(); i++) {
        const double x = xValues[i];
        const Statistics &s = statistics[i];
        const double average = s.Average();
        // A band without a valid average, minimum or maximum is left out of every curve.
        if (IsSpecial(average) || IsSpecial(s.Minimum()) || IsSpecial(s.Maximum())) continue;
        series[Average].append(QPointF(x, average));
        series[Minimum].append(QPointF(x, s.Minimum()));
        series[Maximum].append(QPointF(x, s.Maximum()));
        const double deviation = s.StandardDeviation();
        // The first three curves keep this band; the sigma and standard error curves just have one
        // point fewer.
        if (IsSpecial(deviation)) continue;
        series[PlusSigma].append(QPointF(x, average + deviation));
        series[MinusSigma].append(QPointF(x, average - deviation));
        // With average 100, deviation 10 and 25 valid pixels the error is 2, so the sigma curves
        // pass through 110 and 90 and the error curves through 102 and 98.
        const double error = deviation / std::sqrt(double(s.ValidPixels()));
        series[PlusStdErr].append(QPointF(x, average + error));
        series[MinusStdErr].append(QPointF(x, average - error));
      }

      validatePlotCurves();
      const QList<QPoint> vertices = band->vertices();
      for (int k = 0; k < CurveKinds; k++) {
        // The same test as in validatePlotCurves(): a curve of an unchecked kind keeps its former
        // data.
        if (!m_curveActions[k] || !m_curveActions[k]->isChecked()) continue;
        if (CubePlotCurve *curve = m_curves[k].value(viewport)) {
          // Qwt's setData() takes ownership of the series object, so it is not deleted here.
          curve->setData(new QwtPointSeriesData(series[k]));
          curve->setSource(viewport, vertices, -1);
        }
      }
    }

    if (window) window->replot();
    updateTool();
  }
}
