/*
 * Answers the footprint walk's questions about a cube by passing them to one universal ground map,
 * which keeps the last point set. SetImage or SetUniversalGround therefore comes first, and the
 * position, coordinate and angle getters then read that point. HasPixel goes to the cube itself
 * instead, through a one-pixel brick.
 */
#include "CubeFootprintGroundMap.h"

#include <cmath>

#include "Brick.h"
#include "Camera.h"
#include "Cube.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "UniversalGroundMap.h"

namespace Tavi {
  CubeFootprintGroundMap::CubeFootprintGroundMap(Cube &cube, int band)
      : m_cube(cube), m_groundMap(), m_projected(false), m_brick() {
    // Whether the cube has a geometry at all is asked first, so that a cube
    // without one gets the footprint's own error rather than the ground map's.
    try {
      Camera *camera = cube.camera();
      // A camera that carries a projection also counts as projected, so that its pixels are asked
      // too.
      m_projected = camera && camera->HasProjection();
    }
    catch (IException &cameraError) {
      try {
        // Called only to see whether it raises; the result is dropped.
        cube.projection();
        m_projected = true;
      }
      catch (IException &projectionError) {
        IException failure(IException::UserError,
                           "Can not create polygon, cube [" + cube.fileName() +
                               "] is not a camera or map projection",
                           TAVI_FILEINFO);
        failure.append(cameraError);
        failure.append(projectionError);
        throw failure;
      }
    }
    m_groundMap.reset(new UniversalGroundMap(cube, UniversalGroundMap::PreferCamera));
    m_groundMap->SetBand(band);
    m_brick.reset(new Brick(cube, 1, 1, 1));
  }

  // Defined here, where Brick and UniversalGroundMap are complete types, as the unique pointers
  // need to delete them.
  CubeFootprintGroundMap::~CubeFootprintGroundMap() {
  }

  QString CubeFootprintGroundMap::ImageName() const {
    return m_cube.fileName();
  }

  int CubeFootprintGroundMap::ImageSamples() const {
    return m_cube.sampleCount();
  }

  int CubeFootprintGroundMap::ImageLines() const {
    return m_cube.lineCount();
  }

  bool CubeFootprintGroundMap::Projected() const {
    return m_projected;
  }

  bool CubeFootprintGroundMap::HasPixel(double sample, double line) {
    // Rounds to the pixel's number: 0.5 and 1.49 give 1, 1.5 gives 2, and 0.49 gives 0, which is
    // refused below.
    const double s = std::floor(sample + 0.5);
    const double l = std::floor(line + 0.5);
    // Put as a negated test so that NaN, which fails every comparison, is refused too, before the
    // conversion to int.
    if (!(s >= 1.0 && s <= m_cube.sampleCount() && l >= 1.0 && l <= m_cube.lineCount())) {
      return false;
    }
    m_brick->SetBasePosition(int(s), int(l), 1);
    m_cube.read(*m_brick);
    return !IsNullPixel((*m_brick)[0]);
  }

  bool CubeFootprintGroundMap::SetImage(double sample, double line) {
    return m_groundMap->SetImage(sample, line);
  }

  bool CubeFootprintGroundMap::SetUniversalGround(double latitude, double longitude) {
    return m_groundMap->SetUniversalGround(latitude, longitude);
  }

  double CubeFootprintGroundMap::Sample() const {
    return m_groundMap->Sample();
  }

  double CubeFootprintGroundMap::Line() const {
    return m_groundMap->Line();
  }

  double CubeFootprintGroundMap::UniversalLatitude() const {
    return m_groundMap->UniversalLatitude();
  }

  double CubeFootprintGroundMap::UniversalLongitude() const {
    return m_groundMap->UniversalLongitude();
  }

  bool CubeFootprintGroundMap::HasCamera() const {
    return m_groundMap->camera() != nullptr;
  }

  double CubeFootprintGroundMap::EmissionAngle() const {
    // Needs HasCamera() to be true, as does IncidenceAngle.
    return m_groundMap->camera()->EmissionAngle();
  }

  double CubeFootprintGroundMap::IncidenceAngle() const {
    return m_groundMap->camera()->IncidenceAngle();
  }

  void CubeFootprintGroundMap::IgnoreElevationModel(bool ignore) {
    // Without a camera there is nothing to switch, and the call does nothing.
    if (Camera *camera = m_groundMap->camera()) {
      camera->IgnoreElevationModel(ignore);
    }
  }

  UniversalGroundMap &CubeFootprintGroundMap::groundMap() const {
    return *m_groundMap;
  }
}
