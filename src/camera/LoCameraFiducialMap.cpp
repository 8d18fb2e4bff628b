/*
 * Fits the image positions of fiducial marks to their focal-plane positions and publishes the
 * affine in both directions. The constructor does all the work: the marks must be read before the
 * fit, and the result leaves only through the published transforms, since the object keeps just
 * the marks and the code. A failed read or fit is rethrown as a user error.
 */
#include "LoCameraFiducialMap.h"

#include "Affine.h"
#include "CameraFocalPlaneMap.h"
#include "IException.h"
#include "IString.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

namespace Tavi {
  namespace {
    //! (constant, x term, y term) of an affine's (x term, y term, constant).
    std::vector<double> constantFirst(const std::vector<double> &coefficients) {
      // Affine gives its constant last, while the published transforms take it first.
      return {coefficients[2], coefficients[0], coefficients[1]};
    }
  }

  LoCameraFiducialMap::LoCameraFiducialMap(PvlGroup &instrument, int naifIkCode)
      : m_naifIkCode(naifIkCode) {
    ReadFiducials(instrument);
    // The remainder of a negative odd code is -1, so the test is against 0 and not against 1.
    CreateTrans(naifIkCode % 2 != 0 ? 1 : -1);
  }

  void LoCameraFiducialMap::ReadFiducials(PvlGroup &instrument) {
    try {
      const PvlKeyword &samples = instrument.findKeyword("FiducialSamples");
      const PvlKeyword &lines = instrument.findKeyword("FiducialLines");
      const PvlKeyword &xs = instrument.findKeyword("FiducialXCoordinates");
      const PvlKeyword &ys = instrument.findKeyword("FiducialYCoordinates");
      // Entries of the same index in the four keywords describe one mark.
      for (int i = 0; i < samples.size(); i++) {
        m_fiducialSamples.push_back(toDouble(samples[i]));
        m_fiducialLines.push_back(toDouble(lines[i]));
        m_fiducialXCoordinates.push_back(toDouble(xs[i]));
        m_fiducialYCoordinates.push_back(toDouble(ys[i]));
      }
    }
    catch (IException &e) {
      throw IException(e, IException::UserError,
                       "Unable to read fiducial mapping from cube labels - "
                       "Input cube must be processed in Tavi 2 through platemend "
                       "and converted to Tavi 3 with pds2tavi",
                       TAVI_FILEINFO);
    }
  }

  void LoCameraFiducialMap::CreateTrans(int xSign) {
    Affine affine;
    try {
      affine.Solve(m_fiducialSamples.data(), m_fiducialLines.data(),
                   m_fiducialXCoordinates.data(), m_fiducialYCoordinates.data(),
                   static_cast<int>(m_fiducialSamples.size()));
    }
    catch (IException &e) {
      throw IException(e, IException::UserError, "Unable to create fiducial map.", TAVI_FILEINFO);
    }

    std::vector<double> transX = constantFirst(affine.Coefficients(1));
    const std::vector<double> transY = constantFirst(affine.Coefficients(2));
    std::vector<double> transS = constantFirst(affine.InverseCoefficients(1));
    std::vector<double> transL = constantFirst(affine.InverseCoefficients(2));
    // All of x changes sign, constant included, but in the inverse only the factor of x does. With
    // x = 2 + 0.5 * sample, sample 10 gives 7, published as -7; the inverse -4 + 2 * x becomes -4
    // - 2 * x, which takes -7 back to 10.
    for (double &term : transX) {
      term *= xSign;
    }
    // The inverse takes the sign-flipped x.
    transS[1] *= xSign;
    transL[1] *= xSign;

    CameraFocalPlaneMap::PublishTransforms(m_naifIkCode, transX.data(), transY.data(),
                                           transS.data(), transL.data());
  }
}
