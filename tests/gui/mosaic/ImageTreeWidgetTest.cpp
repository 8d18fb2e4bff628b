/*
 * Tests ImageTreeWidget on five images, looking at how its rows and the images'
 * ImageDisplayProperties follow each other, and at drops, sorting, deletion and column settings.
 * The two directions differ in timing: a check box set on a row reaches the properties at once,
 * while changes to the properties are gathered and reach the rows in a later event pass. Tests
 * therefore call settle() between changing a property and looking at its row. The fixture keeps
 * the images, an ImageList naming them and the tree, and starts each test without saved column
 * defaults.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "FailureText.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "Image.h"
#include "ImageDisplayProperties.h"
#include "ImageList.h"
#include "ImageTreeWidget.h"
#include "ImageTreeWidgetItem.h"
#include "ProjectFixtures.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The tree with its drop handler in reach: Qt delivers a drop only inside a running drag.
  class DropTree : public ImageTreeWidget {
    public:
      using ImageTreeWidget::dropEvent;
  };

  class ImageTreeWidgetTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // A new tree takes its visible columns from this file, and one test below writes it. It
        // has to go before the tree is made, or the result would depend on which tests ran
        // earlier.
        QFile::remove(FileName("$HOME/.Tavi/" + QApplication::applicationName() +
                               "/fileList.config").expanded());
        m_tree = std::make_unique<DropTree>();
        m_tree->resize(500, 300);
        for (const char *name : {"A", "B", "C", "D", "E"}) {
          // Only A gets true for the first flag. The tests rely on the difference: A has a
          // resolution of 250, and the other images have empty cells there.
          Image *image = new Image(writeImageCube(m_folder.filePath(QString(name) + ".cub"),
                                                  QString(name) == "A", true));
          m_images.emplace_back(image);
          m_list.append(image);
        }
      }

      //! A group at the root holding the images, as an unnamed list's rows are placed.
      QTreeWidgetItem *group(const QString &name, QList<int> images) {
        QTreeWidgetItem *row = m_tree->addGroup(QString(), name);
        // prepCube makes the row and addChild hands it to the group, which deletes it along with
        // itself.
        for (int i : images) row->addChild(m_tree->prepCube(&m_list, m_images[i].get()));
        return row;
      }

      ImageDisplayProperties *properties(int i) { return m_images[i]->displayProperties(); }
      // Runs the event loop twice, so work queued during the first round is done as well.
      static void settle() { QTest::qWait(0); QCoreApplication::processEvents(); }
      static QStringList names(QTreeWidgetItem *row) {
        QStringList texts;
        for (int i = 0; i < row->childCount(); i++) texts << row->child(i)->text(0);
        return texts;
      }

      // The order matters at the end of a test: the tree is destroyed first, then the list, the
      // images and the folder with their files.
      TemporaryFolder m_folder;
      std::vector<std::unique_ptr<Image>> m_images;
      ImageList m_list;
      std::unique_ptr<DropTree> m_tree;
  };
}

TEST_F(ImageTreeWidgetTest, CheckBoxesAppearForSupportedBitsAtTheNextPass) {
  QTreeWidgetItem *row = group("G", {0})->child(0);
  // 1000 is QTreeWidgetItem::UserType, the lowest type value Qt leaves to applications.
  EXPECT_EQ(1000, row->type());
  // Qt draws a check box only where this role holds a value, so an invalid one means that the cell
  // has none.
  EXPECT_FALSE(row->data(1, Qt::CheckStateRole).isValid()) << "no view shows the fill yet";
  EXPECT_EQ("250", row->text(ImageTreeWidgetItem::ResolutionColumn));
  EXPECT_EQ("30", row->text(ImageTreeWidgetItem::EmissionAngleColumn));
  EXPECT_EQ("", row->text(ImageTreeWidgetItem::LineResolutionColumn)) << "Null stays empty";
  EXPECT_TRUE(properties(0)->supports(ImageDisplayProperties::Selected | ImageDisplayProperties::Color));

  properties(0)->addSupport(ImageDisplayProperties::ShowFill);
  // The new bit waits for the event pass; before settle() the row looks as it did.
  EXPECT_FALSE(row->data(1, Qt::CheckStateRole).isValid());
  settle();
  EXPECT_EQ(Qt::Checked, row->checkState(ImageTreeWidgetItem::FootprintColumn));
  // Support was added for the fill alone, so the neighbouring column must still have no box.
  EXPECT_FALSE(row->data(2, Qt::CheckStateRole).isValid());
  EXPECT_EQ(properties(0)->getValue(ImageDisplayProperties::Color).value<QColor>(),
            row->background(0).color());
}

TEST_F(ImageTreeWidgetTest, ChangesInEitherDirectionSettleInOnePass) {
  QTreeWidgetItem *rows = group("G", {0, 1, 2});
  for (int i = 0; i < 3; i++) properties(i)->addSupport(ImageDisplayProperties::ShowOutline);
  settle();
  // The spy is made after settle(), so the pass caused by addSupport is not counted.
  QSignalSpy queued(m_tree.get(), SIGNAL(queueReadDisplayProperties()));
  for (int i = 0; i < 3; i++) properties(i)->setShowOutline(false);
  EXPECT_EQ(1, queued.count()) << "three changes, one pass";
  // The property is already off, but the row keeps its old state until the queued pass has run.
  EXPECT_EQ(Qt::Checked, rows->child(1)->checkState(ImageTreeWidgetItem::OutlineColumn));
  settle();
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(Qt::Unchecked, rows->child(i)->checkState(ImageTreeWidgetItem::OutlineColumn));
  }

  // The other direction needs no settle(): the check box writes the property at once, and a count
  // of 1 shows that the change does not echo back.
  QSignalSpy changed(properties(2), SIGNAL(propertyChanged(DisplayProperties *)));
  rows->child(2)->setCheckState(ImageTreeWidgetItem::OutlineColumn, Qt::Checked);
  EXPECT_TRUE(properties(2)->getValue(ImageDisplayProperties::ShowOutline).toBool());
  EXPECT_EQ(1, changed.count());
}

// A footprint view registers every bit it draws at once; reading them into the rows sets the
// check boxes one by one, and none of those half-set rows may be written back.
TEST_F(ImageTreeWidgetTest, BitsSupportedAtOnceAreReadWithoutWritingTheRowsBack) {
  QTreeWidgetItem *rows = group("G", {0, 1, 2});
  group("H", {3, 4});
  // Two images are set apart from the rest, 1 without fill and 3 with DNs. This comes before the
  // spies exist, so whatever they count comes from reading the bits into the rows.
  properties(1)->setShowFill(false);
  properties(3)->setShowDNs(true);
  QList<QSignalSpy *> changes;
  for (int i = 0; i < 5; i++) {
    changes << new QSignalSpy(properties(i), SIGNAL(propertyChanged(DisplayProperties *)));
    properties(i)->addSupport(ImageDisplayProperties::AllProperties);
  }
  // The second pass is for anything the first one may have queued; a late write-back would show up
  // in the counts.
  settle();
  settle();
  for (int i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(0, changes[i]->count()) << "a read-back writes nothing";
    EXPECT_TRUE(properties(i)->getValue(ImageDisplayProperties::ShowOutline).toBool());
    // Fill is on for every image but 1, and DNs are off for every image but 3. A row written back
    // half-set would overwrite one of these.
    EXPECT_EQ(i != 1, properties(i)->getValue(ImageDisplayProperties::ShowFill).toBool());
    EXPECT_EQ(i == 3, properties(i)->getValue(ImageDisplayProperties::ShowDNs).toBool());
    ImageTreeWidgetItem *row = m_tree->treeItem(m_images[i].get());
    EXPECT_EQ(Qt::Checked, row->checkState(ImageTreeWidgetItem::OutlineColumn));
    EXPECT_EQ(i != 1 ? Qt::Checked : Qt::Unchecked, row->checkState(ImageTreeWidgetItem::FootprintColumn));
    EXPECT_EQ(i == 3 ? Qt::Checked : Qt::Unchecked, row->checkState(ImageTreeWidgetItem::ImageColumn));
  }
  qDeleteAll(changes);

  rows->child(0)->setCheckState(ImageTreeWidgetItem::LabelColumn, Qt::Checked);
  EXPECT_TRUE(properties(0)->getValue(ImageDisplayProperties::ShowLabel).toBool())
      << "the user's own clicks are still written";
}

TEST_F(ImageTreeWidgetTest, SelectingAGroupSelectsItsImagesAndBack) {
  QTreeWidgetItem *rows = group("G", {0, 1});
  group("H", {2});
  rows->setSelected(true);
  settle();
  EXPECT_TRUE(properties(0)->getValue(ImageDisplayProperties::Selected).toBool());
  EXPECT_TRUE(properties(1)->getValue(ImageDisplayProperties::Selected).toBool());
  EXPECT_FALSE(properties(2)->getValue(ImageDisplayProperties::Selected).toBool());
  // The selected group row stands for its images and is not counted itself: two displays, not
  // three.
  EXPECT_EQ(2, m_tree->selectedDisplays().count());

  // Deselecting one image through its properties has to undo the group's selection as well, or the
  // group would still claim both.
  properties(1)->setSelected(false);
  settle();
  EXPECT_FALSE(rows->isSelected()) << "the group no longer counts as selected";
  EXPECT_FALSE(rows->child(1)->isSelected());

  properties(2)->setSelected(true);
  settle();
  EXPECT_TRUE(m_tree->treeItem(m_images[2].get())->isSelected());
}

TEST_F(ImageTreeWidgetTest, DropsMoveTheSelectionAfterTheTarget) {
  QTreeWidgetItem *rows = group("G", {0, 1, 2, 3, 4});
  QTreeWidgetItem *other = group("H", {});
  m_tree->show();
  rows->child(0)->setSelected(true);
  rows->child(1)->setSelected(true);
  settle();
  EXPECT_EQ(QAbstractItemView::DragDrop, m_tree->dragDropMode());

  auto drop = [&](QTreeWidgetItem *target) {
    // Lays the rows out now instead of at Qt's next chance, so that the rectangle is that of the
    // current order after an earlier drop.
    m_tree->doItemsLayout();
    const QPoint at = m_tree->visualItemRect(target).center();
    // The event carries no data. What moves is the tree's own selection, and the position only
    // picks the target row.
    QMimeData data;
    QDropEvent event(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    m_tree->dropEvent(&event);
  };
  // A and B leave the front and come in behind D, keeping their order: C, D, A, B, E.
  drop(rows->child(3));
  EXPECT_EQ((QStringList{"C.cub", "D.cub", "A.cub", "B.cub", "E.cub"}), names(rows));
  EXPECT_EQ(ImageTreeWidgetItem::BlankColumn, m_tree->sortColumn()) << "sorting is off after a drop";

  // Moved rows leave the selection (Qt deselects rows taken out of the tree).
  rows->child(2)->setSelected(true);
  rows->child(3)->setSelected(true);
  drop(other);
  EXPECT_EQ((QStringList{"A.cub", "B.cub"}), names(other)) << "dropped on a group: at its start";
  EXPECT_EQ((QStringList{"C.cub", "D.cub", "E.cub"}), names(rows));

  m_tree->clearSelection();
  // A group and a single image selected together cannot be moved as one, so dragging must be
  // switched off.
  rows->setSelected(true);
  other->child(0)->setSelected(true);
  settle();
  EXPECT_EQ(QAbstractItemView::NoDragDrop, m_tree->dragDropMode()) << "a mixed selection";
  GuiScreenshot::save(m_tree.get(), "after-drops");
}

TEST_F(ImageTreeWidgetTest, SortingCanBeSwitchedOffThroughAColumnPastTheLast) {
  QTreeWidgetItem *rows = group("G", {1, 0, 2});
  m_tree->sortItems(ImageTreeWidgetItem::ResolutionColumn, Qt::DescendingOrder);
  EXPECT_EQ("A.cub", rows->child(0)->text(0)) << "250 before the empty (0) cells";
  m_tree->sortItems(ImageTreeWidgetItem::NameColumn, Qt::DescendingOrder);
  EXPECT_EQ((QStringList{"C.cub", "B.cub", "A.cub"}), names(rows));
  m_tree->disableSort();
  // Column 13 is no column: Qt stores it and reorders nothing.
  EXPECT_EQ(13, m_tree->header()->sortIndicatorSection());
  // With sorting off, rows stay where they are put: E at the front and D at the end. A sorted tree
  // would have moved both.
  rows->insertChild(0, m_tree->prepCube(&m_list, m_images[4].get()));
  rows->addChild(m_tree->prepCube(&m_list, m_images[3].get()));
  EXPECT_EQ((QStringList{"E.cub", "C.cub", "B.cub", "A.cub", "D.cub"}), names(rows));
}

TEST_F(ImageTreeWidgetTest, DeletedGroupsLeaveNoRowsBehindForLaterDeletions) {
  // The first group named for "import1" also brings about the row for that list; G2 then goes
  // under the same row, which is why it has two children.
  m_tree->addGroup("import1", "G1")->addChild(m_tree->prepCube(&m_list, m_images[0].get()));
  QTreeWidgetItem *listRow = m_tree->imageListTreeItem("import1");
  m_tree->addGroup("import1", "G2")->addChild(m_tree->prepCube(&m_list, m_images[1].get()));
  QTreeWidgetItem *plain = group("Plain", {2, 3});
  EXPECT_EQ(2, listRow->childCount());

  plain->setSelected(true);
  m_tree->deleteSelectedGroups();
  EXPECT_EQ(nullptr, m_tree->treeItem(m_images[2].get()));
  // Both images of the group were scheduled for deletion with it.
  QPointer<Image> two(m_images[2].release());
  // release() gives up the fixture's ownership, since the tree has already scheduled the deletion
  // and a unique_ptr would delete the image a second time. The QPointer turns null when the image
  // is gone.
  QPointer<Image> three(m_images[3].release());
  // Deferred deletions are asked for by name, because an ordinary processEvents() call at this
  // level does not carry them out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(two.isNull());
  EXPECT_TRUE(three.isNull());

  m_tree->clearSelection();
  listRow->setSelected(true);
  m_tree->deleteSelectedGroups();
  EXPECT_EQ(0, m_tree->topLevelItemCount());
  EXPECT_EQ(nullptr, m_tree->treeItem(m_images[0].get()));
  // The rows are gone but these two images are still alive. Changing one and then destroying both
  // must not reach a row that was deleted.
  properties(0)->setShowFill(false);
  m_images[0].reset();
  m_images[1].reset();
  settle();
}

TEST_F(ImageTreeWidgetTest, ColumnActionsAndTheDefaultColumnsFile) {
  const QList<QAction *> actions = m_tree->getViewActions();
  ASSERT_EQ(12, actions.count());
  EXPECT_EQ("Hide Footprint Column", actions[0]->text());
  // The text names what a click would do, so a hidden column reads "Show" and changes to "Hide"
  // once it has been triggered.
  EXPECT_EQ("Show Emission Angle Column", actions[5]->text());
  actions[5]->trigger();
  EXPECT_FALSE(m_tree->isColumnHidden(ImageTreeWidgetItem::EmissionAngleColumn));
  EXPECT_EQ("Hide Emission Angle Column", actions[5]->text());
  ASSERT_EQ(1, m_tree->actions().count());
  EXPECT_EQ("Set Current File List &Columns as Default", m_tree->actions()[0]->text());
  // Writes the current choice of columns to the settings file, which is read back below both
  // directly and through a new tree.
  m_tree->actions()[0]->trigger();

  QSettings settings(FileName("$HOME/.Tavi/" + QApplication::applicationName() +
                              "/fileList.config").expanded(),
                     QSettings::NativeFormat);
  EXPECT_TRUE(settings.value("ColumnsVisible/Emission AngleVisible").toBool());
  EXPECT_FALSE(settings.value("ColumnsVisible/Phase AngleVisible").toBool());
  // Built after the file was written, so it has to start with the emission angle visible, although
  // its own columns were never touched.
  ImageTreeWidget next;
  EXPECT_FALSE(next.isColumnHidden(ImageTreeWidgetItem::EmissionAngleColumn));
  EXPECT_TRUE(next.isColumnHidden(ImageTreeWidgetItem::PhaseAngleColumn));
  EXPECT_FALSE(next.isColumnHidden(ImageTreeWidgetItem::OutlineColumn));

  EXPECT_EQ("Group 1", m_tree->addGroup()->text(0)) << "nothing selected: appended at the root";
  EXPECT_EQ("**PROGRAMMER ERROR** Invalid tree column passed to treeColumnToString.",
            failureOf([] { ImageTreeWidgetItem::treeColumnToString(ImageTreeWidgetItem::TreeColumn(14)); }));
}
