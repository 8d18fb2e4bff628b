#include "PteditProgram.h"

#include <memory>

#include <QCoreApplication>
#include <QEvent>

#include "MainWindow.h"
#include "ProgramDoor.h"
#include "PteditFileTool.h"
#include "Tool.h"
#include "Workspace.h"

namespace Tavi {
  namespace {
    const char *const ProgramName = "ptedit";

    const char *const Usage =
        "Usage: ptedit [CUBELIST NETWORK]\n"
        "The control point editor: shows the cubes of a cube list with the points of a control\n"
        "network drawn on them, and edits one point at a time in the Ptedit Tool window (its\n"
        "measures side by side, registration, ground and radius sources), with a navigator\n"
        "that lists and filters the points and cubes, beside the viewer's tools.\n"
        "\n"
        "  CUBELIST    a file naming one cube a line (all of one target)\n"
        "  NETWORK     the control network to edit (binary or PVL)\n"
        "  -h, --help  print this text and end\n"
        "\n"
        "With no arguments, File > Open control network and cube list opens them.\n"
        "Needs TAVIROOT (the folder Tavi is installed in) and an X display (DISPLAY).\n"
        "Settings: $HOME/.Tavi/ptedit/\n";

    /**
     * Keeps the window open while the user still wants what closing would
     * lose: a network with unsaved changes, or a cube edited and not saved.
     * A close the user agrees to ends the program, as File > Exit does: the
     * point editor's window, its measure table and the navigator are windows
     * of their own, which would otherwise stay on screen and keep it running.
     * Once the program quits (File > Exit has asked already) it lets the
     * window go.
     */
    class CloseGuard : public QObject {
      public:
        CloseGuard(QWidget *window, Workspace *workspace, PteditFileTool *fileTool)
            : QObject(window), m_workspace(workspace), m_fileTool(fileTool), m_quitting(false) {
          window->installEventFilter(this);
          connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                  [this] { m_quitting = true; });
        }

        bool eventFilter(QObject *watched, QEvent *event) override {
          if (event->type() != QEvent::Close || m_quitting) {
            return QObject::eventFilter(watched, event);
          }
          if (m_fileTool->mayLeaveNetwork() && m_workspace->confirmClose()) {
            QCoreApplication::quit();
            return false;
          }
          event->ignore();
          return true;
        }

      private:
        Workspace *m_workspace;
        PteditFileTool *m_fileTool;
        bool m_quitting;
    };

    PteditFileTool *fileToolOf(Workspace *workspace) {
      const ToolList &tools = *workspace->toolList();
      for (int i = 0; i < tools.count(); i++) {
        if (PteditFileTool *fileTool = qobject_cast<PteditFileTool *>(tools[i])) return fileTool;
      }
      return nullptr;
    }
  }


  MainWindow *PteditProgram::createWindow(const QStringList &arguments) {
    // The window's settings and the tools' are kept under the program's name.
    QCoreApplication::setApplicationName(ProgramName);
    std::unique_ptr<MainWindow> window(new MainWindow(ProgramName));
    window->setObjectName("MainWindow");
    Workspace *workspace = new Workspace(true, window.get());
    window->setCentralWidget(workspace);
    window->readSettings(QSize(1000, 760));
    PteditFileTool *fileTool = fileToolOf(workspace);
    new CloseGuard(window.get(), workspace, fileTool);

    if (arguments.size() == 2) {
      const QString listFile = arguments[0];
      const QString netFile = arguments[1];
      QMetaObject::invokeMethod(
          fileTool, [fileTool, listFile, netFile] { fileTool->openFiles(listFile, netFile); },
          Qt::QueuedConnection);
    }
    return window.release();
  }


  int PteditProgram::run(int argc, char **argv) {
    return ProgramDoor(ProgramName, Usage, {0, 2}).run(argc, argv, createWindow);
  }
}
