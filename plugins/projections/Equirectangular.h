#ifndef Equirectangular_h
#define Equirectangular_h

#include "EllipsoidArcs.h"
#include "TProjection.h"

namespace Tavi {
  class Pvl;

  /**
   * The equidistant cylindrical projection: distances along every meridian
   * are true (y is the meridian arc from the equator) and distances along
   * the standard parallel CenterLatitude are true (x is the longitude from
   * CenterLongitude times that parallel's radius). On a sphere these are
   * the plain formulas x = R cos(lat1) (lon - lon0), y = R lat.
   *
   * x grows to the east whatever the longitude direction, so that a map
   * shows the same ground in the same place in every convention.
   */
  class Equirectangular : public TProjection {
    public:
      Equirectangular(Pvl &label, bool allowDefaults = false);
      ~Equirectangular() override;

      bool operator==(const Projection &proj) override;
      QString Name() const override;
      QString Version() const override;
      double TrueScaleLatitude() const override;
      bool IsEquatorialCylindrical() override;
      bool SetGround(double lat, double lon) override;
      bool SetCoordinate(double x, double y) override;
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override;
      PvlGroup Mapping() override;
      PvlGroup MappingLatitudes() override;
      PvlGroup MappingLongitudes() override;

    private:
      void readCenter(Pvl &label, bool allowDefaults);

      double m_centerLongitude;
      double m_centerLatitude;
      EllipsoidArcs m_arcs;
      //! Metres of x per radian of longitude: the standard parallel's radius.
      double m_parallelRadius;
  };
}

#endif
