#ifndef PteditProgram_h
#define PteditProgram_h

#include <QStringList>

namespace Tavi {
  class MainWindow;

  /**
   * The control point editor program, ptedit: the application object of
   * the interactive programs named "ptedit" and one settings-aware main
   * window titled "ptedit" around a self-contained workspace, whose tool set
   * holds the point editor, its file tool and navigator beside the viewer's
   * tools. The program's main only calls run(); the window alone is made by
   * createWindow, which the tests call in their own process.
   */
  class PteditProgram {
    public:
      /**
       * A new window, not yet shown; the caller owns it. Given a cube list
       * and a network it opens them from the event loop, as the file tool's
       * open does once they are chosen: a failure is shown in the file
       * tool's box and the window stays.
       */
      static MainWindow *createWindow(const QStringList &arguments);
      //! The whole program: its door, its application object, its window and its event loop.
      static int run(int argc, char **argv);

    private:
      PteditProgram() = delete;
  };
}

#endif
