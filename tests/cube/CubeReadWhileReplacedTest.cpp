// A cube read while other runs write their output of the same name over it:
// each write makes a new file and renames it over the old one, so a reader
// must take the label and the pixels from one of the two files.
#include <gtest/gtest.h>

#include <set>

#include <QString>

#include "Cube.h"
#include "IException.h"
#include "LineManager.h"
#include "PreferenceSetting.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "QtPrinting.h"
#include "ReplacingProcesses.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A cube whose label names its version and whose every pixel holds it.
  void writeVersion(const QString &name, int version) {
    Cube cube;
    cube.setDimensions(64, 64, 1);
    cube.create(name);
    PvlGroup group("Version");
    group += PvlKeyword("Number", QString::number(version));
    cube.putGroup(group);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) line[i] = version;
      cube.write(line);
    }
    cube.close();
  }

  //! The version the label names; -1 when a pixel holds another.
  int versionRead(const QString &name) {
    Cube cube;
    cube.open(name);
    const int version = cube.group("Version")["Number"][0].toInt();
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      cube.read(line);
      for (int i = 0; i < line.size(); i++) {
        if (line[i] != version) return -1;
      }
    }
    return version;
  }
}

TEST(CubeReadWhileReplaced, AReaderSeesTheOldCubeOrTheNewOneWhole) {
  // The label was read by the name and the file opened by it again for the
  // pixels: 263 of 1,600 reads took one cube's label with the next one's pixels.
  setPreference("CubeCustomization", "Overwrite", "Allow");
  TemporaryFolder folder;
  const QString name = folder.filePath("shared.cub");
  ReplacingProcesses writers(4, [&](int child, int version) {
    writeVersion(name, child * 1000000 + version);
  });
  ASSERT_TRUE(writers.started());

  int mixed = 0;
  std::set<int> seen;
  QString failure;
  for (int read = 0; read < 400 && failure.isEmpty(); read++) {
    try {
      const int version = versionRead(name);
      mixed += version < 0 ? 1 : 0;
      seen.insert(version);
    }
    catch (IException &e) {
      failure = e.toString();
    }
  }
  EXPECT_TRUE(writers.stop());
  EXPECT_EQ(failure, QString());
  EXPECT_EQ(mixed, 0);
  // The reads met the writes: they saw many versions.
  EXPECT_GT(seen.size(), 10u);
}
