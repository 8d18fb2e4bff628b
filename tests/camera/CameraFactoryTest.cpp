/*
 * Checks how a camera is chosen: the label's spacecraft and instrument names form a key, the
 * plugin registry gives the version for that key, and the cube's own version must agree before a
 * camera is handed out. The fixture installs the test plugins and writes small kernel-mode cubes
 * to a temporary folder, changing the instrument name so that each reaches a different registry
 * outcome. Labels built in memory serve the version lookups, while creation needs a cube opened
 * from disk. Expected failures are chains of messages, outermost first, joined from shared pieces.
 */
#include <gtest/gtest.h>

#include <QString>

#include <memory>

#include "Camera.h"
#include "CameraFactory.h"
#include "CameraPlugins.h"
#include "Cube.h"
#include "FailureText.h"
#include "FramerCube.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Heads the chain when CameraFactory::Create() fails; the trailing newline lets the cause be
  // appended directly.
  const QString NoCamera = "**ERROR** Unable to initialize camera model from group [Instrument].\n";
  // Comes from the version lookup, so its presence in a chain shows that the failure happened
  // before a plugin was asked for a camera.
  const QString NoVersion =
      "**ERROR** Unable to locate latest camera model version number from group [Instrument].\n";

  // The spacecraft is fixed because cubeOf() changes only the instrument of the FRAMER group.
  QString unsupported(const QString &instrument) {
    return "**ERROR** Unsupported camera model, unable to find plugin for SpacecraftName "
           "[TESTSAT] with InstrumentId [" + instrument + "].\n";
  }

  class CameraFactoryTest : public ::testing::Test {
    protected:
      void SetUp() override {
        installCameraPlugins();
      }

      static QString registryFile() {
        return TestEnvironment::instance().taviRoot() + "/lib/Camera.plugin";
      }

      //! A label whose Instrument group names this spacecraft and instrument.
      static Pvl instrumentLabel(const QString &spacecraft, const QString &instrument) {
        // Nests the group inside the TaviCube object, where a cube's label keeps it.
        PvlGroup group("Instrument");
        group += PvlKeyword("SpacecraftName", spacecraft);
        group += PvlKeyword("InstrumentId", instrument);
        PvlObject cube("TaviCube");
        cube.addGroup(group);
        Pvl label;
        label.addObject(cube);
        return label;
      }

      //! A FRAMER cube in kernel mode whose Instrument group names another instrument.
      QString cubeOf(const QString &instrument, const QString &cameraVersion = "") {
        PvlGroup group = FramerCube::instrumentGroup(FramerFrame());
        group["InstrumentId"].setValue(instrument);
        PvlGroup kernels = m_framer.navigation().kernelsGroup();
        // Leaves the keyword out altogether when no version is given, which is a different case
        // from an empty value.
        if (!cameraVersion.isEmpty()) {
          kernels += PvlKeyword("CameraVersion", cameraVersion);
        }
        // The file is named after the instrument alone, so two cubes of one instrument in the same
        // test would share a path.
        return m_framer.navigation().observationCube(instrument + ".cub", group, kernels, 4, 4);
      }

      static QString createFailure(const QString &path) {
        Cube cube;
        // Opened outside the checked call, so that a failure to open is not mistaken for one of
        // the factory's.
        cube.open(path, "r");
        return failureOf([&] { CameraFactory::Create(cube); });
      }

      // Must stay declared before m_framer, which is initialised from its path and destroyed ahead
      // of it.
      TemporaryFolder m_folder;
      FramerCube m_framer{m_folder.path()};
  };
}

TEST_F(CameraFactoryTest, KeysJoinUpperCasedNamesWithoutBlanks) {
  // The key becomes MIXEDCASEPROBE/CAMA, with even the doubled blank gone. Version 3 here and 2
  // below show that each label found its own entry.
  Pvl mixed = instrumentLabel("mixed Case  Probe", "cam A");
  EXPECT_EQ(3, CameraFactory::CameraVersion(mixed));

  Pvl second = instrumentLabel("TestSat", "Second");
  EXPECT_EQ(2, CameraFactory::CameraVersion(second));
}

