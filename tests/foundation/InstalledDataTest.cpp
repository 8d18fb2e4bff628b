/*
 * Loads a preference file and a translation table from the source tree and checks their content
 * through Pvl and PvlTranslationTable. The preference test walks a table of groups and keywords,
 * then looks at two particular values. The translation test loads its table from a stream before
 * querying names, groups and one translated message. TAVI_SOURCE_DIR has to be a string literal,
 * because it is joined to the paths at compile time.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QStringList>

#include <fstream>

#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlTranslationTable.h"

using namespace Tavi;

// The installation's own data files, checked against what the library reads
// from them, so a slip in shipped data fails here rather than in a program.

TEST(InstalledData, SystemPreferencesHoldEveryKeywordTheLibraryReads) {
  Pvl preferences(TAVI_SOURCE_DIR "/data/TaviPreferences");
  const struct {
    const char *group;
    QStringList keywords;
  } expected[] = {
    {"ErrorFacility", {"FileLine", "Format"}},
    {"DataDirectory", {"Base", "Temporary"}},
    {"Performance", {"GlobalThreads", "CubeWriteThread"}},
    {"UserInterface", {"ProgressBar", "ProgressBarPercent", "GuiStyle", "GuiHelpBrowser",
                       "HistoryPath", "HistoryRecording", "HistoryLength"}},
    {"CubeCustomization", {"MaximumSize", "Overwrite"}},
    {"FileCustomization", {"Overwrite"}},
    {"SessionLog", {"TerminalOutput", "FileOutput", "FileName", "FileAccess"}},
    {"Plugins", {"SearchCurrentFolder"}},
  };
  for (const auto &entry : expected) {
    // The fatal check ends the test before findGroup is asked for a missing group; the keyword
    // check below does the same for findKeyword.
    ASSERT_TRUE(preferences.hasGroup(entry.group)) << entry.group;
    const PvlGroup &group = preferences.findGroup(entry.group);
    for (const QString &keyword : entry.keywords) {
      ASSERT_TRUE(group.hasKeyword(keyword)) << entry.group << "/" << keyword.toStdString();
      EXPECT_EQ(1, group.findKeyword(keyword).size()) << keyword.toStdString();
    }
  }

  const PvlGroup &ui = preferences.findGroup("UserInterface");
  // The value is compared as text, so "05" or "10.0" would be refused although the number fits.
  EXPECT_TRUE(QStringList({"1", "2", "5", "10"}).contains(ui.findKeyword("ProgressBarPercent")[0]));
  EXPECT_EQ("Off", preferences.findGroup("Plugins").findKeyword("SearchCurrentFolder")[0]);
}

TEST(InstalledData, ToolkitExplanationsAreAValidTranslationTable) {
  // Reading from a stream checks every keyword and its number of values.
  std::ifstream table(TAVI_SOURCE_DIR "/data/base/translations/NaifErrors.trn");
  ASSERT_TRUE(table.is_open());
  PvlTranslationTable checked;
  checked.AddTable(table);

  // For this entry the output name and the input keyword are the same word.
  EXPECT_EQ("ShortMessage", checked.OutputName("ShortMessage"));
  EXPECT_EQ("ShortMessage", checked.InputKeywordName("ShortMessage"));
  EXPECT_EQ("LongMessage", checked.InputKeywordName("LongMessage"));
  EXPECT_EQ("ErrorDescription", checked.InputGroup("ShortMessage", 0)[0]);
  // The sentence is matched exactly, so rewording it in the data file requires the same change
  // here.
  EXPECT_EQ("The loaded pointing kernels do not cover the requested time.",
            checked.Translate("ShortMessage", "SPICE(CKINSUFFDATA)"));
}
