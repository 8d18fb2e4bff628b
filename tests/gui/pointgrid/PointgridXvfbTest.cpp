#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "AbstractTreeItem.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "EditorNetworks.h"
#include "EditorWindows.h"
#include "GuiScreenshot.h"
#include "GuiTestApplication.h"
#include "PointTableModel.h"
#include "PointgridWidget.h"
#include "TableModelFixtures.h"
#include "TableView.h"
#include "TableViewContent.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;
using namespace Tavi::ZeruRir;

// Focus, window activation and popup menus are the X server's: these cases
// run on the display that scripts/with-xvfb gives the tests labelled xvfb.
static const bool onX = useXDisplay();

namespace {
  /**
   * The editor on P01 ... P30 (measures on S1 and S2) as its own active
   * window; the point table is sorted by id, largest first.
   */
  class EditorOnX : public ::testing::Test {
    protected:
      void SetUp() override {
        if (!onXDisplay()) {
          GTEST_SKIP() << "no X display: run the tests labelled xvfb through scripts/with-xvfb";
        }
        useEnglishNumbers();
        m_network = editorNetwork(30, {"S1", "S2"}, QString(), 2);
        m_editor.reset(new PointgridWidget(m_network.get(), m_folder.filePath("editor.config")));
        settlePool();
        m_editor->resize(900, 700);
        m_editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
        // No window manager: the application makes the window active itself.
        m_editor->activateWindow();
        QApplication::setActiveWindow(m_editor.get());
        ASSERT_TRUE(QTest::qWaitFor([&]() { return m_editor->isActiveWindow(); }));
        m_table = m_editor->findChild<TableView *>("m_pointTableView");
        m_content = m_table->findChild<TableViewContent *>();
        m_driver.reset(new TableDriver(m_content, m_editor->pointTableModel()->getColumns()));
      }

      void TearDown() override {
        m_editor.reset();
        settlePool();
      }

      ControlPoint *pointAt(int row) {
        return static_cast<ControlPoint *>(
            m_editor->pointTableModel()->getItems(row, row + 1).first()->getPointer());
      }

      void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

      //! Return, Enter or Tab, then the filter pass that every stored edit starts.
      void store(Qt::Key key) {
        press(key);
        settlePool();
      }

      void typeIntoFocus(const QString &text) {
        for (QChar c : text) QTest::keyClicks(QApplication::focusWidget(), QString(c));
      }

      /**
       * Asks the widget for its context menu at the point and returns the
       * entries of every popup menu that opened, each closed at once.
       */
      QList<QStringList> menusOfRightClick(QWidget *widget, QPoint at) {
        QList<QStringList> menus;
        QPointer<QMenu> last;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&]() {
          QMenu *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
          if (menu && menu != last) {
            last = menu;
            QStringList entries;
            for (QAction *action : menu->actions()) entries << action->text();
            menus << entries;
            menu->close();
          }
        });
        closer.start();
        // The request a right press makes through the window system.
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
        // A menu runs its own loop inside the request, where the timer closes it.
        QApplication::sendEvent(widget, &request);
        return menus;
      }

      TemporaryFolder m_folder;
      std::unique_ptr<ControlNet> m_network;
      std::unique_ptr<PointgridWidget> m_editor;
      TableView *m_table = nullptr;
      TableViewContent *m_content = nullptr;
      std::unique_ptr<TableDriver> m_driver;
  };
}

// Typing in the active cell opens its editor with the focus; Return and
// Tab store and give the focus back to the table; a double-clicked combo
// box takes the arrow keys.
TEST_F(EditorOnX, KeysFollowTheFocusIntoTheEditorAndBack) {
  QTest::mouseClick(m_content->viewport(), Qt::LeftButton, Qt::NoModifier,
                    m_driver->cell(0, "Chooser Name"));
  ASSERT_TRUE(QTest::qWaitFor([&]() { return QApplication::focusWidget() == m_content; }));
  typeIntoFocus("new");
  ASSERT_NE(nullptr, qobject_cast<QLineEdit *>(QApplication::focusWidget()));
  EXPECT_EQ("new", qobject_cast<QLineEdit *>(QApplication::focusWidget())->text());
  GuiScreenshot::save(m_editor.get(), "typing");
  store(Qt::Key_Return);
  EXPECT_EQ("new", pointAt(0)->GetChooserName());
  EXPECT_EQ(m_content, QApplication::focusWidget());

  typeIntoFocus("x");
  store(Qt::Key_Tab);
  EXPECT_EQ("x", pointAt(1)->GetChooserName());
  EXPECT_EQ(m_content, QApplication::focusWidget());
  typeIntoFocus("z");
  press(Qt::Key_Escape);
  EXPECT_EQ(m_content, QApplication::focusWidget());

  const QPoint type = m_driver->cell(2, "Point Type");
  QTest::mouseClick(m_content->viewport(), Qt::LeftButton, Qt::NoModifier, type);
  QTest::mouseDClick(m_content->viewport(), Qt::LeftButton, Qt::NoModifier, type);
  QComboBox *combo = qobject_cast<QComboBox *>(QApplication::focusWidget());
  ASSERT_NE(nullptr, combo);
  EXPECT_EQ("Free", combo->currentText());
  press(Qt::Key_Up);
  store(Qt::Key_Return);
  EXPECT_EQ(ControlPoint::Constrained, pointAt(2)->GetType());
  EXPECT_EQ(m_content, QApplication::focusWidget());

  // Return moved the active cell to row 3; Down past the last screen row
  // scrolls the table one row at a time.
  const int fetched = (m_content->viewport()->height() + m_driver->rowHeight() - 1) /
                      m_driver->rowHeight();
  const int row = 3 + fetched + 4;
  for (int i = 0; i < fetched + 4; i++) press(Qt::Key_Down);
  EXPECT_EQ(row - (fetched - 1), m_content->verticalScrollBar()->value());
  press(Qt::Key_Right);
  typeIntoFocus("far");
  store(Qt::Key_Return);
  EXPECT_EQ("far", pointAt(row)->GetChooserName());
  // The table stays where it was scrolled.
  EXPECT_EQ(row - (fetched - 1) + 1, m_content->verticalScrollBar()->value());
  GuiScreenshot::save(m_editor.get(), "scrolled");
}

// One menu per right-click with the entries of where it opens: copies over
// a cell selection, deletion over a selected row, nothing elsewhere; the
// header's menu lists the columns.
TEST_F(EditorOnX, RightClicksOpenOneMenuOfWhatApplies) {
  QWidget *viewport = m_content->viewport();
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, m_driver->cell(0, "Chooser Name"));
  QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier,
                    m_driver->cell(2, "Chooser Name"));
  EXPECT_EQ(QList<QStringList>({{"Copy to selected cells", "Copy to all cells"}}),
            menusOfRightClick(viewport, m_driver->cell(2, "Chooser Name")));
  EXPECT_EQ(QList<QStringList>(), menusOfRightClick(viewport, m_driver->cell(1, "Chooser Name")));

  QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, m_driver->cell(1, ""));
  EXPECT_EQ(QList<QStringList>({{"Delete selected rows"}}),
            menusOfRightClick(viewport, m_driver->cell(1, "Point ID")));
  EXPECT_EQ(QList<QStringList>(), menusOfRightClick(viewport, m_driver->cell(4, "Point ID")));

  const QList<QStringList> header =
      menusOfRightClick(m_table->getHorizontalHeader(), QPoint(60, 8));
  ASSERT_EQ(1, header.size());
  EXPECT_EQ(24, header[0].size());
  EXPECT_EQ("Point ID", header[0].first());
}
