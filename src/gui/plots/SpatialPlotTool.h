#ifndef SpatialPlotTool_h
#define SpatialPlotTool_h

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QVector>

#include "AbstractPlotTool.h"

class QAction;
class QComboBox;

namespace Tavi {
  class CubePlotCurve;
  class MdiCubeViewport;
  class RubberBandComboBox;
  class SurfacePoint;
  class UniversalGroundMap;

  /**
   * The viewer's profile tool: a line or a rotated rectangle drawn on a
   * viewport becomes, for that viewport and every viewport linked with it,
   * a "DN Values" curve of the shown band sampled along the shape with the
   * chosen interpolation, against the pixel number or the ground distance
   * from the start in meters or kilometers.
   *
   * The curves belong to their plot window; the tool only refers to one per
   * viewport (guarded), and forgets them when another window is chosen. The
   * x-units chooser is the tool's until its page takes it. GUI thread only.
   */
  class SpatialPlotTool : public AbstractPlotTool {
      Q_OBJECT

    public:
      explicit SpatialPlotTool(QWidget *parent);
      ~SpatialPlotTool() override;

      static SurfacePoint resultToSurfacePoint(UniversalGroundMap *groundMap);

    public slots:
      void updateTool() override;
      void refreshPlot();

    protected:
      QAction *toolPadAction(ToolPad *pad) override;
      QWidget *createToolBarWidget(QStackedWidget *parent) override;
      void enableRubberBandTool() override;
      PlotWindow *createWindow() override;
      void detachCurves() override;
      //! The profile of the current figure on that viewport; empty where there is none.
      QVector<QPointF> getSpatialStatistics(MdiCubeViewport *viewport);

    protected slots:
      void rubberBandComplete() override;
      void viewportSelected();

    private:
      void validatePlotCurves();
      //! The x-units chooser's current units.
      PlotCurve::Units chosenUnits() const;

      QPointer<QComboBox> m_xAxisUnitsComboBox;
      QPointer<QAction> m_toolPadAction;
      QPointer<QComboBox> m_interpolationCombo;
      ViewportCurves m_spatialCurves;
      QPointer<RubberBandComboBox> m_rubberBandCombo;
  };
}

#endif
