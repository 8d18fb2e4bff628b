#ifndef Longitude_h
#define Longitude_h

#include <QList>
#include <QPair>

#include "Angle.h"

namespace Tavi {
  class PvlGroup;

  /**
   * A longitude on a target body. It always holds the positive-east value;
   * it converts to and from positive-west values, brings values into the
   * 0 to 360 or the -180 to 180 degree domain, splits a range into ranges
   * inside 0 to 360 degrees, and tests whether it lies in a range, counting
   * 0 and 360 degrees as one meridian.
   *
   * The domain is an attribute only: it decides how positive-west values
   * are converted, and no value is moved into it unless asked for.
   */
  class Longitude : public Angle {
    public:
      //! How a longitude value given to a constructor is to be read. Any int may be handed
      //! in (and is refused when unknown), hence the fixed underlying type.
      enum Direction : int {
        PositiveEast = 0,
        PositiveWest = 1
      };

      enum Domain {
        Domain0To360 = 0,
        DomainPlusMinus180 = 1
      };

      Longitude();
      Longitude(double longitude, Angle::Units longitudeUnits,
                Direction lonDir = PositiveEast, Domain lonDomain = Domain0To360);
      Longitude(Angle longitude, Direction lonDir = PositiveEast,
                Domain lonDomain = Domain0To360);
      //! Reads the value by the Mapping group's LongitudeDomain and LongitudeDirection.
      Longitude(double longitude, PvlGroup mapping, Angle::Units longitudeUnits);
      Longitude(const Longitude &other);
      ~Longitude() override;

      Longitude &operator=(const Longitude &other);

      double positiveEast(Angle::Units units = Angle::Radians) const;
      void setPositiveEast(double longitude, Angle::Units units = Angle::Radians);
      double positiveWest(Angle::Units units = Angle::Radians) const;
      void setPositiveWest(double longitude, Angle::Units units = Angle::Radians);

      Longitude force360Domain() const;
      Longitude force180Domain() const;

      bool inRange(Longitude min, Longitude max) const;

      /**
       * The ranges inside 0 to 360 degrees that together cover the range
       * from start to end; start must be less than end, so a range across
       * the seam is given as -10 to 10 or 350 to 370.
       */
      static QList<QPair<Longitude, Longitude> > to360Range(Longitude startLon,
                                                             Longitude endLon);

    private:
      void setByDirection(double longitude, Angle::Units units, Direction lonDir);
      double switchEastWest(double longitude, Angle::Units units) const;

      Domain m_currentDomain;
  };
}

#endif
