/*
 * Checks Photometry in three parts: building its models from a definition, forwarding Compute and
 * SetPhotomWl to the normalization model, and the static numeric helpers minbracket,
 * brentminimizer and brentsolver. The construction and forwarding tests load models through the
 * registries that the fixture installs, with Echo and AtmosEcho as normalizations that return
 * their arguments in a readable form. The numeric tests need no plugins and work on small
 * functions with known minima and roots. The last test changes GSL's process-wide error handler
 * and has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <gsl/gsl_errno.h>

#include "AtmosModel.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "NormModel.h"
#include "PhotoModel.h"
#include "Photometry.h"
#include "PhotometryPlugins.h"
#include "QtPrinting.h"
#include "Pvl.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double Radians = M_PI / 180.0;

  class PhotometryPluginsTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installPhotometryPlugins();
      }
  };

  // Has its minimum, of value 1, at the double that params points to; callers must pass a valid
  // pointer.
  double parabola(double x, void *params) {
    const double centre = *static_cast<double *>(params);
    return (x - centre) * (x - centre) + 1.0;
  }

  double squareMinusTwo(double x, void *) {
    return x * x - 2.0;
  }

  double cosine(double x, void *) {
    return std::cos(x);
  }

  // Is at least 1 everywhere, so no interval can straddle a root.
  double aboveZero(double x, void *) {
    return x * x + 1.0;
  }

  //! A parabola about 2 that is undefined between 2.2 and 4.9.
  double brokenParabola(double x, void *) {
    return (x > 2.2 && x < 4.9) ? NAN : (x - 2.0) * (x - 2.0);
  }

  // A GSL error handler receives no user pointer, so the count has to be a global.
  int handlerCalls = 0;
  void countingHandler(const char *, const char *, int, int) {
    handlerCalls++;
  }

  // The result keeps only the params pointer, so the variable behind it must outlive the
  // gsl_function.
  gsl_function function(double (*f)(double, void *), void *params = nullptr) {
    gsl_function gf;
    gf.function = f;
    gf.params = params;
    return gf;
  }
}

// The other two models are present, so the refusal is about the photometric one alone. This is a
// plain TEST because no plugin is needed to reach it.
TEST(Photometry, NeedsAPhotometricModel) {
  Pvl pvl = photometricDefinition("", "Name = SingleScatter", "Name = Echo");
  expectError([&] { Photometry photometry(pvl); }, IException::UserError,
              "A Photometric model must be specified to do any type of photometry");
}

TEST_F(PhotometryPluginsTest, BuildsTheModelsTheDefinitionHas) {
  Pvl photoOnly = photometricDefinition("Name = Lambert");
  Photometry lone(photoOnly);
  EXPECT_EQ("Lambert", lone.GetPhotoModel()->GetAlgorithmName());
  EXPECT_EQ(nullptr, lone.GetAtmosModel());
  EXPECT_EQ(nullptr, lone.GetNormModel());

  Pvl photoAtmos = photometricDefinition("Name = Lambert", "Name = SingleScatter");
  Photometry atmosOnly(photoAtmos);
  // Pointers are compared, not names: the atmospheric model must refer to the very photometric
  // model that Photometry holds, not to a second one of the same kind.
  EXPECT_EQ(atmosOnly.GetPhotoModel(), atmosOnly.GetAtmosModel()->GetPhotoModel());
  EXPECT_EQ(nullptr, atmosOnly.GetNormModel());

  // Without an atmosphere the normalization model is made in the form without one.
  Pvl photoNorm = photometricDefinition("Name = Lambert", "", "Name = Echo");
  Photometry norm(photoNorm);
  EXPECT_EQ(nullptr, norm.GetAtmosModel());
  EXPECT_EQ("Echo", norm.GetNormModel()->AlgorithmName());
  EXPECT_EQ(norm.GetPhotoModel(), norm.GetNormModel()->GetPhotoModel());
  EXPECT_EQ(nullptr, norm.GetNormModel()->GetAtmosModel());

  // With an atmosphere present the normalization routine takes a third argument, so AtmosEcho is
  // named here, and it must be tied to both of the other models.
  Pvl all = photometricDefinition("Name = Lambert", "Name = SingleScatter", "Name = AtmosEcho");
  Photometry three(all);
  EXPECT_EQ("AtmosEcho", three.GetNormModel()->AlgorithmName());
  EXPECT_EQ(three.GetAtmosModel(), three.GetNormModel()->GetAtmosModel());
  EXPECT_EQ(three.GetPhotoModel(), three.GetNormModel()->GetPhotoModel());
}

// The three cases fail at the normalization, the atmospheric and the photometric model in turn.
// Each error must leave the constructor with its class and text unchanged. A destructor does not
// run for an object whose constructor throws, so models already made need an owner of their own.
TEST_F(PhotometryPluginsTest, AFailingModelEndsConstruction) {
  Pvl noNorm = photometricDefinition("Name = Lambert", "Name = SingleScatter", "Name = Absent");
  expectError([&] { Photometry photometry(noNorm); }, IException::UnclassifiedError,
              "Unable to find PVL group [Absent] in file [" + installedLibraries() +
                  "/NormModel.plugin]");
  Pvl badAtmos = photometricDefinition("Name = Lambert", "Name = SingleScatter\nHga = 2",
                                       "Name = AtmosEcho");
  expectError([&] { Photometry photometry(badAtmos); }, IException::UserError,
              "Invalid value of Hapke atmospheric hga [2.0]");
  Pvl noName = photometricDefinition("K = 1");
  expectError([&] { Photometry photometry(noName); }, IException::UserError,
              "Keyword [Name] or keyword [PhtName] must exist in [Group = Algorithm]");
}

TEST_F(PhotometryPluginsTest, ComputeForwardsBothFormsToTheNormalization) {
  Pvl pvl = photometricDefinition("Name = Minnaert\nK = 0.8", "", "Name = Echo");
  Photometry photometry(pvl);
  double albedo, mult, base;
  // Echo packs the angles into mult: 12 * 10000 + 34 * 100 + 56 = 123456. The base returns the
  // input value 78, and the albedo is the Minnaert surface at incidence 34 and emission 56.
  photometry.Compute(12, 34, 56, 78, albedo, mult, base);
  EXPECT_DOUBLE_EQ(std::pow(std::cos(34 * Radians), 0.8) * std::pow(std::cos(56 * Radians), -0.2),
                   albedo);
  EXPECT_EQ(123456.0, mult);
  EXPECT_EQ(78.0, base);
  // The longer form adds a second incidence and emission, 21 and 43. All five angles appear in
  // mult, two digits each, but the albedo now comes from the second pair. A mix-up of the pairs
  // would change both results.
  photometry.Compute(12, 34, 56, 21, 43, 78, albedo, mult, base);
  EXPECT_DOUBLE_EQ(std::pow(std::cos(21 * Radians), 0.8) * std::pow(std::cos(43 * Radians), -0.2),
                   albedo);
  EXPECT_EQ(1234562143.0, mult);
  EXPECT_EQ(78.0, base);

  photometry.SetPhotomWl(0.55);
  EXPECT_EQ(0.55, photometry.GetNormModel()->GetNormWavelength());
}

TEST_F(PhotometryPluginsTest, WithoutANormalizationModelComputeIsRefused) {
  Pvl pvl = photometricDefinition("Name = Lambert", "Name = SingleScatter");
  Photometry photometry(pvl);
  // The outputs start at -1, a value no computation here should give, so the check at the end
  // shows that the refused calls threw before writing the albedo.
  double albedo = -1, mult = -1, base = -1;
  const QString compute = "A Normalization model must be specified to compute normalized albedo";
  expectError([&] { photometry.Compute(1, 2, 3, 4, albedo, mult, base); }, IException::UserError,
              compute);
  expectError([&] { photometry.Compute(1, 2, 3, 4, 5, 6, albedo, mult, base); },
              IException::UserError, compute);
  expectError([&] { photometry.SetPhotomWl(0.5); }, IException::UserError,
              "A Normalization model must be specified to set a normalization wavelength");
  EXPECT_EQ(-1.0, albedo);
}

TEST(PhotometryMinbracket, BracketsTheMinimumOfAParabola) {
  double centre = 2.0;
  // The starts approach the minimum from the left, in reversed order, from the right, with both
  // points close around it at nearly equal heights, and from so far off that the steps have to
  // grow.
  const struct {
    double xa, xb;
  } starts[] = {{0.0, 1.0}, {1.0, 0.0}, {10.0, 9.0}, {1.9, 2.1}, {-50.0, -49.0}};
  for (const auto &s : starts) {
    // xa and xb are both input and output, so they are copied from the table, and the checks below
    // use the returned values.
    double xa = s.xa, xb = s.xb, xc, fa, fb, fc;
    Photometry::minbracket(xa, xb, xc, fa, fb, fc, parabola, &centre);
    EXPECT_LE(fb, fa);
    EXPECT_LE(fb, fc);
    // The returned heights must belong to the returned abscissae. Exact equality is fair because
    // the same function is evaluated at the same points.
    EXPECT_EQ(parabola(xa, &centre), fa);
    EXPECT_EQ(parabola(xb, &centre), fb);
    EXPECT_EQ(parabola(xc, &centre), fc);
    // The bracket may run in either direction, so both orders are accepted.
    EXPECT_TRUE((xa <= 2.0 && 2.0 <= xc) || (xc <= 2.0 && 2.0 <= xa)) << s.xa << " " << s.xb;
  }
}

TEST(PhotometryMinbracket, KeepsTheDownhillOrderOfItsStart) {
  double centre = 5.0;
  // The heights are 26 at 0 and 17 at 1, so the start already runs downhill to the right, and the
  // three abscissae must come back in rising order.
  double xa = 0.0, xb = 1.0, xc, fa, fb, fc;
  Photometry::minbracket(xa, xb, xc, fa, fb, fc, parabola, &centre);
  EXPECT_LT(xa, xb);
  EXPECT_LT(xb, xc);

  // Started uphill, the two are exchanged and the search runs the other way.
  xa = 1.0;
  xb = 0.0;
  centre = -5.0;
  Photometry::minbracket(xa, xb, xc, fa, fb, fc, parabola, &centre);
  EXPECT_GT(xa, xb);
  EXPECT_GT(xb, xc);
}

// Down a function without minimum the steps grow until the abscissae
// overflow, and infinities would pass for a bracket.
TEST(PhotometryMinbracket, FailsOnAFunctionWithoutMinimum) {
  const QString failure = "Maximum iterations exceeded in minimum bracketing algorithm "
                          "(minbracket) - root cannot be bracketed";
  // Lambdas without captures convert to the plain function pointers that minbracket takes. The
  // logarithm falls ever more slowly, the cubic ever faster, and with NaN every comparison is
  // false, so a loop that ends when a comparison fails could mistake it for a bracket.
  double (*const functions[])(double, void *) = {
      [](double x, void *) { return -x; },
      [](double x, void *) { return -x * x * x; },
      [](double x, void *) { return -std::log(1.0 + std::fabs(x)); },
      [](double, void *) { return std::nan(""); },
  };
  for (auto f : functions) {
    double xa = 0.0, xb = 1.0, xc, fa, fb, fc;
    expectError([&] { Photometry::minbracket(xa, xb, xc, fa, fb, fc, f, nullptr); },
                IException::UserError, failure);
  }
}

TEST(PhotometryBrent, MinimizesKnownFunctions) {
  double centre = 2.0;
  gsl_function f = function(parabola, &centre);
  // xMinimum is the starting guess on input and the answer on output. GSL requires the guess to
  // lie lower than both ends: here 2 at x = 1, against 5 at 0 and 10 at 5.
  double xMinimum = 1.0;
  EXPECT_EQ(GSL_SUCCESS, Photometry::brentminimizer(0.0, 5.0, &f, xMinimum, 1e-6));
  // Near a minimum the function is flat, so doubles can locate it only to about the square root of
  // their precision, some 1.5e-8. A much tighter tolerance than 1e-6 would be unreliable.
  EXPECT_NEAR(2.0, xMinimum, 1e-6);

  gsl_function c = function(cosine);
  xMinimum = 3.0;
  EXPECT_EQ(GSL_SUCCESS, Photometry::brentminimizer(2.0, 4.0, &c, xMinimum, 1e-6));
  EXPECT_NEAR(M_PI, xMinimum, 1e-6);

  // No interval is ever narrower than nothing.
  xMinimum = 1.0;
  EXPECT_EQ(GSL_CONTINUE, Photometry::brentminimizer(0.0, 5.0, &f, xMinimum, 0.0));
  // GSL_CONTINUE only says that the tolerance was not met; the best abscissa so far is still
  // handed back.
  EXPECT_NEAR(2.0, xMinimum, 1e-6);
}

TEST(PhotometryBrent, SolvesKnownFunctions) {
  gsl_function f = function(squareMinusTwo);
  double root = 0.0;
  // The ends must differ in sign: the function is -2 at 0 and 2 at 2.
  EXPECT_EQ(GSL_SUCCESS, Photometry::brentsolver(0.0, 2.0, &f, 1e-10, root));
  EXPECT_NEAR(std::sqrt(2.0), root, 1e-9);
  EXPECT_LE(root, std::sqrt(2.0));

  gsl_function c = function(cosine);
  EXPECT_EQ(GSL_SUCCESS, Photometry::brentsolver(1.0, 2.0, &c, 1e-12, root));
  EXPECT_NEAR(M_PI / 2.0, root, 1e-11);

  EXPECT_EQ(GSL_CONTINUE, Photometry::brentsolver(0.0, 2.0, &f, 0.0, root));
  // A sign change can be narrowed down to rounding level, so even the unconverged root is good to
  // 1e-15, far closer than the minimizer gets.
  EXPECT_NEAR(std::sqrt(2.0), root, 1e-15);
}

// GSL's own handler aborts the process on a bracket that does not enclose
// a minimum or does not straddle zero; the helpers switch it off and put
// it back.
TEST(PhotometryBrent, BadBracketsReturnGslsStatusAndTheProcessGoesOn) {
  // The counting handler stands in for the aborting one, so a call that slips through is counted
  // instead of ending the test process.
  gsl_error_handler_t *before = gsl_set_error_handler(countingHandler);
  handlerCalls = 0;

  double centre = 2.0;
  gsl_function f = function(parabola, &centre);
  // The guess is inside the interval but not below its lower end: the heights are 2 at 3, 5 at 4
  // and 10 at 5. GSL refuses this at the start, and the guess must come back untouched.
  double xMinimum = 4.0;
  EXPECT_EQ(GSL_EINVAL, Photometry::brentminimizer(3.0, 5.0, &f, xMinimum, 1e-6));
  EXPECT_EQ(4.0, xMinimum);
  gsl_function g = function(aboveZero);
  double root = 7.0;
  // The function is 1 at 0 and 5 at 2, the same sign at both ends, so the solver is refused before
  // it can touch root.
  EXPECT_EQ(GSL_EINVAL, Photometry::brentsolver(0.0, 2.0, &g, 1e-6, root));
  EXPECT_EQ(7.0, root);
  gsl_function broken = function(brokenParabola);
  xMinimum = 1.0;
  // The start is valid, with heights 4, 1 and 9 at 0, 1 and 5, so the failure comes during the
  // iteration, when a trial point falls in the undefined stretch. A golden-section step from 1
  // towards 5, for instance, lands at 1 + 0.382 * 4 = 2.53.
  EXPECT_EQ(GSL_EBADFUNC, Photometry::brentminimizer(0.0, 5.0, &broken, xMinimum, 1e-9));

  EXPECT_EQ(0, handlerCalls);
  // gsl_set_error_handler returns the handler it replaces, so this checks that the helpers
  // restored ours. Passing nullptr also selects GSL's default handler for the calls that follow.
  EXPECT_EQ(countingHandler, gsl_set_error_handler(nullptr));

  // Under GSL's default handler, which would abort.
  xMinimum = 4.0;
  EXPECT_EQ(GSL_EINVAL, Photometry::brentminimizer(3.0, 5.0, &f, xMinimum, 1e-6));
  EXPECT_EQ(GSL_EINVAL, Photometry::brentsolver(0.0, 2.0, &g, 1e-6, root));
  // A null return means the default handler was in force again after the helpers. The same call
  // reinstates the handler found at the start of the test.
  EXPECT_EQ(nullptr, gsl_set_error_handler(before));
}
