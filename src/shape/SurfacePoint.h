#ifndef SurfacePoint_h
#define SurfacePoint_h

#include <array>
#include <optional>

#include <boost/numeric/ublas/symmetric.hpp>

#include "Angle.h"
#include "Displacement.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"

namespace Tavi {
  /**
   * A ground point fixed to the target body: body-fixed rectangular
   * coordinates, optionally the target's radii (to turn angular sigmas into
   * ground distances) and optionally its variances and covariances, kept
   * both in rectangular form (x, y, z in square metres) and in spherical form
   * (latitude and longitude in radians, radius in metres). Shape models
   * leave their intersections in one, cameras report it, and control points
   * keep a priori and adjusted points with their uncertainties in it.
   *
   * Latitudes are planetocentric; longitudes are positive east, from 0 up
   * to but not including 2 pi. Setting one covariance matrix recomputes the
   * other at the current point; moving the point afterwards keeps both.
   */
  class SurfacePoint {
    public:
      //! Only the upper triangle is stored: entries (0,0), (0,1), (0,2), (1,1), (1,2), (2,2).
      using CovarianceMatrix =
          boost::numeric::ublas::symmetric_matrix<double, boost::numeric::ublas::upper>;

      SurfacePoint();
      SurfacePoint(const Latitude &lat, const Longitude &lon, const Distance &radius);
      SurfacePoint(const Latitude &lat, const Longitude &lon, const Distance &radius,
                   const Angle &latSigma, const Angle &lonSigma, const Distance &radiusSigma);
      SurfacePoint(const Latitude &lat, const Longitude &lon, const Distance &radius,
                   const CovarianceMatrix &covar);
      SurfacePoint(const Displacement &x, const Displacement &y, const Displacement &z);
      SurfacePoint(const Displacement &x, const Displacement &y, const Displacement &z,
                   const Distance &xSigma, const Distance &ySigma, const Distance &zSigma);
      SurfacePoint(const Displacement &x, const Displacement &y, const Displacement &z,
                   const CovarianceMatrix &covar);

      //! Sets the point; the sigmas only when all three are valid.
      void SetRectangular(const Displacement &x, const Displacement &y, const Displacement &z,
                          const Distance &xSigma = Distance(), const Distance &ySigma = Distance(),
                          const Distance &zSigma = Distance());
      void SetRectangular(const Displacement &x, const Displacement &y, const Displacement &z,
                          const CovarianceMatrix &covar);
      void SetRectangularSigmas(const Distance &xSigma, const Distance &ySigma,
                                const Distance &zSigma);
      void SetRectangularMatrix(const CovarianceMatrix &covar);

      //! Sets the point; the sigmas only when all three are valid.
      void SetSpherical(const Latitude &lat, const Longitude &lon, const Distance &radius,
                        const Angle &latSigma = Angle(), const Angle &lonSigma = Angle(),
                        const Distance &radiusSigma = Distance());
      void SetSpherical(const Latitude &lat, const Longitude &lon, const Distance &radius,
                        const CovarianceMatrix &covar);
      void SetSphericalCoordinates(const Latitude &lat, const Longitude &lon,
                                   const Distance &radius);
      //! Sets the spherical sigmas; an invalid sigma removes both matrices instead.
      void SetSphericalSigmas(const Angle &latSigma, const Angle &lonSigma,
                              const Distance &radiusSigma);
      //! Sets the spherical sigmas from ground distances along the meridian and the parallel.
      void SetSphericalSigmasDistance(const Distance &latSigma, const Distance &lonSigma,
                                      const Distance &radiusSigma);
      void SetSphericalMatrix(const CovarianceMatrix &covar);

      //! The target's radii in the target's order; the first is the equatorial radius.
      void SetRadii(const Distance &firstRadius, const Distance &secondRadius,
                    const Distance &thirdRadius);
      //! Moves the point along its own direction to the given radius.
      void ResetLocalRadius(const Distance &radius);

      //! Set, with three valid coordinates, and not the body's centre. Inline: it guards every pixel.
      bool Valid() const {
        return hasValidCoordinates() && !(meters(0) == 0.0 && meters(1) == 0.0 && meters(2) == 0.0);
      }

      Displacement GetX() const;
      Displacement GetY() const;
      Displacement GetZ() const;
      Distance GetXSigma() const;
      Distance GetYSigma() const;
      Distance GetZSigma() const;
      CovarianceMatrix GetRectangularMatrix() const;

      Latitude GetLatitude() const;
      Longitude GetLongitude() const;
      Distance GetLocalRadius() const;
      Angle GetLatSigma() const;
      Angle GetLonSigma() const;
      Distance GetLocalRadiusSigma() const;
      Distance GetLatSigmaDistance() const;
      Distance GetLonSigmaDistance() const;
      CovarianceMatrix GetSphericalMatrix() const;

      //! 1 / sigma squared, the sigma in radians.
      double GetLatWeight() const;
      double GetLonWeight() const;
      //! 1 / sigma squared, the sigma in kilometres.
      double GetLocalRadiusWeight() const;

      //! The great-circle distance over a sphere of the two points' mean radius.
      Distance GetDistanceToPoint(const SurfacePoint &other) const;
      Distance GetDistanceToPoint(const SurfacePoint &other, const Distance &sphereRadius) const;

      //! Sets x, y and z from kilometres, as the toolkit gives them, without checks.
      void FromNaifArray(const double naifValues[3]);
      void ToNaifArray(double naifOutput[3]) const {
        if (!Valid()) {
          refuseInvalidNaifArray();
        }
        for (int axis = 0; axis < 3; axis++) {
          naifOutput[axis] = (*m_coordinates)[axis].kilometers();
        }
      }

      bool operator==(const SurfacePoint &other) const;

    private:
      using Coordinates = std::array<Displacement, 3>;
      using Radii = std::array<Distance, 3>;

      void setRectangularPoint(const Displacement &x, const Displacement &y,
                               const Displacement &z);
      void setSphericalPoint(const Latitude &lat, const Longitude &lon, const Distance &radius);
      void setFromLatitudinal(double latitude, double longitude, const Distance &radius);
      void requireValidPoint() const;
      [[noreturn]] static void refuseInvalidNaifArray();
      bool hasValidCoordinates() const {
        return m_coordinates && (*m_coordinates)[0].isValid() && (*m_coordinates)[1].isValid() &&
               (*m_coordinates)[2].isValid();
      }
      double meters(int axis) const { return (*m_coordinates)[axis].meters(); }
      double latitudeInRadians() const;
      double longitudeInRadians() const;
      double cosineOfLatitude() const;
      Distance firstRadiusForSigmas() const;
      static double weight(double sigma, const char *notPositive);

      std::optional<Radii> m_radii;
      std::optional<Coordinates> m_coordinates;
      std::optional<CovarianceMatrix> m_rectangularMatrix;
      std::optional<CovarianceMatrix> m_sphericalMatrix;
  };
}

#endif
