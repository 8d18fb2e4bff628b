#ifndef CenterKeyword_h
#define CenterKeyword_h

#include <QString>

#include <initializer_list>

#include "PvlGroup.h"

namespace Tavi {
  class Pvl;

  /**
   * The centre keywords of the projections of this library (CenterLongitude,
   * CenterLatitude, CenterRingLongitude, CenterRingRadius). When the caller
   * allows defaults, a missing one is the middle of the Mapping group's
   * range of that coordinate, and it is written into the projection's
   * mapping group and into the label, so that a cube made from the label
   * records the centre it was made with. The projections write them after
   * the keywords of their bases.
   */
  class CenterKeyword {
    public:
      static double read(Pvl &label, PvlGroup &mapping, const QString &name,
                         const QString &minimumName, const QString &maximumName,
                         bool allowDefaults);

      //! The group with copies of the named keywords of the mapping group appended.
      static PvlGroup appended(PvlGroup group, const PvlGroup &mapping,
                               std::initializer_list<const char *> names);
  };
}

#endif
