/*
 * Checks the photometric base class through FunctionModel, whose surface is a lambda, and the real
 * models through PhotoModelFactory. Definitions are PVL text parsed by photometricDefinition, so
 * the keywords in a test are exactly what a model is built from. The base class tests use plain
 * TEST and install no plugins. The factory tests share a fixture whose SetUp rewrites the
 * registries of the test installation. Some of them replace or delete PhotoModel.plugin, and the
 * next test relies on that rewrite.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include <QDir>

#include "ErrorExpectations.h"
#include "TestModels.h"
#include "FailureText.h"
#include "IException.h"
#include "PhotoModel.h"
#include "PhotoModelFactory.h"
#include "PhotometryPlugins.h"
#include "QtPrinting.h"
#include "PreferenceSetting.h"
#include "Pvl.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const double Radians = M_PI / 180.0;

  // Goes through the base class constructor alone, with no factory or registry. The surface is a
  // dummy, since only the name is read.
  QString algorithmNameOf(const QByteArray &keywords) {
    Pvl pvl = photometricDefinition(keywords);
    return FunctionModel(pvl, [](double, double, double) { return 1.0; }).GetAlgorithmName();
  }

  class PhotoModelFactoryTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installPhotometryPlugins();
      }

      // Takes ownership of the raw pointer the factory returns. The Pvl is local, so callers use
      // the model after its definition is gone.
      static std::unique_ptr<PhotoModel> create(const QByteArray &keywords) {
        Pvl pvl = photometricDefinition(keywords);
        return std::unique_ptr<PhotoModel>(PhotoModelFactory::Create(pvl));
      }
  };
}

TEST(PhotoModel, NamesTheModelByPhtNameElseName) {
  EXPECT_EQ("Minnaert", algorithmNameOf("PhtName = Minnaert\nName = Lambert"));
  EXPECT_EQ("Lambert", algorithmNameOf("Name = Lambert"));
  EXPECT_EQ("lunarlambert", algorithmNameOf("PhtName = lunarlambert"));
  // With a list of values the first one is the name.
  EXPECT_EQ("First", algorithmNameOf("PhtName = (First, Second)"));
  expectError([] { algorithmNameOf("K = 1.0"); }, IException::UserError,
              "Keyword [Name] or keyword [PhtName] must exist in [Group = Algorithm]");
}

TEST(PhotoModel, FindsTheAlgorithmGroupInNestedObjectsAndNeedsItsObject) {
  Pvl nested;
  std::istringstream("Object = PhotometricModel\n  Object = Surface\n    Group = Algorithm\n"
                     "      Name = Deep\n    End_Group\n  End_Object\nEnd_Object\nEnd\n") >>
      nested;
  // The nullptr becomes an empty std::function, which throws when called, so this also shows that
  // neither construction nor these getters evaluate the surface.
  EXPECT_EQ("Deep", FunctionModel(nested, nullptr).GetAlgorithmName());
  EXPECT_FALSE(FunctionModel(nested, nullptr).StandardConditions());

  // An empty photometric text writes no PhotometricModel object, leaving a definition with an
  // atmosphere only.
  Pvl noObject = photometricDefinition("", "Name = SingleScatter");
  expectError([&] { FunctionModel(noObject, nullptr); }, IException::UnclassifiedError,
              "Unable to find PVL object [PhotometricModel]");
  Pvl noGroup;
  std::istringstream("Object = PhotometricModel\n  Group = Other\n  End_Group\nEnd_Object\nEnd\n") >>
      noGroup;
  expectError([&] { FunctionModel(noGroup, nullptr); }, IException::UnclassifiedError,
              "Unable to find PVL group [Algorithm]");
}

TEST(PhotoModel, PhtAcosStaysDefinedOutsideItsDomain) {
  // Cosines computed from angles can land just outside [-1, 1] by rounding, where std::acos gives
  // NaN. Values beyond an end count as that end: 1.0000001 gives 0 and -1.0000001 gives pi. NaN
  // gives 0, and the comparison below would fail if NaN came back.
  const struct {
    double x;
    double expected;
  } cases[] = {{1.0000001, 0.0},     {-1.0000001, M_PI}, {1.0, 0.0},
               {-1.0, M_PI},         {0.5, std::acos(0.5)},
               {std::numeric_limits<double>::quiet_NaN(), 0.0},
               {-std::numeric_limits<double>::infinity(), 3.141592653589793}};
  for (const auto &c : cases) {
    EXPECT_DOUBLE_EQ(c.expected, PhotoModel::PhtAcos(c.x)) << c.x;
  }
}

TEST(PhotoModel, SurfaceAlbedoIsTheSurfaceFunction) {
  Pvl pvl = photometricDefinition("Name = Product");
  // The weights give each angle its own digits, so exchanged arguments would show: 10 * 10000 + 20
  // * 100 + 30 = 102030.
  FunctionModel model(pvl, [](double g, double i, double e) { return g * 10000 + i * 100 + e; });
  EXPECT_EQ(102030.0, model.CalcSurfAlbedo(10, 20, 30));
}

// For a surface function linear in the incidence and emission angles, a
// tilt on the plane of the sun (cpsi = 1 when the sun and the observer
// are on the same side, -1 when on opposite sides) changes both angles by
// the tilt, so the derivative per degree is exact.
TEST(PhotoModel, TopographicDerivativeOfKnownSurfaces) {
  Pvl pvl = photometricDefinition("Name = Test");
  FunctionModel linear(pvl, [](double, double i, double e) { return i + 2.0 * e; });
  FunctionModel lambert(pvl, [](double, double i, double) { return std::cos(i * Radians); });
  FunctionModel constant(pvl, [](double, double, double) { return 0.25; });

  // The linear surface changes by 1 per degree of incidence and 2 per degree of emission. With
  // phase 10 = 30 - 20 the slopes add to 3; with phase 50 = 30 + 20 they oppose, and |1 - 2| = 1.
  // Where one angle is 0, only the slope of the other is expected. The Lambert slope is sin 40°
  // per radian, times pi / 180 for degrees, about 0.0112; the result is a magnitude, so the
  // falling cosine still gives a positive value.
  const struct {
    PhotoModel *model;
    double phase, incidence, emission;
    double expected;
    double tolerance;
  } cases[] = {
      {&linear, 10, 30, 20, 3.0, 1e-6},       // same side: both angles move together
      {&linear, 50, 30, 20, 1.0, 1e-6},       // opposite sides: they move apart
      {&linear, 30, 30, 0, 1.0, 1e-6},        // emission 0: cpsi = 1, no division by zero
      {&linear, 20, 0, 20, 2.0, 1e-6},        // incidence 0 likewise
      {&lambert, 40, 40, 0, std::sin(40 * Radians) * Radians, 1e-9},
      {&constant, 30, 40, 50, 1e-15, 0.0},    // the floor of the squared gradient
  };
  for (const auto &c : cases) {
    const double topder = c.model->PhtTopder(c.phase, c.incidence, c.emission);
    // The tolerance is relative above 1 and absolute below: 3.0 is allowed 3e-6, while the Lambert
    // slope keeps 1e-9. The constant surface has tolerance 0 and must give the floor exactly.
    EXPECT_NEAR(c.expected, topder, c.tolerance * std::max(1.0, c.expected))
        << c.phase << " " << c.incidence << " " << c.emission;
  }
}

// FunctionModel overrides none of these setters, so the calls reach PhotoModel's own versions. The
// getters stay at 0 whatever was passed, and the list text is accepted without an error. The
// standard conditions flag, by contrast, is stored.
TEST(PhotoModel, BaseSettersLeaveTheParametersAlone) {
  Pvl pvl = photometricDefinition("Name = Test");
  FunctionModel model(pvl, nullptr);
  model.SetPhotoL(0.3);
  model.SetPhotoK(0.7);
  model.SetPhotoHg1(0.1);
  model.SetPhotoTheta(20.0);
  model.SetPhotoKList("1, 2");
  EXPECT_EQ(0.0, model.GetPhotoL());
  EXPECT_EQ(0.0, model.GetPhotoK());
  EXPECT_EQ(0.0, model.GetPhotoHg1());
  EXPECT_EQ(0.0, model.GetPhotoTheta());
  model.SetStandardConditions(true);
  EXPECT_TRUE(model.StandardConditions());
}

// Expected values are worked out here from the cosines, mu0 = 0.866 and mu = 0.643. Rows without
// parameters pin the defaults: Minnaert gives plain mu0, as K = 1 would; LunarLambert loses its
// Lambert part, as with L = 1; Generic uses B = 0.5. For L = 0.4 the sum is 0.6 * 0.866 + 0.8 *
// 0.574, about 0.979.
TEST_F(PhotoModelFactoryTest, MakesEachModelByEitherKeyword) {
  const double i = 30, e = 50, g = 40;
  const double mu0 = std::cos(i * Radians), mu = std::cos(e * Radians);
  const struct {
    const char *name;
    const char *parameters;
    double expected;
  } cases[] = {
      {"Lambert", "", mu0},
      {"LommelSeeliger", "", mu0 / (mu0 + mu)},
      {"Minnaert", "K = 0.7", std::pow(mu0, 0.7) * std::pow(mu, -0.3)},
      {"Minnaert", "", mu0},
      {"LunarLambert", "L = 0.4", 0.6 * mu0 + 0.8 * mu0 / (mu0 + mu)},
      {"LunarLambert", "", 2 * mu0 / (mu0 + mu)},
      {"Generic", "B = -0.25", mu0 * (1 - 0.25 * std::cos(g * Radians))},
      {"Generic", "", mu0 * (1 + 0.5 * std::cos(g * Radians))},
  };
  for (const auto &c : cases) {
    for (const char *keyword : {"PhtName", "Name"}) {
      // Empty parameters only leave a blank line in the group, which the PVL reader must accept.
      const QByteArray keywords = QByteArray(keyword) + " = " + c.name + "\n" + c.parameters;
      std::unique_ptr<PhotoModel> model = create(keywords);
      EXPECT_EQ(c.name, model->GetAlgorithmName());
      EXPECT_NEAR(c.expected, model->CalcSurfAlbedo(g, i, e), 1e-15) << keywords.constData();
      // Unlit or unseen ground is dark.
      EXPECT_EQ(0.0, model->CalcSurfAlbedo(g, 90, e)) << c.name;
      // The cosine of 95° is negative, and Minnaert with K = 0.7 would raise it to the power -0.3
      // and get NaN, so the models must test the angle before the formula.
      EXPECT_EQ(0.0, model->CalcSurfAlbedo(g, i, 95)) << c.name;
    }
  }
  // Unlike the base class, these models report the parameter they were given.
  EXPECT_EQ(0.7, create("Name = Minnaert\nK = 0.7")->GetPhotoK());
  EXPECT_EQ(0.4, create("Name = LunarLambert\nL = 0.4")->GetPhotoL());
}

// K = 0 is itself refused, so the lower limit of K is exclusive. The messages print the parsed
// number, not the text of the keyword: "0" appears as 0.0 and "-2" as -2.0.
TEST_F(PhotoModelFactoryTest, RefusesParametersOutOfRange) {
  const struct {
    const char *keywords;
    const char *message;
  } cases[] = {
      {"Name = Minnaert\nK = 0", "Invalid value of Minnaert k [0.0]"},
      {"Name = Minnaert\nK = -0.5", "Invalid value of Minnaert k [-0.5]"},
      {"Name = LunarLambert\nL = 1.5", "Invalid value of Lunar-Lambert weight l [1.5]"},
      {"Name = Generic\nB = -2", "Invalid value of Generic phase coefficient b [-2.0]"},
  };
  for (const auto &c : cases) {
    expectError([&] { create(c.keywords); }, IException::UserError, c.message);
  }
}

TEST_F(PhotoModelFactoryTest, FailuresOfTheRegistryPassUnchanged) {
  // The registry's full path is part of the message, so it is built from the test installation.
  const QString registry = installedLibraries() + "/PhotoModel.plugin";
  expectError([] { create("Name = Absent"); }, IException::UnclassifiedError,
              "Unable to find PVL group [Absent] in file [" + registry + "]");
  // This group exists and its library loads, but the library has no such routine.
  expectError([] { create("Name = NoSuchRoutine"); }, IException::UnclassifiedError,
              "Unable to find plugin [NoSuchRoutinePlugin] in shared library [" +
                  installedLibraries() + "/libtaviphotometry.so]");
  // Here the routine is found and called but returns null, which the factory reports itself
  // instead of handing null to its caller.
  expectError([] { create("Name = Nothing"); }, IException::ProgrammerError,
              "The plugin for photometric model [Nothing] made no model");
  // PhtName alone decides the lookup: a valid Name does not serve as a fallback when the PhtName
  // group is absent.
  expectError([] { create("PhtName = Absent\nName = Lambert"); }, IException::UnclassifiedError,
              "Unable to find PVL group [Absent] in file [" + registry + "]");
  expectError([] { create("B = 1"); }, IException::UserError,
              "Keyword [Name] or keyword [PhtName] must exist in [Group = Algorithm]");
}

TEST_F(PhotoModelFactoryTest, ReadsTheRegistryAfreshOnEveryCreation) {
  const QString registry = installedLibraries() + "/PhotoModel.plugin";
  EXPECT_TRUE(create("Name = Lambert") != nullptr);

  // Lambert now leads to a routine that returns null. A factory that remembered the first registry
  // would still make a Lambert model here.
  writeInstalledRegistry("PhotoModel.plugin", testGroup("Lambert", "NothingPhotoPlugin") + "End\n");
  expectError([] { create("Name = Lambert"); }, IException::ProgrammerError,
              "The plugin for photometric model [Lambert] made no model");

  QFile::remove(registry);
  // failureOf compares the whole text, including the prefix for the kind of error, which
  // expectError takes as a separate argument.
  EXPECT_EQ("**I/O ERROR** Unable to open [" + registry + "].",
            failureOf([] { create("Name = Lambert"); }));

  // Once the file is back, creation works again in the same process, so the failures above leave
  // nothing behind.
  installPhotometryPlugins();
  EXPECT_EQ("Lambert", create("Name = Lambert")->GetAlgorithmName());
}

TEST_F(PhotoModelFactoryTest, ACurrentFolderRegistryIsReadAloneWhenAllowed) {
  TemporaryFolder current;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(current.path());
  // The routine named here is not in taviphotometry, so an error naming it can only come from this
  // registry, while a working Minnaert can only come from the installation's.
  current.writeFile("PhotoModel.plugin",
                    testGroup("Minnaert", "NothingPhotoPlugin", "taviphotometry") + "End\n");

  // Not allowed: the installation's registry.
  EXPECT_EQ("Minnaert", create("Name = Minnaert")->GetAlgorithmName());

  // Allowed: the current folder's registry and nothing else; its library
  // is still found in the installation.
  allowCurrentFolder(true);
  expectError([] { create("Name = Minnaert"); }, IException::UnclassifiedError,
              "Unable to find plugin [NothingPhotoPlugin] in shared library [" +
                  installedLibraries() + "/libtaviphotometry.so]");
  // The installation's registry does have Lambert, so this failure shows that the two registries
  // are not merged.
  EXPECT_EQ("**ERROR** Unable to find PVL group [Lambert] in file [./PhotoModel.plugin].",
            failureOf([] { create("Name = Lambert"); }));

  allowCurrentFolder(false);
  // The current folder belongs to the whole process, and it must be left before the temporary
  // folder is destroyed at the end of this scope.
  QDir::setCurrent(previous);
}
