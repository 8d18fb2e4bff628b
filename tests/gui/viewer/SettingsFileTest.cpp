#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <functional>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLine>
#include <QRect>
#include <QSettings>
#include <QSize>
#include <QStringList>
#include <QUrl>
#include <QVariant>


#include "AsAnotherUser.h"
#include "SettingsFile.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using Tavi::Testing::TemporaryFolder;

namespace {
  QByteArray streamed(const std::function<void(QDataStream &)> &write,
                      QDataStream::Version version = QDataStream::Qt_4_0) {
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(version);
    write(stream);
    return bytes;
  }

  //! A value as QSettings streams it between "@Variant(" and ")".
  QByteArray variantPayload(const QVariant &value) {
    return streamed([&](QDataStream &stream) { stream << value; });
  }

  //! A type id followed by raw 32-bit numbers.
  QByteArray claim(quint32 type, std::vector<quint32> numbers) {
    return streamed([&](QDataStream &stream) {
      stream << type;
      for (quint32 number : numbers) stream << number;
    });
  }

  QVariant nestedLists(int depth) {
    QVariant value(1);
    for (int i = 0; i < depth; i++) value = QVariantList{value};
    return value;
  }

  struct Payload {
    const char *name;
    QByteArray bytes;
  };

  //! One value of every type a settings file may stream, the containers nested.
  std::vector<Payload> soundPayloads() {
    QVariantMap map{{"k", 1}, {"", QString()}};
    QVariantHash hash{{"h", QStringList{"a"}}};
    return {
        {"bool", variantPayload(true)},
        {"int", variantPayload(-7)},
        {"uint", variantPayload(7u)},
        {"qlonglong", variantPayload(qlonglong(1) << 40)},
        {"qulonglong", variantPayload(qulonglong(1) << 63)},
        {"double", variantPayload(0.1)},
        {"float", variantPayload(2.5f)},
        {"QChar", variantPayload(QChar('A'))},
        {"short", variantPayload(QVariant::fromValue<short>(3))},
        {"long", variantPayload(QVariant::fromValue<long>(3))},
        {"uchar", variantPayload(QVariant::fromValue<uchar>(3))},
        {"QSize", variantPayload(QSize(3, 4))},
        {"QSizeF", variantPayload(QSizeF(1.5, 2))},
        {"QPoint", variantPayload(QPoint(-1, 2))},
        {"QPointF", variantPayload(QPointF(1.5, 2))},
        {"QRect", variantPayload(QRect(1, 2, 3, 4))},
        {"QRectF", variantPayload(QRectF(1, 2, 3, 4.5))},
        {"QLine", variantPayload(QLine(1, 2, 3, 4))},
        {"QLineF", variantPayload(QLineF(1, 2, 3, 4))},
        {"QColor", variantPayload(QColor(1, 2, 3))},
        {"invalid QColor", variantPayload(QColor())},
        {"QDate", variantPayload(QDate(2020, 1, 2))},
        {"QTime", variantPayload(QTime(1, 2, 3, 4))},
        {"QDateTime", variantPayload(QDateTime(QDate(2020, 1, 2), QTime(3, 4), Qt::UTC))},
        {"QString", variantPayload(QString("text"))},
        {"null QString", variantPayload(QString())},
        {"QByteArray", variantPayload(QByteArray("\0\xff", 2))},
        {"null QByteArray", variantPayload(QByteArray())},
        {"QStringList", variantPayload(QStringList{"a", "", QString()})},
        {"empty QStringList", variantPayload(QStringList())},
        {"QVariantList", variantPayload(QVariantList{1, QVariant(), QByteArray("x"), 2.5f})},
        {"QVariantMap", variantPayload(map)},
        {"QVariantHash", variantPayload(hash)},
        {"nested", variantPayload(QVariantList{map, QVariantList{hash}, nestedLists(30)})},
    };
  }

  //! The smallest claim of each container that its bytes cannot hold.
  std::vector<Payload> unsoundPayloads() {
    return {
        {"list of 2^31 - 1", claim(9, {0x7fffffff})},
        {"map of 2^31 - 1", claim(8, {0x7fffffff})},
        {"hash of 2^31 - 1", claim(28, {0x7fffffff})},
        {"string list of 2^31 - 1", claim(11, {0x7fffffff})},
        {"string of 2^31 - 1 bytes", claim(10, {0x7fffffff})},
        {"byte array of 2^31 - 1 bytes", claim(12, {0x7fffffff})},
        {"list claiming 2, holding 1 int", claim(9, {2, 2, 1})},
        {"string list claiming 2, holding 1 null", claim(11, {2, 0xffffffff})},
        {"string claiming a byte past its end", claim(10, {5, 0})},
        {"map whose key claims the rest", claim(8, {1, 0x7fffffff, 0, 0})},
        {"unknown type", claim(13, {3, 0})},
        {"url", variantPayload(QVariant(QUrl("http://a")))},
        {"user type", claim(127, {4, 0x466f6f00, 0})},
        {"type past every known", claim(0x7fffffff, {0, 0})},
        {"nested past the depth bound", variantPayload(nestedLists(40))},
        {"empty", QByteArray()},
    };
  }

