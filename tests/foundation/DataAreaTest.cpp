/*
 * Checks how FileName expands a leading $name, first from the DataDirectory preference group and
 * then from the environment. The tests change the shared preferences, so the fixture notes each
 * keyword it adds and TearDown deletes them before another test looks.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <cstdlib>

#include "FileName.h"
#include "IException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TestEnvironment.h"

using namespace Tavi;
using Tavi::Testing::TestEnvironment;

namespace {
  //! Sets one DataDirectory keyword for the case and removes it afterwards.
  class DataAreaTest : public testing::Test {
    protected:
      PvlGroup &dataDirectory() {
        return Preference::Preferences().findGroup("DataDirectory");
      }

      void set(const QString &name, const QString &value) {
        dataDirectory().addKeyword(PvlKeyword(name, value), PvlContainer::Replace);
        m_added << name;
      }

      void TearDown() override {
        for (const QString &name : m_added) {
          dataDirectory().deleteKeyword(name);
        }
      }

      QStringList m_added;
  };
}

TEST_F(DataAreaTest, PreferenceWinsOverTheEnvironment) {
  QString home = TestEnvironment::instance().home();
  EXPECT_EQ(home + "/x.cub", FileName("$HOME/x.cub").expanded());
  set("home", "/data");
  // The keyword is "home" and the path says $HOME, so the lookup does not depend on case.
  EXPECT_EQ("/data/x.cub", FileName("$HOME/x.cub").expanded());
}

TEST_F(DataAreaTest, BaseValuesInTurnAndEmptyValues) {
  EXPECT_EQ(TestEnvironment::instance().baseDataDirectory() + "/kernels",
            FileName("$base/kernels").expanded());

  set("Mission", "$TAVIROOT/data/mission");
  // The keyword's value starts with $TAVIROOT, which has to be expanded in its turn.
  EXPECT_EQ(TestEnvironment::instance().taviRoot() + "/data/mission/a.cub",
            FileName("$mission/a.cub").expanded());

  setenv("EMPTYAREA", "/from/environment", 1);
  set("EmptyArea", "");
  // An empty keyword is passed over, not expanded to nothing, so the environment's value is used.
  EXPECT_EQ("/from/environment/f", FileName("$EMPTYAREA/f").expanded());
}

TEST_F(DataAreaTest, KeywordWithoutValueFails) {
  // The set helper needs a value, so this keyword is added directly and its name noted by hand for
  // TearDown.
  dataDirectory().addKeyword(PvlKeyword("Valueless"), PvlContainer::Replace);
  m_added << "Valueless";
  try {
    FileName("$Valueless/x");
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ(IException::ProgrammerError, e.errorType());
  }
}
