#ifndef NomenclatureToolConfigDialog_h
#define NomenclatureToolConfigDialog_h

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace Tavi {
  class FeatureNomenclatureTool;

  /**
   * The settings dialog of the feature nomenclature tool: label font size
   * and colour, the marks of feature extents, approved features only, and
   * whether the tool is on when the application starts. It keeps nothing
   * of its own: it reads the tool when built and after every apply, and
   * hands the values back through the tool's setters, which store them
   * and repaint only what changed.
   *
   * The tool is not owned and must outlive the dialog; the controls belong
   * to the dialog. GUI thread only.
   */
  class NomenclatureToolConfigDialog : public QDialog {
      Q_OBJECT

    public:
      NomenclatureToolConfigDialog(FeatureNomenclatureTool *tool, QWidget *parent);
      ~NomenclatureToolConfigDialog() override;

    public slots:
      void applySettings();
      void readSettings();

    private slots:
      void askUserForColor();

    private:
      FeatureNomenclatureTool *m_tool;
      QPointer<QComboBox> m_fontSizeCombo;
      QPointer<QPushButton> m_fontColorButton;
      QPointer<QComboBox> m_vectorTypeCombo;
      QPointer<QCheckBox> m_showApprovedCheckBox;
      QPointer<QCheckBox> m_defaultEnabledCheckBox;
  };
}

#endif
