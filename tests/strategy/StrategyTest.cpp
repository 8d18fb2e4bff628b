/*
 * Checks the parts of Strategy that need no geometry: its name, type and flags as read from a PVL
 * definition, the walk over a resource list, the progress counter, the static list helpers,
 * template filling and the joining of two resources. Most tests parse a short definition,
 * construct a strategy from it and compare its answers with literal values. A small subclass
 * records what the list walk passes to the overridden apply. Lookup lists run through several
 * tests: they are searched from the front, so a resource's own keywords win over those of the
 * globals behind it.
 */
#include <gtest/gtest.h>

#include <sstream>

#include <QVariant>

#include "ErrorExpectations.h"
#include "IException.h"
#include "Pvl.h"
#include "PvlGroup.h"
#include "PvlObject.h"
#include "Resource.h"
#include "Strategy.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Takes the complete PVL text, which must contain an object called Strategy, and returns that
  // object by value so that it outlives the local Pvl.
  PvlObject definition(const char *text) {
    Pvl pvl;
    std::istringstream in(text);
    in >> pvl;
    return pvl.findObject("Strategy");
  }

  //! Records the names it was applied to and returns 2 for each.
  class Recorder : public Strategy {
    public:
      Recorder(const PvlObject &def, const ResourceList &globals) : Strategy(def, globals) {}
      using Strategy::apply;
      // Overriding this overload would hide the base class's apply for whole lists; the using
      // declaration above keeps it callable on a Recorder. The base class's list walk calls this
      // method for the resources it visits.
      int apply(SharedResource &resource, const ResourceList &globals) override {
        seen.append(resource->name());
        lastGlobals = globals.size();
        return 2;
      }
      QStringList seen;
      // Starts at -1 so that "never applied" differs from "applied with no globals", which would
      // store 0.
      int lastGlobals = -1;
  };

  // R1 and R3 are discarded, which leaves R0, R2 and R4: three active, two discarded.
  ResourceList fiveWithTwoDiscarded() {
    ResourceList list;
    for (const char *name : {"R0", "R1", "R2", "R3", "R4"}) {
      list.append(SharedResource(new Resource(name)));
    }
    list[1]->discard();
    list[3]->discard();
    return list;
  }
}

TEST(Strategy, DefaultConstructorsCountOnly) {
  Strategy plain;
  EXPECT_EQ(plain.name(), QString("Strategy"));
  EXPECT_EQ(plain.type(), QString("Counter"));
  EXPECT_EQ(plain.getDefinition().name(), QString("Strategy"));
  EXPECT_FALSE(plain.isApplyToDiscarded());
  EXPECT_FALSE(plain.isDebug());
  EXPECT_FALSE(plain.doShowProgress());

  Strategy named("Finder", "Matcher");
  // The definition of a strategy made without PVL takes the given name too.
  EXPECT_EQ(named.getDefinition().name(), QString("Finder"));
  EXPECT_EQ(named.description(),
            QString("Strategy::Finder is running a Matcher algorithm."));
  named.setName("Other");
  named.setType("Kind");
  EXPECT_EQ(named.description(), QString("Strategy::Other is running a Kind algorithm."));
  named.setApplyToDiscarded();
  EXPECT_TRUE(named.isApplyToDiscarded());
  named.setDoNotApplyToDiscarded();
  EXPECT_FALSE(named.isApplyToDiscarded());

  ResourceList list = fiveWithTwoDiscarded();
  // The base class's own apply does no work beyond counting one per resource, so three active
  // resources give 3.
  EXPECT_EQ(named.apply(list), 3);
  EXPECT_EQ(named.totalProcessed(), 3);
  // Not a plain getter: it counts one more and returns the new number, so 3 becomes 4.
  // totalProcessed() reads the number without changing it and therefore has to be checked first.
  EXPECT_EQ(named.processed(), 4);
  named.resetProcessed();
  EXPECT_EQ(named.totalProcessed(), 0);
}

