#ifndef CameraMapTransform_h
#define CameraMapTransform_h

#include "Transform.h"

namespace Tavi {
  class Camera;
  class Projection;
  class TProjection;

  /**
   * Where each pixel of a map cube was seen in a camera's image, for
   * rubber-sheet resampling of the image onto the map: the map pixel's
   * ground point comes from the map's projection and goes through the
   * camera back to an image position. A ground point the camera cannot see
   * has no input, and its map pixel stays Null.
   *
   * The map is the projection of the new cube, with its pixel mapper, as
   * ProjectionFactory::CreateForCube gives it; camera and map stay the
   * caller's and are moved by every call.
   */
  class CameraMapTransform : public Transform {
    public:
      CameraMapTransform(Camera &camera, Projection &map, int samples, int lines);

      int OutputSamples() const override;
      int OutputLines() const override;
      bool Xform(double &inSample, double &inLine, double outSample, double outLine) override;

    private:
      Camera &m_camera;
      TProjection &m_map;
      int m_samples;
      int m_lines;
  };
}

#endif
