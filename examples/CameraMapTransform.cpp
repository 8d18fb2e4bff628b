/*
 * Answers the resampler's question backwards, from an output pixel to an input position. Each
 * answer passes through the current state of the map and then of the camera, so the order of the
 * calls matters.
 */
#include "CameraMapTransform.h"

#include "Camera.h"
#include "IException.h"
#include "Projection.h"
#include "TProjection.h"

namespace Tavi {
  namespace {
    //! Camera images map onto bodies, whose projections give latitudes and longitudes.
    TProjection &triaxial(Projection &map) {
      // Casting the pointer gives null on a mismatch, so the constructor can throw an error that
      // names the projection.
      TProjection *ground = dynamic_cast<TProjection *>(&map);
      if (!ground) {
        throw IException(IException::ProgrammerError,
                         "A camera image maps through a triaxial projection, not [" + map.Name() +
                             "]",
                         TAVI_FILEINFO);
      }
      return *ground;
    }
  }

  CameraMapTransform::CameraMapTransform(Camera &camera, Projection &map, int samples, int lines)
      : m_camera(camera), m_map(triaxial(map)), m_samples(samples), m_lines(lines) {
  }

  int CameraMapTransform::OutputSamples() const {
    return m_samples;
  }

  int CameraMapTransform::OutputLines() const {
    return m_lines;
  }

  bool CameraMapTransform::Xform(double &inSample, double &inLine, double outSample,
                                 double outLine) {
    // The latitude and longitude are read only after SetWorld succeeds. On failure inSample and
    // inLine keep their old values.
    if (!m_map.SetWorld(outSample, outLine) ||
        !m_camera.SetUniversalGround(m_map.UniversalLatitude(), m_map.UniversalLongitude())) {
      return false;
    }
    inSample = m_camera.Sample();
    inLine = m_camera.Line();
    return true;
  }
}
