#ifndef PushFrameCameraGroundMap_h
#define PushFrameCameraGroundMap_h

#include "CameraGroundMap.h"

namespace Tavi {
  class PushFrameCameraDetectorMap;

  /**
   * The ground map of a push-frame camera: it finds the framelet that images
   * a ground point, then maps the point as a framing camera would at that
   * framelet's time. A search on the spacecraft's distance to the point
   * comes close; a walk over framelets of the band's parity (an instrument
   * may interleave two bands, one in the even framelets and one in the odd)
   * then takes the one whose middle the point falls nearest.
   */
  class PushFrameCameraGroundMap : public CameraGroundMap {
    public:
      //! evenFramelets: the camera's band is imaged in the even-numbered framelets.
      PushFrameCameraGroundMap(Camera *parent, bool evenFramelets);

      bool SetGround(const Latitude &lat, const Longitude &lon) override;
      //! The point's latitude and longitude; its radius is the shape model's.
      bool SetGround(const SurfacePoint &surfacePoint) override;

      bool evenFramelets() const { return m_evenFramelets; }

      //! Kilometres from the spacecraft at a framelet's time; the largest double where the point cannot be set.
      double FindSpacecraftDistance(int framelet, const SurfacePoint &surfacePoint);
      //! The square of the point's distance in lines from the framelet's middle; the largest double where it cannot be placed.
      double FindDistance(int framelet, const SurfacePoint &surfacePoint);

    private:
      PushFrameCameraDetectorMap *detectorMap() const;
      //! True with framelet set to the framelet nearest the spacecraft's closest approach.
      bool closestFramelet(const SurfacePoint &surfacePoint, int &framelet);
      //! True with framelet set to the framelet of the band's parity that holds the point.
      bool bestFramelet(const SurfacePoint &surfacePoint, int &framelet);
      bool inImage(int framelet) const;

      bool m_evenFramelets;
  };
}

#endif
