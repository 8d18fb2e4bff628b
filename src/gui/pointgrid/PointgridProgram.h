#ifndef PointgridProgram_h
#define PointgridProgram_h

#include <QStringList>

namespace Tavi {
  class PointgridMainWindow;

  /**
   * The control network table editor program, pointgrid: the application
   * object of the interactive programs named "pointgrid" and one
   * PointgridMainWindow, which opens the network and the cube list named on
   * the command line. The program's main only calls run(); the window alone
   * is made by createWindow, which the tests call in their own process.
   */
  class PointgridProgram {
    public:
      /**
       * A new window, not yet shown, that has opened the network and the
       * cube list of the arguments (none, a network, or a network and its
       * list); a failure is shown in its box and the window stays. The
       * caller owns it.
       */
      static PointgridMainWindow *createWindow(const QStringList &arguments);
      //! The whole program: its door, its application object, its window and its event loop.
      static int run(int argc, char **argv);

    private:
      PointgridProgram() = delete;
  };
}

#endif
