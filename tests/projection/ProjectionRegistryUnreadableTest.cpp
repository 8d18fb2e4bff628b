// The projection registry is read once per process: a registry file that
// cannot be read is the story of one case.

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "FailureText.h"
#include "MappingLabels.h"
#include "ProjectionPlugins.h"
#include "QtPrinting.h"
#include "TestEnvironment.h"

using namespace Tavi;
using namespace Tavi::Testing;

TEST(ProjectionRegistryUnreadable, FailsTheFirstCreationAndIsNotReadAgain) {
  const QString installed = TestEnvironment::instance().taviRoot() + "/lib";
  placeProjectionLibraries(installed);
  const QString registry = installed + "/Projection.plugin";
  {
    QFile file(registry);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("Group = Defaults\n  Library = (tavi_test_projections\n");
  }
  // The reader's own error, not wrapped by the factory.
  const QString first = failureOf([] { create(triaxialMapping("Defaults")); });
  EXPECT_TRUE(first.startsWith("**ERROR** Unable to read PVL file [" + registry + "].\n"))
      << first.toStdString();

  // Mended, the file is still not read again: the reader kept its name.
  installProjectionPlugins();
  EXPECT_EQ("**I/O ERROR** Unable to initialize Projection information from group [Mapping].\n"
            "**ERROR** Unsupported projection, unable to find plugin for [Defaults].\n"
            "**ERROR** Unable to find PVL group [Defaults] in file [" + registry + "].",
            failureOf([] { create(triaxialMapping("Defaults")); }));
}
