#ifndef AbstractPlotTool_h
#define AbstractPlotTool_h

#include <QList>
#include <QMap>
#include <QPair>
#include <QPen>
#include <QPointer>
#include <QString>

#include "PlotCurve.h"
#include "Tool.h"

class QComboBox;
class QPainter;
class QStackedWidget;

namespace Tavi {
  class CubePlotCurve;
  class MdiCubeViewport;
  class PlotWindow;
  class RubberBandTool;

  /**
   * The base of the viewer tools that plot what the user marks on a
   * viewport into plot windows. It keeps the tool's windows in the "Plot
   * Into:" chooser of its page, names new windows so that no two carry one
   * title, lets every window draw its curves' source outlines on the
   * viewports, and tells the concrete tool through detachCurves() whenever
   * the chosen window changes. The concrete tool makes the windows
   * (createWindow) and the curves (createCurve), and plots.
   *
   * Ownership and invariants: the chooser is the only record of the windows;
   * each window item holds the window's QObject address as a plain integer
   * (never a guarded pointer), because removeWindow() must still find the
   * item when the window is already being destroyed and a guard would be
   * null. The last item is always "New Window...", holding no data. The
   * windows belong to their Qt parents; closing one deletes it later, and
   * its destruction removes its item. Destroying the tool first disconnects
   * the chooser, so that no window is made or shown and no pure virtual
   * runs during tear-down, then deletes the windows from the last item to
   * the first. The chooser belongs to the tool's page once the page exists,
   * else to the tool. GUI thread only.
   */
  class AbstractPlotTool : public Tool {
      Q_OBJECT

    public:
      explicit AbstractPlotTool(QWidget *parent);
      ~AbstractPlotTool() override;

      void paintViewport(MdiCubeViewport *viewport, QPainter *painter) override;

    public slots:
      void removeWindow(QObject *window);
      void repaintViewports(CubePlotCurve *curve);
      void showPlotWindow();
      void updateTool() override;

    protected slots:
      void repaintViewports();

    protected:
      QWidget *createToolBarWidget(QStackedWidget *parent) override;

      //! A new window set up by the concrete tool (units, title, options); the base lists it.
      virtual PlotWindow *createWindow() = 0;
      //! Forget, without deleting, the curves the tool keeps updating.
      virtual void detachCurves() = 0;

      //! A new curve with these units, titled name, in pen and its colour; the caller owns it.
      static CubePlotCurve *createCurve(QString name, QPen pen, PlotCurve::Units xUnits,
                                        PlotCurve::Units yUnits);
      PlotWindow *addWindow();
      //! The chosen window; when none is chosen a new one if createIfNeeded, else null.
      PlotWindow *selectedWindow(bool createIfNeeded = true);
      //! Every window of the chooser, in chooser order.
      QList<PlotWindow *> plotWindows();
      //! The active viewport and, when it is linked, every other linked one, in workspace order.
      QList<MdiCubeViewport *> viewportsToPlot();
      //! The "Plot Into:" chooser.
      QComboBox *windowChooser() const;

      //! One curve of a kind per viewport, guarded because the curves are their windows'.
      using ViewportCurves = QMap<MdiCubeViewport *, QPointer<CubePlotCurve>>;

      //! The tool list's rubber band, with which every plotting tool draws its figures.
      RubberBandTool *rubberBand() const;
      //! The rubber band when its figure is complete and valid, the only kind plotted; else null.
      RubberBandTool *validFigure() const;
      //! The tool's parent as a widget, the parent every plotting tool gives its windows.
      QWidget *parentWidget() const;
      //! The chosen window, or a new one where its x units differ: a window has one x axis.
      PlotWindow *windowForXUnits(PlotCurve::Units xUnits);
      //! A refresh reuses a viewport's curve while its x units match, else adds a new one.
      static void keepOrMakeCurve(ViewportCurves &curves, MdiCubeViewport *viewport,
                                  PlotWindow *window, const QString &name, const QPen &pen,
                                  PlotCurve::Units xUnits);
      //! Every plotting tool answers a figure it cannot use with the same box.
      static void reportInvalidFigure();

      //! A units chooser's entry: its text and the units it stands for.
      using UnitsEntry = QPair<QString, PlotCurve::Units>;
      //! Refills a units chooser, keeping the user's choice while the viewports still offer it.
      static void offerUnits(QComboBox *chooser, const QList<UnitsEntry> &entries);
      //! The chooser's units; firstUnits before its first refill, when it offers nothing yet.
      static PlotCurve::Units unitsChosenIn(const QComboBox *chooser, PlotCurve::Units firstUnits);

    private slots:
      void selectedWindowChanged();

    private:
      static PlotWindow *windowOf(const QVariant &data);
      int indexOf(const QObject *window) const;

      QPointer<QComboBox> m_selectWindowCombo;
      //! Set while removeWindow() takes out an item other than the chosen one.
      bool m_renumbering;
      //! Set by the destructor: windows going then repaint no viewport.
      bool m_tearingDown;
  };
}

#endif
