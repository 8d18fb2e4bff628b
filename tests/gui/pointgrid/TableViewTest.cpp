/*
 * Drives a table view through its own widgets and checks stored column settings, header clicks,
 * edge drags, warning texts and painted pixels. The fixture builds a network and a tree model on
 * it; a test then calls makeView, which shows a point or measure table on that tree and sets up a
 * driver that finds and clicks cells. Work handed to the pool has to be settled before its results
 * are read, hence the settlePool calls after a sort or filter is started. Painting is checked by
 * grabbing widgets into images and counting or comparing pixels.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "AbstractTreeItem.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "EditorWindows.h"
#include "FilterWidget.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "MeasureTableModel.h"
#include "ModalAnswerer.h"
#include "PointMeasureTreeModel.h"
#include "PointTableModel.h"
#include "RootItem.h"
#include "TableColumn.h"
#include "TableColumnList.h"
#include "TableModelFixtures.h"
#include "TableView.h"
#include "TableViewContent.h"
#include "TableViewHeader.h"
#include "TemporaryFolder.h"
#include "TreeView.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

namespace {
  using Items = QList<AbstractTreeItem *>;

  /**
   * A point table of P1 ... P6 (measures on S1 and S2; P2 and P4
   * edit-locked), in a window of 700 x 260, with its settings file in a
   * temporary folder; the measure table on the same tree when asked.
   */
  class TableViews : public ::testing::Test {
    protected:
      void SetUp() override {
        // Expected texts such as "1,200" depend on the English group separator.
        useEnglishNumbers();
        m_network = editorNetwork(6, {"S1", "S2"});
        m_tree.reset(new PointMeasureTreeModel(m_network.get(), &m_treeView));
        m_tree->setFilter(&m_filter);
        // The first pass over the tree finishes before the points are changed below. Indexes count
        // from 0, so 1 and 3 are P2 and P4.
        settlePool();
        m_network->GetPoint(1)->SetEditLock(true);
        m_network->GetPoint(3)->SetEditLock(true);
        m_settings = m_folder.filePath("editor.config");
      }

      // The view goes first because its table model was built on a raw pointer to the tree; the
      // tree goes while the network and filter it was given are still alive.
      void TearDown() override {
        m_view.reset();
        m_tree.reset();
      }

      void makeView(bool measures = false) {
        AbstractTableModel *model = measures ? static_cast<AbstractTableModel *>(
                                                   new MeasureTableModel(m_tree.get()))
                                             : new PointTableModel(m_tree.get());
        // The new view is constructed before reset destroys the old one. A test that wants the old
        // view's settings on file for the new one must therefore reset m_view itself before
        // calling makeView again.
        m_view.reset(new TableView(model, m_settings,
                                   measures ? "m_measureTableView" : "m_pointTableView"));
        // The pixel tests read colours at computed places, so the size is fixed.
        m_view->resize(700, 260);
        m_view->show();
        model->rebuildSort();
        settlePool();
        QCoreApplication::processEvents();
        // Bound to this view's content and columns, so it is made afresh with each view.
        m_driver.reset(new TableDriver(content(), model->getColumns()));
      }

      TableViewContent *content() { return m_view->findChild<TableViewContent *>(); }
      TableViewHeader *header() { return m_view->findChild<TableViewHeader *>(); }
      TableColumnList *columns() { return m_view->getModel()->getColumns(); }
      TableColumn *column(const QString &title) { return (*columns())[title]; }
      AbstractTreeItem *point(int i) { return m_tree->getRootItem()->childAt(i); }

      // Finds the middle of a visible column's title, well away from the edges where a drag
      // starts: a range of 40 to 160 gives x = 100. A title that is not visible gives the point 0,
      // 0 and no failure, so a misspelt title would click in the wrong place.
      QPoint headerCell(const QString &title) {
        TableColumnList visible = columns()->getVisibleColumns();
        for (int i = 0; i < visible.size(); i++) {
          if (visible[i]->getTitle() == title) {
            const QPair<int, int> range = columns()->getVisibleXRange(i);
            return QPoint((range.first + range.second) / 2, header()->height() / 2);
          }
        }
        return QPoint();
      }

      // Members are destroyed in reverse order, so the network, tree view and filter outlive the
      // tree model that was given pointers to them.
      std::unique_ptr<ControlNet> m_network;
      TreeView m_treeView;
      FilterWidget m_filter{"Points and Measures"};
      std::unique_ptr<PointMeasureTreeModel> m_tree;
      TemporaryFolder m_folder;
      QString m_settings;
      std::unique_ptr<TableView> m_view;
      std::unique_ptr<TableDriver> m_driver;
  };
}

