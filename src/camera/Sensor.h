#ifndef Sensor_h
#define Sensor_h

#include <optional>
#include <vector>

#include <QList>
#include <QPointF>
#include <QString>

#include "Spice.h"

namespace Tavi {
  class Cube;
  class Latitude;
  class ShapeModel;
  class SurfacePoint;

  /**
   * The geometry of one observed point over a cube's navigation state. A
   * look direction in the instrument frame is turned into the body-fixed
   * frame and intersected with the target's shape, or a ground point is set
   * directly; then its place, photometric angles, distances, local solar
   * time and the look's right ascension and declination are answered.
   *
   * The point itself is kept by the target's shape model (with its
   * intersection flag); the sensor keeps only the body-fixed look vector and
   * the right ascension and declination computed from it on demand.
   * Vectors are in kilometres, angles in degrees, longitudes positive east
   * in 0 to 360, planetocentric latitudes.
   *
   * Every point of one time shares the spacecraft's body-fixed position and
   * the rotations between the frames; they are taken from the navigation
   * state once and kept while the time and the position and rotations they
   * were made from stay unchanged (their change counts), so a state changed
   * in place (new polynomial coefficients) is seen by the next point.
   */
  class Sensor : public Spice {
    public:
      explicit Sensor(Cube &cube);
      ~Sensor() override;

      void setTime(const iTime &time);

      bool SetLookDirection(const double v[3]);
      //! SetLookDirection of the unit vector of (x, y, z); pending toolkit errors raise.
      bool SetLookDirectionAlong(double x, double y, double z);
      bool SetRightAscensionDeclination(double ra, double dec);
      bool SetGround(const SurfacePoint &surfacePt, bool backCheck);
      bool SetUniversalGround(double latitude, double longitude, bool backCheck);
      //! The radius in metres.
      bool SetUniversalGround(double latitude, double longitude, double radius, bool backCheck);
      void IgnoreElevationModel(bool ignore);

      bool HasSurfaceIntersection() const;
      void Coordinate(double p[3]) const;
      SurfacePoint GetSurfacePoint() const;
      Latitude GetLatitude() const;
      Longitude GetLongitude() const;
      double UniversalLatitude() const;
      double UniversalLongitude() const;
      Distance LocalRadius() const;
      Distance LocalRadius(const Latitude &lat, const Longitude &lon);
      Distance LocalRadius(double lat, double lon);

      double EmissionAngle() const;
      double IncidenceAngle() const;
      double PhaseAngle() const;

      void LookDirection(double v[3]) const;
      double RightAscension();
      double Declination();
      void SpacecraftSurfaceVector(double scSurfaceVector[3]) const;
      double SlantDistance() const;
      double SpacecraftAltitude();
      //! Astronomical units.
      double SolarDistance() const;
      //! Hours.
      double LocalSolarTime();

      double resolution() override;
      //! Focal-plane offsets of the pixel's field-of-view corners; cameras give them.
      virtual QList<QPointF> PixelIfovOffsets();

      virtual QString instrumentNameLong() const = 0;
      virtual QString instrumentNameShort() const = 0;
      virtual QString spacecraftNameLong() const = 0;
      virtual QString spacecraftNameShort() const = 0;

    protected:
      ShapeModel *shape() const;
      //! The spacecraft in the body-fixed frame, kilometres.
      const std::vector<double> &bodyFixedSpacecraft() const;
      std::vector<double> bodyFixedSun() const;

    private:
      //! What every point of the current time shares, and what it was made from.
      struct TimeGeometry {
        std::optional<double> et;
        unsigned long long bodyRotationChanges = 0;
        unsigned long long instrumentRotationChanges = 0;
        unsigned long long instrumentPositionChanges = 0;
        std::vector<double> spacecraft;
        double j2000ToBody[3][3];
        double j2000ToCamera[3][3];
        double cameraToBody[3][3];
      };
      const TimeGeometry &timeGeometry() const;

      bool SetGroundLocal(bool backCheck);
      //! Places the surface point at a latitude and longitude in degrees with a radius.
      bool setUniversalPoint(double latitude, double longitude, const Distance &radius,
                             bool backCheck);
      void computeRaDec();

      double m_lookB[3] = {0.0, 0.0, 0.0};
      bool m_newLookB = true;
      double m_ra = 0.0;
      double m_dec = 0.0;
      mutable TimeGeometry m_timeGeometry;
  };
}

#endif
