/*
 * Drives the project tree of a Directory and checks that its rows follow the project. Lists and
 * networks added through the project show up under the folder rows, a name typed into the project
 * row ends up as a work order in the history, and selecting rows sets the Selected property of the
 * images and networks behind them. A fresh Directory is built for each test, and fill() gives it a
 * small fixed content, so the tests can reach rows by child position. Rows whose list was deleted
 * go on a later pass of the event loop, so settle() has to run before such rows are counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>

#include "Control.h"
#include "ControlDisplayProperties.h"
#include "ControlGroupTreeWidgetItem.h"
#include "ControlList.h"
#include "ControlTreeWidgetItem.h"
#include "Directory.h"
#include "GuiScreenshot.h"
#include "Image.h"
#include "ImageGroupTreeWidgetItem.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "ProjectTreeWidget.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class ProjectTreeWidgetTest : public ::testing::Test {
    protected:
      ProjectTreeWidget *tree() { return m_directory.projectTreeWidget(); }
      Project *project() { return m_directory.project(); }
      QTreeWidgetItem *projectRow() { return tree()->topLevelItem(0); }
      // Positions follow the order the first test checks: 0 is Control Networks and 1 is Images.
      // Rows added straight under the project row come after the folders, from 6 on.
      QTreeWidgetItem *folder(int i) { return projectRow()->child(i); }

      //! Two images in import1 and a network in controlNetworks1, added as imports add them.
      void fill() {
        const QString images = project()->imageDataRoot() + "/import1";
        ImageList batch;
        for (const char *name : {"a", "b"}) {
          writeImageCube(images + "/" + name + ".cub", false, true);
          batch.append(new Image(writeExternalLabel(images + "/" + name + ".ecub",
                                                    images + "/" + name + ".cub")));
        }
        // batch goes at the end of this method while the images live on; the tests reach them
        // through project()->images().
        project()->addImages(batch);
        project()->addControl(new Control(writeNetwork(project()->cnetRoot() + "/controlNetworks1/a.net")));
      }

      static void settle() {
        // Runs the event loop twice, so that work posted during the first pass is also done before
        // the caller checks the tree.
        QTest::qWait(0);
        QCoreApplication::processEvents();
      }

      // Declared before m_directory, so it is built first and destroyed last, and the Directory
      // lives wholly within its lifetime.
      PrivateTemp m_temp;
      Directory m_directory;
  };
}

TEST_F(ProjectTreeWidgetTest, TheProjectRowHoldsSixFoldersAndTheProjectsLists) {
  EXPECT_TRUE(tree()->isHeaderHidden());
  ASSERT_EQ(1, tree()->topLevelItemCount());
  EXPECT_EQ("Project", projectRow()->text(0));
  // Without this flag the view would open no editor on the row, and the project could not be
  // renamed in place.
  EXPECT_TRUE(projectRow()->flags() & Qt::ItemIsEditable);
  QStringList folders;
  for (int i = 0; i < projectRow()->childCount(); i++) {
    folders << folder(i)->text(0);
    EXPECT_FALSE(folder(i)->icon(0).isNull()) << "the library's own pictures";
  }
  EXPECT_EQ((QStringList{"Control Networks", "Images", "Shape Models", "Target Body",
                         "Spacecraft", "Results"}),
            folders);

  fill();
  ASSERT_EQ(1, folder(1)->childCount());
  QTreeWidgetItem *images = folder(1)->child(0);
  EXPECT_EQ("import1", images->text(0));
  EXPECT_EQ("2 Images", images->toolTip(0));
  // fill() already made a row for this list, so this second request for the same list must change
  // nothing.
  tree()->addImageGroup(project()->images().first());
  EXPECT_EQ(1, folder(1)->childCount()) << "a list is added once";
  Image *removed = project()->images().first()->at(1);
  project()->images().first()->removeAt(1);
  EXPECT_EQ("1 Images", images->toolTip(0));
  delete removed;  // out of every list, it is no longer the project's to delete

  ASSERT_EQ(1, folder(0)->childCount());
  QTreeWidgetItem *networks = folder(0)->child(0);
  EXPECT_EQ("controlNetworks1", networks->text(0));
  EXPECT_EQ("1 Control Networks", networks->toolTip(0));
  ASSERT_EQ(1, networks->childCount()) << "the network under its list";
  EXPECT_EQ("a.net", networks->child(0)->text(0));

  // A network goes under the first row of its folder's name anywhere in the tree (kept as is):
  // here the project row, named like the network's folder, comes before its list's row.
  project()->setName("elsewhere");
  Control *captured = new Control(writeNetwork(m_temp.path() + "/elsewhere/b.net"));
  project()->addControl(captured);
  // Six folders and the captured network make 7 children, which puts the network at index 6.
  ASSERT_EQ(7, projectRow()->childCount());
  EXPECT_EQ("b.net", projectRow()->child(6)->text(0));
  EXPECT_EQ(0, folder(0)->child(1)->childCount()) << "its own list's row stays empty";

  tree()->resize(260, 300);
  tree()->show();
  GuiScreenshot::save(tree(), "lists-and-networks");

  ImageList *doomed = project()->images().first();
  // Deletes over a copy, so the loop does not depend on what the list itself does as its images
  // go.
  qDeleteAll(QList<Image *>(*doomed));
  delete doomed;
  settle();
  EXPECT_EQ(0, folder(1)->childCount()) << "the row goes with its list";
}

TEST_F(ProjectTreeWidgetTest, InPlaceRenamesGoThroughTheRenameWorkOrder) {
  // Changing the row's text has the effect of a finished in-place edit. The rename it starts can
  // end after this call returns, hence the wait of up to 10 seconds for the project's name.
  projectRow()->setText(0, "Renamed");
  ASSERT_TRUE(QTest::qWaitFor([&] { return project()->name() == "Renamed"; }, 10000));
  EXPECT_EQ("Renamed", projectRow()->text(0));
  ASSERT_EQ(1, project()->workOrderHistory().count());

  {
    // The box opens inside the setText() call below and holds it until it is answered, so the
    // answer must be queued first.
    ModalAnswerer answerer("invalid-name");
    answerer.answer("OK");
    projectRow()->setText(0, "");
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Invalid Project Name", answerer.seen()[0].title);
    EXPECT_EQ("Project name [] is not valid", answerer.seen()[0].text);
  }
  EXPECT_EQ("Renamed", projectRow()->text(0)) << "the old name stays in the row";
  EXPECT_EQ("Renamed", project()->name());
  tree()->show();
  settle();
  EXPECT_TRUE(tree()->isPersistentEditorOpen(projectRow()) ||
              tree()->findChild<QLineEdit *>() != nullptr)
      << "the editor opens again at the next pass";
  // Still the one order of the first rename: a refused name adds none.
  EXPECT_EQ(1, project()->workOrderHistory().count());
}

TEST_F(ProjectTreeWidgetTest, SelectionMarksTheListedImagesAndNetworks) {
  fill();
  QTreeWidgetItem *images = folder(1)->child(0);
  QTreeWidgetItem *networks = folder(0)->child(0);
  Image *image = project()->images().first()->first();
  Control *control = project()->controls().first()->first();

  images->setSelected(true);
  EXPECT_TRUE(image->displayProperties()->getValue(ImageDisplayProperties::Selected).toBool());
  networks->setSelected(true);
  EXPECT_FALSE(control->displayProperties()->getValue(ControlDisplayProperties::Selected).toBool())
      << "a network with a row follows its own row";
  networks->child(0)->setSelected(true);
  EXPECT_TRUE(control->displayProperties()->getValue(ControlDisplayProperties::Selected).toBool());
  tree()->clearSelection();
  EXPECT_FALSE(image->displayProperties()->getValue(ImageDisplayProperties::Selected).toBool());

  // Nothing selected: no menu (a menu would wait for a click).
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  QApplication::sendEvent(tree(), &event);
}

// A row goes on the event loop's next pass after its list or network, as an
// import's undo deletes them; a selection change before then (the deletion of
// a selected row is one) visited the rows that still named the freed objects.
TEST_F(ProjectTreeWidgetTest, RowsForgetTheirListsAndNetworksAsTheyGo) {
  fill();
  project()->addControl(new Control(writeNetwork(project()->cnetRoot() + "/controlNetworks1/b.net")));
  auto *images = dynamic_cast<ImageGroupTreeWidgetItem *>(folder(1)->child(0));
  auto *networks = dynamic_cast<ControlGroupTreeWidgetItem *>(folder(0)->child(0));
  ASSERT_TRUE(images && networks);
  ASSERT_EQ(2, networks->childCount());
  auto *first = dynamic_cast<ControlTreeWidgetItem *>(networks->child(0));
  auto *second = dynamic_cast<ControlTreeWidgetItem *>(networks->child(1));
  ASSERT_TRUE(first && second);
  // A network row and a list row are both selected, so that clearing the selection later is a real
  // change that involves rows whose objects are gone.
  first->setSelected(true);
  images->setSelected(true);

  ImageList *imageList = project()->images().first();
  qDeleteAll(QList<Image *>(*imageList));
  delete imageList;
  ControlList *controlList = project()->controls().first();
  qDeleteAll(QList<Control *>(*controlList));
  delete controlList;
  // No event pass has run since the deletions, so the rows still exist and can be asked; their
  // pointers must be null already.
  EXPECT_EQ(nullptr, images->imageList());
  EXPECT_EQ(nullptr, networks->controlList());
  EXPECT_EQ(nullptr, first->control());
  EXPECT_EQ(nullptr, second->control());

  // Has to come before settle(): after the event pass the rows are gone, and the selection change
  // would no longer meet them.
  tree()->clearSelection();
  settle();
  EXPECT_EQ(0, folder(1)->childCount());
  EXPECT_EQ(0, folder(0)->childCount());
}