TEST_F(TableViews, ColumnSettingsRoundTrip) {
  makeView();
  const QFontMetrics metrics(m_view->font());
  // Defaults: 40 for the row-number column, whose title is empty, and the width of the title text
  // plus 40 for the others.
  EXPECT_EQ(40, (*columns())[0]->getWidth());
  EXPECT_EQ("", (*columns())[0]->getTitle());
  EXPECT_EQ(metrics.horizontalAdvance("Point ID") + 40, column("Point ID")->getWidth());
  EXPECT_TRUE(column("Chooser Name")->sortAscending());
  EXPECT_EQ("Point ID", columns()->getSortingOrderAsStrings().first());

  column("Point ID")->setWidth(123);
  column("Chooser Name")->setSortAscending(false);
  // Names two columns; the rest keep their earlier order behind them, so Point ID, first until
  // now, becomes third of the 24 stored.
  columns()->setSortingOrder({"Point Type", "Chooser Name"});
  // Destroying the view is the last step before the file is read, so the settings have to be
  // written by then.
  m_view.reset();

  QSettings stored(m_settings, QSettings::NativeFormat);
  // A key is the view's name, the title with spaces turned to underscores, and the setting, joined
  // by underscores.
  EXPECT_EQ(123, stored.value("m_pointTableView_Point_ID_width").toInt());
  EXPECT_EQ(false, stored.value("m_pointTableView_Chooser_Name_ascending").toBool());
  EXPECT_EQ(true, stored.value("m_pointTableView_Point_ID_ascending").toBool());
  const QStringList order = stored.value("m_pointTableView_sorting_order").toStringList();
  ASSERT_EQ(24, order.size());
  EXPECT_EQ(QStringList({"Point Type", "Chooser Name", "Point ID"}), order.mid(0, 3));
  // The row-number column's empty title would give this key with two underscores; its width is not
  // stored.
  EXPECT_FALSE(stored.contains("m_pointTableView__width"));

  makeView();
  EXPECT_EQ(123, column("Point ID")->getWidth());
  EXPECT_FALSE(column("Chooser Name")->sortAscending());
  EXPECT_EQ(QStringList({"Point Type", "Chooser Name", "Point ID"}),
            columns()->getSortingOrderAsStrings().mid(0, 3));
}

TEST_F(TableViews, DamagedSettingsGiveTheDefaults) {
  {
    // The enclosing block matters: QSettings writes its changes out when destroyed, which must
    // happen before makeView reads the file.
    QSettings stored(m_settings, QSettings::NativeFormat);
    stored.setValue("m_pointTableView_Point_ID_width", "wide");
    stored.setValue("m_pointTableView_Point_Type_width", -5);
    stored.setValue("m_pointTableView_Chooser_Name_ascending", "sometimes");
    // The unknown title is passed over and the known one still moves to the front, so one bad
    // entry does not discard the whole order.
    stored.setValue("m_pointTableView_sorting_order", QStringList({"No Such", "Date Time"}));
  }
  makeView();
  const QFontMetrics metrics(m_view->font());
  EXPECT_EQ(metrics.horizontalAdvance("Point ID") + 40, column("Point ID")->getWidth());
  EXPECT_EQ(metrics.horizontalAdvance("Point Type") + 40, column("Point Type")->getWidth());
  EXPECT_TRUE(column("Chooser Name")->sortAscending());
  EXPECT_EQ("Date Time", columns()->getSortingOrderAsStrings().first());
}

