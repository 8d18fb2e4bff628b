#ifndef CameraGroundRange_h
#define CameraGroundRange_h

namespace Tavi {
  class Camera;

  /**
   * What a camera's image covers, found once and kept: the latitude and
   * longitude range (longitudes in the 0 to 360 and the -180 to 180 domain)
   * for bodies, the ring radius and ring longitude range for ring planes,
   * and the best and worst pixel resolution of either walk. The walks go
   * round the image outline over pixel corners and then test whether a
   * pole, the sub-spacecraft point or a longitude seam lies in the image.
   * Before a walk the minima are the largest double and the maxima its
   * negative, so a walk that met nothing leaves them so.
   *
   * Owned by its camera; the walks move the camera, which saves and
   * restores its own position around them.
   */
  class CameraGroundRange {
    public:
      //! Walks every band of the camera for the ground range and resolutions.
      void computeGround(Camera &camera);
      //! Walks every band of the camera for the ring range and resolutions.
      void computeRing(Camera &camera);

      //! Whether a walk left any extreme as it was reset.
      bool groundMissed() const;
      bool ringMissed() const;

      double minimumLatitude = 0.0;
      double maximumLatitude = 0.0;
      double minimumLongitude = 0.0;
      double maximumLongitude = 0.0;
      double minimumLongitude180 = 0.0;
      double maximumLongitude180 = 0.0;
      double minimumResolution = 0.0;
      double maximumResolution = 0.0;
      double minimumRingRadius = 0.0;
      double maximumRingRadius = 0.0;
      double minimumRingLongitude = 0.0;
      double maximumRingLongitude = 0.0;
      double minimumRingLongitude180 = 0.0;
      double maximumRingLongitude180 = 0.0;
      bool groundComputed = false;
      bool ringComputed = false;

    private:
      template <typename Update> static void walkOutline(Camera &camera, Update update);
      static bool inside(const Camera &camera);
      void resetGround();
      void resetRing();
      void addResolution(double resolution);
      void addGroundPoint(Camera &camera);
      void addRingPoint(Camera &camera);
      void addPole(Camera &camera, double latitude);
      void scanLongitudeSeams(Camera &camera);
      void scanRingSeams(Camera &camera);
      void wholeLongitudes();
  };
}

#endif