TEST(Strategy, NameAndTypeAreFoundInGroupsButNotInNestedObjects) {
  // Name, Type and Debug stand in a group inside the object and are found all the same, while
  // Description stands at the object's own level.
  Strategy grouped(definition("Object = Strategy\n"
                              "  Description = \"Finds things\"\n"
                              "  Group = Setup\n"
                              "    Name = Finder\n"
                              "    Type = Matcher\n"
                              "    Debug = yes\n"
                              "  End_Group\n"
                              "End_Object\nEnd\n"),
                   ResourceList());
  EXPECT_EQ(grouped.name(), QString("Finder"));
  EXPECT_EQ(grouped.type(), QString("Matcher"));
  EXPECT_TRUE(grouped.isDebug());
  EXPECT_EQ(grouped.description(), QString("Finds things"));

  // Name exists, but inside a nested object, which the search does not enter. Construction
  // therefore fails as if the keyword were absent.
  const char *nested = "Object = Strategy\n"
                       "  Type = Matcher\n"
                       "  Object = Inner\n"
                       "    Name = Finder\n"
                       "  End_Object\n"
                       "End_Object\nEnd\n";
  // The constructor itself throws; a strategy without a name or type does not come into being.
  expectError([&] { Strategy(definition(nested), ResourceList()); },
              IException::ProgrammerError, "Keyword Name does not exist!");
  expectError([&] { Strategy(definition("Object = Strategy\n Name = N\nEnd_Object\nEnd\n"),
                             ResourceList()); },
              IException::ProgrammerError, "Keyword Type does not exist!");
  // A flag that cannot be read as a boolean is an error at construction, not a silent false.
  EXPECT_THROW(Strategy(definition("Object = Strategy\n Name = N\n Type = T\n"
                                   " ApplyToDiscarded = maybe\nEnd_Object\nEnd\n"),
                        ResourceList()),
               IException);

  // A Description inside a group is not the strategy's own.
  Strategy described(definition("Object = Strategy\n Name = Finder\n Type = Matcher\n"
                                " Group = G\n  Description = hidden\n End_Group\n"
                                "End_Object\nEnd\n"),
                     ResourceList());
  // Unlike Name and Type, a Description in a group is passed over, so the text built from name and
  // type is returned.
  EXPECT_EQ(described.description(),
            QString("Strategy::Finder is running a Matcher algorithm."));
}

TEST(Strategy, ListWalksSkipDiscardedResourcesUnlessTold) {
  ResourceList globals;
  globals.append(SharedResource(new Resource("Global")));
  for (bool toDiscarded : {false, true}) {
    // The two spellings, True and false, also show that the flag is read without regard to case.
    QString text = QString("Object = Strategy\n Name = Walk\n Type = Recorder\n"
                           " ApplyToDiscarded = %1\n ShowProgress = true\n"
                           "End_Object\nEnd\n").arg(toDiscarded ? "True" : "false");
    // The byte array is a temporary that lives until the end of this full expression, so the
    // pointer from constData() holds while definition reads it.
    Recorder recorder(definition(text.toLatin1().constData()), globals);
    EXPECT_TRUE(recorder.doShowProgress());
    ResourceList list = fiveWithTwoDiscarded();
    int total = recorder.apply(list);
    if (toDiscarded) {
      EXPECT_EQ(recorder.seen, QStringList({"R0", "R1", "R2", "R3", "R4"}));
      // The walk returns the sum of what apply returned, at 2 per resource: 5 visits give 10 and 3
      // give 6. The processed count below goes by resources instead.
      EXPECT_EQ(total, 10);
      EXPECT_EQ(recorder.totalProcessed(), 5);
    }
    else {
      EXPECT_EQ(recorder.seen, QStringList({"R0", "R2", "R4"}));
      EXPECT_EQ(total, 6);
      EXPECT_EQ(recorder.totalProcessed(), 3);
    }
    // The one global given to the constructor reaches apply, although the call on the list did not
    // mention any.
    EXPECT_EQ(recorder.lastGlobals, 1);
  }
}

