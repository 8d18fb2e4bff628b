/*
 * Checks how the Preference store is filled from the system file and the user's file, how further
 * files are merged into it and what happens when a file is missing. The store is one object for
 * the whole process, so the fixture shuts it down around each case, and the next call of
 * Preferences() builds it again from the files. A case that needs a user file therefore writes it
 * before that first call. Cases that move or rewrite the shared system or test file put it back
 * themselves.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <thread>
#include <vector>

#include "IException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;
using Tavi::Testing::TestEnvironment;

namespace {
  // Names come in the order of the store, so comparing the lists also checks where new groups were
  // added.
  QStringList groupNames(const Pvl &pvl) {
    QStringList names;
    for (int index = 0; index < pvl.groups(); index++) {
      names << pvl.group(index).name();
    }
    return names;
  }

  // Lists repeated keywords separately and shows only the first value. The keywords passed in must
  // have one, as indexing a keyword without values throws.
  QStringList keywordsOf(const PvlGroup &group) {
    QStringList keywords;
    for (int index = 0; index < group.keywords(); index++) {
      keywords << group[index].name() + "=" + group[index][0];
    }
    return keywords;
  }

  QString userFile() {
    return TestEnvironment::instance().home() + "/.Tavi/TaviPreferences";
  }

  // The file is closed, and its text written out, when the local QFile goes out of scope, so a
  // store built afterwards reads the full contents.
  void writeFile(const QString &path, const QByteArray &text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
  }

  //! Starts every case from a store that is built afresh on its next use.
  class PreferenceTest : public testing::Test {
    protected:
      void SetUp() override {
        // A test elsewhere in the same process may already have built the store, and Preferences()
        // would then return it without reading the files.
        Preference::Shutdown();
      }

      void TearDown() override {
        // Without this the user's file of one case would be merged into the store of the next.
        QFile::remove(userFile());
        Preference::Shutdown();
      }
  };
}

TEST_F(PreferenceTest, WithoutAUserFileOnlyTheSystemFileIsReadAndTheFolderIsMade) {
  // Removes the folder so that its presence afterwards can only come from building the store.
  QDir(TestEnvironment::instance().home() + "/.Tavi").removeRecursively();
  Preference &store = Preference::Preferences();
  EXPECT_EQ(QStringList({"ErrorFacility", "DataDirectory", "Performance", "UserInterface",
                         "SessionLog"}), groupNames(store));
  EXPECT_TRUE(QDir(TestEnvironment::instance().home() + "/.Tavi").exists());
}

TEST_F(PreferenceTest, TheUserFileOverridesKeywordByKeyword) {
  // ERROR_FACILITY is merged into ErrorFacility, since group names match regardless of case and
  // underscores. Only FileLine is replaced; Format keeps the system's value.
  writeFile(userFile(),
            "Group = ERROR_FACILITY\n"
            "  FileLine = Off\n"
            "End_Group\n"
            "# The user's own settings\n"
            "Group = Mine\n"
            "  Colour = blue\n"
            "End_Group\n"
            "End\n");
  Preference &store = Preference::Preferences();

  EXPECT_EQ(QStringList({"ErrorFacility", "DataDirectory", "Performance", "UserInterface",
                         "SessionLog", "Mine"}), groupNames(store));
  // The redefined keyword moves to the end of its group.
  EXPECT_EQ(QStringList({"Format=Standard", "FileLine=Off"}),
            keywordsOf(store.findGroup("ErrorFacility")));
  const PvlGroup &mine = store.findGroup("Mine");
  ASSERT_EQ(1, mine.comments());
  EXPECT_EQ("# The user's own settings", mine.comment(0));
}

TEST_F(PreferenceTest, MergeRulesOfLaterFiles) {
  TemporaryFolder folder;
  // Keywords outside a group and objects are dropped. In a group the store already has, each
  // keyword replaces its namesake, so of the two Temporary values the second remains. A group new
  // to the store is taken over whole, with both of its Key entries.
  QString later = folder.writeFile("later.prf",
      "Ignored = 1\n"
      "Object = Ignored\n"
      "End_Object\n"
      "Group = Data_Directory\n"
      "  Temporary = /tmp/a\n"
      "  Temporary = /tmp/b\n"
      "End_Group\n"
      "Group = Twice\n"
      "  Key = 1\n"
      "  Key = 2\n"
      "End_Group\n"
      "End\n");
  Preference &store = Preference::Preferences();
  store.Load(later);

  EXPECT_EQ(QStringList({"Base=" + TestEnvironment::instance().baseDataDirectory(),
                         "Temporary=/tmp/b"}),
            keywordsOf(store.findGroup("DataDirectory")));
  EXPECT_EQ(QStringList({"Key=1", "Key=2"}), keywordsOf(store.findGroup("Twice")));
  EXPECT_FALSE(store.hasKeyword("Ignored"));
  EXPECT_EQ(0, store.objects());
}

TEST_F(PreferenceTest, GlobalThreadsSizesTheGlobalPool) {
  struct Case {
    const char *value;
    int expected;
  };
  // Only a positive number changes the pool. OPTIMIZED, zero, negative numbers and words leave the
  // 7 threads set before each load.
  const Case cases[] = {{"OPTIMIZED", 7}, {"4", 4}, {"0", 7}, {"-3", 7}, {"many", 7}};
  TemporaryFolder folder;
  Preference &store = Preference::Preferences();
  for (const Case &c : cases) {
    // Reset for every row, as the 4 from the second one would otherwise still be there when the
    // third is checked.
    QThreadPool::globalInstance()->setMaxThreadCount(7);
    store.Load(folder.writeFile("threads.prf", QByteArray("Group = Performance\n  GlobalThreads = ") +
                                c.value + "\nEnd_Group\nEnd\n"));
    EXPECT_EQ(c.expected, QThreadPool::globalInstance()->maxThreadCount()) << c.value;
  }

  // Without a value the keyword's index error passes out, after the merge.
  QString valueless = folder.writeFile("valueless.prf",
      "Group = Performance\n  GlobalThreads = ()\n  Marker = here\nEnd_Group\nEnd\n");
  EXPECT_THROW(store.Load(valueless), IException);
  EXPECT_TRUE(store.findGroup("Performance").hasKeyword("Marker"));
}

TEST_F(PreferenceTest, MissingFilesAreNamedAsGiven) {
  try {
    // The path is reported as it was passed in, with the variable not expanded.
    Preference::Preferences().Load("$TAVIROOT/none.prf");
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**USER ERROR** The preference file $TAVIROOT/none.prf was not found or does "
              "not exist.", e.toString(false));
  }

  // The store was built by the call above; it has to go, or the next call would return it and
  // never look for the system file.
  Preference::Shutdown();
  QString system = TestEnvironment::instance().taviRoot() + "/TaviPreferences";
  ASSERT_TRUE(QFile::rename(system, system + ".away"));
  try {
    Preference::Preferences();
    // ADD_FAILURE lets the test continue, whereas FAIL would return before the system file is
    // renamed back.
    ADD_FAILURE() << "a missing system file must fail";
  }
  catch (IException &e) {
    EXPECT_EQ("**USER ERROR** The preference file $TAVIROOT/TaviPreferences was not found or "
              "does not exist.", e.toString(false));
  }
  // The failed build leaves an empty store behind, and this second call returns it without
  // throwing again.
  EXPECT_EQ(0, Preference::Preferences().groups());
  QFile::rename(system + ".away", system);
}

TEST_F(PreferenceTest, TestModeHoldsExactlyTheTestFile) {
  QString testFile = TestEnvironment::instance().taviRoot() +
                     "/src/base/objs/Preference/TestPreferences";
  // Builds the ordinary store with its five groups first, so the single group found later shows
  // that test mode replaces the contents and does not merge into them.
  Preference::Preferences();
  writeFile(testFile, "Group = UserInterface\n  ProgressBar = Off\nEnd_Group\nEnd\n");
  Preference &store = Preference::Preferences(true);
  // The store has read the file by now, so the shared text can be restored before the check.
  writeFile(testFile, TestEnvironment::systemPreferences());
  EXPECT_EQ(QStringList({"UserInterface"}), groupNames(store));
}

TEST_F(PreferenceTest, FirstUseFromSeveralThreadsSeesOneCompleteStore) {
  // One slot per thread, read only after the joins, so the threads need no lock among themselves.
  std::vector<Preference *> seen(8, nullptr);
  std::vector<int> groups(8, 0);
  std::vector<std::thread> threads;
  for (int index = 0; index < 8; index++) {
    threads.emplace_back([&seen, &groups, index] {
      Preference &store = Preference::Preferences();
      seen[index] = &store;
      groups[index] = store.groups();
    });
  }
  for (std::thread &thread : threads) {
    thread.join();
  }
  for (int index = 0; index < 8; index++) {
    EXPECT_EQ(seen[0], seen[index]);
    // Five is the number of groups in the system file; a smaller count would mean that a thread
    // was given the store while it was still being filled.
    EXPECT_EQ(5, groups[index]);
  }
}
