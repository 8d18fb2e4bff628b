/*
 * Exercises a keyword map that ignores case in names, and the constraint lists that decide what
 * gets loaded into it. Maps are filled by hand, from other maps, from parsed text or from a tree
 * built in code, then often compared through one string of name=value pairs in iteration order.
 * That string exposes the surviving spelling, the values and the order together. The constraint
 * tests cover include, exclude and key lists, given directly or read from temporary files.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <QStringList>

#include "ErrorExpectations.h"
#include "FileName.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlFlatMap.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  Pvl parse(const char *text) {
    Pvl pvl;
    std::istringstream in(text);
    in >> pvl;
    return pvl;
  }

  // Prints the spelling stored in the keyword, not the lower-cased key it is filed under. Values
  // are joined by commas and keywords by spaces, so an empty map gives an empty string, which the
  // decision table relies on.
  QString keysOf(const PvlFlatMap &map) {
    QStringList out;
    for (PvlFlatMap::const_iterator k = map.begin(); k != map.end(); ++k) {
      out.append(k.value().name() + "=" + PvlFlatMap::keywordValues(k.value()).join(","));
    }
    return out.join(" ");
  }

  // A root object Root with its own keyword, groups Band and Mapping and
  // nested objects Band and Instrument, each with a keyword of its own name.
  PvlObject tree() {
    // Band names both a group and an object, so one filter entry can hit either kind. Each
    // container gets its keyword before it joins the root, so the tree is complete even if adding
    // takes a copy.
    PvlObject root("Root");
    root.addKeyword(PvlKeyword("RootKey", "r"));
    PvlGroup band("Band");
    band.addKeyword(PvlKeyword("BandGroupKey", "bg"));
    PvlGroup mapping("Mapping");
    mapping.addKeyword(PvlKeyword("MappingKey", "m"));
    root.addGroup(band);
    root.addGroup(mapping);
    PvlObject bandObject("Band");
    bandObject.addKeyword(PvlKeyword("BandObjectKey", "bo"));
    PvlObject instrument("Instrument");
    instrument.addKeyword(PvlKeyword("InstrumentKey", "i"));
    root.addObject(bandObject);
    root.addObject(instrument);
    return root;
  }
}

TEST(PvlFlatMap, AddingReplacesWithoutRegardToCaseAndIteratesByLowerCasedName) {
  PvlFlatMap map;
  map.add("Name", "first");
  map.add(PvlKeyword("NAME", "second"));
  map.add("alpha", "a");
  EXPECT_EQ(map.size(), 2);
  EXPECT_TRUE(map.exists("name"));
  // The second add replaced the whole keyword, spelling included, so NAME survives while the key
  // stays name.
  EXPECT_EQ(map.keyword("name").name(), QString("NAME"));
  // Sorting by stored spelling would put NAME first, since N (78) is below a (97) in ASCII.
  // Sorting by lower-cased key puts alpha first.
  EXPECT_EQ(keysOf(map), QString("alpha=a NAME=second"));
  EXPECT_EQ(map.keys(), QStringList({"alpha", "name"}));
}

TEST(PvlFlatMap, LookupsAndTheirErrors) {
  PvlFlatMap map;
  PvlKeyword key("Key", "a");
  key.addValue("b");
  map.add(key);
  // The text NULL counts as a null value, as the isNull check on this keyword shows.
  map.add("Empty", "NULL");

  EXPECT_EQ(map.get("Missing", "dflt"), QString("dflt"));
  // Key holds two values, so index 5 is out of range. With a default given, that yields the
  // default instead of an exception.
  EXPECT_EQ(map.get("key", "dflt", 5), QString("dflt"));
  EXPECT_EQ(map.get("KEY", "dflt", 1), QString("b"));
  EXPECT_EQ(map("key"), QString("a"));
  EXPECT_EQ(map.count("Missing"), 0);
  EXPECT_EQ(map.count("key"), 2);
  // A missing keyword counts as null, whereas a bad index on an existing keyword throws, as the
  // last check here shows.
  EXPECT_TRUE(map.isNull("Missing"));
  EXPECT_TRUE(map.isNull("empty"));
  EXPECT_FALSE(map.isNull("key", 1));
  EXPECT_EQ(map.allValues("Key"), QStringList({"a", "b"}));
  EXPECT_TRUE(map.allValues("Missing").isEmpty());

  // Without a default the second argument is an index, and a missing keyword is an error.
  expectError([&] { map.get("Missing", 0); }, IException::ProgrammerError,
              "Keyword Missing does not exist!");
  expectError([&] { map("Missing"); }, IException::ProgrammerError,
              "Keyword Missing does not exist!");
  // Valid indexes are 0 and 1, so 2 is the first one past the end.
  expectError([&] { map.get("Key", 2); }, IException::ProgrammerError,
              "Index 2 does not exist for keyword Key!");
  expectError([&] { map.keyword("Missing"); }, IException::ProgrammerError,
              "Keyword Missing does not exist!");
  // A negative index reaches the keyword's own range check.
  EXPECT_THROW(map.get("Key", "dflt", -1), IException);
  EXPECT_THROW(map.isNull("Key", 2), IException);
}

TEST(PvlFlatMap, AppendAddsValuesWithEmptyUnitsAndAddReplaces) {
  PvlFlatMap map;
  map.append("Key", "a");
  PvlKeyword more("KEY", "b", "meters");
  more.addValue("c", "meters");
  // Appending extends the existing keyword in place: it keeps the spelling Key and takes b and c
  // without their meters unit. An add would have taken the new spelling KEY.
  map.append(more);
  PvlKeyword stored = map.keyword("key");
  EXPECT_EQ(stored.name(), QString("Key"));
  EXPECT_EQ(PvlFlatMap::keywordValues(stored), QStringList({"a", "b", "c"}));
  EXPECT_EQ(stored.unit(1), QString(""));
  EXPECT_EQ(stored.unit(2), QString(""));

  map.add("Key", "c");
  EXPECT_EQ(map.allValues("key"), QStringList({"c"}));

  // A new keyword without values has no value 0 to start from.
  EXPECT_THROW(map.append(PvlKeyword("Bare")), IException);
  // The failed append must leave no half-made entry behind.
  EXPECT_FALSE(map.exists("bare"));

  // The result tells whether something was removed, so a second erase of the same name gives
  // false.
  EXPECT_TRUE(map.erase("KEY"));
  EXPECT_FALSE(map.erase("key"));
}

TEST(PvlFlatMap, MergingAndTheTwoMapConstructorLetTheLaterKeywordWin) {
  PvlFlatMap first;
  first.add("Shared", "1");
  first.add("OnlyFirst", "f");
  PvlFlatMap second;
  second.add("SHARED", "2");
  // The second map is loaded over the first, so SHARED=2 replaces Shared=1 in both value and
  // spelling.
  PvlFlatMap both(first, second);
  EXPECT_EQ(keysOf(both), QString("OnlyFirst=f SHARED=2"));
  PvlFlatMap copy(both);
  EXPECT_EQ(keysOf(copy), keysOf(both));
  // The count covers keywords taken from the argument, not newly created names: both already exist
  // in the copy, yet the result is 2.
  EXPECT_EQ(copy.merge(first), 2);
  EXPECT_EQ(copy("shared"), QString("1"));
}

TEST(PvlFlatMap, FlatteningAnObjectTreeLetsTheLastLoadedKeywordWin) {
  Pvl pvl = parse("Object = Root\n"
                  "  Size = 1\n"
                  "  Size = 3\n"
                  "  Group = Inner\n"
                  "    Size = 2\n"
                  "    Kind = group\n"
                  "  End_Group\n"
                  "  Object = Nested\n"
                  "    Kind = nested\n"
                  "  End_Object\n"
                  "End_Object\n"
                  "End\n");
  const PvlObject &root = pvl.findObject("Root");
  PvlFlatMap map(root);
  // Own keywords load first, then groups, then nested objects. Size goes 1, 3, 2 and Kind goes
  // group, nested, so the last of each remains.
  EXPECT_EQ(keysOf(map), QString("Kind=nested Size=2"));
  // Replaced keywords count too: two Size in the root, Size and Kind in the group and Kind in the
  // nested object make 5 loads for 2 surviving names.
  EXPECT_EQ(map.loadObject(root), 5);

  // A container alone gives its own keywords, the later repeat winning.
  PvlFlatMap own(static_cast<const PvlContainer &>(root));
  EXPECT_EQ(keysOf(own), QString("Size=3"));
}

TEST(PvlFlatMap, GroupsAndObjectsAreTakenByTheDecisionTable) {
  struct Case {
    QStringList excludes;
    QStringList includes;
    const char *loaded;
  };
  // With one list given, it governs groups and objects alike: excluding band drops both the Band
  // group and the Band object. A root that fails its test ends the walk, so including just
  // Instrument loads nothing, although that object exists below the root.
  const Case cases[] = {
    {{}, {}, "BandGroupKey=bg BandObjectKey=bo InstrumentKey=i MappingKey=m RootKey=r"},
    {{"mapping", "band"}, {}, "InstrumentKey=i RootKey=r"},
    {{}, {"Root", "Band"}, "BandGroupKey=bg BandObjectKey=bo RootKey=r"},
    // Both given: groups answer to the excludes, objects to the includes.
    {{"Mapping"}, {"Root", "Instrument"}, "BandGroupKey=bg InstrumentKey=i RootKey=r"},
    // The root object is tested too.
    {{}, {"Instrument"}, ""},
    {{"root"}, {}, ""},
  };
  for (const Case &c : cases) {
    PvlConstraints constraints;
    constraints.addExclude(c.excludes);
    constraints.addInclude(c.includes);
    PvlFlatMap map(tree(), constraints);
    // The streamed lists identify the failing row, since the rows share one assertion.
    EXPECT_EQ(keysOf(map), QString(c.loaded))
        << c.excludes.join(",").toStdString() << " / " << c.includes.join(",").toStdString();
  }

  PvlFlatMap groups;
  // The root's own name is not tested here. Root is absent from the includes, which would leave
  // the constructor with an empty map, yet the Band group loads. RootKey and the Band object stay
  // out.
  EXPECT_EQ(groups.loadGroups(tree(), PvlConstraints::withIncludes({"BAND"})), 1);
  EXPECT_EQ(keysOf(groups), QString("BandGroupKey=bg"));
  PvlFlatMap noNested(tree(), PvlConstraints::withExcludes({"Band", "Instrument"}));
  EXPECT_EQ(keysOf(noNested), QString("MappingKey=m RootKey=r"));
}

TEST(PvlFlatMap, KeyListFilesSkipCommentsAndKeepOtherLinesWhole) {
  TemporaryFolder folder;
  // The comment line is indented, so leading blanks before the # must not turn it into a key.
  QString file = folder.writeFile("keys.lis", "Name\n  # a comment\nType\n");
  PvlConstraints constraints(file);
  EXPECT_EQ(constraints.keyList(), QStringList({"Name", "Type"}));
  EXPECT_EQ(constraints.keyListSize(), 2);
  EXPECT_TRUE(constraints.isKeyInList("TYPE"));

  PvlObject object("Any");
  object.addKeyword(PvlKeyword("NAME", "n"));
  object.addKeyword(PvlKeyword("type", "t"));
  object.addKeyword(PvlKeyword("Other", "o"));
  PvlGroup group("G");
  group.addKeyword(PvlKeyword("Name", "g"));
  object.addGroup(group);
  PvlFlatMap map(object, constraints);
  // With no include or exclude list every container passes, and the key list filters single
  // keywords: Other is dropped. The group loads after the object's own keywords, so Name=g
  // replaces NAME=n.
  EXPECT_EQ(keysOf(map), QString("Name=g type=t"));

  // An empty line is an empty name; appending through a FileName reads again.
  QString spaced = folder.writeFile("spaced.lis", "A\n\n B \n");
  constraints.addKeyToList(FileName(spaced));
  // New names go after the existing ones. Blanks around B are kept, and the final newline adds no
  // further empty name.
  EXPECT_EQ(constraints.keyList(), QStringList({"Name", "Type", "A", "", " B "}));

  EXPECT_THROW(PvlConstraints(folder.filePath("missing.lis")), IException);
}

TEST(PvlFlatMap, KeyListFilesKeepALastLineWithoutItsNewline) {
  // An empty file must give an empty list, not a list with one empty name.
  const struct {
    const char *text;
    QStringList keys;
  } cases[] = {
      {"Name\nType", {"Name", "Type"}},
      {"Type", {"Type"}},
      {"Name\n # a comment", {"Name"}},
      {"Name\n", {"Name"}},
      {"", {}},
  };
  TemporaryFolder folder;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // Each round writes to the same file name, so the row is judged properly only if the earlier
    // text is replaced.
    PvlConstraints constraints(folder.writeFile("keys.lis", c.text));
    EXPECT_EQ(constraints.keyList(), c.keys);
  }
}

TEST(PvlConstraints, ListsKeepOrderAndDuplicatesAndMatchWithoutCase) {
  // Names differing in case are both stored, giving a size of 2, although either one alone would
  // match the same lookups.
  PvlConstraints constraints = PvlConstraints::withExcludes({"A", "a"});
  constraints.addInclude("Inc");
  constraints.addKeyToList(QStringList({"K1", "K2"}));
  EXPECT_EQ(constraints.excludes(), QStringList({"A", "a"}));
  EXPECT_EQ(constraints.excludeSize(), 2);
  EXPECT_EQ(constraints.includeSize(), 1);
  EXPECT_TRUE(constraints.isExcluded("a"));
  EXPECT_TRUE(constraints.isIncluded("INC"));
  // The lists are independent: A is excluded, but that does not make it included.
  EXPECT_FALSE(constraints.isIncluded("A"));
  EXPECT_TRUE(constraints.isKeyInList("k2"));
  EXPECT_EQ(PvlConstraints::withIncludes({"X"}).excludeSize(), 0);
}