TEST(Strategy, ProgressIsMadeOnceShowProgressIsTrue) {
  Strategy quiet(definition("Object = Strategy\n Name = N\n Type = T\nEnd_Object\nEnd\n"),
                 ResourceList());
  EXPECT_FALSE(quiet.doShowProgress());
  // Without ShowProgress the call makes no progress display and returns false, which is not an
  // error.
  EXPECT_FALSE(quiet.initProgress(4, "text"));
  EXPECT_THROW(Strategy(definition("Object = Strategy\n Name = N\n Type = T\n"
                                   " ShowProgress = sometimes\nEnd_Object\nEnd\n"),
                        ResourceList()),
               IException);

  // The number 1 is accepted as true for the flag.
  Strategy shown(definition("Object = Strategy\n Name = N\n Type = T\n ShowProgress = 1\n"
                            "End_Object\nEnd\n"),
                 ResourceList());
  EXPECT_TRUE(shown.doShowProgress());
  EXPECT_TRUE(shown.initProgress(3, ""));
  // The first count after initProgress is 1, so counting starts from zero there.
  EXPECT_EQ(shown.processed(), 1);
  // Zero steps and a repeated call are both accepted. The call also clears the count of 1 made
  // just above, as the next check shows.
  EXPECT_TRUE(shown.initProgress(0, "Other"));
  EXPECT_EQ(shown.totalProcessed(), 0);
}

TEST(Strategy, ListServicesShareOrCopyResources) {
  ResourceList list = fiveWithTwoDiscarded();
  QVariant v(1);
  // The asset goes to R1, a discarded resource, so the checks below can follow state and asset on
  // the same element.
  list[1]->addAsset("Data", v);
  EXPECT_EQ(Strategy::countActive(list), 3);
  EXPECT_EQ(Strategy::countDiscarded(list), 2);
  ResourceList active = Strategy::activeList(list);
  ASSERT_EQ(active.size(), 3);
  // The active list holds the same objects, not copies: its second entry is R2, the third of the
  // source list. Changing one through either list changes both.
  EXPECT_EQ(active[1].data(), list[2].data());

  ResourceList copies = Strategy::copyList(list);
  // A copy keeps the discarded state and the assets. Its keywords are its own, so the Gain added
  // to the copy does not appear in the original.
  EXPECT_TRUE(copies[1]->isDiscarded());
  EXPECT_TRUE(copies[1]->hasAsset("data"));
  copies[0]->add("Gain", "1");
  EXPECT_FALSE(list[0]->exists("gain"));

  // Clones come out active whatever the source's state, so all 5 count. The second argument
  // decides whether assets are carried over.
  ResourceList clones = Strategy::cloneList(list, false);
  EXPECT_EQ(Strategy::countActive(clones), 5);
  EXPECT_FALSE(clones[1]->hasAsset("data"));
  EXPECT_EQ(clones[1]->name(), QString("R1"));
  EXPECT_TRUE(Strategy::cloneList(list, true)[1]->hasAsset("data"));

  // Changes the resources themselves through the shared pointers, so other lists holding them see
  // the new state too.
  Strategy::deactivateList(list);
  EXPECT_EQ(Strategy::countActive(list), 0);
  Strategy::activateList(list);
  EXPECT_EQ(Strategy::countDiscarded(list), 0);

  ResourceList globals;
  globals.append(SharedResource(new Resource("G")));
  Strategy strategy(definition("Object = Strategy\n Name = N\n Type = T\nEnd_Object\nEnd\n"),
                    globals);
  // The resource comes first and the defaults follow. Searches take the first holder of a keyword,
  // so this order is what lets a resource override a global.
  ResourceList lookup = Strategy::getGlobals(list[0], strategy.getGlobalDefaults());
  ASSERT_EQ(lookup.size(), 2);
  EXPECT_EQ(lookup[0].data(), list[0].data());
  EXPECT_EQ(lookup[1].data(), globals[0].data());

  PvlObject tree("Top");
  tree.addObject(PvlObject("A"));
  tree.addGroup(PvlGroup("G"));
  tree.addObject(PvlObject("B"));
  // Names of the directly contained objects in their order; the group between them is left out.
  EXPECT_EQ(Strategy::getObjectList(tree), QStringList({"A", "B"}));
}

