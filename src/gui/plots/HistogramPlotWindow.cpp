/*
 * Sets up a plot window with a second, right-hand axis and a dock, and keeps a list of the bar
 * items attached to its plot. The list holds guarded pointers, so an item deleted by the plot
 * leaves a null entry that histogramItems passes over.
 */
#include "HistogramPlotWindow.h"

#include <QColor>
#include <QDockWidget>
#include <QFont>

#include <qwt_plot.h>
#include <qwt_text.h>

#include "HistogramItem.h"

namespace Tavi {
  HistogramPlotWindow::HistogramPlotWindow(QString title, QWidget *parent)
      : PlotWindow(title, PlotCurve::PixelValue, PlotCurve::Percentage, parent, MenuAll) {
    // Qwt leaves the right axis off by default, and bars assigned to it would have no visible
    // scale.
    plot()->enableAxis(QwtPlot::yRight);
    QwtText frequency("Frequency", QwtText::PlainText);
    frequency.setColor(Qt::darkCyan);
    QFont font = frequency.font();
    font.setPointSize(13);
    font.setWeight(75);
    frequency.setFont(font);
    plot()->setAxisTitle(QwtPlot::yRight, frequency);

    m_dock = new QDockWidget("Histogram Info", this, Qt::SubWindow);
    m_dock->setObjectName("DockWidget");
    m_dock->setAllowedAreas(Qt::AllDockWidgetAreas);
    m_dock->setFloating(false);
    m_dock->setMinimumWidth(130);
    addDockWidget(Qt::LeftDockWidgetArea, m_dock, Qt::Vertical);

    setPlotBackground(Qt::white);
  }


  HistogramPlotWindow::~HistogramPlotWindow() {
    m_histItems.clear();
  }


  void HistogramPlotWindow::add(HistogramItem *item) {
    // Attaching hands the item to the plot; the list entry only watches it.
    item->attach(plot());
    m_histItems.append(item);
    replot();
  }


  QList<HistogramItem *> HistogramPlotWindow::histogramItems() const {
    QList<HistogramItem *> items;
    for (const QPointer<HistogramItem> &item : m_histItems) {
      if (item) items.append(item);
    }
    return items;
  }


  QDockWidget *HistogramPlotWindow::statisticsDock() const {
    return m_dock;
  }
}
