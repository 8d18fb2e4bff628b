#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QtConcurrent>

#include "CnetDisplayProperties.h"
#include "ControlNet.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "FailureText.h"
#include "IException.h"
#include "SpecialFiles.h"
#include "ThreadHandOff.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! What the lookups on the pool hand over to the test's thread.
  const char answersToken = 0;

  /**
   * Three one-pixel cubes a, b and c of distinct serial numbers. The
   * display properties are the process's one instance: every case leaves
   * them with file names used, base names shown and its own map.
   */
  class DisplayProperties : public ::testing::Test {
    protected:
      void SetUp() override {
        m_a = m_cubes.write("a.cub", "2020-01-01T00:00:01");
        m_b = m_cubes.write("b.cub", "2020-01-01T00:00:02");
        m_c = m_cubes.write("c.cub", "2020-01-01T00:00:03");
        properties()->setFileNameUsage(true);
        properties()->setShowsFullPaths(false);
      }

      static CnetDisplayProperties *properties() {
        return CnetDisplayProperties::getInstance();
      }

      //! The refusal of a cube list that is no regular file, which says so.
      static QString notRegularFailure(const QString &name) {
        return programmerError("The file [" + name + "] failed to open.") + "\n" +
               renderedError(IException::IoError,
                             "The cube list [" + name + "] is not a regular file (a FIFO, a "
                             "device or a folder) and cannot be read as one");
      }

      static QString serial(int second) {
        return FramerLabelCubes::serialOf(QString("2020-01-01T00:00:0%1").arg(second));
      }

      //! Sets the list and waits until its map is in place.
      void compose(const QString &list) {
        QSignalSpy finished(properties(), &CnetDisplayProperties::compositionFinished);
        properties()->setCubeList(list);
        ASSERT_TRUE(properties()->currentlyComposing());
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_FALSE(properties()->currentlyComposing());
      }

      struct Lookup {
        QString serial;
        QString name;
      };

      static void lookUp(Lookup &lookup) {
        lookup.name = properties()->getImageName(lookup.serial);
        handOffFrom(&answersToken);
      }

      FramerLabelCubes m_cubes;
      QString m_a, m_b, m_c;
  };
}

TEST_F(DisplayProperties, ACompositionMapsSerialNumbersToTheListedNames) {
  QSignalSpy ranges(properties(), &CnetDisplayProperties::composeProgressRangeChanged);
  QSignalSpy progress(properties(), &CnetDisplayProperties::composeProgressChanged);
  QSignalSpy finished(properties(), &CnetDisplayProperties::compositionFinished);
  compose(m_cubes.list("cubes.lis", {m_a, m_b, m_c}));

  ASSERT_EQ(2, ranges.count());
  EXPECT_EQ(QList<QVariant>({0, 2}), ranges.first());
  EXPECT_EQ(QList<QVariant>({0, 0}), ranges.last());
  ASSERT_GE(progress.count(), 1);
  EXPECT_EQ(QList<QVariant>({0}), progress.last());
  EXPECT_EQ(1, finished.count());

  EXPECT_EQ("a.cub", properties()->getImageName(serial(1)));
  EXPECT_EQ(m_a, properties()->getImageName(serial(1), true));
  EXPECT_EQ("c.cub", properties()->getImageName(serial(3)));
  EXPECT_EQ("TESTSAT/FRAMER/elsewhen", properties()->getImageName("TESTSAT/FRAMER/elsewhen"));
  EXPECT_EQ(serial(2), properties()->getSerialNumber(m_b));
  // The match is on the listed text, whole paths here.
  EXPECT_EQ("b.cub", properties()->getSerialNumber("b.cub"));

  properties()->setShowsFullPaths(true);
  EXPECT_TRUE(properties()->getShowsFullPaths());
  EXPECT_EQ(m_b, properties()->getImageName(serial(2)));
  EXPECT_EQ(m_b, properties()->getFileName(m_b));
  properties()->setShowsFullPaths(false);
  EXPECT_EQ("b.cub", properties()->getFileName(m_b));
  EXPECT_EQ(m_b, properties()->getFileName(m_b, true));

  std::unique_ptr<ControlNet> network = editorNetwork(1, {serial(3), "S9", serial(1)});
  QList<QString> cubes = properties()->getCubeList(network.get());
  std::sort(cubes.begin(), cubes.end());
  EXPECT_EQ(QList<QString>({m_a, m_c}), cubes);

  properties()->setFileNameUsage(false);
  for (const QString &text : {serial(1), m_a, QString("x")}) {
    EXPECT_EQ(text, properties()->getImageName(text));
    EXPECT_EQ(text, properties()->getSerialNumber(text));
  }
  EXPECT_TRUE(properties()->getCubeList(network.get()).isEmpty());
}

