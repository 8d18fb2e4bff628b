#ifndef RadarSlantRangeMap_h
#define RadarSlantRangeMap_h

#include <vector>

#include "CameraDistortionMap.h"

namespace Tavi {
  class PvlKeyword;

  /**
   * The distortion map of a radar camera: ground range (metres, the
   * distorted x) to slant range and back. Slant range is a cubic in ground
   * range whose coefficients change over the image; they are given as rows
   * at times and interpolated to the camera's current time at every
   * conversion. The undistorted x is the slant range divided by the range
   * weight; the way back multiplies by it and finds the ground range by a
   * root search over a quarter of an image width beyond either edge.
   *
   * Every conversion from ground range sets the camera's focal length to
   * the slant range in metres.
   */
  class RadarSlantRangeMap : public CameraDistortionMap {
    public:
      RadarSlantRangeMap(Camera *parent, double groundRangeResolution);

      bool SetFocalPlane(double dx, double dy) override;
      bool SetUndistortedFocalPlane(double ux, double uy) override;

      //! Appends the keyword's rows of (UTC time, a0, a1, a2, a3), times ascending.
      void SetCoefficients(PvlKeyword &keyword);
      void SetWeightFactors(double rangeWeight, double dopplerWeight);
      //! The coefficients in force at the camera's current time.
      void ComputeA();

    private:
      double slantRange(double groundRange) const;
      //! The ground range of a slant range in metres, or false without a root in the search range.
      bool findGroundRange(double slant, double &groundRange) const;

      double m_a0 = 0.0;
      double m_a1 = 0.0;
      double m_a2 = 0.0;
      double m_a3 = 0.0;
      std::vector<double> m_time;
      std::vector<double> m_a0Table;
      std::vector<double> m_a1Table;
      std::vector<double> m_a2Table;
      std::vector<double> m_a3Table;
      int m_maxIterations = 30;
      /**
       * Metres of ground range. At the first choice of 0.1 m, pixels came back
       * up to 1e-4 of a sample off; a micrometre keeps the way back within a
       * millionth of a pixel at a few more root-finding steps.
       */
      double m_tolerance = 1e-6;
      double m_initialMinGroundRange;
      double m_initialMaxGroundRange;
      double m_rangeWeight = 1.0;
      double m_dopplerWeight = 1.0;
  };
}

#endif
