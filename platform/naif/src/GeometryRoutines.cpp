// Coordinate conversions, ellipsoid intersections and planes of the C
// interface.

#include <cfloat>
#include <cmath>
#include <string>

#include "NaifToolkit.h"
#include "RoutineGuard.h"

using namespace TaviNaif;

namespace {

bool positiveAxes(const char *routine, double a, double b, double c) {
  if (a > 0.0 && b > 0.0 && c > 0.0) {
    return true;
  }
  signalFailure(routine, "SPICE(BADAXISLENGTH)",
                "The ellipsoid axis lengths must be positive; they are " + std::to_string(a) + ", " +
                    std::to_string(b) + " and " + std::to_string(c) + ".");
  return false;
}

// A ray with a coordinate that is no finite number meets nothing: the
// comparisons that decide a miss are all false for NaN, so it would
// otherwise come out as found at a point of NaNs.
bool finiteRay(ConstSpiceDouble vertex[3], ConstSpiceDouble direction[3]) {
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(vertex[i]) || !std::isfinite(direction[i])) {
      return false;
    }
  }
  return true;
}

}

extern "C" {

void reclat_c(ConstSpiceDouble rectan[3], SpiceDouble *radius, SpiceDouble *longitude, SpiceDouble *latitude) {
  double x = rectan[0], y = rectan[1], z = rectan[2];
  double r = vnorm_c(rectan);
  *radius = r;
  *longitude = (x == 0.0 && y == 0.0) ? 0.0 : std::atan2(y, x);
  *latitude = r == 0.0 ? 0.0 : std::atan2(z, std::hypot(x, y));
}

void latrec_c(SpiceDouble radius, SpiceDouble longitude, SpiceDouble latitude, SpiceDouble rectan[3]) {
  double c = std::cos(latitude);
  vpack_c(radius * c * std::cos(longitude), radius * c * std::sin(longitude), radius * std::sin(latitude), rectan);
}

void recrad_c(ConstSpiceDouble rectan[3], SpiceDouble *range, SpiceDouble *ra, SpiceDouble *dec) {
  double longitude = 0.0;
  reclat_c(rectan, range, &longitude, dec);
  *ra = longitude < 0.0 ? longitude + 2.0 * M_PI : longitude;
}

void radrec_c(SpiceDouble range, SpiceDouble ra, SpiceDouble dec, SpiceDouble rectan[3]) {
  latrec_c(range, ra, dec, rectan);
}

// The first point where the ray from positn along u meets the ellipsoid;
// from inside, the point where it leaves. Solved on the unit sphere the
// ellipsoid becomes when each axis is scaled to 1.
void surfpt_c(ConstSpiceDouble positn[3], ConstSpiceDouble u[3], SpiceDouble a, SpiceDouble b, SpiceDouble c,
              SpiceDouble point[3], SpiceBoolean *found) {
  if (mustReturn()) {
    return;
  }
  if (vzerog_c(u, 3)) {
    signalFailure("surfpt_c", "SPICE(ZEROVECTOR)", "The direction of the ray is the zero vector.");
    return;
  }
  if (!positiveAxes("surfpt_c", a, b, c)) {
    return;
  }
  if (!finiteRay(positn, u)) {
    *found = SPICEFALSE;
    vzero_c(point);
    return;
  }
  const double axes[3] = {a, b, c};
  double y[3], x[3];
  for (int i = 0; i < 3; ++i) {
    y[i] = positn[i] / axes[i];
    x[i] = u[i] / axes[i];
  }
  double direction[3];
  vhat_c(x, direction);
  double perpendicular[3];
  vperp_c(y, direction, perpendicular);
  double vertexLength = vnorm_c(y);
  double offset = vnorm_c(perpendicular);
  double scaled[3];
  *found = SPICETRUE;
  if (vertexLength > 1.0) {
    if (vdot_c(y, x) > 0.0 || offset > 1.0) {
      *found = SPICEFALSE;
      vzero_c(point);
      return;
    }
    double back = offset == 1.0 ? 0.0 : std::sqrt(1.0 - offset * offset);
    vlcom_c(1.0, perpendicular, -back, direction, scaled);
  }
  else if (vertexLength == 1.0) {
    vequ_c(y, scaled);
  }
  else {
    vlcom_c(1.0, perpendicular, std::sqrt(1.0 - offset * offset), direction, scaled);
  }
  for (int i = 0; i < 3; ++i) {
    point[i] = scaled[i] * axes[i];
  }
}

void surfnm_c(SpiceDouble a, SpiceDouble b, SpiceDouble c, ConstSpiceDouble point[3], SpiceDouble normal[3]) {
  if (mustReturn() || !positiveAxes("surfnm_c", a, b, c)) {
    return;
  }
  // Scaled by the smallest axis so that the squares stay in range.
  double m = std::min(a, std::min(b, c));
  double gradient[3] = {point[0] * (m / a) * (m / a), point[1] * (m / b) * (m / b), point[2] * (m / c) * (m / c)};
  vhat_c(gradient, normal);
}

void nvc2pl_c(ConstSpiceDouble normal[3], SpiceDouble constant, SpicePlane *plane) {
  if (mustReturn()) {
    return;
  }
  double length = vnorm_c(normal);
  if (length == 0.0) {
    signalFailure("nvc2pl_c", "SPICE(ZEROVECTOR)", "The normal vector of the plane is the zero vector.");
    return;
  }
  double sign = constant < 0.0 ? -1.0 : 1.0;
  vscl_c(sign / length, normal, plane->normal);
  plane->constant = sign * constant / length;
}

void pl2nvc_c(ConstSpicePlane *plane, SpiceDouble normal[3], SpiceDouble *constant) {
  vequ_c(plane->normal, normal);
  *constant = plane->constant;
}

// nxpts is 1 for one intersection, 0 for none and -1 when the ray lies in
// the plane (xpt is then the vertex).
void inrypl_c(ConstSpiceDouble vertex[3], ConstSpiceDouble dir[3], ConstSpicePlane *plane, SpiceInt *nxpts,
              SpiceDouble xpt[3]) {
  if (mustReturn()) {
    return;
  }
  if (vzerog_c(dir, 3)) {
    signalFailure("inrypl_c", "SPICE(ZEROVECTOR)", "The direction of the ray is the zero vector.");
    return;
  }
  const double limit = DBL_MAX / 3.0;
  if (vnorm_c(vertex) >= limit || std::fabs(plane->constant) >= limit) {
    signalFailure("inrypl_c", "SPICE(VECTORTOOBIG)",
                  "The vertex or the plane is too far from the origin for a reliable intersection.");
    return;
  }
  if (!finiteRay(vertex, dir)) {
    *nxpts = 0;
    vzero_c(xpt);
    return;
  }
  double height = plane->constant - vdot_c(plane->normal, vertex);
  double rate = vdot_c(plane->normal, dir);
  if (height == 0.0) {
    *nxpts = rate == 0.0 ? -1 : 1;
    vequ_c(vertex, xpt);
    return;
  }
  double distance = rate == 0.0 ? -1.0 : height / rate;
  if (distance < 0.0 || distance * vnorm_c(dir) >= limit) {
    *nxpts = 0;
    vzero_c(xpt);
    return;
  }
  *nxpts = 1;
  vlcom_c(1.0, vertex, distance, dir, xpt);
}

}
