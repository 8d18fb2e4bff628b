/*
 * Checks how the radii of a target body are looked up by name, and how they complete a Mapping
 * group. The fixture writes two small constants kernels into a temporary data area and points the
 * DataDirectory preference at it, so that lookups meet known numbers. The results are Mapping
 * groups, which most tests flatten to one line of text for comparison. The last test has no
 * fixture and reads the base data area instead.
 */
#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "Distance.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Latitude.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TProjection.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;

namespace {
  QByteArray constantsKernel(const QByteArray &marsRadii) {
    // A SPICE text kernel, in which assignments count between \begindata and \begintext. In NAIF
    // numbering 499 is Mars and 301 the Moon, and the radii are in kilometres. Phobos has no
    // entry, which one of the tests relies on.
    return "KPL/PCK\n\n\\begindata\n\n"
           "BODY499_RADII = ( " + marsRadii + " )\n"
           "BODY301_RADII = ( 1737.4 1737.4 1737.4 )\n\n"
           "\\begintext\n";
  }

  // Each case gets a data area of its own. The radii cache is process-wide,
  // but every case's newest kernel gives the same radii, so a result kept
  // from an earlier case of the same process is still the right one.
  class TargetRadii : public ::testing::Test {
    protected:
      void SetUp() override {
        // The older kernel gives Mars other radii, 3397.0 and 3375.0, so reading the wrong file
        // would show in the results.
        dataArea.writeFile("kernels/pck/pck00008.tpc", constantsKernel("3397.0 3397.0 3375.0"));
        dataArea.writeFile("kernels/pck/pck00010.tpc",
                           constantsKernel("3396.19 3396.19 3376.2"));
        // Lookups find the kernels through this preference, so it has to be set before a test
        // first asks for radii.
        Preference::Preferences().findGroup("DataDirectory")["Base"].setValue(dataArea.path());
      }

      QString render(const PvlGroup &group) const {
        QString text;
        for (const PvlKeyword &keyword : group) {
          // Takes the first value of each keyword. A keyword without a unit ends in <>, which lets
          // the tests tell looked-up radii from given ones.
          text += keyword.name() + "=" + keyword[0] + "<" + keyword.unit() + ">;";
        }
        return text;
      }

      Testing::TemporaryFolder dataArea;
  };
}

TEST_F(TargetRadii, ReadsTheNewestConstantsKernel) {
  // The kernel's 3396.19 kilometres have to come out as 3396190.0 metres.
  const PvlGroup radii = TProjection::TargetRadii("Mars");
  EXPECT_EQ("Mapping", radii.name());
  EXPECT_EQ("TargetName=Mars<>;EquatorialRadius=3396190.0<meters>;PolarRadius=3376200.0<meters>;",
            render(radii));
}

TEST_F(TargetRadii, KeepsResultsForTheLifeOfTheProcess) {
  const PvlGroup first = TProjection::TargetRadii("Moon");
  // Without kernels a new lookup would fail; the kept result needs none.
  dataArea.writeFile("kernels/pck/pck00010.tpc", "not a kernel (\n");
  // The older kernel is spoiled too, so that it cannot stand in for the newest one.
  dataArea.writeFile("kernels/pck/pck00008.tpc", "not a kernel (\n");
  const PvlGroup second = TProjection::TargetRadii("Moon");
  EXPECT_EQ(render(first), render(second));
  EXPECT_EQ("TargetName=Moon<>;EquatorialRadius=1737400.0<meters>;PolarRadius=1737400.0<meters>;",
            render(second));
}

TEST_F(TargetRadii, NamesAreKeptAsWritten) {
  // The body is found whatever the case of its name, but TargetName repeats the caller's spelling.
  EXPECT_EQ("TargetName=MARS<>;EquatorialRadius=3396190.0<meters>;PolarRadius=3376200.0<meters>;",
            render(TProjection::TargetRadii("MARS")));
  EXPECT_EQ("TargetName=mars<>;EquatorialRadius=3396190.0<meters>;PolarRadius=3376200.0<meters>;",
            render(TProjection::TargetRadii("mars")));
}

TEST_F(TargetRadii, RefusesUnknownTargets) {
  // This name already fails at the translation to a NAIF code, which is an I/O error. A known body
  // without radii gets further and fails with another error type.
  Testing::expectError([] { TProjection::TargetRadii("Planet Nine"); }, IException::IoError,
                       "Could not convert target name [Planet Nine] to NAIF code");
  // A failed lookup is not kept: it fails again the same way.
  Testing::expectError([] { TProjection::TargetRadii("Planet Nine"); }, IException::IoError,
                       "Could not convert target name [Planet Nine] to NAIF code");
}

