#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "TaviAml.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;

namespace {
  const QString ZooFile = TAVI_TEST_DATA_DIR "/application/parameterZoo.xml";

  //! Empty when the action raised nothing.
  QString failureOf(const std::function<void()> &action) {
    return Testing::failureOf(action, "");
  }

  using Entries = std::map<QString, QString>;

  //! Marks a baseline entry that a case leaves out.
  const QString Unset = "<unset>";

  //! The entries with which every parameter of the zoo verifies.
  const Entries Baseline = {{"FROM", "in.cub"}, {"TO", "out.cub"}, {"FLAG", "NO"}};

  QString verifyZoo(const Entries &changes) {
    Entries entries = Baseline;
    for (const auto &change : changes) {
      entries[change.first] = change.second;
    }
    TaviAml zoo(ZooFile);
    for (const auto &entry : entries) {
      if (entry.second != Unset) {
        zoo.PutAsString(entry.first, entry.second);
      }
    }
    return failureOf([&] { zoo.VerifyAll(); });
  }

  QString describe(const Entries &entries) {
    QStringList texts;
    for (const auto &entry : entries) {
      texts.append(entry.first + "=" + entry.second);
    }
    return texts.join(" ");
  }

  TEST(TaviAmlVerifyAll, ParameterZoo) {
    const struct {
      Entries changes;
      QString failure;
    } cases[] = {
        {{}, ""},
        {{{"FROM", Unset}, {"TO", Unset}, {"FLAG", Unset}},
         "**USER ERROR** Parameter [FROM] must be entered."},
        {{{"TO", Unset}}, "**USER ERROR** Parameter [TO] must be entered."},

        // Booleans that require or exclude another parameter.
        {{{"FLAG", Unset}},
         "**USER ERROR** Parameter [FILE] must be used if parameter [FLAG] equates to true."},
        {{{"FLAG", Unset}, {"FILE", "list.txt"}}, ""},
        {{{"FILE", "list.txt"}}, ""},
        {{{"NOFILE", "yes"}, {"FILE", "list.txt"}},
         "**USER ERROR** Parameter [FILE] must NOT be used if parameter [NOFILE] equates to true."},
        {{{"NOFILE", "yes"}}, ""},
        // Looking for excuses of WINDOW reads FLAG before FLAG's own turn.
        {{{"FLAG", "maybe"}}, "**PROGRAMMER ERROR** Invalid boolean value [MAYBE]."},

        // Other parameters that require or exclude one.
        {{{"NEEDSFILE", "x"}},
         "**USER ERROR** Parameter [FILE] must be used if parameter [NEEDSFILE] is used."},
        {{{"NEEDSFILE", "x"}, {"FILE", "list.txt"}}, ""},
        {{{"ONLYWITH", "x"}, {"LABEL", "y"}},
         "**USER ERROR** Parameter [LABEL] must NOT be used if parameter [ONLYWITH] is used."},
        {{{"ONLYWITH", "x"}}, ""},

        // Order between numeric parameters, checked only between entered values.
        {{{"UPPER", "5"}, {"LOWER", "3"}}, ""},
        {{{"UPPER", "3"}, {"LOWER", "3"}},
         "**USER ERROR** Parameter [UPPER] must be greater than parameter [LOWER]."},
        {{{"LOWER", "20"}}, ""},
        {{{"UPPER", "10"}, {"LOWER", "20"}},
         "**USER ERROR** Parameter [UPPER] must be greater than parameter [LOWER]."},
        {{{"LIMIT", "5"}, {"LOWER", "6"}},
         "**USER ERROR** Parameter [LIMIT] must be greater than or equal to parameter [LOWER]."},
        {{{"LIMIT", "6"}, {"LOWER", "6"}}, ""},
        {{{"LIMIT", "12"}, {"UPPER", "11"}},
         "**USER ERROR** Parameter [LIMIT] must be less than or equal to parameter [UPPER]."},
        {{{"LIMIT", "7"}, {"SKIP", "7"}},
         "**USER ERROR** Parameter [LIMIT] must NOT be equal to parameter [SKIP]."},
        {{{"LIMIT", "7"}}, ""},
        {{{"LABEL", "x"}, {"UPPER", "1"}},
         "**PROGRAMMER ERROR** Parameter is not INTEGER or DOUBLE type [LABEL]."},
        {{{"LABEL", "x"}}, ""},

        // What the selected list option excludes or requires.
        {{{"THRESHOLD", "0.7"}},
         "**USER ERROR** Parameter [THRESHOLD] can not be entered if parameter [INTERP] is "
         "equal to [CUBIC]."},
        {{{"INTERP", "cubic"}, {"THRESHOLD", "0.7"}},
         "**USER ERROR** Parameter [THRESHOLD] can not be entered if parameter [INTERP] is "
         "equal to [CUBIC]."},
        {{{"INTERP", "bilinear"}, {"THRESHOLD", "0.7"}}, ""},
        {{{"INTERP", "Bil"}, {"WINDOW", "3"}},
         "**USER ERROR** Parameter [WINDOW] can not be entered if parameter [INTERP] is equal "
         "to [BILINEAR]."},
        {{{"INTERP", "nearest"}},
         "**USER ERROR** Parameter [TOLERANCE] must be entered if parameter [INTERP] is equal "
         "to [NEAREST]."},
        {{{"INTERP", "nearest"}, {"TOLERANCE", "0.1"}}, ""},
        {{{"INTERP", "Near"}},
         "**PROGRAMMER ERROR** Value of [INTERP] does not match a list option uniquely."},
        {{{"INTERP", "spline"}},
         "**USER ERROR** Value of [INTERP] must be one of [NEAREST, NEARBY, BILINEAR, CUBIC]."},
        {{{"COLUMN", "1"}, {"SKIP", "3"}},
         "**USER ERROR** Parameter [SKIP] can not be entered if parameter [COLUMN] is equal "
         "to [1]."},
        {{{"COLUMN", "2"}, {"SKIP", "3"}}, ""},

        // Each parameter against its own description.
        {{{"BOXSIZE", "4"}}, "**USER ERROR** Value for [BOXSIZE] must be odd."},
        {{{"BOXSIZE", "0"}},
         "**USER ERROR** Parameter [BOXSIZE] must be greater than or equal to [1]."},
        {{{"INTERP", "bilinear"}, {"THRESHOLD", "0"}},
         "**USER ERROR** Parameter [THRESHOLD] must be greater than [0]."},
        {{{"MODE", "alp"}},
         "**PROGRAMMER ERROR** Value of [MODE] does not match a list option uniquely."},
        {{{"MODE", "alphabet"}}, ""},
        {{{"SKIP", "seven"}},
         "**USER ERROR** Unable to convert [seven] to an integer, parameter [SKIP].\n"
         "**ERROR** Failed to convert string [seven] to an integer."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(verifyZoo(c.changes), c.failure) << describe(c.changes).toStdString();
    }
  }

  //! A store read from the given parameters, in one group.
  QString verifyAll(const QByteArray &parameters, const Entries &entries) {
    const TemporaryFolder folder;
    TaviAml aml(folder.writeFile("app.xml", "<application name=\"v\"><groups><group name=\"G\">" +
                                                parameters + "</group></groups></application>"));
    for (const auto &entry : entries) {
      aml.PutAsString(entry.first, entry.second);
    }
    return failureOf([&] { aml.VerifyAll(); });
  }

  TEST(TaviAmlVerifyAll, ExcusesFromEntry) {
    const QByteArray either = "<parameter name=\"A\"><type>string</type>"
                              "<exclusions><item>b</item></exclusions></parameter>"
                              "<parameter name=\"B\"><type>string</type>"
                              "<exclusions><item>A</item></exclusions></parameter>";
    const QByteArray byBoolean = "<parameter name=\"C\"><type>string</type>"
                                 "<inclusions><item>SW</item></inclusions></parameter>"
                                 "<parameter name=\"SW\"><type>boolean</type>"
                                 "<default><item>NO</item></default></parameter>";
    const QByteArray excludedByTrue = "<parameter name=\"OFF\"><type>boolean</type>"
                                      "<default><item>yes</item></default>"
                                      "<exclusions><item>D</item></exclusions></parameter>"
                                      "<parameter name=\"D\"><type>string</type></parameter>";
    const struct {
      QByteArray parameters;
      Entries entries;
      QString failure;
    } cases[] = {
        {either, {}, "**USER ERROR** Parameter [A] must be entered."},
        {either, {{"A", "x"}}, ""},
        {either, {{"B", "x"}}, ""},
        {either, {{"A", "x"}, {"B", "y"}},
         "**USER ERROR** Parameter [B] must NOT be used if parameter [A] is used."},
        {byBoolean, {}, ""},
        {byBoolean, {{"SW", "yes"}},
         "**USER ERROR** Parameter [C] must be used if parameter [SW] equates to true."},
        {byBoolean, {{"SW", "yes"}, {"C", "x"}}, ""},
        {excludedByTrue, {}, ""},
        {excludedByTrue, {{"OFF", "no"}}, "**USER ERROR** Parameter [D] must be entered."},
        {excludedByTrue, {{"D", "x"}},
         "**USER ERROR** Parameter [D] must NOT be used if parameter [OFF] equates to true."},
        // A name that finds no parameter is reported even without any value.
        {"<parameter name=\"E\"><type>string</type><internalDefault>x</internalDefault>"
         "<exclusions><item>NOSUCH</item></exclusions></parameter>",
         {},
         "**USER ERROR** Unknown parameter [NOSUCH]."},
        {"<parameter name=\"E\"><type>boolean</type><default><item>no</item></default>"
         "<exclusions><item>NOSUCH</item></exclusions></parameter>",
         {},
         ""},
        {"<parameter name=\"ONE\"><type>string</type></parameter>"
         "<parameter name=\"TWO\"><type>string</type><internalDefault>x</internalDefault>"
         "</parameter>",
         {{"TWO", "y"}},
         "**USER ERROR** Parameter [ONE] must be entered."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(verifyAll(c.parameters, c.entries), c.failure)
          << c.parameters.constData() << " " << describe(c.entries).toStdString();
    }
  }
}
