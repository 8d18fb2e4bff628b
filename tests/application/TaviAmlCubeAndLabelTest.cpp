/*
 * Checks how a TaviAml object turns parameter values into cube attributes and into Pvl groups. The
 * tests load a parameter definition, set or clear values by name, then compare the attribute text,
 * the bands, the pixel type or the group written by CreatePVL. Helpers flatten attributes and
 * groups to plain text, so one comparison covers both content and order. Failure cases go through
 * failureOf and compare the whole message, so a change of wording breaks them too.
 */
#include <functional>

#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "IException.h"
#include "PixelType.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "TaviAml.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;
using Tavi::Testing::failureOf;

namespace {
  const QString ZooFile = TAVI_TEST_DATA_DIR "/application/parameterZoo.xml";

  // The derived attribute kinds hide the list text behind static helpers.
  QString words(const CubeAttributeInput &attribute) {
    // Casting to a base reference picks the base's toString without making a copy.
    return static_cast<const CubeAttribute<CubeAttributeInput> &>(attribute).toString();
  }

  QString words(const CubeAttributeOutput &attribute) {
    return static_cast<const CubeAttribute<CubeAttributeOutput> &>(attribute).toString();
  }

  //! Each keyword of the group as NAME=value, values joined by commas.
  QStringList keywordsOf(const PvlGroup &group) {
    // Keeps the group's own order, so callers also test the order of keywords. A keyword A holding
    // 1 and 2 becomes "A=1,2".
    QStringList texts;
    for (int k = 0; k < group.keywords(); k++) {
      const PvlKeyword &keyword = group[k];
      QStringList values;
      for (int v = 0; v < keyword.size(); v++) {
        values.append(keyword[v]);
      }
      texts.append(keyword.name() + "=" + values.join(","));
    }
    return texts;
  }

  TEST(TaviAmlCubeAttributes, InputAttributeFollowsTheValue) {
    TaviAml zoo(ZooFile);
    EXPECT_EQ(words(zoo.GetInputAttribute("FROM")), "");
    zoo.PutAsString("FROM", "in.cub+3");
    // Held as a reference across Clear, to show that the attribute already handed out is emptied
    // too, not just the one a later call returns.
    const CubeAttributeInput &attribute = zoo.GetInputAttribute("FROM");
    EXPECT_EQ(attribute.bands(), (std::vector<QString>{"3"}));
    zoo.Clear("FROM");
    EXPECT_EQ(words(attribute), "");
    zoo.PutAsString("FROM", "in.cub");
    EXPECT_EQ(words(zoo.GetInputAttribute("FROM")), "");
    zoo.Clear("FROM");
    zoo.PutAsString("FROM", "in.cub++2,4-6");
    // The range 4-6 is expanded to single bands, and the lower-case name finds FROM. The
    // parentheses around the list keep its commas from splitting the macro's arguments.
    EXPECT_EQ(zoo.GetInputAttribute("from").bands(), (std::vector<QString>{"2", "4", "5", "6"}));
  }

  TEST(TaviAmlCubeAttributes, OutputAttributeStartsFromThePixelType) {
    TaviAml zoo(ZooFile);
    EXPECT_EQ(words(zoo.GetOutputAttribute("TO")), "+real");
    zoo.PutAsString("TO", "out.cub+8bit");
    const CubeAttributeOutput &attribute = zoo.GetOutputAttribute("TO");
    // The value's attributes are added after the default ones, and the later one decides: "+real"
    // then "+8bit" gives UnsignedByte.
    EXPECT_EQ(words(attribute), "+real+8bit");
    EXPECT_EQ(attribute.pixelType(), UnsignedByte);
    zoo.Clear("TO");
    EXPECT_EQ(words(attribute), "+real");
    EXPECT_EQ(attribute.pixelType(), Real);
  }

  TEST(TaviAmlCubeAttributes, Failures) {
    TaviAml zoo(ZooFile);
    // The lambdas share one zoo by reference and run only in the loop below. The message repeats
    // the name as the caller spelled it, hence "fromlist" in lower case.
    const struct {
      std::function<void()> call;
      QString failure;
    } cases[] = {
        {[&] { zoo.GetInputAttribute("TO"); },
         "**PROGRAMMER ERROR** Unable to get input cube attributes.  Parameter [TO] is not an "
         "input. Parameter fileMode = [output]."},
        {[&] { zoo.GetOutputAttribute("FROM"); },
         "**PROGRAMMER ERROR** Unable to get output cube attributes.  Parameter [FROM] is not "
         "an output. Parameter fileMode = [input]."},
        {[&] { zoo.GetInputAttribute("fromlist"); },
         "**PROGRAMMER ERROR** Unable to get input cube attributes.  Parameter [fromlist] is "
         "not a cube. Parameter type = [filename]."},
        {[&] { zoo.GetOutputAttribute("LOG"); },
         "**PROGRAMMER ERROR** Unable to get output cube attributes.  Parameter [LOG] is not a "
         "cube. Parameter type = [filename]."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf(c.call), c.failure);
    }

    // Setting the value stands outside failureOf because the unknown attribute is reported only
    // when the attribute is asked for.
    zoo.PutAsString("FROM", "in.cub+nonsense");
    EXPECT_EQ(failureOf([&] { zoo.GetInputAttribute("FROM"); }),
              "**ERROR** Attribute [nonsense] is not recognized.");
  }

