/*
 * Checks how a chain of IException entries is rendered as text or as Pvl groups under the
 * ErrorFacility preferences. A test first sets FileLine and Format through setErrorFacility, then
 * builds its exceptions and compares the output. The preferences are shared by the whole process,
 * so a test that relied on an earlier one's settings would depend on run order.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <sstream>

#include "Application.h"
#include "IException.h"
#include "Preference.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "ProgramCommandLine.h"

using namespace Tavi;
using Tavi::Testing::ProgramCommandLine;

namespace {
  // The cause is wrapped by the newer user error, which is rendered first. One message ends in a
  // full stop and the other does not, yet each rendered line must end in exactly one.
  IException twoLevelChain() {
    IException cause(IException::IoError, "Unable to read [a.dat].", "Reader", 12);
    return IException(cause, IException::UserError, "Cannot open [a.cub]", "Cube", 700);
  }

  // A null string leaves its keyword out, while an empty one writes the keyword with an empty
  // value. The old group is deleted first so that no earlier keyword survives.
  void setErrorFacility(const QString &fileLine, const QString &format) {
    Preference &preferences = Preference::Preferences();
    if (preferences.hasGroup("ErrorFacility")) {
      preferences.deleteGroup("ErrorFacility");
    }
    PvlGroup facility("ErrorFacility");
    if (!fileLine.isNull()) {
      facility += PvlKeyword("FileLine", fileLine);
    }
    if (!format.isNull()) {
      facility += PvlKeyword("Format", format);
    }
    preferences.addGroup(facility);
  }

  // Trimming drops the line end after the last group, so the result can be compared with
  // toString(), which must carry none.
  QString written(Pvl pvl) {
    std::ostringstream out;
    out << pvl;
    return QString::fromStdString(out.str()).trimmed();
  }
}

TEST(ExceptionRendering, FileLinePreference) {
  const QString withFileLine = "**USER ERROR** Cannot open [a.cub] in Cube at 700.\n"
                               "**I/O ERROR** Unable to read [a.dat] in Reader at 12.";
  const QString without = "**USER ERROR** Cannot open [a.cub].\n"
                          "**I/O ERROR** Unable to read [a.dat].";
  struct Case {
    QString fileLine;
    QString expected;
  };
  // Case does not matter in the values, an empty value counts as off, and a missing keyword (the
  // null QString) counts as on.
  const Case cases[] = {
    {"off", without}, {"No", without}, {"", without},
    {"On", withFileLine}, {"oN", withFileLine}, {QString(), withFileLine},
  };
  for (const Case &c : cases) {
    setErrorFacility(c.fileLine, "Standard");
    IException chain = twoLevelChain();
    EXPECT_EQ(c.expected, chain.toString()) << c.fileLine.toStdString();
    EXPECT_EQ(c.expected, QString(chain.what())) << c.fileLine.toStdString();
    // An explicit true overrides the preference, so the file and line appear even in the "off"
    // cases.
    EXPECT_EQ(withFileLine, chain.toString(true));
  }
}

TEST(ExceptionRendering, PvlFormatWritesOneErrorGroupPerEntry) {
  setErrorFacility("OFF", "pvl");
  IException chain = twoLevelChain();
  Pvl groups = chain.toPvl();
  ASSERT_EQ(2, groups.groups());

  const PvlGroup &newest = groups.group(0);
  EXPECT_EQ("Error", newest.name());
  QStringList keywords;
  for (int index = 0; index < newest.keywords(); index++) {
    keywords << newest[index].name() + "=" + newest[index][0];
  }
  EXPECT_EQ(QStringList({"Program=Unknown", "Class=USER ERROR", "Code=2",
                         "Message=Cannot open [a.cub]", "File=Cube", "Line=700"}), keywords);
  EXPECT_EQ("Message=Unable to read [a.dat]",
            "Message=" + groups.group(1).findKeyword("Message")[0]);

  // In Pvl format the three text forms all equal the written groups. File and Line stay in them
  // although FileLine is OFF and false is passed.
  EXPECT_EQ(written(groups), chain.toString());
  EXPECT_EQ(written(groups), chain.toString(false));
  EXPECT_EQ(written(groups), QString(chain.what()));
}

TEST(ExceptionRendering, PvlFormOfSpecialEntries) {
  setErrorFacility("On", "PVL");
  EXPECT_EQ(0, IException().toPvl().groups());
  EXPECT_EQ("", IException().toString());

  Pvl user = IException(IException::UserError, "Bad value.", nullptr, 0).toPvl();
  ASSERT_EQ(1, user.groups());
  const PvlGroup &error = user.group(0);
  EXPECT_EQ(4, error.keywords());
  EXPECT_EQ("USER ERROR", error["Class"][0]);
  EXPECT_EQ("2", error["Code"][0]);
  EXPECT_EQ("Bad value", error["Message"][0]);
  EXPECT_FALSE(error.hasKeyword("File"));

  // An unclassified error has no Class but keeps its Code, and a line of -1 is left out just as 0
  // is.
  Pvl unclassified = IException(IException::UnclassifiedError, "", "Reader", -1).toPvl();
  ASSERT_EQ(1, unclassified.groups());
  EXPECT_FALSE(unclassified.group(0).hasKeyword("Class"));
  EXPECT_FALSE(unclassified.group(0).hasKeyword("Line"));
  EXPECT_EQ("1", unclassified.group(0)["Code"][0]);
}

TEST(ExceptionRendering, ProgramIsTheApplicationName) {
  setErrorFacility("On", "Standard");
  // Declared before app, so the argc and argv it supplies are destroyed after the application that
  // was given them.
  ProgramCommandLine mosaic("mosaic");
  Application app(mosaic.argc(), mosaic.argv());
  Pvl pvl = IException(IException::IoError, "x", nullptr, 0).toPvl();
  EXPECT_EQ(mosaic.programPath(), pvl.group(0)["Program"][0]);
}
