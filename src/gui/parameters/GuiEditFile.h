#ifndef GuiEditFile_h
#define GuiEditFile_h

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QAction;
class QFile;
class QFileDialog;
class QMainWindow;
class QTextEdit;
class QWidget;

namespace Tavi {
  class UserInterface;

  /**
   * A small plain-text editor that a program's helper function opens on a
   * file named by a parameter (a list, a definition file), so that the
   * user can read and change it without leaving the parameter window. One
   * editor serves the process; its window belongs to the parameter window.
   *
   * Opening never creates a file: a file that is missing or cannot be
   * written shows why in the text area instead. Saving writes a new file
   * beside the old one and renames it over it, so a failed save leaves the
   * old text on disk and says so in the status bar.
   *
   * Carriage returns show as the symbol for one (U+240D) and are written
   * back as they were.
   *
   * The editor's shortcuts act in its own window only, so they do not
   * collide with the parameter window's (Ctrl+S, Ctrl+E); while the text
   * area has the focus, copying (Ctrl+C) and selecting all (Ctrl+A) are its
   * own, not Close and Save As.
   */
  class GuiEditFile : public QObject {
      Q_OBJECT

    public:
      /**
       * Shows the editor on fileName: the one editor when it exists (its
       * window is made again when the parameter window took it away),
       * otherwise a new one.
       */
      static void EditFile(UserInterface &ui, QString fileName);

      GuiEditFile(UserInterface &ui, QString fileName);
      ~GuiEditFile() override;

      void showWindow(QString fileName);
      //! The window title becomes the last component of the name's path.
      void windowTitle(QString &fileName);
      //! Empties the file being edited.
      void clearFile();

      //! The editor's window; null once its parent window has taken it away.
      QMainWindow *window() const;

    public slots:
      void open();
      void OpenFile(QString fileName);
      void setTextChanged();
      void saveAs();
      void saveAsFile(QString fileName);
      void saveFile();
      void closeFile();
      void closeWin();

    private:
      //! A file chooser captioned "Open" in the current folder, shown without waiting.
      QFileDialog *fileChooser();
      //! Appends each line as a paragraph of plain text, whatever markup it seems to hold.
      void appendLines(const QStringList &lines);
      void showStatus(const QString &message);
      //! Saves the held file; false when a held file was left unsaved.
      bool saveHeldChanges();

      QWidget *m_parent;
      QString m_fileName;
      QPointer<QMainWindow> m_editWin;
      QTextEdit *m_txtEdit;
      QFile *m_editFile;
      bool m_textChanged;
      //! The held file is on disk but its text could not be read into the editor.
      bool m_unreadable;
      QAction *m_open;
      QAction *m_save;
      QAction *m_saveAs;
      QAction *m_close;
      QAction *m_exit;

      static GuiEditFile *m_instance;
  };
}

#endif
