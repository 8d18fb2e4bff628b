/*
 * Finds the plug-in routine for the operator name in the definition, calls it with the whole
 * definition, and returns the new operator or raises an error when the routine gives none.
 */
#include "InterestOperatorFactory.h"

#include "IException.h"
#include "InterestOperator.h"
#include "Plugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  InterestOperator *InterestOperatorFactory::Create(Pvl &definition) {
    const QString name = definition.findGroup("Operator", Pvl::Traverse)["Name"][0];

    using Creator = InterestOperator *(*)(Pvl &);
    // A plug-in's routine must have exactly this signature, for the cast cannot check it.
    const Creator create =
        reinterpret_cast<Creator>(Plugin::freshRoutine("InterestOperator.plugin", name));
    InterestOperator *interest = create(definition);
    if (!interest) {
      throw IException(IException::ProgrammerError,
                       "The plugin for interest operator [" + name + "] made no operator",
                       TAVI_FILEINFO);
    }
    return interest;
  }
}
