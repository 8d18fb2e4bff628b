#include "Preference.h"

#include <QDir>
#include <QThreadPool>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "FileName.h"
#include "IException.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  Preference *Preference::p_preference = nullptr;
  bool Preference::p_unitTest = false;

  namespace {
    const char *const systemPreferenceFile = "$TAVIROOT/TaviPreferences";
    const char *const userPreferenceFolder = "$HOME/.Tavi";
    const char *const userPreferenceFile = "$HOME/.Tavi/TaviPreferences";
    const char *const testPreferenceFile = "$TAVIROOT/src/base/objs/Preference/TestPreferences";

    // Held while the store is made and its start-up files load. It is
    // recursive because loading expands "$" names, which look the store up
    // again on the same thread and must find it partly loaded.
    std::recursive_mutex storeMutex;

    // The store once its start-up files are read, for the lock-free path of
    // other threads; null while it is still loading.
    std::atomic<Preference *> completeStore(nullptr);
  }


  Preference &Preference::Preferences(bool unitTest) {
    Preference *complete = completeStore.load(std::memory_order_acquire);
    if (complete && !unitTest) {
      return *complete;
    }

    std::lock_guard<std::recursive_mutex> lock(storeMutex);
    if (!p_preference) {
      p_unitTest = unitTest;
      p_preference = new Preference;
      // A failed start-up file leaves the store published as far as it
      // loaded; later calls return it without trying again.
      struct Publish {
        ~Publish() {
          completeStore.store(p_preference, std::memory_order_release);
        }
      } publishWhenDone;
      p_preference->loadStartupFiles(unitTest);
    }
    else if (unitTest) {
      p_unitTest = true;
      p_preference->clear();
      p_preference->Load(testPreferenceFile);
    }
    return *p_preference;
  }


  void Preference::Load(const QString &file) {
    FileName preferenceFile(file);
    if (!preferenceFile.fileExists()) {
      throw IException(IException::UserError,
                       "The preference file " + file + " was not found or does not exist",
                       TAVI_FILEINFO);
    }

    Pvl loaded;
    loaded.read(preferenceFile.expanded());
    // Only top-level groups take part: keywords and objects at the top
    // level of a preference file never reach the store.
    for (int index = 0; index < loaded.groups(); index++) {
      mergeGroup(loaded.group(index));
    }

    applyGlobalThreads();
  }


  void Preference::Shutdown() {
    std::lock_guard<std::recursive_mutex> lock(storeMutex);
    completeStore.store(nullptr, std::memory_order_release);
    delete p_preference;
    p_preference = nullptr;
  }


  Preference::Preference() {
    static std::once_flag registerShutdown;
    std::call_once(registerShutdown, [] { std::atexit(Preference::Shutdown); });
  }


  Preference::~Preference() {
  }


  void Preference::loadStartupFiles(bool unitTest) {
    if (!FileName(userPreferenceFolder).fileExists()) {
      // A folder that cannot be made only means there is no user file to read.
      QDir().mkdir(FileName(userPreferenceFolder).expanded());
    }

    if (unitTest) {
      Load(testPreferenceFile);
      return;
    }

    Load(systemPreferenceFile);
    if (FileName(userPreferenceFile).fileExists()) {
      Load(userPreferenceFile);
    }
  }


  /**
   * A group new to the store is added whole, comments included. In a group
   * the store has, each keyword of the new group replaces every keyword of
   * its name and moves to the end; the store's other keywords stay put.
   */
  void Preference::mergeGroup(const PvlGroup &group) {
    if (!hasGroup(group.name())) {
      addGroup(group);
      return;
    }

    PvlGroup &stored = findGroup(group.name());
    for (int index = 0; index < group.keywords(); index++) {
      const PvlKeyword &keyword = group[index];
      while (stored.hasKeyword(keyword.name())) {
        stored.deleteKeyword(keyword.name());
      }
      stored.addKeyword(keyword, PvlContainer::Append);
    }
  }


  /**
   * Performance/GlobalThreads sizes Qt's global thread pool: "optimized"
   * keeps Qt's own choice (one thread per core), a positive number sets it,
   * anything else is ignored.
   */
  void Preference::applyGlobalThreads() {
    if (!hasGroup("Performance")) {
      return;
    }
    PvlGroup &performance = findGroup("Performance");
    if (!performance.hasKeyword("GlobalThreads")) {
      return;
    }

    QString threads = performance["GlobalThreads"][0].toLower();
    if (threads == "optimized") {
      return;
    }
    int count = threads.toInt();
    if (count > 0) {
      QThreadPool::globalInstance()->setMaxThreadCount(count);
    }
  }
}
