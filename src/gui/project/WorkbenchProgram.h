#ifndef WorkbenchProgram_h
#define WorkbenchProgram_h

namespace Tavi {
  class WorkbenchMainWindow;

  /**
   * The project program, workbench: the application object of the
   * interactive programs named "workbench" and one WorkbenchMainWindow. A
   * start with one argument opens that project folder from the event loop,
   * as the directory's open project work order does for the program's
   * command line. The program's main only calls run(); the window alone is
   * made by createWindow, which the tests call in their own process.
   */
  class WorkbenchProgram {
    public:
      //! A new window, not yet shown; the caller owns it.
      static WorkbenchMainWindow *createWindow();
      //! The whole program: its door, its application object, its window and its event loop.
      static int run(int argc, char **argv);

    private:
      WorkbenchProgram() = delete;
  };
}

#endif
