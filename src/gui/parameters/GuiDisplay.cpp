#include "GuiDisplay.h"

#include <X11/Xlib.h>

namespace Tavi {
  bool GuiDisplay::open() {
    return XOpenDisplay(nullptr) != nullptr;
  }
}
