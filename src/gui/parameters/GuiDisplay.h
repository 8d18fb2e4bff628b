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
      //! Opens the display the environment names and keeps it open; false when it cannot.
      static bool open();
      //! The connection the last successful open made (an Xlib Display), or null.
      static void *connection();

    private:
      //! Kept for the rest of the process, as the check leaves it open.
      static void *p_connection;
  };
}

#endif
