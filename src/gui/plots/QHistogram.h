#ifndef QHistogram_h
#define QHistogram_h

#include <qwt_plot.h>

class QPrinter;
class QwtPlotCurve;
class QwtPlotZoomer;

namespace Tavi {
  class Histogram;

  /**
   * A histogram plot any window can embed: the bin counts as a red curve
   * against the left axis and their cumulative percentage as a blue curve
   * against the right, with zooming by dragging, a cursor tracker, a
   * black or white background, printing, saving as an image and a short
   * help dialog. It stands apart from the plot windows and their tools.
   *
   * One printer serves every instance for the rest of the program, so that
   * the settings chosen for one print carry over to the next.
   */
  class QHistogram : public QwtPlot {
      Q_OBJECT

    public:
      explicit QHistogram(QWidget *parent = nullptr);
      ~QHistogram() override;

      void Load(Histogram &histogram);

      QwtPlotZoomer *zoomer() const;
      //! The curves of the newest Load; null before the first.
      QwtPlotCurve *histogramCurve() const;
      QwtPlotCurve *cumulativeCurve() const;

      //! The printer every instance prints with; made on first use.
      static QPrinter *printer();

    public slots:
      void trackerEnabled();
      void cdfCurveVisible();
      void printPlot();
      void savePlot();
      void switchBackground();
      void showHelp();

    private:
      QwtPlotZoomer *m_zoomer;
      QwtPlotCurve *m_histCurve;
      QwtPlotCurve *m_cdfCurve;
  };
}

#endif
