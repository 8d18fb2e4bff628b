#ifndef FileDialog_h
#define FileDialog_h

#include <QDir>
#include <QFileDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QComboBox;
class QEvent;
class QHideEvent;
class QPushButton;

namespace Tavi {
  /**
   * The viewer's non-modal file chooser. It works on a filter list and a
   * directory that belong to its caller, so that filters the user types and
   * the directory last reached carry over from one dialog to the next; each
   * chosen file leaves by fileSelected instead of a return value, and the
   * dialog keeps its position and size in
   * "$HOME/.Tavi/<parent title>/<dialog title>.config".
   *
   * It is always the widget-based dialog, since it rewires that dialog's
   * own controls, found by their object names. The filter list and the
   * directory are the caller's and must outlive the dialog; the dialog
   * belongs to its parent and only hides when it closes.
   */
  class FileDialog : public QFileDialog {
      Q_OBJECT

    public:
      FileDialog(QString title, QStringList &filterList, QDir &dir, QWidget *parent);
      ~FileDialog() override;

      bool eventFilter(QObject *watched, QEvent *event) override;

      //! The settings file of this dialog.
      QString settingsFileName();
      void readSettings();
      void writeSettings();

      //! The look-in and the file-type boxes, in that order.
      const QList<QComboBox *> &comboBoxList() const {
        return comboBoxes;
      }
      //! The accept and the reject buttons, in that order.
      const QList<QPushButton *> &pushButtonList() const {
        return pushButtons;
      }

    signals:
      void fileSelected(QString file);

    protected slots:
      void sendSignal();
      void done();
      void cancel();
      void saveFilter();

    protected:
      void closeEvent(QCloseEvent *event) override;
      //! Hides the name completer's list too, a window of its own that would stay.
      void hideEvent(QHideEvent *event) override;
      //! Writes the directory the dialog shows into the caller's directory.
      void rememberDirectory();
      //! The dialog's accept and reject buttons, found again.
      QList<QPushButton *> findPushButtons() const;

      QList<QComboBox *> comboBoxes;
      QList<QPushButton *> pushButtons;
      QString settingsFolderName;
      QPointer<QWidget> parentWindow;
      QStringList &filterList;
      QDir &dir;
  };
}

#endif
