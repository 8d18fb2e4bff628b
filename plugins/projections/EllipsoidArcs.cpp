/*
 * Converts between latitudes and metres along a meridian, and gives the radius of a parallel, for
 * a body whose radii are read once at construction. The public methods speak the projection's
 * latitude type; geodeticRadians and fromGeodetic convert at that border, so the series and
 * formulas see geodetic radians only. latitudeAt solves the same series that meridianDistance
 * sums, so the two undo each other. A sphere bypasses the series.
 */
#include "EllipsoidArcs.h"

#include <cmath>

#include "TProjection.h"

namespace Tavi {
  namespace {
    const double RadiansPerDegree = M_PI / 180.0;
    const double DegreesPerRadian = 180.0 / M_PI;
  }

  // The body is kept by reference for later latitude conversions, so it must outlive this object
  // and have its radii set before this runs. m_converts reads m_sphere, which the class therefore
  // declares first.
  EllipsoidArcs::EllipsoidArcs(const TProjection &body)
      : m_body(body), m_sphere(body.Eccentricity() == 0.0),
        m_converts(!m_sphere && body.IsPlanetocentric()),
        m_equatorialRadius(body.EquatorialRadius()),
        m_eccentricitySquared(body.Eccentricity() * body.Eccentricity()) {
    const double a = body.EquatorialRadius();
    const double b = body.PolarRadius();
    // Radii of 3396190 and 3376200 metres give n = 19990 / 6772390, about 0.00295, so n^6 is near
    // 6.6e-16. Equal radii give 0, which clears every sine coefficient.
    const double n = (a - b) / (a + b);
    const double n2 = n * n;
    const double n3 = n2 * n;
    const double n4 = n3 * n;
    const double n5 = n4 * n;
    const double n6 = n5 * n;
    m_rectifyingRadius = a / (1.0 + n) * (1.0 + n2 / 4.0 + n4 / 64.0 + n6 / 256.0);
    // The sine terms vanish at 90 degrees, which leaves the radius times pi / 2.
    m_quarterMeridian = m_rectifyingRadius * M_PI_2;
    // Coefficients of sin(2k phi) in the rectifying latitude, k = 1 to 6.
    m_forward[0] = -1.5 * n + 9.0 / 16.0 * n3 - 3.0 / 32.0 * n5;
    m_forward[1] = 15.0 / 16.0 * n2 - 15.0 / 32.0 * n4 + 135.0 / 2048.0 * n6;
    m_forward[2] = -35.0 / 48.0 * n3 + 105.0 / 256.0 * n5;
    m_forward[3] = 315.0 / 512.0 * n4 - 189.0 / 512.0 * n6;
    m_forward[4] = -693.0 / 1280.0 * n5;
    m_forward[5] = 1001.0 / 2048.0 * n6;
    // Coefficients of sin(2k mu) of the inverse, k = 1 to 4: a first guess
    // within micrometres that one Newton step makes exact.
    m_inverse[0] = 1.5 * n - 27.0 / 32.0 * n3;
    m_inverse[1] = 21.0 / 16.0 * n2 - 55.0 / 32.0 * n4;
    m_inverse[2] = 151.0 / 96.0 * n3;
    m_inverse[3] = 1097.0 / 512.0 * n4;
  }

  double EllipsoidArcs::meridianDistance(double latitude) const {
    if (m_sphere) {
      return m_equatorialRadius * latitude * RadiansPerDegree;
    }
    return arc(geodeticRadians(latitude));
  }

  bool EllipsoidArcs::latitudeAt(double distance, double &latitude) const {
    // A pole may come back a rounding beyond itself through a cube's pixel
    // grid; it is still the pole. Negated so that NaN fails as well.
    if (!(std::fabs(distance) <= m_quarterMeridian * (1.0 + 1e-12))) {
      return false;
    }
    if (m_sphere) {
      latitude = fromGeodetic(distance / m_equatorialRadius);
      return true;
    }
    const double mu = distance / m_rectifyingRadius;
    double phi = mu;
    for (int k = 0; k < 4; k++) {
      phi += m_inverse[k] * std::sin(2.0 * (k + 1) * mu);
    }
    const double sinPhi = std::sin(phi);
    const double w2 = 1.0 - m_eccentricitySquared * sinPhi * sinPhi;
    // Derivative of arc at phi, the meridian's radius of curvature; w2 * sqrt(w2) is w2 to the
    // power 3/2.
    const double slope = m_equatorialRadius * (1.0 - m_eccentricitySquared) / (w2 * std::sqrt(w2));
    phi -= (arc(phi) - distance) / slope;
    latitude = fromGeodetic(phi);
    return true;
  }

  double EllipsoidArcs::parallelRadius(double latitude) const {
    if (m_sphere) {
      return m_equatorialRadius * std::cos(latitude * RadiansPerDegree);
    }
    const double phi = geodeticRadians(latitude);
    const double sinPhi = std::sin(phi);
    return m_equatorialRadius * std::cos(phi) /
           std::sqrt(1.0 - m_eccentricitySquared * sinPhi * sinPhi);
  }

  double EllipsoidArcs::geodeticRadians(double latitude) const {
    return (m_converts ? m_body.ToPlanetographic(latitude) : latitude) * RadiansPerDegree;
  }

  double EllipsoidArcs::fromGeodetic(double phi) const {
    const double latitude = phi * DegreesPerRadian;
    // The Newton step may leave a pole a rounding beyond 90 degrees.
    const double bounded = std::fmax(-90.0, std::fmin(90.0, latitude));
    return m_converts ? m_body.ToPlanetocentric(bounded) : bounded;
  }

  double EllipsoidArcs::arc(double phi) const {
    double sum = phi;
    // k = 0 adds sin(2 phi) and k = 5 adds sin(12 phi). The terms are odd, so a southern latitude
    // gives the negated northern arc.
    for (int k = 0; k < 6; k++) {
      sum += m_forward[k] * std::sin(2.0 * (k + 1) * phi);
    }
    return m_rectifyingRadius * sum;
  }
}
