#ifndef HistogramPlotWindow_h
#define HistogramPlotWindow_h

#include <QList>
#include <QPointer>

#include "PlotWindow.h"

class QDockWidget;

namespace Tavi {
  class HistogramItem;

  /**
   * The histogram tool's plot window: the cumulative percentage curve on
   * the left axis, the frequency bars (HistogramItem) on the right axis
   * titled "Frequency", and the "Histogram Info" dock on the left whose
   * content the tool replaces with each refresh.
   *
   * Ownership: the plot owns the bars as it owns the curves; the window only
   * lists them, guarded, since clearing the plot deletes them. The dock is
   * the window's child. GUI thread only.
   */
  class HistogramPlotWindow : public PlotWindow {
      Q_OBJECT

    public:
      HistogramPlotWindow(QString title, QWidget *parent);
      ~HistogramPlotWindow() override;

      virtual void add(HistogramItem *item);
      using PlotWindow::add;

      //! The bars added and not yet deleted by the plot, in the order added.
      QList<HistogramItem *> histogramItems() const;
      QDockWidget *statisticsDock() const;

    private:
      QList<QPointer<HistogramItem>> m_histItems;
      QPointer<QDockWidget> m_dock;
  };
}

#endif
