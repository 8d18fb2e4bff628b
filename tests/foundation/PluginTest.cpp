/*
 * Checks where Plugin looks for shared libraries and registry files, and what it reports when a
 * routine or group cannot be found. Two builds of a sample library tell the folders apart: the
 * routine returns 1 from the current folder's copy and 2 from the installation's. The fixture
 * makes a temporary folder the current one for each case, and that folder is searched only after
 * allowCurrentFolder(true).
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include "FileName.h"
#include "IException.h"
#include "Plugin.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PreferenceSetting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

using namespace Tavi;
using Tavi::Testing::allowCurrentFolder;
using Tavi::Testing::TemporaryFolder;
using Tavi::Testing::TestEnvironment;

namespace {
  using SampleRoutine = int (*)();

  QString installedFolder() {
    return TestEnvironment::instance().taviRoot() + "/lib";
  }

  //! A temporary current folder with a copy of the "current" sample model.
  class PluginTest : public testing::Test {
    protected:
      // The current folder belongs to the whole process, so the old one is remembered here for
      // TearDown.
      void SetUp() override {
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_folder.path());
        QDir().mkpath(installedFolder());
      }

      // Leaves the temporary folder before the fixture, and m_folder with it, is destroyed. The
      // permission is withdrawn here too, so a case that granted it does not affect the next one.
      void TearDown() override {
        QDir::setCurrent(m_previous);
        allowCurrentFolder(false);
      }

      //! Places the current folder's and the installation's copies of a library.
      void place(const QString &name, bool inCurrent, bool inInstallation) {
        if (inCurrent) {
          QFile::copy(TAVI_SAMPLE_CURRENT_LIBRARY, m_folder.filePath("lib" + name + ".so"));
        }
        if (inInstallation) {
          // QFile::copy does not overwrite an existing file, and TearDown does not empty the
          // installation folder, so each case uses library names of its own.
          QFile::copy(TAVI_SAMPLE_INSTALLED_LIBRARY, installedFolder() + "/lib" + name + ".so");
        }
      }

      // The library is given by its bare name, without "lib" or ".so". The group name is matched
      // regardless of case, underscores and spaces: "SampleModel", "sample_model" and "SAMPLE
      // MODEL" all find Sample_Model.
      Plugin registry(const QString &library, const QString &routine = "taviSampleModel") {
        Plugin plugin;
        PvlGroup model("Sample_Model");
        model += PvlKeyword("Library", library);
        model += PvlKeyword("Routine", routine);
        plugin.addGroup(model);
        return plugin;
      }

      int run(Plugin &plugin, const QString &key = "SampleModel") {
        // GetPlugin hands back an untyped routine, so the cast must agree with the real signature
        // of the sample. A failed search throws, and the call is then never reached.
        return reinterpret_cast<SampleRoutine>(plugin.GetPlugin(key))();
      }

      TemporaryFolder m_folder;
      QString m_previous;
  };
}

TEST_F(PluginTest, ByDefaultOnlyTheInstallationIsSearched) {
  place("safe", true, true);
  Plugin plugin = registry("safe");
  EXPECT_EQ(2, run(plugin));

  place("currentonly", true, false);
  Plugin unsafe = registry("currentonly");
  try {
    unsafe.GetPlugin("SampleModel");
    FAIL();
  }
  catch (IException &e) {
    // No library file was found, so the message shows the bare name in the installation folder.
    // When the file exists and only the routine is missing, it shows the full "lib....so" name
    // instead.
    EXPECT_EQ("**ERROR** Unable to find plugin [taviSampleModel] in shared library [" +
              installedFolder() + "/currentonly].", e.toString(false));
  }
}

TEST_F(PluginTest, WhenAllowedTheCurrentFolderComesFirst) {
  allowCurrentFolder(true);
  place("both", true, true);
  Plugin both = registry("both");
  EXPECT_EQ(1, run(both, "sample_model"));

  // Allowing the current folder only adds a place to look: without a copy there, the search goes
  // on to the installation.
  place("installedonly", false, true);
  Plugin installed = registry("installedonly");
  EXPECT_EQ(2, run(installed, "SAMPLE MODEL"));
}

TEST_F(PluginTest, MissingRoutineAndMissingGroup) {
  place("norout", false, true);
  Plugin plugin = registry("norout", "noSuchRoutine");
  try {
    plugin.GetPlugin("SampleModel");
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**ERROR** Unable to find plugin [noSuchRoutine] in shared library [" +
              installedFolder() + "/libnorout.so].", e.toString(false));
  }
  EXPECT_THROW(plugin.GetPlugin("Other"), IException);
}

TEST_F(PluginTest, RegistryFilesInSearchOrder) {
  m_folder.writeFile("Camera.plugin", "End\n");
  QFile installedRegistry(installedFolder() + "/Camera.plugin");
  installedRegistry.open(QIODevice::WriteOnly);
  installedRegistry.write("End\n");
  installedRegistry.close();

  // The current folder holds a registry file of the same name, yet by default it is left out of
  // the list.
  QList<FileName> safe = Plugin::registryFiles("Camera.plugin");
  ASSERT_EQ(1, safe.size());
  EXPECT_EQ(installedFolder() + "/Camera.plugin", safe[0].expanded());

  allowCurrentFolder(true);
  QList<FileName> both = Plugin::registryFiles("Camera.plugin");
  ASSERT_EQ(2, both.size());
  // The order of the list is the order of the search, with the current folder first.
  EXPECT_EQ("./Camera.plugin", both[0].expanded());
  EXPECT_EQ(installedFolder() + "/Camera.plugin", both[1].expanded());
  EXPECT_TRUE(Plugin::registryFiles("Nothing.plugin").isEmpty());
}
