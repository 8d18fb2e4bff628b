// The camera registry is read once per process, so the whole story of its
// search is told in one case, in order. Registry versions tell which file a
// group came from.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "CameraFactory.h"
#include "CameraPlugins.h"
#include "FailureText.h"
#include "PreferenceSetting.h"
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
  QByteArray group(const char *name, int version) {
    return QByteArray("Group = ") + name + "\n  Library = tavi_test_cameras\n"
           "  Routine = NothingCameraPlugin\n  Version = " + QByteArray::number(version) +
           "\nEnd_Group\n";
  }

  void writeText(const QString &path, const QByteArray &text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  int versionOf(const QString &instrument) {
    PvlGroup group("Instrument");
    group += PvlKeyword("SpacecraftName", "TESTSAT");
    group += PvlKeyword("InstrumentId", instrument);
    PvlObject cube("TaviCube");
    cube.addGroup(group);
    Pvl label;
    label.addObject(cube);
    return CameraFactory::CameraVersion(label);
  }
}

TEST(CameraRegistrySearch, OnceFoundTheRegistryIsKeptForTheProcess) {
  TemporaryFolder current;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(current.path());
  const QString installed = TestEnvironment::instance().taviRoot() + "/lib";
  QDir().mkpath(installed);

  // No registry anywhere: every use looks again, and fails.
  const QString unsupported =
      "**ERROR** Unable to locate latest camera model version number from group [Instrument].\n"
      "**ERROR** Unsupported camera model, unable to find plugin for SpacecraftName [TESTSAT] "
      "with InstrumentId [CHOSEN].\n"
      "**ERROR** Unable to find PVL group [TESTSAT/CHOSEN].";
  EXPECT_EQ(unsupported, failureOf([] { versionOf("Chosen"); }));

  // A registry in the current folder is not read unless the preferences allow it.
  current.writeFile("Camera.plugin", group("TESTSAT/CHOSEN", 5) + "End\n");
  EXPECT_EQ(unsupported, failureOf([] { versionOf("Chosen"); }));

  // Allowed, both registries are read, the current folder's first: its group wins.
  allowCurrentFolder(true);
  writeText(installed + "/Camera.plugin",
            group("TESTSAT/CHOSEN", 6) + group("TESTSAT/INSTALLEDONLY", 7) + "End\n");
  EXPECT_EQ(5, versionOf("Chosen"));
  EXPECT_EQ(7, versionOf("InstalledOnly"));

  // Neither file is read again.
  QFile::remove(current.filePath("Camera.plugin"));
  QFile::remove(installed + "/Camera.plugin");
  EXPECT_EQ(7, versionOf("InstalledOnly"));

  allowCurrentFolder(false);
  QDir::setCurrent(previous);
}
