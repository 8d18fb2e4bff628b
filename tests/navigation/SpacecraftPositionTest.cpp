/*
 * Checks how a spacecraft position takes its light-time handling from a LightTimeCorrectionState.
 * The state starts from defaults, may be overridden by instrument keywords, and may be forced to
 * no correction by a comment in a loaded SPK. SpacecraftPosition then applies its correction, the
 * observer and target swap and the light time to the surface, and the results are compared with
 * states computed directly by the toolkit.
 */
#include <gtest/gtest.h>

#include <map>

#include <QDir>

#include "Distance.h"
#include "IException.h"
#include "LightTimeCorrectionState.h"
#include "NavigationFixture.h"
#include "SpacecraftPosition.h"

using namespace Tavi;

namespace {
  const int Craft = NavigationKernels::Craft;
  const int Mars = NavigationKernels::Mars;
  const int Camera = NavigationKernels::Camera;

  //! A keyword store of fixed values; a missing name raises, as the navigation state's store does.
  LightTimeCorrectionState::KeywordLookup store(const std::map<QString, QString> &values) {
    // Captures the map by value, so the lookup stays usable after the argument, often a temporary,
    // is gone.
    return [values](const QString &name) {
      auto found = values.find(name);
      if (found == values.end()) {
        throw IException(IException::UserError, "No keyword [" + name + "]", TAVI_FILEINFO);
      }
      return found->second;
    };
  }

  const Distance MarsRadius(3386.195, Distance::Kilometers);
}

class SpacecraftPositionTest : public NavigationFixture {};

// Only "true" in any letter case switches a flag on; "yes" leaves it off. The keyword of INS-90002
// is ignored because the state is built for the other instrument code. A keyword the store lacks
// raises, and the state must take that as a sign to keep the default.
TEST_F(SpacecraftPositionTest, TheInstrumentKernelOverridesEachDefault) {
  const struct {
    std::map<QString, QString> keywords;
    const char *correction;
    bool swapped;
    bool toSurface;
  } cases[] = {
      {{}, "LT+S", false, false},
      {{{"INS-90001_SWAP_OBSERVER_TARGET", "true"}}, "LT+S", true, false},
      {{{"INS-90001_SWAP_OBSERVER_TARGET", "yes"}}, "LT+S", false, false},
      {{{"INS-90001_LIGHTTIME_CORRECTION", "CN+S"}}, "CN+S", false, false},
      {{{"INS-90001_LT_SURFACE_CORRECT", "True"}, {"INS-90002_SWAP_OBSERVER_TARGET", "TRUE"}}, "LT+S", false, true},
  };
  for (const auto &c : cases) {
    LightTimeCorrectionState state(Camera, store(c.keywords));
    EXPECT_EQ(state.getAberrationCorrection(), c.correction);
    EXPECT_EQ(state.isObserverTargetSwapped(), c.swapped);
    EXPECT_EQ(state.isLightTimeToSurfaceCorrected(), c.toSurface);
  }

  LightTimeCorrectionState a, b;
  EXPECT_TRUE(a == b);
  b.setCorrectLightTimeToSurface();
  EXPECT_FALSE(a == b);
  // Back to the defaults first, so that the next inequality is due to the correction alone and not
  // to the surface flag.
  b.setDefaultState();
  b.setAberrationCorrection("NONE");
  EXPECT_FALSE(a == b);
  EXPECT_FALSE(b.isLightTimeCorrected());
}

TEST_F(SpacecraftPositionTest, AnSpkMadeWithTheCorrectionAppliedForcesNone) {
  // The mission's own SPK has no tag, which keeps the default correction.
  LightTimeCorrectionState untagged;
  EXPECT_FALSE(untagged.checkSpkKernelsForAberrationCorrection());
  EXPECT_EQ(untagged.getAberrationCorrection(), "LT+S");

  load(NavigationKernels::writeEphemeris(path("tagged.bsp"),
                                         {"Made for the test.", "  id:plnx_spk_abcorr = applied", "End."}));
  LightTimeCorrectionState tagged;
  // The tag is found between other comment lines, with leading blanks and in lower case; the
  // deep-folder test writes it in capitals.
  EXPECT_TRUE(tagged.checkSpkKernelsForAberrationCorrection());
  EXPECT_EQ(tagged.getAberrationCorrection(), "NONE");
}

