/*
 * Runs translation tables, which map keywords of an input label to keywords of an output label,
 * first alone and then through a manager that holds a label. The table answers lookups by group
 * name, while the manager finds the input value, translates it and, with Auto, places the result
 * in an output label. Most tests compare whole error messages, so a change of wording breaks them.
 * The table and the input label are shared as constant text and parsed anew by each test.
 */
#include <sstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "FailureText.h"
#include "PvlTestLabels.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "Pvl.h"
#include "PvlTranslationManager.h"
#include "PvlTranslationTable.h"

using namespace Tavi;
using PvlTestLabels::labelOf;
using Tavi::Testing::failureOf;

namespace {
  // Target is automatic and has a default, Filter is automatic but optional, and Angles has no
  // Auto, so it is translated only on request. In each Translation the output value comes first
  // and the input value second.
  const std::string table =
      "Group = Target\n"
      "  Auto\n"
      "  InputKey = TargetName\n"
      "  InputPosition = (TaviCube, Instrument)\n"
      "  InputPosition = Archive\n"
      "  InputDefault = Sky\n"
      "  OutputName = Target_Name\n"
      "  OutputPosition = (Object, TaviCube, Group, Instrument, Object, Never)\n"
      "  Translation = (MARS, Mars)\n"
      "  Translation = (*, *)\n"
      "EndGroup\n"
      "Group = Filter\n"
      "  Auto\n"
      "  Optional\n"
      "  InputKey = FilterName\n"
      "  OutputName = Filter\n"
      "  OutputPosition = (Group, BandBin)\n"
      "  Translation = (Red, R)\n"
      "EndGroup\n"
      "Group = Angles\n"
      "  InputKey = Angles\n"
      "  OutputName = Angles\n"
      "  Translation = (*, *)\n"
      "EndGroup\n";


  // Keyword names are checked with their case, so "inputkey" is refused. Auto must have no value
  // and Translation must have two.
  TEST(PvlTranslation, TableChecksOnlyStreamText) {
    const struct {
      std::string text;
      QString error;
    } cases[] = {
      {"Group = G\n  inputkey = A\nEndGroup\n",
       "**USER ERROR** Keyword [inputkey] is not a valid keyword. Error in file []."},
      {"Group = G\n  InputKey = A\n  Auto = 1\nEndGroup\n",
       "**USER ERROR** Keyword [Auto] does not have the correct number of elements. Error in "
       "file []."},
      {"Group = G\n  InputKey = A\n  InputDefault\nEndGroup\n",
       "**USER ERROR** Keyword [InputDefault] is not a valid keyword. Error in file []."},
      {"Group = G\n  Translation = (a, b, c)\n  InputKey = A\nEndGroup\n",
       "**USER ERROR** Keyword [Translation] does not have the correct number of elements. Error "
       "in file []."},
      {"Group = G\n  OutputName = A\nEndGroup\n",
       "**USER ERROR** Unable to find InputKey for group [G] in file []."},
      {table, "no failure"},
    };
    for (const auto &c : cases) {
      std::stringstream stream(c.text);
      // A new table for each case, because groups that were added stay and would fail the check
      // again in the next case.
      PvlTranslationTable translations;
      EXPECT_EQ(failureOf([&] { translations.AddTable(stream); }), c.error) << c.text;
    }

    // The constructor takes a stream without the check, so the same faults that AddTable refuses
    // pass here. IsAuto goes by the presence of Auto and ignores its value.
    std::stringstream unchecked("Group = G\n  inputkey = A\n  Auto = 1\nEndGroup\n");
    PvlTranslationTable fromStream(unchecked);
    EXPECT_TRUE(fromStream.IsAuto("G"));

    Testing::TemporaryFolder folder;
    QString file = folder.writeFile("t.trn", "Group = G\n  InputKey = A\n  Auto = 1\nEndGroup\n");
    PvlTranslationTable fromFile{FileName(file)};
    EXPECT_TRUE(fromFile.IsAuto("G"));
    std::stringstream later("Group = H\n  InputKey = B\nEndGroup\n");
    // The added text is valid in itself. The check runs over everything the table holds, so it now
    // meets the fault from the file, and the message names that file.
    EXPECT_EQ(failureOf([&] { fromFile.AddTable(later); }),
              "**USER ERROR** Keyword [Auto] does not have the correct number of elements. Error "
              "in file [" + file + "].");
  }


