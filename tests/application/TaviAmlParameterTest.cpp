#include <functional>

#include <gtest/gtest.h>

#include "FailureText.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "TestEnvironment.h"

#include "FileName.h"
#include "IException.h"
#include "IString.h"
#include "TaviAml.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;
using Tavi::Testing::failureOf;

namespace {
  const QString ZooFile = TAVI_TEST_DATA_DIR "/application/parameterZoo.xml";

  //! A store read from a description made of the given parameters, in one group.
  class Store {
    public:
      explicit Store(const QByteArray &parameters)
          : m_file(m_folder.writeFile("app.xml", "<application name=\"test\"><groups>"
                                                 "<group name=\"G\">" +
                                                     parameters + "</group></groups></application>")),
            m_aml(m_file) {
      }

      TaviAml &aml() {
        return m_aml;
      }

    private:
      TemporaryFolder m_folder;
      QString m_file;
      TaviAml m_aml;
  };

  QByteArray parameter(const QByteArray &name, const QByteArray &type,
                       const QByteArray &more = "") {
    return "<parameter name=\"" + name + "\"><type>" + type + "</type>" + more + "</parameter>";
  }

  TEST(TaviAmlParameter, ReturnParamByPrefix) {
    Store store(parameter("FROM", "cube") + parameter("FROMLIST", "filename") +
                parameter("LINES", "integer"));
    const TaviAml &aml = store.aml();
    const struct {
      QString asked;
      QString found;
    } cases[] = {
        {"FROM", "FROM"},   {"from", "FROM"},   {"froml", "FROMLIST"},
        {"FromList", "FROMLIST"}, {"l", "LINES"},
        {"FR", "**USER ERROR** Parameter [FR] is not unique."},
        {"TO", "**USER ERROR** Unknown parameter [TO]."},
        {"fromlists", "**USER ERROR** Unknown parameter [fromlists]."},
        {"", "**USER ERROR** Parameter [] is not unique."},
    };
    for (const auto &c : cases) {
      QString found;
      const QString failure = failureOf([&] { found = aml.ReturnParam(c.asked)->name; });
      EXPECT_EQ(found.isEmpty() ? failure : found, c.found) << c.asked.toStdString();
    }
  }

  TEST(TaviAmlParameter, ReturnParamEdges) {
    Store single(parameter("ONLY", "string"));
    EXPECT_EQ(single.aml().ReturnParam("")->name, "ONLY");

    Store twice("<parameter name=\"SAME\"><type>string</type></parameter></group>"
                "<group name=\"H\"><parameter name=\"same\"><type>string</type></parameter>");
    EXPECT_EQ(failureOf([&] { twice.aml().ReturnParam("Same"); }),
              "**USER ERROR** Parameter [Same] is not unique.");
    EXPECT_EQ(failureOf([&] { twice.aml().ReturnParam("sa"); }),
              "**USER ERROR** Parameter [sa] is not unique.");
  }

  TEST(TaviAmlParameter, StoreWithoutGroups) {
    TemporaryFolder folder;
    const TaviAml aml(folder.writeFile("a.xml", "<application name=\"empty\"/>"));
    EXPECT_EQ(failureOf([&] { aml.ReturnParam(""); }), "**USER ERROR** Unknown parameter [].");
  }

  TEST(TaviAmlParameter, PutAsStringAndClear) {
    Store store(parameter("TEXT", "string", "<default><item>d</item></default>") +
                parameter("LIST", "string"));
    TaviAml &aml = store.aml();

    EXPECT_FALSE(aml.WasEntered("TEXT"));
    aml.PutAsString("te", "");
    EXPECT_TRUE(aml.WasEntered("TEXT"));
    EXPECT_EQ(failureOf([&] { aml.PutAsString("tExt", "again"); }),
              "**USER ERROR** A value for this parameter [tExt] has already been entered.");
    EXPECT_EQ(aml.GetAsString("TEXT"), "");
    aml.Clear("TEXT");
    EXPECT_FALSE(aml.WasEntered("TEXT"));
    EXPECT_EQ(aml.GetAsString("TEXT"), "d");
    aml.PutAsString("TEXT", "again");
    EXPECT_EQ(aml.GetAsString("TEXT"), "again");

    aml.PutAsString("LIST", std::vector<QString>{});
    EXPECT_FALSE(aml.WasEntered("LIST"));
    aml.PutAsString("LIST", std::vector<QString>{"a", "b"});
    std::vector<QString> values = {"left over"};
    aml.GetAsString("LIST", values);
    EXPECT_EQ(values, (std::vector<QString>{"a", "b"}));
  }

