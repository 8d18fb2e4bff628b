/*
 * Checks which error TaviAml::Verify raises for a single parameter, by comparing the whole error
 * text with an expected string. Each row of a case table supplies markup, values and expected
 * text; a fresh store is built from a temporary XML file, takes the values and verifies P. The
 * tables cover type conversion, list options, limits and oddness, for entered values as well as
 * defaults. The last test also depends on the shared Preference object, so its fixture sets the
 * overwrite entry before verifying and leaves it at Allow afterwards.
 */
#include <functional>

#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "Preference.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "TaviAml.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;

namespace {
  //! Empty when the action raised nothing.
  QString failureOf(const std::function<void()> &action) {
    // The qualifier is needed: the bare name would find this one-argument function first and the
    // call would not compile.
    return Testing::failureOf(action, "");
  }

  //! A store with one parameter P, made of the given inner markup.
  class OneParameter {
    public:
      // The inner markup is pasted in unescaped, so it must be well-formed XML by itself.
      explicit OneParameter(const QByteArray &inner)
          : m_file(m_folder.writeFile("app.xml", "<application name=\"v\"><groups><group "
                                                 "name=\"G\"><parameter name=\"P\">" +
                                                     inner + "</parameter></group></groups>"
                                                             "</application>")),
            m_aml(m_file) {
      }

      //! Enters the values (none for an empty list) and verifies P.
      QString verify(const std::vector<QString> &values) {
        // Done outside the guarded call, so that only errors from Verify are compared; one raised
        // here would escape and fail the test.
        m_aml.PutAsString("P", values);
        return failureOf([&] { m_aml.Verify(m_aml.ReturnParam("P")); });
      }

    private:
      // Members are initialised in this order: the folder must exist before the file is written,
      // and the file before the store loads it.
      TemporaryFolder m_folder;
      QString m_file;
      TaviAml m_aml;
  };

  // One row: markup inside the parameter element, values to enter, and the complete expected error
  // text, causes included. With no values, the row exercises the default or the absence of one.
  struct Case {
    QByteArray inner;
    std::vector<QString> values;
    QString failure;
  };

  void expectCases(const std::vector<Case> &cases) {
    for (const Case &c : cases) {
      // A new store for each row keeps values entered by one row from reaching the next.
      OneParameter store(c.inner);
      QStringList values;
      for (const QString &value : c.values) {
        values.append(value);
      }
      // A non-fatal check, so that one wrong row does not hide the rows after it; the message
      // identifies the row by its markup and values.
      EXPECT_EQ(store.verify(c.values), c.failure)
          << c.inner.constData() << " with " << values.join("|").toStdString();
    }
  }

  // For numbers, a bad entered value is a user error and a bad default a programmer error, while a
  // bad boolean is a user error in both cases. The cause on the second line shows booleans in
  // upper case. The last row fixes that type names are case-sensitive: "Integer" gets no integer
  // check.
  TEST(TaviAmlVerify, Conversions) {
    const QByteArray integer = "<type>integer</type>";
    const QByteArray twelveX = "<type>integer</type><default><item>12x</item></default>";
    expectCases({
        {integer, {"12"}, ""},
        {integer, {"12x"},
         "**USER ERROR** Unable to convert [12x] to an integer, parameter [P].\n"
         "**ERROR** Failed to convert string [12x] to an integer."},
        {twelveX, {},
         "**PROGRAMMER ERROR** Unable to convert default [12x] to an integer, parameter [P].\n"
         "**ERROR** Failed to convert string [12x] to an integer."},
        // The default is not looked at when there is a value.
        {twelveX, {"3"}, ""},
        {integer, {"1", "two"},
         "**USER ERROR** Unable to convert [two] to an integer, parameter [P].\n"
         "**ERROR** Failed to convert string [two] to an integer."},
        {"<type>double</type>", {"1e3", "16#3F800000#"}, ""},
        {"<type>double</type>", {"x"},
         "**USER ERROR** Unable to convert [x] to a double, parameter [P].\n"
         "**ERROR** Failed to convert string [x] to a double."},
        {"<type>double</type><default><item>x</item></default>", {},
         "**PROGRAMMER ERROR** Unable to convert default [x] to a double, parameter [P].\n"
         "**ERROR** Failed to convert string [x] to a double."},
        {"<type>boolean</type>", {"yes", "f", ""}, ""},
        {"<type>boolean</type>", {"maybe"},
         "**USER ERROR** Illegal value for [P], [maybe].\n"
         "**PROGRAMMER ERROR** Invalid boolean value [MAYBE]."},
        {"<type>boolean</type><default><item>On</item></default>", {},
         "**USER ERROR** Illegal default value for [P], [On].\n"
         "**PROGRAMMER ERROR** Invalid boolean value [ON]."},
        {"<type>string</type>", {"anything"}, ""},
        {"<type>Integer</type>", {"not checked"}, ""},
    });
  }

