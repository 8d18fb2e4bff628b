#include "CubeViewerProgram.h"

#include <cerrno>
#include <cstring>
#include <memory>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QObject>
#include <QTextStream>
#include <QToolBar>

#include "EditTool.h"
#include "FileName.h"
#include "FileTool.h"
#include "FrontWindow.h"
#include "ProgramDoor.h"
#include "QTaviApplication.h"
#include "SocketThread.h"
#include "Tool.h"
#include "ViewportMainWindow.h"
#include "Workspace.h"
#include "ZoomTool.h"

namespace Tavi {
  namespace {
    const char *const ProgramName = "cubescope";

    const char *const Usage =
        "Usage: cubescope [CUBE...]\n"
        "The cube viewer: shows each cube named in a window of its own, with the viewer's\n"
        "tools (zoom, pan, stretch, bands, blink, edit, plots, measuring, match) around them.\n"
        "\n"
        "  CUBE        a cube file; a.cub+2 shows its band 2 in gray, a.cub+3,2,1 bands 3, 2\n"
        "              and 1 in colour\n"
        "  -h, --help  print this text and end\n"
        "\n"
        "A later start of this user's viewer hands its cubes to the one already running.\n"
        "Needs TAVIROOT (the folder Tavi is installed in) and an X display (DISPLAY).\n"
        "Settings: $HOME/.Tavi/cubescope/\n";

    //! The window's tool list, which lives as long as the window does.
    class ToolListHolder : public QObject {
      public:
        explicit ToolListHolder(QObject *window) : QObject(window) {}
        ToolList list;
    };

    /**
     * The window's listener, which goes with the window: the thread is
     * stopped and waited for first, and the socket file it leaves removed,
     * which would otherwise keep the next viewer from binding.
     */
    class ListenerHolder : public QObject {
      public:
        explicit ListenerHolder(QObject *window) : QObject(window), listener(new SocketThread) {}
        ~ListenerHolder() override {
          const bool listening = listener->isRunning();
          listener->stop();
          listener->wait();
          if (listening) QFile::remove(SocketThread::socketPath());
        }
        std::unique_ptr<SocketThread> listener;
    };

    //! Separates the names in a message to the running viewer.
    const char Separator = 27;

    //! The message that hands a running viewer the cubes and brings it to the front.
    QByteArray messageFor(const QStringList &cubeNames) {
      QByteArray message;
      for (const QString &cube : cubeNames) {
        // The running viewer opens the name as given here, so the bands asked for go with it.
        const FileName name(cube);
        QString absolute = QDir::current().absoluteFilePath(name.expanded());
        if (!name.attributes().isEmpty()) absolute += "+" + name.attributes();
        message += QFile::encodeName(absolute);
        message += Separator;
      }
      return message + "raise";
    }

    bool sendAll(int socket, const QByteArray &message) {
      const char *next = message.constData();
      size_t left = static_cast<size_t>(message.size());
      while (left > 0) {
        const ssize_t sent = ::send(socket, next, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        next += sent;
        left -= static_cast<size_t>(sent);
      }
      return true;
    }
  }


  ViewportMainWindow *CubeViewerProgram::createWindow(const QStringList &cubeNames) {
    // The main window's settings and the tools' are kept under the program's name.
    QCoreApplication::setApplicationName(ProgramName);
    std::unique_ptr<ViewportMainWindow> window(new ViewportMainWindow(ProgramName));
    ToolList &list = (new ToolListHolder(window.get()))->list;

    FileTool *file = new FileTool(window.get());
    list.append(file);
    file->addTo(window.get());
    Tool *zoom = nullptr;
    for (Tool *tool : Workspace::viewerTools(window.get(), nullptr, false)) {
      list.append(tool);
      if (!tool) {
        window->permanentToolBar()->addSeparator();
        continue;
      }
      tool->addTo(window.get());
      if (qobject_cast<ZoomTool *>(tool)) zoom = tool;
      if (EditTool *edit = qobject_cast<EditTool *>(tool)) file->connectEditTool(edit);
    }
    window->permanentToolBar()->addSeparator();
    zoom->activate(true);

    for (const QString &cube : cubeNames) {
      QMetaObject::invokeMethod(window->workspace(), "addCubeViewport", Qt::QueuedConnection,
                                Q_ARG(QString, cube));
    }
    return window.release();
  }


  SocketThread *CubeViewerProgram::listen(ViewportMainWindow *window) {
    SocketThread *listener = (new ListenerHolder(window))->listener.get();
    Workspace *workspace = window->workspace();
    QObject::connect(listener, &SocketThread::newImage, workspace,
                     [workspace](QString cube) { workspace->addCubeViewport(cube); });
    QObject::connect(listener, &SocketThread::focusApp, window, [window] { FrontWindow::show(window); });
    listener->start();
    return listener;
  }


  bool CubeViewerProgram::passToRunningViewer(const QStringList &cubeNames) {
    const QByteArray path = QFile::encodeName(SocketThread::socketPath());
    struct stat status;
    if (lstat(path.constData(), &status) != 0 || !S_ISSOCK(status.st_mode) ||
        status.st_uid != geteuid()) {
      return false;
    }
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    if (static_cast<size_t>(path.size()) + 1 > sizeof(address.sun_path)) return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()) + 1);

    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) return false;
    const bool connected =
        ::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    // Our own socket that nothing listens on is left by a viewer that was killed: taken
    // away here, it lets this start's listener bind.
    if (!connected && errno == ECONNREFUSED) unlink(path.constData());
    const bool sent = connected && sendAll(socket, messageFor(cubeNames));
    ::close(socket);
    return sent;
  }


  int CubeViewerProgram::run(int argc, char **argv) {
    // Before the application object, which aborts without a display, and before a running
    // viewer is handed anything.
    const ProgramDoor door(ProgramName, Usage);
    const int entered = door.check(argc, argv);
    if (entered != ProgramDoor::Enter) return entered;
    QTaviApplication application(argc, argv);
    QCoreApplication::setApplicationName(ProgramName);
    const QStringList cubeNames = QCoreApplication::arguments().mid(1);
    if (passToRunningViewer(cubeNames)) return 0;
    ViewportMainWindow *viewer = nullptr;
    QTextStream err(stderr);
    std::unique_ptr<QWidget> window(
        door.guardedWindow([&] { return viewer = createWindow(cubeNames); }, err));
    if (!window) return 1;
    listen(viewer);
    window->show();
    return application.exec();
  }
}
