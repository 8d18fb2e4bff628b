/*
 * Routes desktop requests to a hook when one is set and otherwise to Qt or the ProgramLauncher.
 * The hooks live in one static object that hooks() hands out and reset() empties. A watched start
 * creates a ProgramWatch, a child of the caller's context, which sends the program's output to a
 * temporary file. When the program ends or fails to start, the watch reads the end of that file,
 * queues one call of the handler and deletes itself.
 */
#include "GuiServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QProcess>
#include <QTemporaryFile>

#include "IString.h"
#include "ProgramLauncher.h"

namespace Tavi {
  namespace {
    //! How much of a watched program's output its end carries: the last lines matter.
    const qint64 KeptOutput = 16 * 1024;

    /**
     * One watched program. Its output goes into a temporary file whose name
     * is removed once the program has started (this watch reads it through
     * its own open handle), so that nothing is left behind however the
     * program ends, and a program that goes on writing after this one ended
     * writes on without a broken pipe.
     */
    class ProgramWatch : public QProcess {
      public:
        // As a child of context the watch is deleted with it, and the call that tell may have
        // queued is then dropped.
        ProgramWatch(QObject *context, const GuiServices::ProgramEndHandler &ended)
            : QProcess(context), m_ended(ended), m_told(false) {
          // A program that reads its standard input gets the end of the input at once instead of
          // waiting.
          setStandardInputFile(QProcess::nullDevice());
          m_output.setFileTemplate(QDir::temp().filePath("tavi-program-output-XXXXXX"));
          // Standard error goes where standard output goes, line for line in their order.
          setProcessChannelMode(QProcess::MergedChannels);
          // open() has to come first, since it gives the file its unique name. If it fails, the
          // output is discarded, but the end of the program is still told.
          setStandardOutputFile(m_output.open() ? m_output.fileName() : QProcess::nullDevice());
          // The name must last until the start is done, because the program's output is opened by
          // name.
          connect(this, &QProcess::started, this, &ProgramWatch::forgetOutputName);
          connect(this, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                  [this](int code, QProcess::ExitStatus status) {
                    if (status == QProcess::CrashExit) tell(false, "it ended on a signal");
                    else tell(code == 0, "it ended with status " + QString::number(code));
                  });
          // A failed start emits no finished signal, so it is told here. Other errors are left
          // out: a crash, for example, also arrives through finished.
          connect(this, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) tell(false, QString());
          });
        }

        ~ProgramWatch() override {
          // Deleted while the program runs (its context went): QProcess would kill it.
          if (state() != QProcess::NotRunning) setProcessState(QProcess::NotRunning);
        }

      private:
        // Runs after the start and again from tell, which covers a start that failed. The static
        // remove takes away only the name; m_output.remove() would also close the handle that tell
        // reads. Without auto-removal the destructor does not touch that name again, which another
        // file could have by then.
        void forgetOutputName() {
          if (!m_output.isOpen()) return;
          QFile::remove(m_output.fileName());
          m_output.setAutoRemove(false);
        }

        // The first call wins, and later ones return without telling anything.
        void tell(bool succeeded, const QString &reason) {
          if (m_told) return;
          m_told = true;
          forgetOutputName();
          GuiServices::ProgramEnd end{succeeded, succeeded ? QString() : reason, QString()};
          if (m_output.isOpen()) {
            // For 20000 bytes reading starts at 3616, which leaves the last 16384; for 1000 bytes
            // the difference is negative and reading starts at 0.
            m_output.seek(qMax<qint64>(0, m_output.size() - KeptOutput));
            end.output = fromEightBit(m_output.readAll());
          }
          // Told from the event loop, also when the start failed inside start().
          QMetaObject::invokeMethod(
              this,
              [this, end] {
                // The handler may delete the context and with it this watch, so it runs from a
                // local copy, and deleteLater is called before it.
                const GuiServices::ProgramEndHandler ended = m_ended;
                deleteLater();
                ended(end);
              },
              Qt::QueuedConnection);
        }

        QTemporaryFile m_output;
        GuiServices::ProgramEndHandler m_ended;
        bool m_told;
    };
  }


  QString GuiServices::getOpenFileName(QWidget *parent, const QString &caption,
                                       const QString &start, const QString &filter) {
    // An empty std::function tests as false, which selects the desktop's own chooser; the other
    // services choose in the same way.
    if (hooks().openFileName) {
      return hooks().openFileName(parent, caption, start, filter);
    }
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
  }


  QString GuiServices::getSaveFileName(QWidget *parent, const QString &caption,
                                       const QString &start, const QString &filter,
                                       QFileDialog::Options options) {
    if (hooks().saveFileName) {
      return hooks().saveFileName(parent, caption, start, filter, options);
    }
    return QFileDialog::getSaveFileName(parent, caption, start, filter, nullptr, options);
  }


  QString GuiServices::getSaveFileNameWithSuffix(QWidget *parent, const QString &caption,
                                                 const QString &start, const QString &filter,
                                                 const QString &defaultSuffix) {
    if (hooks().saveFileNameWithSuffix) {
      return hooks().saveFileNameWithSuffix(parent, caption, start, filter, defaultSuffix);
    }
    // Qt's static getSaveFileName has no argument for a default suffix, so the dialog is set up by
    // hand.
    QFileDialog dialog(parent, caption, start, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(defaultSuffix);
    // A cancelled dialog gives an empty name.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
      return QString();
    }
    return dialog.selectedFiles().first();
  }


  void GuiServices::beep() {
    if (hooks().beep) {
      hooks().beep();
      return;
    }
    QApplication::beep();
  }


  bool GuiServices::startDetached(const QString &program, const QStringList &arguments,
                                  bool discardOutput) {
    if (hooks().startDetached) {
      return hooks().startDetached(program, arguments, discardOutput);
    }
    return ProgramLauncher::StartProgram(program, arguments, discardOutput);
  }


  void GuiServices::startWatched(const QString &program, const QStringList &arguments,
                                 QObject *context, const ProgramEndHandler &ended) {
    if (hooks().startWatched) {
      hooks().startWatched(program, arguments, context, ended);
      return;
    }
    startWatchedProcess(program, arguments, context, ended);
  }


  void GuiServices::startWatchedProcess(const QString &program, const QStringList &arguments,
                                        QObject *context, const ProgramEndHandler &ended) {
    // No pointer is kept: the watch belongs to context and deletes itself once the end is told.
    ProgramWatch *watch = new ProgramWatch(context, ended);
    // Even if the start fails inside this call, the handler runs later from the event loop, not
    // before the caller goes on.
    watch->start(program, arguments);
  }


  bool GuiServices::printDialog(QPrinter *printer, QWidget *parent) {
    if (hooks().printDialog) {
      return hooks().printDialog(printer, parent);
    }
    QPrintDialog dialog(printer, parent);
    return dialog.exec() == QDialog::Accepted;
  }


  // Created at the first call and shared from then on; the reference lets a caller replace single
  // members.
  GuiServices::Hooks &GuiServices::hooks() {
    static Hooks theHooks;
    return theHooks;
  }


  void GuiServices::reset() {
    hooks() = Hooks();
  }
}
