/*
 * Resolves a model definition to a creating routine: name picks the model from the Algorithm
 * group, and routine looks that name up in the family's registry. The factories then call the
 * routine and pass its result through made, which ends in madeNothing when the pointer is null.
 */
#include "PhotometricAlgorithm.h"

#include "IException.h"
#include "Plugin.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"

namespace Tavi {
  namespace PhotometricAlgorithm {
    PvlGroup &group(Pvl &pvl, const QString &objectName) {
      return pvl.findObject(objectName).findGroup("Algorithm", Pvl::Traverse);
    }


    QString name(Pvl &pvl, const QString &objectName, const QString &nameKeyword) {
      const PvlGroup &algorithm = group(pvl, objectName);
      if (algorithm.hasKeyword(nameKeyword)) {
        return algorithm[nameKeyword][0];
      }
      if (algorithm.hasKeyword("Name")) {
        return algorithm["Name"][0];
      }
      throw IException(IException::UserError,
                       "Keyword [Name] or keyword [" + nameKeyword +
                           "] must exist in [Group = Algorithm]",
                       TAVI_FILEINFO);
    }


    QFunctionPointer routine(const QString &registryName, const QString &algorithm) {
      return Plugin::freshRoutine(registryName, algorithm);
    }


    // Kept out of the header's template so that code including the header does not need the
    // exception class.
    void madeNothing(const char *family, const QString &algorithm) {
      throw IException(IException::ProgrammerError,
                       QString("The plugin for ") + family + " model [" + algorithm +
                           "] made no model",
                       TAVI_FILEINFO);
    }
  }
}
