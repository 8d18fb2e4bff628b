#ifndef FocalPlaneProjection_h
#define FocalPlaneProjection_h

namespace Tavi {
  class Camera;

  /**
   * What every ground point projected into a camera's focal plane at one
   * instant shares: the J2000-to-body and J2000-to-camera matrices, the
   * spacecraft in the body-fixed frame and the signed focal length. A value
   * taken from the camera's state when made; it does not follow the camera
   * afterwards, so whoever keeps one must make it again once the camera's
   * time, rotations or position change.
   *
   * The arithmetic is the ground map's own, step for step, so that a
   * projection kept for many points gives each point's focal-plane position
   * and derivatives to the bit of a ground map asked afresh.
   */
  class FocalPlaneProjection {
    public:
      //! The projection of the camera as it stands (its current time).
      explicit FocalPlaneProjection(Camera &camera);

      /**
       * A body-fixed point (km) in the focal plane: the J2000 and camera-frame
       * looks and the undistorted x and y. False, with nothing written, for a
       * point whose radius turns more than 90 degrees away from the
       * spacecraft (behind the limb).
       */
      bool project(const double pointB[3], double lookJ[3], double lookC[3], double *x,
                   double *y) const;
      //! The camera-frame derivative of a body-fixed derivative of the look.
      void bodyToCamera(const double dlookB[3], double dlookC[3]) const;
      //! The camera-frame derivative of a J2000 derivative of the look.
      void j2000ToCamera(const double dlookJ[3], double dlookC[3]) const;
      //! The focal-plane derivative of a camera-frame look derivative at the look lookC.
      void focalPlaneDerivative(const double lookC[3], const double dlookC[3], double *dx,
                                double *dy) const;

      const double *spacecraft() const { return m_spacecraft; }
      double focalLength() const { return m_focalLength; }

    private:
      double m_toBody[3][3];
      double m_toCamera[3][3];
      double m_spacecraft[3];
      double m_focalLength;
  };
}

#endif
