#ifndef Latitude_h
#define Latitude_h

#include <memory>

#include "Angle.h"

namespace Tavi {
  class Distance;
  class PvlGroup;

  /**
   * A latitude on a target body. It always holds the planetocentric
   * latitude; given the body's equatorial and polar radii it converts to and
   * from the planetographic latitude. Unless told to permit them, it refuses
   * planetocentric values beyond the poles.
   *
   * Values that come from a cube's Mapping group take the radii and the
   * latitude type from that group, asking the map-projection layer for the
   * radii of the named target when the group lacks them.
   */
  class Latitude : public Angle {
    public:
      //! How a latitude value given to a constructor is to be read. Any int may be handed
      //! in (and is refused when unknown), hence the fixed underlying type.
      enum CoordinateType : int {
        Planetocentric = 0,
        Planetographic = 1
      };

      //! Whether latitudes past the poles are refused.
      enum ErrorChecking {
        RejectPastPole = 0,
        PermitPastPole = 1
      };

      Latitude();
      Latitude(double latitude, Angle::Units latitudeUnits,
               ErrorChecking errors = RejectPastPole);
      Latitude(Angle latitude, ErrorChecking errors = RejectPastPole);
      Latitude(double latitude, Distance equatorialRadius, Distance polarRadius,
               CoordinateType latType = Planetocentric,
               Angle::Units latitudeUnits = Angle::Radians,
               ErrorChecking errors = RejectPastPole);
      Latitude(double latitude, PvlGroup mapping, Angle::Units latitudeUnits,
               ErrorChecking errors = RejectPastPole);
      Latitude(Angle latitude, PvlGroup mapping, ErrorChecking errors = RejectPastPole);
      Latitude(const Latitude &other);
      ~Latitude() override;

      Latitude &operator=(const Latitude &other);

      double planetocentric(Angle::Units units = Angle::Radians) const;
      void setPlanetocentric(double latitude, Angle::Units units = Angle::Radians);

      double planetographic(Angle::Units units = Angle::Radians) const;
      void setPlanetographic(double latitude, Angle::Units units = Angle::Radians);

      /**
       * Stores a planetocentric value, refusing one past a pole unless the
       * latitude permits that. It takes the value by copy on purpose: it
       * does not replace Angle's setter, so storing through Angle (as
       * Angle's assignment does) is not range checked.
       */
      virtual void setAngle(double angle, const Angle::Units &units);

      bool inRange(Latitude min, Latitude max) const;

      //! A new latitude moved by the angle in the given sense, with the given radii.
      Latitude add(Angle angleToAdd, Distance equatorialRadius, Distance polarRadius,
                   CoordinateType latType) const;
      //! A new latitude moved by the angle, with radii and sense from a Mapping group.
      Latitude add(Angle angleToAdd, PvlGroup mapping) const;

    private:
      void setRadii(const Distance &equatorialRadius, const Distance &polarRadius);
      bool hasRadii() const;
      bool hasUsableRadii() const;
      void setFromMapping(double latitude, const Angle::Units &units, const PvlGroup &mapping);

      std::unique_ptr<Distance> m_equatorialRadius;
      std::unique_ptr<Distance> m_polarRadius;
      ErrorChecking m_errors;
  };
}

#endif
