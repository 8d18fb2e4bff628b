#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include "Application.h"
#include "Cube.h"
#include "DamagedCubes.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "LineManager.h"
#include "ModalAnswerer.h"
#include "ParameterTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QString Parameters =
      "<group name=\"Files\">\n"
      "  <parameter name=\"FROM\"><type>cube</type><fileMode>input</fileMode></parameter>\n"
      "  <parameter name=\"NAME\"><type>string</type><default><item>default</item></default>"
      "</parameter>\n"
      "</group>\n";

  QString writeCube(const QString &path, int samples, int lines, bool attached = true) {
    Cube cube;
    cube.setDimensions(samples, lines, 1);
    cube.setLabelsAttached(attached);
    cube.create(path);
    LineManager line(cube);
    for (line.first(); !line.atEnd(); line.advance()) {
      for (int i = 0; i < line.size(); i++) {
        line[i] = i + line.Line();
      }
      cube.write(line);
    }
    cube.close();
    return path;
  }

  //! The program of the window: reads every line of the cube FROM and counts them.
  std::function<void()> reader(int &lines) {
    return [&lines] {
      Cube cube;
      cube.open(Application::GetUserInterface().GetFileName("FROM"), "r");
      LineManager line(cube);
      lines = 0;
      for (line.first(); !line.atEnd(); line.advance()) {
        cube.read(line);
        lines++;
      }
    };
  }

  struct Damage {
    const char *name;
    std::function<QString(TemporaryFolder &)> make;
  };

  const Damage Damages[] = {
      {"label-unreadable", DamagedCubes::unreadableLabel},
      {"data-cut-short",
       [](TemporaryFolder &folder) {
         return DamagedCubes::cutShort(writeCube(folder.filePath("short.cub"), 64, 64), 64);
       }},
      {"detached-label-without-data",
       [](TemporaryFolder &folder) { return DamagedCubes::detachedWithoutData(folder, 8, 4); }},
      {"samples-not-a-number", DamagedCubes::samplesNotANumber},
  };

  class DamagedParameterInput : public ::testing::TestWithParam<Damage> {};
}

// A damaged cube or label given to the program ends its run with the
// warning box; the window stays, and the next run on a sound cube succeeds.
TEST_P(DamagedParameterInput, ARunOnADamagedCubeWarnsAndTheNextRunSucceeds) {
  const Damage &damage = GetParam();
  TemporaryFolder folder;
  const QString good = writeCube(folder.filePath("good.cub"), 5, 3);
  const QString damaged = damage.make(folder);

  ParameterWindow window(Parameters);
  ModalAnswerer answerer(QString("damaged-run-") + damage.name);
  answerer.answer("Ok");
  int lines = -1;
  QString statusAfterFailure;
  window.run(reader(lines), [&] {
    window.edit("FROM")->setText(damaged);
    window.action("&Run")->trigger();
    statusAfterFailure = window.status();
    window.edit("FROM")->setText(good);
    window.action("&Run")->trigger();
  });

  ASSERT_EQ(answerer.seen().size(), 1u) << damage.name;
  EXPECT_EQ(answerer.seen()[0].title, "paramwin");
  EXPECT_TRUE(answerer.seen()[0].text.startsWith("**")) << answerer.seen()[0].text.toStdString();
  // The box names the file, whichever of its readers failed.
  EXPECT_TRUE(answerer.seen()[0].text.contains(QFileInfo(damaged).completeBaseName()))
      << answerer.seen()[0].text.toStdString();
  EXPECT_TRUE(answerer.unanswered().isEmpty());
  EXPECT_EQ(statusAfterFailure, "Error");
  EXPECT_EQ(window.status(), "Done");
  EXPECT_EQ(lines, 3);
  GuiScreenshot::save(window.gui(), QString("damaged-run-") + damage.name + "-then-good");
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedParameterInput, ::testing::ValuesIn(Damages),
                         [](const ::testing::TestParamInfo<Damage> &info) {
                           return QString(info.param.name).replace('-', '_').toStdString();
                         });

// A damaged history file warns once; Previous on the mended file, and a
// run, work as they do on a sound one.
TEST(DamagedParameterHistory, ACorruptHistoryWarnsAndTheMendedOneIsReadNext) {
  TemporaryFolder history;
  ScopedPreference path("UserInterface", "HistoryPath", history.path());
  GuiServiceRecorder services;
  TemporaryFolder folder;
  const QString good = writeCube(folder.filePath("good.cub"), 5, 3);
  ParameterWindow window(Parameters);

  for (const QByteArray &damaged :
       {QByteArray("Group = UserParameters\n  NAME = (\n"), QByteArray("\0\x01\xff garbage", 11),
        QByteArray("Object = UserParameters\n  NAME = x\nEnd_Group\nEnd\n")}) {
    history.writeFile("paramwin.par", damaged);
    ModalAnswerer answerer("damaged-history");
    answerer.answer("Ok");
    const int beeps = services.beeps();
    window.edit("NAME")->setText("kept");
    window.action("&Previous")->trigger();
    // A file that does not read is named in a warning; one that reads but holds
    // no run is only an end of the history, with a beep.
    EXPECT_EQ(answerer.seen().size() + size_t(services.beeps() - beeps), 1u)
        << damaged.toStdString();
    EXPECT_EQ(window.edit("NAME")->text(), "kept");
  }

  history.writeFile("paramwin.par", "Group = UserParameters\n  NAME = mended\nEnd_Group\nEnd\n");
  window.action("&Previous")->trigger();
  EXPECT_EQ(window.edit("NAME")->text(), "mended");

  int lines = -1;
  window.run(reader(lines), [&] {
    window.edit("FROM")->setText(good);
    window.action("&Run")->trigger();
  });
  EXPECT_EQ(window.status(), "Done");
  EXPECT_EQ(lines, 3);
  GuiScreenshot::save(window.gui(), "damaged-history-then-run");
}
