#ifndef GuiDisplay_h
#define GuiDisplay_h

namespace Tavi {
  /**
   * The X display a window would open on. Kept apart from the widgets
   * because Xlib's header defines names (None, Bool, Status) that clash
   * with Qt's and Tavi's.
   */
  class GuiDisplay {
    public:
      //! Opens the display the environment names and leaves it open; false when it cannot.
      static bool open();
  };
}

#endif
