#ifndef ParameterWindowInterface_h
#define ParameterWindowInterface_h

#include <functional>

#include <QString>

namespace Tavi {
  class UserInterface;

  /**
   * What a program run needs of its parameter window in GUI mode. The window
   * itself lives in the widget library, which is built on top of this one;
   * it makes itself known by registering a factory, and the user interface
   * asks that factory for the window when a program starts without a
   * command line (or with -GUI). Without a registered factory a program has
   * no window and GUI mode is refused.
   */
  class ParameterWindowInterface {
    public:
      //! Checks the display, creates the widget application object and shows the window for ui.
      using Factory =
          std::function<ParameterWindowInterface *(UserInterface &ui, int &argc, char **argv)>;

      virtual ~ParameterWindowInterface();

      /**
       * Keeps the processing function for the Run button and runs the event
       * loop until the window is closed. Each run from the button sets the
       * parameters from the widgets, verifies them, saves the history,
       * restarts the session log, calls the function and then
       * Application::FunctionCleanup; a failure goes to
       * Application::FunctionError and is shown with ShowWarning.
       */
      virtual int Exec(std::function<void()> function) = 0;
      //! Appends the text to the window's log area.
      virtual void Log(const QString &text) = 0;
      //! Keeps an error text as the pending message of the next ShowWarning.
      virtual void LoadMessage(const QString &text) = 0;
      //! Shows the pending message with "Ok" and "Abort"; 0 for "Ok", 1 for "Abort".
      virtual int ShowWarning() = 0;
      virtual void Progress(int percent) = 0;
      virtual void ProgressText(const QString &text) = 0;
      //! Handles pending events; true when the user asked the running program to stop.
      virtual bool ProcessEvents() = 0;

      static void setFactory(Factory factory);
      static bool hasFactory();
      //! The window for ui from the registered factory; a user error when none is registered.
      static ParameterWindowInterface *create(UserInterface &ui, int &argc, char **argv);
  };
}

#endif
