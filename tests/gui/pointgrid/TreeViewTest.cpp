/*
 * Drives a tree view with mouse and key events and checks what gets selected, expanded, scrolled
 * to and painted. The fixture settles a point tree of 40 points before it shows the view, so the
 * rows are there when a test begins. Its helpers turn a row number into viewport pixels, counted
 * from the first row on screen rather than from the top of the list. Selections are read back from
 * the model, while spies on the content record what the view announced. Some tests put image trees
 * on the same network.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "AbstractTreeItem.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "ErrorExpectations.h"
#include "FilterFixtures.h"
#include "FilterGroup.h"
#include "FilterWidget.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "ImageImageTreeModel.h"
#include "ImagePointTreeModel.h"
#include "PointMeasureTreeModel.h"
#include "RootItem.h"
#include "TreeModelFixtures.h"
#include "TreeView.h"
#include "TreeViewContent.h"
#include "TreeViewHeader.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Items = QList<AbstractTreeItem *>;

  /**
   * A point tree of P1 (S1, S2, S3), P2 (S1, S2), P3 (no measures), P4
   * (S4) and P5 ... P40 (S1, S2) in a tree view of 260 x 200, filtered by
   * a filter widget that passes everything.
   */
  class TreeViews : public ::testing::Test {
    protected:
      void SetUp() override {
        useEnglishNumbers();
        m_network = editorNetwork(2, {"S1", "S2"});
        m_network->GetPoint(0)->Add(editorMeasure("S3", 1.0, 1.0));
        m_network->AddPoint(new ControlPoint("P3"));
        ControlPoint *alone = new ControlPoint("P4");
        alone->Add(editorMeasure("S4", 2.0, 2.0));
        m_network->AddPoint(alone);
        // Adds P5 to P40, which makes 40 points. While they are collapsed that is also the number
        // of rows.
        for (int i = 5; i <= 40; i++) {
          ControlPoint *point = new ControlPoint(QString("P%1").arg(i));
          point->Add(editorMeasure("S1", i, i));
          point->Add(editorMeasure("S2", i, i));
          m_network->AddPoint(point);
        }
        m_view.reset(new TreeView);
        m_view->setTitle("Point View");
        m_model.reset(new PointMeasureTreeModel(m_network.get(), m_view.get()));
        m_view->setModel(m_model.get());
        m_model->setFilter(&m_filter);
        // Settled before the view is shown, so that its first paint finds rows.
        ASSERT_TRUE(settle(*m_model));
        m_view->resize(260, 200);
        m_view->show();
        QCoreApplication::processEvents();
      }

      void TearDown() override {
        // Left to the members' own order, the model would go first, as it is declared last. Here
        // the view goes before the model it shows.
        m_view.reset();
        m_model.reset();
      }

      TreeViewContent *content() { return m_view->findChild<TreeViewContent *>(); }
      TreeViewHeader *header() { return m_view->findChild<TreeViewHeader *>(); }
      // Must match the height the content gives its rows, or the clicks land on other rows. A font
      // height of 15 gives 19.
      int rowHeight() { return content()->fontMetrics().height() + 4; }
      // Counts the children of the root whether the filter shows them or not: point(0) is P1,
      // point(20) is P21. It asks for the root anew each time, as a rebuild replaces it.
      AbstractTreeItem *point(int i) { return m_model->getRootItem()->childAt(i); }

      //! The middle of a row's text, or of its arrow box, in viewport pixels.
      QPoint textOf(int row) { return QPoint(120, row * rowHeight() + rowHeight() / 2); }
      // The arrow box covers x from 6 to 17. For row 2 at a row height of 19 this gives (12, 47).
      QPoint arrowOf(int row) { return QPoint(6 + 6, rowHeight() / 2 + row * rowHeight()); }

      // Delivers the event before it returns, so its effect can be checked on the next line. On a
      // release no button is held any more, hence the empty button state.
      void send(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(type, at, content()->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(content()->viewport(), &event);
      }

      // Inside the fixture this hides the click() of the Testing namespace, which then needs its
      // qualifier.
      void click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        send(QEvent::MouseButtonPress, at, modifiers);
        send(QEvent::MouseButtonRelease, at, modifiers);
      }

      // Includes measures under collapsed points and lists them in the order of the tree, not in
      // the order of selection.
      Items selected() { return m_model->getSelectedItems(AbstractTreeModel::AllItems, true); }

      // Renders the viewport for each call, so no pending paint event has to be awaited.
      QColor pixel(int x, int y) {
        return content()->viewport()->grab().toImage().pixelColor(x, y);
      }

      std::unique_ptr<ControlNet> m_network;
      FilterWidget m_filter{"Points and Measures"};
      std::unique_ptr<TreeView> m_view;
      std::unique_ptr<PointMeasureTreeModel> m_model;
  };
}

