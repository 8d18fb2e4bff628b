#ifndef TProjection_h
#define TProjection_h

#include <QString>

#include "Projection.h"

namespace Tavi {
  class Pvl;
  class PvlGroup;

  /**
   * The base of the map projections of a body modelled as an ellipsoid of
   * revolution. Concrete projections derive from it and implement their
   * forward formulas in SetGround and their inverse formulas in
   * SetCoordinate; this class gives them the body's radii (from the Mapping
   * group, or looked up by target name), the conventions of the Mapping
   * group (latitude type, longitude direction and domain) with the
   * conversions between them, the optional ground range, the current ground
   * point, the universal ground form that the rest of the library exchanges
   * (planetocentric latitude, positive-east longitude from 0 to 360), the
   * ellipsoid quantities their formulas need, and the writers of the Mapping
   * group.
   *
   * Latitudes and longitudes are in degrees, radii and x/y in metres.
   */
  class TProjection : public Projection {
    public:
      enum LatitudeType {
        Planetocentric = 0,
        Planetographic = 1
      };

      enum LongitudeDirection {
        PositiveEast = 0,
        PositiveWest = 1
      };

      explicit TProjection(Pvl &label);
      ~TProjection() override;

      bool operator==(const Projection &proj) override;
      double LocalRadius() const override;
      bool IsEquatorialCylindrical() override;
      /**
       * The defaults take x to be the longitude and y the latitude; the
       * inverse default takes the latitude from x and the longitude from y,
       * so the two do not undo each other. Concrete projections override
       * both, and nothing in the library uses these defaults.
       */
      bool SetGround(double lat, double lon) override;
      bool SetCoordinate(double x, double y) override;
      //! Planetocentric latitude and positive-east longitude in any domain.
      bool SetUniversalGround(double lat, double lon) override;
      /**
       * Pixels per radian: the local radius at the true-scale latitude over
       * the world mapper's resolution, with no conversion to degrees (unlike
       * the Scale keyword and the ring-plane scale, which are per degree).
       * 1.0 without a world mapper.
       */
      double Scale() const override;
      bool XYRange(double &minX, double &maxX, double &minY, double &maxY) override;
      PvlGroup Mapping() override;
      void XYRangeCheck(double lat, double lon) override;

      //! The latitude at which the projection's scale is true; 0 unless a projection says.
      virtual double TrueScaleLatitude() const;
      virtual PvlGroup MappingLatitudes();
      virtual PvlGroup MappingLongitudes();

      double EquatorialRadius() const;
      double PolarRadius() const;
      double Eccentricity() const;
      bool IsPlanetocentric() const;
      bool IsPlanetographic() const;
      bool IsPositiveEast() const;
      bool IsPositiveWest() const;
      bool Has180Domain() const;
      bool Has360Domain() const;
      double MinimumLatitude() const;
      double MaximumLatitude() const;
      double MinimumLongitude() const;
      double MaximumLongitude() const;
      //! The current point in the projection's own conventions.
      double Latitude() const;
      double Longitude() const;

      QString LatitudeTypeString() const;
      QString LongitudeDirectionString() const;
      QString LongitudeDomainString() const;

      double UniversalLatitude() const;
      double UniversalLongitude() const;

      //! Metres at a latitude of the projection's own type.
      double LocalRadius(double lat) const;

      double ToPlanetocentric(double lat) const;
      double ToPlanetographic(double lat) const;
      static double ToPlanetocentric(double lat, double eRadius, double pRadius);
      static double ToPlanetographic(double lat, double eRadius, double pRadius);
      static double To180Domain(double lon);
      static double To360Domain(double lon);
      static double ToPositiveEast(double lon, int domain);
      static double ToPositiveWest(double lon, int domain);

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

    protected:
      /**
       * The x/y range found by searching along the edges of the ground range
       * (ProjectionRangeSearch), for projections whose extremes can lie
       * anywhere on those edges; concrete projections call it from XYRange.
       * The range fields keep the extremes found even when it reports false.
       */
      bool xyRangeOblique(double &minX, double &maxX, double &minY, double &maxY);

      // Quantities of the ellipsoid's formulas; angles in radians.
      double e4Compute() const;
      double mCompute(double sinphi, double cosphi) const;
      double tCompute(double phi, double sinphi) const;
      double phi2Compute(double t) const;
      double qCompute(double sinphi) const;

      double m_latitude;
      double m_longitude;
      LatitudeType m_latitudeType;
      LongitudeDirection m_longitudeDirection;
      int m_longitudeDomain;
      double m_equatorialRadius;
      double m_polarRadius;
      double m_eccentricity;
      double m_minimumLatitude;
      double m_maximumLatitude;
      double m_minimumLongitude;
      double m_maximumLongitude;

    private:
      void readMappingGroup();
      void readRadii();
      void readConventions();
      void readGroundRange();
  };
}

#endif
