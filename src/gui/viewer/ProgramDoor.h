#ifndef ProgramDoor_h
#define ProgramDoor_h

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

class QTextStream;
class QWidget;

namespace Tavi {
  /**
   * What an interactive program does with its command line before it makes
   * its application object: "-h" and "--help" print the usage text and end
   * the program with no window, an option it does not know or a number of
   * arguments it does not take ends it with one line and status 2, and a
   * start without TAVIROOT or without a display it can open ends it with one
   * line naming what is missing and status 1. Qt would abort in both of
   * these cases, and a running viewer would be handed "--help" as a cube.
   * An error the library raises while the window is made (the folder of a
   * project that cannot be made, preferences that do not read) ends the
   * program with that error on one line and status 1, where it ended by
   * std::terminate with no word of why.
   */
  class ProgramDoor {
    public:
      //! The status check() gives when the program is to go on.
      static const int Enter = -1;

      /**
       * The program's name, its usage text (ending in a line feed) and the
       * numbers of arguments it takes (any number when the list is empty).
       */
      ProgramDoor(QString program, QString usage, QList<int> argumentCounts = QList<int>());

      /**
       * Enter when the program may make its window for these arguments (the
       * program's own name first); otherwise the exit status, with the usage
       * written to out or the one line to err.
       */
      int check(const QStringList &arguments, QTextStream &out, QTextStream &err) const;
      //! The same on the process's command line, standard output and standard error.
      int check(int argc, char **argv) const;

      /**
       * The window make makes, or null when making it raised an error,
       * which is then written to err as one line after the program's name.
       * The window is the caller's.
       */
      QWidget *guardedWindow(const std::function<QWidget *()> &make, QTextStream &err) const;

      /**
       * Runs a program of one window: check() first, then the application
       * object, the window makeWindow gives for the arguments after the
       * program's name (the window is the caller's to make, run()'s to own),
       * shown until the event loop ends; the exit status, 1 when the window
       * could not be made.
       */
      int run(int argc, char **argv,
              const std::function<QWidget *(const QStringList &arguments)> &makeWindow) const;

    private:
      //! The line saying what of the environment is missing, or an empty text.
      QString missingEnvironment() const;

      QString m_program;
      QString m_usage;
      QList<int> m_argumentCounts;
  };
}

#endif