  TEST(PvlTranslation, TableLookups) {
    // The second Target group at the end shows that the first group of a name wins:
    // InputKeywordName still gives TargetName.
    std::stringstream stream(table +
                             "Group = Order\n  InputKey = K\n  Translation = (A, x)\n"
                             "  Translation = (B, *)\n  Translation = (C, y)\nEndGroup\n"
                             "Group = Star\n  InputKey = K\n  Translation = (*, x)\n"
                             "  InputPosition = \"A,B\"\nEndGroup\n"
                             "Group = Target\n  InputKey = Shadowed\nEndGroup\n");
    PvlTranslationTable translations;
    translations.AddTable(stream);

    EXPECT_EQ(translations.Translate("Order", "x"), "A");
    // Pairs are tried in order and the first match wins. The pair (B, *) stands before (C, y), so
    // "y" gives B and never reaches C.
    EXPECT_EQ(translations.Translate("Order", "y"), "B");
    // Input values are compared with their case: "X" is not "x", so it passes the first pair and
    // falls to the wildcard.
    EXPECT_EQ(translations.Translate("Order", "X"), "B");
    // A star on the output side stands for the input value only if the input side is a star too.
    // Here "x" matched literally, so the star is returned as it is; with (*, *) Venus comes back
    // as Venus.
    EXPECT_EQ(translations.Translate("Star", "x"), "*");
    EXPECT_EQ(translations.Translate("Target", "Mars"), "MARS");
    EXPECT_EQ(translations.Translate("Target", "Venus"), "Venus");
    // Without a value the InputDefault is used, and group names match in any case.
    EXPECT_EQ(translations.Translate("target"), "Sky");
    EXPECT_EQ(translations.InputKeywordName("TARGET"), "TargetName");
    EXPECT_EQ(translations.InputDefault("Target"), "Sky");
    // A missing OutputName gives an empty string, whereas a missing OutputPosition throws, as the
    // failures below show.
    EXPECT_EQ(translations.OutputName("Order"), "");
    EXPECT_FALSE(translations.IsOptional("Target"));
    EXPECT_TRUE(translations.IsOptional("Filter"));
    EXPECT_EQ(translations.OutputPosition("Filter")[1], "BandBin");

    EXPECT_EQ(translations.InputGroup("Target", 1)[0], "Archive");
    // An index past the last InputPosition gives a keyword without a name, not an error, so a
    // caller can count up until the name is empty.
    EXPECT_EQ(translations.InputGroup("Target", 2).name(), "");
    // A group without InputPosition is looked up in the root of the label, as its only position.
    EXPECT_EQ(translations.InputGroup("Order", 0)[0], "ROOT");
    EXPECT_EQ(translations.InputGroup("Order", 1).name(), "");

    const struct {
      QString error;
      std::function<void()> action;
    } failures[] = {
      {"**PROGRAMMER ERROR** Unable to find translation group [None] in file [].",
       [&] { translations.OutputName("None"); }},
      {"**PROGRAMMER ERROR** Keyword [InputPosition] cannot have a comma [,] in  the value [A,B].",
       [&] { translations.InputGroup("Star", 0); }},
      {"**PROGRAMMER ERROR** No value or default value to translate for translation group "
       "[Order] in file [].",
       [&] { translations.Translate("Order", ""); }},
      {"**PROGRAMMER ERROR** Unable to find a translation value for [Filter, G] in file [].",
       [&] { translations.Translate("Filter", "G"); }},
      {"**PROGRAMMER ERROR** Unable to find translation keyword [OutputPostion] in [Order] in "
       "file [].",
       [&] { translations.OutputPosition("Order"); }},
    };
    // The actions hold the table by reference and run only here, each against the same loaded
    // table.
    for (const auto &f : failures) {
      EXPECT_EQ(failureOf(f.action), f.error);
    }
  }


  // The Instrument group exists but lacks TargetName, so the search must go on to the second
  // position, Archive. FilterName is in Archive too, but Filter names no position and is looked
  // for in the root only.
  const std::string input =
      "Object = TaviCube\n"
      "  Group = Instrument\n"
      "    Other = 1\n"
      "  EndGroup\n"
      "EndObject\n"
      "Group = Archive\n"
      "  TargetName = Mars\n"
      "  FilterName = Blue\n"
      "EndGroup\n"
      "Angles = (10 <DEGREES>, 20 <DEGREES>)\n";


