#ifndef ScatterPlotWindow_h
#define ScatterPlotWindow_h

#include <QPair>
#include <QPointer>
#include <QSize>

#include <qwt_interval.h>

#include "PlotWindow.h"

class QAction;
class QEvent;
class QMouseEvent;
class QPainter;
class QPoint;
class QwtPlotSpectrogram;

namespace Tavi {
  class Cube;
  class MdiCubeViewport;
  class ScatterPlotData;

  /**
   * The plot window of one scatter plot: the counts of a ScatterPlotData
   * as a spectrogram with a "Counts" colour bar, optional contour lines,
   * and alarming both ways. The mouse over a viewport of the x or y band
   * highlights the bins of the pixel box to its right and below; the mouse
   * over the plot has the viewports of those bands draw in red the pixels
   * whose DN pair lies in the range around the pointer.
   *
   * The window owns its spectrogram (through the plot), whose raster is the
   * window's data, and its three actions; the cubes belong to the viewer and
   * are forgotten (forgetCubes) when the viewport that showed them at
   * creation goes. The nine alarm settings are shared by every scatter plot
   * window through one settings file, read when a window is made and
   * written when it is destroyed. GUI thread only.
   */
  class ScatterPlotWindow : public PlotWindow {
      Q_OBJECT

    public:
      enum AlarmRangeUnits { CubeUnits = 0, ScreenUnits = 1 };

      ScatterPlotWindow(QString title, Cube *xAxisCube, int xAxisBand, int xAxisBinCount,
                        Cube *yAxisCube, int yAxisBand, int yAxisBinCount,
                        QwtInterval sampleRange, QwtInterval lineRange, QWidget *parent);
      ~ScatterPlotWindow() override;

      bool alarmingPlot() const;
      void setAlarmingPlot(bool alarming);
      bool alarmingViewport() const;
      void setAlarmingViewport(bool alarming);
      QSize alarmPlotBoxSize() const;
      void setAlarmPlotBoxSize(int samples, int lines);
      AlarmRangeUnits alarmViewportUnits() const;
      void setAlarmViewportUnits(AlarmRangeUnits units);
      QSize alarmViewportScreenBoxSize() const;
      void setAlarmViewportScreenBoxSize(int width, int height);
      QPair<double, double> alarmViewportDnBoxSize() const;
      void setAlarmViewportDnBoxSize(double xDnBoxSize, double yDnBoxSize);

      bool isXCube(MdiCubeViewport *viewport) const;
      bool isYCube(MdiCubeViewport *viewport) const;
      //! The plot-to-viewport range: x low, x high, y low, y high (Null when none).
      QList<double> alarmRange() const;
      ScatterPlotData *scatterPlotData() const;
      QwtPlotSpectrogram *spectrogram() const;

      void setMousePosition(MdiCubeViewport *viewport, QPoint mouseLoc);
      void paint(MdiCubeViewport *viewport, QPainter *painter) override;

      //! The settings file every scatter plot window shares.
      static QString settingsFilePath(const QString &windowTitle);

    public slots:
      void forgetCubes();

    protected slots:
      void colorPlot();
      void showHideContour();

    protected:
      bool eventFilter(QObject *watched, QEvent *event) override;
      void mouseMoveEvent(QMouseEvent *event) override;

    private slots:
      void configureAlarming();

    private:
      void updateContourPen();
      void setColorMaps(bool gray);
      void mouseLeft();
      void readAlarmSettings();
      void writeAlarmSettings() const;

      QwtPlotSpectrogram *m_spectrogram;
      QPointer<QAction> m_colorize;
      QPointer<QAction> m_contour;
      Cube *m_xAxisCube;
      Cube *m_yAxisCube;
      double m_xCubeDnAlarmMin;
      double m_xCubeDnAlarmMax;
      double m_yCubeDnAlarmMin;
      double m_yCubeDnAlarmMax;
      int m_xAxisCubeBand;
      int m_yAxisCubeBand;
      QwtInterval m_sampleRange;
      QwtInterval m_lineRange;
      bool m_alarmPlot;
      bool m_alarmViewport;
      int m_alarmPlotSamples;
      int m_alarmPlotLines;
      AlarmRangeUnits m_alarmViewportUnits;
      int m_alarmViewportScreenWidth;
      int m_alarmViewportScreenHeight;
      double m_alarmViewportXDnBoxSize;
      double m_alarmViewportYDnBoxSize;
  };
}

#endif
