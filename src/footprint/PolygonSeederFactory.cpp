/*
 * Turns a definition into a seeder by looking up its algorithm name in the plug-in registry and
 * calling the routine found there.
 */
#include "PolygonSeederFactory.h"

#include "IException.h"
#include "Plugin.h"
#include "PolygonSeeder.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  PolygonSeeder *PolygonSeederFactory::Create(Pvl &pvl) {
    using Creator = PolygonSeeder *(*)(Pvl &);
    const QString algorithm = pvl.findGroup("PolygonSeederAlgorithm", Pvl::Traverse)["Name"][0];
    // The cast checks nothing, so a listed routine must have exactly the signature of Creator.
    Creator creator =
        reinterpret_cast<Creator>(Plugin::freshRoutine("PolygonSeeder.plugin", algorithm));
    PolygonSeeder *seeder = creator(pvl);
    if (!seeder) {
      throw IException(IException::ProgrammerError,
                       "The plugin for polygon seeder [" + algorithm + "] made no seeder",
                       TAVI_FILEINFO);
    }
    return seeder;
  }
}
