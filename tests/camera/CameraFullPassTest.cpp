#include <gtest/gtest.h>

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "AlphaCube.h"
#include "Angle.h"
#include "Camera.h"
#include "CameraDetectorMap.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "Distance.h"
#include "FramerCube.h"
#include "Latitude.h"
#include "Longitude.h"
#include "NaifToolkit.h"
#include "ShapeModel.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "Target.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  constexpr int Size = 1024;

  uint64_t bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
  }

  /**
   * The framing camera's two directions as the Parts compose them, step by
   * step from the camera's own maps, the navigation state's matrices and
   * positions and the toolkit's routines, with the shape's intersection
   * asked through its plain vector interface: what every pixel of the
   * camera must give to the last bit, however its inner path is built.
   */
  class PlainFramingPath {
    public:
      PlainFramingPath(Camera &camera, Cube &cube) : m_camera(camera), m_alpha(cube) {
        const std::vector<double> body = camera.bodyRotation()->Matrix();
        const std::vector<double> pointing = camera.instrumentRotation()->Matrix();
        double toBody[3][3];
        double toCamera[3][3];
        std::copy(body.begin(), body.end(), &toBody[0][0]);
        std::copy(pointing.begin(), pointing.end(), &toCamera[0][0]);
        mxmt_c(toBody, toCamera, m_cameraToBody);
        camera.instrumentPosition(m_spacecraft);
      }

      //! The ground point of an image position; false where the look misses.
      bool imageToGround(double sample, double line, SurfacePoint &point) {
        CameraDetectorMap &detector = *m_camera.DetectorMap();
        CameraFocalPlaneMap &focalPlane = *m_camera.FocalPlaneMap();
        CameraDistortionMap &distortion = *m_camera.DistortionMap();
        detector.SetParent(m_alpha.AlphaSample(sample), m_alpha.AlphaLine(line));
        focalPlane.SetDetector(detector.DetectorSample(), detector.DetectorLine());
        distortion.SetFocalPlane(focalPlane.FocalPlaneX(), focalPlane.FocalPlaneY());
        const double look[3] = {distortion.UndistortedFocalPlaneX(),
                                distortion.UndistortedFocalPlaneY(),
                                distortion.ZDirection() * m_camera.FocalLength()};
        double unit[3];
        vhat_c(look, unit);
        std::vector<double> lookB(3);
        mxv_c(m_cameraToBody, unit, lookB.data());
        ShapeModel &shape = *m_camera.target()->shape();
        if (!shape.intersectSurface(std::vector<double>(m_spacecraft, m_spacecraft + 3), lookB)) {
          return false;
        }
        point = *shape.surfaceIntersection();
        return true;
      }

      //! The image position of a ground point, refused beyond the limb.
      bool groundToImage(const SurfacePoint &point, double &sample, double &line) {
        const double p[3] = {point.GetX().kilometers(), point.GetY().kilometers(),
                             point.GetZ().kilometers()};
        double lookB[3];
        for (int i = 0; i < 3; i++) {
          lookB[i] = p[i] - m_spacecraft[i];
        }
        // The emission angle against the radial normal of the ellipsoid.
        double normal[3];
        double length = 0.0;
        unorm_c(p, normal, &length);
        double toward[3];
        double difference[3];
        vsub_c(m_spacecraft, p, difference);
        unorm_c(difference, toward, &length);
        const double cosine = vdot_c(normal, toward);
        const double emission =
            cosine >= 1.0 ? 0.0 : cosine <= -1.0 ? 180.0 : std::acos(cosine) * 180.0 / M_PI;
        if (std::fabs(emission) > 90.0) {
          return false;
        }
        double lookC[3];
        mtxv_c(m_cameraToBody, lookB, lookC);
        CameraDistortionMap &distortion = *m_camera.DistortionMap();
        const double scale = m_camera.FocalLength() * distortion.ZDirection() / lookC[2];
        CameraFocalPlaneMap &focalPlane = *m_camera.FocalPlaneMap();
        CameraDetectorMap &detector = *m_camera.DetectorMap();
        if (!distortion.SetUndistortedFocalPlane(lookC[0] * scale, lookC[1] * scale) ||
            !focalPlane.SetFocalPlane(distortion.FocalPlaneX(), distortion.FocalPlaneY()) ||
            !detector.SetDetector(focalPlane.DetectorSample(), focalPlane.DetectorLine())) {
          return false;
        }
        sample = m_alpha.BetaSample(detector.ParentSample());
        line = m_alpha.BetaLine(detector.ParentLine());
        return true;
      }

    private:
      Camera &m_camera;
      AlphaCube m_alpha;
      double m_cameraToBody[3][3];
      double m_spacecraft[3];
  };

  //! Counts the pixels whose answers differ and keeps the first few.
  struct Differences {
    int count = 0;
    std::ostringstream first;

    void note(const char *what, int sample, int line) {
      if (count++ < 5) {
        first << what << " at sample " << sample << ", line " << line << "\n";
      }
    }
  };

  bool sameBits(const SurfacePoint &a, const SurfacePoint &b) {
    return bitsOf(a.GetX().meters()) == bitsOf(b.GetX().meters()) &&
           bitsOf(a.GetY().meters()) == bitsOf(b.GetY().meters()) &&
           bitsOf(a.GetZ().meters()) == bitsOf(b.GetZ().meters());
  }
}

