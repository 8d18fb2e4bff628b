/*
 * Shows spectral curves and marks the bands a viewport displays with vertical lines on the x axis.
 * update() remembers the viewport and calls drawBandMarkers(), which picks the gray marker or the
 * three colour markers and lets markBand() turn each band number into an x position. The
 * visibility flag is shared between the menu action and markBand(), so redrawing does not bring
 * back markers that were switched off.
 */
#include "SpectralPlotWindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPen>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>

#include "Cube.h"
#include "IString.h"
#include "MdiCubeViewport.h"
#include "PvlKeyword.h"
#include "SpectralStatistics.h"

namespace Tavi {
  SpectralPlotWindow::SpectralPlotWindow(PlotCurve::Units xAxisUnits, QWidget *parent)
      : PlotWindow("Spectral Plot", xAxisUnits, PlotCurve::PixelValue, parent, MenuAll),
        m_markersVisible(false), m_grayBandLine(nullptr), m_redBandLine(nullptr),
        m_greenBandLine(nullptr), m_blueBandLine(nullptr), m_showHideBandMarkers(nullptr) {
    m_showHideBandMarkers = new QAction("Show Band Markers", this);
    m_showHideBandMarkers->setCheckable(true);
    m_showHideBandMarkers->setChecked(true);
    connect(m_showHideBandMarkers, &QAction::toggled, this,
            &SpectralPlotWindow::setBandMarkersVisible);

    m_grayBandLine = createMarker(Qt::white);
    m_redBandLine = createMarker(Qt::red);
    m_greenBandLine = createMarker(Qt::green);
    m_blueBandLine = createMarker(Qt::blue);

    // The action was checked before it was connected, so no signal arrived; this call brings the
    // flag and the markers in line with it.
    setBandMarkersVisible(m_showHideBandMarkers->isChecked());

    for (QAction *action : menuBar()->actions()) {
      // The menu is found by its exact text, ampersand included. If no menu matches, the action
      // exists but appears in none.
      if (action->text() == "&Options" && action->menu()) {
        action->menu()->addAction(m_showHideBandMarkers);
        break;
      }
    }
  }

  SpectralPlotWindow::~SpectralPlotWindow() {
    nullify();
  }

  QwtPlotMarker *SpectralPlotWindow::createMarker(QColor color) {
    QwtPlotMarker *marker = new QwtPlotMarker;
    marker->setLineStyle(QwtPlotMarker::VLine);
    marker->setLinePen(QPen(color, 1));
    // Attaching hands the marker to the plot, which is why the window keeps plain pointers and
    // deletes none of them.
    marker->attach(plot());
    marker->hide();
    return marker;
  }

  bool SpectralPlotWindow::bandMarkersVisible() const {
    return m_markersVisible;
  }

  void SpectralPlotWindow::setBandMarkersVisible(bool visible) {
    m_markersVisible = visible;
    for (QwtPlotMarker *marker : {m_grayBandLine, m_redBandLine, m_greenBandLine, m_blueBandLine}) {
      if (marker) marker->setVisible(visible);
    }
    replot();
  }

  void SpectralPlotWindow::setViewport(MdiCubeViewport *viewport) {
    // Null is ignored, so update() without a viewport redraws the markers for the previous one.
    if (viewport) m_cvp = viewport;
  }

  void SpectralPlotWindow::update(MdiCubeViewport *viewport) {
    setViewport(viewport);
    drawBandMarkers();
  }

  // Needs m_cvp and its cube to be present, which drawBandMarkers() checks first.
  void SpectralPlotWindow::markBand(QwtPlotMarker *marker, int band) {
    if (band < 1) {
      marker->hide();
      return;
    }

    double x = band;
    if (xAxisUnits() == PlotCurve::Wavelength) {
      // A band the label gives no wavelength has no place on this axis.
      const PvlKeyword *centers = SpectralStatistics::bandCenters(*m_cvp->cube());
      if (!centers || centers->size() < band) {
        marker->hide();
        return;
      }
      // Bands count from 1 and keyword values from 0: with centers 0.4, 0.5 and 0.6, band 3 lands
      // at 0.6, and band 4 would have been hidden above.
      x = toDouble((*centers)[band - 1]);
    }
    // The position is set even while markers are switched off, so they stand in the right place
    // when shown again.
    marker->setXValue(x);
    if (m_markersVisible) marker->show();
  }

  void SpectralPlotWindow::drawBandMarkers() {
    // The gray marker stands for all four here, since nullify() clears them together.
    if (!m_cvp || !m_cvp->cube() || !m_grayBandLine) return;

    if (m_cvp->isColor()) {
      m_grayBandLine->hide();
      markBand(m_redBandLine, m_cvp->redBand());
      markBand(m_greenBandLine, m_cvp->greenBand());
      markBand(m_blueBandLine, m_cvp->blueBand());
    }
    else {
      markBand(m_grayBandLine, m_cvp->grayBand());
      m_redBandLine->hide();
      m_greenBandLine->hide();
      m_blueBandLine->hide();
    }
    plot()->replot();
  }

  void SpectralPlotWindow::nullify() {
    m_cvp = nullptr;
    m_grayBandLine = nullptr;
    m_redBandLine = nullptr;
    m_greenBandLine = nullptr;
    m_blueBandLine = nullptr;
    m_showHideBandMarkers = nullptr;
  }
}