TEST_F(TargetRadii, RefusesTargetsWithoutRadii) {
  // Caught by hand, because just the beginning of the text is compared: more lines may follow the
  // first.
  try {
    TProjection::TargetRadii("Phobos");
    ADD_FAILURE() << "Phobos has no radii in the kernel";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::UnclassifiedError, e.errorType());
    const QString rendering = e.toString(false);
    EXPECT_TRUE(rendering.startsWith("**ERROR** The target name [Phobos] does not correspond to "
                                     "a target body with known radii.\n"))
        << rendering.toStdString();
  }
  // The kernel was unloaded again: a later lookup of another body reloads it.
  EXPECT_EQ("TargetName=Mars<>;EquatorialRadius=3396190.0<meters>;PolarRadius=3376200.0<meters>;",
            render(TProjection::TargetRadii("Mars")));
}

TEST_F(TargetRadii, CompletesAMappingGroupFromTheLabel) {
  Pvl label;
  PvlObject cube("TaviCube");
  PvlGroup instrument("Instrument");
  // The Mapping group names no target, so the name has to come from the Instrument group inside
  // the cube object.
  instrument += PvlKeyword("TargetName", "Mars");
  cube.addGroup(instrument);
  label.addObject(cube);

  PvlGroup mapping("Mapping");
  mapping += PvlKeyword("ProjectionName", "Sinusoidal");
  mapping += PvlKeyword("EquatorialRadius", "100");
  // The given EquatorialRadius of 100 is replaced, not paired with the polar radius of Mars. The
  // caller's own group is changed, and the returned one has the same content; TargetName is not
  // added to it.
  const PvlGroup completed = TProjection::TargetRadii(label, mapping);

  EXPECT_EQ("ProjectionName=Sinusoidal<>;EquatorialRadius=3396190.0<meters>;"
            "PolarRadius=3376200.0<meters>;",
            render(mapping));
  EXPECT_EQ(render(mapping), render(completed));
}

TEST_F(TargetRadii, LeavesACompleteMappingGroupAlone) {
  // With both radii present no target is needed, so an empty label will do, and the values keep
  // their text without a unit.
  Pvl labelWithoutInstrument;
  PvlGroup mapping("Mapping");
  mapping += PvlKeyword("EquatorialRadius", "100");
  mapping += PvlKeyword("PolarRadius", "90");
  EXPECT_EQ("EquatorialRadius=100<>;PolarRadius=90<>;",
            render(TProjection::TargetRadii(labelWithoutInstrument, mapping)));
}

TEST_F(TargetRadii, NeedsAnInstrumentGroupWithATarget) {
  Pvl label;
  PvlGroup mapping("Mapping");
  mapping += PvlKeyword("PolarRadius", "90");
  // The call changes the group before it looks for the target, so a caller that catches this error
  // is left with an altered group.
  Testing::expectError([&] { TProjection::TargetRadii(label, mapping); },
                       IException::UnclassifiedError,
                       "Unable to find PVL group [Instrument]");
  // The lone radius is gone already.
  EXPECT_FALSE(mapping.hasKeyword("PolarRadius"));
}

TEST_F(TargetRadii, LatitudesTakeRadiiFromTheNamedTarget) {
  PvlGroup mapping("Mapping");
  mapping += PvlKeyword("TargetName", "Mars");
  mapping += PvlKeyword("PolarRadius", "1.0");
  mapping += PvlKeyword("LatitudeType", "Planetocentric");
  // The lone PolarRadius of 1.0 gives way to the radii of Mars: the expected latitude is what 45
  // degrees gives with 3396190 and 3376200.
  const Latitude latitude(45.0, mapping, Angle::Degrees);
  EXPECT_NEAR(45.33823195338079, latitude.planetographic(Angle::Degrees), 1e-12);
}

TEST(TargetRadiiOfTheBaseDataArea, KnowsTheCommonTargets) {
  // Set here because no fixture does it, and before the first lookup below.
  Preference::Preferences().findGroup("DataDirectory")["Base"].setValue(
      Testing::TestEnvironment::instance().baseDataDirectory());
  struct Case {
    const char *target;
    const char *equatorial;
    const char *polar;
  };
  const Case cases[] = {
    {"Mars", "3396190.0", "3376200.0"},
    {"Moon", "1737400.0", "1737400.0"},
    {"Earth", "6378136.6", "6356751.9"},
    {"Titan", "2575150.0", "2574470.0"},
  };
  for (const Case &c : cases) {
    const PvlGroup radii = TProjection::TargetRadii(c.target);
    // Compared as text, so that the unit and the number of decimals are checked along with the
    // value: the Earth's 6378.1366 kilometres have to read 6378136.6.
    EXPECT_EQ(QString(c.equatorial), radii.findKeyword("EquatorialRadius")[0]) << c.target;
    EXPECT_EQ(QString(c.polar), radii.findKeyword("PolarRadius")[0]) << c.target;
  }
}