// A list is UTF-8 text, an older one Latin-1: both name their cubes. Read
// as UTF-8 alone, a Latin-1 list's "é" was a replacement character and
// named no cube.
TEST_F(DisplayProperties, AListInUtf8OrLatin1NamesItsCubes) {
  const QString cafe = m_cubes.write(QString::fromUtf8("caf\u00e9.cub"), "2020-01-01T00:00:04");
  const QString omega =
      m_cubes.write(QString::fromUtf8("\u03a9mega \U0001F642.cub"), "2020-01-01T00:00:05");
  const QString utf8 = m_cubes.list("utf8.lis", {cafe, omega});
  const QString latin1 = m_cubes.folder().writeFile("latin1.lis", cafe.toLatin1() + "\n");
  for (const QString &list : {utf8, latin1}) {
    SCOPED_TRACE(list.toStdString());
    compose(list);
    EXPECT_EQ(cafe, properties()->getImageName(serial(4), true));
  }
  compose(utf8);
  EXPECT_EQ(QString::fromUtf8("\u03a9mega \U0001F642.cub"), properties()->getImageName(serial(5)));
}

// A list Windows Notepad wrote, with a byte-order mark and CRLF lines, names
// its cubes: the mark stayed in the first name, which named no cube.
TEST_F(DisplayProperties, AListWithAByteOrderMarkAndCrlfLinesNamesItsCubes) {
  compose(m_cubes.folder().writeFile("windows.lis", "\xEF\xBB\xBF" + m_a.toUtf8() + "\r\n" +
                                                        m_b.toUtf8() + "\r\n"));
  EXPECT_EQ(m_a, properties()->getImageName(serial(1), true));
  EXPECT_EQ(m_b, properties()->getImageName(serial(2), true));
}

// A line that opens no cube is skipped and the others are still composed.
TEST_F(DisplayProperties, LinesThatAreNoCubesAreSkipped) {
  const QString notACube = m_cubes.list("notes.txt", {"plain text"});
  compose(m_cubes.list("cubes.lis", {m_a, "", m_cubes.folder().filePath("missing.cub"), notACube,
                                     m_c}));
  EXPECT_EQ("a.cub", properties()->getImageName(serial(1)));
  EXPECT_EQ(serial(2), properties()->getImageName(serial(2)));
  EXPECT_EQ("c.cub", properties()->getImageName(serial(3)));
}

TEST_F(DisplayProperties, AListThatCannotBeReadIsRefused) {
  const QString missing = m_cubes.folder().filePath("missing.lis");
  expectError([&]() { properties()->setCubeList(missing); }, IException::ProgrammerError,
              "The file [" + missing + "] does not exist.");
  const QString folder = m_cubes.folder().path();
  EXPECT_EQ(notRegularFailure(folder), failureOf([&]() { properties()->setCubeList(folder); }));
  EXPECT_FALSE(properties()->currentlyComposing());
}

// A cube list that was a FIFO blocked the GUI thread in its open until a
// writer came, and one linked to /dev/zero was read until memory ran out:
// a file that is no regular file fails to open, saying so, and nothing is
// composed.
TEST_F(DisplayProperties, AListThatIsNoRegularFileFailsToOpen) {
  const SpecialFiles special;
  for (const QString &name : special.names()) {
    SCOPED_TRACE(name.toStdString());
    QString error;
    ASSERT_TRUE(special.endsByItself(
        [&] { error = failureOf([&] { properties()->setCubeList(name); }); }));
    ASSERT_EQ(notRegularFailure(name), error);
    EXPECT_FALSE(properties()->currentlyComposing());
  }
}

// The watcher drops the notifications of the composition it replaces,
// even when that one ended before the event loop ran.
TEST_F(DisplayProperties, OnlyTheNewestCompositionIsInstalled) {
  const QString first = m_cubes.list("first.lis", {m_a});
  const QString second = m_cubes.list("second.lis", {m_b});
  QSignalSpy finished(properties(), &CnetDisplayProperties::compositionFinished);
  properties()->setCubeList(first);
  QThreadPool::globalInstance()->waitForDone();
  properties()->setCubeList(second);
  ASSERT_TRUE(finished.wait(10000));
  QCoreApplication::processEvents();
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();

  EXPECT_EQ(1, finished.count());
  EXPECT_EQ(serial(1), properties()->getImageName(serial(1)));
  EXPECT_EQ("b.cub", properties()->getImageName(serial(2)));
}

// Filter passes ask for names on pool threads while the GUI thread installs
// new maps: every answer is one that some map gave.
TEST_F(DisplayProperties, LookupsFromWorkersWhileNewListsInstall) {
  compose(m_cubes.list("a.lis", {m_a, m_b}));
  const QString other = m_cubes.list("c.lis", {m_c, m_b});
  QList<Lookup> lookups;
  for (int i = 0; i < 100000; i++) lookups.append(Lookup{serial(1 + i % 3), QString()});

  // The answers are written by the lookups themselves and handed over, so
  // that the future keeps no results of its own.
  QFuture<void> names = QtConcurrent::map(lookups, lookUp);
  compose(other);
  compose(m_cubes.list("a2.lis", {m_a, m_b}));
  names.waitForFinished();
  handOffTo(&answersToken);

  const QStringList cubeNames = {"a.cub", "b.cub", "c.cub"};
  for (int i = 0; i < lookups.size(); i++) {
    const QString &name = lookups[i].name;
    ASSERT_TRUE(name == lookups[i].serial || name == cubeNames[i % 3]) << i;
  }
}
