/*
 * Compares the texts built by the Message functions with their complete expected wording, using
 * one table and one loop. The later rows deal with values too long to quote in full, which are
 * shortened before they go between the brackets.
 */
#include <gtest/gtest.h>

#include "QtPrinting.h"

#include "Message.h"

using namespace Tavi;

namespace {
  TEST(Message, Texts) {
    // Exactly twenty letters, the longest value that is quoted whole. One more letter makes the
    // text end in " ..." after the first twenty.
    const QString twenty = "abcdefghijklmnopqrst";
    // The limit counts UTF-16 units, and the emoji takes two. After 18 letters it ends at unit 20
    // and stays; after 19 it would end at 21, so the cut moves back to 19 instead of halving the
    // pair. The e with its combining accent is likewise dropped whole. In the last row the text is
    // exactly 20 units long and gets no dots.
    const struct {
      QString text;
      // Where an optional value is left out, its brackets disappear as well, while an empty list
      // of choices still prints as "[]".
      const char *expected;
    } cases[] = {
        {Message::ArraySubscriptNotInRange(-1), "Array subscript [-1] is out of array bounds"},
        {Message::FileCreate("a.cub"), "Unable to create [a.cub]"},
        {Message::FileOpen("a.cub"), "Unable to open [a.cub]"},
        {Message::FileRead("a.cub"), "Unable to read [a.cub]"},
        {Message::FileWrite("a.cub"), "Unable to write [a.cub]"},
        {Message::KeywordAmbiguous("K"), "Keyword [K] ambiguous"},
        {Message::KeywordBlockEndMissing("B", "F"),
         "Expecting end of keyword block [B] but found [F]"},
        {Message::KeywordBlockInvalid("B"), "Keyword block [B] is invalid"},
        {Message::KeywordBlockStartMissing("B", "F"),
         "Expecting start of keyword block [B] but found [F]"},
        {Message::KeywordDuplicated("K"), "Keyword [K] duplicated"},
        {Message::KeywordNotArray("K"), "Keyword [K] is not an array"},
        {Message::KeywordNotFound("K"), "Keyword [K] required but was not found"},
        {Message::KeywordUnrecognized("K"), "Keyword [K] unrecognized"},
        {Message::KeywordValueBad("K"), "Keyword [K] has bad value"},
        {Message::KeywordValueBad("K", twenty), "Keyword [K] has bad value [abcdefghijklmnopqrst]"},
        {Message::KeywordValueBad("K", twenty + "u"),
         "Keyword [K] has bad value [abcdefghijklmnopqrst ...]"},
        {Message::KeywordValueExpected("K"), "Keyword value for [K] expected but was not found"},
        {Message::KeywordValueNotInList("K", "V", {"A", "B", "C"}),
         "Keyword [K=V] must be one of [A,B,C]"},
        {Message::KeywordValueNotInList("K", "V", {}), "Keyword [K=V] must be one of []"},
        {Message::KeywordValueNotInRange("K", "9", "1 to 5"),
         "Keyword [K=9] is not in the range of 1 to 5"},
        {Message::MemoryAllocationFailed(), "Unable to allocate dynamic memory"},
        {Message::MissingDelimiter(';'), "Missing delimiter [;]"},
        {Message::MissingDelimiter('"', "short"), "Missing delimiter [\"] at or near [short]"},
        {Message::MissingDelimiter(')', twenty + "uvw"),
         "Missing delimiter [)] at or near [abcdefghijklmnopqrst ...]"},
        // Twenty UTF-16 units at most, cut before a letter the limit would split.
        {Message::KeywordValueBad("K", twenty.left(18) + "\U0001F642xy"),
         "Keyword [K] has bad value [abcdefghijklmnopqr\U0001F642 ...]"},
        {Message::KeywordValueBad("K", twenty.left(19) + "\U0001F642xy"),
         "Keyword [K] has bad value [abcdefghijklmnopqrs ...]"},
        {Message::KeywordValueBad("K", twenty.left(19) + "e\u0301x"),
         "Keyword [K] has bad value [abcdefghijklmnopqrs ...]"},
        {Message::KeywordValueBad("K", twenty.left(18) + "\U0001F642"),
         "Keyword [K] has bad value [abcdefghijklmnopqr\U0001F642]"},
    };
    for (const auto &c : cases) {
      // The narrow literal is decoded as UTF-8, so the emoji and the accent are compared as
      // characters and not as separate bytes.
      EXPECT_EQ(c.text, QString(c.expected));
    }
  }
}
