/*
 * Drives ImageFileListWidget from outside and reads the result off the rows of the tree inside it:
 * where added images go, how a layout saved as Pvl or XML comes back, and what the export writes.
 * The fixture owns four images, A to D, which the tests name by index, and turns the tree into
 * short strings for comparison. Restoring from Pvl takes two calls in order: fromPvl sets out the
 * groups and the saved places, then addImages fills them. The XML test at the end works with a
 * real Directory and Project instead, since the saved elements name the images by id.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QTest>
#include <QXmlInputSource>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "Directory.h"
#include "FailureText.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageFileListWidget.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"
#include "ImageTreeWidgetItem.h"
#include "ModalAnswerer.h"
#include "Project.h"
#include "ProjectFixtures.h"
#include "PvlKeyword.h"
#include "PvlObject.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"
#include "XmlStackedHandlerReader.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class ImageFileListWidgetTest : public ::testing::Test {
    protected:
      void SetUp() override {
        for (const char *name : {"A", "B", "C", "D"}) {
          Image *image = new Image(writeImageCube(m_folder.filePath(QString(name) + ".cub"), true, true));
          image->displayProperties()->addSupport(ImageDisplayProperties::ShowFill |
                                                 ImageDisplayProperties::ShowOutline);
          m_images.emplace_back(image);
        }
        m_list = std::make_unique<ImageFileListWidget>();
        m_list->resize(520, 260);
      }

      // Looked up on each call, because some tests replace m_list and a kept pointer would then
      // name a deleted tree.
      ImageTreeWidget *tree() { return m_list->findChild<ImageTreeWidget *>("Tree"); }
      // Makes a list from fixture indices, 0 for A to 3 for D. The images stay owned by m_images,
      // so the list may be a short-lived local.
      ImageList list(QList<int> images, const QString &name = QString()) {
        ImageList result(name, name);
        for (int i : images) result.append(m_images[i].get());
        return result;
      }
      // Gives one string for each top-level row, its name and then its children, as in "Group
      // 1:A.cub,B.cub". An empty group ends at the colon. Rows deeper than the children are not
      // shown.
      QStringList layout() {
        QStringList rows;
        for (int i = 0; i < tree()->topLevelItemCount(); i++) {
          QTreeWidgetItem *row = tree()->topLevelItem(i);
          QStringList children;
          for (int j = 0; j < row->childCount(); j++) children << row->child(j)->text(0);
          rows << row->text(0) + ":" + children.join(",");
        }
        return rows;
      }

      // Members are destroyed in reverse order: first the widget with its rows, then the images,
      // then the folder holding their cubes.
      TemporaryFolder m_folder;
      std::vector<std::unique_ptr<Image>> m_images;
      std::unique_ptr<ImageFileListWidget> m_list;
  };
}

TEST_F(ImageFileListWidgetTest, ImagesGoToASavedPlaceTheSelectedGroupOrANewGroup) {
  // With no saved place and no selected group, the images get a new group.
  ImageList first = list({0, 1});
  m_list->addImages(&first);
  EXPECT_EQ((QStringList{"Group 1:A.cub,B.cub"}), layout());
  // B is shown already and C is new, so only C may get a row.
  ImageList again = list({1, 2});
  tree()->clearSelection();
  m_list->addImages(&again);
  // The tree sorts by name: the new group, made before the set-aside rows return, sorts in.
  EXPECT_EQ((QStringList{"Group 1:A.cub,B.cub", "Group 2:C.cub"}), layout())
      << "an image already shown is skipped";

  tree()->clearSelection();
  // A selected group takes the incoming images, so D joins C instead of opening a third group.
  tree()->topLevelItem(1)->setSelected(true);
  ImageList third = list({3});
  m_list->addImages(&third);
  EXPECT_EQ((QStringList{"Group 1:A.cub,B.cub", "Group 2:C.cub,D.cub"}), layout());
  EXPECT_TRUE(tree()->topLevelItem(1)->isSelected()) << "the group stays selected";

  // A saved layout places known images: G1 (A, B) and G2 (C), whatever order they come in.
  PvlObject saved("ImageFileList");
  // 13 is a column past the last one, so nothing is sorted and the saved order is what shows.
  saved += PvlKeyword("SortColumn", "13");
  PvlObject g1("G1"), g2("G2");
  g1 += PvlKeyword("Expanded", "No");
  // Append lets several keywords named Image stand side by side in one object, one for each image
  // of the group.
  g1.addKeyword(PvlKeyword("Image", m_images[0]->id()), PvlContainer::Append);
  g1.addKeyword(PvlKeyword("Image", m_images[1]->id()), PvlContainer::Append);
  g2 += PvlKeyword("Expanded", "Yes");
  g2.addKeyword(PvlKeyword("Image", m_images[2]->id()), PvlContainer::Append);
  saved.addObject(g1);
  saved.addObject(g2);
  auto fresh = std::make_unique<ImageFileListWidget>();
  // After the swap the old widget is in fresh and is destroyed there, before the images are added
  // again, so only the new widget shows them.
  m_list.swap(fresh);
  fresh.reset();
  m_list->fromPvl(saved);
  ImageList shuffled = list({2, 0, 1});
  m_list->addImages(&shuffled);
  EXPECT_EQ((QStringList{"G1:A.cub,B.cub", "G2:C.cub"}), layout());
  EXPECT_FALSE(tree()->topLevelItem(0)->isExpanded());
  EXPECT_TRUE(tree()->topLevelItem(1)->isExpanded());
}

// A saved layout comes back in its own order, whatever order and batches the
// images arrive in. Put at its saved index, an image arriving before one saved
// ahead of it took that one's place: G1 (D, C, A) read A, C, D came back D, A, C.
// The groups are found by their objects, not by the rows' places, which a tree
// sorted by name changes: "Z" and "M" read back "M", "Z", and Z's image went to M.
TEST_F(ImageFileListWidgetTest, ASavedLayoutComesBackInItsOrderWhateverOrderTheImagesArriveIn) {
  // One saved layout, met by images arriving in different orders and batches. The batches hold
  // fixture indices. The first group is saved as D, C, A and the second as B; with sort column 0
  // the names decide instead, so M comes before Z and A before C and D.
  const struct {
    const char *sortColumn;
    QStringList groups;
    QList<QList<int>> batches;
    QStringList expected;
  } cases[] = {
      {"13", {"G1", "G2"}, {{0, 1, 2, 3}}, {"G1:D.cub,C.cub,A.cub", "G2:B.cub"}},
      {"13", {"G1", "G2"}, {{3, 2, 1, 0}}, {"G1:D.cub,C.cub,A.cub", "G2:B.cub"}},
      {"13", {"G1", "G2"}, {{2}, {3, 0}, {1}}, {"G1:D.cub,C.cub,A.cub", "G2:B.cub"}},
      {"13", {"G1", "G2"}, {{0}, {1}, {2}, {3}}, {"G1:D.cub,C.cub,A.cub", "G2:B.cub"}},
      {"0", {"Z", "M"}, {{0, 1, 2, 3}}, {"M:B.cub", "Z:A.cub,C.cub,D.cub"}},
  };
  for (const auto &test : cases) {
    SCOPED_TRACE(test.batches.count());
    SCOPED_TRACE(test.sortColumn);
    PvlObject saved("ImageFileList");
    saved += PvlKeyword("SortColumn", test.sortColumn);
    PvlObject first(test.groups[0]), second(test.groups[1]);
    for (int image : {3, 2, 0}) first.addKeyword(PvlKeyword("Image", m_images[image]->id()), PvlContainer::Append);
    second += PvlKeyword("Image", m_images[1]->id());
    saved.addObject(first);
    saved.addObject(second);
    // Each case needs its own widget, because fromPvl gathers rows that are already in the list
    // under "Unknown".
    m_list = std::make_unique<ImageFileListWidget>();
    m_list->fromPvl(saved);
    for (const QList<int> &batch : test.batches) {
      ImageList images = list(batch);
      // A selected group would take images that have no saved place, so each batch starts without
      // a selection.
      tree()->clearSelection();
      m_list->addImages(&images);
    }
    EXPECT_EQ(test.expected, layout());
  }
}

// A new group made at the root comes first when sorting is off; the groups
// keep their own expanded states all the same. Restored by place, the new
// group took G1's collapsed state and G1 came back expanded.
TEST_F(ImageFileListWidgetTest, GroupsKeepTheirExpandedStatesWhenANewGroupComesFirst) {
  PvlObject saved("ImageFileList");
  saved += PvlKeyword("SortColumn", "13");
  PvlObject g1("G1"), g2("G2");
  g1 += PvlKeyword("Expanded", "No");
  g1 += PvlKeyword("Image", m_images[0]->id());
  g2 += PvlKeyword("Expanded", "Yes");
  g2 += PvlKeyword("Image", m_images[1]->id());
  saved.addObject(g1);
  saved.addObject(g2);
  m_list->fromPvl(saved);
  // A and B have saved places and C has none, so C alone brings about the new group whose position
  // the test is about.
  ImageList images = list({0, 1, 2});
  m_list->addImages(&images);
  ASSERT_EQ((QStringList{"Group 3:C.cub", "G1:A.cub", "G2:B.cub"}), layout());
  EXPECT_TRUE(tree()->topLevelItem(0)->isExpanded());
  EXPECT_FALSE(tree()->topLevelItem(1)->isExpanded());
  EXPECT_TRUE(tree()->topLevelItem(2)->isExpanded());
}

TEST_F(ImageFileListWidgetTest, ThePvlObjectRoundTripsAndGathersOldRowsInUnknown) {
  ImageList images = list({0, 1, 2});
  m_list->addImages(&images);
  // Changes a column's visibility and the sort column, so the restored widget below has something
  // other than the starting state to show.
  tree()->setColumnHidden(ImageTreeWidgetItem::EmissionAngleColumn, false);
  tree()->sortItems(ImageTreeWidgetItem::ResolutionColumn, Qt::AscendingOrder);
  PvlObject object = m_list->toPvl();
  // The space in the column's title is an underscore in the keyword's name.
  EXPECT_EQ("1", object.findKeyword("Emission_AngleVisible")[0]);
  EXPECT_EQ("0", object.findKeyword("Phase_AngleVisible")[0]);
  EXPECT_EQ("5", object.findKeyword("SortColumn")[0]);
  ASSERT_EQ(1, object.objects());
  EXPECT_EQ("Group 1", object.object(0).name());
  // One keyword of the group is not an image, so 4 keywords stand for 3 images.
  EXPECT_EQ(3, object.object(0).keywords() - 1);

  ImageFileListWidget restored;
  restored.fromPvl(object);
  ImageTreeWidget *restoredTree = restored.findChild<ImageTreeWidget *>("Tree");
  EXPECT_FALSE(restoredTree->isColumnHidden(ImageTreeWidgetItem::EmissionAngleColumn));
  EXPECT_EQ(ImageTreeWidgetItem::ResolutionColumn, restoredTree->sortColumn());
  // The group is there before any image has been added: fromPvl makes the group rows itself.
  ASSERT_EQ(1, restoredTree->topLevelItemCount());
  EXPECT_EQ("Group 1", restoredTree->topLevelItem(0)->text(0));

  // Rows already in the list end up in "Unknown", after the object's groups.
  m_list->fromPvl(object);
  ASSERT_EQ(2, tree()->topLevelItemCount());
  // The group read from the object starts empty. The rows that were in the list before, though
  // they are for the same images, are not matched to it.
  EXPECT_EQ("Group 1:", layout()[0]);
  QStringList unknown = layout()[1].split(":");
  EXPECT_EQ("Unknown", unknown[0]);
  QStringList gathered = unknown[1].split(",");
  gathered.sort();
  EXPECT_EQ((QStringList{"A.cub", "B.cub", "C.cub"}), gathered) << "in the order the sort gives";

  // Two ways to fail: an object with another name is refused outright, and one with the right name
  // fails on its missing SortColumn. The last check makes sure that neither attempt cost the list
  // its rows.
  PvlObject other("Other");
  EXPECT_EQ("**I/O ERROR** Unable to read image file's list widget settings from Pvl.",
            failureOf([&] { m_list->fromPvl(other); }));
  PvlObject noSort("ImageFileList");
  EXPECT_TRUE(failureOf([&] { m_list->fromPvl(noSort); }).contains("PVL Keyword [SortColumn]"));
  EXPECT_EQ(2, tree()->topLevelItemCount()) << "the widget stays usable";
}

// An image listed twice got two rows, of which the tree knew only the last:
// the image's end took that one and left the other naming the freed image.
TEST_F(ImageFileListWidgetTest, AnImageListedTwiceGetsOneRowThatGoesWithIt) {
  ImageList twice = list({0, 0, 1});
  m_list->addImages(&twice);
  EXPECT_EQ((QStringList{"Group 1:A.cub,B.cub"}), layout());
  // Destroying the image must remove its row at once; no event pass runs before the next check.
  m_images[0].reset();
  EXPECT_EQ((QStringList{"Group 1:B.cub"}), layout());
}

TEST_F(ImageFileListWidgetTest, TheSavedListAndTheHelpPage) {
  ImageList images = list({0, 1});
  m_list->addImages(&images);
  // The empty group must leave no trace in the export, which is expected to hold just the two file
  // names.
  tree()->addGroup(QString(), "Empty");
  m_list->show();
  GuiScreenshot::save(m_list.get(), "two-groups");

  const QList<QAction *> exports = m_list->getExportActions();
  ASSERT_EQ(1, exports.count());
  EXPECT_EQ("Save Entire Cube List (ordered by &file list/groups)...", exports[0]->text());
  const QString output = m_folder.filePath("out.lis");
  {
    // The answer is registered before the action is triggered, because the file dialog is modal
    // and trigger() does not return until it has been closed.
    ModalAnswerer answerer;
    answerer.answer("Save", [&](QDialog *dialog) { static_cast<QFileDialog *>(dialog)->selectFile(output); });
    exports[0]->trigger();
  }
  // One file name to a line, in the order of the rows, with a line end after the last one too.
  EXPECT_EQ((m_images[0]->fileName() + "\n" + m_images[1]->fileName() + "\n").toUtf8(),
            contentsOf(output));

  // The caller owns the help page, so it is held in a unique_ptr.
  std::unique_ptr<QWidget> help(ImageFileListWidget::getLongHelp(m_list.get()));
  help->resize(560, 600);
  help->show();
  GuiScreenshot::save(help.get(), "help");
  EXPECT_EQ(12, m_list->getViewActions().count());
}

namespace {
  // The input source class is deprecated in Qt; the warning is silenced for this helper only, up
  // to the matching pop.
  QT_WARNING_PUSH
  QT_WARNING_DISABLE_DEPRECATED
  void load(ImageFileListWidget &list, const QString &xml) {
    XmlStackedHandlerReader reader;
    // The list is given the reader first. There is nothing to read until parse() runs, and the
    // widget is restored while it does.
    list.load(&reader);
    QXmlInputSource source;
    source.setData(xml);
    reader.parse(source);
  }
  QT_WARNING_POP
}

TEST(ImageFileListInProjectTest, TheXmlElementRestoresListsGroupsAndColumns) {
  // Declared first and so destroyed last, after the directory and its project.
  PrivateTemp temp;
  Directory directory;
  Project *project = directory.project();
  const QString folder = project->imageDataRoot() + "/import1";
  ImageList batch;
  // Each image is an external label that points to a cube beside it, both inside the project's own
  // image folder.
  for (const char *name : {"a", "b"}) {
    writeImageCube(folder + "/" + name + ".cub", false, true);
    batch.append(new Image(writeExternalLabel(folder + "/" + name + ".ecub", folder + "/" + name + ".cub")));
  }
  project->addImages(batch);
  ImageList *imported = project->images().first();

  ImageFileListWidget original(&directory);
  original.addImages(imported);
  ImageTreeWidget *tree = original.findChild<ImageTreeWidget *>("Tree");
  // Collapsing the group is not expected to survive, as the check on the restored row shows, while
  // the column made visible on the next line is.
  tree->topLevelItem(0)->child(0)->setExpanded(false);
  tree->setColumnHidden(ImageTreeWidgetItem::PhaseAngleColumn, false);
  QString text;
  QXmlStreamWriter stream(&text);
  original.save(stream, project, FileName());

  QXmlStreamReader reader(text);
  QStringList elements;
  // Lists the start elements in document order. Those with an isImageList attribute get its value
  // added, which tells the row of an image list from that of a group inside it.
  while (!reader.atEnd()) {
    if (reader.readNext() == QXmlStreamReader::StartElement) {
      elements << reader.name().toString() + (reader.attributes().hasAttribute("isImageList")
                                                  ? ":" + reader.attributes().value("isImageList").toString()
                                                  : QString());
    }
  }
  // Thirteen elements come before the layout: the twelve for columns and one other. The rest is
  // the layout itself, a list row holding one group with two images.
  EXPECT_EQ(12, elements.filter("column").count());
  EXPECT_EQ((QStringList{"treeLayout", "group:true", "group:false", "image", "image"}), elements.mid(13));

  // Uses the same directory as the original, so the ids in the text can be found among the
  // project's images.
  ImageFileListWidget restored(&directory);
  load(restored, text);
  ImageTreeWidget *restoredTree = restored.findChild<ImageTreeWidget *>("Tree");
  ASSERT_EQ(1, restoredTree->topLevelItemCount());
  QTreeWidgetItem *listRow = restoredTree->topLevelItem(0);
  EXPECT_EQ("import1", listRow->text(0));
  ASSERT_EQ(1, listRow->childCount());
  EXPECT_TRUE(listRow->child(0)->isExpanded()) << "groups read back expanded";
  EXPECT_EQ(2, listRow->child(0)->childCount());
  EXPECT_FALSE(restoredTree->isColumnHidden(ImageTreeWidgetItem::PhaseAngleColumn));

  // A damaged layout that lists an image twice shows it once.
  const QString firstImage = QString("<image id=\"%1\"/>").arg(imported->first()->id());
  // The id must occur exactly once, or the replacement below would double more than one entry. The
  // damaged text then lists a, a, b, and two rows are expected.
  ASSERT_EQ(1, text.count(firstImage));
  ImageFileListWidget twice(&directory);
  load(twice, QString(text).replace(firstImage, firstImage + firstImage));
  ImageTreeWidget *twiceTree = twice.findChild<ImageTreeWidget *>("Tree");
  ASSERT_EQ(1, twiceTree->topLevelItemCount());
  ASSERT_EQ(1, twiceTree->topLevelItem(0)->childCount());
  EXPECT_EQ(2, twiceTree->topLevelItem(0)->child(0)->childCount());
}
