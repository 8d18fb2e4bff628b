// A program description never makes the reader fetch what it names outside
// itself: external entities and DTDs stay unread.
#include <gtest/gtest.h>

#include "IException.h"
#include "QtPrinting.h"
#include "TaviAml.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;

namespace {
  QString briefOrFailure(const QString &file) {
    try {
      TaviAml aml(file);
      return "brief:" + aml.Brief();
    }
    catch (IException &e) {
      return e.toString(false);
    }
  }
}

TEST(TaviAmlExternalEntity, NamedFilesAreNotRead) {
  TemporaryFolder folder;
  const QString secret = folder.writeFile("secret.txt", "SECRET");
  folder.writeFile("outside.dtd", "<!ENTITY fromDtd \"SECRET\">");
  const QByteArray body = "<application name=\"a\"><brief>&inner;</brief></application>";

  const QString withEntity = folder.writeFile(
      "entity.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE application [\n<!ENTITY inner SYSTEM \"file://" +
                        secret.toLatin1() + "\">\n]>\n" + body);
  const QString withDtd = folder.writeFile(
      "dtd.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE application SYSTEM \"outside.dtd\">\n"
                 "<application name=\"a\"><brief>&fromDtd;</brief></application>");

  for (const QString &file : {withEntity, withDtd}) {
    const QString result = briefOrFailure(file);
    EXPECT_FALSE(result.contains("SECRET")) << result.toStdString();
  }
}