  TEST(TaviAmlParameter, StringToBool) {
    Store store(parameter("X", "string"));
    const TaviAml &aml = store.aml();
    const struct {
      QString text;
      QString result;
    } cases[] = {
        {"yes", "true"},
        {"t", "true"},
        {"True", "true"},
        {"Y", "true"},
        {"", "false"},
        {"n", "false"},
        {"FALSE", "false"},
        {"f", "false"},
        {"No", "false"},
        {"1", "**PROGRAMMER ERROR** Invalid boolean value [1]."},
        {"on", "**PROGRAMMER ERROR** Invalid boolean value [ON]."},
        {" YES", "**PROGRAMMER ERROR** Invalid boolean value [ YES]."},
    };
    for (const auto &c : cases) {
      QString result;
      const QString failure =
          failureOf([&] { result = aml.StringToBool(c.text) ? "true" : "false"; });
      EXPECT_EQ(result.isEmpty() ? failure : result, c.result) << c.text.toStdString();
    }
  }

  TEST(TaviAmlParameter, ZooDefaultsThroughTheGetters) {
    const TaviAml zoo(ZooFile);
    EXPECT_EQ(zoo.GetInteger("BOXSIZE"), 3);
    EXPECT_EQ(zoo.GetDouble("THRESH"), 0.5);
    EXPECT_EQ(zoo.GetString("interp"), "cubic");
    EXPECT_EQ(zoo.GetString("MODE"), "ALPHA");
    EXPECT_TRUE(zoo.GetBoolean("FLAG"));
    EXPECT_FALSE(zoo.GetBoolean("NOFILE"));
    EXPECT_EQ(zoo.GetAsString("SKIP"), "7");

    std::vector<double> scales;
    zoo.GetDouble("SCALES", scales);
    EXPECT_EQ(scales, (std::vector<double>{1.0, 2.5, 3.0}));

    EXPECT_EQ(failureOf([&] { zoo.GetDouble("LOWER"); }),
              "**USER ERROR** Parameter [LOWER] has no value.");
    EXPECT_EQ(failureOf([&] { zoo.GetAsString("LOWER"); }),
              "**PROGRAMMER ERROR** Parameter [LOWER] has no value.");
    EXPECT_EQ(failureOf([&] { zoo.GetFileName("FROM"); }),
              "**USER ERROR** Parameter [FROM] has no value.");
  }

  TEST(TaviAmlParameter, GettersCheckTheType) {
    const TaviAml zoo(ZooFile);
    std::vector<QString> texts;
    std::vector<int> integers;
    std::vector<double> doubles;
    std::vector<bool> flags;
    const struct {
      std::function<void()> call;
      QString message;
    } cases[] = {
        {[&] { zoo.GetBoolean("skip"); }, "Parameter [skip] is not a boolean."},
        {[&] { zoo.GetBoolean("skip", flags); }, "Parameter [skip] is not a boolean."},
        {[&] { zoo.GetString("BOX"); }, "Parameter [BOX] is not a string."},
        {[&] { zoo.GetString("BOX", texts); }, "Parameter [BOX] is not a string."},
        {[&] { zoo.GetFileName("LABEL"); }, "Parameter [LABEL] is not a filename."},
        {[&] { zoo.GetFileName("LABEL", texts); }, "Parameter [LABEL] is not a filename."},
        {[&] { zoo.GetDouble("SKIP"); }, "Parameter [SKIP] is not a double."},
        {[&] { zoo.GetDouble("SKIP", doubles); }, "Parameter [SKIP] is not a double."},
        {[&] { zoo.GetInteger("THRESHOLD"); }, "Parameter [THRESHOLD] is not an integer."},
        {[&] { zoo.GetInteger("THRESHOLD", integers); },
         "Parameter [THRESHOLD] is not an integer."},
        // The type is checked before the value: LOWER has none.
        {[&] { zoo.GetInteger("LOWER"); }, "Parameter [LOWER] is not an integer."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf(c.call), "**PROGRAMMER ERROR** " + c.message);
    }
    EXPECT_EQ(zoo.GetAsString("FLAG"), "TRUE");
  }

