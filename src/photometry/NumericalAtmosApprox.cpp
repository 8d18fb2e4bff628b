/*
 * Evaluates a double integral by running one Romberg routine inside another. The outer integrand
 * stores its azimuth in the model and starts an inner integration over mu, whose integrand reads
 * that azimuth back and picks its formula by the model's switch. RombergsMethod drives
 * RefineExtendedTrap stage by stage, and both reach the integrands through the same selector. The
 * model is the only channel between the two levels, so nothing else may change its azimuth while
 * an integral runs.
 */
#include "NumericalAtmosApprox.h"

#include <algorithm>
#include <cmath>

#include "AtmosModel.h"
#include "IException.h"
#include "PhotoModel.h"

namespace Tavi {
  namespace {
    const double DegreesToRadians = 0.017453292519943295;
    const double RadiansToDegrees = 57.29577951308232;

    IException wrapped(const IException &caught, const char *method, const char *file,
                       int line) {
      return IException(caught, caught.errorType(),
                        QString("NumericalAtmosApprox::") + method +
                            "() - Caught the following error: ",
                        file, line);
    }

    //! exp(-tau / mu), cut to 0 and 1e30 where the exponent leaves [-69, 69].
    double attenuation(double tau, double mu) {
      // The floor on mu prevents a division by zero, and the cuts keep std::exp away from
      // underflow and overflow. With tau 0.5 and mu 0.005 the exponent is -100, so the result is
      // 0.
      const double exponent = -tau / std::max(mu, 1.0e-30);
      if (exponent < -69.0) {
        return 0.0;
      }
      if (exponent > 69.0) {
        return 1.0e30;
      }
      return std::exp(exponent);
    }

    // Any selector other than OuterIntegrand means the inner integrand.
    double integrand(AtmosModel *am, NumericalAtmosApprox::IntegFunc sub, double x) {
      return sub == NumericalAtmosApprox::OuterIntegrand
                 ? NumericalAtmosApprox::OutrFunc2Bint(am, x)
                 : NumericalAtmosApprox::InrFunc2Bint(am, x);
    }
  }


  NumericalAtmosApprox::NumericalAtmosApprox(const NumericalApproximation::InterpType &itype)
      : NumericalApproximation(itype) {
  }


  NumericalAtmosApprox::~NumericalAtmosApprox() {
  }


  /**
   * Trapezoidal stages with the step quartered each time, extrapolated to
   * step zero by Neville's polynomial through the last five stages.
   */
  double NumericalAtmosApprox::RombergsMethod(AtmosModel *am, IntegFunc sub, double a,
                                              double b) {
    // h is the square of the step relative to b - a: each stage halves the step, so h runs 1,
    // 0.25, 0.0625. The trapezoidal error of a smooth integrand goes in even powers of the step,
    // which is why the polynomial is taken in h.
    const int maxStages = 20;
    const int points = 5;
    double s[maxStages + 1] = {};
    double h[maxStages + 1] = {};
    h[0] = 1.0;

    try {
      NumericalApproximation extrapolation(NumericalApproximation::PolynomialNeville);
      for (int j = 1; j <= maxStages; j++) {
        s[j - 1] = RefineExtendedTrap(am, sub, a, b, s[j - 1], j);
        if (j >= points) {
          extrapolation.Reset();
          extrapolation.AddData(points, &h[j - points], &s[j - points]);
          const double ss = extrapolation.Evaluate(0.0, NumericalApproximation::Extrapolate);
          const double dss = extrapolation.PolynomialNevilleErrorEstimate()[0];
          // The absolute limit lets integrals close to zero finish, where the relative one could
          // hardly be met. For a result of 0.5 the relative limit allows an error of 5.0e-5.
          if (std::fabs(dss) <= 1.0e-4 * std::fabs(ss) || std::fabs(dss) <= 1.0e-6) {
            return ss;
          }
        }
        // The next stage refines this copy. In the last pass it lands in index 20, hence the extra
        // array element.
        s[j] = s[j - 1];
        h[j] = 0.25 * h[j - 1];
      }
    }
    catch (IException &e) {
      throw wrapped(e, "RombergsMethod", TAVI_FILEINFO);
    }
    // Thrown outside the try block, so it leaves this method without the added prefix.
    throw IException(IException::ProgrammerError,
                     "NumericalAtmosApprox::RombergsMethod() - Failed to converge in 20 "
                     "iterations.",
                     TAVI_FILEINFO);
  }


