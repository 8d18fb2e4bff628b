#ifndef Planar_h
#define Planar_h

#include "RingPlaneProjection.h"

namespace Tavi {
  class Pvl;

  /**
   * The ring plane drawn as it lies: a point at ring radius r and ring
   * longitude L goes to x = r cos(L - L0), y = r sin(L - L0), L0 being
   * CenterRingLongitude, with the angle counted counterclockwise whatever
   * the ring longitude direction (so the map looks the same in both). The
   * map is true to scale everywhere; CenterRingRadius is the radius at which
   * a degree of ring longitude is measured for the scale.
   */
  class Planar : public RingPlaneProjection {
    public:
      Planar(Pvl &label, bool allowDefaults = false);
      ~Planar() override;

      bool operator==(const Projection &proj) override;
      QString Name() const override;
      QString Version() const override;
      double TrueScaleRingRadius() const override;
      bool SetGround(double ringRadius, double ringLongitude) override;
      bool SetCoordinate(double x, double y) override;
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override;
      PvlGroup Mapping() override;
      PvlGroup MappingRingRadii() override;
      PvlGroup MappingRingLongitudes() override;

    private:
      void readCenter(Pvl &label, bool allowDefaults);
      //! The counterclockwise angle from the centre ring longitude, in degrees.
      double counterclockwiseFromCenter(double ringLongitude) const;

      double m_centerRingLongitude;
      double m_centerRingRadius;
  };
}

#endif