// Every pixel of a 1024 x 1024 framing image to the ground, and every
// ground point back (from latitude, longitude and radius, and from the
// surface point itself), gives what the plain composition gives, bit for
// bit; so do positions far off the image on each line, one of whose
// looks passes the limb.
TEST(CameraFullPass, EveryPixelAndItsWayBackGiveThePlainPathsBits) {
  installCameraPlugins();
  TemporaryFolder folder;
  FramerCube framer(folder.path());
  Cube cube;
  cube.open(framer.storedCube("image.cub", FramerFrame{Size, Size, 1, 1, 1}), "r");
  Camera &camera = *cube.camera();
  PlainFramingPath plain(camera, cube);

  Differences differences;
  int hits = 0;
  int misses = 0;
  std::vector<int> samples;
  for (int sample = 1; sample <= Size; sample++) {
    samples.push_back(sample);
  }
  samples.push_back(-20000);
  samples.push_back(Size + 20000);
  for (int line = 1; line <= Size; line++) {
    for (int sample : samples) {
      const bool hit = camera.SetImage(sample, line);
      const SurfacePoint point = camera.GetSurfacePoint();
      const double latitude = camera.UniversalLatitude();
      const double longitude = camera.UniversalLongitude();
      const double radius = camera.LocalRadius().meters();
      SurfacePoint expected;
      if (hit != plain.imageToGround(sample, line, expected)) {
        differences.note("image to ground: hit or miss", sample, line);
        continue;
      }
      if (!hit) {
        misses++;
        continue;
      }
      hits++;
      if (!sameBits(point, expected)) {
        differences.note("image to ground: ground point", sample, line);
      }

      double expectedSample = 0.0;
      double expectedLine = 0.0;
      const SurfacePoint universal(Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole),
                                   Longitude(longitude, Angle::Degrees, Longitude::PositiveEast,
                                             Longitude::Domain0To360),
                                   Distance(radius, Distance::Meters));
      const bool back = plain.groundToImage(universal, expectedSample, expectedLine);
      if (camera.SetUniversalGround(latitude, longitude, radius) != back ||
          (back && (bitsOf(camera.Sample()) != bitsOf(expectedSample) ||
                    bitsOf(camera.Line()) != bitsOf(expectedLine)))) {
        differences.note("latitude, longitude and radius to image", sample, line);
      }
      const bool pointBack = plain.groundToImage(point, expectedSample, expectedLine);
      if (camera.SetGround(point) != pointBack ||
          (pointBack && (bitsOf(camera.Sample()) != bitsOf(expectedSample) ||
                         bitsOf(camera.Line()) != bitsOf(expectedLine)))) {
        differences.note("surface point to image", sample, line);
      }
    }
  }
  EXPECT_EQ(0, differences.count) << differences.first.str();
  // One of the far positions of each line still sees Mars, the other looks past it.
  EXPECT_EQ(Size * Size + Size, hits);
  EXPECT_EQ(Size, misses);
}