  QByteArray readAll(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
  }

  //! A line of the form the fuzzer found: a list claiming 2^31 - 1 entries.
  const QByteArray HugeListLine = "sortingEnabled=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n";

  //! Every type Tavi's windows store, written by Qt itself, in two sections.
  void writeGoodValues(const QString &path) {
    QSettings settings(path, QSettings::NativeFormat);
    settings.setValue("flag", true);
    settings.setValue("count", 42);
    settings.setValue("ratio", 0.1);
    settings.setValue("scale", 2.5f);
    settings.setValue("text", QString("a, \"quoted\" \\ value;\n"));
    settings.setValue("names", QStringList{"one", "two, three", ""});
    settings.setValue("state", QByteArray("\0\x01\xff\\(\")", 8));
    settings.setValue("size", QSize(800, 600));
    settings.setValue("pos", QPoint(-3, 40));
    settings.setValue("window/sizes", QVariantList{100, 2.5f, QSize(1, 2)});
    settings.setValue("window/map", QVariantMap{{"k", QStringList{"v"}}});
  }

  void expectGoodValues(const QString &path) {
    QSettings settings(path, QSettings::NativeFormat);
    EXPECT_EQ(true, settings.value("flag").toBool());
    EXPECT_EQ(42, settings.value("count").toInt());
    EXPECT_EQ(0.1, settings.value("ratio").toDouble());
    EXPECT_EQ(2.5f, settings.value("scale").toFloat());
    EXPECT_EQ("a, \"quoted\" \\ value;\n", settings.value("text").toString());
    EXPECT_EQ(QStringList({"one", "two, three", ""}), settings.value("names").toStringList());
    EXPECT_EQ(QByteArray("\0\x01\xff\\(\")", 8), settings.value("state").toByteArray());
    EXPECT_EQ(QSize(800, 600), settings.value("size").toSize());
    EXPECT_EQ(QPoint(-3, 40), settings.value("pos").toPoint());
    EXPECT_EQ(QVariantList({100, 2.5f, QSize(1, 2)}), settings.value("window/sizes").toList());
    EXPECT_EQ(QVariantMap({{"k", QStringList{"v"}}}), settings.value("window/map").toMap());
  }

  //! The text with line inserted before the first line that starts with before.
  QByteArray inserted(const QByteArray &text, const QByteArray &before, const QByteArray &line) {
    int at = text.indexOf("\n" + before) + 1;
    EXPECT_GT(at, 0) << before.constData();
    return text.left(at) + line + text.mid(at);
  }

  //! The settings file with a line that holds a list claiming 2^31 - 1 entries.
  struct DamagedFile {
    TemporaryFolder folder;
    QString path = folder.filePath("window.config");
    QByteArray sound;
    QByteArray damaged;

    DamagedFile() {
      writeGoodValues(path);
      sound = readAll(path);
      damaged = inserted(sound, "names=", HugeListLine);
      // A damaged value continued over three lines, inside a list.
      damaged = inserted(damaged, "sizes=",
                         "stored=1, \\\n@Variant(\\0\\0\\0\\b\\\n\\x7f\\xff\\xff\\xff)\r\n");
      folder.writeFile("window.config", damaged);
    }
  };
}

TEST(SettingsFile, EveryStreamedTypeIsSound) {
  for (const Payload &payload : soundPayloads()) {
    SCOPED_TRACE(payload.name);
    EXPECT_TRUE(SettingsFile::isSoundVariant(payload.bytes));
    // Qt may read past the value; bytes after it change nothing.
    EXPECT_TRUE(SettingsFile::isSoundVariant(payload.bytes + ")"));
  }
}

// The walk takes every byte of a sound value, so each shorter payload is
// missing something Qt would read.
TEST(SettingsFile, EveryTruncatedPayloadIsUnsound) {
  for (const Payload &payload : soundPayloads()) {
    for (int length = 0; length < payload.bytes.size(); length++) {
      SCOPED_TRACE(std::string(payload.name) + " cut to " + std::to_string(length));
      EXPECT_FALSE(SettingsFile::isSoundVariant(payload.bytes.left(length)));
    }
  }
}