// A click flips the sort column, raises any other; with sorting off it
// explains; the row-number title selects everything.
TEST_F(TableViews, HeaderClicks) {
  makeView();
  // Counts over the whole test: the single signal expected at the end also shows that the clicks
  // on sortable titles changed no selection.
  QSignalSpy selection(m_view.get(), &TableView::selectionChanged);
  {
    // Must exist before the click, because the click opens a modal box that waits for an answer.
    ModalAnswerer answerer("sortingDisabled");
    answerer.answer("OK");
    QTest::mouseClick(header(), Qt::LeftButton, Qt::NoModifier, headerCell("Point ID"));
    ASSERT_EQ(1u, answerer.seen().size());
    EXPECT_EQ("Sorting Disabled", answerer.seen()[0].title);
    EXPECT_EQ("Sorting is currently disabled for this table. Please configure your sorting "
              "options before trying to sort by [<font color='red'>Point ID</font>].",
              answerer.seen()[0].text);
  }
  // Point ID leads the default order and started ascending, so the click flipped it although
  // sorting was off. The next click on it flips it back.
  EXPECT_FALSE(column("Point ID")->sortAscending());

  m_view->getModel()->setSortingEnabled(true);
  settlePool();
  {
    // Given no answer to make; it is here so that the empty list below proves that no box opened
    // while sorting was on.
    ModalAnswerer answerer;
    QTest::mouseClick(header(), Qt::LeftButton, Qt::NoModifier, headerCell("Point ID"));
    EXPECT_TRUE(column("Point ID")->sortAscending());
    // Set to descending first, to show that raising a column keeps its direction and does not flip
    // it.
    column("Chooser Name")->setSortAscending(false);
    QTest::mouseClick(header(), Qt::LeftButton, Qt::NoModifier, headerCell("Chooser Name"));
    EXPECT_EQ("Chooser Name", columns()->getSortingOrderAsStrings().first());
    EXPECT_FALSE(column("Chooser Name")->sortAscending());
    EXPECT_TRUE(answerer.seen().empty());

    // Falls in the row-number column, which starts at the left edge. Points and the measures below
    // them become selected, and the sorting order stays as it was.
    QTest::mouseClick(header(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(1, selection.count());
    EXPECT_TRUE(point(0)->isSelected());
    EXPECT_TRUE(point(0)->childAt(1)->isSelected());
    EXPECT_EQ("Chooser Name", columns()->getSortingOrderAsStrings().first());
  }
  settlePool();
}

// The sort column keeps room for its chevron; any other shrinks to a pixel.
TEST_F(TableViews, DraggingColumnEdges) {
  makeView();
  m_view->getModel()->setSortingEnabled(true);
  settlePool();
  header()->grab();
  // The same sum as the header has to make for the chevron: a height of 25 gives an arrow of 5 and
  // a minimum of 2 * 5 - 1 + 20 = 29; a height of 10 gives an arrow of 3 and a minimum of 25.
  const int arrowHeight = qMax(3, header()->height() / 5);
  const int minimum = 2 * arrowHeight - 1 + 20;

  // Presses one pixel inside the column's right edge, moves and releases at toX. The edge is
  // looked up on every call, since an earlier drag shifts the columns to its right.
  auto drag = [&](const QString &title, int toX) {
    TableColumnList visible = columns()->getVisibleColumns();
    int index = visible.indexOf(column(title));
    const int right = columns()->getVisibleXRange(index).second;
    QTest::mousePress(header(), Qt::LeftButton, Qt::NoModifier, QPoint(right - 1, 5));
    // Built by hand so that it carries the held left button, and sent directly so that it is
    // handled before the release.
    QMouseEvent move(QEvent::MouseMove, QPoint(toX, 5), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(header(), &move);
    QTest::mouseRelease(header(), Qt::LeftButton, Qt::NoModifier, QPoint(toX, 5));
  };
  const int pointLeft = columns()->getVisibleXRange(1).first;
  // Asks for a width of 5. Point ID is the sort column, so it stops at the minimum for the
  // chevron.
  drag("Point ID", pointLeft + 5);
  EXPECT_EQ(minimum, column("Point ID")->getWidth());
  const int typeLeft = columns()->getVisibleXRange(2).first;
  // Ends 30 to the left of the column's own left edge, a negative width, which is held at 1.
  drag("Point Type", typeLeft - 30);
  EXPECT_EQ(1, column("Point Type")->getWidth());
  const int chooserLeft = columns()->getVisibleXRange(3).first;
  // The width follows the pointer's distance from the left edge, so the press one pixel inside the
  // edge does not make it 59 or 61.
  drag("Chooser Name", chooserLeft + 60);
  EXPECT_EQ(60, column("Chooser Name")->getWidth());
}

TEST_F(TableViews, WarningTexts) {
  std::unique_ptr<ControlNet> network = editorNetwork(1200, {"S1"});
  // Declared before the view, so that the view and its model are destroyed first.
  PointMeasureTreeModel tree(network.get(), &m_treeView);
  tree.setFilter(&m_filter);
  settlePool();
  PointTableModel *model = new PointTableModel(&tree);
  TableView view(model, QString(), "m_pointTableView");
  // Takes the first label found in the view as the warning; another label placed ahead of it would
  // break this test.
  QLabel *warning = view.findChildren<QLabel *>().first();
  // 1,200 rows exceed this limit, so sorting is reported as disabled even though it is switched on
  // next.
  model->setSortLimit(1000);
  model->setSortingEnabled(true);
  settlePool();
  EXPECT_EQ("<font color='red'>Sorting disabled - table row count (1,200) > table size limit "
            "(1,000)</font>",
            warning->text());
  EXPECT_FALSE(warning->isHidden());
  // Switched off by choice, the text drops the counts. It is read without settling the pool, so it
  // has to change within the call.
  model->setSortingEnabled(false);
  EXPECT_EQ("<font color='red'>Sorting disabled</font>", warning->text());
  model->setSortLimit(5000);
  model->setSortingEnabled(true);
  settlePool();
  EXPECT_TRUE(warning->isHidden());

  // The row-number column follows the visible count.
  TableViewHeader *tableHeader = view.findChild<TableViewHeader *>();
  tableHeader->handleFilterCountsChanged(1234, 5000);
  const QFontMetrics metrics(tableHeader->font());
  EXPECT_EQ(metrics.horizontalAdvance("1234") + 22, (*model->getColumns())[0]->getWidth());
  // A negative visible count leaves the column's width as it was.
  tableHeader->handleFilterCountsChanged(-1, 5000);
  EXPECT_EQ(metrics.horizontalAdvance("1234") + 22, (*model->getColumns())[0]->getWidth());
}

// Cells are painted from the palette: selected rows highlighted, read-only
// text grey, the active cell outlined in black, reference measures bold.
TEST_F(TableViews, CellsAsPainted) {
  makeView();
  m_driver->click(0, "Date Time");
  // Set on the item itself and not by a click, so that the active cell stays in row 0.
  point(2)->setSelected(true);
  content()->update();
  const QImage picture = content()->viewport()->grab().toImage();
  const QPoint dateTime = m_driver->cell(0, "Date Time");
  const int rowHeight = m_driver->rowHeight();

  // Counts pixels of exactly this colour in a box 60 wide around the cell's centre. Two pixels are
  // left out at top and bottom to keep clear of the cell's borders: a row height of 20 gives 16
  // lines. Blended edge pixels do not match and are not counted.
  auto inkOf = [&](int row, const QString &title, QColor color) {
    const QPoint centre = m_driver->cell(row, title);
    int ink = 0;
    for (int y = centre.y() - rowHeight / 2 + 2; y < centre.y() + rowHeight / 2 - 2; y++) {
      for (int x = centre.x() - 30; x < centre.x() + 30; x++) {
        if (picture.pixelColor(x, y) == color) ink++;
      }
    }
    return ink;
  };
  // Rows start at the top of the viewport, so y = 0 is the upper outline of the active cell in row
  // 0.
  EXPECT_EQ(QColor(Qt::black), picture.pixelColor(dateTime.x(), 0));
  EXPECT_EQ(content()->palette().highlight().color(),
            picture.pixelColor(m_driver->cell(2, "Point ID").x() + 35, 2 * rowHeight + 4));
  const QColor grey = content()->palette().color(QPalette::Disabled, QPalette::Text);
  // Row 1 is the edit-locked P2. Grey in either column is enough, while its Point ID must have
  // none: a lock does not grey the whole row.
  EXPECT_GT(inkOf(1, "Date Time", grey) + inkOf(1, "Adjusted SP Lat", grey), 0);
  EXPECT_EQ(0, inkOf(1, "Point ID", grey));
  GuiScreenshot::save(m_view.get(), "pointTable");

  m_view.reset();
  makeView(true);
  const QImage measures = content()->viewport()->grab().toImage();
  // Counts whatever differs from the base colour in a strip left of the centre, whatever the text
  // colour. The bold and plain ids are equally long, so more ink means heavier strokes.
  auto textInk = [&](int row) {
    const QPoint centre = m_driver->cell(row, "Image ID");
    int ink = 0;
    for (int y = centre.y() - rowHeight / 2 + 2; y < centre.y() + rowHeight / 2 - 2; y++) {
      for (int x = centre.x() - 55; x < centre.x() - 20; x++) {
        if (measures.pixelColor(x, y) != content()->palette().base().color()) ink++;
      }
    }
    return ink;
  };
  // S1 is each point's reference, bold; S2 is not.
  EXPECT_GT(textInk(0), textInk(1));
  // Rows 2 and 3 are the two measures of P2, as rows 0 and 1 are those of P1.
  EXPECT_GT(textInk(2), textInk(3));
  GuiScreenshot::save(m_view.get(), "measureTable");
}

// A part of the table painted alone (as a window repaints what was covered)
// shows what painting the whole table shows there, at every scroll position:
// the header with its sort chevron, the cells of a selected row, the active
// cell's outline, a column narrowed to a pixel, reference measures in bold.
TEST_F(TableViews, PartsPaintAsTheWholeTable) {
  // Grabs the widget whole, then a few parts alone: strips one pixel wide, a strip at an odd
  // offset, a low band in the middle and the right end. Each part must equal the same cut of the
  // whole, pixel for pixel.
  auto partsAsWhole = [](QWidget *widget, const QString &what) {
    const QImage whole = widget->grab().toImage();
    const int width = whole.width();
    for (const QRect &part : {QRect(0, 0, 1, whole.height()), QRect(37, 0, 101, whole.height()),
                              QRect(width / 2, 0, 1, whole.height()),
                              QRect(width / 3, 5, width / 3, 9),
                              QRect(width - 60, 0, 60, whole.height())}) {
      EXPECT_TRUE(widget->grab(part).toImage() == whole.copy(part))
          << what.toStdString() << " at x " << part.left() << " to " << part.right();
    }
  };
  for (const bool measures : {false, true}) {
    SCOPED_TRACE(measures ? "measure table" : "point table");
    m_view.reset();
    makeView(measures);
    m_view->getModel()->setSortingEnabled(true);
    settlePool();
    column(measures ? "Line" : "Point Type")->setWidth(1);
    m_driver->click(1, measures ? "Image ID" : "Chooser Name");
    (measures ? point(1)->childAt(0) : point(2))->setSelected(true);
    QScrollBar *scrollBar = content()->horizontalScrollBar();
    // A scroll bar clamps its value, so with a small range the offsets below would fall together
    // and test the same position twice.
    ASSERT_GT(scrollBar->maximum(), 1000);
    for (const int offset : {0, 1, 333, scrollBar->maximum() / 2 + 7, scrollBar->maximum()}) {
      scrollBar->setValue(offset);
      partsAsWhole(content()->viewport(), QString("cells scrolled by %1").arg(offset));
      partsAsWhole(header(), QString("header scrolled by %1").arg(offset));
    }
  }
}

TEST_F(TableViews, TheSortChevronShowsOnlyWhileSorting) {
  makeView();
  // Visible column 1 is Point ID, first in the default order and so the one to carry the chevron.
  const int right = columns()->getVisibleXRange(1).second;
  auto chevronInk = [&]() {
    const QImage picture = header()->grab().toImage();
    int ink = 0;
    for (int y = 2; y < picture.height() - 2; y++) {
      for (int x = right - 15; x < right - 3; x++) {
        if (picture.pixelColor(x, y).value() < 100) ink++;
      }
    }
    return ink;
  };
  // Also shows that the title's text does not reach into the counted box, so the ink found later
  // is the chevron's.
  EXPECT_EQ(0, chevronInk());
  m_view->getModel()->setSortingEnabled(true);
  settlePool();
  EXPECT_GT(chevronInk(), 0);
  GuiScreenshot::save(header(), "sortChevron");
}
