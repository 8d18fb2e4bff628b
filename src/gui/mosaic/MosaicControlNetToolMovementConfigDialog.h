#ifndef MosaicControlNetToolMovementConfigDialog_h
#define MosaicControlNetToolMovementConfigDialog_h

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Tavi {
  class MosaicControlNetTool;

  /**
   * "Movement Options": whether the control network tool draws movement
   * arrows and how they are coloured, with the thresholds of the
   * colourings. It keeps nothing of its own: it reads the tool's values on
   * opening and after each apply and hands the edited ones back. The tool
   * is not owned; the widgets belong to the dialog through its layout. GUI
   * thread only.
   */
  class MosaicControlNetToolMovementConfigDialog : public QDialog {
      Q_OBJECT

    public:
      MosaicControlNetToolMovementConfigDialog(MosaicControlNetTool *tool, QWidget *parent);
      ~MosaicControlNetToolMovementConfigDialog() override;

    public slots:
      void applySettings();
      void readSettings();
      void refreshWidgetStates();

    private:
      QPointer<MosaicControlNetTool> m_tool;
      QPointer<QCheckBox> m_showMovementCheckBox;
      QPointer<QComboBox> m_colorSourceComboBox;
      QPointer<QLabel> m_brightestMeasureCountLabel;
      QPointer<QLineEdit> m_brightestMeasureCountLineEdit;
      QPointer<QLabel> m_brightestResidualLabel;
      QPointer<QLineEdit> m_brightestResidualLineEdit;
      QPointer<QPushButton> m_okayButton;
      QPointer<QPushButton> m_applyButton;
  };
}

#endif
