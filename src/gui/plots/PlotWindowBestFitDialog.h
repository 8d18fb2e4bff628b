#ifndef PlotWindowBestFitDialog_h
#define PlotWindowBestFitDialog_h

#include <memory>

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class QwtPlotSpectrogram;

namespace Tavi {
  class CubePlotCurve;
  class MultivariateStatistics;
  class PlotWindow;

  /**
   * Fits a least-squares line y = a + b x to one curve of a plot window, or
   * to the bins of a scatter plot shown in it (each bin weighted by its
   * count), shows its equation with r and r², and on "&Ok" adds the line to
   * the window as the curve "<title> Best Fit": a curve's line outlines the
   * same sources, a scatter plot's is red and has none.
   *
   * The dialog owns its statistics (replaced whole at each refresh that has
   * a selection); the window and its curves are held guarded and not owned.
   * GUI thread only.
   */
  class PlotWindowBestFitDialog : public QDialog {
      Q_OBJECT

    public:
      PlotWindowBestFitDialog(PlotWindow *window, QWidget *parent);
      ~PlotWindowBestFitDialog() override;

    public slots:
      void createBestFitLine();
      void readCurvesFromWindow();

    protected:
      //! The chosen curve while the window still holds it; stale entries are dropped.
      CubePlotCurve *selectedCurve();
      //! The chosen scatter plot spectrogram while the window still holds it.
      QwtPlotSpectrogram *selectedSpectrogram();

    private slots:
      void refreshWidgetStates();

    private:
      //! The chosen item's object if it is of that kind and still in the window.
      void *selected(int kind);

      QPointer<QComboBox> m_curvesCombo;
      QPointer<QLabel> m_equationLabel;
      QPointer<QLabel> m_correlationLabel;
      QPointer<QLabel> m_determinationLabel;
      QPointer<QPushButton> m_okayButton;
      QPointer<PlotWindow> m_plotWindow;
      std::unique_ptr<MultivariateStatistics> m_curveMultivariateStats;
  };
}

#endif
