#ifndef MatchToolDeletePointDialog_h
#define MatchToolDeletePointDialog_h

#include <QDialog>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace Ui {
  /**
   * The form of the match tool's delete dialog, its widgets public under
   * their object names as a form made in the designer has them.
   */
  class MatchToolDeletePointDialog {
    public:
      QVBoxLayout *vboxLayout;
      QHBoxLayout *hboxLayout;
      QLabel *pointIdLabel;
      QLineEdit *pointIdValue;
      QCheckBox *deleteAllCheckBox;
      QHBoxLayout *hboxLayout1;
      QLabel *orLabel;
      QLabel *imageLabel;
      QListWidget *fileList;
      QHBoxLayout *hboxLayout2;
      QPushButton *okButton;
      QPushButton *cancelButton;

      void setupUi(QDialog *dialog);
      void retranslateUi(QDialog *dialog);
  };
}

/**
 * The modal dialog in which the match tool's user deletes a control point
 * or some of its measures: the point id, "Delete ControlPoint", and the
 * list of the point's images, several of which may be chosen. The tool
 * fills and runs it.
 */
class MatchToolDeletePointDialog : public QDialog, public Ui::MatchToolDeletePointDialog {
    Q_OBJECT

  public:
    explicit MatchToolDeletePointDialog(QWidget *parent = nullptr);
};

#endif
