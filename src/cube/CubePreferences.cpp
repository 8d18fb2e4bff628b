#include "CubePreferences.h"

namespace Tavi {
  namespace CubePreferences {
    QString writeThreadMode() {
      return "optimized";
    }

    int maximumSizeInGigabytes() {
      return 12;
    }

    bool overwriteAllowed() {
      return false;
    }
  }
}
