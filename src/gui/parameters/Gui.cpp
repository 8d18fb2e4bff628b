/*
 * Builds and runs a program's parameter window: a row for each parameter of the UserInterface
 * store, with menus, toolbars, a log, a progress bar and a read-only command line. Loading the
 * code registers a factory, which checks the display and makes the application object and the
 * single window; Exec then keeps the program's function and runs the event loop. Values go from
 * the rows to the store before a run or a helper, and back from the store to the rows afterwards,
 * as they do after a reset or a history step. A disabled Run action doubles as the sign that a run
 * or a helper is under way. The function works in the GUI thread, so the window answers only when
 * events are processed, and a stop is a flag that the function has to poll.
 */
#include "Gui.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

#include "Application.h"
#include "FileName.h"
#include "GuiDisplay.h"
#include "GuiIcon.h"
#include "GuiLog.h"
#include "GuiParameter.h"
#include "GuiParameterFactory.h"
#include "GuiServices.h"
#include "HelpBrowser.h"
#include "IException.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SessionLog.h"
#include "UserInterface.h"

namespace Tavi {
  // The one window of the process: Create returns it as long as it exists, and its destructor sets
  // this back to null.
  Gui *Gui::p_gui = nullptr;
  // Set only when Create makes the application object itself; one that the process already had is
  // used without being recorded here.
  QApplication *Gui::p_application = nullptr;

  namespace {
    /**
     * The widget application object of a program with a parameter window.
     * An IException that leaves a slot or an event handler would end a Qt 5
     * program; here it is shown in the window's warning box instead, and
     * the program goes on.
     */
    class ParameterWindowApplication : public QApplication {
      public:
        // Qt keeps the reference to argc and the argv pointer, so both must stay valid as long as
        // the application object does.
        ParameterWindowApplication(int &argc, char **argv) : QApplication(argc, argv) {
        }

        // Every event of the GUI thread is delivered through here, so one catch covers all slots
        // and handlers. Only an IException is held back; any other exception passes on. An event
        // whose handler threw counts as not handled.
        bool notify(QObject *receiver, QEvent *event) override {
          try {
            return QApplication::notify(receiver, event);
          }
          catch (IException &e) {
            GuiParameter::ReportError(e);
            return false;
          }
        }
    };

    const char NoDisplayText[] =
        "cannot connect to X server...\n\n"
        "Do you have an X server running?\n\n"
        "If yes then...\n\n"
        "  If you are trying to run this program remotely using ssh, then did you enable X11 "
        "forwarding?\n\n"
        "If the possible causes cited above have been ruled out and this problem persists, then "
        "check your X settings or contact your system administrator.\n\n";

    //! Loading the library makes the window every program's parameter window.
    struct Registration {
      // Runs during static initialization, when no application object or preference can be relied
      // on, so it does no more than hand over the factory; the display check and the window wait
      // until the factory is called.
      Registration() {
        Gui::registerParameterWindow();
      }
    } registration;
  }


