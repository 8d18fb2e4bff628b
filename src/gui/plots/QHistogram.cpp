/*
 * Draws a Histogram as two curves that share the bottom axis, with counts on the left scale and a
 * running percentage on a fixed right scale. The constructor prepares axes and zoomer, and Load()
 * then supplies the curves and resets the zoom base to them. The slots change or export what is
 * shown; until Load() has run there is no cumulative curve to toggle. Printing and saving both
 * work from a picture of the widget, so they reproduce the present zoom and background.
 */
#include "QHistogram.h"

#include <QDialog>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPrinter>
#include <QVBoxLayout>
#include <QVector>

#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_text.h>

#include "GuiServices.h"
#include "PlotPrinting.h"
#include "Histogram.h"

namespace Tavi {
  namespace {
    // The font is read, changed and set again because font() returns a copy. On Qt 5's scale a
    // weight of 75 is bold.
    QwtText coloredTitle(const QString &text, QwtText::TextFormat format, const QColor &color) {
      QwtText title(text, format);
      title.setColor(color);
      QFont font = title.font();
      font.setPointSize(13);
      font.setWeight(75);
      title.setFont(font);
      return title;
    }
  }


  QHistogram::QHistogram(QWidget *parent)
      : QwtPlot(parent), m_zoomer(nullptr), m_histCurve(nullptr), m_cdfCurve(nullptr) {
    // The zoomer works on the bottom and left axes, so zooming leaves the percentage axis alone.
    // As a child of the canvas it is deleted with it.
    m_zoomer = new QwtPlotZoomer(canvas(), true);

    setTitle("Histogram Plot");
    setAxisTitle(QwtPlot::yLeft, coloredTitle("Frequency", QwtText::PlainText, Qt::red));
    setAxisTitle(QwtPlot::yRight, coloredTitle("Percentage", QwtText::AutoText, Qt::blue));
    enableAxis(QwtPlot::yRight);
    // A fixed scale switches autoscaling off for this axis, so the percentages are read against 0
    // to 100 whatever the data.
    setAxisScale(QwtPlot::yRight, 0, 100);
    setAxisTitle(QwtPlot::xBottom, "Pixel Value (DN)");
    setCanvasBackground(QBrush(Qt::white));
  }


  QHistogram::~QHistogram() {
  }


  /**
   * A new pair of curves over the bins that hold pixels: the counts, and
   * the running percentage of the valid pixels. The zoom base becomes the
   * loaded view, so that clearing the zoom returns to it.
   */
  void QHistogram::Load(Histogram &histogram) {
    m_histCurve = new QwtPlotCurve();
    m_histCurve->setStyle(QwtPlotCurve::Lines);
    m_cdfCurve = new QwtPlotCurve();
    m_cdfCurve->setStyle(QwtPlotCurve::Lines);

    QVector<QPointF> counts;
    QVector<QPointF> cumulative;
    // Held as a double so that count / validPixels below is not an integer division, which would
    // give 0 for nearly every bin.
    const double validPixels = histogram.ValidPixels();
    double sum = 0.0;
    for (int i = 0; i < histogram.Bins(); i++) {
      const qint64 count = histogram.BinCount(i);
      // Empty bins get no point, so both curves run straight across a gap instead of dropping to
      // zero. A histogram with no filled bins never reaches the division.
      if (count > 0) {
        const double middle = histogram.BinMiddle(i);
        counts.append(QPointF(middle, count));
        // Counts of 2, 0 and 6 with 8 valid pixels give two points, at 25 and at 100 percent.
        sum += count / validPixels * 100.0;
        cumulative.append(QPointF(middle, sum));
      }
    }

    m_histCurve->setSamples(counts);
    m_histCurve->setYAxis(QwtPlot::yLeft);
    m_histCurve->setPen(QPen(Qt::red, 2));
    // An attached curve belongs to the plot, which deletes its items when it is destroyed; the
    // destructor here therefore frees nothing.
    m_histCurve->attach(this);

    m_cdfCurve->setSamples(cumulative);
    m_cdfCurve->setYAxis(QwtPlot::yRight);
    m_cdfCurve->setPen(QPen(Qt::blue, 2));
    m_cdfCurve->attach(this);

    replot();
    // Has to follow both attach() calls: it takes the current scales as the base, and those are
    // fitted to the attached curves.
    m_zoomer->setZoomBase(true);
  }


