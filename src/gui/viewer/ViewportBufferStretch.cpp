/*
 * Adds only empty bodies, as this queue marker carries no data.
 */
#include "ViewportBufferStretch.h"

namespace Tavi {
  ViewportBufferStretch::ViewportBufferStretch() {
  }


  ViewportBufferStretch::~ViewportBufferStretch() {
  }
}
