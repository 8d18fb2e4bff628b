#ifndef PreferenceSetting_h
#define PreferenceSetting_h

#include <QString>

#include "Preference.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace Testing {
    //! Sets one preference of the running process, adding its group when it is missing.
    inline void setPreference(const QString &group, const QString &keyword, const QString &value) {
      Preference &preferences = Preference::Preferences();
      if (!preferences.hasGroup(group)) {
        preferences.addGroup(PvlGroup(group));
      }
      preferences.findGroup(group).addKeyword(PvlKeyword(keyword, value), PvlContainer::Replace);
    }

    //! Lets plug-in libraries and registry files be found in the current folder, or not.
    inline void allowCurrentFolder(bool allowed) {
      Preference &preferences = Preference::Preferences();
      if (preferences.hasGroup("Plugins")) {
        preferences.deleteGroup("Plugins");
      }
      if (allowed) {
        setPreference("Plugins", "SearchCurrentFolder", "On");
      }
    }
  }
}

#endif
