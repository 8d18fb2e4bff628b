#include "TriangularPlate.h"

#include <algorithm>
#include <cmath>

#include "Angle.h"
#include "Distance.h"
#include "IException.h"
#include "Intercept.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifToolkit.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    /*
     * Whether 1 + value cannot be told from 1: the products of the plate
     * test are compared at the scale of one, as the plate model's files are
     * in kilometres.
     */
    bool negligible(double value) {
      const double sum = 1.0 + value;
      return std::fabs(sum - 1.0) <= 1e-12 * std::min(std::fabs(sum), 1.0);
    }

    //! An edge product of the sign opposite to the volume term puts the ray outside that edge.
    bool outsideEdge(double product, double volume) {
      return (volume > 0.0 && product < 0.0) || (volume < 0.0 && product > 0.0);
    }

    bool holdsNaN(const NaifVector &vector) {
      return std::isnan(vector[0]) || std::isnan(vector[1]) || std::isnan(vector[2]);
    }

    NaifVector differenceOf(const double *a, const double *b) {
      NaifVector difference(3);
      vsub_c(a, b, &difference[0]);
      return difference;
    }
  }

  TriangularPlate::TriangularPlate(const NaifTriangle &plate, const int &plateId)
      : AbstractPlate(), m_plate(plate.copy()), m_plateId(plateId) {
  }

  TriangularPlate::~TriangularPlate() {
  }

  int TriangularPlate::id() const {
    return m_plateId;
  }

  QString TriangularPlate::name() const {
    return "TriangularPlate";
  }

  Distance TriangularPlate::minRadius() const {
    double radius = vnorm_c(m_plate[0]);
    for (int v = 1; v < 3; ++v) {
      radius = std::min(radius, vnorm_c(m_plate[v]));
    }
    return Distance(radius, Distance::Kilometers);
  }

  Distance TriangularPlate::maxRadius() const {
    double radius = vnorm_c(m_plate[0]);
    for (int v = 1; v < 3; ++v) {
      radius = std::max(radius, vnorm_c(m_plate[v]));
    }
    return Distance(radius, Distance::Kilometers);
  }

  double TriangularPlate::area() const {
    const double p = vnorm_c(&differenceOf(m_plate[1], m_plate[0])[0]);
    const double q = vnorm_c(&differenceOf(m_plate[2], m_plate[0])[0]);
    const double r = vnorm_c(&differenceOf(m_plate[2], m_plate[1])[0]);
    const double s = (p + q + r) / 2.0;
    // For a plate on a line s equals the longest side, and rounding in the
    // side lengths can put the product just below zero.
    return std::sqrt(std::max(0.0, (s - p) * s * (s - q) * (s - r)));
  }

  NaifVector TriangularPlate::normal() const {
    const NaifVector first = differenceOf(m_plate[1], m_plate[0]);
    const NaifVector second = differenceOf(m_plate[2], m_plate[0]);
    NaifVector unit(3);
    ucrss_c(&first[0], &second[0], &unit[0]);
    return unit;
  }

  NaifVector TriangularPlate::center() const {
    const double third = 1.0 / 3.0;
    NaifVector middle(3);
    vlcom3_c(third, m_plate[0], third, m_plate[1], third, m_plate[2], &middle[0]);
    return middle;
  }

  Angle TriangularPlate::separationAngle(const NaifVector &raydir) const {
    const NaifVector unit = normal();
    return Angle(vsep_c(&unit[0], &raydir[0]), Angle::Radians);
  }

  bool TriangularPlate::hasIntercept(const NaifVertex &vertex, const NaifVector &raydir) const {
    NaifVertex point;
    return findPlateIntercept(vertex, raydir, point);
  }

  bool TriangularPlate::hasPoint(const Latitude &lat, const Longitude &lon) const {
    const NaifVertex above = pointAbove(lat, lon);
    NaifVector down(3);
    vminus_c(&above[0], &down[0]);
    NaifVertex point;
    return findPlateIntercept(above, down, point);
  }

  Intercept *TriangularPlate::intercept(const NaifVertex &vertex, const NaifVector &raydir) const {
    NaifVertex point;
    if (!findPlateIntercept(vertex, raydir, point)) {
      return nullptr;
    }
    SurfacePoint *surface = new SurfacePoint();
    surface->FromNaifArray(&point[0]);
    return construct(vertex, raydir, surface);
  }

  SurfacePoint *TriangularPlate::point(const Latitude &lat, const Longitude &lon) const {
    const NaifVertex above = pointAbove(lat, lon);
    NaifVector down(3);
    vminus_c(&above[0], &down[0]);
    NaifVertex point;
    if (!findPlateIntercept(above, down, point)) {
      return nullptr;
    }
    SurfacePoint *surface = new SurfacePoint();
    surface->FromNaifArray(&point[0]);
    return surface;
  }

  NaifVertex TriangularPlate::vertex(int v) const {
    if (v < 0 || v > 2) {
      throw IException(IException::ProgrammerError,
                       "Unable to get TriangularPlate vertex for index [" + QString::number(v) +
                           "]. Valid index range is 0-2.",
                       TAVI_FILEINFO);
    }
    NaifVertex row(3);
    std::copy(m_plate[v], m_plate[v] + 3, &row[0]);
    return row;
  }

  NaifTriangle TriangularPlate::vertices() const {
    return m_plate.copy();
  }

  AbstractPlate *TriangularPlate::clone() const {
    return new TriangularPlate(m_plate, m_plateId);
  }

  //! A point at 1.5 times the plate's largest radius over the ground position.
  NaifVertex TriangularPlate::pointAbove(const Latitude &lat, const Longitude &lon) const {
    NaifVertex above(3);
    latrec_c(1.5 * maxRadius().kilometers(), lon.radians(), lat.radians(), &above[0]);
    return above;
  }

  /*
   * The signs of three edge products against the volume term tell whether
   * the ray passes inside all three edges; a zero product (the ray through a
   * vertex or along an edge) counts as inside, so rays between plates are
   * not lost. Every product that passes has the sign of the volume term, so
   * a plate behind the ray origin is never hit.
   */
  bool TriangularPlate::findPlateIntercept(const NaifVertex &obs, const NaifVector &raydir,
                                           NaifVertex &point) const {
    // Every test that decides a miss is false for NaN: a ray of no number
    // would meet the plate at a point of NaNs.
    if (holdsNaN(obs) || holdsNaN(raydir)) {
      return false;
    }
    const NaifVector e0 = differenceOf(m_plate[0], &obs[0]);
    const NaifVector e1 = differenceOf(m_plate[1], &obs[0]);
    const NaifVector e2 = differenceOf(m_plate[2], &obs[0]);
    double c01[3], c12[3], c20[3];
    vcrss_c(&e0[0], &e1[0], c01);
    const double d01 = vdot_c(&raydir[0], c01);
    const double tp = vdot_c(&e2[0], c01);
    if (negligible(tp) || outsideEdge(d01, tp)) {
      return false;
    }
    vcrss_c(&e1[0], &e2[0], c12);
    const double d12 = vdot_c(&raydir[0], c12);
    if (outsideEdge(d12, tp)) {
      return false;
    }
    vcrss_c(&e2[0], &e0[0], c20);
    const double d20 = vdot_c(&raydir[0], c20);
    if (outsideEdge(d20, tp)) {
      return false;
    }
    const double s = d20 + (d01 + d12);
    if (negligible(s)) {
      return false;
    }
    NaifVertex hit(3);
    vlcom_c(1.0, &obs[0], tp / s, &raydir[0], &hit[0]);
    point = hit;
    return true;
  }
}
