/*
 * Finds the latitude or ring-radius, longitude and resolution ranges an image covers by moving the
 * camera over selected points and widening running minima and maxima. The outline comes first,
 * because the seam scans step through the range it found. Ground ranges also test the
 * sub-spacecraft point and both poles, which an outline can enclose without touching. Longitudes
 * are kept in a 0 to 360 and a -180 to 180 form, so that an area crossing one seam can still have
 * a narrow range in the other. The work leaves the camera at the last band and point tried, so
 * callers that need its earlier state must restore it.
 */
#include "CameraGroundRange.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Camera.h"
#include "Distance.h"
#include "Latitude.h"
#include "Longitude.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    void widen(double value, double &minimum, double &maximum) {
      minimum = std::min(minimum, value);
      maximum = std::max(maximum, value);
    }

    //! Below the end, or at it within the relative tolerance of the library's comparisons.
    bool notPast(double value, double end) {
      // Ten added steps can overshoot the end by rounding alone; without the tolerance the last
      // latitude, which may be a pole, could be skipped.
      return value < end || std::fabs(value - end) <= 1e-12 * std::max(std::fabs(value), std::fabs(end));
    }

    //! The bands whose geometry differs: band 1 alone for a band-independent camera.
    int bandsOf(Camera &camera) {
      return camera.IsBandIndependent() ? 1 : camera.Bands();
    }
  }

  bool CameraGroundRange::inside(const Camera &camera) {
    // Pixel centres are whole numbers, so the image reaches half a pixel beyond them: 100 samples
    // span 0.5 to 100.5, both edges included.
    return camera.Sample() >= 0.5 && camera.Sample() <= camera.Samples() + 0.5 &&
           camera.Line() >= 0.5 && camera.Line() <= camera.Lines() + 0.5;
  }

  /*
   * The first and last corner rows are walked whole; the others from each
   * side to the first corner that meets the target.
   */
  template <typename Update> void CameraGroundRange::walkOutline(Camera &camera, Update update) {
    // Corners outnumber pixels by one: 100 samples have 101 corners, from 0.5 to 100.5.
    const int corners = camera.Samples() + 1;
    for (int i = 1; i <= camera.Lines() + 1; ++i) {
      const double line = i - 0.5;
      if (i == 1 || i == camera.Lines() + 1) {
        for (int k = 1; k <= corners; ++k) {
          if (camera.SetImage(k - 0.5, line)) {
            update();
          }
        }
        continue;
      }
      int left = 1;
      // SetImage leaves the camera at the corner that hit, which is where the update reads its
      // values. Nothing may move the camera between the two.
      while (left <= corners && !camera.SetImage(left - 0.5, line)) {
        ++left;
      }
      if (left > corners) {
        continue;
      }
      update();
      // A hit at the last corner is already the row's right end. Otherwise the search from the
      // right stops at the left hit at the latest; visiting that corner twice does not change a
      // minimum or maximum.
      if (left < corners) {
        for (int k = corners; k >= 1; --k) {
          if (camera.SetImage(k - 0.5, line)) {
            update();
            break;
          }
        }
      }
    }
  }

  void CameraGroundRange::resetGround() {
    // Each range starts inside out, so the first value becomes both its minimum and its maximum.
    // The same limits later mark a range that received no value.
    minimumLatitude = minimumLongitude = minimumLongitude180 = minimumResolution = DBL_MAX;
    maximumLatitude = maximumLongitude = maximumLongitude180 = maximumResolution = -DBL_MAX;
  }

  void CameraGroundRange::resetRing() {
    minimumRingRadius = minimumRingLongitude = minimumRingLongitude180 = minimumResolution =
        DBL_MAX;
    maximumRingRadius = maximumRingLongitude = maximumRingLongitude180 = maximumResolution =
        -DBL_MAX;
  }

  void CameraGroundRange::addResolution(double resolution) {
    // Zero and negative resolutions are left out, as they would otherwise become the minimum.
    if (resolution > 0.0) {
      widen(resolution, minimumResolution, maximumResolution);
    }
  }

  void CameraGroundRange::addGroundPoint(Camera &camera) {
    widen(camera.UniversalLatitude(), minimumLatitude, maximumLatitude);
    const double longitude = camera.UniversalLongitude();
    widen(longitude, minimumLongitude, maximumLongitude);
    // Longitude 350 enters the second range as -10, while 180 itself stays 180. Points at 350 and
    // 10 thus span 10 to 350 in one form but only -10 to 10 in the other.
    widen(longitude > 180.0 ? longitude - 360.0 : longitude, minimumLongitude180,
          maximumLongitude180);
    addResolution(camera.PixelResolution());
  }

  // The radius is kept in metres, the unit in which scanRingSeams builds its distances.
  void CameraGroundRange::addRingPoint(Camera &camera) {
    widen(camera.LocalRadius().meters(), minimumRingRadius, maximumRingRadius);
    const double longitude = camera.UniversalLongitude();
    widen(longitude, minimumRingLongitude, maximumRingLongitude);
    widen(longitude > 180.0 ? longitude - 360.0 : longitude, minimumRingLongitude180,
          maximumRingLongitude180);
    addResolution(camera.PixelResolution());
  }

  void CameraGroundRange::wholeLongitudes() {
    minimumLongitude = 0.0;
    maximumLongitude = 360.0;
    minimumLongitude180 = -180.0;
    maximumLongitude180 = 180.0;
  }

  // A pole inside the image sets one end of the latitude range, 90 the maximum and -90 the
  // minimum. With no valid radius there the ranges stay as they are.
  void CameraGroundRange::addPole(Camera &camera, double latitude) {
    const Distance radius = camera.LocalRadius(latitude, 0.0);
    if (!radius.isValid()) {
      return;
    }
    const SurfacePoint pole(Latitude(latitude, Angle::Degrees), Longitude(0.0, Angle::Degrees),
                            radius);
    // SetGround must run first, because inside reads the sample and line it leaves in the camera.
    if (camera.SetGround(pole) && inside(camera)) {
      (latitude > 0.0 ? maximumLatitude : minimumLatitude) = latitude;
      // Every meridian meets at the pole, so an image that contains it covers all longitudes in
      // both forms.
      wholeLongitudes();
    }
  }

  void CameraGroundRange::scanLongitudeSeams(Camera &camera) {
    // Latitudes 10 to 30 give a step of 2, so the seams are tested at 10, 12 and so on up to 30.
    const double step = (maximumLatitude - minimumLatitude) / 10.0;
    for (double latitude = minimumLatitude; notPast(latitude, maximumLatitude); latitude += step) {
      const Latitude lat(latitude, Angle::Degrees);
      // Seeing longitude 0 means the area lies on both sides of the 0/360 seam. The outline's
      // corners may only come near 0 and 360, so the range is set to the full circle. Longitude
      // 180 does the same for the other form.
      if (camera.SetGround(lat, Longitude(0.0, Angle::Degrees)) && inside(camera)) {
        minimumLongitude = 0.0;
        maximumLongitude = 360.0;
        return;
      }
      if (camera.SetGround(lat, Longitude(180.0, Angle::Degrees)) && inside(camera)) {
        minimumLongitude180 = -180.0;
        maximumLongitude180 = 180.0;
        return;
      }
      // One value is tested when the range has no width.
      if (step == 0.0) {
        return;
      }
    }
  }

  // Ring points lie in the plane, so latitude stays 0 and the scan steps through radius instead, a
  // tenth of the range at a time.
  void CameraGroundRange::scanRingSeams(Camera &camera) {
    const double step = (maximumRingRadius - minimumRingRadius) / 10.0;
    for (double radius = minimumRingRadius; radius <= maximumRingRadius; radius += step) {
      const Distance distance(radius, Distance::Meters);
      if (camera.SetGround(SurfacePoint(Latitude(0.0, Angle::Degrees),
                                        Longitude(0.0, Angle::Degrees), distance)) &&
          inside(camera)) {
        minimumRingLongitude = 0.0;
        maximumRingLongitude = 360.0;
        return;
      }
      if (camera.SetGround(SurfacePoint(Latitude(0.0, Angle::Degrees),
                                        Longitude(180.0, Angle::Degrees), distance)) &&
          inside(camera)) {
        minimumRingLongitude180 = -180.0;
        maximumRingLongitude180 = 180.0;
        return;
      }
      if (step == 0.0) {
        return;
      }
    }
  }

  // The ranges are reset once, before the loop, so they gather over all bands tested; a later
  // band's seam scan therefore uses latitudes found by earlier bands too.
  void CameraGroundRange::computeGround(Camera &camera) {
    groundComputed = true;
    resetGround();
    for (int band = 1; band <= bandsOf(camera); ++band) {
      camera.SetBand(band);
      walkOutline(camera, [&] { addGroundPoint(camera); });

      double latitude = 0.0;
      double longitude = 0.0;
      camera.subSpacecraftPoint(latitude, longitude);
      const Distance radius = camera.LocalRadius(latitude, longitude);
      if (radius.isValid() &&
          camera.SetGround(SurfacePoint(Latitude(latitude, Angle::Degrees),
                                        Longitude(longitude, Angle::Degrees), radius)) &&
          inside(camera)) {
        // Only the resolution is taken from this point: it may be finer here than anywhere on the
        // outline.
        addResolution(camera.PixelResolution());
      }
      // The poles come before the seam scan, so that the scan's latitudes reach as far as a pole
      // in view.
      addPole(camera, 90.0);
      addPole(camera, -90.0);
      // A pole can set one latitude end while no corner met the target, so both ends are tested; a
      // scan from an unset end would have no meaningful step.
      if (minimumLatitude != DBL_MAX && maximumLatitude != -DBL_MAX) {
        scanLongitudeSeams(camera);
      }
    }
  }

  void CameraGroundRange::computeRing(Camera &camera) {
    ringComputed = true;
    resetRing();
    for (int band = 1; band <= bandsOf(camera); ++band) {
      camera.SetBand(band);
      walkOutline(camera, [&] { addRingPoint(camera); });
      if (minimumRingRadius != DBL_MAX && maximumRingRadius != -DBL_MAX) {
        scanRingSeams(camera);
      }
    }
  }

  bool CameraGroundRange::groundMissed() const {
    return minimumLongitude == DBL_MAX || minimumLatitude == DBL_MAX ||
           maximumLongitude == -DBL_MAX || maximumLatitude == -DBL_MAX;
  }

  // The maximum radius needs no test of its own, since addRingPoint sets both radius ends
  // together.
  bool CameraGroundRange::ringMissed() const {
    return minimumRingRadius == DBL_MAX || minimumRingLongitude == DBL_MAX ||
           maximumRingLongitude == -DBL_MAX;
  }
}
