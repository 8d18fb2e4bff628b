#ifndef SpectralPlotTool_h
#define SpectralPlotTool_h

#include <QPointer>
#include <QVector>

#include "AbstractPlotTool.h"
#include "Statistics.h"

class QAction;
class QComboBox;
class QMenu;

namespace Tavi {
  class CubePlotCurve;
  class MdiCubeViewport;
  class RubberBandComboBox;

  /**
   * The viewer's spectral tool: a rectangle or polygon drawn on a viewport
   * becomes, for that viewport and every viewport linked with it, curves of
   * per-band statistics of the pixels inside (average, and on request
   * minimum, maximum, average plus and minus one deviation and plus and
   * minus the standard error) against the band number or the band's
   * "Center" wavelength, in "Spectral Plot" windows that mark the shown bands.
   *
   * The curves belong to their plot windows; the tool refers to one curve
   * per kind and viewport (guarded), reuses them while the same window and
   * units stay chosen, and forgets them, without deleting, when another
   * window is chosen. The x-units chooser is the tool's until its page takes
   * it; the curve-kind actions are children of the tool. GUI thread only.
   */
  class SpectralPlotTool : public AbstractPlotTool {
      Q_OBJECT

    public:
      //! The curve kinds, in the order of their actions.
      enum CurveKind {
        Average,
        Minimum,
        Maximum,
        PlusSigma,
        MinusSigma,
        PlusStdErr,
        MinusStdErr,
        CurveKinds
      };

      explicit SpectralPlotTool(QWidget *parent);
      ~SpectralPlotTool() override;

      QComboBox *spectralDisplayCombo() const;
      using AbstractPlotTool::addTo;
      void addTo(QMenu *menu) override;
      //! The checkable action of a curve kind; null before the page is built.
      QAction *curveAction(CurveKind kind) const;

    public slots:
      void updateTool() override;
      void refreshPlot();

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;
      PlotWindow *createWindow() override;
      void detachCurves() override;
      //! Appends the x value and the statistics of each band of the figure on that viewport.
      void getSpectralStatistics(QVector<double> &xValues, QVector<Statistics> &statistics,
                                 MdiCubeViewport *viewport);

    protected slots:
      void rubberBandComplete() override;
      void viewportSelected();

    private slots:
      void selectCurvesToPlot();

    private:
      void validatePlotCurves();
      PlotCurve::Units chosenUnits() const;

      QPointer<QComboBox> m_displayCombo;
      QPointer<RubberBandComboBox> m_rubberBandCombo;
      QPointer<QAction> m_toolPadAction;
      QPointer<QAction> m_curveActions[CurveKinds];
      ViewportCurves m_curves[CurveKinds];
  };
}

#endif