  TEST(TaviAmlCreatePvl, GroupOfSelectedParameters) {
    TaviAml zoo(ZooFile);
    zoo.PutAsString("UPPER", "12.25");
    Pvl pvl;
    std::vector<QString> include = {"skip", "UPPER", "boxsize", "THRESHOLD"};
    // The empty object name puts the group directly in the Pvl. The include list only selects: the
    // result has its own order and upper-case names, so "skip", given first, comes out last as
    // SKIP=7.
    zoo.CreatePVL(pvl, "numbers", "", "Results", include);
    // ASSERT stops the test here, before group(0) is read from a Pvl that may have no group.
    ASSERT_EQ(pvl.groups(), 1);
    EXPECT_EQ(pvl.objects(), 0);
    EXPECT_EQ(pvl.group(0).name(), "Results");
    EXPECT_EQ(keywordsOf(pvl.group(0)),
              QStringList({"BOXSIZE=3", "THRESHOLD=0.5", "UPPER=12.25", "SKIP=7"}));
  }

  TEST(TaviAmlCreatePvl, ObjectTypesAndBooleans) {
    TaviAml zoo(ZooFile);
    zoo.PutAsString("FILE", "list.txt");
    zoo.PutAsString("NEEDSFILE", "text");
    Pvl pvl;
    std::vector<QString> include = {"FLAG", "NOFILE", "FILE", "NEEDSFILE"};
    zoo.CreatePVL(pvl, "Switches", "Zoo", "Settings", include);
    EXPECT_EQ(pvl.groups(), 0);
    ASSERT_EQ(pvl.objects(), 1);
    const PvlObject &object = pvl.object(0);
    EXPECT_EQ(object.name(), "Zoo");
    ASSERT_EQ(object.groups(), 1);
    EXPECT_EQ(keywordsOf(object.group(0)),
              QStringList({"FLAG=Yes", "FILE=list.txt", "NOFILE=No", "NEEDSFILE=text"}));

    Pvl files;
    zoo.PutAsString("FROM", "in.cub");
    std::vector<QString> cubes = {"FROM", "LOG"};
    zoo.CreatePVL(files, "files", "", "Files", cubes);
    // FROM has a value and is selected, yet is expected to be left out.
    EXPECT_EQ(keywordsOf(files.group(0)), QStringList({"LOG=zoo.log"}));

    std::vector<QString> nothing;
    zoo.CreatePVL(files, "files", "", "Empty", nothing);
    // An empty selection still appends a group, after the one already in the Pvl.
    ASSERT_EQ(files.groups(), 2);
    EXPECT_EQ(files.group(1).keywords(), 0);
  }

  TEST(TaviAmlCreatePvl, TypesCompareWithoutCase) {
    // Declared before aml, so the folder is destroyed after it.
    const TemporaryFolder folder;
    TaviAml aml(folder.writeFile(
        "a.xml", "<application name=\"a\"><groups><group name=\"G\">"
                 "<parameter name=\"N\"><type>Integer</type><default><item>4</item></default>"
                 "</parameter><parameter name=\"D\"><type>DOUBLE</type>"
                 "<default><item>0.1</item></default></parameter>"
                 "</group></groups></application>"));
    Pvl pvl;
    std::vector<QString> include = {"N", "D"};
    aml.CreatePVL(pvl, "G", "", "R", include);
    EXPECT_EQ(keywordsOf(pvl.group(0)), QStringList({"N=4", "D=0.1"}));
  }

  TEST(TaviAmlCreatePvl, Failures) {
    TaviAml zoo(ZooFile);
    Pvl pvl;
    std::vector<QString> include = {"LOWER"};
    EXPECT_EQ(failureOf([&] { zoo.CreatePVL(pvl, "Nowhere", "", "R", include); }),
              "**USER ERROR** Must provide Group Name.");
    EXPECT_EQ(failureOf([&] { zoo.CreatePVL(pvl, "Numbers", "Object", "", include); }),
              "**USER ERROR** Must provide Group Name.");
    EXPECT_EQ(failureOf([&] { zoo.CreatePVL(pvl, "Numbers", "Object", "R", include); }),
              "**USER ERROR** Parameter [LOWER] has no value.");
    // The failed calls must leave the Pvl as it was, with no half-built group or object.
    EXPECT_EQ(pvl.groups(), 0);
    EXPECT_EQ(pvl.objects(), 0);
  }
}
