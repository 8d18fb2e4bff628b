#ifndef CameraLookProjection_h
#define CameraLookProjection_h

namespace Tavi {
  class Camera;

  /**
   * The camera's current look direction carried onto the focal plane and
   * the detector, for the searches that ask, at one time after another,
   * where on the detector a ground point or a sky direction falls.
   *
   * The focal plane faces the distortion map's z direction, as on the way
   * from the image to the ground; without it a camera whose focal plane
   * faces -z would find every point at its mirror image.
   */
  class CameraLookProjection {
    public:
      //! Undistorted focal-plane x and y in millimetres.
      static void undistorted(const Camera &camera, double &ux, double &uy);
      /**
       * The undistorted position through the distortion and focal-plane maps;
       * the focal-plane map then holds the detector position. Where the
       * distortion cannot be inverted the undistorted position stands.
       * False when the focal-plane map refuses.
       */
      static bool toDetector(Camera &camera, double ux, double uy);
  };
}

#endif