  TEST(PvlTranslation, ManagerFindsAndTranslates) {
    Pvl label = labelOf(input);
    std::stringstream stream(table);
    PvlTranslationManager manager(label, stream);

    EXPECT_TRUE(manager.InputHasKeyword("Target"));
    EXPECT_EQ(manager.Translate("Target"), "MARS");
    EXPECT_EQ(manager.InputKeyword("Target").name(), "TargetName");
    // DoTranslation translates each value of the input keyword and keeps its unit, under the
    // output name.
    PvlKeyword angles = manager.DoTranslation("Angles");
    EXPECT_EQ(angles.name(), "Angles");
    ASSERT_EQ(angles.size(), 2);
    EXPECT_EQ(angles[1], "20");
    EXPECT_EQ(angles.unit(1), "DEGREES");
    EXPECT_FALSE(manager.InputHasKeyword("Filter"));
    EXPECT_EQ(failureOf([&] { manager.InputKeyword("Filter"); }),
              "**PROGRAMMER ERROR** Unable to find input keyword [FilterName] for output name "
              "[Filter] in file [].");
    EXPECT_EQ(failureOf([&] { manager.Translate("Angles", 2); }),
              "**PROGRAMMER ERROR** Array subscript [2] is out of array bounds.");

    Pvl output;
    manager.Auto(output);
    // The second run finds the object and group already there and adds to them, so Target_Name is
    // in the group twice.
    manager.Auto(output);
    const PvlGroup &instrument = output.findObject("TaviCube").findGroup("Instrument");
    EXPECT_EQ(instrument.keywords(), 2);
    EXPECT_EQ(instrument[0].name(), "Target_Name");
    EXPECT_EQ(instrument[0][0], "MARS");
    // Entries of OutputPosition after the group are ignored: an object cannot be nested in a
    // group.
    EXPECT_FALSE(output.findObject("TaviCube").hasObject("Never"));
    EXPECT_TRUE(output.hasGroup("BandBin"));
    // Filter has no input and is optional, so no keyword is written, but its output group is
    // created all the same.
    EXPECT_EQ(output.findGroup("BandBin").keywords(), 0);

    Pvl moved = labelOf("Group = Archive\n  TargetName = \"\"\nEndGroup\n"
                        "Group = Archive2\nEndGroup\nFilterName = Red\n");
    manager.SetInputLabel(moved);
    // The keyword is found but its value is empty, which counts as no value and leads to the
    // default.
    EXPECT_EQ(manager.Translate("Target"), "Sky");
    // FilterName is now in the root and is found. "Red" is the output side of the pair (Red, R),
    // though, and only "R" would match.
    EXPECT_EQ(failureOf([&] { manager.Translate("Filter"); }),
              "**PROGRAMMER ERROR** Unable to find a translation value for [Filter, Red] in file [].");
  }


  TEST(PvlTranslation, ManagerFromAFileAlone) {
    Testing::TemporaryFolder folder;
    QString file = folder.writeFile("t.trn", QByteArray::fromStdString(table) +
                                    "Group = Missing\n  InputKey = K\n"
                                    "  InputPosition = (Nowhere, Deep)\nEndGroup\n");
    // Without a label no input is found, so Translate falls back to the default.
    PvlTranslationManager manager(file);
    EXPECT_FALSE(manager.InputHasKeyword("Target"));
    EXPECT_EQ(manager.Translate("Target"), "Sky");
    // The position itself does not exist, so the message names the group path; where the position
    // exists and the keyword is missing, it names the keyword.
    EXPECT_EQ(failureOf([&] { manager.InputKeyword("Missing"); }),
              "**PROGRAMMER ERROR** Unable to find input group [Nowhere,Deep] for output name "
              "[Missing] in file [" + file + "].");

    Pvl output;
    // Missing would fail, but it has no Auto and is passed over.
    manager.Auto(output);
    EXPECT_EQ(output.findObject("TaviCube").findGroup("Instrument")["Target_Name"][0], "Sky");
    EXPECT_EQ(output.findGroup("BandBin").keywords(), 0);
    output = Pvl();
    PvlTranslationManager copy(manager);
    Pvl label = labelOf(input);
    copy.SetInputLabel(label);
    EXPECT_EQ(copy.Translate("Target"), "MARS");
    // The label was set on the copy only, so the original still has no input and gives the
    // default.
    EXPECT_EQ(manager.Translate("Target"), "Sky");
  }


  TEST(PvlTranslation, FailingAutoGroupStopsAuto) {
    std::stringstream stream("Group = First\n  Auto\n  InputKey = A\n  InputDefault = 1\n"
                             "  OutputName = A\n  OutputPosition = (Group, Out)\n"
                             "  Translation = (*, *)\nEndGroup\n"
                             "Group = Second\n  Auto\n  InputKey = B\n  InputDefault = 2\n"
                             "  Translation = (*, *)\nEndGroup\n");
    Pvl label;
    PvlTranslationManager manager(label, stream);
    Pvl output;
    EXPECT_EQ(failureOf([&] { manager.Auto(output); }),
              "**PROGRAMMER ERROR** Unable to find translation keyword [OutputPostion] in "
              "[Second] in file [].");
    // Groups are handled in table order and nothing is rolled back: what First wrote stays in the
    // output after Second has thrown.
    EXPECT_EQ(output.findGroup("Out")["A"][0], "1");
  }
}