  // Returns only if a window can be opened. A platform such as "offscreen" needs no X server and
  // skips the check, while an unset or empty variable is checked just as "xcb" is. The prefix is
  // compared because options may follow the platform's name.
  void Gui::checkX11() {
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb")) {
      return;
    }
    if (GuiDisplay::open()) {
      return;
    }
    // Nothing of the process is cleaned up: no window, no log, no history.
    const ssize_t written = ::write(STDERR_FILENO, NoDisplayText, std::strlen(NoDisplayText));
    (void)written;
    // Unlike exit, _exit runs no exit handlers or static destructors and flushes no stdio buffers,
    // which is why the text above goes out through write.
    _exit(EXIT_FAILURE);
  }


  // Once a window exists it is returned as it is, and the arguments of the later call are ignored.
  Gui *Gui::Create(UserInterface &ui, int &argc, char **argv) {
    if (p_gui) {
      return p_gui;
    }
    const PvlGroup &preferences = Preference::Preferences().findGroup("UserInterface");

    // Three cases: with no application object one is made; an existing QApplication is used as it
    // stands; any other kind, such as a plain QCoreApplication, is refused, because widgets cannot
    // be made without a QApplication.
    if (!QCoreApplication::instance()) {
      // Never deleted: it lives as long as the process.
      p_application = new ParameterWindowApplication(argc, argv);
      // Qt takes the C locale from the environment; numbers never take a decimal comma.
      std::setlocale(LC_NUMERIC, "C");
    }
    else if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
      throw IException(IException::ProgrammerError,
                       "The parameter window needs a widget application object, and this "
                       "process has made another kind",
                       TAVI_FILEINFO);
    }
    QApplication::setApplicationName(FileName(argc > 0 ? argv[0] : "").baseName());
    QApplication::setQuitOnLastWindowClosed(true);
    if (preferences.hasKeyword("GuiStyle")) {
      // A style Qt 5 does not know (such as one of Qt 4's) leaves the default.
      QApplication::setStyle(preferences.findKeyword("GuiStyle")[0]);
    }

    // If the constructor throws, p_gui stays null, so a later call tries to make the window again
    // instead of returning a half-built one.
    p_gui = new Gui(ui);
    p_gui->show();
    return p_gui;
  }


  void Gui::registerParameterWindow() {
    ParameterWindowInterface::setFactory(
        [](UserInterface &ui, int &argc, char **argv) -> ParameterWindowInterface * {
          // The check has to come first: without a reachable display, making the application
          // object would end the process with Qt's own message and not this one.
          checkX11();
          return Create(ui, argc, argv);
        });
  }


  // Keeps a pointer to ui, which must therefore outlive the window. CreateAreas comes first
  // because the rows are laid out in the scroll layout it makes.
  Gui::Gui(UserInterface &ui)
      : QMainWindow(nullptr),
        p_scrollArea(nullptr),
        p_scrollWidget(nullptr),
        p_scrollLayout(nullptr),
        p_statusText(nullptr),
        p_progressBar(nullptr),
        p_log(nullptr),
        p_processAction(nullptr),
        p_exitAction(nullptr),
        p_stopAction(nullptr),
        p_resetAction(nullptr),
        p_saveLogAction(nullptr),
        p_clearLogAction(nullptr),
        p_previousHistoryAction(nullptr),
        p_nextHistoryAction(nullptr),
        p_stop(false),
        p_historyEntry(-1),
        p_commandLineEdit(nullptr),
        p_ui(&ui) {
    CreateAreas();

    // A row that cannot be made or filled (a parameter whose name is not
    // unique) ends the window before its destructor could ever run: the rows
    // made until then go here, or they would outlive it.
    try {
      for (int group = 0; group < ui.NumGroups(); group++) {
        for (int param = 0; param < ui.NumParams(group); param++) {
          p_parameters.push_back(AddParameter(ui, group, param));
        }
      }
      // The command line follows the first change after start-up, not the loading.
      for (GuiParameter *parameter : p_parameters) {
        // UpdateExclusions, by contrast, is connected in AddParameter and so can already run while
        // the rows are being filled.
        parameter->Update();
        connect(parameter, &GuiParameter::ValueChanged, this, &Gui::UpdateCommandLine);
      }
    }
    catch (...) {
      for (GuiParameter *parameter : p_parameters) {
        delete parameter;
      }
      p_parameters.clear();
      throw;
    }

    // The stretch takes up the spare height and so keeps the group boxes together at the top. It
    // must follow the last row, since boxes are appended to this layout.
    p_scrollLayout->addStretch(1);

    p_progressBar = new QProgressBar;
    p_progressBar->setMinimum(0);
    p_progressBar->setMaximum(100);
    p_progressBar->setValue(0);
    p_progressBar->setMinimumWidth(200);
    p_statusText = new QLabel("Ready");

    statusBar()->setSizeGripEnabled(true);
    statusBar()->addWidget(p_progressBar, 0);
    statusBar()->addWidget(p_statusText, 3);

    // -1 stands for no history entry: the first step back makes it 0, which is the last run in the
    // file.
    p_historyEntry = -1;
  }


  // The rows are deleted while the window's widgets still exist, since the QMainWindow base
  // destroys its children only after this body has ended.
  Gui::~Gui() {
    for (GuiParameter *parameter : p_parameters) {
      delete parameter;
    }
    p_parameters.clear();
    if (p_gui == this) {
      p_gui = nullptr;
    }
  }


  // Lays out everything but the parameter rows and the contents of the status bar, which the
  // constructor adds afterwards.
  void Gui::CreateAreas() {
    auto *splitter = new QSplitter(Qt::Vertical, this);

    p_scrollArea = new QScrollArea;
    p_scrollWidget = new QWidget;
    p_scrollLayout = new QVBoxLayout;
    p_scrollWidget->setLayout(p_scrollLayout);
    p_scrollArea->setWidget(p_scrollWidget);
    p_scrollArea->setWidgetResizable(true);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // QRect's bottom is top + height - 1, hence the + 1: a screen 1080 high gives 1079 - 0 + 1 =
    // 1080, and the window below starts at 1080 / 2 + 350 = 890 high.
    const int screenHeight = screen.bottom() - screen.top() + 1;

    p_log = new GuiLog;
    p_log->setMinimumHeight(10);
    p_log->resize(p_log->width(), 250);

    splitter->addWidget(p_scrollArea);
    splitter->addWidget(p_log);
    splitter->setChildrenCollapsible(false);
    // Extra height goes to the parameters: with a stretch of 0 the log keeps its size when the
    // window grows.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 0);
    setCentralWidget(splitter);

    resize(720, screenHeight / 2 + 350);

    // The log must exist by now, because the save and clear actions connect straight to p_log.
    p_processAction = CreateProcessAction();
    p_stopAction = CreateStopAction();
    p_exitAction = CreateExitAction();
    p_previousHistoryAction = CreatePreviousHistoryAction();
    p_nextHistoryAction = CreateNextHistoryAction();
    p_resetAction = CreateResetAction();
    p_saveLogAction = CreateSaveLogAction();
    p_clearLogAction = CreateClearLogAction();
    QAction *whatsThisAction = CreateWhatsThisAction();

    QMenu *fileMenu = menuBar()->addMenu("&File");
    fileMenu->addAction(p_processAction);
    fileMenu->addAction(p_stopAction);
    fileMenu->addAction(p_exitAction);

    QMenu *optionsMenu = menuBar()->addMenu("&Options");
    optionsMenu->addAction(p_resetAction);
    optionsMenu->addAction(p_previousHistoryAction);
    optionsMenu->addAction(p_nextHistoryAction);
    optionsMenu->addAction(p_saveLogAction);
    optionsMenu->addAction(p_clearLogAction);

    auto *controls = new QToolBar("Controls");
    controls->setObjectName("Controls");
    addToolBar(Qt::TopToolBarArea, controls);
    controls->setIconSize(QSize(22, 22));
    controls->addAction(p_processAction);
    controls->addAction(p_stopAction);
    controls->addAction(p_exitAction);
    controls->addSeparator();
    controls->addAction(p_previousHistoryAction);
    controls->addAction(p_nextHistoryAction);
    controls->addAction(p_resetAction);
    controls->addSeparator();
    controls->addAction(p_saveLogAction);
    controls->addAction(p_clearLogAction);
    controls->addSeparator();
    controls->addAction(whatsThisAction);
    auto *showControls = new QAction(this);
    showControls->setText("Controls");
    showControls->setCheckable(true);
    connect(showControls, &QAction::toggled, controls, &QToolBar::setVisible);
    // Lets eventFilter notice the pointer entering this toolbar, which clears the result of the
    // last run.
    controls->installEventFilter(this);

    auto *commandLine = new QToolBar("Command Line");
    commandLine->setObjectName("Command Line");
    addToolBar(Qt::BottomToolBarArea, commandLine);
    commandLine->setAllowedAreas(Qt::BottomToolBarArea);
    commandLine->setIconSize(QSize(22, 22));
    p_commandLineEdit = new QLineEdit(commandLine);
    p_commandLineEdit->setReadOnly(true);
    commandLine->addWidget(p_commandLineEdit);
    auto *showCommandLine = new QAction(this);
    showCommandLine->setText("Command Line");
    showCommandLine->setCheckable(true);
    connect(showCommandLine, &QAction::toggled, commandLine, &QToolBar::setVisible);

    QMenu *viewMenu = menuBar()->addMenu("&View");
    viewMenu->addAction(showControls);
    viewMenu->addAction(showCommandLine);
    // Checked only after the connections are made, so that toggled reaches the toolbars and the
    // menu ticks agree with what is shown from the start.
    showControls->setChecked(true);
    showCommandLine->setChecked(true);

    QMenu *helpMenu = menuBar()->addMenu("&Help");
    helpMenu->addAction(whatsThisAction);
    auto *aboutProgram = new QAction(this);
    aboutProgram->setText("About this program");
    aboutProgram->setShortcut(QKeySequence("Ctrl+H"));
    connect(aboutProgram, &QAction::triggered, this, &Gui::AboutProgram);
    helpMenu->addAction(aboutProgram);
    auto *aboutTavi = new QAction(this);
    aboutTavi->setText("About Tavi");
    aboutTavi->setShortcut(QKeySequence("Ctrl+I"));
    connect(aboutTavi, &QAction::triggered, this, &Gui::AboutTavi);
    helpMenu->addAction(aboutTavi);
  }


  // Makes one row and connects its signals. The caller takes over the returned object: the
  // constructor puts it into p_parameters, from which the destructor deletes it.
  GuiParameter *Gui::AddParameter(UserInterface &ui, int groupIndex, int paramIndex) {
    const QString groupName = ui.GroupName(groupIndex);
    // Boxes are found by group name, so groups with the same name share one box and grid, placed
    // where the first of them stood.
    QGridLayout *grid = p_grids.value(groupName, nullptr);
    if (!grid) {
      auto *box = new QGroupBox(groupName);
      p_scrollLayout->addWidget(box);
      box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
      box->setAlignment(Qt::AlignHCenter);

      grid = new QGridLayout;
      box->setLayout(grid);
      grid->setColumnStretch(0, 0);
      grid->setColumnStretch(1, 0);
      // Column 1 is a fixed gap of at least 10 pixels; column 2 alone stretches and takes the
      // width left over.
      grid->setColumnMinimumWidth(1, 10);
      grid->setColumnStretch(2, 10);
      p_grids.insert(groupName, grid);
    }

    GuiParameter *parameter = GuiParameterFactory::Create(grid, ui, groupIndex, paramIndex);
    const GuiParameter::ParameterWidgetKind kind = parameter->WidgetKind();
    // Only a change in a row of these kinds works out the exclusions again; typing into a text or
    // file name row does not.
    if (kind == GuiParameter::ListKind || kind == GuiParameter::ComboBoxKind ||
        kind == GuiParameter::BooleanKind) {
      connect(parameter, &GuiParameter::ValueChanged, this, &Gui::UpdateExclusions);
    }
    connect(parameter, &GuiParameter::HelperTrigger, this, &Gui::InvokeHelper);
    return parameter;
  }


  // The window is the action's parent and deletes it. The icon name must begin with a slash, as it
  // is appended directly: "/guiRun.png" becomes "$BASE/icons/guiRun.png". The function text goes
  // into rich text unescaped, so markup characters in it would act as markup.
  QAction *Gui::createAction(const QString &iconFile, const QString &text,
                             const QString &toolTip, const QString &shortcut,
                             const QString &function) {
    auto *action = new QAction(this);
    action->setIcon(QIcon(GuiIcon::pixmap("$BASE/icons" + iconFile)));
    action->setText(text);
    action->setToolTip(toolTip);
    action->setShortcut(QKeySequence(shortcut));
    action->setWhatsThis("<p><b>Function: </b>" + function + "</p><p><b>Shortcut: </b>" +
                         shortcut + "</p>");
    return action;
  }


  QAction *Gui::CreateProcessAction() {
    QAction *action = createAction("/guiRun.png", "&Run", "Run", "Ctrl+R",
                                   "Runs the application with the current parameters");
    connect(action, &QAction::triggered, this, &Gui::StartProcess);
    return action;
  }


  // The action stays enabled when nothing is running; StopProcessing ignores it then.
  QAction *Gui::CreateStopAction() {
    QAction *action = createAction("/guiStop.png", "&Stop", "Stop", "Ctrl+E",
                                   "Stops the application from running");
    connect(action, &QAction::triggered, this, &Gui::StopProcessing);
    return action;
  }


  QAction *Gui::CreateExitAction() {
    QAction *action =
        createAction("/guiExit.png", "&Exit", "Exit", "Ctrl+Q", "Closes the program window");
    // Ends the event loop in Exec. A run in progress is not cut short by this: Exec returns only
    // after the run has come back.
    connect(action, &QAction::triggered, qApp, &QCoreApplication::quit);
    return action;
  }


  QAction *Gui::CreatePreviousHistoryAction() {
    QAction *action =
        createAction("/guiPrevHistory.png", "&Previous", "Previous parameters", "F5",
                     "Fills in parameter values using the previous history entry");
    connect(action, &QAction::triggered, this, &Gui::PreviousHistory);
    return action;
  }


  QAction *Gui::CreateNextHistoryAction() {
    QAction *action = createAction("/guiNextHistory.png", "&Next", "Next parameters", "F6",
                                   "Fills in parameter values using the next history entry");
    connect(action, &QAction::triggered, this, &Gui::NextHistory);
    return action;
  }


  QAction *Gui::CreateResetAction() {
    QAction *action = createAction("/guiReset.png", "&Reset", "Reset parameters", "F3",
                                   "Resets the application parameters to their default values");
    connect(action, &QAction::triggered, this, &Gui::ResetParameters);
    return action;
  }


  QAction *Gui::CreateSaveLogAction() {
    QAction *action =
        createAction("/guiSaveLog.png", "&Save Log...", "Save log", "Ctrl+S",
                     "Saves the information currently in the log area to a file");
    connect(action, &QAction::triggered, p_log, &GuiLog::Save);
    return action;
  }


  QAction *Gui::CreateClearLogAction() {
    QAction *action = createAction(
        "/guiClearLog.png", "&Clear Log", "Clear log", "Ctrl+L",
        "Clears all information from the log area at the bottom of the application screen");
    connect(action, &QAction::triggered, p_log, &GuiLog::Clear);
    return action;
  }


  QAction *Gui::CreateWhatsThisAction() {
    QAction *action = createAction(
        "/contexthelp.png", "&What's This", "What's This", "Shift+F1",
        "Use this to get longer descriptions of button functions and parameter information");
    connect(action, &QAction::triggered, this, &Gui::WhatsThis);
    return action;
  }


  // Keeps the function and blocks until the application quits. Each press of Run calls the
  // function again, so it must bear repeated calls, and whatever it refers to must live until this
  // returns. The result is 0 whatever code the loop ended with.
  int Gui::Exec(std::function<void()> function) {
    p_funct = std::move(function);
    QApplication::exec();
    return 0;
  }


  void Gui::Log(const QString &text) {
    p_log->Write(text);
  }


  // Adds a message to the text of the next warning box, with the parts in square brackets in red.
  // Messages pile up in p_errorString until ShowWarning shows them together and empties it.
  void Gui::LoadMessage(const QString &message) {
    const int firstOpen = message.indexOf("[");
    const int firstClose = message.indexOf("]");
    const bool markBrackets = firstOpen != -1 && firstClose != -1 && firstOpen < firstClose;

    // The message's own markup characters show as they are, never as markup.
    QString text = message;
    // The ampersand has to be replaced first, or the "&" of a freshly made "&lt;" would be escaped
    // again and show as "&lt;" instead of "<".
    text.replace("&", "&amp;");
    text.replace("<", "&lt;");
    text.replace(">", "&gt;");
    text.replace("\n", "<br>");

    if (markBrackets) {
      const QString open = "<font color=#ff0000>";
      const QString close = "</font>";
      int position = 0;
      // For "File [a.cub] bad" the "[" is at 5 and the 20 characters of the opening tag go in at
      // 6, which moves the "]" to 31. The closing tag goes in there, before the "]", and the
      // search resumes at 31 + 7 + 1 = 39, just past the bracket, so no pair is marked twice.
      while (true) {
        int bracket = text.indexOf("[", position);
        if (bracket == -1) {
          break;
        }
        text.insert(bracket + 1, open);
        bracket = text.indexOf("]", position);
        if (bracket == -1) {
          break;
        }
        text.insert(bracket, close);
        position = bracket + close.size() + 1;
      }
    }
    p_errorString += text;
  }


  // Shows the gathered messages and waits for an answer: 1 for Abort, 0 for Ok. Closing the box or
  // pressing Escape counts as Abort, and callers end the process on 1.
  int Gui::ShowWarning() {
    QMessageBox box(QMessageBox::Warning, p_ui->ProgramName(), p_errorString,
                    QMessageBox::NoButton, this);
    box.setTextFormat(Qt::RichText);
    QPushButton *ok = box.addButton("Ok", QMessageBox::AcceptRole);
    QPushButton *abort = box.addButton("Abort", QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(abort);
    box.exec();
    const int chosen = box.clickedButton() == abort ? 1 : 0;
    // Emptied so that the next warning does not repeat these messages.
    if (!p_errorString.isNull()) {
      p_errorString = QString();
    }
    return chosen;
  }


  // Processing events here lets the window repaint during a run, and also lets a press of Stop
  // through, so slots can run inside this call. QProgressBar ignores a value outside 0 to 100.
  void Gui::Progress(int percent) {
    p_progressBar->setValue(percent);
    QApplication::processEvents();
  }


  void Gui::ProgressText(const QString &text) {
    p_statusText->setText(text);
    QApplication::processEvents();
  }


  // Nothing interrupts a run from outside: the function has to call this now and then and end
  // itself once it returns true.
  bool Gui::ProcessEvents() {
    QApplication::processEvents();
    return p_stop;
  }


  // Puts the status back to "Ready" and 0 when the pointer enters the toolbar after a run. During
  // a run or a helper the Run action is disabled, so the progress shown is left alone. Returning
  // false lets the event go on to the toolbar.
  bool Gui::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Enter && p_processAction->isEnabled()) {
      ProgressText("Ready");
      Progress(0);
    }
    (void)watched;
    return false;
  }


  void Gui::copyValuesToStore() {
    for (GuiParameter *parameter : p_parameters) {
      const QString name = parameter->ParameterName();
      // Cleared before the tests, so that a row since disabled, emptied or set back does not keep
      // the value of an earlier run.
      p_ui->Clear(name);
      if (parameter->IsRowEnabled() && parameter->IsModified()) {
        // Runs of white space shrink to one space and the ends are cut: "  a   b " is stored as "a
        // b", and a value of blanks alone counts as empty and is not stored.
        const QString value = parameter->Value().simplified().trimmed();
        if (!value.isEmpty()) {
          p_ui->PutAsString(name, value);
        }
      }
    }
  }


  // One whole run. An IException from any step ends it in the handler below, so the function is
  // not called if an earlier step fails.
  void Gui::StartProcess() {
    // Disabled before any event is processed: this keeps a second run from starting inside the
    // first, and it is what StopProcessing and eventFilter test.
    p_processAction->setEnabled(false);
    ProgressText("Working");
    Progress(0);
    p_stop = false;

    bool cursorSet = false;
    try {
      copyValuesToStore();
      ProcessEvents();

      // Verified before the history is saved, so that values refused with an exception are not
      // recorded as a run.
      p_ui->VerifyAll();
      // Shown in the log at once: the window cannot answer while the run waits.
      const QString historyNotice = p_ui->SaveHistory([this](const QString &text) {
        Log(text + "\n");
        ProcessEvents();
      });
      if (!historyNotice.isEmpty()) {
        LoadMessage(historyNotice);
        if (ShowWarning() == 1) {
          std::exit(0);
        }
      }
      SessionLog::TheLog(true);
      // Qt keeps override cursors on a stack, so each one set must be restored exactly once;
      // cursorSet tells the handler whether that is still to be done.
      QApplication::setOverrideCursor(Qt::WaitCursor);
      cursorSet = true;
      if (p_funct) {
        p_funct();
      }
      QApplication::restoreOverrideCursor();
      cursorSet = false;
      if (iApp) {
        iApp->FunctionCleanup();
      }
      // The function may have put results into the store; the rows show them only after this.
      UpdateParameters();
      Progress(100);
      ProgressText("Done");
    }
    catch (IException &e) {
      if (cursorSet) {
        QApplication::restoreOverrideCursor();
      }
      // An exception without text marks a run that was stopped: it is shown in the status bar,
      // with no warning box.
      if (e.toString().isEmpty()) {
        ProgressText("Stopped");
      }
      else {
        if (iApp) {
          iApp->FunctionError(e);
        }
        else {
          // ShowWarning shows only what has been gathered in p_errorString, so without an
          // application object to deal with the error its text is loaded here.
          LoadMessage(e.toString());
        }
        if (ShowWarning() == 1) {
          std::exit(0);
        }
        ProgressText("Error");
      }
    }
    // Reached after success, a stop and a reported error alike, so that the program can be run
    // again from the same window.
    p_processAction->setEnabled(true);
  }


  // During a run this is called from inside the function's own event processing, so the run stands
  // still while the box is open. The answer only sets p_stop, which takes effect when the function
  // next asks; Continue leaves it as it was. Escape counts as Exit.
  void Gui::StopProcessing() {
    if (p_processAction->isEnabled()) {
      return;
    }
    QMessageBox box(QMessageBox::Information, p_ui->ProgramName(),
                    "Program suspended, choose to continue processing, stop processing or exit "
                    "the program",
                    QMessageBox::NoButton, this);
    QPushButton *continueButton = box.addButton("Continue", QMessageBox::AcceptRole);
    QPushButton *stopButton = box.addButton("Stop", QMessageBox::DestructiveRole);
    QPushButton *exitButton = box.addButton("Exit", QMessageBox::RejectRole);
    box.setDefaultButton(continueButton);
    box.setEscapeButton(exitButton);
    box.exec();
    if (box.clickedButton() == stopButton) {
      p_stop = true;
    }
    else if (box.clickedButton() == exitButton) {
      p_stop = true;
      // Both are needed to exit: p_stop gets the function to return, and quit then ends the loop
      // that Exec is waiting in.
      QCoreApplication::quit();
    }
  }


  // The store is cleared first, since the rows take their values from it.
  void Gui::ResetParameters() {
    for (GuiParameter *parameter : p_parameters) {
      p_ui->Clear(parameter->ParameterName());
    }
    UpdateParameters();
  }


  // Carries values from the store to the rows, the opposite way to copyValuesToStore.
  void Gui::UpdateParameters() {
    for (GuiParameter *parameter : p_parameters) {
      parameter->Update();
    }
  }


  void Gui::PreviousHistory() {
    // Entries count back from the end of the file, so stepping to an earlier run raises the
    // number; UpdateHistory deals with a step too far.
    p_historyEntry++;
    UpdateHistory();
  }


  void Gui::NextHistory() {
    p_historyEntry--;
    UpdateHistory();
  }


  // Fills the rows from the entry p_historyEntry, where 0 is the last run in the file, higher
  // numbers are those before it and -1 is the default values. A step beyond either end beeps and
  // puts the number back in range.
  void Gui::UpdateHistory() {
    if (p_historyEntry < -1) {
      p_historyEntry = -1;
      GuiServices::beep();
      return;
    }
    if (p_historyEntry == -1) {
      ResetParameters();
      return;
    }

    QString historyFile;
    try {
      const PvlGroup &preferences = Preference::Preferences().findGroup("UserInterface");
      historyFile = FileName(preferences.findKeyword("HistoryPath")[0] + "/" +
                             p_ui->ProgramName() + ".par")
                        .expanded();
    }
    catch (IException &) {
      // Without a history folder there is no history to step through.
    }
    // A failed lookup above leaves the name empty, which is handled just like a file that does not
    // exist yet.
    if (historyFile.isEmpty() || !FileName(historyFile).fileExists()) {
      p_historyEntry = -1;
      GuiServices::beep();
      return;
    }

    Pvl history;
    try {
      history.read(historyFile);
    }
    catch (...) {
      p_historyEntry = -1;
      LoadMessage("A corrupt parameter history file [" + historyFile +
                  "] has been detected. Please fix or remove this file");
      if (ShowWarning() == 1) {
        std::exit(0);
      }
      return;
    }

    int entries = 0;
    for (int group = 0; group < history.groups(); group++) {
      if (PvlKeyword::stringEqual(history.group(group).name(), "UserParameters")) {
        entries++;
      }
    }

    // One step past the oldest entry stays on the oldest: with 3 entries, 3 becomes 2. With none,
    // 0 becomes -1, so the position is again that of no entry.
    if (p_historyEntry == entries) {
      p_historyEntry = entries - 1;
      GuiServices::beep();
      return;
    }

    try {
      // With 3 entries, number 0 takes group 3 - 0 - 1 = 2, the last, and number 2 takes group 0,
      // the first.
      const PvlGroup &run = history.group(entries - p_historyEntry - 1);
      for (int keyword = 0; keyword < run.keywords(); keyword++) {
        const PvlKeyword &parameter = run[keyword];
        // Only the parameters named in the entry are changed, each to the first value of its
        // keyword.
        p_ui->Clear(parameter.name());
        p_ui->PutAsString(parameter.name(), parameter[0]);
      }
      UpdateParameters();
    }
    catch (IException &) {
      p_historyEntry = entries - 1;
      GuiServices::beep();
    }
  }


  // Builds text for display only; a run takes its values from the rows through copyValuesToStore.
  // In a program "prog", a string row NAME holding "My File" adds name="My File", quoted because
  // of the space. File and cube names keep their case, as it matters on disk, while other kinds
  // are shown in lower case: a MODE of "Fast" adds mode=fast.
  void Gui::UpdateCommandLine() {
    QString commandLine = p_ui->ProgramName();
    for (GuiParameter *parameter : p_parameters) {
      if (!parameter->IsRowEnabled() || !parameter->IsModified()) {
        continue;
      }
      QString value = parameter->Value();
      switch (parameter->WidgetKind()) {
        case GuiParameter::StringKind:
          if (value.contains(" ")) {
            value = "\"" + value + "\"";
          }
          break;
        case GuiParameter::FileNameKind:
        case GuiParameter::CubeKind:
          break;
        default:
          value = value.toLower();
          break;
      }
      commandLine += " " + parameter->ParameterName().toLower() + "=" + value;
    }
    p_commandLineEdit->setText(commandLine);
  }


  // Works the exclusions out afresh from all rows, so a choice taken back frees the rows it had
  // shut.
  void Gui::UpdateExclusions() {
    // All rows are enabled before any is shut: in a single pass, enabling a later row could undo
    // an exclusion made by an earlier one.
    for (GuiParameter *parameter : p_parameters) {
      parameter->SetEnabled(true, false);
    }
    for (GuiParameter *parameter : p_parameters) {
      const bool hide = parameter->WidgetKind() == GuiParameter::ComboBoxKind;
      for (const QString &excluded : parameter->Exclusions()) {
        for (GuiParameter *other : p_parameters) {
          if (other->ParameterName() == excluded) {
            other->SetEnabled(false, hide);
          }
        }
      }
    }
  }


  // Runs a helper by the name that the row's signal carries. The rows are copied to the store
  // first, so that the helper works with what has been typed, but they are not verified as they
  // are for a run.
  void Gui::InvokeHelper(const QString &funct) {
    p_processAction->setEnabled(false);
    try {
      copyValuesToStore();
      Application::HelperFunction helper = iApp ? iApp->FindHelperFunction(funct) : nullptr;
      if (!helper) {
        throw IException(IException::ProgrammerError,
                         "The helper function [" + funct + "] is not part of this program",
                         TAVI_FILEINFO);
      }
      helper();
    }
    catch (IException &e) {
      GuiParameter::ReportError(e);
    }
    // Done after a failure too, so the rows show whatever the helper had stored by then.
    UpdateParameters();
    p_processAction->setEnabled(true);
  }


  void Gui::WhatsThis() {
    QWhatsThis::enterWhatsThisMode();
  }


  // The page is found by the program's name alone: for "prog" the path ends in
  // PrinterFriendly/prog/prog.html.
  void Gui::AboutProgram() {
    try {
      const QString name = p_ui->ProgramName();
      const QString document =
          FileName("$TAVIROOT/doc/Application/presentation/PrinterFriendly/" + name + "/" +
                   name + ".html")
              .expanded();
      HelpBrowser::show("file:" + document, "About " + name,
                        "The help page of " + name + " is " + document, this);
    }
    catch (IException &e) {
      GuiParameter::ReportError(e);
    }
  }


  void Gui::AboutTavi() {
    try {
      // The home page is a setting; without one, the installation's own documents.
      const PvlGroup &preferences = Preference::Preferences().findGroup("UserInterface");
      // The setting is passed on as it is written; only the fallback path gets "file:" put in
      // front.
      const QString homePage =
          preferences.hasKeyword("GuiHomePage")
              ? preferences.findKeyword("GuiHomePage")[0]
              : "file:" + FileName("$TAVIROOT/doc/index.html").expanded();
      HelpBrowser::show(homePage, "About Tavi", "The home page of Tavi is " + homePage, this);
    }
    catch (IException &e) {
      GuiParameter::ReportError(e);
    }
  }
}
