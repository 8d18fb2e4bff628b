#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

#include "IException.h"
#include "TaviAml.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;
using Tavi::Testing::failureOf;

namespace {
  const QString ZooFile = TAVI_TEST_DATA_DIR "/application/parameterZoo.xml";

  //! A description made of the given text in a folder of its own.
  class Description {
    public:
      explicit Description(const QByteArray &xml) : m_file(m_folder.writeFile("app.xml", xml)) {
      }

      QString file() const {
        return m_file;
      }

    private:
      TemporaryFolder m_folder;
      QString m_file;
  };

  //! A description with one parameter whose inner markup is given.
  QByteArray oneParameter(const QByteArray &inner) {
    return "<application name=\"one\"><groups><group name=\"G\"><parameter name=\"P\">" + inner +
           "</parameter></group></groups></application>";
  }

  TEST(TaviAmlReader, ZooProgramTexts) {
    const TaviAml zoo(ZooFile);
    EXPECT_EQ(zoo.ProgramName(), "paramzoo");
    EXPECT_EQ(zoo.Brief(), "Every kind of parameter");
    EXPECT_EQ(zoo.Description(), "Reads<i>every</i>kind of parameter; <angle> brackets arrive plain.");
    EXPECT_EQ(zoo.Version(), "2021-11-30");
  }

  TEST(TaviAmlReader, ZooGroupsAndParameters) {
    const TaviAml zoo(ZooFile);
    QStringList layout;
    for (int g = 0; g < zoo.NumGroups(); g++) {
      QStringList names;
      for (int p = 0; p < zoo.NumParams(g); p++) {
        names.append(zoo.ParamName(g, p) + ":" + zoo.ParamType(g, p));
      }
      layout.append(zoo.GroupName(g) + "=" + names.join(","));
    }
    EXPECT_EQ(layout, QStringList({
                          "Files=FROM:cube,FROMLIST:filename,TO:cube,LOG:filename",
                          "Numbers=BOXSIZE:integer,THRESHOLD:double,UPPER:double,LOWER:double,"
                          "LIMIT:integer,SKIP:integer,SCALES:double,LABEL:string",
                          "Options=INTERP:string,TOLERANCE:double,WINDOW:integer,MODE:combo,"
                          "COLUMN:integer",
                          "Switches=FLAG:boolean,FILE:filename,NOFILE:boolean,NEEDSFILE:string,"
                          "ONLYWITH:string",
                      }));
  }

  TEST(TaviAmlReader, ZooParameterTexts) {
    const TaviAml zoo(ZooFile);
    const struct {
      QString actual;
      QString expected;
    } cases[] = {
        {zoo.ParamBrief(0, 0), "Input cube"},
        {zoo.ParamDescription(0, 0), "The cube to read"},
        {zoo.ParamFileMode(0, 0), "input"},
        {zoo.ParamFilter(0, 0), "*.cub"},
        {zoo.ParamFilter(0, 1), "*.lis *.txt"},
        {zoo.ParamPath(0, 1), "$TEMPORARY"},
        {zoo.ParamPath(0, 0), ""},
        {zoo.ParamInternalDefault(0, 1), "None"},
        {zoo.ParamInternalDefault(0, 0), ""},
        {zoo.PixelType(0, 2), "real"},
        {zoo.ParamFileMode(0, 3), "output"},
        {zoo.ParamDefault(0, 3), "zoo.log"},
        {zoo.ParamDefault(0, 0), ""},
        {zoo.ParamDefault(1, 6), "1"},
        {zoo.ParamMinimum(1, 0), "1"},
        {zoo.ParamMinimumInclusive(1, 0), "yes"},
        {zoo.ParamOdd(1, 0), "TRUE"},
        {zoo.ParamOdd(1, 1), ""},
        {zoo.ParamMinimum(1, 1), "0"},
        {zoo.ParamMinimumInclusive(1, 1), ""},
        {zoo.ParamMaximum(1, 1), "1.5"},
        {zoo.ParamMaximumInclusive(1, 1), "true"},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(c.actual, c.expected);
    }
  }

