#ifndef Sinusoidal_h
#define Sinusoidal_h

#include "EllipsoidArcs.h"
#include "TProjection.h"

namespace Tavi {
  class Pvl;

  /**
   * The sinusoidal equal-area projection: y is the meridian arc from the
   * equator and x the distance along the parallel from CenterLongitude, so
   * that every parallel keeps its true length. On a sphere these are the
   * plain formulas x = R cos(lat) (lon - lon0), y = R lat. The map ends half
   * a turn of longitude either side of the central meridian: every ground
   * point lies on it, longitudes taken the short way round from the centre,
   * and map points beyond that edge have no ground point.
   *
   * x grows to the east whatever the longitude direction.
   */
  class Sinusoidal : public TProjection {
    public:
      Sinusoidal(Pvl &label, bool allowDefaults = false);
      ~Sinusoidal() override;

      bool operator==(const Projection &proj) override;
      QString Name() const override;
      QString Version() const override;
      bool SetGround(double lat, double lon) override;
      bool SetCoordinate(double x, double y) override;
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override;
      PvlGroup Mapping() override;
      PvlGroup MappingLongitudes() override;

    private:
      //! Degrees east of the central meridian, the short way round.
      double eastwardOfCenter(double lon) const;

      double m_centerLongitude;
      EllipsoidArcs m_arcs;
  };
}

#endif