TEST(Strategy, TemplatesAreFilledFromTheFirstResourceHoldingTheKeyword) {
  struct Case {
    const char *keywords;
    const char *defValue;
    const char *expected;
  };
  // KArgs names the keywords whose values fill %1, %2 and so on, and a missing one is filled with
  // the default: x-z where Missing stands for %2. KKeyword gives the result itself when there is
  // no K, and otherwise serves as %1 of the template, as in <y>.
  const Case cases[] = {
    {" K = %1-%2\n KArgs = (A, B)\n", "z", "x-y"},
    {" K = %1-%2\n KArgs = (A, Missing)\n", "z", "x-z"},
    {" KKeyword = A\n", "z", "x"},
    {" KKeyword = Missing\n", "z", "z"},
    {" K = \"<%1>\"\n KKeyword = B\n", "z", "<y>"},
    {"", "z", "z"},
    {" K = %1%1\n KArgs = A\n", "", "xx"},
    // A token past the arguments stays.
    {" K = %1%3\n KArgs = A\n", "", "x%3"},
  };
  ResourceList lookup;
  SharedResource own(new Resource("Own"));
  own->add("A", "x");
  SharedResource global(new Resource("Global"));
  global->add("B", "y");
  // A is held by both resources. Getting x and never this text shows that the search stops at the
  // first holder.
  global->add("A", "not this");
  lookup << own << global;
  for (const Case &c : cases) {
    // One arg call replaces its marker once and does not look at the inserted text again, so the
    // %1 and %2 inside the keywords survive. A second arg call on this string would consume them.
    QString text = QString("Object = Strategy\n Name = N\n Type = T\n%1End_Object\nEnd\n")
                       .arg(c.keywords);
    Strategy strategy(definition(text.toLatin1().constData()), ResourceList());
    EXPECT_EQ(strategy.translateKeywordArgs("K", lookup, c.defValue), QString(c.expected))
        << c.keywords;
  }
}

TEST(Strategy, TokensAreReplacedFromTheHighestNumberDown) {
  Strategy strategy;
  SharedResource r(new Resource("R"));
  QStringList args;
  // Twelve arguments bring in tokens of two digits. Since %12 begins with %1, the order of
  // replacement matters.
  for (int i = 1; i <= 12; i++) {
    r->add(QString("A%1").arg(i), QString("v%1").arg(i));
    args.append(QString("A%1").arg(i));
  }
  ResourceList lookup;
  lookup << r;
  EXPECT_EQ(strategy.processArgs("%12|%10|%1|%2", args, lookup, ""),
            QString("v12|v10|v1|v2"));
  // Inserted text takes part in the later, lower-numbered replacements.
  SharedResource tricky(new Resource("T"));
  tricky->add("First", "one");
  tricky->add("Second", "%1");
  ResourceList trickyLookup;
  trickyLookup << tricky;
  // First %2 becomes the value of Second, which is the text %1, and the later step for %1 turns
  // that into one. In the opposite order the result would stay %1.
  EXPECT_EQ(strategy.processArgs("%2", {"First", "Second"}, trickyLookup, ""), QString("one"));

  // Discarded resources are searched too, and a NULL value is still taken.
  SharedResource discarded(new Resource("D"));
  discarded->add("Gain", "NULL");
  discarded->discard();
  ResourceList withDiscarded;
  withDiscarded << discarded << r;
  // The holder of Gain is discarded and its value is NULL, yet both are accepted. Index 1 lies
  // past the single value, so the default comes back.
  EXPECT_EQ(strategy.findReplacement("gain", withDiscarded, 0, "dflt"), QString("NULL"));
  EXPECT_EQ(strategy.findReplacement("gain", withDiscarded, 1, "dflt"), QString("dflt"));

  // Case is ignored and all occurrences are replaced, here both halves of the text.
  EXPECT_EQ(strategy.scanAndReplace("AbcABC", "abc", "x"), QString("xx"));
  // With the separator given as a single colon, the empty part between the two colons is kept; the
  // default separator splits the same text into two.
  EXPECT_EQ(strategy.qualifiers("a::b", ":"), QStringList({"a", "", "b"}));
  EXPECT_EQ(strategy.qualifiers("a::b"), QStringList({"a", "b"}));
}

