#include <gtest/gtest.h>

#include <memory>

#include <QFileDialog>
#include <QTest>
#include <QTimer>

#include "Directory.h"
#include "FailureText.h"
#include "FileName.h"
#include "FileSizeLimit.h"
#include "GuiTestApplication.h"
#include "Image.h"
#include "ImageList.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "SaveProjectAsWorkOrder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Removes the opened project's temporary folder once the project is gone.
  struct TemporaryFoldersRemoval {
    ~TemporaryFoldersRemoval() { removeOwnTemporaryFolders(); }
  };
}

// A save whose list file the disk cuts short names the file and gives the
// system's reason: its last buffer was written in part, which left Qt no
// reason to give, and the save said "Unknown error".
TEST(ProjectSaveReasonTest, AListFileCutShortGivesTheSystemsReason) {
  PrivateTemp temp;
  TemporaryFoldersRemoval removal;
  TemporaryFolder target;
  const QString root = target.path() + "/saved";
  testing::internal::CaptureStderr();
  saveFilledProject(root);
  Directory directory;
  Project *project = directory.project();
  project->open(root);
  const QString images = root + "/images/import1/images.xml";
  const QByteArray before = contentsOf(images);
  QString failure;
  {
    const FileSizeLimit cut(before.size() / 2);
    failure = failureOf([&] { project->save(); });
  }
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(("**I/O ERROR** Unable to save image information for [import1] because [" + images +
             "] could not be written: File too large.")
                .toStdString(),
            failure.toStdString());
  EXPECT_EQ(before, contentsOf(images));
}

// The workbench's Save As copies each image's label into the new folder; a
// copy the disk cuts short said "Unable to write [.../a.ecub]." and no more.
TEST(ProjectSaveReasonTest, ASaveAsWhoseImageCopyIsCutShortGivesTheSystemsReason) {
  PrivateTemp temp;
  TemporaryFoldersRemoval removal;
  TemporaryFolder target;
  const QString copy = target.path() + "/copy";
  Directory directory;
  Project *project = directory.project();
  testing::internal::CaptureStderr();
  // Images alone: the network would be copied, and cut short, first.
  const QString images = project->imageDataRoot() + "/import1";
  writeImageCube(images + "/a.cub", true, false);
  ImageList batch;
  batch.append(new Image(writeExternalLabel(images + "/a.ecub", images + "/a.cub")));
  project->addImages(batch);
  ModalAnswerer answerer("save-as");
  answerer.answer("Save", [&](QDialog *dialog) {
    static_cast<QFileDialog *>(dialog)->selectFile(copy);
  });
  QStringList errors;
  {
    EventErrorCatcher caught;
    const FileSizeLimit cut(1000);
    SaveProjectAsWorkOrder prototype(project);
    std::unique_ptr<WorkOrder> entry(prototype.clone());
    QTimer::singleShot(0, entry.get(), SLOT(trigger()));
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents();
    errors = caught.errors();
  }
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(1, errors.size()) << errors.join("\n").toStdString();
  EXPECT_EQ(("**I/O ERROR** Unable to write [" + copy +
             "/images/import1/a.ecub].\n**I/O ERROR** File too large.")
                .toStdString(),
            errors[0].toStdString());
}
