/*
 * Tests the numerical integration and the special functions behind the atmospheric models against
 * values known from elsewhere: closed forms, GSL and sums done by hand. For the integrals, a Sky
 * ties a surface function to a TestAtmosphere; RombergsMethod calls an integrand, which works with
 * the angles held in the atmosphere and the value of the surface. The atmosphere keeps its angles
 * and switch between calls, so tests set them first and may read them afterwards. En, Ei and
 * G11Prime are static and need no Sky.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_sf_expint.h>

#include "AtmosModel.h"
#include "ErrorExpectations.h"
#include "TestModels.h"
#include "FailureText.h"
#include "IException.h"
#include "NumericalAtmosApprox.h"
#include "PhotoModel.h"
#include "PhotometryPlugins.h"
#include "QtPrinting.h"
#include "Pvl.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double Radians = M_PI / 180.0;
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  struct Sky {
    explicit Sky(std::function<double(double, double, double)> surface)
        : pvl(photometricDefinition("Name = Test", "Name = Open")), photo(pvl, surface),
          atmos(pvl, photo) {
    }
    // A new integrator is made for each call, but the atmosphere is the Sky's own: the incidence
    // set before the call is used, and the azimuth left by the integration can be read after it.
    double integral(NumericalAtmosApprox::IntegFunc sub, double a, double b) {
      NumericalAtmosApprox qromb;
      return qromb.RombergsMethod(&atmos, sub, a, b);
    }
    // The order of these members matters: photo is built from pvl and atmos from both, and members
    // are initialised in the order of their declaration.
    Pvl pvl;
    FunctionModel photo;
    TestAtmosphere atmos;
  };

  double cosine(double degrees) {
    return std::cos(degrees * Radians);
  }

  //! The GSL value of a function, NaN when GSL reports an error.
  double gslValue(int (*function)(double, gsl_sf_result *), double x) {
    gsl_sf_result result;
    // NaN makes EXPECT_NEAR fail, as no distance to NaN is within a tolerance, so a GSL error
    // cannot pass as agreement.
    return function(x, &result) == GSL_SUCCESS ? result.val : NaN;
  }
}

// The inner integrand of switch 0 is mu times the surface function at
// emission acos(mu), so surfaces of the emission give known integrals.
TEST(NumericalAtmosApprox, RombergIntegralsOfAnalyticIntegrands) {
  // The lower limit stays above 0 because one of the surfaces divides by the cosine of the
  // emission. In the first case the integrand is mu * mu, so the integral is very nearly 1/3.
  const double a = 1e-6, b = 1.0;
  const struct {
    std::function<double(double, double, double)> surface;
    double expected;
    double tolerance;
  } cases[] = {
      {[](double, double, double e) { return cosine(e); }, (b * b * b - a * a * a) / 3.0, 1e-4},
      {[](double, double, double e) { return std::exp(cosine(e)) / cosine(e); },
       std::exp(b) - std::exp(a), 1e-4},
      {[](double, double, double e) { return std::pow(cosine(e), 5); },
       (std::pow(b, 7) - std::pow(a, 7)) / 7.0, 1e-4},
      {[](double, double, double e) { return std::sqrt(1.0 - std::pow(cosine(e), 2)); },
       // mu sqrt(1 - mu^2) is steep at mu = 1, where the trapezoids
       // converge more slowly than the extrapolation assumes.
       (std::pow(1 - a * a, 1.5) - std::pow(1 - b * b, 1.5)) / 3.0, 5e-3},
  };
  for (const auto &c : cases) {
    Sky sky(c.surface);
    sky.atmos.SetAtmosInc(30.0);
    EXPECT_NEAR(c.expected, sky.integral(NumericalAtmosApprox::InnerIntegrand, a, b),
                c.tolerance * c.expected);
  }

  // Over the azimuth as well: the phase enters through cos(phase) =
  // sin(e) sin(i) cos(phi) + cos(i) mu, whose first part averages out.
  Sky sky([](double g, double, double) { return 1.0 + cosine(g); });
  sky.atmos.SetAtmosInc(40.0);
  // The inner integral of mu (1 + cos(40) mu) is about 0.5 + 0.2553; times the 180 degrees of
  // azimuth this makes about 135.96. The azimuth is integrated in degrees, so no factor of pi
  // appears.
  const double expected = 180.0 * ((b * b - a * a) / 2.0 + cosine(40.0) * (b * b * b - a * a * a) / 3.0);
  EXPECT_NEAR(expected, sky.integral(NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0),
              1e-4 * expected);
  // The outer integrand leaves the azimuth of its last evaluation behind.
  EXPECT_GT(sky.atmos.AtmosPhi(), 0.0);
  EXPECT_LT(sky.atmos.AtmosPhi(), 180.0);
  EXPECT_EQ(std::cos(sky.atmos.AtmosPhi() * 0.017453292519943295), sky.atmos.AtmosCosphi());
}

TEST(NumericalAtmosApprox, AConstantIntegrandReturnsAtTheFirstExtrapolation) {
  // The surface cancels the factor mu, so the integrand is 1 and a trapezoid is exact at every
  // stage. That permits the tolerance of 1e-12 and lets the count of evaluations show when the
  // extrapolation first returns.
  Sky sky([](double, double, double e) { return 1.0 / cosine(e); });
  EXPECT_NEAR(1.0 - 1e-6, sky.integral(NumericalAtmosApprox::InnerIntegrand, 1e-6, 1.0), 1e-12);
  // Stages 1 to 5 evaluate 2, 1, 2, 4 and 8 points.
  EXPECT_EQ(17, sky.photo.evaluations);
}

TEST(NumericalAtmosApprox, TrapezoidStagesRefineThePreviousOne) {
  Sky sky([](double, double, double e) { return cosine(e); });
  NumericalAtmosApprox qromb;
  const auto inner = NumericalAtmosApprox::InnerIntegrand;
  // Stages build on each other: each call after the first needs the previous result and adds the
  // new midpoints. With the integrand mu * mu the values are 0.5, then 0.5 * (0.5 + 0.25) = 0.375,
  // then 0.5 * (0.375 + 0.3125) = 0.34375, closing in on 1/3.
  const double s1 = qromb.RefineExtendedTrap(&sky.atmos, inner, 0.0, 1.0, 0.0, 1);
  EXPECT_NEAR(0.5, s1, 1e-15);
  const double s2 = qromb.RefineExtendedTrap(&sky.atmos, inner, 0.0, 1.0, s1, 2);
  EXPECT_NEAR(0.5 * (0.5 + 0.25), s2, 1e-15);
  const double s3 = qromb.RefineExtendedTrap(&sky.atmos, inner, 0.0, 1.0, s2, 3);
  EXPECT_NEAR(0.5 * (s2 + (0.0625 + 0.5625) / 2.0), s3, 1e-15);
}

TEST(NumericalAtmosApprox, FailsToConvergeOnASingularIntegrand) {
  // mu / mu^3 = 1 / mu^2 from 1e-6: the trapezoids never settle.
  Sky sky([](double, double, double e) { return std::pow(cosine(e), -3); });
  // The integral itself is finite, close to 1e6, but the integrand reaches 1e12 at the lower
  // limit. Even 2^19 intervals are some 1.9e-6 wide, more than the 1e-6 over which it falls to a
  // quarter.
  expectError([&] { sky.integral(NumericalAtmosApprox::InnerIntegrand, 1e-6, 1.0); },
              IException::ProgrammerError,
              "NumericalAtmosApprox::RombergsMethod() - Failed to converge in 20 iterations.");
}

// Where emission meets incidence at the zero azimuth, the cosine of the
// phase can round past 1; the phase there is 0, not undefined.
TEST(NumericalAtmosApprox, PhaseStaysDefinedWhereEmissionMeetsIncidence) {
  Sky sky([](double g, double, double) { return g; });
  int rounded = 0;
  for (int step = 1; step < 9000; step++) {
    const double inc = step * 0.01;
    sky.atmos.SetAtmosInc(inc);
    sky.atmos.SetAtmosPhi(0.0);
    // Repeats the cosine of the phase as sin(e) sin(i) + cos(e) cos(i), with cos(phi) = 1, to find
    // the incidences where it rounds above 1. There a plain acos would give NaN; with the phase as
    // surface value, the integrand must be exactly 0.
    const double mu = sky.atmos.AtmosCosinc();
    const double across = std::sin(std::acos(mu)) * sky.atmos.AtmosSininc();
    if (across + sky.atmos.AtmosCosinc() * mu > 1.0) {
      rounded++;
      const double value = NumericalAtmosApprox::InrFunc2Bint(&sky.atmos, mu);
      EXPECT_EQ(0.0, value) << inc;
    }
  }
  // Without one such angle the loop would have checked nothing and still passed.
  EXPECT_GT(rounded, 0);
}

TEST(NumericalAtmosApprox, ErrorsTravelOutWrappedAtEveryStageKeepingTheirType) {
  // The return type has to be written out: a lambda that only throws would return void, which does
  // not fit a function returning double.
  Sky sky([](double, double, double) -> double {
    throw IException(IException::UserError, "The surface is not there", TAVI_FILEINFO);
  });
  sky.atmos.SetAtmosAtmSwitch(0);
  const QString surface = "**USER ERROR** The surface is not there.";
  // The wrappers stand outermost first: the integral over azimuth, its trapezoid, the outer
  // integrand, then the integral over mu with its own trapezoid. Each takes the type of the error
  // it wraps, so a user error stays one to the top.
  const QString outerChain =
      "**USER ERROR** NumericalAtmosApprox::RombergsMethod() - Caught the following error:.\n"
      "**USER ERROR** NumericalAtmosApprox::RefineExtendedTrap() - Caught the following error:.\n"
      "**USER ERROR** NumericalAtmosApprox::OutrFunc2Bint() - Caught the following error:.\n"
      "**USER ERROR** NumericalAtmosApprox::RombergsMethod() - Caught the following error:.\n"
      "**USER ERROR** NumericalAtmosApprox::RefineExtendedTrap() - Caught the following error:.\n";
  try {
    sky.integral(NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0);
    ADD_FAILURE() << "no failure";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::UserError, e.errorType());
    EXPECT_EQ(outerChain + surface, e.toString(false));
  }
  // The table generator passes the chain on as it is.
  EXPECT_EQ(outerChain + surface, failureOf([&] { sky.atmos.GenerateAhTable(); }));

  // SetAtmosAtmSwitch refuses 4, so the value is forced in to reach the integrand's own check.
  // Called directly, the integrand throws the bare message; through the integral it gets the same
  // five wrappers, now with the programmer type.
  sky.atmos.forceSwitch(4);
  const QString invalid = "**PROGRAMMER ERROR** NumericalAtmosApprox::InrFunc2Bint() - Invalid "
                          "value of atmospheric switch used as argument to this function.";
  EXPECT_EQ(invalid, failureOf([&] { NumericalAtmosApprox::InrFunc2Bint(&sky.atmos, 0.5); }));
  QString programmerChain = outerChain;
  programmerChain.replace("USER ERROR", "PROGRAMMER ERROR");
  EXPECT_EQ(programmerChain + invalid,
            failureOf([&] { sky.integral(NumericalAtmosApprox::OuterIntegrand, 0.0, 180.0); }));
}

TEST(AtmosModelSpecialFunctions, EnAgreesWithGslOnBothSidesOfItsBranches) {
  const unsigned int orders[] = {0, 1, 2, 3, 5, 10};
  const double arguments[] = {1e-8, 1e-3, 0.3, 0.999999, 1.0, 1.000001, 1.5, 7.0, 40.0};
  for (unsigned int n : orders) {
    for (double x : arguments) {
      gsl_sf_result result;
      ASSERT_EQ(GSL_SUCCESS, gsl_sf_expint_En_e(n, x, &result)) << n << " " << x;
      EXPECT_NEAR(result.val, AtmosModel::En(n, x), 1e-6 * std::fabs(result.val))
          << "n = " << n << ", x = " << x;
    }
  }
  // Order 0 is exp(-x) / x, and at x = 0 order n is 1 / (n - 1): 1 for n = 2 and 1/4 for n = 5.
  EXPECT_EQ(std::exp(-1.0), AtmosModel::En(0, 1.0));
  EXPECT_EQ(1.0, AtmosModel::En(2, 0.0));
  EXPECT_EQ(0.25, AtmosModel::En(5, 0.0));
}

TEST(AtmosModelSpecialFunctions, EnRefusesArgumentsOutsideItsDefinition) {
  const QString prefix = "AtmosModel::En() - Invalid arguments. Definition requires (x > 0.0 and "
                         "n >=0 ) or (x >= 0.0 and n > 1). Entered x = ";
  expectError([] { AtmosModel::En(1, 0.0); }, IException::ProgrammerError,
              prefix + "0.0 and n = 1");
  expectError([] { AtmosModel::En(0, 0.0); }, IException::ProgrammerError,
              prefix + "0.0 and n = 0");
  expectError([] { AtmosModel::En(3, -1.0); }, IException::ProgrammerError,
              prefix + "-1.0 and n = 3");
  // A NaN passes the check and the series cannot settle on it.
  expectError([] { AtmosModel::En(2, NaN); }, IException::UnclassifiedError,
              "AtmosModel::En() - Series representation failed to converge in 100 iterations. "
              "Unable to calculate exponential integral.");
}

TEST(AtmosModelSpecialFunctions, EiAgreesWithGslOnBothSidesOfItsBranches) {
  // The cases take this value and the next double above it, so both sides of the branch are met.
  // From there up to 20 the allowed error is ten times larger.
  const double limit = 16.62892127472431;
  const struct {
    double x;
    double tolerance;
  } cases[] = {{1e-29, 1e-9},          {1e-10, 1e-7},         {0.01, 1e-7},
               {0.5, 1e-7},            {1.0, 1e-7},           {5.0, 1e-7},
               {limit, 1e-7},          {std::nextafter(limit, 20.0), 1e-6},
               {20.0, 1e-6},           {50.0, 1e-7},          {300.0, 1e-7}};
  for (const auto &c : cases) {
    const double expected = gslValue(gsl_sf_expint_Ei_e, c.x);
    EXPECT_NEAR(expected, AtmosModel::Ei(c.x), c.tolerance * std::fabs(expected)) << c.x;
  }
  // So close to 0 the power series adds nothing that a double can hold, and the result is the
  // logarithm plus the constant to the last bit.
  EXPECT_EQ(std::log(1e-31) + 0.57721566, AtmosModel::Ei(1e-31));
}

TEST(AtmosModelSpecialFunctions, EiRefusesArgumentsOutsideItsDefinition) {
  const QString prefix = "AtmosModel::Ei() - Invalid argument. Definition requires x > 0.0. "
                         "Entered x = ";
  expectError([] { AtmosModel::Ei(0.0); }, IException::ProgrammerError, prefix + "0.0");
  expectError([] { AtmosModel::Ei(-2.5); }, IException::ProgrammerError, prefix + "-2.5");
  EXPECT_TRUE(std::isnan(AtmosModel::Ei(NaN)));
}

// G11Prime combines E_1, E_2 and a power series; here the exponential
// integrals come from GSL and the series is summed to convergence.
TEST(AtmosModelSpecialFunctions, G11PrimeCombinesItsParts) {
  for (double tau : {0.05, 0.5, 1.0, 3.0}) {
    long double series = 0.0L, power = 1.0L;
    for (int k = 1; k < 200; k++) {
      // power holds (-tau)^k / k!, carried from term to term so that no factorial is computed. For
      // tau = 3 the terms begin with -3 and +1.125; long double keeps the loss from their
      // alternating signs small.
      power *= -tau / k;
      series += power / (static_cast<long double>(k) * k);
    }
    const double e = std::log(tau) + 0.5772156;
    const double expected =
        2.0 * (gsl_sf_expint_En(2, tau) * e + gsl_sf_expint_E1(tau) -
               tau * (e * e / 2.0 + static_cast<double>(series) + M_PI * M_PI / 12.0));
    // The series stops at a relative 1e-6, and the terms cancel.
    EXPECT_NEAR(expected, AtmosModel::G11Prime(tau), 2e-5) << tau;
  }
  expectError([] { AtmosModel::G11Prime(0.0); }, IException::ProgrammerError,
              "AtmosModel::En() - Invalid arguments. Definition requires (x > 0.0 and n >=0 ) "
              "or (x >= 0.0 and n > 1). Entered x = 0.0 and n = 1");
}