  TEST(TaviAmlParameter, GetStringResolvesListOptions) {
    const QByteArray options =
        "<default><item>nearest</item></default><list><option value=\"NEAREST\"/>"
        "<option value=\"NEARBY\"/><option value=\"abc\"/><option value=\"AB\"/>"
        "<option value=\"LINEAR\"/><option value=\"CUBIC\"/></list>";
    const struct {
      QString entry;
      QString result;
    } cases[] = {
        {"", "nearest"},
        {"nearest", "NEAREST"},
        {"NeArBy", "NEARBY"},
        {"near", "**USER ERROR** Value [NEAR] for parameter [interp] is not unique."},
        {"ab", "AB"},
        {"abx", "AB"},
        {"abcd", "**USER ERROR** Value [ABCD] for parameter [interp] is not unique."},
        {"lin", "LINEAR"},
        {"linearx", "LINEAR"},
        {"cubicle", "CUBIC"},
        {"a", "**USER ERROR** Value [A] for parameter [interp] is not unique."},
        {"spline", "**USER ERROR** Value [SPLINE] for parameter [interp] is not a valid value."},
    };
    for (const auto &c : cases) {
      Store store(parameter("INTERP", "string", options) + parameter("FREE", "combo"));
      if (!c.entry.isEmpty()) {
        store.aml().PutAsString("INTERP", c.entry);
      }
      QString result;
      const QString failure = failureOf([&] { result = store.aml().GetString("interp"); });
      EXPECT_EQ(result.isEmpty() ? failure : result, c.result) << c.entry.toStdString();
    }

    Store store(parameter("FREE", "combo"));
    store.aml().PutAsString("FREE", "As Typed");
    EXPECT_EQ(store.aml().GetString("FREE"), "As Typed");
    std::vector<QString> texts;
    store.aml().GetString("FREE", texts);
    EXPECT_EQ(texts, (std::vector<QString>{"As Typed"}));
  }

  TEST(TaviAmlParameter, GetFileName) {
    const struct {
      QString entry;
      QString extension;
      QString result;
    } cases[] = {
        {"/data/a.lbl", "cub", "/data/a.lbl.cub"},
        {"/data/a.cub", "cub", "/data/a.cub"},
        {"/data/a.cub+1,2", "cub", "/data/a.cub"},
        {"/data/a+1,2", "cub", "/data/a.cub"},
        {"/data/a.cub+8bit", "", "/data/a.cub"},
        {"$TAVIROOT/x.cub", "", Testing::TestEnvironment::instance().taviRoot() + "/x.cub"},
    };
    for (const auto &c : cases) {
      Store store(parameter("FROM", "cube"));
      store.aml().PutAsString("FROM", c.entry);
      EXPECT_EQ(store.aml().GetFileName("FROM", c.extension), c.result) << c.entry.toStdString();
    }

    Store store(parameter("FILES", "filename"));
    store.aml().PutAsString("FILES", std::vector<QString>{"/a/b.txt+x", "/c/d"});
    std::vector<QString> names;
    store.aml().GetFileName("FILES", names);
    EXPECT_EQ(names, (std::vector<QString>{"/a/b.txt", "/c/d"}));
  }

  TEST(TaviAmlParameter, ConversionsOfEnteredTexts) {
    Store store(parameter("N", "integer") + parameter("D", "double") +
                parameter("B", "boolean") + parameter("BS", "boolean"));
    TaviAml &aml = store.aml();
    aml.PutAsString("N", std::vector<QString>{"-7", "12"});
    aml.PutAsString("D", "16#3F800000#");
    aml.PutAsString("B", "on");
    aml.PutAsString("BS", std::vector<QString>{"yes", "n", ""});

    std::vector<int> integers;
    aml.GetInteger("N", integers);
    EXPECT_EQ(integers, (std::vector<int>{-7, 12}));
    EXPECT_EQ(aml.GetDouble("D"), 1.0);
    // The single boolean reads the wider word list; the list form the short one.
    EXPECT_TRUE(aml.GetBoolean("B"));
    std::vector<bool> flags;
    aml.GetBoolean("BS", flags);
    EXPECT_EQ(flags, (std::vector<bool>{true, false, false}));

    aml.Clear("BS");
    aml.PutAsString("BS", "on");
    EXPECT_EQ(failureOf([&] { aml.GetBoolean("BS", flags); }),
              "**PROGRAMMER ERROR** Invalid boolean value [ON].");
    aml.Clear("N");
    aml.PutAsString("N", "12x");
    EXPECT_EQ(failureOf([&] { aml.GetInteger("N"); }),
              "**ERROR** Failed to convert string [12x] to an integer.");
  }