  // The rows fit a comparison that ignores case and covers only the shorter of value and option.
  // So "alphanumeric" selects ALPHA, and "alphabets" fits both ALPHA and ALPHABET and is refused.
  // An exact match wins over such partial ones, which is why "alpha" passes. An empty value fits
  // every option, so it passes only where there is a single one.
  TEST(TaviAmlVerify, ListOptions) {
    const QByteArray alpha = "<type>string</type><list><option value=\"ALPHA\"/>"
                             "<option value=\"ALPHABET\"/></list>";
    const QByteArray alphaBeta = "<type>string</type><list><option value=\"ALPHA\"/>"
                                 "<option value=\"BETA\"/></list>";
    const QByteArray single = "<type>string</type><list><option value=\"ONLY\"/></list>";
    // These options differ only in case. The exact value "same" hits both and is reported as a
    // duplicate, while the partial "sa" is merely not unique.
    const QByteArray duplicated = "<type>string</type><list><option value=\"SAME\"/>"
                                  "<option value=\"same\"/></list>";
    const QString notUnique =
        "**PROGRAMMER ERROR** Value of [P] does not match a list option uniquely.";
    expectCases({
        {alpha, {"alpha"}, ""},
        {alpha, {"alp"}, notUnique},
        {alpha, {"alphabets"}, notUnique},
        {alpha, {"gamma"}, "**USER ERROR** Value of [P] must be one of [ALPHA, ALPHABET]."},
        {alphaBeta, {"alphanumeric"}, ""},
        {alphaBeta, {"b"}, ""},
        {alphaBeta, {"beta", "gamma"},
         "**USER ERROR** Value of [P] must be one of [ALPHA, BETA]."},
        {single, {""}, ""},
        {alphaBeta, {""}, notUnique},
        {duplicated, {"same"},
         "**PROGRAMMER ERROR** Duplicate list options [SAME] in parameter [P]."},
        {duplicated, {"sa"}, notUnique},
        // Defaults are not held against the options.
        {alphaBeta + "<default><item>gamma</item></default>", {}, ""},
    });
  }

  // A limit excludes its own value unless the inclusive attribute is true: 0 fails against a plain
  // minimum of 0 but passes with inclusive "yes". Every value is tested, so 1.4 followed by 2
  // fails a maximum of 1.5. Unlike list options and oddness, limits also apply to defaults, as the
  // 7 shows, but not to strings. A malformed limit or attribute surfaces only as the bare
  // conversion error, without the parameter's name.
  TEST(TaviAmlVerify, Limits) {
    const QByteArray above0 = "<type>integer</type><minimum>0</minimum>";
    const QByteArray from0 = "<type>integer</type><minimum inclusive=\"yes\">0</minimum>";
    const QByteArray upTo = "<type>double</type><maximum inclusive=\"TRUE\">1.5</maximum>";
    const QByteArray below = "<type>double</type><maximum>1.5</maximum>";
    expectCases({
        {above0, {"0"}, "**USER ERROR** Parameter [P] must be greater than [0]."},
        {above0, {"1"}, ""},
        {from0, {"0"}, ""},
        {from0, {"-1"}, "**USER ERROR** Parameter [P] must be greater than or equal to [0]."},
        {upTo, {"1.5"}, ""},
        {upTo, {"1.5000001"}, "**USER ERROR** Parameter [P] must be less than or equal to [1.5]."},
        {below, {"1.5"}, "**USER ERROR** Parameter [P] must be less than [1.5]."},
        {below, {"1.4", "2"}, "**USER ERROR** Parameter [P] must be less than [1.5]."},
        {below, {"16#7FC00000#"}, ""},
        {below + "<default><item>7</item></default>", {},
         "**USER ERROR** Parameter [P] must be less than [1.5]."},
        {"<type>string</type><minimum>5</minimum>", {"1"}, ""},
        {"<type>integer</type><minimum inclusive=\"sometimes\">0</minimum>", {"1"},
         "**PROGRAMMER ERROR** Invalid boolean value [SOMETIMES]."},
        {"<type>integer</type><minimum>zero</minimum>", {"1"},
         "**ERROR** Failed to convert string [zero] to an integer."},
    });
  }

