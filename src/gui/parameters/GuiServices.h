#ifndef GuiServices_h
#define GuiServices_h

#include <functional>

#include <QFileDialog>
#include <QObject>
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
   * empties them all. A watched program (startWatched) is watched by an
   * object that belongs to the caller's context object: it tells the end
   * once, from the event loop, and then goes; gone with its context first,
   * it tells nothing and leaves the program running, as a detached start
   * would (a program started to show a page may outlive the one that asked).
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

      //! How a watched program ended.
      struct ProgramEnd {
        //! It ran and ended with status 0.
        bool succeeded;
        //! Otherwise why not: "it ended with status 1", "it ended on a signal"; empty when it did not start.
        QString reason;
        //! What it wrote on its standard output and error, its last 16 KiB.
        QString output;
      };
      using ProgramEndHandler = std::function<void(const ProgramEnd &end)>;
      //! Starts a program and tells its end to the handler while the context lives.
      using WatchedProgramStarter =
          std::function<void(const QString &program, const QStringList &arguments,
                             QObject *context, const ProgramEndHandler &ended)>;

      struct Hooks {
        OpenFileChooser openFileName;
        SaveFileChooser saveFileName;
        std::function<void()> beep;
        ProgramStarter startDetached;
        PrintDialog printDialog;
        SuffixedSaveFileChooser saveFileNameWithSuffix;
        WatchedProgramStarter startWatched;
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

      /**
       * Starts the program as a child of this one, with its arguments as
       * they are, and tells the handler from the event loop how it ended,
       * without waiting for it. What it writes goes to the handler, never to
       * the terminal. A program that cannot start is told as one that did
       * not start, from the event loop too.
       */
      static void startWatched(const QString &program, const QStringList &arguments,
                               QObject *context, const ProgramEndHandler &ended);
      //! startWatched without the hook: for a hook that records a start and passes it on.
      static void startWatchedProcess(const QString &program, const QStringList &arguments,
                                      QObject *context, const ProgramEndHandler &ended);

      //! Shows the print dialog of the printer, which takes the settings the user chose.
      static bool printDialog(QPrinter *printer, QWidget *parent);

      //! The hooks in use; set a member to replace that service.
      static Hooks &hooks();
      //! Back to the desktop's own services.
      static void reset();
  };
}

#endif
