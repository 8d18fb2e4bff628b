// The projection registry is read once per process, so the whole story of
// its search is told in one case, in order.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>

#include "FailureText.h"
#include "MappingLabels.h"
#include "Preference.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "PreferenceSetting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QByteArray group(const char *name, const char *routine) {
    return QByteArray("Group = ") + name + "\n  Library = tavi_test_projections\n  Routine = " +
           routine + "\nEnd_Group\n";
  }

  void writeText(const QString &path, const QByteArray &text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  //! Both kinds of keywords, so that either test projection can be made from it.
  PvlGroup chosen(const QString &name) {
    PvlGroup mapping = triaxialMapping(name);
    change(mapping, {{"RingLongitudeDirection", "Clockwise"}, {"RingLongitudeDomain", "360"}});
    return mapping;
  }
}

TEST(ProjectionRegistrySearch, OnceFoundTheRegistryIsKeptForTheProcess) {
  TemporaryFolder current;
  const QString previous = QDir::currentPath();
  QDir::setCurrent(current.path());
  const QString installed = TestEnvironment::instance().taviRoot() + "/lib";
  placeProjectionLibraries(installed);

  // No registry anywhere: every creation looks again, and fails.
  const QString unsupported =
      "**I/O ERROR** Unable to initialize Projection information from group [Mapping].\n"
      "**ERROR** Unsupported projection, unable to find plugin for [Chosen].\n"
      "**ERROR** Unable to find PVL group [Chosen].";
  EXPECT_EQ(unsupported, failureOf([] { create(chosen("Chosen")); }));

  // A registry in the current folder is not read unless the preferences allow it.
  current.writeFile("Projection.plugin", group("Chosen", "DefaultsPlugin") + "End\n");
  EXPECT_EQ(unsupported, failureOf([] { create(chosen("Chosen")); }));

  // Allowed, both registries are read, the current folder's first: its group wins.
  allowCurrentFolder(true);
  writeText(installed + "/Projection.plugin",
            group("Chosen", "RingDefaultsPlugin") + group("InstalledOnly", "RingDefaultsPlugin") +
                "End\n");
  EXPECT_EQ("Defaults", create(chosen("Chosen"))->Name());
  EXPECT_EQ("RingDefaults", create(chosen("InstalledOnly"))->Name());

  // Neither file is read again.
  QFile::remove(current.filePath("Projection.plugin"));
  QFile::remove(installed + "/Projection.plugin");
  EXPECT_EQ("RingDefaults", create(chosen("InstalledOnly"))->Name());

  allowCurrentFolder(false);
  QDir::setCurrent(previous);
}
