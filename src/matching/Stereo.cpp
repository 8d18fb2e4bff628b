/*
 * Two look rays, each from an instrument through its surface point, are brought to their closest
 * approach, and the point halfway between them becomes the feature's position. The camera overload
 * only gathers four body-fixed vectors for the vector overload, which does the geometry with NAIF
 * routines. Lengths stay in kilometres until the end, where radius and miss distance become
 * metres.
 */
#include "Stereo.h"

#include <algorithm>

#include "Camera.h"
#include "NaifToolkit.h"
#include "SpecialPixel.h"
#include "TProjection.h"

namespace Tavi {
  bool Stereo::elevation(Camera &cam1, Camera &cam2, double &radius, double &latitude,
                         double &longitude, double &sepang, double &error) {
    // Null goes in before any test, so a false return leaves these three marked unusable; sepang
    // and error keep the caller's values when a camera sees no surface.
    radius = latitude = longitude = Null;
    if (!cam1.HasSurfaceIntersection() || !cam2.HasSurfaceIntersection()) return false;

    double TC1[3], TP1[3], TC2[3], TP2[3];
    targetToSpacecraft(cam1, TP1);
    targetToSurface(cam1, TC1);
    targetToSpacecraft(cam2, TP2);
    targetToSurface(cam2, TC2);
    return elevation(TP1, TC1, TP2, TC2, radius, latitude, longitude, sepang, error);
  }


  bool Stereo::elevation(const double spacecraft1[3], const double surface1[3],
                         const double spacecraft2[3], const double surface2[3], double &radius,
                         double &latitude, double &longitude, double &sepang, double &error) {
    radius = latitude = longitude = Null;

    double u[3], v[3];
    vsub_c(spacecraft1, surface1, u);
    vhat_c(u, u);
    vsub_c(spacecraft2, surface2, v);
    vhat_c(v, v);
    sepang = vsep_c(u, v) * dpr_c();

    double n[3];
    vcrss_c(u, v, n);
    // For unit vectors this length is the sine of their angle, and both t and the unit normal
    // divide by it. The negated >= below also refuses a NaN length.
    const double length = vnorm_c(n);
    // Parallel rays have no closest approach.
    if (!(length >= ParallelTolerance)) return false;

    double between[3], cross[3];
    vsub_c(spacecraft2, spacecraft1, between);
    vcrss_c(between, v, cross);
    // Distance along u from the first instrument to its ray's nearest point; u points away from
    // the surface, so t is normally negative. Instruments at (10,0,0) and (0,10,1) with u =
    // (1,0,0) and v = (0,1,0) give n = (0,0,1), t = -10, Q at the origin, d = 1 and M = (0,0,0.5).
    const double t = vdot_c(cross, n) / (length * length);

    double Q[3];
    vlcom_c(1.0, spacecraft1, t, u, Q);

    double toQ[3], miss[3];
    vsub_c(spacecraft2, Q, toQ);
    // Since v has unit length, the length of this cross product is Q's distance from the second
    // ray's line.
    vcrss_c(toQ, v, miss);
    const double d = vnorm_c(miss);

    // The second ray's nearest point lies from Q along the normal on the
    // side the two instruments' offset gives; the feature is halfway.
    double unit[3];
    vhat_c(n, unit);
    const double along = vdot_c(between, unit);
    double M[3];
    vlcom_c(1.0, Q, 0.5 * along, unit, M);

    double r = 0.0;
    rectangular(M[0], M[1], M[2], latitude, longitude, r);
    radius = r * 1000.0;
    error = d * 1000.0;
    return true;
  }


  void Stereo::spherical(const double latitude, const double longitude, const double radius,
                         double &x, double &y, double &z) {
    double rect[3];
    // latrec_c takes longitude before latitude, both in radians.
    latrec_c(radius / 1000.0, longitude * rpd_c(), latitude * rpd_c(), rect);
    x = rect[0];
    y = rect[1];
    z = rect[2];
  }


  void Stereo::rectangular(const double x, const double y, const double z, double &latitude,
                           double &longitude, double &radius) {
    const double rect[3] = {x, y, z};
    double lon = 0.0;
    double lat = 0.0;
    reclat_c(rect, &radius, &lon, &lat);
    latitude = lat * dpr_c();
    longitude = TProjection::To360Domain(lon * dpr_c());
  }


  void Stereo::targetToSpacecraft(Camera &camera, double TP[3]) {
    camera.instrumentPosition(TP);
  }


  void Stereo::targetToSurface(Camera &camera, double TC[3]) {
    camera.Coordinate(TC);
  }


  double *Stereo::stdVec2Array(const std::vector<double> &v, double *array) {
    if (!array) array = new double[v.size()];
    std::copy(v.begin(), v.end(), array);
    return array;
  }


  std::vector<double> Stereo::array2StdVec(const double d[3]) {
    return std::vector<double>(d, d + 3);
  }
}