  TEST(TaviAmlReader, ZooRelatedParameters) {
    const TaviAml zoo(ZooFile);
    ASSERT_EQ(zoo.ParamGreaterThanSize(1, 2), 1);
    EXPECT_EQ(zoo.ParamGreaterThan(1, 2, 0), "lower");
    ASSERT_EQ(zoo.ParamLessThanSize(1, 3), 1);
    EXPECT_EQ(zoo.ParamLessThan(1, 3, 0), "UPPER");
    ASSERT_EQ(zoo.ParamGreaterThanOrEqualSize(1, 4), 1);
    EXPECT_EQ(zoo.ParamGreaterThanOrEqual(1, 4, 0), "LOWER");
    ASSERT_EQ(zoo.ParamLessThanOrEqualSize(1, 4), 1);
    EXPECT_EQ(zoo.ParamLessThanOrEqual(1, 4, 0), "UPP");
    ASSERT_EQ(zoo.ParamNotEqualSize(1, 4), 1);
    EXPECT_EQ(zoo.ParamNotEqual(1, 4, 0), "SKIP");
    ASSERT_EQ(zoo.ParamIncludeSize(3, 0), 1);
    EXPECT_EQ(zoo.ParamInclude(3, 0, 0), "FILE");
    ASSERT_EQ(zoo.ParamExcludeSize(3, 2), 1);
    EXPECT_EQ(zoo.ParamExclude(3, 2, 0), "FILE");
    EXPECT_EQ(zoo.ParamExcludeSize(3, 0), 0);
  }

  TEST(TaviAmlReader, ZooListOptions) {
    const TaviAml zoo(ZooFile);
    QStringList options;
    for (int o = 0; o < zoo.ParamListSize(2, 0); o++) {
      QStringList excluded;
      for (int i = 0; i < zoo.ParamListExcludeSize(2, 0, o); i++) {
        excluded.append(zoo.ParamListExclude(2, 0, o, i));
      }
      QStringList included;
      for (int i = 0; i < zoo.ParamListIncludeSize(2, 0, o); i++) {
        included.append(zoo.ParamListInclude(2, 0, o, i));
      }
      options.append(zoo.ParamListValue(2, 0, o) + "|" + zoo.ParamListBrief(2, 0, o) + "|" +
                     zoo.ParamListDescription(2, 0, o) + "|-" + excluded.join(",") + "|+" +
                     included.join(","));
    }
    EXPECT_EQ(options, QStringList({
                           "NEAREST|Nearest neighbour|Takes the nearest pixel|-|+TOLERANCE",
                           "NEARBY|Nearby pixel||-|+",
                           "BILINEAR|||-WINDOW|+",
                           "CUBIC|||-THRESHOLD,WINDOW|+SKIP",
                       }));
    EXPECT_EQ(zoo.ParamListValue(2, 4, 0), "1");
  }

  TEST(TaviAmlReader, ZooHelpers) {
    const TaviAml zoo(ZooFile);
    ASSERT_EQ(zoo.HelpersSize(0, 2), 2);
    EXPECT_EQ(zoo.HelperButtonName(0, 2, 0), "Fill");
    EXPECT_EQ(zoo.HelperFunction(0, 2, 0), "helperFill");
    EXPECT_EQ(zoo.HelperBrief(0, 2, 0), "Fill in");
    EXPECT_EQ(zoo.HelperDescription(0, 2, 0), "Fills the field from FROM");
    EXPECT_EQ(zoo.HelperIcon(0, 2, 0), "$BASE/icons/fill.png");
    EXPECT_EQ(zoo.HelperButtonName(0, 2, 1), "View");
    EXPECT_EQ(zoo.HelperIcon(0, 2, 1), "");
    EXPECT_EQ(zoo.HelpersSize(0, 0), 0);
  }

  TEST(TaviAmlReader, GroupIndexIgnoresCase) {
    const TaviAml zoo(ZooFile);
    EXPECT_EQ(zoo.GroupIndex("numbers"), 1);
    EXPECT_EQ(zoo.GroupIndex("SWITCHES"), 3);
    EXPECT_EQ(zoo.GroupIndex("Number"), -1);
  }

