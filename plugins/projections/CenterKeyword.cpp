#include "CenterKeyword.h"

#include <cmath>

#include "IException.h"
#include "IString.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  double CenterKeyword::read(Pvl &label, PvlGroup &mapping, const QString &name,
                             const QString &minimumName, const QString &maximumName,
                             bool allowDefaults) {
    if (allowDefaults && !mapping.hasKeyword(name)) {
      const double middle =
          (toDouble(mapping[minimumName][0]) + toDouble(mapping[maximumName][0])) / 2.0;
      const PvlKeyword center(name, toString(middle, 14));
      mapping += center;
      label.findGroup("Mapping", Pvl::Traverse) += center;
    }
    const double center = toDouble(mapping[name][0]);
    // A centre that is no finite number passes every range check made of it,
    // and every point of the projection would then come out as NaN.
    if (!std::isfinite(center)) {
      throw IException(IException::UnclassifiedError,
                       "Projection failed. [" + name + "] of [" + toString(center, 14) +
                           "] is not valid",
                       TAVI_FILEINFO);
    }
    return center;
  }

  PvlGroup CenterKeyword::appended(PvlGroup group, const PvlGroup &mapping,
                                   std::initializer_list<const char *> names) {
    for (const char *name : names) {
      group += mapping[name];
    }
    return group;
  }
}
