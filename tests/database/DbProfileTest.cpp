/*
 * Checks keyword profiles as plain objects in memory, with no database behind them. The cases
 * build a profile by hand, from a PVL group or by merging two others, then read it back by key,
 * position and count. Lookups ignore the case of a key, but the spelling it is listed under is
 * checked too.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include <QStringList>

#include "DbProfile.h"
#include "IException.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"

using namespace Tavi;

namespace {
  // Goes by position, so a comparison pins the order and spelling of the keys as well as their
  // number.
  QStringList keysOf(const DbProfile &profile) {
    QStringList keys;
    for (int index = 0; index < profile.size(); index++) {
      keys << profile.key(index);
    }
    return keys;
  }
}

TEST(DbProfile, AddReplaceRemoveAndCount) {
  DbProfile profile;
  EXPECT_EQ("Profile", profile.Name());
  EXPECT_FALSE(profile.isValid());

  profile.add("Host", "alpha");
  // Another spelling of a key adds to its values: alpha stays at index 0 and beta goes to index 1.
  profile.add("HOST", "beta");
  EXPECT_TRUE(profile.isValid());
  EXPECT_EQ(2, profile.count("host"));
  EXPECT_EQ("beta", profile.value("Host", 1));
  EXPECT_EQ("alpha", profile("host"));

  profile.add("Port", "1");
  profile.add("Port", "2");
  profile.add("Port", "3");
  // All three values give way to the one, so the count falls from 3 to 1.
  profile.replace("port", "5432");
  EXPECT_EQ(1, profile.count("Port"));
  EXPECT_EQ("5432", profile.value("PORT"));

  // Removing a key that is not there must pass without an exception.
  profile.remove("absent");
  profile.remove("PORT");
  EXPECT_EQ(0, profile.count("Port"));
  EXPECT_FALSE(profile.exists("port"));
}

TEST(DbProfile, FailedLookupsAreChained) {
  DbProfile profile;
  profile.add("User", "me");
  try {
    profile.value("Password");
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**PROGRAMMER ERROR** Error fetching value from key Password.\n"
              "**PROGRAMMER ERROR** Requested value does not exist!.", e.toString(false));
  }
  try {
    // The key holds one value, so index 2 is out of range; the message spells the key as the
    // caller did, not as it was added.
    profile.value("user", 2);
    FAIL();
  }
  catch (IException &e) {
    EXPECT_EQ("**PROGRAMMER ERROR** Error fetching value from key user (index=2).\n"
              "**PROGRAMMER ERROR** Array subscript [2] is out of array bounds.",
              e.toString(false));
  }
}

TEST(DbProfile, FromContainerTheLaterOfTwoSpellingsWins) {
  PvlGroup group("Profile");
  group += PvlKeyword("HOST", "first");
  group += PvlKeyword("host", "second");
  DbProfile unnamed(group);
  EXPECT_EQ("Profile", unnamed.Name());
  EXPECT_EQ(QStringList({"host"}), keysOf(unnamed));
  EXPECT_EQ("second", unnamed("Host"));

  group += PvlKeyword("Name", "survey");
  DbProfile named(group);
  EXPECT_EQ("survey", named.Name());
  EXPECT_TRUE(named.exists("name"));
}

TEST(DbProfile, MergeTakesTheSecondProfilesKeywordsWhole) {
  DbProfile first("first");
  first.add("Host", "a");
  first.add("Host", "b");
  first.add("User", "u");
  first.add("Port", "1");
  DbProfile second("second");
  second.add("host", "c");
  second.add("DbName", "d");

  DbProfile merged(first, second, "merged");
  EXPECT_EQ("merged", merged.Name());
  // The second profile's host displaces both a and b, and its lower-case spelling displaces Host.
  // The order ignores case, or host would come last.
  EXPECT_EQ(QStringList({"DbName", "host", "Port", "User"}), keysOf(merged));
  EXPECT_EQ(1, merged.count("Host"));
  EXPECT_EQ("c", merged("Host"));

  EXPECT_EQ("first", DbProfile(first, second).Name());

  DbProfile copy(first);
  copy.replace("User", "other");
  EXPECT_EQ("u", first("User"));
}
