#ifndef CameraFactory_h
#define CameraFactory_h

#include <memory>

namespace Tavi {
  class Camera;
  class Cube;
  class Pvl;

  /**
   * Makes the camera of a cube. Instrument cameras live in plug-in
   * libraries named in the registry files "Camera.plugin" (the
   * installation's "$TAVIROOT/lib/" one, and the current folder's first
   * when the preferences allow it), one group per camera, named by the
   * label's SpacecraftName and InstrumentId upper-cased and joined by "/"
   * with every blank removed; each group gives Library, Routine and the
   * camera model's Version.
   *
   * A cube's Kernels group records the CameraVersion its navigation was
   * attached with; a camera is made only while that matches the
   * registry's. Cubes get their camera through Cube::camera, which this
   * factory serves.
   */
  class CameraFactory {
    public:
      //! A new camera for the cube, owned by the caller.
      static std::unique_ptr<Camera> Create(Cube &cube);
      //! The registry's version of the camera model the label describes.
      static int CameraVersion(Pvl &label);
      static int CameraVersion(Cube &cube);
      //! Reads the registry files once they exist.
      static void initPlugin();
  };
}

#endif
