#include "Plugin.h"

#include <QLibrary>

#include "IException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    const char *const currentFolder = "./";
    const char *const installationFolder = "$TAVIROOT/lib/";

    QList<FileName> searchPlaces(const QString &name) {
      QList<FileName> places;
      if (Plugin::searchesCurrentFolder()) {
        places << FileName(currentFolder + name);
      }
      places << FileName(installationFolder + name);
      return places;
    }
  }


  Plugin::Plugin() {
  }


  Plugin::~Plugin() {
  }


  QFunctionPointer Plugin::GetPlugin(const QString &key) {
    const PvlGroup &model = findGroup(key);
    const QString library = model["Library"][0];
    const QString routine = model["Routine"][0];

    // The first place whose library loads is used; failing all, the last
    // one is kept so that the message names the file Qt tried last.
    QList<FileName> places = searchPlaces(library);
    QLibrary lib;
    for (int index = 0; index < places.size(); index++) {
      lib.setFileName(places[index].expanded());
      if (lib.load() || index == places.size() - 1) {
        break;
      }
    }

    QFunctionPointer creator = lib.resolve(routine.toLatin1().constData());
    if (!creator) {
      throw IException(IException::UnclassifiedError,
                       "Unable to find plugin [" + routine + "] in shared library [" +
                       lib.fileName() + "]", TAVI_FILEINFO);
    }
    // Loaded libraries stay loaded for the rest of the process: the
    // routines handed out point into them.
    return creator;
  }


  bool Plugin::searchesCurrentFolder() {
    Preference &preferences = Preference::Preferences();
    if (!preferences.hasGroup("Plugins")) {
      return false;
    }
    PvlGroup &plugins = preferences.findGroup("Plugins");
    return plugins.hasKeyword("SearchCurrentFolder") &&
           plugins["SearchCurrentFolder"][0].toUpper() == "ON";
  }


  QList<FileName> Plugin::registryFiles(const QString &registryName) {
    QList<FileName> existing;
    for (const FileName &place : searchPlaces(registryName)) {
      if (place.fileExists()) {
        existing << place;
      }
    }
    return existing;
  }


  QFunctionPointer Plugin::freshRoutine(const QString &registryName, const QString &key) {
    const QList<FileName> files = registryFiles(registryName);
    const FileName file =
        files.isEmpty() ? FileName(installationFolder + registryName) : files.first();
    Plugin registry;
    registry.read(file.expanded());
    return registry.GetPlugin(key);
  }
}
