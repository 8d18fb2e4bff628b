#ifndef Preference_h
#define Preference_h

#include <QString>

#include "Pvl.h"

namespace Tavi {
  /**
   * The process-wide preference store: one label built on first use from the
   * installation's system preference file and then the user's own, merged
   * group by group, so a later file overrides an earlier one keyword by
   * keyword. Every component that has a setting reads its group from here.
   *
   * The store is published before its first file is read, so names expanded
   * while it loads see it as far as it is loaded. Other threads asking for
   * it during that first load wait until it is complete.
   */
  class Preference : public Pvl {
    public:
      //! The store, made and loaded on first use; unitTest loads the test preference file instead.
      static Preference &Preferences(bool unitTest = false);

      //! Merges one preference file into the store and applies the thread-pool setting.
      void Load(const QString &file);

      static void Shutdown();

    private:
      Preference();
      ~Preference();

      void loadStartupFiles(bool unitTest);
      void mergeGroup(const PvlGroup &group);
      void applyGlobalThreads();

      static Preference *p_preference;
      static bool p_unitTest;
  };
}

#endif