TEST_F(TreeViews, ANullModelIsRefused) {
  TreeView view;
  expectError([&]() { view.setModel(nullptr); }, IException::ProgrammerError,
              "Attempted to set a NULL model!");
  // The refused call leaves the view without a model.
  EXPECT_EQ(nullptr, view.getModel());
}

// modifier x item -> what is selected, and what is announced in which order.
TEST_F(TreeViews, ClicksSelectByModifier) {
  // The signal has two forms, one with the list of items and one without, so the overload must be
  // picked.
  QSignalSpy announced(content(), qOverload<QList<AbstractTreeItem *>>(
                                      &TreeViewContent::treeSelectionChanged));
  AbstractTreeItem *p1 = point(0), *p2 = point(1), *p3 = point(2);
  const Items p1Measures = p1->getChildren(), p2Measures = p2->getChildren();

  // Shift without an anchor selects nothing.
  click(textOf(1), Qt::ShiftModifier);
  ASSERT_EQ(1, announced.count());
  EXPECT_TRUE(announced.takeFirst()[0].value<Items>().isEmpty());

  click(textOf(0));
  // A click on a point takes its measures along, even though they are collapsed. takeFirst()
  // removes the signal, so the next check reads the next click.
  EXPECT_EQ(Items({p1}) + p1Measures, announced.takeFirst()[0].value<Items>());
  EXPECT_EQ(Items({p1}) + p1Measures, selected());

  // Control collects the children before the item, and toggles.
  click(textOf(1), Qt::ControlModifier);
  EXPECT_EQ(p2Measures + Items({p2}), announced.takeFirst()[0].value<Items>());
  // The announced list has the measures of P2 first, but the model reports them in tree order.
  EXPECT_EQ(Items({p1}) + p1Measures + Items({p2}) + p2Measures, selected());
  click(textOf(1), Qt::ControlModifier);
  // The second control click takes P2 and its measures out again; the announcement is sent all the
  // same, with an empty list.
  EXPECT_TRUE(announced.takeFirst()[0].value<Items>().isEmpty());
  EXPECT_EQ(Items({p1}) + p1Measures, selected());

  // Shift ranges run from the anchor, each point followed by its measures;
  // the next range replaces the last one.
  click(textOf(0));
  announced.clear();
  click(textOf(2), Qt::ShiftModifier);
  EXPECT_EQ(Items({p1}) + p1Measures + Items({p2}) + p2Measures + Items({p3}),
            announced.takeFirst()[0].value<Items>());
  click(textOf(1), Qt::ShiftModifier);
  // The anchor is still P1, so the range shrinks to P1 and P2, and P3 loses its selection.
  EXPECT_EQ(Items({p1}) + p1Measures + Items({p2}) + p2Measures, selected());
  EXPECT_FALSE(p3->isSelected());

  // Ctrl+A selects every item and announces no list.
  announced.clear();
  QSignalSpy all(content(), qOverload<>(&TreeViewContent::treeSelectionChanged));
  QTest::keyClick(content(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(1, all.count());
  EXPECT_EQ(0, announced.count());
  // 4 items for P1, 3 for P2, 1 for P3, 2 for P4 and 36 times 3 for the rest: 118.
  EXPECT_EQ(m_model->getItemCount(AbstractTreeModel::AllItems), selected().size());

  // Under the last row: nothing selected, nothing announced.
  apply(chooseKind(*m_filter.findChildren<AbstractFilterSelector *>().first(), "Point ID"),
        {type("P4")});
  ASSERT_TRUE(settle(*m_model));
  // The text matches anywhere in an id, so P4 and P40 remain and row 5 is empty space.
  ASSERT_EQ(2, m_model->getVisibleTopLevelItemCount());
  click(textOf(5));
  EXPECT_EQ(0, announced.count());
  EXPECT_EQ(0, m_model->getSelectedItems(AbstractTreeModel::AllItems, true).size());
  // P21 is hidden by the filter but was selected by Ctrl+A. It is asked directly, so that a
  // selection left on a hidden item would be noticed.
  EXPECT_FALSE(point(20)->isSelected());
}

TEST_F(TreeViews, AnImageRowSelectsItselfOnly) {
  ImagePointTreeModel images(m_network.get(), m_view.get());
  FilterWidget filter("Images and Points");
  m_view->setModel(&images);
  images.setFilter(&filter);
  ASSERT_TRUE(settle(images));
  AbstractTreeItem *image = images.getRootItem()->childAt(0);
  click(textOf(0));
  // Image items are built as not selectable, so the first click has no effect.
  EXPECT_FALSE(image->isSelected());
  image->setSelectable(true);
  click(textOf(0));
  EXPECT_TRUE(image->isSelected());
  // Unlike a point, an image does not take its children along.
  EXPECT_EQ(Items({image}), images.getSelectedItems(AbstractTreeModel::AllItems, true));
}

// The expansion toggles on a release inside the arrow box of the item
// pressed; a double click on the text toggles once.
TEST_F(TreeViews, ArrowBoxesAndDoubleClicks) {
  AbstractTreeItem *p1 = point(0);
  click(arrowOf(0));
  EXPECT_TRUE(p1->isExpanded());
  EXPECT_FALSE(p1->isSelected());
  // Row 1 is now the first measure of P1, where P2 stood before.
  EXPECT_EQ("S1", m_model->getItems(1, 2)[0]->getFormattedData());

  // Pressed on the arrow but released on the text: no toggle, P1 stays expanded.
  send(QEvent::MouseButtonPress, arrowOf(0));
  send(QEvent::MouseButtonRelease, textOf(0));
  EXPECT_TRUE(p1->isExpanded());

  // The other way round the release decides about the toggle and the press about the selection, so
  // P1 collapses and is selected.
  send(QEvent::MouseButtonPress, textOf(0));
  send(QEvent::MouseButtonRelease, arrowOf(0));
  EXPECT_FALSE(p1->isExpanded());
  EXPECT_TRUE(p1->isSelected());

  click(textOf(0));
  // The double click itself toggles. The release after it is outside the arrow box and must not
  // toggle back.
  send(QEvent::MouseButtonDblClick, textOf(0));
  send(QEvent::MouseButtonRelease, textOf(0));
  EXPECT_TRUE(p1->isExpanded());

  // The click collapses P1 and the release after the double click expands it. If the double click
  // toggled here as well, P1 would end up collapsed.
  click(arrowOf(0));
  send(QEvent::MouseButtonDblClick, arrowOf(0));
  send(QEvent::MouseButtonRelease, arrowOf(0));
  EXPECT_TRUE(p1->isExpanded());
}

TEST_F(TreeViews, ScrollingToAnItem) {
  QScrollBar *bar = content()->verticalScrollBar();
  const int whole = content()->viewport()->height() / rowHeight();
  ASSERT_GT(whole, 2);
  EXPECT_EQ(0, bar->value());
  // With 40 rows, the last one can be scrolled to the top of the view.
  EXPECT_EQ(39, bar->maximum());

  // With 9 whole rows, these are rows 0 to 8, and point(9) is the row after them. It is left where
  // it is; point(10) moves the view to 2, which makes it the last whole row.
  content()->scrollTo(point(whole));
  EXPECT_EQ(0, bar->value());
  content()->scrollTo(point(whole + 1));
  EXPECT_EQ(2, bar->value());
  content()->scrollTo(point(0));
  EXPECT_EQ(0, bar->value());

  // A measure opens its point first.
  content()->scrollTo(QList<AbstractTreeItem *>({point(30)->childAt(1)}));
  EXPECT_TRUE(point(30)->isExpanded());
  // The measure is the second under row 30, so its row is 32. As the last of 9 whole rows it needs
  // a scroll value of 24.
  EXPECT_EQ(32 - whole + 1, bar->value());
}

TEST_F(TreeViews, RowsArePaintedFromThePalette) {
  // Set on the item itself, past the view, which is why the content is told to repaint.
  point(1)->setSelected(true);
  content()->update();
  const QPalette colors = content()->palette();
  // Close to the right edge, where the short row texts do not reach, so the pixel shows the
  // background.
  const int x = content()->viewport()->width() - 2;
  EXPECT_EQ(colors.base().color(), pixel(x, 1));
  // Row 1 is odd and would have the alternate colour, but the selection takes precedence.
  EXPECT_EQ(colors.highlight().color(), pixel(x, rowHeight() + 1));
  EXPECT_EQ(colors.base().color(), pixel(x, 2 * rowHeight() + 1));
  EXPECT_EQ(colors.alternateBase().color(), pixel(x, 3 * rowHeight() + 1));

  // Odd rows of the whole list alternate, wherever the view starts.
  content()->verticalScrollBar()->setValue(3);
  // The first row on screen is now row 3 of the list, an odd one; the parity follows the list, not
  // the screen.
  EXPECT_EQ(colors.alternateBase().color(), pixel(x, 1));
  EXPECT_EQ(colors.base().color(), pixel(x, rowHeight() + 1));

  content()->setAlternatingRowColors(false);
  EXPECT_EQ(colors.base().color(), pixel(x, 1));

  // A collapsed point with measures shows its arrow; one without shows none.
  content()->verticalScrollBar()->setValue(0);
  const QImage rows = content()->viewport()->grab().toImage();
  // Counts the pixels in the arrow box that differ from the background, two pixels clear of the
  // row's edges. This works for rows 0 and 2, which are unselected and painted on the base colour.
  auto inkIn = [&](int row) {
    int ink = 0;
    for (int y = row * rowHeight() + 2; y < (row + 1) * rowHeight() - 2; y++) {
      for (int x = 6; x < 18; x++) {
        if (rows.pixelColor(x, y) != colors.base().color()) ink++;
      }
    }
    return ink;
  };
  // Row 0 is P1 with three measures, row 2 is P3 without any.
  EXPECT_GT(inkIn(0), 4);
  EXPECT_EQ(0, inkIn(2));
  GuiScreenshot::save(m_view.get(), "pointTree");
}

TEST_F(TreeViews, TheHeaderShowsCountsAndProgress) {
  // A header without a view serves as the reference: it gets the expected text by hand and the
  // same size, and the two pictures must be equal.
  TreeViewHeader plain(nullptr, nullptr);
  plain.setText("Point View (1,234 / 5,678)");
  plain.resize(header()->size());
  header()->handleFilterCountsChanged(1234, 5678);
  auto picture = [](QWidget *widget) {
    // One common format, so that the comparison is about colours and not about how the images are
    // stored.
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  EXPECT_EQ(picture(&plain), picture(header()));
  // A visible count of -1 means unknown and must not leave the old numbers standing.
  header()->handleFilterCountsChanged(-1, 5678);
  EXPECT_NE(picture(&plain), picture(header()));

  const QImage before = header()->grab().toImage();
  header()->updateFilterProgressRange(0, 100);
  // Half of the range fills the left half of the header: the pixel at a quarter of the width
  // changes, the one at three quarters does not.
  header()->updateFilterProgress(50);
  const QImage halfway = header()->grab().toImage();
  const int w = halfway.width();
  EXPECT_NE(before.pixelColor(w / 4, 2), halfway.pixelColor(w / 4, 2));
  EXPECT_EQ(before.pixelColor(3 * w / 4, 2), halfway.pixelColor(3 * w / 4, 2));
  header()->updateFilterProgress(100);
  // Reaching the end of the range removes the bar, so the picture is the one from before.
  EXPECT_EQ(before, header()->grab().toImage());

  QSignalSpy activated(m_view.get(), &TreeView::activated);
  QTest::mouseClick(header(), Qt::LeftButton);
  EXPECT_EQ(1, activated.count());
  // The click only emits the signal; the view becomes active when activate() is called.
  EXPECT_FALSE(m_view->isActive());
  m_view->activate();
  EXPECT_TRUE(m_view->isActive());
}

// A rebuild frees every item the view remembered: a shift-click, a hover
// and a paint after it reach no freed item.
TEST_F(TreeViews, RememberedItemsDoNotOutliveARebuild) {
  // Leaves P1 as the anchor and, with the move, P2 as the item under the mouse. The rebuild then
  // replaces both.
  click(textOf(0));
  send(QEvent::MouseMove, textOf(1));
  m_model->rebuildItems();
  ASSERT_TRUE(settle(*m_model));
  // Forces a paint while the mouse has not moved since the rebuild.
  content()->viewport()->grab();
  QSignalSpy announced(content(), qOverload<QList<AbstractTreeItem *>>(
                                      &TreeViewContent::treeSelectionChanged));
  click(textOf(1), Qt::ShiftModifier);
  ASSERT_EQ(1, announced.count());
  // The anchor is forgotten, so this is a shift-click without one, which selects nothing.
  EXPECT_TRUE(announced.first()[0].value<Items>().isEmpty());
  click(textOf(1));
  EXPECT_EQ(point(1), selected().first());
}

// A shift-click whose anchor was filtered away is the model's programmer
// error, which reaches the application's error report; the view goes on.
TEST_F(TreeViews, AShiftClickFromAHiddenAnchorReportsTheModelsError) {
  click(textOf(1));
  apply(chooseKind(*m_filter.findChildren<AbstractFilterSelector *>().first(), "Point ID"),
        {type("P2"), Testing::click("Exclusive")});
  ASSERT_TRUE(settle(*m_model));
  {
    EventErrorCatcher catcher;
    QTest::mouseClick(content()->viewport(), Qt::LeftButton, Qt::ShiftModifier, textOf(0));
    ASSERT_EQ(1, catcher.errors().size());
    // The range runs from the clicked item to the anchor, so the hidden P2 is the second argument.
    EXPECT_EQ("**PROGRAMMER ERROR** The second item passed to getItems(AbstractTreeItem*, "
              "AbstractTreeItem*) is not visible in this model's tree.",
              catcher.errors().first().toStdString());
  }
  // After the error a plain click still selects, and sets a new anchor.
  click(textOf(0));
  EXPECT_TRUE(point(0)->isSelected());
}

TEST_F(TreeViews, ScreenshotsOfTheThreeTrees) {
  point(0)->setExpanded(true);
  point(1)->setSelected(true);
  m_model->getRootItem()->childAt(0)->childAt(1)->setSelected(true);
  m_view->activate();
  content()->refresh();
  GuiScreenshot::save(m_view.get(), "pointView");

  ImagePointTreeModel images(m_network.get(), m_view.get());
  FilterWidget imageFilter("Images and Points");
  // Declared after its model and filter, so it is destroyed before them.
  TreeView imageView;
  imageView.setTitle("Cube View");
  imageView.setModel(&images);
  images.setFilter(&imageFilter);
  ASSERT_TRUE(settle(images));
  images.getRootItem()->childAt(0)->setExpanded(true);
  imageView.resize(260, 200);
  imageView.show();
  imageView.findChild<TreeViewContent *>()->refresh();
  GuiScreenshot::save(&imageView, "cubeView");

  ImageImageTreeModel connections(m_network.get(), m_view.get());
  FilterWidget connectionFilter("Connections");
  TreeView connectionView;
  connectionView.setTitle("Cube Connection View");
  connectionView.setModel(&connections);
  connections.setFilter(&connectionFilter);
  ASSERT_TRUE(settle(connections));
  connectionView.resize(260, 200);
  connectionView.show();
  QCoreApplication::processEvents();
  GuiScreenshot::save(&connectionView, "connectionView");

  // While filtering: the rows linked so far, then busy rows.
  PoolBlocker blocker;
  m_model->applyFilter();
  // Links the rows up to P2 by hand, as the held pass has not run. P1 is expanded, so P1, S1, S2,
  // S3 and P2 show above the busy rows.
  m_model->getRootItem()->setLastVisibleFilteredItem(point(1));
  content()->updateItemList();
  header()->updateFilterProgressRange(0, 40);
  // 20 of 40 draws the bar over half of the header.
  header()->updateFilterProgress(20);
  GuiScreenshot::save(m_view.get(), "pointViewWhileFiltering");
  // The pass has to run before the test ends, and settle() could not succeed while the pool is
  // held.
  blocker.release();
  ASSERT_TRUE(settle(*m_model));
}
