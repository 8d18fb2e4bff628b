#include "CenterKeyword.h"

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
    return toDouble(mapping[name][0]);
  }

  PvlGroup CenterKeyword::appended(PvlGroup group, const PvlGroup &mapping,
                                   std::initializer_list<const char *> names) {
    for (const char *name : names) {
      group += mapping[name];
    }
    return group;
  }
}
