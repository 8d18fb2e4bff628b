/*
 * Checks how keyword containers look up, add, replace, delete and report, mostly through PvlGroup.
 * The tests build their own containers and share no state, so they can run in any order. Contents
 * are flattened to one string by names(), which makes order and spelling part of what is compared,
 * and errors are compared by their full text through failureOf.
 */
#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"

#include "IException.h"
#include "PvlContainer.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;
using Tavi::Testing::failureOf;

namespace {
  // Only the first value is shown, and a keyword without values appears as its bare name, so that
  // [0] is not asked of an empty keyword.
  QString names(const PvlContainer &container) {
    QString text;
    for (auto it = container.begin(); it != container.end(); ++it) {
      text += (text.isEmpty() ? "" : ",") + it->name() + (it->size() ? "=" + (*it)[0] : "");
    }
    return text;
  }


  TEST(PvlContainer, LooseLookupAnswersWithTheFirstMatch) {
    PvlGroup group("G");
    group += PvlKeyword("StartTime", "1");
    group += PvlKeyword("START_TIME", "2");
    // These spellings differ in case, underscores and outer blanks, and they match both keywords;
    // getting "1" shows that position decides, not the closer spelling.
    for (const char *wanted : {"Start_Time", "startTime", "STARTTIME", "  StartTime  "}) {
      EXPECT_EQ(group.findKeyword(wanted)[0], "1") << wanted;
    }
    EXPECT_EQ(failureOf([&] { group.hasKeyword("Start Time"); }),
              "**USER ERROR** [Start Time] is invalid. Keyword name cannot contain whitespace.");
    EXPECT_EQ(failureOf([&] { group.findKeyword("Missing"); }),
              "**ERROR** PVL Keyword [Missing] does not exist in [Group = G].");
    // The range starts behind StartTime, so the same name now finds the second keyword.
    EXPECT_EQ(group.findKeyword("start_time", group.begin() + 1, group.end())->operator[](0), "2");
    EXPECT_EQ(group.findKeyword("Missing", group.begin(), group.end()), group.end());
  }


  TEST(PvlContainer, AddingInBothModes) {
    PvlGroup group("G");
    group.addKeyword(PvlKeyword("A", "1"), PvlContainer::Replace);
    group.addKeyword(PvlKeyword("B", "1"));
    group.addKeyword(PvlKeyword("A", "2"));
    // "a_" matches "A" loosely. Replace takes over the first match in its place, name included,
    // and leaves the later A=2 alone.
    group.addKeyword(PvlKeyword("a_", "3"), PvlContainer::Replace);
    EXPECT_EQ(names(group), "a_=3,B=1,A=2");
    group.addKeyword(PvlKeyword("First", "0"), group.begin());
    EXPECT_EQ(names(group), "First=0,a_=3,B=1,A=2");
  }


  TEST(PvlContainer, DeletingAndCleaning) {
    PvlGroup group("G");
    for (const char *name : {"Alpha", "Beta", "alpha_", "Alpha", "Gamma", "ALPHA"}) {
      group += PvlKeyword(name, name);
    }
    // The deletion works on a copy, because the cleaning below needs all six keywords.
    PvlGroup deleted(group);
    deleted.deleteKeyword("ALPHA");
    EXPECT_EQ(names(deleted), "Beta=Beta,alpha_=alpha_,Alpha=Alpha,Gamma=Gamma,ALPHA=ALPHA");

    // Duplicates go by loose name: alpha_ and ALPHA fall to the first Alpha although their values
    // are spelled differently. The result tells whether anything was removed.
    EXPECT_TRUE(group.cleanDuplicateKeywords());
    EXPECT_EQ(names(group), "Alpha=Alpha,Beta=Beta,Gamma=Gamma");
    EXPECT_FALSE(group.cleanDuplicateKeywords());
    EXPECT_EQ(names(group), "Alpha=Alpha,Beta=Beta,Gamma=Gamma");

    // Three keywords remain, so these are the nearest indices outside 0 to 2.
    for (int index : {-1, 3}) {
      EXPECT_EQ(failureOf([&] { group[index]; }),
                "**PROGRAMMER ERROR** Array subscript [" + QString::number(index) +
                "] is out of array bounds.");
      EXPECT_EQ(failureOf([&] { group.deleteKeyword(index); }),
                "**ERROR** The specified index is out of bounds in PVL [Group = G].");
    }
    group.deleteKeyword(1);
    EXPECT_EQ(names(group), "Alpha=Alpha,Gamma=Gamma");
    EXPECT_EQ(failureOf([&] { group.deleteKeyword("Beta"); }),
              "**ERROR** PVL Keyword [Beta] does not exist in [Group = G].");
  }


  TEST(PvlContainer, FileNameAndNamelessContainers) {
    PvlContainer container("Object");
    EXPECT_EQ(failureOf([&] { container.name(); }),
              "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds.");
    // The message for a missing keyword quotes the container's name, so without a name the lookup
    // fails on that instead.
    EXPECT_EQ(failureOf([&] { container.findKeyword("X"); }),
              "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds.");
    container.setName("Cube");
    container.setFileName("/data/a.lbl");
    EXPECT_EQ(failureOf([&] { container.findKeyword("X"); }),
              "**ERROR** PVL Keyword [X] does not exist in [Object = Cube] in file [/data/a.lbl].");
    EXPECT_EQ(failureOf([] { PvlContainer("Bad Type"); }),
              "**USER ERROR** [Bad Type] is invalid. Keyword name cannot contain whitespace.");
  }


  TEST(PvlContainer, ReadOnlyLookupByNameGivesACopy) {
    PvlGroup group("G");
    group += PvlKeyword("A", "1");
    const PvlGroup &readOnly = group;
    PvlKeyword copy = readOnly["A"];
    copy[0] = "9";
    EXPECT_EQ(group["A"][0], "1");
    // Through a non-const group the operator gives the stored keyword itself, so this write is
    // seen by readOnly.
    group["A"][0] = "2";
    EXPECT_EQ(readOnly["a"][0], "2");
  }


  TEST(PvlContainer, CommentsAndFormatLiveOnTheNameKeyword) {
    PvlGroup group("G");
    group.addComment("about G");
    EXPECT_EQ(group.comments(), 1);
    EXPECT_EQ(group.comment(0), "# about G");
    EXPECT_EQ(group.nameKeyword().comment(0), "# about G");
    EXPECT_EQ(group.type(), "Group");
    EXPECT_FALSE(group.hasFormatTemplate());
    PvlGroup other("T");
    group.setFormatTemplate(other);
    EXPECT_EQ(group.formatTemplate(), &other);
    PvlGroup copy(group);
    // The template is held by address and the copy shares it, so other must outlive their use of
    // it.
    EXPECT_EQ(copy.formatTemplate(), &other);
    // The comment sits on the name keyword, which clear() leaves in place.
    group.clear();
    EXPECT_EQ(group.keywords(), 0);
    EXPECT_EQ(group.comments(), 1);
  }
}
