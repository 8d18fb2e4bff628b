#ifndef LoCameraFiducialMap_h
#define LoCameraFiducialMap_h

#include <vector>

namespace Tavi {
  class PvlGroup;

  /**
   * The detector-to-focal-plane transform of a film camera whose frames
   * carry fiducial marks: their focal-plane positions are known and their
   * image positions measured per frame into the Instrument group. The affine
   * fit between the two is written into the process-wide NAIF kernel pool
   * under the instrument's transform names (INS<code>_TRANSX, _TRANSY,
   * _ITRANSS, _ITRANSL), where the focal-plane map made afterwards reads it;
   * the values stay there, replacing earlier ones of the same names.
   *
   * Instruments of even code have their focal-plane x the other way round,
   * so their published x transform, and the x terms of the inverse, change
   * sign.
   */
  class LoCameraFiducialMap {
    public:
      LoCameraFiducialMap(PvlGroup &instrument, int naifIkCode);

    private:
      void ReadFiducials(PvlGroup &instrument);
      void CreateTrans(int xSign);

      std::vector<double> m_fiducialSamples;
      std::vector<double> m_fiducialLines;
      std::vector<double> m_fiducialXCoordinates;
      std::vector<double> m_fiducialYCoordinates;
      int m_naifIkCode;
  };
}

#endif
