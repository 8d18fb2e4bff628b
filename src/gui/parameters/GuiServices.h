#ifndef GuiServices_h
#define GuiServices_h

#include <functional>

#include <QFileDialog>
#include <QString>
#include <QStringList>

class QPrinter;
class QWidget;

namespace Tavi {
  /**
   * What the widgets ask of the desktop beyond their own windows: the file
   * choosers, the print dialog, the beep and starting another program. Every widget goes
   * through these calls instead of calling Qt or the process layer directly,
   * so that one place decides how a program is started (always as a program
   * with an argument list, never through a shell) and so that a test can
   * answer a chooser or a print dialog, count beeps or record started programs.
   *
   * Invariants: the hooks are used and replaced on the GUI thread only. A
   * hook left empty falls back to the desktop's own behaviour; reset()
   * empties them all.
   */
  class GuiServices {
    public:
      //! Qt's open-file chooser: parent, caption, start folder or file, filter.
      using OpenFileChooser = std::function<QString(QWidget *parent, const QString &caption,
                                                    const QString &start,
                                                    const QString &filter)>;
      //! Qt's save-file chooser, with its options (such as not asking before overwriting).
      using SaveFileChooser = std::function<QString(
          QWidget *parent, const QString &caption, const QString &start, const QString &filter,
          QFileDialog::Options options)>;
      //! The save-file chooser that adds a default suffix to a name chosen without one.
      using SuffixedSaveFileChooser = std::function<QString(
          QWidget *parent, const QString &caption, const QString &start, const QString &filter,
          const QString &defaultSuffix)>;
      //! Starts a program with its arguments without waiting; false when it cannot start.
      using ProgramStarter = std::function<bool(const QString &program,
                                                const QStringList &arguments,
                                                bool discardOutput)>;
      //! Qt's print dialog on a printer: true when the user asked to print.
      using PrintDialog = std::function<bool(QPrinter *printer, QWidget *parent)>;

      struct Hooks {
        OpenFileChooser openFileName;
        SaveFileChooser saveFileName;
        std::function<void()> beep;
        ProgramStarter startDetached;
        PrintDialog printDialog;
        SuffixedSaveFileChooser saveFileNameWithSuffix;
      };

      static QString getOpenFileName(QWidget *parent, const QString &caption,
                                     const QString &start, const QString &filter);
      static QString getSaveFileName(QWidget *parent, const QString &caption,
                                     const QString &start, const QString &filter,
                                     QFileDialog::Options options = QFileDialog::Options());
      /**
       * A save-file chooser that gives a name typed without a suffix the default
       * suffix before it asks about overwriting, so that the question covers the
       * name the caller will write.
       */
      static QString getSaveFileNameWithSuffix(QWidget *parent, const QString &caption,
                                               const QString &start, const QString &filter,
                                               const QString &defaultSuffix);
      static void beep();
      /**
       * Starts the program as a process of its own and does not wait for it.
       * The arguments reach it as they are; with discardOutput its standard
       * output goes nowhere.
       */
      static bool startDetached(const QString &program, const QStringList &arguments,
                                bool discardOutput = false);

      //! Shows the print dialog of the printer, which takes the settings the user chose.
      static bool printDialog(QPrinter *printer, QWidget *parent);

      //! The hooks in use; set a member to replace that service.
      static Hooks &hooks();
      //! Back to the desktop's own services.
      static void reset();
  };
}

#endif
