/*
 * Checks how a template label validates another label, with text going in and text coming out. The
 * tables of template text, label text and expected result run through validate(), which parses
 * both texts, calls validatePvl() and folds either outcome into one string. A pass yields whatever
 * the template did not account for, a failure yields the error chain, so a plain string comparison
 * pins the verdict and the leftovers together. The rows share no state, because validate() builds
 * fresh labels on every call.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "PvlTestLabels.h"
#include "QtPrinting.h"

#include "IException.h"
#include "Pvl.h"

using namespace Tavi;
using PvlTestLabels::labelOf;

namespace {
  //! "ok" and what the results hold, or the failure's chain.
  QString validate(const std::string &templateText, const std::string &labelText) {
    // Both texts are parsed outside the try block, so an exception from a row's own syntax ends
    // the test and cannot pass for a validation failure.
    Pvl templateLabel = labelOf(templateText);
    Pvl label = labelOf(labelText);
    Pvl results;
    try {
      templateLabel.validatePvl(label, results);
    }
    catch (IException &e) {
      // The chain begins with "**" and a pass with "ok:", so neither outcome can be taken for the
      // other, even when nothing is left over.
      return e.toString(false);
    }
    std::ostringstream text;
    // Must come before the streaming: the expected texts end with the last keyword or End_Group,
    // with no closing line after it.
    results.setTerminator("");
    text << results;
    return "ok:" + QString::fromStdString(text.str());
  }


  // With Filter__Repeated and the range (1, 5), the values 1, 9, 9 pass and leave nothing, while
  // 9, 1 fails: the range is applied to the first occurrence. The nan rows matter because nan
  // compares false with both bounds, so a check that merely asked whether a value lies outside
  // them would let it through.
  TEST(PvlValidation, KeywordChecks) {
    // Both bounds belong to the range: 1 and 100 pass, 0 and 101 fail.
    const std::string samples = "Samples = integer\nSamples__Range = (1, 100)\n";
    // Names match regardless of case and underscores: "boolkey = yes" is held against Bool_Key and
    // refused for its value, not reported as left over. A range takes precedence over a value
    // list, so 5 passes (1, 10) although the list holds just 50.
    const struct {
      std::string templateText;
      std::string labelText;
      QString result;
    } cases[] = {
      {samples, "Samples = 1", "ok:"},
      {samples, "Samples = 100\nOther = 1", "ok:Other = 1"},
      {samples, "Samples = null", "ok:"},
      {samples, "Samples = 0", "**USER ERROR** \"Samples\" is not in the specified Range."},
      {samples, "Samples = 101", "**USER ERROR** \"Samples\" is not in the specified Range."},
      {samples, "Samples = 5.5",
       "**USER ERROR** \"Samples\" expects an Integer value.\n"
       "**ERROR** Failed to convert string [5.5] to an integer."},
      {"Samples = integer\nSamples__Range = (1, 10)\nSamples__Value = (50)\n", "Samples = 5",
       "ok:"},
      {"S = integer\nS__Value = (1, 3)\n", "S = 2",
       "**USER ERROR** \"S\" has value not in the accepted list."},
      {"S = integer\nS__Value = (1, 3)\n", "S = 3", "ok:"},
      {"S = string\nS__Range = (a, 3)\n", "S = x",
       "**ERROR** Failed to convert string [a] to a double."},
      {"S = integer\nS__range = (1, 3)\nS__Value = (1)\n", "S = 7", "ok:"},
      {"D = double\nD__Type = Positive\n", "D = 0", "ok:"},
      {"D = double\nD__Type = Positive\n", "D = -1", "**USER ERROR** \"D\" has invalid value."},
      {"D = double\nD__Type = negative\n", "D = 0", "**USER ERROR** \"D\" has invalid value."},
      {"D = double\nD__Type = negative\n", "D = -1", "ok:"},
      {"D = double\n", "D = x", "**ERROR** Failed to convert string [x] to a double."},
      {"D = double\nD__Range = (1, 100)\n", "D = nan",
       "**USER ERROR** \"D\" is not in the specified Range."},
      {"D = double\nD__Range = (nan, 100)\n", "D = 5",
       "**USER ERROR** \"D\" is not in the specified Range."},
      {"D = double\nD__Type = Positive\n", "D = nan", "**USER ERROR** \"D\" has invalid value."},
      {"D = double\nD__Type = negative\n", "D = nan", "**USER ERROR** \"D\" has invalid value."},
      {"B = Boolean\n", "B = (TRUE, False, NULL)", "ok:"},
      {"Bool_Key = boolean\n", "boolkey = yes",
       "**USER ERROR** Wrong Type of value in the Keyword \"Bool_Key\"."},
      {"P = string\nP__Value = (Sinusoidal, Equirectangular)\n", "P = SINUSOIDAL", "ok:"},
      {"P = string\nP__Value = (Sinusoidal, Equirectangular)\n", "P = Mercator",
       "**USER ERROR** Wrong Type of value in the Keyword \"P\"."},
      {"P = string\n", "P = anything", "ok:"},
      {"F = filename\n", "F = anything", "ok:"},
      {"Name = string\nName__Required = true\n", "Other = 1",
       "**USER ERROR** Keyword \"Name\" Not Found in the Template File."},
      {"Name = string\nName__Required = True\n", "Other = 1", "ok:Other = 1"},
      {"Name = string\nName__required = true\n", "Other = 1",
       "**USER ERROR** Keyword \"Name\" Not Found in the Template File."},
      {"Filter = integer\nFilter__Repeated = true\nFilter__Range = (1, 5)\n",
       "Filter = 1\nFilter = 9\nFilter = 9", "ok:"},
      {"Filter = integer\nFilter__Repeated = true\nFilter__Range = (1, 5)\n",
       "Filter = 9\nFilter = 1",
       "**USER ERROR** \"Filter\" is not in the specified Range."},
      {"Filter = integer\nFilter__Repeated = true\n", "Filter = 1\nFilter = 2\nfilter = x",
       "ok:filter = x"},
      {"Filter = integer\n", "Filter = 1\nFilter = x\nFilter = 3", "ok:Filter = x\nFilter = 3"},
      {"Empty\n", "Empty = 1", "**USER ERROR** Template keyword [Empty] does not name a value type."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(validate(c.templateText, c.labelText), c.result)
          << c.templateText << "---\n" << c.labelText;
    }
  }


  // Containers disappear from the results once they are emptied, and keep their enclosing
  // structure otherwise: "Left = 2" is still reported inside Inner inside O. A required group is
  // looked for at its own level, so a G nested in O does not satisfy a template that asks for G at
  // the top.
  TEST(PvlValidation, ObjectsAndGroups) {
    // A template entry uses up one container of the label. One template group G against two label
    // groups leaves the second in the results, and two template objects O against one label object
    // fail, because the first has already taken it.
    const struct {
      std::string templateText;
      std::string labelText;
      QString result;
    } cases[] = {
      {"Group = G\n  K = integer\nEndGroup\n", "Group = G\n  K = 1\n  Extra = 2\nEndGroup\n",
       "ok:Group = G\n  Extra = 2\nEnd_Group"},
      {"Group = G\n  K = integer\nEndGroup\n", "Group = G\n  K = 1\nEndGroup\nGroup = G\n  K = 2\nEndGroup",
       "ok:Group = G\n  K = 2\nEnd_Group"},
      {"Group = G\n  K = integer\nEndGroup\n", "Group = G\nEndGroup\n",
       "**USER ERROR** Group \"G\" has no Keywords."},
      {"Group = G\n  G__Required = true\nEndGroup\n", "A = 1",
       "**USER ERROR** Group \"G\" Not Found in the Template File."},
      {"Group = G\n  G__Required = true\nEndGroup\n",
       "Object = O\n  Group = G\n    K = 1\n  EndGroup\nEndObject\n",
       "**USER ERROR** Group \"G\" Not Found in the Template File."},
      {"Object = O\n  O__Required = true\nEndObject\n", "A = 1",
       "**USER ERROR** Object \"O\" Not Found in the Template File."},
      {"Object = O\n  Group = G\n    K = integer\n  EndGroup\n  N = double\nEndObject\n",
       "Object = O\n  N = 1.5\n  Group = G\n    K = 1\n  EndGroup\nEndObject\nTop = 1\n",
       "ok:Top = 1"},
      {"Object = O\n  Object = Inner\n    K = integer\n  EndObject\nEndObject\n",
       "Object = O\n  Object = Inner\n    K = 1\n    Left = 2\n  EndObject\nEndObject\n",
       "ok:Object = O\n  Object = Inner\n    Left = 2\n  End_Object\nEnd_Object"},
      {"Object = O\nEndObject\nObject = O\nEndObject\n", "Object = O\nEndObject\n",
       "**ERROR** Unable to find PVL object [O]."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(validate(c.templateText, c.labelText), c.result)
          << c.templateText << "---\n" << c.labelText;
    }
  }
}
