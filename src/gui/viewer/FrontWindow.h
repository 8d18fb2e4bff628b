#ifndef FrontWindow_h
#define FrontWindow_h

class QWidget;

namespace Tavi {
  /**
   * Brings a window the user asks for to the front, as the viewer does when
   * a second start hands it cubes and as the tools do when they show their
   * windows again. show() and raise() alone leave a minimised window
   * minimised: the user sees nothing, and a message box it then opens is
   * invisible yet holds the keyboard. The window comes back in the state it
   * had before it was minimised (maximised stays maximised) and takes the
   * keyboard. GUI thread only.
   */
  class FrontWindow {
    public:
      static void show(QWidget *window);

    private:
      FrontWindow() = delete;
  };
}

#endif
