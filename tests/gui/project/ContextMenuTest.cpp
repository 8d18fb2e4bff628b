#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTimer>

#include "Control.h"
#include "ControlList.h"
#include "Directory.h"
#include "GuiScreenshot.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "ProjectTreeWidget.h"
#include "QtPrinting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The entries of the context menu a tree shows for a right click in its viewport.
  QStringList menuOf(QAbstractItemView *tree, const QString &screenshot) {
    QWidget *widget = tree->viewport();
    QStringList entries;
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      if (QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
        for (QAction *action : menu->actions()) {
          entries << (action->isSeparator() ? QString("--") : action->text());
        }
        GuiScreenshot::save(menu, screenshot);
        menu->close();
      }
    });
    closer.start(0);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
    return entries;
  }

  class ContextMenuTest : public ::testing::Test {
    protected:
      void SetUp() override {
        const QString folder = m_directory.project()->imageDataRoot() + "/import1";
        ImageList batch;
        for (const char *name : {"a", "b"}) {
          writeImageCube(folder + "/" + name + ".cub", false, true);
          Image *image = new Image(writeExternalLabel(folder + "/" + name + ".ecub", folder + "/" + name + ".cub"));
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
  QTreeWidgetItem *projectRow = tree->topLevelItem(0);
  projectRow->setSelected(true);
  projectRow->child(1)->child(0)->setSelected(true);
  // The list's work orders end with a separator and the directory's follow one: Qt's menu
  // shows the two as one.
  EXPECT_EQ((QStringList{"&Rename Project...", "Hide Outline", "--", "--", "View Raw &Cubes...",
                         "View &Footprints...", "View File &Names...", "Export I&mages..."}),
            menuOf(tree, "project-tree"));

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
