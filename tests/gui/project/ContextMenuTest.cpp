/*
 * Checks the context menus that the project tree and the file list build for a selection, and that
 * an order chosen from such a menu can still be undone after the menu has closed. The fixture
 * gives a directory's project one list of two images and one control, so the tests can reach tree
 * rows by fixed child positions. menuOf collects the entries of an open menu, while choose
 * triggers one of them. Orders may finish after the call that starts them, so the second test
 * waits for the redone or undone state before it compares values.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include "ContextMenus.h"
#include "Control.h"
#include "ControlList.h"
#include "Directory.h"
#include "GuiScreenshot.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "ProjectTreeWidget.h"
#include "QtPrinting.h"
#include "WorkOrder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The temporary area is declared before the directory, so it exists before the project is made
  // and goes after it.
  class ContextMenuTest : public ::testing::Test {
    protected:
      void SetUp() override {
        const QString folder = m_directory.project()->imageDataRoot() + "/import1";
        ImageList batch;
        for (const char *name : {"a", "b"}) {
          writeImageCube(folder + "/" + name + ".cub", false, true);
          Image *image = new Image(writeExternalLabel(folder + "/" + name + ".ecub", folder + "/" + name + ".cub"));
          // The outline entry in the project tree depends on this support; colour is left out on
          // purpose, and the second test adds it where it needs the colour entry.
          image->displayProperties()->addSupport(ImageDisplayProperties::ShowOutline);
          batch.append(image);
        }
        m_directory.project()->addImages(batch);
        m_directory.project()->addControl(
            new Control(writeNetwork(m_directory.project()->cnetRoot() + "/controlNetworks1/a.net")));
      }

      PrivateTemp m_temp;
      Directory m_directory;
  };
}

TEST_F(ContextMenuTest, TheTreesOfferTheDirectorysActionsForTheirSelection) {
  ProjectTreeWidget *tree = m_directory.projectTreeWidget();
  tree->show();
  // Rows are found by position: under the project row, child 0 leads to the controls and child 1
  // to the image lists.
  QTreeWidgetItem *projectRow = tree->topLevelItem(0);
  projectRow->setSelected(true);
  // The project row stays selected beside the list row, which is why the menu joins the rename
  // entry with the image entries.
  projectRow->child(1)->child(0)->setSelected(true);
  // The list's work orders end with a separator and the directory's follow one: Qt's menu
  // shows the two as one.
  EXPECT_EQ((QStringList{"&Rename Project...", "Hide Outline", "--", "--", "View Raw &Cubes...",
                         "View &Footprints...", "View File &Names...", "Export I&mages..."}),
            menuOf(tree, "project-tree"));

  // Selecting a row adds to the selection, so the earlier rows must be dropped or their entries
  // would mix with the network's.
  tree->clearSelection();
  projectRow->child(0)->child(0)->child(0)->setSelected(true);
  EXPECT_EQ((QStringList{"View &Network...", "&Export Control Network..."}),
            menuOf(tree, "network"));

  ImageFileListWidget list(&m_directory);
  list.addImages(m_directory.project()->images().first());
  ImageTreeWidget *images = list.findChild<ImageTreeWidget *>("Tree");
  list.show();
  images->clearSelection();
  images->topLevelItem(0)->child(0)->child(1)->setSelected(true);
  // The image tree's rows support the colour, so the colour actions come too.
  EXPECT_EQ((QStringList{"Change Transparency", "Change Color", "Randomize Color", "Hide Outline",
                         "--", "--", "View Raw &Cubes...", "View &Footprints...",
                         "View File &Names...", "Export I&mages...", "--", "Close Cube"}),
            menuOf(images, "file-list"));
}

// A context menu's entry is the menu's own, and so was the copy of it that
// the project executed and put on its undo stack: the menu took it along when
// it closed, the history lost its row, and an undo read the freed order.
TEST_F(ContextMenuTest, AnOrderChosenFromAContextMenuOutlivesTheMenuAndUndoes) {
  Project *project = m_directory.project();
  ImageList *list = project->images().first();
  // "Randomize Color" is missing from the project tree's menu while the images support the outline
  // alone, so the colour support has to come before the menu opens.
  for (Image *image : *list) {
    image->displayProperties()->addSupport(ImageDisplayProperties::Color);
  }
  ProjectTreeWidget *tree = m_directory.projectTreeWidget();
  tree->show();
  QTreeWidgetItem *projectRow = tree->topLevelItem(0);
  QTreeWidgetItem *listRow = projectRow->child(1)->child(0);
  ImageFileListWidget files(&m_directory);
  files.addImages(list);
  files.show();
  ImageTreeWidget *fileTree = files.findChild<ImageTreeWidget *>("Tree");
  QTreeWidgetItem *imageRow = fileTree->topLevelItem(0)->child(0)->child(0);

  // Joins the values of both images, so a change to either shows: "truetrue" becomes "falsetrue"
  // when the first outline is hidden.
  auto outlines = [&] {
    QString shown;
    for (Image *image : *list) {
      shown += image->displayProperties()->getValue(ImageDisplayProperties::ShowOutline).toString();
    }
    return shown;
  };
  auto colours = [&] {
    QString all;
    for (Image *image : *list) {
      // HexArgb puts the alpha into the text, so a colour that differs just in its transparency
      // counts as changed too.
      all += image->displayProperties()->getValue(ImageDisplayProperties::Color).value<QColor>().name(QColor::HexArgb);
    }
    return all;
  };
  // Pairs a menu entry with the state it must change; the lambdas read the live objects, so the
  // same call serves before, after and once undone.
  const struct {
    const char *entry;
    const char *screenshot;
    QTreeWidget *view;
    QTreeWidgetItem *row;
    std::function<QString()> state;
  } cases[] = {
      {"Hide Outline", "hide-outline", tree, listRow, outlines},
      {"Randomize Color", "randomize", tree, listRow, colours},
      {"&Rename Project...", "rename", tree, projectRow, [&] { return project->name(); }},
      {"Hide Outline", "file-list-outline", fileTree, imageRow, outlines},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.entry);
    row.view->clearSelection();
    row.row->setSelected(true);
    QCoreApplication::processEvents();
    const QString before = row.state();
    {
      // The rename dialog needs this answer, as it has the line edit to fill. The block ends the
      // answerer before the waits begin.
      ModalAnswerer answerer("context-order");
      answerer.answer("OK", [](QDialog *dialog) { dialog->findChild<QLineEdit *>()->setText("Renamed"); });
      choose(row.view, row.entry, row.screenshot);
    }
    ASSERT_FALSE(project->workOrderHistory().isEmpty());
    // A QPointer turns null when its object is deleted, so an order lost with its menu fails the
    // next check instead of being read after its end.
    QPointer<WorkOrder> order = project->workOrderHistory().last();
    ASSERT_FALSE(order.isNull()) << "the project keeps the order once its menu has gone";
    ASSERT_TRUE(QTest::qWaitFor([&] { return order->isRedone(); }, 10000));
    EXPECT_NE(before, row.state());
    // Besides testing the undo, this puts the project back as it was, so the next case starts from
    // the same state.
    project->undoStack()->undo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return order->isUndone(); }, 10000));
    EXPECT_EQ(before, row.state());
  }
}
