/*
 * Replaces the GUI's service hooks so that tests run without file dialogs and can inspect what was
 * asked for. Each chooser hook packs its arguments into a record and gets its reply from
 * chooserAnswer, which uses up the answers queued by choose in order. Program starts are logged
 * and then really carried out, and beeps are just counted.
 */
#include "GuiServiceRecorder.h"

#include <QFileInfo>
#include <QProcess>

#include "GuiServices.h"

namespace Tavi {
  namespace Testing {
    GuiServiceRecorder::GuiServiceRecorder() : m_beeps(0) {
      GuiServices::Hooks &hooks = GuiServices::hooks();
      // The hooks capture this object, so they must not stay installed after it is gone; the
      // destructor resets them.
      hooks.openFileName = [this](QWidget *parent, const QString &caption, const QString &start,
                                  const QString &filter) {
        return chooserAnswer({false, parent, caption, start, filter, QFileDialog::Options()});
      };
      hooks.saveFileName = [this](QWidget *parent, const QString &caption, const QString &start,
                                  const QString &filter, QFileDialog::Options options) {
        return chooserAnswer({true, parent, caption, start, filter, options});
      };
      hooks.saveFileNameWithSuffix = [this](QWidget *parent, const QString &caption,
                                            const QString &start, const QString &filter,
                                            const QString &defaultSuffix) {
        return chooserAnswer(
            {true, parent, caption, start, filter, QFileDialog::Options(), defaultSuffix});
      };
      hooks.beep = [this] { m_beeps++; };
      hooks.startDetached = [this](const QString &program, const QStringList &arguments,
                                   bool discardOutput) {
        m_starts.push_back({program, arguments, discardOutput});
        // The attempt is already logged, so a program that cannot be run still shows up in
        // starts().
        if (!QFileInfo(program).isExecutable()) {
          return false;
        }
        QProcess process;
        process.start(program, arguments);
        // Waits for the program to end, unlike a detached start, so its effects are there when the
        // caller goes on. The exit code plays no part in the result.
        return process.waitForStarted() && process.waitForFinished();
      };
      hooks.startWatched = [this](const QString &program, const QStringList &arguments,
                                  QObject *context, const GuiServices::ProgramEndHandler &ended) {
        // This hook has no output flag, so the record holds false.
        m_starts.push_back({program, arguments, false});
        GuiServices::startWatchedProcess(program, arguments, context, ended);
      };
    }


    GuiServiceRecorder::~GuiServiceRecorder() {
      GuiServices::reset();
    }


    GuiServiceRecorder &GuiServiceRecorder::choose(const QString &fileName) {
      m_answers.push_back(fileName);
      return *this;
    }


    QString GuiServiceRecorder::chooserAnswer(const Chooser &chooser) {
      m_choosers.push_back(chooser);
      // With no answer queued, the null string acts like a cancelled dialog; the request has been
      // recorded all the same.
      if (m_answers.empty()) {
        return QString();
      }
      const QString answer = m_answers.front();
      m_answers.pop_front();
      return answer;
    }


    const std::vector<GuiServiceRecorder::Chooser> &GuiServiceRecorder::choosers() const {
      return m_choosers;
    }


    const std::vector<GuiServiceRecorder::Start> &GuiServiceRecorder::starts() const {
      return m_starts;
    }


    int GuiServiceRecorder::beeps() const {
      return m_beeps;
    }
  }
}
