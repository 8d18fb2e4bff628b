/*
 * Checks that run histories and original labels come back as expected from cubes and from
 * standalone blob files. The helpers give the same run entry as an object and as literal text, so
 * a test can compare the stored bytes as well as the parsed result. Cubes that are written sit in
 * a helper or an inner block, so that they are gone before the file is opened again for the next
 * step.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "Cube.h"
#include "ErrorExpectations.h"
#include "FileName.h"
#include "History.h"
#include "OriginalLabel.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;

namespace {
  // Has to stay in step with entryText, which spells out the same keywords and values by hand.
  PvlObject runEntry(const QString &program, const QString &from) {
    PvlObject entry(program);
    entry += PvlKeyword("TaviVersion", "1.0");
    entry += PvlKeyword("ProgramPath", "/bin");
    PvlGroup parameters("UserParameters");
    parameters += PvlKeyword("FROM", from);
    entry.addGroup(parameters);
    return entry;
  }

  // There is no line feed after the last End_Object, so callers write the separators between
  // entries themselves and a missing or doubled one shows up in the comparison.
  QString entryText(const QString &program, const QString &from) {
    return "Object = " + program + "\n  TaviVersion = 1.0\n  ProgramPath = /bin\n\n"
           "  Group = UserParameters\n    FROM = " + from + "\n  End_Group\nEnd_Object";
  }

  //! A blob whose stored bytes the test can see.
  class RawBlob : public Blob {
    public:
      using Blob::Blob;
      // The explicit length covers exactly the stored bytes, and Latin-1 turns each byte into one
      // character, so stray bytes aren't hidden.
      QString text() const { return QString::fromLatin1(p_buffer, p_nbytes); }
  };

  // Reads through the plain blob class instead of History, so the text is compared without being
  // parsed and formatted again.
  QString storedHistory(const QString &file) {
    RawBlob raw("TaviCube", "History");
    raw.Read(file);
    return raw.text();
  }

  QString createCube(const Testing::TemporaryFolder &folder, const QString &name) {
    const QString path = folder.filePath(name);
    Cube cube;
    cube.setDimensions(2, 2, 1);
    cube.create(path);
    cube.close();
    return path;
  }

  // One complete program run: open, read the history so far, append, write. On a cube without
  // history the read leaves an empty one, so the first run takes the same path as later ones.
  void addRun(const QString &cubePath, const QString &program) {
    Cube cube(cubePath, "rw");
    History history("TaviCube");
    cube.read(history);
    PvlObject entry = runEntry(program, "in.cub");
    history.AddEntry(entry);
    cube.write(history);
  }
}

TEST(History, RunsAppendAcrossSeveralWrites) {
  Testing::TemporaryFolder folder;
  const QString path = createCube(folder, "runs.cub");

  addRun(path, "first");
  {
    Cube cube(path);
    History history("TaviCube", path);
    // A single entry is stored without a trailing line feed; the separator only appears once
    // another run follows.
    EXPECT_EQ(history.Size(), entryText("first", "in.cub").size());
  }
  addRun(path, "second");
  addRun(path, "third");

  EXPECT_EQ(storedHistory(path), entryText("first", "in.cub") + "\n" +
                                     entryText("second", "in.cub") + "\n" +
                                     entryText("third", "in.cub"));
  Cube cube(path);
  History history("TaviCube");
  cube.read(history);
  Pvl runs = history.ReturnHist();
  ASSERT_EQ(runs.objects(), 3);
  EXPECT_EQ(runs.object(0).name(), "first");
  EXPECT_EQ(runs.object(2).name(), "third");
}

TEST(History, AppendsAfterOneLineFeedWithoutEndLine) {
  Testing::TemporaryFolder folder;
  const QString path = createCube(folder, "plain.cub");
  const QString standalone = folder.filePath("history.blob");

  History fresh("TaviCube");
  PvlObject first = runEntry("first", "a.cub");
  fresh.AddEntry(first);
  fresh.Write(standalone);
  EXPECT_EQ(storedHistory(standalone), entryText("first", "a.cub"));
  History back("TaviCube", standalone);

  // The second entry goes into a history loaded from the file, not into the object that wrote the
  // first.
  PvlObject second = runEntry("second", "b.cub");
  back.AddEntry(second);
  back.Write(standalone);
  History twice("TaviCube", standalone);
  Pvl runs = twice.ReturnHist();
  ASSERT_EQ(runs.objects(), 2);
  // A history read straight from a file keeps the label's usual terminator.
  EXPECT_EQ(storedHistory(standalone),
            entryText("first", "a.cub") + "\n" + entryText("second", "b.cub") + "\nEnd");
}

// Writing the same unchanged object again adds its entry after the stored one instead of replacing
// it, so one entry written twice reads back as two.
TEST(History, WriteInitTwiceAppendsTwice) {
  Testing::TemporaryFolder folder;
  const QString standalone = folder.filePath("history.blob");
  History history("TaviCube");
  PvlObject entry = runEntry("only", "a.cub");
  history.AddEntry(entry);
  history.Write(standalone);
  history.Write(standalone);
  History back("TaviCube", standalone);
  EXPECT_EQ(back.ReturnHist().objects(), 2);
}

TEST(History, MissingHistoryIsEmptyButBrokenHistoryRaises) {
  Testing::TemporaryFolder folder;
  const QString path = createCube(folder, "broken.cub");
  {
    Cube cube(path);
    History none("TaviCube");
    // A cube that never had a history isn't an error: the read succeeds with nothing in it.
    cube.read(none);
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(none.ReturnHist().objects(), 0);
  }
  addRun(path, "first");
  {
    Cube cube(path, "rw");
    PvlObject &stored = cube.label()->findObject("History");
    // Claims far more bytes than this 2 by 2 cube's file holds, so the read must run past the end
    // of the file.
    stored["Bytes"] = "100000000";
  }
  Cube cube(path);
  History history("TaviCube");
  Testing::expectFailure([&] { cube.read(history); }, IException::IoError,
                         "**I/O ERROR** Unable to open History [TaviCube] in file [" + path + "].\n"
                         "**I/O ERROR** Unable to read History [TaviCube].\n"
                         "**I/O ERROR** Error reading data from History [TaviCube].");
}

TEST(OriginalLabel, KeptVerbatimAndCarriedFromCubeToCube) {
  Testing::TemporaryFolder folder;
  const QString first = createCube(folder, "first.cub");
  const QString second = createCube(folder, "second.cub");

  Pvl product;
  product += PvlKeyword("PDS_VERSION_ID", "PDS3");
  PvlObject image("IMAGE");
  image += PvlKeyword("LINES", "2");
  product.addObject(image);
  std::ostringstream productText;
  // The printed label gives the byte count that the sizes below are measured against.
  productText << product;
  {
    Cube cube(first, "rw");
    OriginalLabel original(product);
    cube.write(original);
  }
  {
    Cube cube(first);
    Cube target(second, "rw");
    OriginalLabel carried;
    cube.read(carried);
    EXPECT_EQ(carried.Size(), int(productText.str().size()));
    target.write(carried);
  }
  OriginalLabel back(second);
  // Loaded by path, the label counts one byte more than the copy read through the open cube above.
  EXPECT_EQ(back.Size(), int(productText.str().size()) + 1);
  Pvl labels = back.ReturnLabels();
  EXPECT_EQ(labels["PDS_VERSION_ID"][0], "PDS3");
  EXPECT_EQ(labels.findObject("IMAGE")["LINES"][0], "2");
}

// Outside a program run there is no entry of the running program to add.
TEST(History, OwnEntryNeedsARunningApplication) {
  History history("TaviCube");
  // Only the call without an argument depends on the running program; the tests above pass their
  // own entries and so need no application.
  Testing::expectError([&] { history.AddEntry(); }, IException::ProgrammerError,
                       "A history entry of the running program needs a running application");
}
