/*
 * Covers saving and loading the input/output pairs of a Stretch as a PVL group, in memory and
 * through a file. Save() adds a group with an Input and an Output keyword of parallel values, and
 * Load() finds the group by name and appends its pairs to those already held. Inputs must ascend
 * across both, so the order in which pairs are added matters.
 */
#include <gtest/gtest.h>

#include "ErrorExpectations.h"
#include "FileName.h"
#include "FileSizeLimit.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "Stretch.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  Stretch threePairs() {
    Stretch s;
    s.AddPair(0.0, 0.0);
    // A third cannot be written exactly, so this pair shows how many digits the saved form keeps.
    s.AddPair(1.0 / 3.0, 12.5);
    s.AddPair(4095.0, 255.0);
    return s;
  }
}

TEST(StretchPvl, SavesInputAndOutputKeywordsInANewGroup) {
  Stretch s = threePairs();
  Pvl pvl;
  QString name = "Stretch";
  s.Save(pvl, name);
  // A second save under the same name adds another group and does not replace the first.
  s.Save(pvl, name);
  ASSERT_EQ(pvl.groups(), 2);
  const PvlGroup &group = pvl.group(0);
  EXPECT_EQ(group.name(), "Stretch");
  const PvlKeyword &inputs = group.findKeyword("Input");
  ASSERT_EQ(inputs.size(), 3);
  EXPECT_EQ(inputs[1], "0.33333333333333");
  EXPECT_EQ(group.findKeyword("Output")[2], "255.0");
}

TEST(StretchPvl, LoadFindsNestedGroupsAndAppends) {
  Stretch saved = threePairs();
  Pvl pvl;
  QString name = "Stretch";
  PvlObject outer("Outer");
  Pvl inner;
  saved.Save(inner, name);
  outer.addGroup(inner.group(0));
  pvl.addObject(outer);

  Stretch loaded;
  loaded.Load(pvl, name);
  ASSERT_EQ(loaded.PairCount(), 3);
  // The text keeps 14 digits, so the value read back is off by about 3e-15 and needs a tolerance.
  EXPECT_NEAR(loaded.Input(1), 1.0 / 3.0, 1e-14);
  EXPECT_EQ(loaded.Output(2), 255.0);

  Stretch ahead;
  ahead.AddPair(-10.0, 0.0);
  // The first loaded input, 0, is above -10, so all three pairs follow the one already there.
  // Starting from 10 instead breaks the ascending order and fails.
  ahead.Load(pvl, name);
  EXPECT_EQ(ahead.PairCount(), 4);

  Stretch beyond;
  beyond.AddPair(10.0, 0.0);
  expectError([&] { beyond.Load(pvl, name); }, IException::ProgrammerError,
              "Input pairs must be in ascending order");
}

TEST(StretchPvl, UnequalValueCountsFail) {
  Pvl pvl;
  PvlGroup group("Stretch");
  PvlKeyword inputs("Input");
  inputs.addValue("1");
  inputs.addValue("2");
  group += inputs;
  group += PvlKeyword("Output", "5");
  pvl.addGroup(group);
  Stretch s;
  QString name = "Stretch";
  // Two inputs face one output. The mismatch is reported as a user error, since it stems from the
  // document, while the ordering failure above is a programmer error.
  expectError([&] { s.Load(pvl, name); }, IException::UserError,
              "Invalid Pvl file: The number of Input values must equal the number of Output values");
}

TEST(StretchPvl, FileRoundTrip) {
  Testing::TemporaryFolder folder;
  QString file = folder.filePath("stretch.pvl");
  QString name = "Pairs";
  Stretch saved = threePairs();
  saved.Save(file, name);
  Stretch loaded;
  loaded.Load(file, name);
  ASSERT_EQ(loaded.PairCount(), 3);
  // Compared as text because the loaded inputs may differ from the originals beyond the digits
  // saved.
  EXPECT_EQ(loaded.Text(), saved.Text());
}


// A disk that cannot take all of the new pairs leaves the file saved before,
// which a save in place would have cut short.
TEST(StretchPvl, AFailedFileSaveKeepsThePairsSavedBefore) {
  Testing::TemporaryFolder folder;
  QString file = folder.filePath("stretch.pvl");
  QString name = "Pairs";
  Stretch saved = threePairs();
  saved.Save(file, name);

  Stretch longer;
  for (int i = 0; i < 100; i++) longer.AddPair(i, i * 2.5);
  try {
    // Lives only inside the try block, so it is destroyed before the handler runs and the later
    // load is not subject to it. A hundred pairs cannot fit in 64 bytes.
    Testing::FileSizeLimit limit(64);
    longer.Save(file, name);
    ADD_FAILURE() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(e.errorType(), IException::IoError);
    // Only the first line of the error text is compared, as further lines may follow it.
    EXPECT_EQ(e.toString(false).section('\n', 0, 0).toStdString(),
              ("**I/O ERROR** Unable to write PVL to file [" + FileName(file).expanded() + "].")
                  .toStdString());
  }

  Stretch loaded;
  loaded.Load(file, name);
  EXPECT_EQ(loaded.Text(), saved.Text());
}