  TEST(TaviAmlParameter, TypedSettersStoreTexts) {
    Store store(parameter("I", "integer") + parameter("D", "double") +
                parameter("B", "boolean") + parameter("S", "combo") +
                parameter("F", "cube"));
    TaviAml &aml = store.aml();
    aml.PutInteger("I", -7);
    aml.PutDouble("D", 0.5);
    aml.PutBoolean("B", std::vector<bool>{true, false, true});
    aml.PutString("S", "free text");
    aml.PutFileName("F", "$TAVIROOT/a.cub+8bit");

    std::vector<QString> texts;
    aml.GetAsString("B", texts);
    EXPECT_EQ(texts, (std::vector<QString>{"YES", "NO", "YES"}));
    EXPECT_EQ(aml.GetAsString("I"), "-7");
    EXPECT_EQ(aml.GetAsString("D"), toString(0.5, 14));
    EXPECT_EQ(aml.GetAsString("S"), "free text");
    EXPECT_EQ(aml.GetAsString("F"), "$TAVIROOT/a.cub+8bit");

    aml.Clear("I");
    aml.PutInteger("I", std::vector<int>{});
    EXPECT_FALSE(aml.WasEntered("I"));
    aml.PutInteger("I", std::vector<int>{1, 2});
    aml.GetAsString("I", texts);
    EXPECT_EQ(texts, (std::vector<QString>{"1", "2"}));
  }

  TEST(TaviAmlParameter, TypedSetterFailures) {
    Store store(parameter("I", "integer") + parameter("D", "double") +
                parameter("S", "string", "<list><option value=\"ONE\"/></list>"));
    TaviAml &aml = store.aml();
    aml.PutAsString("I", "1");
    const QString saved =
        "**PROGRAMMER ERROR** A value for this parameter [i] has already been saved (possibly "
        "by TaviGui). If you need to change the value use \"Clear\" before the Put.";
    const struct {
      std::function<void()> call;
      QString message;
    } cases[] = {
        {[&] { aml.PutInteger("D", 1); }, "**PROGRAMMER ERROR** Parameter [D] is not an integer."},
        {[&] { aml.PutDouble("I", 1.0); }, "**PROGRAMMER ERROR** Parameter [I] is not a double."},
        {[&] { aml.PutBoolean("I", true); }, "**PROGRAMMER ERROR** Parameter [I] is not a boolean."},
        {[&] { aml.PutFileName("I", "x"); }, "**PROGRAMMER ERROR** Parameter [I] is not a filename."},
        {[&] { aml.PutString("I", "x"); }, "**PROGRAMMER ERROR** Parameter [I] is not a string."},
        {[&] { aml.PutInteger("i", 2); }, saved},
        {[&] { aml.PutInteger("X", 2); }, "**USER ERROR** Unknown parameter [X]."},
    };
    for (const auto &c : cases) {
      EXPECT_EQ(failureOf(c.call), c.message);
    }
    EXPECT_EQ(aml.GetAsString("I"), "1");

    // A value that fails verification stays stored.
    EXPECT_EQ(failureOf([&] { aml.PutString("S", "two"); }),
              "**USER ERROR** Value of [S] must be one of [ONE].");
    EXPECT_TRUE(aml.WasEntered("S"));
    EXPECT_EQ(failureOf([&] { aml.PutString("S", "one"); }),
              "**PROGRAMMER ERROR** A value for this parameter [S] has already been saved "
              "(possibly by TaviGui). If you need to change the value use \"Clear\" before the "
              "Put.");
    aml.Clear("S");
    aml.PutString("S", "one");
    EXPECT_EQ(aml.GetString("S"), "ONE");
  }
}
