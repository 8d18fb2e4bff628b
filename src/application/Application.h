#ifndef Application_h
#define Application_h

#include <QString>

namespace Tavi {
  /**
   * The one application object of a program, made at the start of main()
   * from its command line. It is the process-wide router of progress
   * reports: to the terminal when the program runs there. Reports reach it
   * through the global pointer iApp, which stays null while no application
   * object exists.
   */
  class Application {
    public:
      Application(int &argc, char *argv[]);
      ~Application();

      Application(const Application &) = delete;
      Application &operator=(const Application &) = delete;

      //! The first command-line argument as given, or "Unknown" before any application object.
      static QString Name();

      static void UpdateProgress(int percent, bool print);
      static void UpdateProgress(const QString &text, bool print);
      //! Lets a parameter window handle its pending events; nothing without one.
      static void ProcessGuiEvents();
  };

  //! The process's application object; cleared when it is destroyed, so no report reaches a freed one.
  extern Application *iApp;
}

#endif
