#ifndef SpectralPlotWindow_h
#define SpectralPlotWindow_h

#include <QPointer>

#include "PlotWindow.h"

class QwtPlotMarker;

namespace Tavi {
  class MdiCubeViewport;

  /**
   * The spectral plot tool's window: a plot window in band or wavelength
   * units that marks, with vertical lines, where the bands the active
   * viewport shows lie on its x axis (white for the gray band, red, green
   * and blue for a colour view). "Show Band Markers" on "&Options" hides
   * them all.
   *
   * The plot owns the four markers; the window's Qt children the action.
   * The viewport is only watched (guarded). GUI thread only.
   */
  class SpectralPlotWindow : public PlotWindow {
      Q_OBJECT

    public:
      SpectralPlotWindow(PlotCurve::Units xAxisUnits, QWidget *parent);
      ~SpectralPlotWindow() override;

      bool bandMarkersVisible() const;
      void setViewport(MdiCubeViewport *viewport);
      void update(MdiCubeViewport *viewport) override;
      void drawBandMarkers();

      QwtPlotMarker *grayMarker() const { return m_grayBandLine; }
      QwtPlotMarker *redMarker() const { return m_redBandLine; }
      QwtPlotMarker *greenMarker() const { return m_greenBandLine; }
      QwtPlotMarker *blueMarker() const { return m_blueBandLine; }

    public slots:
      void setBandMarkersVisible(bool visible);

    private:
      QwtPlotMarker *createMarker(QColor color);
      //! Places the marker at the band, or hides it where the band has no place.
      void markBand(QwtPlotMarker *marker, int band);
      void nullify();

      QPointer<MdiCubeViewport> m_cvp;
      bool m_markersVisible;
      QwtPlotMarker *m_grayBandLine;
      QwtPlotMarker *m_redBandLine;
      QwtPlotMarker *m_greenBandLine;
      QwtPlotMarker *m_blueBandLine;
      QAction *m_showHideBandMarkers;
  };
}

#endif