  TEST(TaviAmlReader, IsParamInPvlIncludeIgnoresCase) {
    const TaviAml zoo(ZooFile);
    QString name = "From";
    std::vector<QString> include = {"TO", "from"};
    std::vector<QString> none;
    std::vector<QString> longer = {"FROMLIST"};
    EXPECT_TRUE(zoo.IsParamInPvlInclude(name, include));
    EXPECT_FALSE(zoo.IsParamInPvlInclude(name, none));
    EXPECT_FALSE(zoo.IsParamInPvlInclude(name, longer));
  }

  TEST(TaviAmlReader, NamesComeFromTheFirstAttributeWhateverItIsCalled) {
    const Description d("<application id=\"MixedCase\">"
                        "<groups><group label=\"Group One\"><parameter key=\"From\">"
                        "<option x=\"lower\" value=\"ignored\" /></parameter>"
                        "<parameter><helpers><helper>"
                        "</helper><helper icon=\"Button\" name=\"n\" /></helpers></parameter>"
                        "</group></groups></application>");
    const TaviAml aml(d.file());
    EXPECT_EQ(aml.ProgramName(), "mixedcase");
    EXPECT_EQ(aml.GroupName(0), "Group One");
    EXPECT_EQ(aml.ParamName(0, 0), "From");
    EXPECT_EQ(aml.ParamListValue(0, 0, 0), "LOWER");
    EXPECT_EQ(aml.ParamName(0, 1), "");
    EXPECT_EQ(aml.HelperButtonName(0, 1, 0), "");
    EXPECT_EQ(aml.HelperButtonName(0, 1, 1), "Button");
  }

  TEST(TaviAmlReader, TextCollection) {
    const struct {
      QByteArray inner;
      QString brief;
    } cases[] = {
        {"<brief>  padded  </brief>", "padded"},
        {"<brief>first</brief><type>x</type><brief> second</brief>", "firstsecond"},
        {"<brief>a <b class=\"c\">bold</b> word</brief>", "a<b>bold</b>word"},
        {"<brief>empty <br/> tag</brief>", "empty<br></br>tag"},
        {"<brief>x &lt; y &amp;&#65; z</brief>", "x < y &A z"},
        {"<brief>keep <![CDATA[<raw>]]> text</brief>", "keep <raw> text"},
        {"<list><brief>inside list</brief></list>", "inside list"},
        {"<unknown><brief>swallowed</brief></unknown>", ""},
        {"<unknown><unknown/><brief>swallowed</brief></unknown><brief>kept</brief>", "kept"},
    };
    for (const auto &c : cases) {
      const Description d(oneParameter(c.inner));
      const TaviAml aml(d.file());
      EXPECT_EQ(aml.ParamBrief(0, 0), c.brief) << c.inner.constData();
    }
  }

  // The blanks of a long text must survive however the parser cuts it up.
  TEST(TaviAmlReader, LongTextKeepsItsBlanks) {
    QByteArray words;
    for (int i = 0; i < 20000; i++) {
      words += "word" + QByteArray::number(i % 10) + " ";
    }
    const Description d(oneParameter("<description>" + words + "</description>"));
    const TaviAml aml(d.file());
    EXPECT_EQ(aml.ParamDescription(0, 0), QString::fromLatin1(words.trimmed()));
  }

  TEST(TaviAmlReader, OddAndListsOfItems) {
    const Description d(oneParameter(
        "<odd>text <b>inside</b></odd><type>integer</type>"
        "<default><item>1</item><junk>2</junk></default><default><item>3</item></default>"
        "<option value=\"direct\"><exclusions><item>A</item></exclusions>"
        "<exclusions><item>B</item></exclusions></option>"));
    const TaviAml aml(d.file());
    EXPECT_EQ(aml.ParamOdd(0, 0), "TRUE");
    EXPECT_EQ(aml.ParamType(0, 0), "integer");
    EXPECT_EQ(aml.ParamDefault(0, 0), "1");
    ASSERT_EQ(aml.ParamListSize(0, 0), 1);
    EXPECT_EQ(aml.ParamListValue(0, 0, 0), "DIRECT");
    ASSERT_EQ(aml.ParamListExcludeSize(0, 0, 0), 2);
    EXPECT_EQ(aml.ParamListExclude(0, 0, 0, 1), "B");
  }

