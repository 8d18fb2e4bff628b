#ifndef CubePreferences_h
#define CubePreferences_h

#include <QString>

namespace Tavi {
  /**
   * The user preferences that steer cube files, read in one place so that the
   * cube classes do not each know where and how the preference store keeps them.
   */
  namespace CubePreferences {
    //! Performance/CubeWriteThread, lower-cased: "optimized", "always" or anything else (off).
    QString writeThreadMode();

    //! CubeCustomization/MaximumSize: the largest cube that may be created, in whole gigabytes.
    int maximumSizeInGigabytes();

    //! CubeCustomization/Overwrite equals "ALLOW" in any letter case.
    bool overwriteAllowed();
  }
}

#endif