  QwtPlotZoomer *QHistogram::zoomer() const {
    return m_zoomer;
  }


  QwtPlotCurve *QHistogram::histogramCurve() const {
    return m_histCurve;
  }


  QwtPlotCurve *QHistogram::cumulativeCurve() const {
    return m_cdfCurve;
  }


  // Created on the first call and not at program start, since a QPrinter needs the application
  // object to exist.
  QPrinter *QHistogram::printer() {
    // Never freed: it holds the user's print settings until the program ends.
    static QPrinter *shared = new QPrinter(QPrinter::ScreenResolution);
    return shared;
  }


  // Switches between showing the cursor position at all times and showing it just during a
  // selection. A QwtPlotZoomer starts in the second mode, so the first call turns the permanent
  // tracker on.
  void QHistogram::trackerEnabled() {
    if (m_zoomer->trackerMode() == QwtPicker::ActiveOnly) {
      m_zoomer->setTrackerMode(QwtPicker::AlwaysOn);
    }
    else {
      m_zoomer->setTrackerMode(QwtPicker::ActiveOnly);
    }
  }


  void QHistogram::cdfCurveVisible() {
    if (!m_cdfCurve) return;
    m_cdfCurve->setVisible(!m_cdfCurve->isVisible());
    // Changing an item's visibility does not redraw the plot by itself unless auto-replot is on.
    replot();
  }


  //! The widget's picture on a Letter page, as large as it fits without changing its shape.
  void QHistogram::printPlot() {
    QPrinter *shared = printer();
    // Page size and colour mode are set again before each dialog, so a different choice of these
    // two does not carry over to the next print.
    shared->setPageSize(QPageSize(QPageSize::Letter));
    shared->setColorMode(QPrinter::Color);
    if (!GuiServices::printDialog(shared, parentWidget())) return;

    PlotPrinting::printFitted(shared, grab().toImage());
  }


  //! The widget's picture in the format its file name's suffix names.
  void QHistogram::savePlot() {
    QString output = GuiServices::getSaveFileName(parentWidget(), "Choose output file", "./",
                                                  "Images (*.png *.jpg *.tif)");
    if (output.isEmpty()) return;

    // "plot.v2.png" gives "png", the part after the last dot. The array must stay alive through
    // save(), which gets a pointer into it.
    QByteArray format = QFileInfo(output).suffix().toLatin1();
    QPixmap picture = grab();
    if (!picture.save(output, format.constData())) {
      // No blank before the name, as this widget has always said it.
      QMessageBox::information(parentWidget(), "Error", "Unable to save" + output,
                               QMessageBox::Ok);
    }
  }


  void QHistogram::switchBackground() {
    QPen pen(Qt::black);
    // The background brush itself is the state of this toggle: white turns black, and anything
    // else turns white.
    if (canvasBackground() == QBrush(Qt::white)) {
      setCanvasBackground(QBrush(Qt::black));
      pen = QPen(Qt::white);
    }
    else {
      setCanvasBackground(QBrush(Qt::white));
    }
    // The rubber band and the tracker text are drawn over the canvas and would vanish if they had
    // its colour.
    m_zoomer->setRubberBandPen(pen);
    m_zoomer->setTrackerPen(pen);
    replot();
  }


  void QHistogram::showHelp() {
    QDialog *help = new QDialog(this);
    // Shown without blocking, so nobody waits to delete it; it deletes itself on closing, or goes
    // with the plot as its child.
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle("Basic Help");
    QVBoxLayout *layout = new QVBoxLayout(help);
    layout->addWidget(new QLabel("Zoom Options:"));
    layout->addWidget(new QLabel("  <b>Left click</b> on the mouse, drag, and release to select "
                                 "an area to zoom in on"));
    layout->addWidget(new QLabel("  <b>Middle click</b> on the mouse to zoom out one level"));
    layout->addWidget(new QLabel("  <b>Right click</b> on the mouse to clear the zoom and "
                                 "return to the original plot"));
    help->show();
  }
}
