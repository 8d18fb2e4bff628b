// Label files of cubes: found under the names the cube was given, whatever
// they hold, and hostile labels refused with an error rather than followed
// without end or read into a crash.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>

#include "Cube.h"
#include "IException.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;

namespace {
  //! The error of opening the file read-only, rendered without file and line.
  QString openFailure(const QString &file) {
    try {
      Cube cube;
      cube.open(file);
    }
    catch (IException &e) {
      return e.toString(false);
    }
    return "opened";
  }
}

TEST(CubeLabelFile, DnFileNamingADeviceEndsWithAnError) {
  // A device has no end to seek to; its NUL bytes end the label text at once.
  if (!QFileInfo::exists("/dev/zero")) {
    GTEST_SKIP() << "no /dev/zero";
  }
  Testing::TemporaryFolder folder;
  const QString name = folder.writeFile("device.ecub",
                                        "Object = TaviCube\n"
                                        "  Object = Core\n"
                                        "    ^DnFile = /dev/zero\n"
                                        "  End_Object\n"
                                        "End_Object\n"
                                        "End\n");
  EXPECT_EQ(openFailure(name), "**ERROR** Unable to find PVL object [TaviCube] in file [/dev/zero].");
}
