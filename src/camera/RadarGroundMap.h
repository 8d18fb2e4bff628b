#ifndef RadarGroundMap_h
#define RadarGroundMap_h

#include <vector>

#include "CameraGroundMap.h"
#include "Radar.h"

namespace Tavi {
  /**
   * The ground map of a radar camera. A radar sees the ground point where
   * the sphere of the slant range about the spacecraft meets the body on
   * the plane of zero Doppler (across the velocity), on the side it looks
   * at. Image to ground intersects the two with the body's shape at the
   * camera's time; ground to image searches the image time for the pulse
   * that sees the point at zero Doppler and gives its slant range.
   *
   * Focal-plane x is the slant range in metres over the range sigma,
   * focal-plane y the Doppler in hertz over the Doppler sigma (0 on the
   * image). Positions and velocities are body-fixed, in km and km/s.
   */
  class RadarGroundMap : public CameraGroundMap {
    public:
      //! The wavelength in kilometres.
      RadarGroundMap(Camera *parent, Radar::LookDirection lookDirection, double waveLength);

      bool SetFocalPlane(double ux, double uy, double uz) override;
      bool SetGround(const Latitude &lat, const Longitude &lon) override;
      bool SetGround(const SurfacePoint &surfacePoint) override;
      //! Slant range and Doppler of a point at the current time; always true.
      bool GetXY(const SurfacePoint &point, double *cudx, double *cudy) override;
      using CameraGroundMap::GetXY;
      bool GetdXYdPosition(SpicePosition::PartialType varType, int coefIndex, double *cudx,
                           double *cudy) override;
      //! Range and Doppler do not depend on the pointing: both derivatives are 0.
      bool GetdXYdOrientation(SpiceRotation::PartialType varType, int coefIndex, double *cudx,
                              double *cudy) override;
      bool GetdXYdPoint(std::vector<double> d_pB, double *cudx, double *cudy) override;

      //! Metres per focal-plane x unit.
      void SetRangeSigma(double rangeSigma) { m_rangeSigma = rangeSigma; }
      //! Hertz per focal-plane y unit.
      void SetDopplerSigma(double dopplerSigma) { m_dopplerSigma = dopplerSigma; }

      /**
       * Seconds within which the pulse time of a ground point is found: a
       * twentieth of a line over the camera's cache. It is taken from the
       * cache when needed, since the map is made before the camera loads it.
       */
      double TimeTolerance() const;

      //! The Doppler (Hz) of a body-fixed point (km) at the current time; sets the slant range.
      double ComputeXv(const double point[3]);

    private:
      //! The spacecraft's body-fixed position and velocity at the current time.
      void spacecraftState(double position[3], double velocity[3]) const;
      //! The pulse time at which the point has zero Doppler, false without one.
      bool findZeroDopplerTime(const double point[3]);
      bool onLookSide(const double point[3]) const;
      bool Iterate(double &radius, double rangeSquared, const double up[3],
                   const double side[3], double point[3], double &lat, double &lon,
                   const double spacecraft[3], bool useSlope, double slope);

      Radar::LookDirection m_lookDirection;
      /**
       * Kilometres. A settling of 0.1 m, the first choice, leaves ground points
       * about 1e-6 of a 75 m pixel off; a hundredth of a millimetre keeps the
       * way back to the image within a millionth of a pixel.
       */
      double m_radiusTolerance = 1e-8;
      //! Kilometres, of the last Doppler.
      double m_slantRange = 0.0;
      double m_rangeSigma = 1.0;
      double m_dopplerSigma = 1.0;
      double m_waveLength;
      // What the last GetXY saw, for the derivatives.
      double m_lookB[3] = {0.0, 0.0, 0.0};
      double m_spacecraftPosition[3] = {0.0, 0.0, 0.0};
      double m_spacecraftVelocity[3] = {0.0, 0.0, 0.0};
      double m_range = 0.0;
      double m_doppler = 0.0;
  };
}

#endif
