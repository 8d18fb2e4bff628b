#ifndef PvlEditDialog_h
#define PvlEditDialog_h

#include <QDialog>

class QPushButton;
class QTextEdit;

namespace Tavi {
  class Pvl;

  /**
   * A dialog that shows the text of the file a Pvl was read from (in
   * practice a registration template) for editing, checks that the edited
   * text is valid PVL, and saves it, as the PVL writer lays it out, under a
   * name the user chooses. The file that was shown is overwritten only when
   * the user chooses its name. Callers give it their own title and size and
   * run it modally.
   */
  class PvlEditDialog : public QDialog {
      Q_OBJECT

    public:
      PvlEditDialog(Pvl &pvl, QWidget *parent = nullptr);
      ~PvlEditDialog() override;

    private slots:
      void enableSaveButton();
      void saveTextEdit();

    private:
      QTextEdit *m_textEdit;
      QPushButton *m_saveButton;
  };
}

#endif
