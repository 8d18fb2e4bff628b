#ifndef ScatterPlotAlarmConfigDialog_h
#define ScatterPlotAlarmConfigDialog_h

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace Tavi {
  class ScatterPlotWindow;

  /**
   * The non-modal dialog of a scatter plot window's "Change Alarming": it
   * edits the window's nine alarm settings through the window's accessors
   * and allows Ok and Apply only for odd box sizes and acceptable DN boxes.
   *
   * The widgets belong to the dialog; the window is held guarded, so a
   * dialog whose window has gone reads and applies nothing. GUI thread only.
   */
  class ScatterPlotAlarmConfigDialog : public QDialog {
      Q_OBJECT

    public:
      ScatterPlotAlarmConfigDialog(ScatterPlotWindow *window, QWidget *parent = nullptr);
      ~ScatterPlotAlarmConfigDialog() override;

    public slots:
      void applySettingsToScatterPlot();
      void readSettingsFromScatterPlot();

    private slots:
      void refreshWidgetStates();

    private:
      QPointer<QCheckBox> m_alarmOntoPlot;
      QPointer<QSpinBox> m_alarmOntoPlotSamples;
      QPointer<QSpinBox> m_alarmOntoPlotLines;
      QPointer<QCheckBox> m_alarmOntoViewport;
      QPointer<QComboBox> m_alarmOntoViewportUnits;
      QPointer<QLineEdit> m_alarmOntoViewportXDnSize;
      QPointer<QLineEdit> m_alarmOntoViewportYDnSize;
      QPointer<QSpinBox> m_alarmOntoViewportWidth;
      QPointer<QSpinBox> m_alarmOntoViewportHeight;
      QPointer<QPushButton> m_okayButton;
      QPointer<QPushButton> m_applyButton;
      QPointer<ScatterPlotWindow> m_window;
  };
}

#endif
