#ifndef ScatterPlotConfigDialog_h
#define ScatterPlotConfigDialog_h

#include <QDialog>
#include <QList>
#include <QPointer>

#include <qwt_interval.h>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace Tavi {
  class Cube;
  class MdiCubeViewport;
  class Workspace;

  /**
   * The dialog in which a scatter plot is chosen: the x and y cube (only
   * cubes of the x cube's size on the y axis), their bands and bin counts,
   * and the area (the whole x cube or the part its viewport shows). Create
   * is enabled only when the two axes differ in cube or band.
   *
   * The combo boxes follow the cubes of the workspace's viewports: the
   * dialog refreshes on its own controls and, queued, whenever a viewport
   * opens or closes, and once more before it accepts, so a cube whose last
   * viewport has closed is neither offered nor used. The workspace and the
   * cubes are not the dialog's. GUI thread only.
   */
  class ScatterPlotConfigDialog : public QDialog {
      Q_OBJECT

    public:
      enum RangeType { SampleRange = 0, LineRange = 1 };

      ScatterPlotConfigDialog(MdiCubeViewport *activeViewport, Workspace *workspace,
                              QWidget *parent = nullptr);
      ~ScatterPlotConfigDialog() override;

      Cube *xAxisCube() const;
      Cube *yAxisCube() const;
      int xAxisCubeBand() const;
      int yAxisCubeBand() const;
      int xAxisBinCount() const;
      int yAxisBinCount() const;
      MdiCubeViewport *xAxisCubeViewport() const;
      MdiCubeViewport *yAxisCubeViewport() const;
      QwtInterval sampleRange() const;
      QwtInterval lineRange() const;
      QSize sizeHint() const override;

      static QList<Cube *> removeFromList(QList<Cube *> list, QList<Cube *> cubesToRemove);

    public slots:
      //! Accepts only what a refresh against the workspace still allows.
      void accept() override;

    private slots:
      void refreshWidgetStates();
      void scheduleRefresh();

    private:
      QwtInterval range(RangeType type) const;
      MdiCubeViewport *viewportOf(Cube *cube) const;
      QList<Cube *> viewportCubes() const;
      void watch(MdiCubeViewport *viewport);

      QPointer<Workspace> m_workspace;
      QPointer<QComboBox> m_xAxisCubeCombo;
      QPointer<QSpinBox> m_xAxisCubeBandSpinBox;
      QPointer<QSpinBox> m_xAxisBinCountSpinBox;
      QPointer<QCheckBox> m_useViewportRangesCheckBox;
      QPointer<QComboBox> m_yAxisCubeCombo;
      QPointer<QSpinBox> m_yAxisCubeBandSpinBox;
      QPointer<QSpinBox> m_yAxisBinCountSpinBox;
      QPointer<QPushButton> m_createButton;
      Cube *m_oldXAxisCube;
      bool m_refreshScheduled;
  };
}

#endif
