#ifndef HistogramTool_h
#define HistogramTool_h

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QVector>

#include "AbstractPlotTool.h"

class QAction;
class QStackedWidget;

namespace geos {
  namespace geom {
    class Geometry;
  }
}

namespace Tavi {
  class Cube;
  class CubePlotCurve;
  class CubeViewport;
  class Histogram;
  class HistogramItem;
  class RubberBandComboBox;
  class ToolPad;

  /**
   * The viewer's histogram tool: the DNs of the active viewport's gray band
   * under a drawn rectangle or line, binned, go into a "Histogram Plot"
   * window as frequency bars with the cumulative percentage curve, and a
   * panel of their statistics fills the window's dock.
   *
   * The pixels under a figure are gathered as runs of neighbouring samples
   * on one line, in the order they are added, so that a run is read with one
   * brick: reading a run pixel by pixel gives the same values in the same
   * order, and the statistics add values strictly in order, so every result
   * is that of one-pixel reads.
   *
   * Ownership: the frequency item and the percentage curve belong to the
   * plot of the window that was chosen when they were made; the tool only
   * watches them (guarded) and forgets them when another window is chosen.
   * The histogram is rebuilt on every refresh. GUI thread only.
   */
  class HistogramTool : public AbstractPlotTool {
      Q_OBJECT

    public:
      //! Cube pixels (sample, line) to (sample + samples - 1, line), 1-based, maybe off the cube.
      struct PixelRun {
        int sample;
        int line;
        int samples;
        bool operator==(const PixelRun &other) const {
          return sample == other.sample && line == other.line && samples == other.samples;
        }
      };

      explicit HistogramTool(QWidget *parent);
      ~HistogramTool() override;

      //! The pixels of a line between two cube positions, each once.
      static QVector<PixelRun> linePixels(double startSample, double startLine, double endSample,
                                          double endLine);
      //! The pixels of a rectangle between two opposite cube corners.
      static QVector<PixelRun> rectanglePixels(double startSample, double startLine,
                                               double endSample, double endLine);
      //! The pixels whose centres lie strictly inside a figure in the viewport's pixels.
      static QVector<PixelRun> shapePixels(const CubeViewport &viewport,
                                           const geos::geom::Geometry &figure);
      //! Reads the runs from the cube band and adds their values to the histogram, in order.
      static void addPixels(Cube &cube, int band, const QVector<PixelRun> &runs,
                            Histogram &histogram);

    public slots:
      void refreshPlot();
      void updateTool() override;

    protected slots:
      void rubberBandComplete() override;

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;
      PlotWindow *createWindow() override;
      void detachCurves() override;

    private:
      void validatePlotCurves();

      QPointer<HistogramItem> m_frequencyItem;
      QPointer<CubePlotCurve> m_percentageCurve;
      QPointer<RubberBandComboBox> m_rubberBandCombo;
  };
}

#endif
