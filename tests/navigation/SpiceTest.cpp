/*
 * Exercises the Spice class on small cubes written to a temporary folder, in two modes: one loads
 * the kernels named in the cube's Kernels group, the other answers from tables and keywords stored
 * in the cube. The fixture makes the cubes and extra text kernels, and a test then edits a label
 * or table where needed before building a Spice on the cube. Expected values come from the other
 * mode, from direct toolkit calls or from closed-form motion. The toolkit's kernel pool is shared
 * by the whole process, so several tests count loaded kernels before and after a Spice lives, and
 * block scopes decide when its loads are released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include <QFile>

#include "Cube.h"
#include "CubeAttributeOutput.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "FileName.h"
#include "IException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"
#include "NavigationCube.h"
#include "QtPrinting.h"
#include "ShapeModel.h"
#include "Spice.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SpacecraftPosition.h"
#include "Table.h"
#include "TableRecord.h"
#include "Target.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The keyword store's own operations, open to the tests.
  class SpiceProbe : public Spice {
    public:
      using Spice::Spice;
      using Spice::getStoredResult;
      using Spice::readStoredValue;
      using Spice::storeResult;
      using Spice::storeValue;
  };

  iTime at(double et) {
    iTime time;
    time = et;
    return time;
  }

  // Asks the toolkit for its process-wide total, not for what one Spice loaded. Callers therefore
  // compare two readings, and any Spice still alive contributes to both.
  int loadedCount(const char *kind) {
    SpiceInt count = 0;
    ktotal_c(kind, &count);
    return count;
  }

  // Copies the filled array into a vector so that expectNear and EXPECT_EQ can compare whole
  // positions. The Spice needs a setTime first, otherwise the query throws.
  std::vector<double> bodyFixedInstrument(Spice &spice) {
    double p[3];
    spice.instrumentBodyFixedPosition(p);
    return {p[0], p[1], p[2]};
  }

  // Uses the sunPosition overload that fills an array with body-fixed coordinates; the overload
  // without arguments returns the position object instead. A time must be set here too.
  std::vector<double> bodyFixedSun(Spice &spice) {
    double p[3];
    spice.sunPosition(p);
    return {p[0], p[1], p[2]};
  }

  // The tolerance is absolute, so callers scale it to the size of the quantity. The size check
  // guards the indexing below; being an ASSERT in a helper, it leaves only this function, and the
  // calling test carries on.
  void expectNear(const std::vector<double> &expected, const std::vector<double> &actual,
                  double tolerance, const char *what) {
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_NEAR(expected[i], actual[i], tolerance) << what << " [" << i << "]";
    }
  }

  class SpiceTest : public testing::Test {
    protected:
      // GoogleTest builds a fresh fixture for each test and calls this after the members are
      // constructed, so the folder and the mission already exist when the toolkit's error state is
      // checked.
      void SetUp() override {
        NaifStatus::CheckErrors();
      }

      //! A kernel-mode cube whose Kernels group has the given changes.
      QString cubeWith(const std::vector<std::pair<QString, QString>> &changes,
                       const QString &targetName = "Mars") {
        // The counter is raised before use, giving k1.cub, k2.cub and so on, so a test can hold
        // several cubes open without one overwriting another.
        return m_mission.kernelCube(QString("k%1.cub").arg(++m_cubes),
                                    m_mission.kernelsGroup(changes), targetName);
      }

      // Returns the path of the written file, ready to be used as a Kernels keyword value. The
      // name must differ from other files the test puts in the folder.
      QString textKernel(const QString &name, const QString &text) {
        return QString::fromStdString(NavigationKernels::writeText(
            m_folder.filePath(name).toStdString(), text.toStdString()));
      }

      // Must stay declared before m_mission, whose initialiser calls m_folder.path(). Members are
      // destroyed in reverse, so the folder also outlives the mission.
      TemporaryFolder m_folder;
      NavigationCube m_mission{m_folder.path()};
      int m_cubes = 0;
  };
}

TEST_F(SpiceTest, StoredAndKernelNavigationOfOneObservationAgree) {
  Cube kernelCube(FileName(cubeWith({})));
  Spice kernels(kernelCube);
  EXPECT_FALSE(kernels.isUsingNaifKeywords());

  Cube storedCube(FileName(m_mission.storedCube("stored.cub")));
  // Read while the kernel-mode Spice is alive, so its kernels are in the baseline and only loads
  // by the stored one could change the count.
  const int loadedBefore = loadedCount("ALL");
  Spice stored(storedCube);
  EXPECT_TRUE(stored.isUsingNaifKeywords());
  EXPECT_EQ(loadedBefore, loadedCount("ALL")) << "stored mode loads no kernel";

  // Both modes must report the same identity codes and radii; the polar radius is compared
  // exactly, since it is read rather than computed.
  for (Spice *spice : {&kernels, &stored}) {
    EXPECT_EQ(NavigationKernels::Mars, spice->naifBodyCode());
    EXPECT_EQ(NavigationKernels::Camera, spice->naifIkCode());
    EXPECT_EQ(NavigationKernels::Camera, spice->naifCkCode());
    EXPECT_EQ(NavigationKernels::Craft, spice->naifSpkCode());
    EXPECT_EQ(NavigationKernels::Craft, spice->naifSclkCode());
    EXPECT_EQ(10014, spice->naifBodyFrameCode());
    Distance radii[3];
    spice->radii(radii);
    EXPECT_EQ(3376.2, radii[2].kilometers());
  }

  for (double et : {1000.0, 1012.5, 1049.99, 1100.0}) {
    kernels.setTime(at(et));
    stored.setTime(at(et));
    expectNear(kernels.instrumentPosition()->Coordinate(), stored.instrumentPosition()->Coordinate(), 1e-9, "spacecraft J2000");
    expectNear(bodyFixedInstrument(kernels), bodyFixedInstrument(stored), 1e-9, "spacecraft");
    // The Sun is about 2.3e8 km from Mars, so the relative 1e-9 becomes an absolute tolerance of
    // 0.23 km.
    expectNear(bodyFixedSun(kernels), bodyFixedSun(stored), 1e-9 * 2.3e8, "sun");
    expectNear(kernels.bodyRotation()->Matrix(), stored.bodyRotation()->Matrix(), 1e-9, "body");
    expectNear(kernels.instrumentRotation()->Matrix(), stored.instrumentRotation()->Matrix(),
               1e-9, "camera");
  }
  // The stored table's solar longitude holds at any time.
  EXPECT_NEAR(123.25, stored.solarLongitude().degrees(), 1e-12);
}

// A cube still being created, its navigation copied from a stored cube with
// the tables, is navigated from the tables it holds: its files do not have
// its name until it is closed.
TEST_F(SpiceTest, ACubeBeingCreatedIsNavigatedFromItsOwnTables) {
  Cube storedCube(FileName(m_mission.storedCube("stored.cub")));
  std::unique_ptr<Cube> copy(
      storedCube.copy(FileName(m_folder.filePath("copy.cub")), CubeAttributeOutput()));
  // Checks the precondition of the test: were the file already there under its name, the tables
  // could be read from it and the case would go untested.
  ASSERT_FALSE(QFile::exists(copy->fileName()));
  Spice stored(storedCube);
  Spice copied(*copy);
  for (double et : {1000.0, 1049.99}) {
    stored.setTime(at(et));
    copied.setTime(at(et));
    // Exact equality is intended: both objects evaluate the same table contents, so no rounding
    // difference is allowed for.
    EXPECT_EQ(stored.instrumentPosition()->Coordinate(), copied.instrumentPosition()->Coordinate());
    EXPECT_EQ(stored.instrumentRotation()->Matrix(), copied.instrumentRotation()->Matrix());
    EXPECT_EQ(bodyFixedSun(stored), bodyFixedSun(copied));
  }
}

TEST_F(SpiceTest, ACubeRenamedOverAfterItsOpenIsNavigatedByItsOwnTables) {
  // Its tables were read by the name: the cube now there, 1000 km further out.
  const QString path = m_mission.storedCube("stored.cub");
  const QString unchanged = m_folder.filePath("unchanged.cub");
  // The copy is taken first because the rename below replaces the file at this path, and the
  // original tables are still needed as the reference.
  ASSERT_TRUE(QFile::copy(path, unchanged));
  const QString moved = m_mission.storedCube("moved.cub");
  {
    // The block closes this cube before it is renamed, so the changed table is in the file by
    // then.
    Cube cube(FileName(moved), "rw");
    Table position("InstrumentPosition");
    cube.read(position);
    for (int r = 0; r < position.Records(); r++) {
      // The record is a reference into the table; J2000X is shifted by 1000 and the record handed
      // back through Update, before the whole table is written to the cube.
      TableRecord &record = position[r];
      record["J2000X"] = double(record["J2000X"]) + 1000.0;
      position.Update(record, r);
    }
    cube.write(position);
  }

  // Opened before the rename and given to Spice after it. On POSIX systems the open file keeps its
  // old contents while the path already leads to the replacement.
  Cube cube{FileName(path)};
  // std::rename replaces an existing file on POSIX, whereas QFile::rename refuses to, so the C
  // function is used with encoded names.
  ASSERT_EQ(0, std::rename(QFile::encodeName(moved).constData(), QFile::encodeName(path).constData()));
  Spice spice(cube);
  Cube unchangedCube{FileName(unchanged)};
  Spice expected(unchangedCube);
  for (double et : {1000.0, 1049.99, 1100.0}) {
    spice.setTime(at(et));
    expected.setTime(at(et));
    // Had the tables been read again by path, X would be 1000 km off here.
    EXPECT_EQ(expected.instrumentPosition()->Coordinate(), spice.instrumentPosition()->Coordinate());
  }
}

TEST_F(SpiceTest, KernelModeStoresEveryValueItReadsInTheKeywordForm) {
  const QString extra = textKernel("extra.ti", "\\begindata\nTEST_VALUES = ( 1.5 2.5 3.25 )\n");
  Cube cube(FileName(cubeWith({{"Extra", extra}})));
  SpiceProbe spice(cube);
  // Only index 2 is requested, which matters for the stored form checked below.
  EXPECT_EQ(3.25, spice.getDouble("TEST_VALUES", 2));

  const PvlObject stored = spice.getStoredNaifKeywords();
  EXPECT_EQ("NaifKeywords", stored.name());
  ASSERT_GE(stored.keywords(), 3);
  // Keywords appear in the order they were read: construction asks for the radii first and the
  // body frame code next.
  EXPECT_EQ("BODY499_RADII", stored[0].name());
  EXPECT_EQ(3, stored[0].size());
  EXPECT_EQ("BODY_FRAME_CODE", stored[1].name());
  EXPECT_EQ("10014", stored[1][0]);
  const PvlKeyword &values = stored.findKeyword("TEST_VALUES");
  ASSERT_EQ(3, values.size());
  // Storing index 2 pads the keyword to three values. The kernel's 1.5 and 2.5 were not requested,
  // so their places stay empty instead of being filled in.
  EXPECT_EQ("", values[0]);
  EXPECT_EQ("", values[1]);
  EXPECT_EQ("3.25", values[2]);

  expectError([&] { spice.getDouble("NOT_IN_ANY_KERNEL", 0); }, IException::IoError,
              "Can not find [NOT_IN_ANY_KERNEL] in text kernels");
  // The cast gives a value type outside the ones the store handles, to reach its rejection branch.
  expectError([&] { spice.storeValue("K", 0, Spice::SpiceValueType(7), QVariant(1)); },
              IException::UnclassifiedError, "Unable to store variant in labels for key [K]");

  // Computed doubles are kept as their little-endian bytes; kernel mode never reads them back.
  spice.storeResult("HALF", Spice::DoubleValue, 1.5);
  spice.storeResult("QUARTER", Spice::DoubleValue, -0.25);
  // As an IEEE 754 double 1.5 is 3FF8000000000000 in hexadecimal; written lowest byte first it
  // becomes 000000000000f83f. storeResult also appends _COMPUTED to the key.
  EXPECT_EQ("000000000000f83f", spice.getStoredNaifKeywords()["HALF_COMPUTED"][0]);
  EXPECT_EQ("000000000000d0bf", spice.getStoredNaifKeywords()["QUARTER_COMPUTED"][0]);
  EXPECT_TRUE(spice.getStoredResult("HALF", Spice::DoubleValue).isNull());

  // Every clock conversion asks the toolkit again and overwrites the stored result.
  double et = 0.0;
  // The toolkit supplies the expected time directly. This works only while the Spice above keeps
  // its clock kernel loaded.
  scs2e_c(NavigationKernels::Craft, "1/1000000", &et);
  EXPECT_EQ(et, spice.getClockTime("1/1000000").Et());
  // Plants a wrong result under the key getClockTime uses, built from the clock code -90 and the
  // clock string. If stored results were consulted, the next call would return 7.0.
  spice.storeResult("CLOCK_ET_-90_1/1000000", Spice::DoubleValue, 7.0);
  EXPECT_EQ(et, spice.getClockTime("1/1000000").Et());
}

TEST_F(SpiceTest, StoredModeAnswersFromTheLabelOnly) {
  const QString path = m_mission.storedCube("stored.cub");
  {
    Cube cube(FileName(path), "rw");
    // A reference into the cube's label, so the additions below are saved when the cube closes and
    // are seen by the cube opened afterwards.
    PvlObject &keywords = cube.label()->findObject("NaifKeywords");
    keywords += PvlKeyword("WORDS", "not-a-number");
    keywords += PvlKeyword("HALF_COMPUTED", "000000000000f83f");
    keywords += PvlKeyword("CLOCK_ET_-90_1/5_COMPUTED", "000000000000f83f");
    cube.close();
  }
  Cube cube{FileName(path)};
  SpiceProbe spice(cube);
  const QString notAttached =
      "The camera is requesting spice data [%1] that was not attached, please re-run attachnav";
  // A value that is present but does not convert to a number gives the same error as a missing
  // one; getString still returns it further down.
  expectError([&] { spice.getDouble("WORDS", 0); }, IException::UnclassifiedError,
              notAttached.arg("WORDS"));
  // The radii have indexes 0 to 2, so 3 is the first one past the end.
  expectError([&] { spice.getDouble("BODY499_RADII", 3); }, IException::UnclassifiedError,
              notAttached.arg("BODY499_RADII"));
  expectError([&] { spice.getString("NOWHERE", 0); }, IException::UnclassifiedError,
              notAttached.arg("NOWHERE"));
  EXPECT_EQ("not-a-number", spice.getString("WORDS", 0));
  EXPECT_EQ(1.5, spice.getStoredResult("HALF", Spice::DoubleValue).toDouble());
  // No clock kernel is loaded: the stored conversion is the only answer.
  EXPECT_EQ(1.5, spice.getClockTime("1/5").Et());
  EXPECT_EQ(10014, spice.getInteger("BODY_FRAME_CODE", 0));
}

TEST_F(SpiceTest, KernelsAreLoadedByTheirKeywordsValues) {
  const QString second = textKernel("second.tpc", "\\begindata\nSECOND_LOADED = 1\n");
  {
    Cube cube(FileName(cubeWith({{"Extra", ""}})));
    // Replaces the empty value and then appends two more, giving constants, NULL, second kernel in
    // that order. The NULL must sit between them to show where loading stops.
    cube.label()->findGroup("Kernels", Pvl::Traverse).findKeyword("Extra").setValue(
        m_mission.constants());
    cube.label()->findGroup("Kernels", Pvl::Traverse).findKeyword("Extra").addValue("NULL");
    cube.label()->findGroup("Kernels", Pvl::Traverse).findKeyword("Extra").addValue(second);
    const int before = loadedCount("ALL");
    {
      Spice spice(cube);
      SpiceInt count = 0;
      // Starts as true so that the check below passes only if dtpool_c really reports the variable
      // as absent.
      SpiceBoolean found = SPICETRUE;
      char type[2];
      dtpool_c("SECOND_LOADED", &found, &count, type);
      EXPECT_FALSE(found) << "values after NULL are not loaded";
      EXPECT_GT(loadedCount("ALL"), before);
    }
    EXPECT_EQ(before, loadedCount("ALL")) << "the state unloads what it loaded";
  }

  const QString missing = m_folder.filePath("missing.bsp");
  Cube cube(FileName(cubeWith({{"Extra", missing}})));
  const int before = loadedCount("ALL");
  // A constructor that throws never gets its object's destructor run, so the equal count
  // afterwards shows that kernels loaded before the missing one were released on the failure path
  // itself.
  expectError([&] { Spice spice(cube); }, IException::IoError,
              "Spice file does not exist [" + missing + "]");
  EXPECT_EQ(before, loadedCount("ALL")) << "a failed construction takes its loads back";
}

TEST_F(SpiceTest, CodesComeFromTheInstrumentCodeAndItsOverrides) {
  // With no overrides, the spacecraft and clock codes match the instrument code divided by 1000
  // and truncated: -90001 gives -90. The pointing code stays at the full -90001.
  Cube plain(FileName(cubeWith({{"NaifFrameCode", "-90001"}})));
  Spice first(plain);
  EXPECT_EQ(-90, first.naifSpkCode());
  EXPECT_EQ(-90, first.naifSclkCode());
  EXPECT_EQ(-90001, first.naifCkCode());

  // Of the codes checked, only the pointing one differs from its default, -90000 against -90001,
  // so it shows that the override is used while the instrument code stays unchanged.
  Cube overridden(FileName(cubeWith({{"NaifSpkCode", "-90"},
                                     {"NaifCkCode", "-90000"},
                                     {"NaifSclkCode", "-90"},
                                     {"NaifSpkBodyCode", "499"}})));
  Spice second(overridden);
  EXPECT_EQ(-90000, second.naifCkCode());
  EXPECT_EQ(-90001, second.naifIkCode());
}

TEST_F(SpiceTest, PointingAndPositionKeywordsChooseTheirSources) {
  Cube nadir(FileName(cubeWith({{"InstrumentPointing", "Nadir"}})));
  Spice spice(nadir);
  EXPECT_EQ(SpiceRotation::Nadir, spice.instrumentRotation()->GetSource());

  // Keywords without values, as a program may leave them in a label it builds.
  for (const auto &[keyword, message] :
       {std::pair<QString, QString>{"InstrumentPointing", "No camera pointing available"},
        std::pair<QString, QString>{"InstrumentPosition", "No instrument position available"}}) {
    Cube cube{FileName(cubeWith({}))};
    // clear() leaves the keyword in the group with no values, a different case from a missing
    // keyword or an empty string. Each pass takes a new cube, so only one keyword is blank at a
    // time.
    cube.label()->findGroup("Kernels", Pvl::Traverse).findKeyword(keyword).clear();
    expectError([&] { Spice failing(cube); }, IException::UnclassifiedError, message);
  }
}


TEST_F(SpiceTest, TheSkyHasNoBodyFrameAndNoRadiiAreRead) {
  Cube cube(FileName(cubeWith({}, "Sky")));
  Spice spice(cube);
  EXPECT_TRUE(spice.target()->isSky());
  // Frame 1 is the toolkit's code for J2000, so the sky's body rotation stays inertial.
  EXPECT_EQ(1, spice.bodyRotation()->Frame());
  EXPECT_EQ(0, spice.naifBodyFrameCode());
  const PvlObject stored = spice.getStoredNaifKeywords();
  EXPECT_FALSE(stored.hasKeyword("BODY_FRAME_CODE"));
  // Scans by suffix because the name of a radii keyword contains the body code, and none may
  // appear whatever that code is.
  for (int i = 0; i < stored.keywords(); ++i) {
    EXPECT_FALSE(stored[i].name().endsWith("_RADII")) << stored[i].name().toStdString();
  }
  Distance radii[3];
  spice.radii(radii);
  // The sky still gets usable radii, 1 km each by the first axis, without a kernel read.
  EXPECT_EQ(1000.0, radii[0].meters());
}

TEST_F(SpiceTest, ABodyWithoutAFrameAndSaturnsRingsWithoutTheirDataAreRefused) {
  // Supplies radii for this target so that construction gets past them and fails at the frame
  // code, which is looked up afterwards.
  const QString radii = textKernel("mpf.tpc", "\\begindata\nBODY-53_RADII = ( 1 1 1 )\n");
  Cube noFrame(FileName(cubeWith({{"Extra", radii}}, "MPF")));
  expectError([&] { Spice spice(noFrame); }, IException::IoError,
              "Can not find NAIF BODY_FRAME_CODE for target [MPF]");

  Cube rings(FileName(cubeWith({{"ShapeModel", "RingPlane"}}, "Saturn")));
  // Only the start and end of the message are compared, since the directory between them depends
  // on the installation.
  const QString failure = failureOf([&] { Spice spice(rings); });
  EXPECT_TRUE(failure.startsWith("**I/O ERROR** Spice file does not exist ["))
      << failure.toStdString();
  EXPECT_TRUE(failure.contains("cassini/kernels/pck/saturnRings_v001.tpc]"))
      << failure.toStdString();
}

TEST_F(SpiceTest, HasKernelsOnlyWhenEveryItemNamesFiles) {
  Cube cube(FileName(cubeWith({})));
  Spice spice(cube);
  struct Case {
    std::vector<std::pair<QString, QString>> changes;
    bool expected;
  };
  // Each case changes one thing in a group that otherwise passes. The lower-case nadir shows that
  // case is ignored, and the last case shows that a file in SpacecraftPosition outweighs a Table
  // in InstrumentPosition. The file a.bsp is never created, so the answer rests on the label text.
  for (const Case &c : {Case{{}, true},
                        Case{{{"TargetPosition", "Table"}}, false},
                        Case{{{"InstrumentPointing", "nadir"}}, false},
                        Case{{{"Frame", "NULL"}}, false},
                        Case{{{"Extra", ""}}, false},
                        Case{{{"SpacecraftPosition", "a.bsp"}, {"InstrumentPosition", "Table"}},
                             true}}) {
    Pvl label;
    label.addGroup(m_mission.kernelsGroup(c.changes));
    EXPECT_EQ(c.expected, spice.hasKernels(label));
  }
}

TEST_F(SpiceTest, QueriesNeedATimeAndFollowTheClosedForms) {
  Cube cube(FileName(cubeWith({})));
  Spice spice(cube);
  const QString noTime = "You must call SetTime first";
  double p[3];
  double lat = 0.0;
  double lon = 0.0;
  expectError([&] { spice.instrumentBodyFixedPosition(p); }, IException::ProgrammerError, noTime);
  expectError([&] { spice.sunPosition(p); }, IException::ProgrammerError, noTime);
  expectError([&] { spice.subSolarPoint(lat, lon); }, IException::ProgrammerError, noTime);
  expectError([&] { spice.time(); }, IException::ProgrammerError, noTime);
  // Unlike the queries above, this one does not throw without a time; it returns an invalid
  // longitude.
  EXPECT_FALSE(spice.solarLongitude().isValid());

  const double et = 1234.5;
  spice.setTime(at(et));
  EXPECT_EQ(et, spice.time().Et());
  double state[6];
  NavigationKernels::craftAboutMars(et, state);
  double toMars[3][3];
  NavigationKernels::marsMatrix(et, toMars);
  double expected[3];
  // mxv_c reads the first three elements of the state, the position, and ignores the velocity. The
  // result is the craft in Mars-fixed axes.
  mxv_c(toMars, state, expected);
  spice.instrumentBodyFixedPosition(p);
  expectNear({expected[0], expected[1], expected[2]}, {p[0], p[1], p[2]}, 1e-6, "craft");
  // Rotation keeps length, so the norm of the rotated vector is also the distance to the body's
  // centre.
  EXPECT_NEAR(vnorm_c(expected), spice.targetCenterDistance(), 1e-6);

  spice.subSpacecraftPoint(lat, lon);
  double radius = 0.0;
  double eastRadians = 0.0;
  double latRadians = 0.0;
  reclat_c(expected, &radius, &eastRadians, &latRadians);
  EXPECT_NEAR(latRadians * 180.0 / M_PI, lat, 1e-9);
  // reclat_c gives longitudes from -180 to 180 degrees once converted, while Spice reports 0 to
  // 360. Adding 360 and taking the remainder maps -90 to 270 and leaves 90 at 90.
  EXPECT_NEAR(std::fmod(eastRadians * 180.0 / M_PI + 360.0, 360.0), lon, 1e-9);
  EXPECT_GE(lon, 0.0);
  spice.subSolarPoint(lat, lon);
  EXPECT_GE(lon, 0.0);
  EXPECT_LT(lon, 360.0);
  EXPECT_TRUE(spice.solarLongitude().isValid());
}

TEST_F(SpiceTest, CachesAreMadeOnceAndTheKernelsGoWithThem) {
  {
    // The block destroys both Spice objects before the kernel count further down, which must be
    // exactly 1. A cache of size 1 is refused for the padded cube but accepted for the unpadded
    // one, where equal start and end times are also allowed.
    Cube padded(FileName(cubeWith({{"StartPadding", "0.5"}})));
    Spice withPadding(padded);
    expectError([&] { withPadding.createCache(at(1000), at(1100), 1, 1e-9); },
                IException::UserError, "This instrument does not support time padding");
    Cube unpadded(FileName(cubeWith({})));
    Spice withoutPadding(unpadded);
    withoutPadding.createCache(at(1000), at(1000), 1, 1e-9);
  }

  Cube cube(FileName(cubeWith({})));
  Spice spice(cube);
  // Rejected arguments must leave the object usable: the valid createCache call below runs on this
  // same Spice.
  expectError([&] { spice.createCache(at(1000), at(1100), 0, 1e-9); },
              IException::ProgrammerError, "Argument cacheSize must be greater than zero");
  expectError([&] { spice.createCache(at(1100), at(1000), 5, 1e-9); },
              IException::ProgrammerError,
              "Argument startTime must be less than or equal to endTime");

  spice.setTime(at(1050));
  spice.createCache(at(1000), at(1100), 5, 1e-9);
  EXPECT_EQ(1000.0, spice.cacheStartTime().Et());
  EXPECT_EQ(1100.0, spice.cacheEndTime().Et());
  EXPECT_TRUE(spice.bodyRotation()->IsCached());
  EXPECT_TRUE(spice.sunPosition()->IsCached());
  EXPECT_TRUE(spice.instrumentRotation()->IsCached());
  EXPECT_TRUE(spice.instrumentPosition()->IsCached());
  EXPECT_EQ(SpicePosition::HermiteCache, spice.instrumentPosition()->GetSource());
  EXPECT_EQ(1, loadedCount("ALL")) << "only the time type's own leap seconds stay loaded";

  double lat = 0.0;
  double lon = 0.0;
  // createCache drops the time set before it, so queries fail until setTime is called again. The
  // call at 1070 then succeeds from the caches, with the kernels already unloaded.
  expectError([&] { spice.subSolarPoint(lat, lon); }, IException::ProgrammerError,
              "You must call SetTime first");
  spice.setTime(at(1070));
  spice.subSolarPoint(lat, lon);
  expectError([&] { spice.createCache(at(1000), at(1100), 5, 1e-9); },
              IException::ProgrammerError, "A cache has already been created");
}

TEST_F(SpiceTest, AnEphemerisMadeWithItsCorrectionTakesNoneAtTheFirstTime) {
  const std::string tagged = NavigationKernels::writeEphemeris(
      m_folder.filePath("tagged.bsp").toStdString(), {"made by a tool", "id:plnx_spk_abcorr"});
  // Without the instrument kernel the position takes the default correction.
  for (const QString &ephemeris : {m_mission.ephemeris(), QString::fromStdString(tagged)}) {
    // One file serves both positions, and Instrument is emptied so that no kernel value for the
    // correction takes precedence over the default.
    Cube cube(FileName(cubeWith(
        {{"TargetPosition", ephemeris}, {"InstrumentPosition", ephemeris}, {"Instrument", ""}})));
    Spice spice(cube);
    spice.setTime(at(1000));
    // The ephemeris whose comments carry the tag must switch the correction off; the plain one
    // keeps LT+S. The check follows setTime because the choice is made by the first evaluation.
    EXPECT_EQ(ephemeris == m_mission.ephemeris() ? "LT+S" : "NONE",
              spice.instrumentPosition()->GetAberrationCorrection());
  }
}


TEST_F(SpiceTest, CubesNamingTheBaseLeapSecondsLeaveTheTimeTypesOwnLoad) {
  iTime before("2000-01-01T12:00:00");
  // Covers both lifetimes: two Spice objects one after the other here, then two overlapping ones
  // below, where the second is destroyed while the first still holds its kernels.
  for (int i = 0; i < 2; ++i) {
    Cube cube(FileName(cubeWith({})));
    Spice spice(cube);
  }
  Cube first(FileName(cubeWith({})));
  Cube second(FileName(cubeWith({})));
  {
    Spice one(first);
    Spice two(second);
  }
  // Converting a calendar string needs leap seconds, so this would fail or differ if a Spice had
  // unloaded the set the time type relies on.
  iTime after("2000-01-01T12:00:00");
  EXPECT_EQ(before.Et(), after.Et());
}

TEST_F(SpiceTest, AShapeAsksItsTargetsStateForTheResolution) {
  Cube cube(FileName(cubeWith({})));
  Spice spice(cube);
  ShapeModel *shape = spice.target()->shape();
  expectError([&] { shape->resolution(); }, IException::ProgrammerError,
              "No valid intersection point for computing resolution.");
  // Looks from 10000 km out on the X axis straight back at the centre, which is certain to meet
  // the surface and gives the shape the intersection that resolution() requires.
  ASSERT_TRUE(shape->intersectSurface({10000.0, 0.0, 0.0}, {-1.0, 0.0, 0.0}));
  // The shape has no resolution of its own and gets 1.0 through its target; no setTime call is
  // needed for it.
  EXPECT_EQ(1.0, shape->resolution());
}
