#ifndef MosaicGridToolConfigDialog_h
#define MosaicGridToolConfigDialog_h

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSlider;

namespace Tavi {
  class MosaicGridTool;

  /**
   * "Grid Options": every parameter of the grid tool with a field and a
   * slider each. With "Auto Apply" on, every edit is handed to the tool at
   * once (errors of half-typed values are dropped), and a redraw slower than
   * 250 ms lowers the line density by a quarter until drawing is quick or
   * the density reaches 1000. It keeps no state of its own: it reads the
   * tool and hands values back to it. GUI thread only.
   */
  class MosaicGridToolConfigDialog : public QDialog {
      Q_OBJECT

    public:
      MosaicGridToolConfigDialog(MosaicGridTool *tool, QWidget *parent);
      ~MosaicGridToolConfigDialog() override;

      void refreshWidgetStates(bool canAutoApply);

    public slots:
      void applySettings();
      void applySettings(bool shouldReadSettings);
      void readSettings();
      void refreshWidgetStates();
      void onBaseLatSliderChanged();
      void onBaseLonSliderChanged();
      void onLatIncSliderChanged();
      void onLonIncSliderChanged();
      void onMinLatExtentSliderChanged();
      void onMaxLatExtentSliderChanged();
      void onMinLonExtentSliderChanged();
      void onMaxLonExtentSliderChanged();
      void onExtentTypeChanged();

    private:
      //! One value row: name label, slider, field and units label, placed on a layout row.
      struct ValueRow {
        QPointer<QLabel> label;
        QPointer<QLineEdit> edit;
        QPointer<QSlider> slider;
        QPointer<QLabel> units;
      };
      ValueRow addValueRow(QGridLayout *layout, int row, const QString &name, int labelColumn,
                           const QString &text, int minimum, int maximum, const QString &help);
      static void setRowEnabled(const ValueRow &row, bool enabled);
      //! Sets a slider with its signals blocked, to the value held at the slider's ends.
      static void placeSlider(QSlider *slider, double value);
      //! Throws the message unless the field's validator takes its text.
      static void validate(const QLineEdit *edit, const QString &message);
      //! An extent slider that reached its partner goes back one step; else its field follows.
      static void keepBelow(const ValueRow &minimum, const ValueRow &maximum);
      static void keepAbove(const ValueRow &maximum, const ValueRow &minimum);
      QComboBox *extentComboBox(const QString &help);
      static void selectSource(QComboBox *box, int source);
      bool sceneHasProjection() const;

      MosaicGridTool *m_tool;

      QPointer<QCheckBox> m_showGridCheckBox;
      QPointer<QCheckBox> m_autoGridCheckBox;
      ValueRow m_baseLat;
      ValueRow m_baseLon;
      ValueRow m_latInc;
      ValueRow m_lonInc;
      QPointer<QLabel> m_latExtentLabel;
      QPointer<QComboBox> m_latExtentCombo;
      QPointer<QLabel> m_latTypeLabel;
      ValueRow m_minLat;
      ValueRow m_maxLat;
      QPointer<QLabel> m_lonExtentLabel;
      QPointer<QComboBox> m_lonExtentCombo;
      QPointer<QLabel> m_lonDomainLabel;
      ValueRow m_minLon;
      ValueRow m_maxLon;
      QPointer<QLabel> m_densityLabel;
      QPointer<QLineEdit> m_densityEdit;
      QPointer<QCheckBox> m_autoApplyCheckBox;
  };
}

#endif
