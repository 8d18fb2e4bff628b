/*
 * Decides, before any window exists, whether a program may start, and then carries it from its
 * command line to its exit status. run() goes through check(), builds the application object, lets
 * guardedWindow() turn an error into one line on standard error, and enters the event loop. The
 * order matters: the display has to be tested before Qt tries to open it.
 */
#include "ProgramDoor.h"

#include <cstdio>
#include <exception>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QWidget>

#include "GuiDisplay.h"
#include "IException.h"
#include "IString.h"
#include "QTaviApplication.h"

namespace Tavi {
  ProgramDoor::ProgramDoor(QString program, QString usage, QList<int> argumentCounts)
      : m_program(program), m_usage(usage), m_argumentCounts(argumentCounts) {}


  // Help comes first, so it works with no TAVIROOT and no display. Mistakes on the command line
  // (status 2) are reported before a missing environment (status 1).
  int ProgramDoor::check(const QStringList &arguments, QTextStream &out,
                         QTextStream &err) const {
    const QStringList given = arguments.mid(1);
    // Asked for help anywhere on the line, the program only tells how to use it.
    if (given.contains("-h") || given.contains("--help")) {
      out << m_usage;
      out.flush();
      return 0;
    }
    for (const QString &argument : given) {
      // A lone dash or a negative number such as -5 counts as an option too.
      if (argument.startsWith("-")) {
        err << m_program << ": unknown option [" << argument << "]; " << m_program
            << " --help tells what it takes\n";
        err.flush();
        return 2;
      }
    }
    // With the counts 0 and 1 allowed, two arguments a and b end with status 2 and are shown as [a
    // b].
    if (!m_argumentCounts.isEmpty() && !m_argumentCounts.contains(given.size())) {
      err << m_program << ": unexpected arguments [" << given.join(" ") << "]; " << m_program
          << " --help tells what it takes\n";
      err.flush();
      return 2;
    }
    const QString missing = missingEnvironment();
    if (!missing.isEmpty()) {
      err << m_program << ": " << missing << "\n";
      err.flush();
      return 1;
    }
    return Enter;
  }


  int ProgramDoor::check(int argc, char **argv) const {
    QStringList arguments;
    for (int i = 0; i < argc; i++) arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return check(arguments, out, err);
  }


  int ProgramDoor::run(int argc, char **argv,
                       const std::function<QWidget *(const QStringList &)> &makeWindow) const {
    // Before the application object, which aborts without a display.
    const int door = check(argc, argv);
    if (door != Enter) return door;
    QTaviApplication application(argc, argv);
    QTextStream err(stderr);
    // Declared after the application object and so destroyed before it, as Qt requires of widgets.
    std::unique_ptr<QWidget> window(
        guardedWindow([&] { return makeWindow(QCoreApplication::arguments().mid(1)); }, err));
    if (!window) return 1;
    window->show();
    return application.exec();
  }


  QWidget *ProgramDoor::guardedWindow(const std::function<QWidget *()> &make,
                                      QTextStream &err) const {
    QString failure;
    try {
      return make();
    }
    catch (IException &e) {
      failure = e.toString(false);
    }
    catch (std::exception &e) {
      failure = fromEightBit(e.what());
    }
    // An error text of several lines is folded into one, with empty lines dropped, because callers
    // are promised a single line.
    err << m_program << ": " << failure.split('\n', Qt::SkipEmptyParts).join(" ") << "\n";
    err.flush();
    return nullptr;
  }


  // Reports only the first thing found missing; the installation is tested before the display.
  QString ProgramDoor::missingEnvironment() const {
    const QString root = qEnvironmentVariable("TAVIROOT");
    if (root.isEmpty()) {
      return "TAVIROOT is not set: set it to the folder Tavi is installed in "
             "(export TAVIROOT=/path/to/tavi)";
    }
    if (!QFileInfo(QDir(root).filePath("TaviPreferences")).isFile()) {
      return "TAVIROOT [" + root + "] holds no Tavi installation (no TaviPreferences there): "
             "set it to the folder Tavi is installed in";
    }
    // Only the X platform needs a display; another one chosen through Qt opens none.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An unset platform is treated like X; with offscreen, for example, the display is not tried
    // at all.
    if (!platform.isEmpty() && !platform.startsWith("xcb")) return QString();
    if (GuiDisplay::open()) return QString();
    const QString display = qEnvironmentVariable("DISPLAY");
    if (display.isEmpty()) {
      return "no X display: DISPLAY is not set; set it to the display to show the window on "
             "(export DISPLAY=:0), or start the program under xvfb-run";
    }
    return "cannot open the X display [" + display +
           "]: set DISPLAY to a display that is running and that this user may use";
  }
}
