#ifndef CameraPointInfo_h
#define CameraPointInfo_h

#include <memory>

#include <QString>

namespace Tavi {
  class Camera;
  class Cube;
  class CubeManager;
  class PvlGroup;

  /**
   * What a cube's camera sees at one point: the camera is set to an image
   * position or a universal ground point and the answer is a "GroundPoint"
   * group with the point's image position, pixel value, ground and sky
   * coordinates, resolutions, spacecraft and sun geometry, photometric
   * angles and times. A point the camera cannot place raises an error, or,
   * when the caller allows errors, gives the same group filled with "NULL"
   * and the error's text. Each query hands back a new group the caller owns.
   *
   * Cubes are kept open by an owned cube manager (at most 50 at a time); the
   * cube and camera pointers are the manager's and the cube's.
   */
  class CameraPointInfo {
    public:
      CameraPointInfo();
      virtual ~CameraPointInfo();

      CameraPointInfo(const CameraPointInfo &) = delete;
      CameraPointInfo &operator=(const CameraPointInfo &) = delete;

      void SetCube(const QString &cubeFileName);

      PvlGroup *SetImage(const double sample, const double line, const bool outside = false,
                         const bool errors = false);
      //! At the given sample and half the line count.
      PvlGroup *SetSample(const double sample, const bool outside = false,
                          const bool errors = false);
      //! At the given line and half the sample count.
      PvlGroup *SetLine(const double line, const bool outside = false, const bool errors = false);
      //! At half the sample and half the line count.
      PvlGroup *SetCenter(const bool outside = false, const bool errors = false);
      PvlGroup *SetGround(const double latitude, const double longitude,
                          const bool outside = false, const bool errors = false);

      Camera *camera();
      Cube *cube();

    protected:
      bool CheckCube();
      virtual PvlGroup *GetPointInfo(bool passed, bool outside, bool errors);

    private:
      void fillFailure(PvlGroup &group, const QString &error, bool errors);
      void fillSuccess(PvlGroup &group, bool errors);
      QString pixelValue();

      std::unique_ptr<CubeManager> m_usedCubes;
      Cube *m_currentCube;
      Camera *m_camera;
  };
}

#endif
