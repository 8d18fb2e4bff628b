#ifndef CubeViewerProgram_h
#define CubeViewerProgram_h

#include <QStringList>

namespace Tavi {
  class SocketThread;
  class ViewportMainWindow;

  /**
   * The cube viewer program, cubescope: the application object of the
   * interactive programs named "cubescope", and a viewer window titled
   * "cubescope" with the file tool and then the viewer's tool set (the
   * window's own track tool serves), which opens each cube named on the
   * command line. It is the program that "View cube", the measuring
   * widgets' saved chips and the match tool start. The program's main only
   * calls run(); the window alone is made by createWindow, which the tests
   * call in the test's own process.
   *
   * Each cube is opened by a queued call of the workspace, as the file
   * tool opens one: an error reaches the application object, which shows it
   * in its "Error" box, and the other cubes still open. GUI thread only.
   *
   * One viewer per user: a start that finds this user's viewer listening on
   * its socket hands it the cubes and a raise request and ends; otherwise it
   * shows its own window and listens for later starts.
   */
  class CubeViewerProgram {
    public:
      //! A new viewer window, not yet shown, that opens the cubes in order; the caller owns it.
      static ViewportMainWindow *createWindow(const QStringList &cubeNames);
      /**
       * Starts the listener through which later starts hand the window their
       * cubes and raise it. The window owns it: when the window goes, the
       * listener is stopped, waited for and its socket file removed.
       */
      static SocketThread *listen(ViewportMainWindow *window);
      /**
       * Sends the cubes (relative names made absolute, since the running
       * viewer has a folder of its own) and a raise request to the viewer
       * listening on this user's socket. False when no viewer of this user
       * listens there: a socket file of another user is never written to,
       * and one of this user's that nothing listens on is removed.
       */
      static bool passToRunningViewer(const QStringList &cubeNames);
      //! The whole program: its application object, its window and its event loop.
      static int run(int argc, char **argv);

    private:
      CubeViewerProgram() = delete;
  };
}

#endif
