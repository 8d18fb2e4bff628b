#ifndef NumericalAtmosApprox_h
#define NumericalAtmosApprox_h

#include "NumericalApproximation.h"

namespace Tavi {
  class AtmosModel;

  /**
   * The double integrals over the sky behind the atmospheric tables: an
   * outer integral over the azimuth difference (0 to 180 degrees) of an
   * inner integral over the cosine of the emission angle, each by
   * Romberg's method on the extended trapezoidal rule. The integrands read
   * the geometry, the parameters, the integrand switch and the surface
   * model from an AtmosModel, and the outer one writes the model's current
   * azimuth; an integral therefore uses one model at a time. The
   * interpolation abilities of the base play no part.
   *
   * Failures travel out through every stage, each adding its own message
   * and keeping the error type it caught.
   */
  class NumericalAtmosApprox : public NumericalApproximation {
    public:
      enum IntegFunc {
        OuterIntegrand = 0,
        InnerIntegrand = 1
      };

      NumericalAtmosApprox(const NumericalApproximation::InterpType &itype =
                               NumericalApproximation::CubicNatural);
      virtual ~NumericalAtmosApprox();

      //! The integral of the chosen integrand from a to b.
      double RombergsMethod(AtmosModel *am, IntegFunc sub, double a, double b);
      //! The n-th stage of the extended trapezoidal rule, given the previous stage s.
      double RefineExtendedTrap(AtmosModel *am, IntegFunc sub, double a, double b, double s,
                                unsigned int n);

      //! The inner integral at azimuth phi, in degrees.
      static double OutrFunc2Bint(AtmosModel *am, double phi);
      //! The integrand the model's switch selects, at mu, the cosine of the emission angle.
      static double InrFunc2Bint(AtmosModel *am, double mu);
  };
}

#endif
