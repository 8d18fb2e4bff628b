#ifndef CubePlotCurveConfigureDialog_h
#define CubePlotCurveConfigureDialog_h

#include <QDialog>
#include <QList>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace Tavi {
  class CubePlotCurve;

  /**
   * Lets the user change a curve's name, colour, line style, line width and
   * marker symbol. Opened for one curve from its legend menu (no window), or
   * from a plot window for all its curves, with a chooser that follows the
   * window's curve list.
   *
   * The dialog owns only its widgets; the curves belong to their window.
   * GUI thread only.
   */
  class CubePlotCurveConfigureDialog : public QDialog {
      Q_OBJECT

    public:
      CubePlotCurveConfigureDialog(CubePlotCurve *curve, QWidget *parent = nullptr);
      ~CubePlotCurveConfigureDialog() override;

      //! The colour the colour button shows.
      QColor chosenColor() const;

    public slots:
      void applySettingsToCurve();
      void readSettingsFromCurve();
      void updateComboIndex(int selected);
      void updateCurvesList();

    private slots:
      void askUserForColor();

    private:
      void setButtonColor(const QColor &color);
      QList<CubePlotCurve *> windowCurves() const;

      QPointer<QComboBox> m_curvesCombo;
      QPointer<QLineEdit> m_nameEdit;
      QPointer<QPushButton> m_colorButton;
      QPointer<QWidget> m_plotWindow;
      QPointer<CubePlotCurve> m_plotCurve;
      QList<QPointer<CubePlotCurve>> m_plotCurves;
      int m_selectedCurve;
      QPointer<QComboBox> m_sizeCombo;
      QPointer<QComboBox> m_styleCombo;
      QPointer<QComboBox> m_symbolCombo;
  };
}

#endif
