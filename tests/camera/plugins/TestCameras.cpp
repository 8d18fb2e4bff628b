// Camera routines that exist only for the tests of the camera factory: one
// whose camera refuses to be made, and one that makes nothing.

#include "IException.h"

namespace Tavi {
  class Camera;
  class Cube;
}

extern "C" Tavi::Camera *RaisingCameraPlugin(Tavi::Cube &) {
  throw Tavi::IException(Tavi::IException::UserError, "The raising camera refuses every cube",
                         TAVI_FILEINFO);
}

extern "C" Tavi::Camera *NothingCameraPlugin(Tavi::Cube &) {
  return nullptr;
}
