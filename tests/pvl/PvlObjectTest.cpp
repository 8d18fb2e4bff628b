/*
 * Exercises PvlObject as a tree of keywords, groups and nested objects: how searches walk it,
 * which match wins, and how deletion, file names, comparison and copying behave. Most searches run
 * on the tree from nestedTree, built afresh in each test that uses it, so a test may delete from
 * it freely. Groups carry a marker keyword whose value shows which of several equally named ones
 * was found.
 */
#include <gtest/gtest.h>

#include "FailureText.h"
#include "PvlTestLabels.h"
#include "QtPrinting.h"

#include "IException.h"
#include "PvlGroup.h"
#include "PvlObject.h"

using namespace Tavi;
using PvlTestLabels::groupWith;
using Tavi::Testing::failureOf;

namespace {
  //! Root holding object A (group G) and object B (object C holding group G).
  PvlObject nestedTree() {
    // The two groups named G lie at different depths, and Where tells them apart: "A" two levels
    // below the root, "C" three levels below.
    PvlObject root("Root");
    PvlObject a("A");
    a.addGroup(groupWith("G", "Where", "A"));
    PvlObject c("C");
    c.addGroup(groupWith("G", "Where", "C"));
    c += PvlKeyword("Deep", "1");
    PvlObject b("B");
    b.addObject(c);
    root.addObject(a);
    root.addObject(b);
    return root;
  }


  TEST(PvlObject, BreadthFirstSearch) {
    PvlObject root = nestedTree();
    // Without Traverse only the root's own groups are searched, and G lies inside A. With it, the
    // search goes down level by level, so A's group is met before C's.
    EXPECT_EQ(failureOf([&] { root.findGroup("G"); }), "**ERROR** Unable to find PVL group [G].");
    EXPECT_EQ(root.findGroup("g", PvlObject::Traverse)["Where"][0], "A");
    // findObject gives access to the stored object, so this deletion changes root itself and the
    // same search now reaches the deeper G.
    root.findObject("A").deleteGroup("G");
    EXPECT_EQ(root.findGroup("G", PvlObject::Traverse)["Where"][0], "C");

    EXPECT_TRUE(root.findObject("C", PvlObject::Traverse).hasGroup("G"));
    // A search covers what the object holds, not the object itself, so Root does not find Root.
    EXPECT_EQ(failureOf([&] { root.findObject("Root"); }),
              "**ERROR** Unable to find PVL object [Root].");
    EXPECT_EQ(failureOf([&] { root.findObject("C"); }), "**ERROR** Unable to find PVL object [C].");

    EXPECT_FALSE(root.hasKeyword("Where", PvlObject::None));
    EXPECT_TRUE(root.hasKeyword("Where", PvlObject::Traverse));
    EXPECT_TRUE(root.hasKeyword("Deep", PvlObject::Traverse));
    EXPECT_EQ(failureOf([&] { root.findKeyword("Where", PvlObject::None); }),
              "**ERROR** PVL Keyword [Where] does not exist in [Object = Root].");
    EXPECT_EQ(failureOf([&] { root.findKeyword("Nowhere", PvlObject::Traverse); }),
              "**ERROR** Unable to find PVL keyword [Nowhere].");
    // A name with a blank throws even from hasKeyword, rather than giving false.
    EXPECT_EQ(failureOf([&] { root.hasKeyword("No where", PvlObject::Traverse); }),
              "**USER ERROR** [No where] is invalid. Keyword name cannot contain whitespace.");
    EXPECT_FALSE(root.hasGroup("G"));
  }


  TEST(PvlObject, OuterItemsComeFirst) {
    PvlObject root("Root");
    PvlObject inner("Inner");
    inner += PvlKeyword("K", "inner");
    root.addObject(inner);
    root.addGroup(groupWith("Own", "K", "group"));
    // Inner was added first, yet the group's K is found: the object's own groups come before
    // nested objects, and its own keywords come before both.
    EXPECT_EQ(root.findKeyword("K", PvlObject::Traverse)[0], "group");
    root += PvlKeyword("K", "own");
    EXPECT_EQ(root.findKeyword("K", PvlObject::Traverse)[0], "own");
  }


