#ifndef TProjection_h
#define TProjection_h

#include <QString>

namespace Tavi {
  class Pvl;
  class PvlGroup;

  /**
   * The base of the map projections of a triaxial target body. For now it
   * holds the lookup of a target's radii by name, which Mapping groups that
   * name their target but not its radii depend on.
   */
  class TProjection {
    public:
      /**
       * A Mapping group holding TargetName and the target's EquatorialRadius
       * and PolarRadius in meters, read from the base data area's newest
       * planetary constants kernel. Results are kept for the life of the
       * process, one per target name as written.
       */
      static PvlGroup TargetRadii(QString target);

      /**
       * Completes a Mapping group with the radii of the target named in the
       * label's Instrument group, unless it already holds both radii; the
       * group is changed in place and a copy of it is returned.
       */
      static PvlGroup TargetRadii(Pvl &cubeLab, PvlGroup &mapGroup);
  };
}

#endif
