#ifndef RingPlaneProjection_h
#define RingPlaneProjection_h

#include <string>

#include "Projection.h"

namespace Tavi {
  class Pvl;

  /**
   * The base of the projections of a planet's ring plane, the twin of
   * TProjection: its ground coordinates are a ring radius (metres from the
   * planet's centre) and a ring longitude (degrees) in the Mapping group's
   * direction and domain, and the universal form the rest of the library
   * exchanges is the ring radius with the counterclockwise ring longitude
   * from 0 to 360. Concrete ring projections derive from it and implement
   * SetGround and SetCoordinate.
   */
  class RingPlaneProjection : public Projection {
    public:
      enum RingLongitudeDirection {
        Clockwise = 0,
        CounterClockwise = 1
      };

      explicit RingPlaneProjection(Pvl &label);
      ~RingPlaneProjection() override;

      bool operator==(const Projection &proj) override;
      //! The current ring radius.
      double LocalRadius() const override;
      /**
       * The defaults take x to be the ring longitude and y the ring radius;
       * the inverse default takes the ring radius from x and the ring
       * longitude from y. Concrete projections override both.
       */
      bool SetGround(double ringRadius, double ringLongitude) override;
      bool SetCoordinate(double x, double y) override;
      //! A ring radius and a counterclockwise ring longitude in any domain.
      bool SetUniversalGround(double ringRadius, double ringLongitude) override;
      //! Pixels per degree of ring longitude at the true-scale radius; 1.0 without a world mapper.
      double Scale() const override;
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override;
      PvlGroup Mapping() override;
      void XYRangeCheck(double ringRadius, double ringLongitude) override;

      //! The ring radius at which the projection's scale is true; 0 unless a projection says.
      virtual double TrueScaleRingRadius() const;
      virtual PvlGroup MappingRingRadii();
      virtual PvlGroup MappingRingLongitudes();

      bool IsClockwise() const;
      bool IsCounterClockwise() const;
      bool Has180Domain() const;
      bool Has360Domain() const;
      double MinimumRingRadius() const;
      double MaximumRingRadius() const;
      double MinimumRingLongitude() const;
      double MaximumRingLongitude() const;
      double RingRadius() const;
      double RingLongitude() const;

      std::string RingLongitudeDirectionString() const;
      std::string RingLongitudeDomainString() const;

      double UniversalRingRadius() const;
      double UniversalRingLongitude() const;

      static double To180Domain(double ringLongitude);
      static double To360Domain(double ringLongitude);
      static double ToClockwise(double ringLongitude, int domain);
      static double ToCounterClockwise(double ringLongitude, int domain);

    protected:
      double m_ringRadius;
      double m_ringLongitude;
      RingLongitudeDirection m_ringLongitudeDirection;
      int m_ringLongitudeDomain;
      double m_minimumRingRadius;
      double m_maximumRingRadius;
      double m_minimumRingLongitude;
      double m_maximumRingLongitude;

    private:
      void readMappingGroup();
      void readRingRange();
  };
}

#endif
