#ifndef PlotWindowBestFitDialog_h
#define PlotWindowBestFitDialog_h

#include <memory>

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;

namespace Tavi {
  class CubePlotCurve;
  class MultivariateStatistics;
  class PlotWindow;

  /**
   * Fits a least-squares line y = a + b x to one curve of a plot window,
   * shows its equation with r and r², and on "&Ok" adds the line to the
   * window as the curve "<title> Best Fit", outlining the same sources.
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

    private slots:
      void refreshWidgetStates();

    private:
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
