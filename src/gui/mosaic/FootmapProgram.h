#ifndef FootmapProgram_h
#define FootmapProgram_h

#include <QStringList>

namespace Tavi {
  class MosaicMainWindow;

  /**
   * The footprint mosaic program, footmap: the application object of the
   * interactive programs named "footmap" and one mosaic window titled
   * "footmap" that handles the command line (cubes, cube lists and one
   * ".mos" project). The program's main only calls run(); the window alone
   * is made by createWindow, which the tests call in their own process.
   */
  class FootmapProgram {
    public:
      //! A new window, not yet shown, that has handled these arguments; the caller owns it.
      static MosaicMainWindow *createWindow(const QStringList &arguments);
      //! The whole program: its application object, its window and its event loop.
      static int run(int argc, char **argv);

    private:
      FootmapProgram() = delete;
  };
}

#endif