  // Negative values matter because the remainder of -3 by 2 is -1 in C++, so a test for a
  // remainder of 1 would refuse it. The double row has neither value nor default, which shows that
  // the type is checked even when there is nothing to test.
  TEST(TaviAmlVerify, Odd) {
    const QByteArray odd = "<type>integer</type><odd/>";
    expectCases({
        {odd, {"3"}, ""},
        {odd, {"-3"}, ""},
        {odd, {"4"}, "**USER ERROR** Value for [P] must be odd."},
        {odd, {"-4"}, "**USER ERROR** Value for [P] must be odd."},
        // Defaults are not tested for oddness.
        {odd + "<default><item>4</item></default>", {}, ""},
        {"<type>double</type><odd/>", {},
         "**PROGRAMMER ERROR** Parameter [P] must be of type integer to have an [odd] test."},
    });
  }

  class TaviAmlOverwrite : public ::testing::Test {
    protected:
      void SetUp() override {
        Preference &preferences = Preference::Preferences();
        // setOverwrite looks this group up without creating it, so it has to exist before the
        // first call.
        if (!preferences.hasGroup("FileCustomization")) {
          preferences.addGroup(PvlGroup("FileCustomization"));
        }
      }

      void TearDown() override {
        // The preferences outlive the test, so a leftover "Error" or "Yes" could make later tests
        // in the process fail.
        setOverwrite("Allow");
      }

      static void setOverwrite(const QString &value) {
        // Replace keeps a single Overwrite keyword although the test sets it once for each row.
        Preference::Preferences().findGroup("FileCustomization").addKeyword(
            PvlKeyword("Overwrite", value), PvlContainer::Replace);
      }
  };

  // The preference counts only for an output parameter of type filename whose file exists. Hence
  // the invalid entry "Yes" goes unnoticed for an absent file, and "Error" does not stop an input
  // or a cube. Case and surrounding blanks in the entry are ignored, and "+attribute" is dropped
  // before the file is looked for, so the message names the bare path.
  TEST_F(TaviAmlOverwrite, FollowsThePreference) {
    const TemporaryFolder folder;
    const QString existing = folder.writeFile("old.txt", "x");
    const QString absent = folder.filePath("new.txt");
    const QByteArray output = "<type>filename</type><fileMode>output</fileMode>";
    const QByteArray input = "<type>filename</type><fileMode>input</fileMode>";
    const QByteArray cube = "<type>cube</type><fileMode>output</fileMode>";
    const QString refused = "**USER ERROR** Invalid output filename for [P]. The file [" +
                            existing + "] already exists.  The user preference file "
                                       "customization group is set to disallow file overwrites.";

    const struct {
      QString preference;
      QByteArray inner;
      QString value;
      QString failure;
    } cases[] = {
        {"Allow", output, existing, ""},
        {"  aLLow ", output, existing, ""},
        {"Error", output, existing, refused},
        {"error", output, existing + "+attribute", refused},
        {"Yes", output, existing,
         "**USER ERROR** Invalid entry in user preference file FileCustomization group.  "
         "Overwrite = [Yes].  Valid values: [Allow] or [Error]."},
        {"Error", output, absent, ""},
        {"Yes", output, absent, ""},
        {"Error", input, existing, ""},
        {"Error", cube, existing, ""},
    };
    for (const auto &c : cases) {
      // Must come before verify, which is where the preference takes effect.
      setOverwrite(c.preference);
      OneParameter store(c.inner);
      EXPECT_EQ(store.verify({c.value}), c.failure) << c.preference.toStdString();
    }

    // Set again so that this check does not depend on which row came last in the table.
    setOverwrite("Error");
    // A default filename is held to the same rule as an entered one. The path becomes part of the
    // markup, so it has to be free of XML special characters.
    OneParameter byDefault(output + "<default><item>" + existing.toLatin1() + "</item></default>");
    EXPECT_EQ(byDefault.verify({}), refused);
  }
}