TEST(SettingsFile, ClaimsPastTheBytesAndUnknownTypesAreUnsound) {
  for (const Payload &payload : unsoundPayloads()) {
    SCOPED_TRACE(payload.name);
    EXPECT_FALSE(SettingsFile::isSoundVariant(payload.bytes));
  }
}

// Dates and times are stored in a later stream layout, with a null flag.
TEST(SettingsFile, DateTimesHoldADateTimeWhole) {
  const QByteArray sound = streamed(
      [](QDataStream &stream) {
        stream << QVariant(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
      },
      QDataStream::Qt_5_0);
  EXPECT_TRUE(SettingsFile::isSoundDateTime(sound));
  for (int length = 0; length < sound.size(); length++) {
    EXPECT_FALSE(SettingsFile::isSoundDateTime(sound.left(length))) << length;
  }
  EXPECT_FALSE(SettingsFile::isSoundDateTime(claim(9, {0x7fffffff, 0, 0, 0})));
}

// Qt's own file of every stored type is used as it is: same path, same
// bytes, same time.
TEST(SettingsFile, ASoundFileIsLeftUntouched) {
  TemporaryFolder folder;
  const QString path = folder.filePath("window.config");
  writeGoodValues(path);
  {
    QSettings settings(path, QSettings::NativeFormat);
    settings.setValue("when", QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC));
    settings.setValue("plain", "@Variant(not in the variant form");
  }
  const QByteArray before = readAll(path);
  ASSERT_TRUE(before.contains("@Variant(") && before.contains("@DateTime("));
  const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(path, SettingsFile::checked(path));
  EXPECT_EQ(before, readAll(path));
  EXPECT_EQ(old.toSecsSinceEpoch(), QFileInfo(path).lastModified().toSecsSinceEpoch());
}

TEST(SettingsFile, AMissingFileOrEmptyPathPassesAsItIs) {
  TemporaryFolder folder;
  const QString path = folder.filePath("none.config");
  EXPECT_EQ(path, SettingsFile::checked(path));
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_EQ(QString(), SettingsFile::checked(QString()));
}

// Each damaged line goes, and only it: every other byte stays, every good
// value reads back, and the file holds the rest.
TEST(SettingsFile, AnUnsoundLineIsDroppedAndTheFileRewritten) {
  DamagedFile file;
  EXPECT_EQ(file.path, SettingsFile::checked(file.path));
  EXPECT_EQ(file.sound, readAll(file.path));
  expectGoodValues(file.path);
  QSettings settings(file.path, QSettings::NativeFormat);
  EXPECT_FALSE(settings.contains("sortingEnabled"));
  EXPECT_FALSE(settings.contains("window/stored"));
  EXPECT_EQ(QStringList{}, QDir(file.folder.path()).entryList({"*.config.*"}, QDir::Files));
}

// The rewrite runs in a child process whose files may grow to a few bytes
// only, so that it fails part way, as on a full disk.
TEST(SettingsFile, ARewriteTheDiskTakesOnlyInPartLeavesTheFile) {
  DamagedFile file;
  const QByteArray given = Testing::inChildProcess([&]() {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit;
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{16, limit.rlim_max};
    setrlimit(RLIMIT_FSIZE, &small);
    return SettingsFile::checked(file.path).toUtf8();
  });
  EXPECT_NE(file.path.toUtf8(), given);
  EXPECT_EQ(file.damaged, readAll(file.path));
}

// Where the folder cannot be written (as another user where the test runs
// as root), the readers get a scratch copy without the damaged lines and
// the file stays as it was.
TEST(SettingsFile, AFolderThatCannotBeWrittenGivesAScratchCopy) {
  DamagedFile file;
  ASSERT_TRUE(QFile::setPermissions(file.path, QFileDevice::ReadOwner | QFileDevice::ReadOther));
  ASSERT_TRUE(QFile::setPermissions(file.folder.path(), QFileDevice::ReadOwner |
                                                            QFileDevice::ExeOwner |
                                                            QFileDevice::ReadOther |
                                                            QFileDevice::ExeOther));
  const QByteArray copy =
      Testing::asAnotherUser([&]() { return SettingsFile::checked(file.path).toUtf8(); });
  QFile::setPermissions(file.folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);

  const QString copyPath = QString::fromUtf8(copy);
  ASSERT_FALSE(copyPath.isEmpty());
  EXPECT_NE(file.path, copyPath);
  EXPECT_EQ(file.damaged, readAll(file.path));
  EXPECT_EQ(file.sound, readAll(copyPath));
  expectGoodValues(copyPath);
  QDir(QFileInfo(copyPath).path()).removeRecursively();
}