  TEST(PvlObject, DeletingByNameAndIndex) {
    PvlObject object("O");
    object.addGroup(groupWith("Mapping", "N", "1"));
    object.addGroup(groupWith("mapping_", "N", "2"));
    // Both group names match MAPPING loosely. Finding and deleting by name take the first match
    // only, so the second group stays and moves to index 0.
    EXPECT_EQ(object.findGroup("MAPPING")["N"][0], "1");
    object.deleteGroup("MAPPING");
    EXPECT_EQ(object.groups(), 1);
    EXPECT_EQ(object.group(0)["N"][0], "2");

    object.addObject(PvlObject("Nested"));
    EXPECT_EQ(failureOf([&] { object.deleteObject(-1); }),
              "**ERROR** The specified index is out of bounds in PVL Object [O].");
    // One group is left, so 1 is the first index out of range. Deleting there gives a plain error
    // naming the object, while group(1) below gives a programmer error.
    EXPECT_EQ(failureOf([&] { object.deleteGroup(1); }),
              "**ERROR** The specified index is out of bounds in PVL Object [O].");
    EXPECT_EQ(failureOf([&] { object.deleteGroup("None"); }),
              "**ERROR** Unable to find PVL group [None] in Object [O].");
    EXPECT_EQ(failureOf([&] { object.deleteObject("None"); }),
              "**ERROR** Unable to find PVL object [None] in Object [O].");
    EXPECT_EQ(failureOf([&] { object.group(1); }),
              "**PROGRAMMER ERROR** Array subscript [1] is out of array bounds.");
    EXPECT_EQ(failureOf([&] { object.object(1); }),
              "**PROGRAMMER ERROR** Array subscript [1] is out of array bounds.");
    object.deleteObject(0);
    EXPECT_EQ(object.objects(), 0);
  }


  TEST(PvlObject, FileNamesTravelWithAddedObjectsOnly) {
    PvlObject receiver("R");
    receiver.setFileName("/labels/r.lbl");
    PvlObject other("Other");
    other.setFileName("/labels/other.lbl");
    PvlGroup group("G");
    group.setFileName("/labels/g.lbl");
    // addObject puts the receiver's file name on the stored child, whereas addGroup leaves the
    // group's own in place.
    receiver.addObject(other);
    receiver.addGroup(group);
    EXPECT_EQ(receiver.object(0).fileName(), "/labels/r.lbl");
    EXPECT_EQ(receiver.group(0).fileName(), "/labels/g.lbl");
    EXPECT_EQ(failureOf([&] { receiver.findGroup("X"); }),
              "**ERROR** Unable to find PVL group [X] in file [/labels/r.lbl].");
  }


  TEST(PvlObject, EqualityAndConstruction) {
    PvlObject a("Image_Info");
    a += PvlKeyword("X", "1");
    // Objects compare by name alone, loosely, so the extra keyword X makes no difference.
    EXPECT_TRUE(a == PvlObject("IMAGEINFO"));
    EXPECT_TRUE(PvlGroup("Band Bin") == PvlGroup("BAND_BIN"));
    EXPECT_EQ(PvlGroup().name(), "");
    // A default object has no name value at all, so reading its name fails at index 0, unlike the
    // default group, which gives an empty name.
    EXPECT_EQ(failureOf([] { PvlObject().name(); }),
              "**PROGRAMMER ERROR** Array subscript [0] is out of array bounds.");

    PvlObject tree = nestedTree();
    PvlObject copy(tree);
    // The write goes through references down to a value inside the copy; the original must still
    // read "A", so nested levels are copied too.
    copy.findObject("A").findGroup("G")["Where"][0] = "changed";
    EXPECT_EQ(tree.findObject("A").findGroup("G")["Where"][0], "A");
    // clear empties the object of keywords, groups and nested objects but keeps its name.
    tree.clear();
    EXPECT_EQ(tree.objects() + tree.groups() + tree.keywords(), 0);
    EXPECT_EQ(tree.name(), "Root");
  }
}
