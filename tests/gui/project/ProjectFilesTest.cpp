#include <gtest/gtest.h>

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include "Control.h"
#include "ControlList.h"
#include "Directory.h"
#include "DisplayValues.h"
#include "FailureText.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ImageListActionWorkOrder.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "RenameProjectWorkOrder.h"
#include "WorkOrder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString valuesOf(const Image *image) {
    return image->displayProperties()->toPvl().findKeyword("Values")[0];
  }

  //! Waits until every work order of the project's history has settled.
  bool settle(Project *project) {
    return QTest::qWaitFor([&] {
      for (WorkOrder *workOrder : project->workOrderHistory()) {
        if (workOrder && !workOrder->isInStableState()) return false;
      }
      return true;
    }, 10000);
  }

  //! A temporary project with two images in import1 and one network in controlNetworks1.
  void fill(Project *project) {
    const QString images = project->imageDataRoot() + "/import1";
    ImageList batch;
    for (const char *name : {"a", "b"}) {
      writeImageCube(images + "/" + name + ".cub", true, true);
      batch.append(new Image(writeExternalLabel(images + "/" + name + ".ecub",
                                                images + "/" + name + ".cub")));
    }
    project->addImages(batch);
    project->addControl(new Control(writeNetwork(project->cnetRoot() + "/controlNetworks1/a.net")));
  }

  void writeFolder(const QString &folder, const QMap<QString, QByteArray> &files) {
    QDir().mkpath(folder);
    for (auto file = files.begin(); file != files.end(); ++file) {
      QFile out(folder + "/" + file.key());
      out.open(QFile::WriteOnly);
      out.write(file.value());
    }
  }

  const QByteArray Declaration = "<?xml version=\"1.0\"?>\n";
}

TEST(ProjectFilesTest, ASavedProjectOpensWithItsListsHistoryAndWarnings) {
  PrivateTemp temp;
  TemporaryFolder target;
  const QString saved = target.path() + "/copy";
  QStringList ids;
  QStringList values;
  QString networkId;
  {
    Directory directory;
    Project *project = directory.project();
    testing::internal::CaptureStderr();
    fill(project);
    project->warn("old warning");
    project->addToProject(new RenameProjectWorkOrder("Renamed", project));
    ImageListActionWorkOrder *toggle =
        new ImageListActionWorkOrder(ImageListActionWorkOrder::ToggleShowOutline, project);
    toggle->setData(project->images().first());
    project->addToProject(toggle);
    ASSERT_TRUE(settle(project));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ("Renamed", project->name());
    for (Image *image : *project->images().first()) {
      ids << image->id();
      values << valuesOf(image);
    }
    networkId = project->controls().first()->first()->id();
    project->save(FileName(saved), true);
    EXPECT_EQ("**I/O ERROR** Projects may not be saved to an existing path [" + saved +
                  "]; please select a new path or delete the current folder.",
              failureOf([&] { project->save(FileName(saved), true); }));
  }
  EXPECT_EQ((QStringList{"cnets", "directory.xml", "history.xml", "images", "project.xml",
                         "warnings.xml"}),
            QDir(saved).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name));

  Directory directory;
  Project *project = directory.project();
  testing::internal::CaptureStderr();
  project->open(saved);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(project->isTemporaryProject());
  EXPECT_EQ(saved, project->projectRoot());
  EXPECT_EQ("Renamed", project->name());
  ASSERT_EQ(1, project->images().count());
  EXPECT_EQ("import1", project->images().first()->name());
  ASSERT_EQ(2, project->images().first()->count());
  for (int i = 0; i < 2; i++) {
    const Image *image = (*project->images().first())[i];
    EXPECT_EQ(ids[i], image->id());
    EXPECT_EQ(saved + "/images/import1", QFileInfo(image->fileName()).path());
    EXPECT_EQ(decodeDisplayValues(values[i]), decodeDisplayValues(valuesOf(image)));
    EXPECT_EQ(image, project->image(ids[i]));
  }
  ASSERT_EQ(1, project->controls().count());
  EXPECT_EQ(networkId, project->controls().first()->first()->id());
  EXPECT_EQ(2, project->controls().first()->first()->controlNet()->GetNumPoints());

  const QList<WorkOrder *> history = project->workOrderHistory();
  ASSERT_EQ(2, history.count());
  EXPECT_STREQ("Tavi::RenameProjectWorkOrder", history[0]->metaObject()->className());
  EXPECT_EQ(WorkOrder::StatusRedone, history[0]->status());
  EXPECT_STREQ("Tavi::ImageListActionWorkOrder", history[1]->metaObject()->className());
  EXPECT_EQ("Hide Outline on 2 images", history[1]->bestText());
  EXPECT_EQ((QStringList{"old warning"}), project->warnings());
  EXPECT_EQ(0, project->undoStack()->count()) << "nothing read from a file can be undone";

  // Saved again in place, the warnings of both sessions are kept, the old ones first.
  project->warn("new warning");
  project->save();
  const QByteArray warnings = contentsOf(saved + "/warnings.xml");
  EXPECT_LT(warnings.indexOf("old warning"), warnings.indexOf("new warning"));
}

