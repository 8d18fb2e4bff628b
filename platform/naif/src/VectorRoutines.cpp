// Vector arithmetic of the C interface. Outputs may be the same arrays as
// inputs, so results are formed in locals first. These routines never fail
// and take no lock.

#include <algorithm>
#include <cmath>

#include "NaifToolkit.h"

namespace {

// Lengths are found on a copy scaled by its largest component, so that
// vectors near the limits of the double range neither overflow nor
// underflow when squared.
double scaledNorm(const double *v, int ndim) {
  double largest = 0.0;
  for (int i = 0; i < ndim; ++i) {
    largest = std::max(largest, std::fabs(v[i]));
  }
  if (largest == 0.0) {
    return 0.0;
  }
  double sum = 0.0;
  for (int i = 0; i < ndim; ++i) {
    double scaled = v[i] / largest;
    sum += scaled * scaled;
  }
  return largest * std::sqrt(sum);
}

void cross(const double a[3], const double b[3], double out[3]) {
  double x = a[1] * b[2] - a[2] * b[1];
  double y = a[2] * b[0] - a[0] * b[2];
  double z = a[0] * b[1] - a[1] * b[0];
  out[0] = x;
  out[1] = y;
  out[2] = z;
}

}

extern "C" {

void vadd_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  vaddg_c(v1, v2, 3, vout);
}

void vaddg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim, SpiceDouble *vout) {
  for (SpiceInt i = 0; i < ndim; ++i) {
    vout[i] = v1[i] + v2[i];
  }
}

void vsub_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  vsubg_c(v1, v2, 3, vout);
}

void vsubg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim, SpiceDouble *vout) {
  for (SpiceInt i = 0; i < ndim; ++i) {
    vout[i] = v1[i] - v2[i];
  }
}

void vscl_c(SpiceDouble s, ConstSpiceDouble v1[3], SpiceDouble vout[3]) {
  vsclg_c(s, v1, 3, vout);
}

void vsclg_c(SpiceDouble s, ConstSpiceDouble *v1, SpiceInt ndim, SpiceDouble *vout) {
  for (SpiceInt i = 0; i < ndim; ++i) {
    vout[i] = s * v1[i];
  }
}

SpiceDouble vdot_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]) {
  return v1[0] * v2[0] + v1[1] * v2[1] + v1[2] * v2[2];
}

SpiceDouble vdotg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim) {
  double sum = 0.0;
  for (SpiceInt i = 0; i < ndim; ++i) {
    sum += v1[i] * v2[i];
  }
  return sum;
}

void vcrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  cross(v1, v2, vout);
}

// The unit cross product of the inputs scaled to unit size first; zero when
// they are parallel or one is zero.
void ucrss_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3], SpiceDouble vout[3]) {
  double a[3], b[3], c[3];
  double n1 = std::max({std::fabs(v1[0]), std::fabs(v1[1]), std::fabs(v1[2])});
  double n2 = std::max({std::fabs(v2[0]), std::fabs(v2[1]), std::fabs(v2[2])});
  for (int i = 0; i < 3; ++i) {
    a[i] = n1 > 0.0 ? v1[i] / n1 : 0.0;
    b[i] = n2 > 0.0 ? v2[i] / n2 : 0.0;
  }
  cross(a, b, c);
  vhat_c(c, vout);
}

SpiceDouble vnorm_c(ConstSpiceDouble v1[3]) {
  return scaledNorm(v1, 3);
}

SpiceDouble vnormg_c(ConstSpiceDouble *v1, SpiceInt ndim) {
  return scaledNorm(v1, ndim);
}

void unorm_c(ConstSpiceDouble v1[3], SpiceDouble vout[3], SpiceDouble *vmag) {
  double length = scaledNorm(v1, 3);
  for (int i = 0; i < 3; ++i) {
    vout[i] = length > 0.0 ? v1[i] / length : 0.0;
  }
  *vmag = length;
}

void vhat_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]) {
  vhatg_c(v1, 3, vout);
}

void vhatg_c(ConstSpiceDouble *v1, SpiceInt ndim, SpiceDouble *vout) {
  double length = scaledNorm(v1, ndim);
  for (SpiceInt i = 0; i < ndim; ++i) {
    vout[i] = length > 0.0 ? v1[i] / length : 0.0;
  }
}

void vminus_c(ConstSpiceDouble v1[3], SpiceDouble vout[3]) {
  vminug_c(v1, 3, vout);
}

void vminug_c(ConstSpiceDouble *vin, SpiceInt ndim, SpiceDouble *vout) {
  for (SpiceInt i = 0; i < ndim; ++i) {
    vout[i] = -vin[i];
  }
}

void vequ_c(ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
  vequg_c(vin, 3, vout);
}

void vequg_c(ConstSpiceDouble *vin, SpiceInt ndim, SpiceDouble *vout) {
  std::copy(vin, vin + std::max(ndim, 0), vout);
}