  double NumericalAtmosApprox::RefineExtendedTrap(AtmosModel *am, IntegFunc sub, double a,
                                                  double b, double s, unsigned int n) {
    try {
      if (n == 1) {
        return 0.5 * (b - a) * (integrand(am, sub, a) + integrand(am, sub, b));
      }
      // Stage 2 adds 1 midpoint, stage 3 adds 2, and stage 20 adds 262144. Stages must run in
      // order from 1, since each adds just the points that the earlier ones left out.
      const long long points = 1LL << (n - 2);
      const double del = (b - a) / points;
      double x = a + 0.5 * del;
      double sum = 0.0;
      for (long long k = 0; k < points; k++) {
        sum += integrand(am, sub, x);
        x += del;
      }
      // Averages the old estimate with the midpoint sum. For x squared from 0 to 1, stage 1 gives
      // 0.5 and stage 2 gives 0.5 * (0.5 + 0.25) = 0.375.
      return 0.5 * (s + (b - a) * sum / points);
    }
    catch (IException &e) {
      throw wrapped(e, "RefineExtendedTrap", TAVI_FILEINFO);
    }
  }


  double NumericalAtmosApprox::OutrFunc2Bint(AtmosModel *am, double phi) {
    // Both values must be set before the inner integration, which reads the cosine at each point.
    am->p_atmosPhi = phi;
    am->p_atmosCosphi = std::cos(phi * DegreesToRadians);
    try {
      NumericalAtmosApprox qromb;
      // The lower limit stays just above 0 because the integrands divide by mu.
      return qromb.RombergsMethod(am, InnerIntegrand, 1.0e-6, 1.0);
    }
    catch (IException &e) {
      throw wrapped(e, "OutrFunc2Bint", TAVI_FILEINFO);
    }
  }


  double NumericalAtmosApprox::InrFunc2Bint(AtmosModel *am, double mu) {
    const double emission = std::acos(mu);
    const double se = std::sin(emission);
    const double inc = am->AtmosInc();
    const double cosinc = am->AtmosCosinc();
    const double sininc = am->AtmosSininc();
    const int atmswitch = am->AtmosAtmSwitch();

    const double across = se * sininc * am->AtmosCosphi();
    const double cosphase = (atmswitch == 0 || atmswitch == 2) ? across + cosinc * mu
                                                               : across - cosinc * mu;

    if (atmswitch == 0) {
      // Rounding can carry the cosine just past 1 where emission meets
      // incidence; there the phase is 0, not undefined.
      const double phase = PhotoModel::PhtAcos(cosphase);
      return mu * am->GetPhotoModel()->CalcSurfAlbedo(phase * RadiansToDegrees, inc,
                                                      emission * RadiansToDegrees);
    }

    const double g = am->AtmosHga();
    const double tau = am->AtmosTau();
    // With g = 0 this is exactly 1, so the three cases below, which use its excess over 1, vanish.
    const double phaseFunction =
        (1.0 - g * g) / std::pow(1.0 + 2.0 * g * cosphase + g * g, 1.5);
    const double h0 = attenuation(tau, cosinc);
    const double h = attenuation(tau, mu);
    // At mu equal to cosinc the quotient would be 0 / 0; its limit, the derivative of exp(-tau /
    // mu), takes its place.
    const double xx = (mu != cosinc) ? (h0 - h) / (cosinc - mu)
                                     : h0 * tau / (cosinc * cosinc);

    switch (atmswitch) {
      case 1:
        return mu * (phaseFunction - 1.0) * xx;
      case 2:
        return (phaseFunction - 1.0) * cosinc * mu * (1.0 - h0 * h) / (cosinc + mu);
      case 3:
        return -se * am->AtmosCosphi() * (phaseFunction - 1.0) * xx;
      default:
        throw IException(IException::ProgrammerError,
                         "NumericalAtmosApprox::InrFunc2Bint() - Invalid value of atmospheric "
                         "switch used as argument to this function",
                         TAVI_FILEINFO);
    }
  }
}
