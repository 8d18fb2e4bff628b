/*
 * Opens the X display and keeps its connection; a failed attempt leaves an earlier connection in
 * place.
 */
#include "GuiDisplay.h"

#include <X11/Xlib.h>

namespace Tavi {
  void *GuiDisplay::p_connection = nullptr;


  bool GuiDisplay::open() {
    Display *display = XOpenDisplay(nullptr);
    if (display) {
      p_connection = display;
    }
    return display != nullptr;
  }


  void *GuiDisplay::connection() {
    return p_connection;
  }
}