  TEST(TaviAmlReader, Versions) {
    const struct {
      QByteArray history;
      QString version;
    } cases[] = {
        {"", "000-00-00"},
        {"<history><change name=\"a\" date=\"2004-02-01\"/><change name=\"b\" "
         "date=\"2003-12-31\"/></history>",
         "2004-02-01"},
        {"<history><change date=\"2003-12-31\" name=\"b\"/><change name=\"a\" "
         "date=\"2004-02-01\"/></history>",
         "2004-02-01"},
        {"<history><change/><change name=\"only\"/></history>", "000-00-00"},
        {"<history><change x=\"1\" y=\"2\" date=\"2010-01-01\"/></history>", "000-00-00"},
    };
    for (const auto &c : cases) {
      const Description d("<application name=\"v\">" + c.history + "</application>");
      const TaviAml aml(d.file());
      EXPECT_EQ(aml.Version(), c.version) << c.history.constData();
    }
  }

  TEST(TaviAmlReader, UnknownRootElementGivesAnEmptyDescription) {
    const Description d("<program name=\"p\"><brief>b</brief><groups><group name=\"g\"/>"
                        "</groups></program>");
    const TaviAml aml(d.file());
    EXPECT_EQ(aml.ProgramName(), "");
    EXPECT_EQ(aml.Brief(), "");
    EXPECT_EQ(aml.NumGroups(), 0);
  }

  TEST(TaviAmlReader, MalformedDescriptions) {
    const QString prefix = "**PROGRAMMER ERROR** Error in application XML file line: ";
    const struct {
      QByteArray xml;
      QString message;
    } cases[] = {
        {"<application name=\"a\"><brief>x</application>",
         "1 char: 33. expected end of tag 'brief'"},
        {"<application name=\"a\"><brief>x</brief>\n<groups></group></application>",
         "2 char: 11. expected end of tag 'groups'"},
        {"<application name=\"a\"><brief>&foo;</brief></application>",
         "1 char: 35. entity 'foo' not found"},
        {"<application name=a></application>", "1 char: 19. attribute value expected"},
        {"hello", "1 char: 1. invalid document structure"},
        {"", "1 char: 1. invalid document structure"},
        {"<application name=\"a\"></application><extra/>",
         "1 char: 37. comment or processing instruction expected"},
        {"<?xml version=\"1.0\" encoding=\"NOPE\"?><application/>",
         "1 char: 38. unable to create converter for 'NOPE' encoding"},
        // A warning of the parser stops the reading as an error does.
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE application [\n"
         "<!ATTLIST application name CDATA \"x\">\n"
         "<!ATTLIST application name CDATA \"y\">\n]>\n<application name=\"a\"/>",
         "4 char: 27. attribute 'name' has already been declared for element 'application'"},
        {"<application name=\"a\"><groups><group name=\"g\"><parameter name=\"p\">"
         "<brief>fine</brief>\n\n   <default><item>1</default></parameter></group></groups>"
         "</application>",
         "3 char: 22. expected end of tag 'item'"},
    };
    for (const auto &c : cases) {
      const Description d(c.xml);
      EXPECT_EQ(failureOf([&] { TaviAml aml(d.file()); }), prefix + c.message + ".")
          << c.xml.constData();
    }
  }

  TEST(TaviAmlReader, MissingDescription) {
    const TemporaryFolder folder;
    const QString missing = folder.filePath("missing.xml");
    EXPECT_EQ(failureOf([&] { TaviAml aml(missing); }),
              "**PROGRAMMER ERROR** Error in application XML file line: 0 char: 0. "
              "unable to open primary document entity '" + missing + "'.");
  }
}
