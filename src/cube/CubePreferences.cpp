#include "CubePreferences.h"

#include "IString.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    //! The first value of a preference, or the fallback when the group or keyword is absent.
    QString preferenceValue(const QString &group, const QString &keyword,
                            const QString &fallback) {
      const Preference &preferences = Preference::Preferences();
      if (!preferences.hasGroup(group)) {
        return fallback;
      }
      const PvlGroup &settings = preferences.findGroup(group);
      if (!settings.hasKeyword(keyword) || settings[keyword].size() == 0) {
        return fallback;
      }
      return settings[keyword][0];
    }
  }

  namespace CubePreferences {
    // The fallbacks are the values of the installed preference file.
    QString writeThreadMode() {
      return preferenceValue("Performance", "CubeWriteThread", "Optimized").toLower();
    }

    int maximumSizeInGigabytes() {
      return toInt(preferenceValue("CubeCustomization", "MaximumSize", "12"));
    }

    // Without a stated permission an existing cube is never replaced.
    bool overwriteAllowed() {
      return preferenceValue("CubeCustomization", "Overwrite", "Error").toUpper() == "ALLOW";
    }
  }
}
