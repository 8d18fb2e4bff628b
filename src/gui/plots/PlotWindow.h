#ifndef PlotWindow_h
#define PlotWindow_h

#include <functional>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QStringList>

#include "MainWindow.h"
#include "PlotCurve.h"

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QMimeData;
class QMouseEvent;
class QPainter;
class QPrinter;
class QToolBar;
class QwtLegend;
class QwtPlot;
class QwtPlotGrid;
class QwtPlotSpectrogram;
class QwtPlotZoomer;

namespace Tavi {
  class CubePlotCurve;
  class MdiCubeViewport;
  class TableMainWindow;

  /**
   * The window in which the viewer's plot tools show their curves: a Qwt
   * plot with a legend, a hidden grid and a zoomer, in a dialog-type main
   * window with the menus and tool bar its flags choose and an optional
   * value table. Every window is made for one pair of axis units and takes
   * only cube plot curves of exactly those units, from its tool, from the
   * clipboard or by drag and drop between windows (also of other programs
   * on the same display, as the bytes of the exchange format).
   *
   * Ownership: the window owns the curves attached to its plot and deletes
   * them before the plot goes, also one waiting for its deferred deletion.
   * The value table window belongs to the window's parent widget. Any number
   * of plotChanged() signals in one pass of the event loop rebuild the value
   * table once (the pending flag, the queued requestFillTable()). GUI thread
   * only.
   */
  class PlotWindow : public MainWindow {
      Q_OBJECT

    public:
      enum MenuOption {
        MenuSymbols = 0x1,
        MenuCurves = 0x2,
        MenuTable = 0x4,
        MenuSave = 0x8,
        MenuPrint = 0x10,
        MenuTracking = 0x20,
        MenuBackground = 0x40,
        MenuGrid = 0x80,
        MenuLabels = 0x100,
        MenuRange = 0x200,
        MenuResetScale = 0x400,
        MenuClear = 0x800,
        MenuReserved = 0x1000,
        MenuBestFit = 0x2000,
        MenuConfigure = 0x4000,
        MenuAll = 0x7FFF
      };
      Q_DECLARE_FLAGS(MenuOptions, MenuOption)

      PlotWindow(QString title, PlotCurve::Units xUnits, PlotCurve::Units yUnits,
                 QWidget *parent, MenuOptions options = MenuAll);
      ~PlotWindow() override;

      virtual void add(CubePlotCurve *curve);
      bool canAdd(CubePlotCurve *curve) const;
      virtual void clearPlotCurves();
      virtual void paint(MdiCubeViewport *viewport, QPainter *painter);
      virtual void update(MdiCubeViewport *viewport);

      //! The attached curves that are not being removed (non-zero alpha), in item order.
      QList<CubePlotCurve *> plotCurves();
      //! Every attached curve, in item order.
      QList<const CubePlotCurve *> plotCurves() const;
      QList<QwtPlotSpectrogram *> plotSpectrograms();
      QList<const QwtPlotSpectrogram *> plotSpectrograms() const;
      QPair<double, double> findDataRange(int axisId) const;

      void replot();
      void setPlotTitle(QString title);
      QString plotTitle() const;
      void setAxisLabel(int axisId, QString label);
      void setPlotBackground(QColor color);
      QColor plotBackgroundColor() const;
      PlotCurve::Units xAxisUnits() const;
      PlotCurve::Units yAxisUnits() const;
      void setUserCanAddCurves(bool canAdd);
      bool userCanAddCurves() const;
      void disableAxisAutoScale();
      QwtPlotZoomer *zoomer();
      QwtPlot *plot();
      QwtLegend *legend();
      void showWindow();
      static QString defaultWindowTitle();
      void updateVisibility(PlotCurve *curve);

      void setMenus(QList<QMenu *> menus, QList<QAction *> actions);
      QToolBar *toolBar() const;
      TableMainWindow *tableWindow() const;
      bool userCanAddCurve(const QMimeData *data);

      //! The x labels and cell texts of the value table, apart from any widget.
      struct ValueTable {
        QStringList labels;
        //! cells[curve][row]: the curve's y at the row's x, or "N/A".
        QList<QStringList> cells;
      };
      static ValueTable valueTable(const QList<const PlotCurve *> &curves);
      static bool numericStringLessThan(QString a, QString b);

    signals:
      void closed();
      void plotChanged();
      void requestFillTable();

    public slots:
      void clearPlot();
      void resetScale();
      void scheduleFillTable();
      void fillTable();
      void showTable();
      void configurePlotCurves();
      void createBestFitLine();
      void printPlot();
      void changePlotLabels();
      void savePlot();
      void setDefaultRange();
      void setLabels();
      void setUserValues();
      void showHideAllMarkers();
      void showHideAllCurves();
      void showHideGrid();
      void showHelp();
      void switchBackground();
      void trackerEnabled();

    protected:
      void setupDefaultMenu(MenuOptions options);
      void createWidgets(MenuOptions options);
      void mousePressEvent(QObject *object, QMouseEvent *event);
      bool eventFilter(QObject *watched, QEvent *event) override;
      void dragEnterEvent(QDragEnterEvent *event) override;
      void dropEvent(QDropEvent *event) override;

    private slots:
      void autoScaleCheckboxToggled();
      void onClipboardChanged();
      void pasteCurve();

    private:
      //! The curve the MIME data holds, or null with the decoder's error shown once.
      CubePlotCurve *decodeCurve(const QMimeData *data);
      static QPrinter *printer();
      //! Scales a band axis to the data range in steps of whole bands.
      void scaleBandAxis(int axisId);
      void fitBottomTicks(int plotWidth);

      QWidget *m_parent;
      QwtPlotZoomer *m_zoomer;
      QwtPlotGrid *m_grid;
      QCheckBox *m_autoScaleCheckBox;
      QCheckBox *m_xLogCheckBox;
      QCheckBox *m_yLogCheckBox;
      QLineEdit *m_xMinEdit;
      QLineEdit *m_xMaxEdit;
      QLineEdit *m_yMinEdit;
      QLineEdit *m_yMaxEdit;
      QLineEdit *m_xAxisText;
      QLineEdit *m_yAxisText;
      QLineEdit *m_plotTitleText;
      QMenuBar *m_menubar;
      QAction *m_pasteAct;
      QPointer<QAction> m_showHideAllCurves;
      QPointer<QAction> m_showHideAllMarkers;
      QPointer<QAction> m_showHideGrid;
      PlotCurve::Units m_xAxisUnits;
      PlotCurve::Units m_yAxisUnits;
      bool m_allowUserToAddCurves;
      bool m_autoscaleAxes;
      QwtPlot *m_plot;
      QwtLegend *m_legend;
      QPointer<TableMainWindow> m_tableWindow;
      QToolBar *m_toolBar;
      bool m_scheduledFillTable;
  };
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Tavi::PlotWindow::MenuOptions)

#endif