TEST_F(CameraFactoryTest, VersionIsTheRegistrysNotTheLabels) {
  const QString path = cubeOf("FRAMER", "7");
  Cube cube;
  cube.open(path, "r");
  // The label says 7 and the registry 1; the lookup reports 1, and creation then refuses the
  // mismatch although the label's number is the higher one.
  EXPECT_EQ(1, CameraFactory::CameraVersion(cube));
  EXPECT_EQ(NoCamera +
                "**ERROR** The camera model used to create a camera for this cube is out of date, "
                "please re-run attachnav on the file or process with an old Tavi version that has "
                "the correct camera model.",
            failureOf([&] { CameraFactory::Create(cube); }));
}

TEST_F(CameraFactoryTest, ALabelWithoutCameraVersionIsVersionOne) {
  Cube cube;
  cube.open(cubeOf("FRAMER"), "r");
  std::unique_ptr<Camera> camera = CameraFactory::Create(cube);
  ASSERT_TRUE(camera);
  // cubeOf() wrote no CameraVersion, yet the open cube's label holds 1 once the camera is made.
  EXPECT_EQ("1", QString(cube.label()->findGroup("Kernels", Pvl::Traverse)["CameraVersion"][0]));

  // Version 2 in the registry: the same unversioned label is out of date.
  EXPECT_TRUE(createFailure(cubeOf("SECOND")).contains("is out of date"));
}

TEST_F(CameraFactoryTest, FailuresAreWrappedInTheCamerasGroup) {
  // The length of each chain shows how far creation got. NOSUCH has no registry group and
  // UNVERSIONED has one without a version, so both fail in the version lookup. RAISING and NOTHING
  // pass it and fail in the plugin, by throwing and by returning no camera.
  const struct {
    const char *instrument;
    QString failure;
  } cases[] = {
      {"NOSUCH", NoCamera + NoVersion + unsupported("NOSUCH") +
                     "**ERROR** Unable to find PVL group [TESTSAT/NOSUCH] in file [" +
                     registryFile() + "]."},
      {"UNVERSIONED", NoCamera + NoVersion +
                          "**PROGRAMMER ERROR** Camera model identified by [TESTSAT/UNVERSIONED] "
                          "does not have a version number."},
      {"RAISING", NoCamera + "**USER ERROR** The raising camera refuses every cube."},
      {"NOTHING",
       NoCamera + "**PROGRAMMER ERROR** The plugin for camera [TESTSAT/NOTHING] made no camera."},
  };
  for (const auto &c : cases) {
    // Naming the instrument tells the cases apart when one fails.
    EXPECT_EQ(c.failure, createFailure(cubeOf(c.instrument))) << c.instrument;
  }

  // The loader's own words follow the factory's for a library that is not there.
  EXPECT_TRUE(createFailure(cubeOf("MISSING")).startsWith(NoCamera + unsupported("MISSING")));
}

TEST_F(CameraFactoryTest, ALabelWithoutItsGroupsFailsWrapped) {
  Pvl noInstrument;
  noInstrument.addObject(PvlObject("TaviCube"));
  const QString failure = failureOf([&] { CameraFactory::CameraVersion(noInstrument); });
  // The added asterisks require a further message after the factory's own, whose exact wording is
  // left open apart from the group name.
  EXPECT_TRUE(failure.startsWith(NoVersion + "**")) << failure.toStdString();
  EXPECT_TRUE(failure.contains("[Instrument]")) << failure.toStdString();
}

TEST_F(CameraFactoryTest, CubeCameraIsMadeThroughTheInstalledPlugin) {
  Cube cube;
  // A stored cube carries its navigation data in keywords, which isUsingNaifKeywords() confirms
  // below.
  cube.open(m_framer.storedCube("stored.cub"), "r");
  Camera *camera = cube.camera();
  ASSERT_NE(nullptr, camera);
  // A second request returns the same object, so the position set through one pointer is seen
  // through the other. The cube keeps the camera; it is not deleted here.
  EXPECT_EQ(camera, cube.camera());
  EXPECT_EQ(Camera::Framing, camera->GetCameraType());
  EXPECT_EQ("FRAMER", camera->instrumentNameShort());
  EXPECT_EQ("Framing Test Camera", camera->instrumentNameLong());
  EXPECT_EQ("TESTSAT", camera->spacecraftNameShort());
  EXPECT_EQ("Test Satellite", camera->spacecraftNameLong());
  EXPECT_TRUE(camera->isUsingNaifKeywords());
  // Sets the image position that the intersection query after it refers to.
  EXPECT_TRUE(camera->SetImage(2.5, 2.5));
  EXPECT_TRUE(camera->HasSurfaceIntersection());
}
