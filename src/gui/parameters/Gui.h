#ifndef Gui_h
#define Gui_h

#include <functional>
#include <vector>

#include <QMainWindow>
#include <QMap>
#include <QString>

#include "ParameterWindowInterface.h"

class QAction;
class QApplication;
class QEvent;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace Tavi {
  class GuiLog;
  class GuiParameter;
  class IException;
  class UserInterface;

  /**
   * The parameter window of a program run without command-line arguments:
   * one framed group per parameter group of its description, one row per
   * parameter, a read-only view of the equivalent command line, a log area,
   * a progress bar with a status text ("Ready", "Working", "Done",
   * "Stopped" or "Error") and the actions Run, Stop, Exit, Reset, Previous
   * and Next history, Save Log, Clear Log, What's This and the two help
   * entries. There is one per process; the user interface owns it.
   *
   * The program function runs on the GUI thread inside the Run action. The
   * window stays responsive because every progress step of the function
   * pumps the event queue (ProcessEvents); a stop chosen in the meantime
   * reaches the function as an IException without text, thrown from its
   * next progress step, which is how a stop is told from a failure. A run
   * is in progress exactly while the run action is disabled, which is the
   * one guard against a second run from inside the first.
   *
   * Loading the library registers the window as the factory of every
   * program's parameter window; registerParameterWindow() does the same for
   * a program whose linker would otherwise drop the library.
   */
  class Gui : public QMainWindow, public ParameterWindowInterface {
      Q_OBJECT

    public:
      /**
       * Checks that the display can be opened, and leaves the connection
       * open. Without one it prints why to standard error and ends the
       * process at once with a failure status. The check is that of X11;
       * a Qt platform that needs no display server (QT_QPA_PLATFORM
       * "offscreen" or "minimal", and any other that is not "xcb") is not
       * checked here and reports its own failures.
       */
      static void checkX11();
      /**
       * The one window: created with the widget application object on the
       * first call (an application object that exists already is used),
       * shown, and returned by every later call.
       */
      static Gui *Create(UserInterface &ui, int &argc, char **argv);
      //! Makes the window the parameter window of every program run in GUI mode.
      static void registerParameterWindow();

      ~Gui() override;

      int Exec(std::function<void()> function) override;
      void Log(const QString &text) override;
      /**
       * Appends the message as rich text to the pending error text: its own
       * "<", ">" and "&" escaped, line feeds as "<br>", and every bracketed
       * name or value in red inside its brackets.
       */
      void LoadMessage(const QString &message) override;
      //! Shows the pending error text with "Ok" and "Abort"; 0 for "Ok", 1 for "Abort".
      int ShowWarning() override;
      void Progress(int percent) override;
      void ProgressText(const QString &text) override;
      //! Handles the pending events once; true when the user asked to stop.
      bool ProcessEvents() override;

      bool eventFilter(QObject *watched, QEvent *event) override;

    private slots:
      void StartProcess();
      void StopProcessing();
      void ResetParameters();
      void NextHistory();
      void PreviousHistory();
      void UpdateExclusions();
      void UpdateCommandLine();
      void UpdateParameters();
      void WhatsThis();
      void AboutProgram();
      void AboutTavi();
      void InvokeHelper(const QString &funct);

    private:
      explicit Gui(UserInterface &ui);

      void CreateAreas();
      GuiParameter *AddParameter(UserInterface &ui, int groupIndex, int paramIndex);
      QAction *CreateProcessAction();
      QAction *CreateStopAction();
      QAction *CreateExitAction();
      QAction *CreatePreviousHistoryAction();
      QAction *CreateNextHistoryAction();
      QAction *CreateResetAction();
      QAction *CreateSaveLogAction();
      QAction *CreateClearLogAction();
      QAction *CreateWhatsThisAction();
      //! An action of the window with its icon from "$BASE/icons", texts and shortcut.
      QAction *createAction(const QString &iconFile, const QString &text, const QString &toolTip,
                            const QString &shortcut, const QString &function);

      void UpdateHistory();
      //! Clears every parameter in the store and enters the modified values of enabled rows.
      void copyValuesToStore();

      std::function<void()> p_funct;
      QScrollArea *p_scrollArea;
      QWidget *p_scrollWidget;
      QVBoxLayout *p_scrollLayout;
      QLabel *p_statusText;
      QProgressBar *p_progressBar;
      GuiLog *p_log;
      QAction *p_processAction;
      QAction *p_exitAction;
      QAction *p_stopAction;
      QAction *p_resetAction;
      QAction *p_saveLogAction;
      QAction *p_clearLogAction;
      QAction *p_previousHistoryAction;
      QAction *p_nextHistoryAction;
      QMap<QString, QGridLayout *> p_grids;
      std::vector<GuiParameter *> p_parameters;
      QString p_errorString;
      bool p_stop;
      int p_historyEntry;
      QLineEdit *p_commandLineEdit;
      UserInterface *p_ui;

      static Gui *p_gui;
      //! The widget application object Create made, if it made one.
      static QApplication *p_application;
  };
}

#endif
