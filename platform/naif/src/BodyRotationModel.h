#ifndef BodyRotationModel_h
#define BodyRotationModel_h

#include <vector>

#include "StateTransform.h"

namespace TaviNaif {

class KernelPool;

// A body's orientation from a text PCK: the pole's right ascension and
// declination and the prime meridian as polynomials in time (centuries and
// days from the model's epoch) plus the sine and cosine terms of the
// nutation and precession angles of the body's system, which give
// M(inertial -> body) = [W]_3 [pi/2 - DEC]_1 [pi/2 + RA]_3 and its rate.
class BodyRotationModel {
 public:
  // Reads the BODY<body>_ variables and those of its system; missing pole
  // or meridian data are a ToolkitError.
  BodyRotationModel(const KernelPool &pool, int body);

  // The inertial frame the model is given in (J2000 unless the system's
  // CONSTANTS_REF_FRAME says otherwise).
  int inertialFrame() const { return m_inertialFrame; }
  // M(inertial -> body) and, when asked for, its time derivative.
  StateTransform orientation(double et, bool withDerivative) const;

 private:
  struct Angle {
    double value;
    double rate;
  };

  Angle series(const std::vector<double> &polynomial, const std::vector<double> &terms, double time,
               double timeUnit, const std::vector<Angle> &phases, bool cosine) const;

  int m_inertialFrame;
  double m_epoch;
  int m_phaseDegree;
  std::vector<double> m_ra;
  std::vector<double> m_dec;
  std::vector<double> m_pm;
  std::vector<double> m_raTerms;
  std::vector<double> m_decTerms;
  std::vector<double> m_pmTerms;
  std::vector<double> m_phaseAngles;
};

}

#endif
