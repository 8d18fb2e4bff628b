/*
 * Tests the atmospheric model base class, its factory and the SingleScatter model. Definitions are
 * written as PVL text, from which a Fixture or the factories build a photometric model and then an
 * atmosphere that refers to it. The checks run from reading and setting parameters, over
 * precomputed tables compared with closed forms and GSL integrals, to CalcAtmEffect, which in
 * SingleScatter builds the tables when tau or wha changed and hands out five results. Tests that
 * create models through the factories need the plugins installed first, which the SetUp of
 * AtmosModelPlugins does.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <gsl/gsl_integration.h>

#include "AtmosModel.h"
#include "AtmosModelFactory.h"
#include "ErrorExpectations.h"
#include "TestModels.h"
#include "FailureText.h"
#include "IException.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryPlugins.h"
#include "QtPrinting.h"
#include "Pvl.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double Radians = M_PI / 180.0;
  const double NaN = std::numeric_limits<double>::quiet_NaN();

  //! A definition with a photometric model of the given name and an atmosphere of these keywords.
  Pvl definition(const QByteArray &atmosphere, const QByteArray &photometric = "Name = Test") {
    return photometricDefinition(photometric, "Name = Numbered\n" + atmosphere);
  }

  // Holds a definition and the two models built from it, for tests that go around the factories.
  // The surface function may be left out where nothing evaluates the surface, as with the
  // parameters and the Hahg tables.
  struct Fixture {
    explicit Fixture(const QByteArray &atmosphere = QByteArray(),
                     std::function<double(double, double, double)> surface = nullptr)
        : pvl(definition(atmosphere)), photo(pvl, surface), atmos(pvl, photo) {
    }
    Pvl pvl;
    FunctionModel photo;
    TestAtmosphere atmos;
  };

  class AtmosModelPlugins : public ::testing::Test {
    protected:
      void SetUp() override {
        installPhotometryPlugins();
      }
  };

  //! The inner integrand of the Hahg tables, written out for GSL's own integration.
  struct HahgIntegrand {
    int atmswitch;
    double inc, hga, tau;
    double phi;

    double operator()(double mu) const {
      const double ci = std::cos(inc * Radians), si = std::sin(inc * Radians);
      const double se = std::sqrt(1.0 - mu * mu);
      const double sign = atmswitch == 2 ? 1.0 : -1.0;
      const double cosphase = se * si * std::cos(phi * Radians) + sign * ci * mu;
      // The Henyey-Greenstein phase function, with hga as its asymmetry. For hga = 0 it is 1 at
      // every angle, so the factor p - 1 in the cases below vanishes; for hga = 0.5 and cosphase =
      // -1 it is 0.75 / 0.125 = 6.
      const double p = (1 - hga * hga) / std::pow(1 + 2 * hga * cosphase + hga * hga, 1.5);
      const double h0 = std::exp(-tau / ci), h = std::exp(-tau / mu);
      const double xx = (h0 - h) / (ci - mu);
      // Cases 1 and 3 share the factor xx and differ in their weight, mu against -sin(e) cos(phi).
      // Case 2 has the plus sign in cosphase and a sum of cosines in its denominator. Whatever is
      // neither 1 nor 2 is computed as 3.
      switch (atmswitch) {
        case 1: return mu * (p - 1) * xx;
        case 2: return (p - 1) * ci * mu * (1 - h0 * h) / (ci + mu);
        default: return -se * std::cos(phi * Radians) * (p - 1) * xx;
      }
    }
  };

  double gslIntegral(std::function<double(double)> f, double a, double b) {
    // Each call owns its workspace. gslHahg integrates inside an integrand, so a shared one would
    // be overwritten while the outer integration is still using it.
    gsl_integration_workspace *workspace = gsl_integration_workspace_alloc(1000);
    gsl_function function;
    // GSL takes a plain function pointer, which a lambda with captures cannot become. The callable
    // therefore travels through params as a pointer to f, which lives until this function returns.
    function.function = [](double x, void *p) {
      return (*static_cast<std::function<double(double)> *>(p))(x);
    };
    function.params = &f;
    double result, error;
    gsl_integration_qags(&function, a, b, 1e-10, 1e-9, 1000, workspace, &result, &error);
    gsl_integration_workspace_free(workspace);
    return result;
  }

  //! The outer integral of an Hahg table over phi from 0 to 180, by GSL.
  double gslHahg(int atmswitch, double inc, double hga, double tau) {
    return gslIntegral(
        [&](double phi) {
          const HahgIntegrand inner{atmswitch, inc, hga, tau, phi};
          return gslIntegral(inner, 1e-6, 1.0);
        },
        0.0, 180.0);
  }
}

TEST(AtmosModel, DefaultsOfADefinitionWithoutParameters) {
  Fixture f;
  const AtmosModel &a = f.atmos;
  EXPECT_EQ(0.28, a.AtmosTau());
  EXPECT_EQ(0.28, a.AtmosTauold());
  EXPECT_EQ(0.0, a.AtmosTauref());
  EXPECT_EQ(0.95, a.AtmosWha());
  EXPECT_EQ(0.95, a.AtmosWharef());
  EXPECT_EQ(0.68, a.AtmosHga());
  EXPECT_EQ(0.68, a.AtmosHgaref());
  EXPECT_EQ(0.85, a.AtmosBha());
  EXPECT_EQ(0.85, a.AtmosBharef());
  EXPECT_EQ(0.003, a.AtmosHnorm());
  EXPECT_FALSE(a.AtmosNulneg());
  EXPECT_FALSE(a.AtmosAdditiveOffset());
  EXPECT_FALSE(a.AtmosEstTau());
  EXPECT_FALSE(a.StandardConditions());
  EXPECT_EQ(0, a.AtmosAtmSwitch());
  EXPECT_EQ(91, a.AtmosNinc());
  EXPECT_EQ(0.0, a.AtmosInc());
  // Without Inc and Phi in the definition the cosines stay 0, though the cosine of 0 degrees is 1.
  // They are filled when an angle is given, so set the angle, even to 0, before relying on them.
  EXPECT_EQ(0.0, a.AtmosCosinc());
  EXPECT_EQ(0.0, a.AtmosSininc());
  EXPECT_EQ(0.0, a.AtmosPhi());
  EXPECT_EQ(0.0, a.AtmosCosphi());
  EXPECT_EQ(0.5772156, a.AtmosEulgam());
  EXPECT_EQ(0.0, a.AtmosAb());
  EXPECT_EQ(0.0, a.AtmosHahgsb());
  for (const std::vector<double> *table : {&a.AtmosIncTable(), &a.AtmosAhTable(),
                                          &a.AtmosHahgtTable(), &a.AtmosHahgt0Table()}) {
    EXPECT_EQ(std::vector<double>(91, 0.0), *table);
  }
  for (int k = 1; k <= 5; k++) {
    EXPECT_EQ(0.0, a.AtmosResult(k));
  }
  EXPECT_EQ("Unknown", a.AlgorithmName());
  EXPECT_EQ(&f.photo, a.GetPhotoModel());
  // These start values lie outside what the setters accept, tau being at least 0 and wha at most
  // 1. No accepted number equals them, so the first comparison reports a change and the tables get
  // built.
  EXPECT_EQ(-1.0, a.AtmosTauAtLastTables());
  EXPECT_EQ(1e30, a.AtmosWhaAtLastTables());
  EXPECT_TRUE(a.TauOrWhaChanged());
  expectError([&] { a.AtmosResult(6); }, IException::ProgrammerError,
              "An atmospheric model has results 1 to 5, not [6]");
}

TEST(AtmosModel, ReadsEveryParameterOfItsDefinition) {
  Fixture f("Tau = 0.5\nTauref = 0.1\nWha = 0.8\nHga = -0.3\nBha = -1\nInc = 60\nPhi = 90\n"
            "Hnorm = 0.02\nNulneg = YES\nIord = YES\nEstTau = YES");
  const AtmosModel &a = f.atmos;
  EXPECT_EQ(0.5, a.AtmosTau());
  EXPECT_EQ(0.5, a.AtmosTauold());
  EXPECT_EQ(0.1, a.AtmosTauref());
  EXPECT_EQ(0.8, a.AtmosWha());
  EXPECT_EQ(0.8, a.AtmosWharef());
  EXPECT_EQ(-0.3, a.AtmosHga());
  EXPECT_EQ(-0.3, a.AtmosHgaref());
  EXPECT_EQ(-1.0, a.AtmosBha());
  EXPECT_EQ(-1.0, a.AtmosBharef());
  EXPECT_EQ(60.0, a.AtmosInc());
  EXPECT_EQ(std::cos(60.0 * 3.141592653589793 / 180.0), a.AtmosCosinc());
  EXPECT_EQ(std::sin(60.0 * 3.141592653589793 / 180.0), a.AtmosSininc());
  EXPECT_EQ(90.0, a.AtmosPhi());
  EXPECT_EQ(std::cos(90.0 * 3.141592653589793 / 180.0), a.AtmosCosphi());
  EXPECT_EQ(0.02, a.AtmosHnorm());
  EXPECT_TRUE(a.AtmosNulneg());
  EXPECT_TRUE(a.AtmosAdditiveOffset());
  EXPECT_TRUE(a.AtmosEstTau());
}

// The switches of a definition are yes only as "YES", unchecked; the
// setters upper-case and check them.
TEST(AtmosModel, SwitchesOfTheDefinitionAreTakenAsWritten) {
  Fixture lower("Nulneg = yes\nIord = Yes\nEstTau = maybe");
  EXPECT_FALSE(lower.atmos.AtmosNulneg());
  EXPECT_FALSE(lower.atmos.AtmosAdditiveOffset());
  EXPECT_FALSE(lower.atmos.AtmosEstTau());
  lower.atmos.SetAtmosNulneg("yes");
  lower.atmos.SetAtmosIord("yEs");
  lower.atmos.SetAtmosEstTau("YES");
  EXPECT_TRUE(lower.atmos.AtmosNulneg());
  EXPECT_TRUE(lower.atmos.AtmosAdditiveOffset());
  EXPECT_TRUE(lower.atmos.AtmosEstTau());
  lower.atmos.SetAtmosNulneg("no");
  EXPECT_FALSE(lower.atmos.AtmosNulneg());
}

TEST(AtmosModel, SettersCheckTheirRanges) {
  Fixture f;
  AtmosModel &a = f.atmos;
  using Setter = std::function<void()>;
  // A null failure means the value is accepted. Many cases sit on the ends of the ranges: wha
  // excludes 0 and includes 1, hga excludes both -1 and 1, bha includes both, inc runs from 0 to
  // 90 and phi up to 360. NaN passes for tau, tauref, wha, hga and bha, which fits range checks
  // written as comparisons, since those are false for NaN.
  const struct {
    Setter set;
    const char *failure;
  } cases[] = {
      {[&] { a.SetAtmosTau(0.0); }, nullptr},
      {[&] { a.SetAtmosTau(-0.01); }, "Invalid value of Atmospheric tau [-0.01]"},
      {[&] { a.SetAtmosTau(NaN); }, nullptr},
      {[&] { a.SetAtmosTauref(-1e-20); }, "Invalid value of Atmospheric tauref [-1.0e-20]"},
      {[&] { a.SetAtmosTauref(NaN); }, nullptr},
      {[&] { a.SetAtmosWha(1.0); }, nullptr},
      {[&] { a.SetAtmosWha(0.0); }, "Invalid value of Atmospheric wha [0.0]"},
      {[&] { a.SetAtmosWha(1.0000001); }, "Invalid value of Atmospheric wha [1.0000001]"},
      {[&] { a.SetAtmosWha(NaN); }, nullptr},
      {[&] { a.SetAtmosHga(-0.999); }, nullptr},
      {[&] { a.SetAtmosHga(1.0); }, "Invalid value of Hapke atmospheric hga [1.0]"},
      {[&] { a.SetAtmosHga(-1.0); }, "Invalid value of Hapke atmospheric hga [-1.0]"},
      {[&] { a.SetAtmosHga(NaN); }, nullptr},
      {[&] { a.SetAtmosBha(-1.0); }, nullptr},
      {[&] { a.SetAtmosBha(1.0); }, nullptr},
      {[&] { a.SetAtmosBha(1.5); }, "Invalid value of Anisotropic atmospheric bha [1.5]"},
      {[&] { a.SetAtmosBha(NaN); }, nullptr},
      {[&] { a.SetAtmosInc(90.0); }, nullptr},
      {[&] { a.SetAtmosInc(0.0); }, nullptr},
      {[&] { a.SetAtmosInc(90.5); }, "Invalid value of atmospheric inc [90.5]"},
      {[&] { a.SetAtmosInc(-1.0); }, "Invalid value of atmospheric inc [-1.0]"},
      {[&] { a.SetAtmosPhi(360.0); }, nullptr},
      {[&] { a.SetAtmosPhi(360.25); }, "Invalid value of atmospheric phi [360.25]"},
      {[&] { a.SetAtmosPhi(-0.5); }, "Invalid value of atmospheric phi [-0.5]"},
      {[&] { a.SetAtmosHnorm(0.0); }, nullptr},
      {[&] { a.SetAtmosHnorm(-2.0); }, "Invalid value of Atmospheric hnorm [-2.0]"},
      {[&] { a.SetAtmosAtmSwitch(0); }, nullptr},
      {[&] { a.SetAtmosAtmSwitch(3); }, nullptr},
      {[&] { a.SetAtmosAtmSwitch(4); }, "Invalid value of atmospheric atmswitch [4]"},
      {[&] { a.SetAtmosAtmSwitch(-1); }, "Invalid value of atmospheric atmswitch [-1]"},
      {[&] { a.SetAtmosIord("No"); }, nullptr},
      {[&] { a.SetAtmosIord("maybe"); }, "Invalid value of Atmospheric additive offset[MAYBE]"},
      {[&] { a.SetAtmosNulneg("y"); }, "Invalid value of Atmospheric nulneg [Y]"},
      {[&] { a.SetAtmosEstTau(""); },
       "Invalid value of Atmospheric optical depth estimation[]"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(c.failure ? renderedError(IException::UserError, c.failure) : QString("no failure"),
              failureOf(c.set));
  }

  a.SetAtmosInc(30.0);
  EXPECT_EQ(std::cos(30.0 * 3.141592653589793 / 180.0), a.AtmosCosinc());
  EXPECT_EQ(std::sin(30.0 * 3.141592653589793 / 180.0), a.AtmosSininc());
  a.SetAtmosPhi(120.0);
  EXPECT_EQ(std::cos(120.0 * 3.141592653589793 / 180.0), a.AtmosCosphi());
}

TEST(AtmosModel, ADefinitionOutOfRangeEndsConstruction) {
  const struct {
    const char *keywords;
    QString failure;
  } cases[] = {
      {"Wha = 0", "**USER ERROR** Invalid value of Atmospheric wha [0.0]."},
      {"Hga = 1", "**USER ERROR** Invalid value of Hapke atmospheric hga [1.0]."},
      {"Tau = -1", "**USER ERROR** Invalid value of Atmospheric tau [-1.0]."},
      {"Inc = 91", "**USER ERROR** Invalid value of atmospheric inc [91.0]."},
      {"Tau = thick", "**ERROR** Failed to convert string [thick] to a double."},
      {"Bha = -1\nInc = 90", "no failure"},
      // Read in a fixed order, whatever the order of the definition.
      {"Wha = 0\nTau = -1", "**USER ERROR** Invalid value of Atmospheric tau [-1.0]."},
      {"Hnorm = -1\nPhi = 400\nBha = 5",
       "**USER ERROR** Invalid value of Anisotropic atmospheric bha [5.0]."},
  };
  for (const auto &c : cases) {
    // The constructor itself throws, so the Fixture has to be built inside the lambda. The first
    // bad parameter it reads decides the error: with Wha = 0 and Tau = -1 the complaint is about
    // tau.
    EXPECT_EQ(c.failure, failureOf([&] { Fixture f(c.keywords); })) << c.keywords;
  }
  Pvl noAtmosphere = photometricDefinition("Name = Test");
  FunctionModel photo(noAtmosphere, nullptr);
  EXPECT_EQ("**ERROR** Unable to find PVL object [AtmosphericModel].",
            failureOf([&] { TestAtmosphere atmos(noAtmosphere, photo); }));
}

TEST(AtmosModel, StandardConditionsPutTauAsideForTauref) {
  Fixture f("Tau = 0.5\nTauref = 0.1");
  // True puts the current tau of 0.5 in store and makes tauref the tau; false puts the stored
  // value back. SetAtmosTau does not touch the store, which is why the 0.7 set further down is
  // lost.
  f.atmos.SetStandardConditions(true);
  EXPECT_TRUE(f.atmos.StandardConditions());
  EXPECT_EQ(0.1, f.atmos.AtmosTau());
  f.atmos.SetStandardConditions(false);
  EXPECT_FALSE(f.atmos.StandardConditions());
  EXPECT_EQ(0.5, f.atmos.AtmosTau());

  // Without a preceding true, false brings back the Tau of construction.
  Fixture g("Tau = 0.5");
  g.atmos.SetAtmosTau(0.7);
  g.atmos.SetStandardConditions(false);
  EXPECT_EQ(0.5, g.atmos.AtmosTau());
}

TEST(AtmosModel, TauOrWhaChangedComparesWithTheLastTables) {
  Fixture f;
  EXPECT_TRUE(f.atmos.TauOrWhaChanged());
  f.atmos.tablesMadeNow();
  EXPECT_FALSE(f.atmos.TauOrWhaChanged());
  f.atmos.SetAtmosHga(0.1);
  f.atmos.SetAtmosBha(0.1);
  EXPECT_FALSE(f.atmos.TauOrWhaChanged());
  f.atmos.SetAtmosWha(0.5);
  EXPECT_TRUE(f.atmos.TauOrWhaChanged());
  f.atmos.tablesMadeNow();
  f.atmos.SetAtmosTau(0.3);
  EXPECT_TRUE(f.atmos.TauOrWhaChanged());
  f.atmos.tablesMadeNow();
  EXPECT_FALSE(f.atmos.TauOrWhaChanged());
  // NaN is unequal even to itself, so tables made with a NaN tau count as out of date straight
  // away.
  f.atmos.SetAtmosTau(NaN);
  f.atmos.tablesMadeNow();
  EXPECT_TRUE(f.atmos.TauOrWhaChanged());
}

TEST(AtmosModel, CalcAtmEffectHandsResultFiveBeforeFour) {
  Fixture f;
  // The expected numbers show which result goes to which pointer, as result k has the value k
  // here: the fourth pointer receives result 5 and the fifth receives result 4.
  double out[5] = {};
  f.atmos.CalcAtmEffect(30, 20, 10, &out[0], &out[1], &out[2], &out[3], &out[4]);
  EXPECT_EQ(1.0, out[0]);
  EXPECT_EQ(2.0, out[1]);
  EXPECT_EQ(3.0, out[2]);
  EXPECT_EQ(5.0, out[3]);
  EXPECT_EQ(4.0, out[4]);
}

TEST_F(AtmosModelPlugins, AhTableOfEachNamedModelIsItsClosedForm) {
  const struct {
    const char *photometric;
    std::function<double(double)> closedForm;
  } cases[] = {
      {"Name = Lambert", [](double) { return 1.0; }},
      {"Name = lAmBeRt", [](double) { return 1.0; }},
      {"Name = LommelSeeliger", [](double c) { return 2.0 * std::log(1.0 / (c * c)); }},
      {"Name = Minnaert\nK = 0.7", [](double c) { return std::pow(c, 0.7) / 0.7; }},
      {"Name = LunarLambert\nL = 0.4",
       [](double c) { return 2.0 * 0.4 * std::log((1.0 + c) / c) + 1.0 - 0.4; }},
  };
  for (const auto &c : cases) {
    Pvl pvl = definition("", c.photometric);
    std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
    TestAtmosphere atmos(pvl, *photo);
    atmos.GenerateAhTable();

    double ab = 0.0;
    for (int i = 0; i <= 90; i++) {
      const double c0 = std::cos(i * 3.141592653589793 / 180.0);
      const double s0 = std::sin(i * 3.141592653589793 / 180.0);
      // At 90 degrees the table holds 0 for each of these models. The closed forms do not give
      // that: Lambert would be 1, and Lommel-Seeliger would take the logarithm of a huge number,
      // as the cosine is almost 0.
      const double expected = i == 90 ? 0.0 : c.closedForm(c0);
      EXPECT_EQ(i, atmos.AtmosIncTable()[i]);
      EXPECT_DOUBLE_EQ(expected, atmos.AtmosAhTable()[i]) << c.photometric << " at " << i;
      // Trapezoid over the table in steps of one degree, the two ends counting half. The factor
      // further down equals 2 * pi / 180, twice a degree in radians; for Lambert the sum is about
      // 28.645 and the result about 0.9999.
      ab += (i == 0 || i == 90 ? 0.5 : 1.0) * expected * c0 * s0;
    }
    EXPECT_DOUBLE_EQ(ab * 0.03490658503988659, atmos.AtmosAb()) << c.photometric;
    EXPECT_EQ(90.0, atmos.AtmosInc());
  }
}

// The generic model's hemispheric albedo averaged over the azimuth is
// 1 + 2 B cos(i) / 3; the integration over the sky must find it.
TEST_F(AtmosModelPlugins, AhTableOfOtherModelsIsIntegratedOverTheSky) {
  Pvl pvl = definition("", "Name = Generic\nB = 0.6");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  TestAtmosphere atmos(pvl, *photo);
  // Set to another switch on purpose: the surface integral belongs to switch 0, and
  // GenerateAhTable has to select it by itself. The check after the loop finds 0 in place of 2.
  atmos.SetAtmosAtmSwitch(2);
  atmos.GenerateAhTable();

  double ab = 0.0;
  for (int i = 0; i <= 90; i++) {
    const double c0 = std::cos(i * Radians);
    const double expected = i == 90 ? 0.0 : 1.0 + 2.0 * 0.6 * c0 / 3.0;
    // The tolerance is relative, so at 90 degrees, where the expected value is 0, it is 0 too and
    // the entry must match exactly. At 0 degrees the value is 1.4 and may be off by 0.00028.
    EXPECT_NEAR(expected, atmos.AtmosAhTable()[i], 2e-4 * expected) << i;
    ab += (i == 0 || i == 90 ? 0.5 : 1.0) * expected * c0 * std::sin(i * Radians);
  }
  EXPECT_NEAR(ab * 0.03490658503988659, atmos.AtmosAb(), 1e-4);
  EXPECT_EQ(0, atmos.AtmosAtmSwitch());
  EXPECT_EQ(90.0, atmos.AtmosInc());
}

// The table of a switch is the outer integral times Wha / 360 (times
// cos i / sin i for the third), the sum a trapezoid over the second. The
// integrands hold sqrt(1 - mu^2), steep at mu = 1, where the trapezoids
// converge more slowly than Romberg's extrapolation assumes: the tables
// come within a few parts in a thousand of GSL's adaptive integrals, not
// within Romberg's own 1e-4.
TEST(AtmosModel, HahgTablesAgreeWithGslIntegrals) {
  Fixture f("Tau = 0.4\nWha = 0.9\nHga = 0.5", [](double, double, double) { return 1.0; });
  f.atmos.GenerateHahgTables();
  // The Hahg integrands depend on the angles, tau and hga but not on the surface, so the function
  // passed in is never called. The switch stays at 3 after the tables are done.
  EXPECT_EQ(0, f.photo.evaluations);
  EXPECT_EQ(3, f.atmos.AtmosAtmSwitch());
  EXPECT_EQ(90.0, f.atmos.AtmosInc());

  for (int inc : {0, 30, 60, 85}) {
    const double table1 = gslHahg(1, inc, 0.5, 0.4) * 0.9 / 360.0;
    EXPECT_NEAR(table1, f.atmos.AtmosHahgtTable()[inc], 5e-3 * std::fabs(table1)) << inc;
    // At 0 degrees cos / sin has no finite value, and the table is expected to hold 0 there. The
    // added 1e-12 gives that comparison some room, as a relative tolerance of 0 has none.
    const double table3 = inc == 0 ? 0.0
                                   : gslHahg(3, inc, 0.5, 0.4) * 0.9 * std::cos(inc * Radians) /
                                         (360.0 * std::sin(inc * Radians));
    EXPECT_NEAR(table3, f.atmos.AtmosHahgt0Table()[inc], 5e-3 * std::fabs(table3) + 1e-12)
        << inc;
  }
  double sum = 0.0;
  for (int inc = 0; inc <= 90; inc += 10) {
    sum += (inc == 0 || inc == 90 ? 0.5 : 1.0) * std::sin(inc * Radians) *
           gslHahg(2, inc, 0.5, 0.4) * 0.9 / 360.0;
  }
  // The table's one-degree trapezoid against a ten-degree one of GSL's integrals.
  EXPECT_NEAR(sum * 10.0 * 2.0 * M_PI / 180.0, f.atmos.AtmosHahgsb(),
              1e-2 * std::fabs(f.atmos.AtmosHahgsb()));
  const double fine = f.atmos.AtmosHahgsb();

  f.atmos.GenerateHahgTablesShadow();
  EXPECT_EQ(2, f.atmos.AtmosAtmSwitch());
  EXPECT_EQ(90.0, f.atmos.AtmosInc());
  EXPECT_NEAR(fine, f.atmos.AtmosHahgsb(), 2e-3 * std::fabs(fine));
  // The two ways of building the sum are not the same computation: they agree within 2e-3 but not
  // to the bit, and both facts are pinned here. The second one also ends with switch 2, that of
  // the sum, where the first ends with 3.
  EXPECT_NE(fine, f.atmos.AtmosHahgsb());
}

// Isotropic scattering (g = 0) scatters no more than a uniform sky: every
// Hahg integrand is zero.
TEST(AtmosModel, HahgTablesVanishForIsotropicScattering) {
  Fixture f("Hga = 0.0");
  f.atmos.GenerateHahgTables();
  EXPECT_EQ(std::vector<double>(91, 0.0), f.atmos.AtmosHahgtTable());
  EXPECT_EQ(std::vector<double>(91, 0.0), f.atmos.AtmosHahgt0Table());
  EXPECT_EQ(0.0, f.atmos.AtmosHahgsb());
}

TEST_F(AtmosModelPlugins, FactoryMakesTheModelByEitherKeyword) {
  // With both keywords present AtmName wins: the first definition also says Name = Nothing, which
  // by itself makes no model, as the check further down shows.
  for (const char *keywords : {"AtmName = SingleScatter\nName = Nothing", "Name = SingleScatter"}) {
    Pvl pvl = photometricDefinition("Name = Lambert", keywords);
    std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
    std::unique_ptr<AtmosModel> atmos(AtmosModelFactory::Create(pvl, *photo));
    EXPECT_EQ("SingleScatter", atmos->AlgorithmName());
    EXPECT_EQ(photo.get(), atmos->GetPhotoModel());
  }

  Pvl pvl = photometricDefinition("Name = Lambert", "Tau = 0.1");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  expectError([&] { AtmosModelFactory::Create(pvl, *photo); }, IException::UserError,
              "Keyword [Name] or keyword [AtmName] must exist in [Group = Algorithm]");
  // Nothing has a plugin that returns no model, while Absent has no group in the plugin file at
  // all, so the two give different errors. A range error from the model's constructor comes
  // through the factory with its own type and message.
  Pvl nothing = photometricDefinition("Name = Lambert", "Name = Nothing");
  expectError([&] { AtmosModelFactory::Create(nothing, *photo); }, IException::ProgrammerError,
              "The plugin for atmospheric model [Nothing] made no model");
  Pvl absent = photometricDefinition("Name = Lambert", "Name = Absent");
  expectError([&] { AtmosModelFactory::Create(absent, *photo); }, IException::UnclassifiedError,
              "Unable to find PVL group [Absent] in file [" + installedLibraries() +
                  "/AtmosModel.plugin]");
  Pvl wrong = photometricDefinition("Name = Lambert", "Name = SingleScatter\nWha = 2");
  expectError([&] { AtmosModelFactory::Create(wrong, *photo); }, IException::UserError,
              "Invalid value of Atmospheric wha [2.0]");
}

TEST_F(AtmosModelPlugins, SingleScatterHandsOutFiveDifferentResults) {
  Pvl pvl = photometricDefinition("Name = Generic", "Name = SingleScatter\nTau = 0.3");
  std::unique_ptr<PhotoModel> photo(PhotoModelFactory::Create(pvl));
  std::unique_ptr<AtmosModel> atmos(AtmosModelFactory::Create(pvl, *photo));
  double out[5];
  atmos->CalcAtmEffect(40, 30, 20, &out[0], &out[1], &out[2], &out[3], &out[4]);
  EXPECT_EQ(atmos->AtmosResult(1), out[0]);
  EXPECT_EQ(atmos->AtmosResult(2), out[1]);
  EXPECT_EQ(atmos->AtmosResult(3), out[2]);
  EXPECT_EQ(atmos->AtmosResult(5), out[3]);
  EXPECT_EQ(atmos->AtmosResult(4), out[4]);
  for (int a = 0; a < 5; a++) {
    EXPECT_TRUE(std::isfinite(out[a])) << a;
    for (int b = a + 1; b < 5; b++) {
      EXPECT_NE(out[a], out[b]) << a << " " << b;
    }
  }
  // Attenuation along a slanted path, exp(-tau / cos): result 2 for the incidence of 30 and result
  // 3 for the emission of 20. This also confirms the argument order phase, incidence, emission.
  EXPECT_DOUBLE_EQ(std::exp(-0.3 / std::cos(30 * Radians)), out[1]);
  EXPECT_DOUBLE_EQ(std::exp(-0.3 / std::cos(20 * Radians)), out[2]);
  EXPECT_EQ(atmos->AtmosHahgsb(), out[4]);
  EXPECT_DOUBLE_EQ(atmos->AtmosHahgtTable()[30], out[3]);
}

// Building the tables costs tens of thousands of surface evaluations, so
// they are built again only when Tau or Wha changed.
TEST_F(AtmosModelPlugins, SingleScatterRebuildsItsTablesOnlyWhenTauOrWhaChanged) {
  Pvl pvl = photometricDefinition("Name = Counted", "Name = SingleScatter");
  FunctionModel photo(pvl, [](double, double i, double) { return std::cos(i * Radians); });
  std::unique_ptr<AtmosModel> atmos(AtmosModelFactory::Create(pvl, photo));
  double out[5];
  // Returns the surface evaluations of one call as a difference of the running count. Zero means
  // that the tables were kept.
  auto run = [&] {
    const long before = photo.evaluations;
    atmos->CalcAtmEffect(40, 30, 20, &out[0], &out[1], &out[2], &out[3], &out[4]);
    return photo.evaluations - before;
  };

  const long build = run();
  EXPECT_GT(build, 10000);
  EXPECT_EQ(0, run());
  atmos->SetAtmosHga(0.2);
  atmos->SetAtmosBha(0.1);
  EXPECT_EQ(0, run());
  atmos->SetAtmosTau(0.5);
  // The surface function does not depend on tau, so a rebuild repeats the same integrations and
  // costs exactly as many evaluations as the first build.
  EXPECT_EQ(build, run());
  EXPECT_EQ(0, run());
  atmos->SetAtmosWha(0.5);
  EXPECT_EQ(build, run());
  atmos->SetAtmosWha(0.5);
  EXPECT_EQ(0, run());
  // Standard conditions replace the tau of 0.5 by tauref, which the definition leaves at 0. That
  // is a change like any other, so the tables are rebuilt and remember 0 as their tau.
  atmos->SetStandardConditions(true);
  EXPECT_EQ(build, run());
  EXPECT_EQ(0.0, atmos->AtmosTauAtLastTables());
  EXPECT_EQ(0.5, atmos->AtmosWhaAtLastTables());
}