TEST(Strategy, CompositesJoinKeywordsUnderSuffixes) {
  SharedResource left(new Resource("Left"));
  left->add("Gain", "1");
  SharedResource right(new Resource("Right"));
  right->add("Gain", "2");
  right->add("Offset", "3");

  struct Case {
    const char *keywords;
    const char *expected;
  };
  // Without PropagateKeywords all keywords of both resources are taken over with the suffix of
  // their side, the Identity of each included. With a list, just the named ones are taken, and a
  // name that neither side holds is skipped. Offset exists on the right side alone and so appears
  // as OffsetB. The unsuffixed Identity belongs to the new resource.
  const Case cases[] = {
    {"", "GainA=1 GainB=2 Identity=Left_Right IdentityA=Left IdentityB=Right OffsetB=3"},
    {" PropagateKeywords = Gain\n", "GainA=1 GainB=2 Identity=Left_Right"},
    {" PropagateKeywords = (Offset, Missing)\n", "Identity=Left_Right OffsetB=3"},
  };
  for (const Case &c : cases) {
    QString text = QString("Object = Strategy\n Name = N\n Type = T\n%1End_Object\nEnd\n")
                       .arg(c.keywords);
    Strategy strategy(definition(text.toLatin1().constData()), ResourceList());
    SharedResource joined = strategy.composite(left, right, qMakePair(QString("A"), QString("B")));
    EXPECT_EQ(joined->name(), QString("Left_Right"));
    QStringList got;
    for (const PvlKeyword &k : joined->keys()) got.append(k.name() + "=" + k[0]);
    EXPECT_EQ(got.join(" "), QString(c.expected)) << c.keywords;
    EXPECT_TRUE(joined->isActive());
  }
  // Gain and the Identity that comes with construction: joining has added nothing to the source.
  EXPECT_EQ(left->keys().size(), 2);

  // With an empty first suffix the first resource's Identity replaces the new one's.
  Strategy strategy;
  // The empty suffix leaves the left Identity under its plain name, where it overwrites
  // Left_Right. The resource's name is not affected, so name and Identity differ afterwards.
  SharedResource unsuffixed = strategy.composite(left, right, qMakePair(QString(""), QString("B")));
  EXPECT_EQ(unsuffixed->name(), QString("Left_Right"));
  EXPECT_EQ(unsuffixed->value("Identity"), QString("Left"));
}

TEST(Strategy, PropagatedKeywordsAndListAssets) {
  Strategy strategy(definition("Object = Strategy\n Name = N\n Type = T\n"
                               " PropagateKeywords = (Gain, Missing)\nEnd_Object\nEnd\n"),
                    ResourceList());
  SharedResource source(new Resource("S"));
  source->add("Gain", "5");
  source->add("Other", "o");
  SharedResource target(new Resource("T"));
  // The target's value is replaced although its keyword is spelled in capitals, because names are
  // compared without case.
  target->add("GAIN", "1");
  strategy.propagateKeys(source, target);
  EXPECT_EQ(target->value("gain"), QString("5"));
  EXPECT_FALSE(target->exists("other"));
  // A listed keyword that the source lacks is not created in the target, not even empty.
  EXPECT_FALSE(target->exists("missing"));

  // A strategy whose definition names no keywords to propagate copies none. The one keyword
  // counted below is the Identity the target was created with.
  Strategy none;
  SharedResource untouched(new Resource("U"));
  none.propagateKeys(source, untouched);
  EXPECT_EQ(untouched->keys().size(), 1);

  ResourceList stored;
  stored << source;
  QVariant asList = QVariant::fromValue(stored);
  QVariant asText(QString("text"));
  target->addAsset("List", asList);
  target->addAsset("Text", asText);
  ResourceList back = strategy.assetResourceList(target, "LIST");
  ASSERT_EQ(back.size(), 1);
  // The list stored in the asset holds shared pointers, so the very same source object comes back,
  // not a copy.
  EXPECT_EQ(back[0].data(), source.data());
  // An asset of another type gives an empty list, just like a missing one; a caller cannot tell
  // the two apart by the result.
  EXPECT_TRUE(strategy.assetResourceList(target, "text").isEmpty());
  EXPECT_TRUE(strategy.assetResourceList(target, "missing").isEmpty());
}