TEST_F(SpacecraftPositionTest, ATaggedSpkInADeepFolderStillForcesNone) {
  // Grows the path to at least 300 characters, so that a lookup which cuts long kernel names would
  // miss the file.
  std::string deep = folder();
  while (deep.size() < 300) deep += "/a-folder-with-a-rather-long-name";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
  load(NavigationKernels::writeEphemeris(deep + "/tagged.bsp", {"ID:PLNX_SPK_ABCORR = applied"}));
  LightTimeCorrectionState state;
  EXPECT_TRUE(state.checkSpkKernelsForAberrationCorrection());
  EXPECT_EQ(state.getAberrationCorrection(), "NONE");
}

TEST_F(SpacecraftPositionTest, TheQueryUsesTheStatesCorrectionAndSwap) {
  LightTimeCorrectionState state(Camera, store({{"INS-90001_LIGHTTIME_CORRECTION", "CN+S"},
                                                {"INS-90001_SWAP_OBSERVER_TARGET", "TRUE"}}));
  SpacecraftPosition position(Craft, Mars, state, MarsRadius);
  // With the swap, Mars becomes the target and the craft the observer. The toolkit's vector then
  // runs from craft to Mars, so it is negated to give the craft as seen from Mars.
  EXPECT_EQ(position.getTargetCode(), Mars);
  EXPECT_EQ(position.GetAberrationCorrection(), "CN+S");
  position.SetEphemerisTime(2000.0);
  std::vector<double> expected = toolkitState(Mars, 2000.0, "CN+S", Craft);
  for (double &value : expected) value = -value;
  EXPECT_EQ(position.Coordinate(), part(expected, 0, 3));

  // The text is kept as given, lower case included, and a refused value leaves the earlier one in
  // place.
  position.SetAberrationCorrection("none");
  EXPECT_EQ(position.getLightTimeState().getAberrationCorrection(), "none");
  EXPECT_THROW(position.SetAberrationCorrection("SOME"), IException);
  EXPECT_EQ(position.GetAberrationCorrection(), "none");
  // The time light takes to cross the radius: 3386.195 km at 299792.458 km/s is about 0.0113 s.
  EXPECT_DOUBLE_EQ(position.getRadiusLightTime(), 3386.195 / clight_c());
}

TEST_F(SpacecraftPositionTest, LightTimeToTheSurfaceTakesTheTargetAtItsEmissionTime) {
  LightTimeCorrectionState state;
  state.setCorrectLightTimeToSurface();
  SpacecraftPosition position(Craft, Mars, state, MarsRadius);
  const double et = 5000.0;
  position.SetEphemerisTime(et);

  double centreLightTime = 0.0;
  // Only the light time is wanted from this call; the state it returns is dropped.
  toolkitState(Craft, et, "LT+S", Mars, &centreLightTime);
  // Light leaves the surface and not the centre, so the path is one radius shorter and the
  // emission time that much later than for the centre.
  const double emission = et - centreLightTime + MarsRadius.kilometers() / clight_c();
  // The craft at emission time and Mars at the requested time are both taken relative to the solar
  // system barycentre, code 0, because one query cannot mix two times.
  const std::vector<double> craft = toolkitState(Craft, emission, "NONE", 0);
  const std::vector<double> mars = toolkitState(Mars, et, "NONE", 0);
  std::vector<double> expected(6);
  for (size_t i = 0; i < 6; i++) expected[i] = craft[i] - mars[i];
  EXPECT_EQ(position.Coordinate(), part(expected, 0, 3));
  EXPECT_EQ(position.Velocity(), part(expected, 3, 3));
  EXPECT_DOUBLE_EQ(position.GetLightTime(), et - emission);

  // Without a correction the surface flag does nothing.
  state.setAberrationCorrection("NONE");
  // Built anew from the changed state, with the surface flag still set.
  SpacecraftPosition plain(Craft, Mars, state, MarsRadius);
  plain.SetEphemerisTime(et);
  EXPECT_EQ(plain.Coordinate(), part(toolkitState(Craft, et, "NONE", Mars), 0, 3));
}
