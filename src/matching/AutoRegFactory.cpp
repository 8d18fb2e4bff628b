/*
 * Turns the algorithm name in a template into a registrar, by resolving a plugin routine at run
 * time and handing it the same template.
 */
#include "AutoRegFactory.h"

#include "AutoReg.h"
#include "IException.h"
#include "Plugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  AutoReg *AutoRegFactory::Create(Pvl &templatePvl) {
    const QString algorithm = templatePvl.findGroup("Algorithm", Pvl::Traverse)["Name"][0];

    using Creator = AutoReg *(*)(Pvl &);
    // The compiler cannot check this cast: the plugin's routine must have exactly this signature.
    const Creator create =
        reinterpret_cast<Creator>(Plugin::freshRoutine("AutoReg.plugin", algorithm));
    AutoReg *registrar = create(templatePvl);
    if (!registrar) {
      throw IException(IException::ProgrammerError,
                       "The plugin for registration algorithm [" + algorithm +
                           "] made no registrar",
                       TAVI_FILEINFO);
    }
    return registrar;
  }
}