void vpack_c(SpiceDouble x, SpiceDouble y, SpiceDouble z, SpiceDouble v[3]) {
  v[0] = x;
  v[1] = y;
  v[2] = z;
}

void vupack_c(ConstSpiceDouble v[3], SpiceDouble *x, SpiceDouble *y, SpiceDouble *z) {
  double a = v[0], b = v[1], c = v[2];
  *x = a;
  *y = b;
  *z = c;
}

void vzero_c(SpiceDouble v[3]) {
  v[0] = v[1] = v[2] = 0.0;
}

SpiceBoolean vzerog_c(ConstSpiceDouble *v, SpiceInt ndim) {
  for (SpiceInt i = 0; i < ndim; ++i) {
    if (v[i] != 0.0) {
      return SPICEFALSE;
    }
  }
  return SPICETRUE;
}

// The part of a orthogonal to b; a itself when b is zero.
void vperp_c(ConstSpiceDouble a[3], ConstSpiceDouble b[3], SpiceDouble p[3]) {
  double projection[3];
  vproj_c(a, b, projection);
  double result[3] = {a[0] - projection[0], a[1] - projection[1], a[2] - projection[2]};
  vequ_c(result, p);
}

// The projection of a onto b; zero when b is zero.
void vproj_c(ConstSpiceDouble a[3], ConstSpiceDouble b[3], SpiceDouble p[3]) {
  double unit[3];
  vhat_c(b, unit);
  double along = vdot_c(a, unit);
  vscl_c(along, unit, p);
}

// The angle between the vectors in [0, pi], 0 when one is zero; half-chord
// forms keep it accurate near 0 and pi.
SpiceDouble vsep_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]) {
  double u1[3], u2[3];
  vhat_c(v1, u1);
  vhat_c(v2, u2);
  if (vzerog_c(u1, 3) || vzerog_c(u2, 3)) {
    return 0.0;
  }
  if (vdot_c(u1, u2) >= 0.0) {
    double difference[3] = {u1[0] - u2[0], u1[1] - u2[1], u1[2] - u2[2]};
    return 2.0 * std::asin(std::min(1.0, 0.5 * vnorm_c(difference)));
  }
  double sum[3] = {u1[0] + u2[0], u1[1] + u2[1], u1[2] + u2[2]};
  return M_PI - 2.0 * std::asin(std::min(1.0, 0.5 * vnorm_c(sum)));
}

SpiceDouble vdist_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]) {
  return vdistg_c(v1, v2, 3);
}

SpiceDouble vdistg_c(ConstSpiceDouble *v1, ConstSpiceDouble *v2, SpiceInt ndim) {
  double largest = 0.0;
  for (SpiceInt i = 0; i < ndim; ++i) {
    largest = std::max(largest, std::fabs(v1[i] - v2[i]));
  }
  if (largest == 0.0) {
    return 0.0;
  }
  double sum = 0.0;
  for (SpiceInt i = 0; i < ndim; ++i) {
    double scaled = (v1[i] - v2[i]) / largest;
    sum += scaled * scaled;
  }
  return largest * std::sqrt(sum);
}

SpiceDouble vrel_c(ConstSpiceDouble v1[3], ConstSpiceDouble v2[3]) {
  double larger = std::max(vnorm_c(v1), vnorm_c(v2));
  return larger == 0.0 ? 0.0 : vdist_c(v1, v2) / larger;
}

void vlcom_c(SpiceDouble a, ConstSpiceDouble v1[3], SpiceDouble b, ConstSpiceDouble v2[3], SpiceDouble sum[3]) {
  double result[3];
  for (int i = 0; i < 3; ++i) {
    result[i] = a * v1[i] + b * v2[i];
  }
  vequ_c(result, sum);
}

void vlcom3_c(SpiceDouble a, ConstSpiceDouble v1[3], SpiceDouble b, ConstSpiceDouble v2[3], SpiceDouble c,
              ConstSpiceDouble v3[3], SpiceDouble sum[3]) {
  double result[3];
  for (int i = 0; i < 3; ++i) {
    result[i] = a * v1[i] + b * v2[i] + c * v3[i];
  }
  vequ_c(result, sum);
}

// Turns v by theta about axis (right hand); v itself for a zero axis.
void vrotv_c(ConstSpiceDouble v[3], ConstSpiceDouble axis[3], SpiceDouble theta, SpiceDouble r[3]) {
  double unit[3];
  vhat_c(axis, unit);
  if (vzerog_c(unit, 3)) {
    vequ_c(v, r);
    return;
  }
  double across[3];
  cross(unit, v, across);
  double along = vdot_c(unit, v) * (1.0 - std::cos(theta));
  double c = std::cos(theta), s = std::sin(theta);
  double result[3];
  for (int i = 0; i < 3; ++i) {
    result[i] = v[i] * c + across[i] * s + unit[i] * along;
  }
  vequ_c(result, r);
}

}