TEST(ProjectFilesTest, HandWrittenFoldersReadAsFarAsTheyGo) {
  PrivateTemp temp;
  TemporaryFolder target;
  struct Case {
    const char *name;
    QMap<QString, QByteArray> files;
    const char *failure;
    QStringList warnings;
    const char *projectName;
  };
  const QByteArray project = Declaration + "<project name=\"Minimal\"/>\n";
  const QByteArray history = Declaration + "<history/>\n";
  const QByteArray warnings = Declaration + "<warnings><warning text=\"\"/><warning text=\"kept\"/></warnings>\n";
  const QByteArray directory = Declaration + "<directory/>\n";
  const std::vector<Case> cases{
      {"minimal", {{"project.xml", project}, {"history.xml", history}, {"warnings.xml", warnings},
                   {"directory.xml", directory}}, "no failure", {"kept"}, "Minimal"},
      {"no history", {{"project.xml", project}, {"warnings.xml", warnings}}, "history.xml",
       {}, "Minimal"},
      {"malformed warnings", {{"project.xml", project}, {"history.xml", history},
                              {"warnings.xml", "<warnings><warning text=\"a\"/>"},
                              {"directory.xml", directory}},
       "no failure", {"a", "Failed to read warnings from project [%1]"}, "Minimal"},
      {"unknown type", {{"project.xml", project},
                        {"history.xml", Declaration + "<history><workOrder type=\"Tavi::NoSuchWorkOrder\"/></history>"},
                        {"warnings.xml", warnings}, {"directory.xml", directory}},
       "Could not create work order of type [Tavi::NoSuchWorkOrder] through WorkOrderFactory", {},
       "Minimal"},
      {"no project file", {}, "project.xml", {}, "Project"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const QString folder = target.path() + "/" + c.name;
    writeFolder(folder, c.files);
    Directory window;
    testing::internal::CaptureStderr();
    const QString failure = failureOf([&] { window.project()->open(folder); });
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failure.contains(c.failure)) << failure.toStdString();
    QStringList expected;
    for (const QString &warning : c.warnings) {
      expected << (warning.contains("%1") ? QString(warning).arg(folder) : warning);
    }
    EXPECT_EQ(expected, window.project()->warnings());
    EXPECT_EQ(c.projectName, window.project()->name());
    // An opened project leaves its temporary folder; this process makes the next one there.
    QDir(QDir::tempPath()).entryList();
    for (const QString &entry : QDir(QDir::tempPath()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
      if (entry.endsWith("_" + QString::number(QCoreApplication::applicationPid()))) {
        QDir(QDir::tempPath() + "/" + entry).removeRecursively();
      }
    }
  }
}

TEST(ProjectFilesTest, TheProjectFileListsOnlyListsThatExist) {
  PrivateTemp temp;
  TemporaryFolder target;
  Directory directory;
  directory.project()->save(FileName(target.path() + "/empty"), true);
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"Project\"/>\n",
            contentsOf(target.path() + "/empty/project.xml"));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<directory/>\n",
            contentsOf(target.path() + "/empty/directory.xml"));
  EXPECT_EQ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<history/>\n",
            contentsOf(target.path() + "/empty/history.xml"));
}
