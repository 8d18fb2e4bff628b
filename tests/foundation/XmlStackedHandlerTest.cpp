#include <gtest/gtest.h>

#include <QStringList>
#include <QXmlInputSource>

#include <functional>
#include <memory>
#include <vector>

#include "ErrorExpectations.h"
#include "IException.h"
#include "XmlStackedHandler.h"
#include "XmlStackedHandlerReader.h"

QT_WARNING_DISABLE_DEPRECATED

using namespace Tavi;
using Tavi::Testing::expectError;

namespace {
  // Records every event it receives as "tag:event" and pushes a new
  // recorder for each element named by childElement.
  class RecordingHandler : public XmlStackedHandler {
    public:
      RecordingHandler(QString tag, QStringList &log, QString childElement = QString())
          : m_tag(tag), m_log(log), m_childElement(childElement) {
      }

      bool startElement(const QString &namespaceURI, const QString &localName,
                        const QString &qName, const QXmlAttributes &atts) override {
        XmlStackedHandler::startElement(namespaceURI, localName, qName, atts);
        QString id = atts.value("id");
        m_log << m_tag + ":start " + localName + (id.isEmpty() ? "" : "#" + id);
        if (localName == raiseAt) {
          throw IException(IException::UserError, "Cannot read [" + localName + "]", TAVI_FILEINFO);
        }
        if (localName == popAt && reader()) {
          reader()->popContentHandler();
        }
        else if (localName == m_childElement && reader() && !m_pushing) {
          m_children.push_back(std::make_unique<RecordingHandler>(
              m_tag + ">", m_log, m_childElement == "b" ? "c" : QString()));
          m_children.back()->raiseAt = raiseAt;
          m_pushing = true;
          reader()->pushContentHandler(m_children.back().get());
          m_pushing = false;
        }
        return true;
      }

      bool endElement(const QString &namespaceURI, const QString &localName,
                      const QString &qName) override {
        m_log << m_tag + ":end " + localName;
        return XmlStackedHandler::endElement(namespaceURI, localName, qName);
      }

      QString popAt;
      QString raiseAt;

    private:
      QString m_tag;
      QStringList &m_log;
      QString m_childElement;
      bool m_pushing = false;
      std::vector<std::unique_ptr<RecordingHandler>> m_children;
  };

  bool parse(XmlStackedHandlerReader &reader, const QString &xml) {
    QXmlInputSource source;
    source.setData(xml);
    return reader.parse(source);
  }
}

TEST(XmlStackedHandler, ThreeLevelsHandOverAndReturnTheEndEvents) {
  QStringList log;
  XmlStackedHandlerReader reader;
  RecordingHandler top("T", log, "b");
  reader.pushContentHandler(&top);

  ASSERT_TRUE(parse(reader, "<a><b id='1'><c id='2'><d/></c></b><e/></a>"));

  QStringList expected = {
    "T:start a",
    "T:start b#1",       // the parent sees the child's start, pushes a handler,
    "T>:start b#1",      // which receives the same start replayed
    "T>:start c#2",
    "T>>:start c#2",
    "T>>:start d",
    "T>>:end d",
    "T>>:end c",         // depth 0: pops itself, end travels one level up
    "T>:end c",
    "T>:end b",
    "T:end b",
    "T:start e",
    "T:end e",
    "T:end a",
  };
  EXPECT_EQ(expected, log);
  EXPECT_EQ(nullptr, reader.topContentHandler());
}

TEST(XmlStackedHandler, PoppingTheLastHandlerDropsLaterEvents) {
  QStringList log;
  XmlStackedHandlerReader reader;
  RecordingHandler top("T", log);
  top.popAt = "a";
  reader.pushContentHandler(&top);

  ASSERT_TRUE(parse(reader, "<r><a/><b></b></r>"));
  EXPECT_EQ(QStringList({"T:start r", "T:start a"}), log);
  EXPECT_EQ(nullptr, reader.topContentHandler());
}

TEST(XmlStackedHandler, WithoutAReaderEndOnlyLowersTheDepth) {
  QStringList log;
  RecordingHandler loose("L", log);
  QXmlAttributes none;
  loose.startElement("", "x", "x", none);
  EXPECT_TRUE(loose.endElement("", "x", "x"));
  EXPECT_TRUE(loose.endElement("", "y", "y"));
  EXPECT_EQ(QStringList({"L:start x", "L:end x", "L:end y"}), log);
}

TEST(XmlStackedHandler, FatalErrorStopsTheParse) {
  QStringList log;
  XmlStackedHandlerReader reader;
  RecordingHandler top("T", log);
  reader.pushContentHandler(&top);
  reader.setErrorHandler(&top);
  EXPECT_FALSE(parse(reader, "<a><b></a>"));
}

// A handler's exception must not unwind through Qt's parser: it stops the
// parse where it was raised and comes out of parse() once the parser is done,
// and the reader parses the next document as if nothing had happened.
TEST(XmlStackedHandler, AHandlersErrorStopsTheParseAndLeavesParse) {
  struct Case {
    QString raiseAt;
    QStringList eventsUpToTheError;
  };
  const std::vector<Case> cases = {
    {"a", {"T:start a"}},
    {"c", {"T:start a", "T:start b", "T>:start b", "T>:start c"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.raiseAt.toStdString());
    QStringList log;
    XmlStackedHandlerReader reader;
    RecordingHandler top("T", log, "b");
    top.raiseAt = c.raiseAt;
    reader.pushContentHandler(&top);
    expectError([&] { parse(reader, "<a><b><c/></b><c/><e/></a>"); }, IException::UserError,
                "Cannot read [" + c.raiseAt + "]");
    EXPECT_EQ(c.eventsUpToTheError, log);

    while (reader.topContentHandler()) {
      reader.popContentHandler();
    }
    QStringList nextLog;
    RecordingHandler next("N", nextLog);
    reader.pushContentHandler(&next);
    EXPECT_TRUE(parse(reader, "<x/>"));
    EXPECT_EQ(QStringList({"N:start x", "N:end x"}), nextLog);
  }
}

// Qt's parser descends one call per element: a document nested 50,000 deep
// ended the process with its stack. The reader takes 256 levels and refuses
// the 257th, naming the document, before the parser goes deeper; the next
// parse starts from the top again.
TEST(XmlStackedHandler, ADocumentNestedTooDeepIsRefusedNamingIt) {
  auto nested = [](int depth) {
    return QString("<a>").repeated(depth) + QString("</a>").repeated(depth);
  };
  QStringList log;
  XmlStackedHandlerReader reader;
  RecordingHandler top("T", log);
  reader.pushContentHandler(&top);
  EXPECT_TRUE(parse(reader, nested(XmlStackedHandlerReader::DeepestElementNesting)));
  EXPECT_EQ("T:end a", log.value(log.size() - 1)) << "read to its end";

  struct Case {
    QString name;
    int depth;
    QString message;
  };
  const std::vector<Case> cases = {
    {"", 257, "An XML document is nested more than [256] elements deep"},
    {"/p/directory.xml", 50000, "The XML document [/p/directory.xml] is nested more than [256] elements deep"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.depth);
    reader.setDocumentName(c.name);
    expectError([&] { parse(reader, nested(c.depth)); }, IException::IoError, c.message);
  }
  EXPECT_TRUE(parse(reader, nested(XmlStackedHandlerReader::DeepestElementNesting)));
}
