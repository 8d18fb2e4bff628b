#ifndef CenterKeyword_h
#define CenterKeyword_h

#include <QString>

namespace Tavi {
  class Pvl;
  class PvlGroup;

  /**
   * The centre keywords of the projections of this library (CenterLongitude,
   * CenterLatitude, CenterRingLongitude, CenterRingRadius). When the caller
   * allows defaults, a missing one is the middle of the Mapping group's
   * range of that coordinate, and it is written into the projection's
   * mapping group and into the label, so that a cube made from the label
   * records the centre it was made with.
   */
  class CenterKeyword {
    public:
      static double read(Pvl &label, PvlGroup &mapping, const QString &name,
                         const QString &minimumName, const QString &maximumName,
                         bool allowDefaults);
  };
}

#endif
