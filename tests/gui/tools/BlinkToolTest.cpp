/*
 * Tests a comparator window that shows the viewports of a workspace in turn, stepping by button or
 * timer through the rows that are linked. The fixture builds a workspace in a window and hands its
 * tool a list, two places for its action and real cubes. Rows of the list widget and entries of
 * the workspace's viewport list share their index, which most tests rely on. Timer steps are
 * mostly called directly, so the waits for real time stay few. The window's placement and delay
 * live in a settings file that is removed around each test.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QAction>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "BlinkTool.h"
#include "FileName.h"
#include "GuiScreenshot.h"
#include "MainWindow.h"
#include "MdiCubeViewport.h"
#include "ViewportBuffer.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  QString settingsFile() {
    return MainWindow::settingsFileName("BlinkTool");
  }

  class BlinkToolTest : public ::testing::Test {
    protected:
      BlinkToolTest() : window(new QWidget) {
        // Must come before the tool is made, because a new tool reads this file and would start
        // with a delay and size left by another run.
        QFile::remove(settingsFile());
        window->resize(900, 700);
        workspace = new Workspace(false, window.get());
        workspace->resize(900, 700);
        tool = new BlinkTool(workspace);
        list.append(tool);
        tool->addTo(workspace);
        tool->addTo(&menu);
        tool->addToPermanent(&permanent);
        window->show();
      }

      ~BlinkToolTest() override {
        // The window writes its settings when it hides; the next test starts from none.
        window.reset();
        QFile::remove(settingsFile());
      }

      // The defaults make a small cube that loads quickly; the display test asks for a larger one
      // with a pattern of its own.
      MdiCubeViewport *open(const QString &name, int samples = 40, int lines = 30,
                            const CubeValues &values = defaultValue) {
        workspace->addCubeViewport(writeCube(folder.filePath(name), samples, lines, 1, Real,
                                             values));
        return workspace->cubeViewportList()->last();
      }

      void openThree() {
        for (const char *name : {"a.cub", "b.cub", "c.cub"}) open(name);
      }

      // Adds links and removes none, so a test that needs a row unlinked does that itself. The
      // rows must exist.
      void link(std::initializer_list<int> rows) {
        for (int row : rows) workspace->cubeViewportList()->at(row)->setLinked(true);
      }

      QListWidget *rows() const {
        return tool->window()->findChild<QListWidget *>();
      }

      QDoubleSpinBox *delay() const {
        return tool->window()->findChild<QDoubleSpinBox *>();
      }

      // The splitter's first widget is the picture area and its second the list; the test of the
      // window's contents checks the second.
      QWidget *displayArea() const {
        return tool->window()->findChild<QSplitter *>()->widget(0);
      }

      QTimer *timer() const {
        return tool->findChild<QTimer *>();
      }

      // Buttons are told apart by their tool tip. A missing one is reported as a failure and gives
      // null, which the callers do not check.
      QToolButton *button(const QString &tip) const {
        for (QToolButton *b : tool->window()->findChildren<QToolButton *>()) {
          if (b->toolTip() == tip) return b;
        }
        ADD_FAILURE() << "no button " << tip.toStdString();
        return nullptr;
      }

      // The buffer may not exist yet, hence the test for null before asking whether it is still
      // reading.
      static bool loaded(MdiCubeViewport *vp) {
        return vp->grayBuffer() && !vp->grayBuffer()->working();
      }

      // Declared first and so destroyed last: the window, with its open cubes, is gone before the
      // folder is removed.
      TemporaryFolder folder;
      std::unique_ptr<QWidget> window;
      Workspace *workspace;
      QMenu menu;
      QToolBar permanent;
      ToolList list;
      BlinkTool *tool;
  };
}

TEST_F(BlinkToolTest, TheActionNeedsAnActiveViewportAndASecondOne) {
  QAction *action = tool->blinkAct();
  EXPECT_EQ(tool->menuName(), "&Options");
  EXPECT_EQ(menu.actions(), QList<QAction *>{action});
  EXPECT_EQ(permanent.actions(), QList<QAction *>{action});
  EXPECT_EQ(action->text(), "&Blink ...");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_K));
  EXPECT_EQ(action->toolTip(), "Blink");
  EXPECT_FALSE(action->isEnabled());

  MdiCubeViewport *first = open("a.cub");
  // One viewport leaves nothing to compare it with; the second one enables the action.
  EXPECT_FALSE(action->isEnabled());
  open("b.cub");
  EXPECT_TRUE(action->isEnabled());
  // The tool lists every viewport, by its sub-window's title, whatever is active.
  ASSERT_EQ(rows()->count(), 2);
  EXPECT_EQ(rows()->item(0)->text(), first->parentWidget()->windowTitle());
  EXPECT_TRUE(rows()->item(0)->text().startsWith("a.cub"));

  // Both viewports are still in the list, so this shows that the lack of an active one is enough
  // to disable the action.
  tool->setCubeViewport(nullptr);
  EXPECT_FALSE(action->isEnabled());

  EXPECT_FALSE(tool->window()->isVisible());
  action->trigger();
  EXPECT_TRUE(tool->window()->isVisible());
  EXPECT_FALSE(tool->window()->isModal());
}

TEST_F(BlinkToolTest, TheWindowHoldsTheDisplayTheListAndTheControls) {
  QDialog *dialog = tool->window();
  EXPECT_EQ(dialog->windowTitle(), "Blink Comparator");
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  EXPECT_EQ(displayArea()->minimumSize(), QSize(492, 492));
  EXPECT_EQ(displayArea()->backgroundRole(), QPalette::Shadow);
  EXPECT_EQ(rows()->minimumHeight(), 100);
  QSplitter *splitter = dialog->findChild<QSplitter *>();
  EXPECT_EQ(splitter->orientation(), Qt::Vertical);
  EXPECT_EQ(splitter->widget(1), rows());
  EXPECT_FALSE(splitter->childrenCollapsible());

  EXPECT_DOUBLE_EQ(delay()->minimum(), 0.1);
  EXPECT_DOUBLE_EQ(delay()->maximum(), 5.0);
  EXPECT_DOUBLE_EQ(delay()->value(), 0.5);
  EXPECT_EQ(delay()->decimals(), 1);
  EXPECT_EQ(delay()->toolTip(), "iTime Delay");
  EXPECT_EQ(delay()->whatsThis(),
            "<b>Function:</b> Change automatic blink rate between 0.1 and 5 seconds");

  // Delete alone steps forward and Ctrl+Delete steps back.
  EXPECT_EQ(button("Previous")->shortcut(), QKeySequence(Qt::CTRL + Qt::Key_Delete));
  EXPECT_EQ(button("Next")->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_TRUE(button("Stop")->shortcut().isEmpty());
  EXPECT_EQ(button("Start")->iconSize(), QSize(22, 22));
  EXPECT_FALSE(button("Start")->icon().isNull());
  QPushButton *close = dialog->findChild<QPushButton *>();
  EXPECT_EQ(close->text(), "Close");
  // In a dialog Qt lets Enter press a default or auto-default button. With both flags off, Enter
  // in the list or the delay box does not close the window.
  EXPECT_FALSE(close->isDefault());
  EXPECT_FALSE(close->autoDefault());
}

TEST_F(BlinkToolTest, SteppingVisitsOnlyLinkedRowsAndWraps) {
  // Stepping looks for the next linked row and goes round the ends of the list. It has to stop
  // after one full round, or a list with no link would never return.
  openThree();
  QListWidget *r = rows();

  // Nothing linked: no step moves the current row.
  r->setCurrentRow(2);
  button("Next")->click();
  button("Previous")->click();
  EXPECT_EQ(r->currentRow(), 2);

  // Only the second linked: from row 0 and again from row 1 (through rows 2 and 0).
  link({1});
  r->setCurrentRow(0);
  button("Next")->click();
  EXPECT_EQ(r->currentRow(), 1);
  button("Next")->click();
  EXPECT_EQ(r->currentRow(), 1);
  button("Previous")->click();
  EXPECT_EQ(r->currentRow(), 1);

  // With no row current, Next looks from row 0 and Previous from the last row.
  link({0, 2});
  // Row 1 is still linked from the part above; with it unlinked, rows 0 and 2 are the only stops.
  workspace->cubeViewportList()->at(1)->setLinked(false);
  struct Case {
    int from;
    const char *button;
    int expected;
  };
  // A step from the unlinked row 1 works too: Previous finds 0 and Next finds 2. From row 2, Next
  // wraps to 0, and from row 0, Previous wraps to 2. The value -1 stands for no current row, and
  // there the starting row itself may be the answer.
  for (const Case &c : {Case{-1, "Next", 0}, Case{-1, "Previous", 2}, Case{0, "Next", 2},
                        Case{2, "Next", 0}, Case{0, "Previous", 2}, Case{2, "Previous", 0},
                        Case{1, "Previous", 0}, Case{1, "Next", 2}}) {
    r->setCurrentRow(c.from);
    button(c.button)->click();
    EXPECT_EQ(r->currentRow(), c.expected) << c.button << " from " << c.from;
  }
}

TEST_F(BlinkToolTest, ActivatingARowTogglesItsLinkAndItsIcon) {
  openThree();
  const QImage linked = QIcon(FileName("$base/icons/linked.png").expanded()).pixmap(16).toImage();
  const QImage unlinked =
      QIcon(FileName("$base/icons/unlinked.png").expanded()).pixmap(16).toImage();
  // Guards the comparisons below: if neither icon could be loaded, both images would be empty and
  // equal, and the checks would tell nothing.
  ASSERT_NE(linked, unlinked);
  MdiCubeViewport *second = workspace->cubeViewportList()->at(1);
  EXPECT_EQ(rows()->item(1)->icon().pixmap(16).toImage(), unlinked);

  // Stands in for the user activating the row.
  emit rows()->itemActivated(rows()->item(1));
  EXPECT_TRUE(second->isLinked());
  // The list still has three rows after the toggle, so an update does not add rows to the old
  // ones.
  ASSERT_EQ(rows()->count(), 3);
  EXPECT_EQ(rows()->item(1)->icon().pixmap(16).toImage(), linked);
  EXPECT_EQ(rows()->item(0)->icon().pixmap(16).toImage(), unlinked);

  emit rows()->itemActivated(rows()->item(1));
  EXPECT_FALSE(second->isLinked());
  EXPECT_EQ(rows()->item(1)->icon().pixmap(16).toImage(), unlinked);

  // A new title (the zoom is part of it) is followed by the list.
  second->setScale(2.0);
  EXPECT_EQ(rows()->item(1)->text(), second->parentWidget()->windowTitle());
  EXPECT_TRUE(rows()->item(1)->text().contains("200%"));
}

// A viewport closed while another one stays active (as a project closes the
// cube of one of its images) leaves the list: no row keeps its name, and no
// row stands under its name for another viewport.
TEST_F(BlinkToolTest, AViewportClosedBehindTheActiveOneLeavesTheList) {
  openThree();
  link({0, 1, 2});
  // A copy, because the workspace's own list shrinks on closing. Its first entry must not be used
  // once the window has been deleted.
  const QVector<MdiCubeViewport *> before = *workspace->cubeViewportList();
  QMdiSubWindow *first = qobject_cast<QMdiSubWindow *>(before[0]->parentWidget()->parentWidget());
  // The viewport opened last is the active one, so closing the first changes the list without a
  // change of the active viewport.
  ASSERT_NE(workspace->mdiArea()->activeSubWindow(), first);
  first->close();
  // Objects given to deleteLater are not deleted by processEvents alone outside a running event
  // loop, so their deletion is sent explicitly first.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
  ASSERT_EQ(workspace->cubeViewportList()->size(), 2);
  ASSERT_EQ(rows()->count(), 2);
  for (int row = 0; row < 2; row++) {
    // The remaining rows move up by one: row 0 now belongs to what was entry 1.
    EXPECT_EQ(rows()->item(row)->text(), before[row + 1]->parentWidget()->windowTitle());
  }
  // Row 1 now means the former third viewport. Its link goes off and the second one's stays on,
  // which shows that row and viewport still match.
  emit rows()->itemActivated(rows()->item(1));
  EXPECT_TRUE(before[1]->isLinked());
  EXPECT_FALSE(before[2]->isLinked());
}

TEST_F(BlinkToolTest, TheTimerChainReadsTheDelayAtEveryStep) {
  openThree();
  link({0, 1, 2});
  rows()->setCurrentRow(0);
  button("Start")->click();
  EXPECT_TRUE(tool->blinking());
  ASSERT_TRUE(timer()->isActive());
  // The default delay of 0.5 seconds, in milliseconds.
  EXPECT_EQ(timer()->interval(), 500);

  // Each step advances and arms the next one with the delay shown then.
  QMetaObject::invokeMethod(tool, "timeout");
  // The slot is called by name and runs at once, so the step is seen without waiting for the
  // timer.
  EXPECT_EQ(rows()->currentRow(), 1);
  EXPECT_TRUE(tool->blinking());
  EXPECT_EQ(timer()->interval(), 500);
  // A change of the delay does not touch the step already armed: the interval stays 500 until that
  // step has run, and then becomes 2000.
  delay()->setValue(2.0);
  EXPECT_EQ(timer()->interval(), 500);
  QMetaObject::invokeMethod(tool, "timeout");
  EXPECT_EQ(rows()->currentRow(), 2);
  EXPECT_EQ(timer()->interval(), 2000);
  // A second Start while blinking neither steps nor re-arms.
  button("Start")->click();
  EXPECT_EQ(rows()->currentRow(), 2);

  // Next stops blinking; a step already armed then does nothing.
  button("Next")->click();
  // Next steps itself, from row 2 round to row 0, besides ending the blinking.
  EXPECT_EQ(rows()->currentRow(), 0);
  EXPECT_FALSE(tool->blinking());
  QMetaObject::invokeMethod(tool, "timeout");
  EXPECT_EQ(rows()->currentRow(), 0);

  // Start does not step at once, so Previous goes from row 0 round to row 2. The later Start, Stop
  // and timeout leave it there, hence the 2 below.
  button("Start")->click();
  button("Previous")->click();
  EXPECT_FALSE(tool->blinking());
  button("Start")->click();
  button("Stop")->click();
  EXPECT_FALSE(tool->blinking());
  QMetaObject::invokeMethod(tool, "timeout");
  EXPECT_EQ(rows()->currentRow(), 2);

  // The real timer steps on its own, one delay after Start.
  delay()->setValue(0.1);
  button("Start")->click();
  EXPECT_EQ(timer()->interval(), 100);
  // Waits with the event loop running, for at most five seconds; the step wraps from row 2 to row
  // 0.
  EXPECT_TRUE(QTest::qWaitFor([&]() { return rows()->currentRow() == 0; }, 5000));
  EXPECT_TRUE(tool->blinking());
  EXPECT_TRUE(timer()->isActive());

  // Close hides the window and stops blinking.
  tool->window()->show();
  tool->window()->findChild<QPushButton *>()->click();
  EXPECT_FALSE(tool->window()->isVisible());
  EXPECT_FALSE(tool->blinking());
}

TEST_F(BlinkToolTest, StopAndStartWithinOneDelayKeepASingleChain) {
  openThree();
  link({0, 1, 2});
  rows()->setCurrentRow(0);
  // Attached after the first row is set, so it counts steps alone.
  QSignalSpy steps(rows(), &QListWidget::currentRowChanged);
  delay()->setValue(0.1);
  // If Stop left the first step armed and the second Start added another, two steps would fall due
  // after about 100 ms.
  button("Start")->click();
  button("Stop")->click();
  button("Start")->click();
  // Steps after the first wait long, so only a second chain could step again soon.
  delay()->setValue(5.0);
  ASSERT_TRUE(QTest::qWaitFor([&]() { return steps.count() >= 1; }, 5000));
  // Gives a leftover second step the chance to run before the count is taken.
  for (int i = 0; i < 5; i++) QCoreApplication::processEvents();
  EXPECT_EQ(steps.count(), 1);
  EXPECT_EQ(rows()->currentRow(), 1);
  EXPECT_TRUE(timer()->isActive());
  // The one step that ran has armed its successor with the new delay of 5 seconds.
  EXPECT_EQ(timer()->interval(), 5000);
}

TEST_F(BlinkToolTest, ThePlacementCentresThePicture) {
  struct Case {
    QSize pixmap, area;
    QPoint source, target;
  };
  // In each direction the larger side is cut or the smaller one padded by half the difference. A
  // picture of 600 by 400 in 492 by 492 starts at source x (600 - 492) / 2 = 54 and target y (492
  // - 400) / 2 = 46. Odd differences round down: 495 against 492 gives 1, and 493 against 492
  // gives 0. An empty picture gets the middle of the area, 246.
  for (const Case &c : {Case{{600, 400}, {492, 492}, {54, 0}, {0, 46}},
                        Case{{492, 492}, {492, 492}, {0, 0}, {0, 0}},
                        Case{{493, 100}, {492, 103}, {0, 0}, {0, 1}},
                        Case{{495, 800}, {492, 492}, {1, 154}, {0, 0}},
                        Case{{0, 0}, {492, 492}, {0, 0}, {246, 246}}}) {
    QPoint source, target;
    // Source and target are results, written through the references; source is where reading
    // starts in the picture and target where drawing starts in the area.
    BlinkTool::centre(c.pixmap, c.area, source, target);
    EXPECT_EQ(source, c.source) << c.pixmap.width() << "x" << c.pixmap.height();
    EXPECT_EQ(target, c.target) << c.pixmap.width() << "x" << c.pixmap.height();
  }
}

TEST_F(BlinkToolTest, TheDisplayShowsTheCurrentViewportCentred) {
  // The values change along both samples and lines, so a picture drawn with a wrong offset would
  // differ at many of the points compared.
  MdiCubeViewport *wide = open("wide.cub", 700, 300, [](int s, int l, int) {
    return double((s * 3 + l * 11) % 256);
  });
  // Wider and lower than the display area, so both ways of centring are drawn.
  qobject_cast<QMdiSubWindow *>(wide->parentWidget()->parentWidget())->resize(640, 360);
  MdiCubeViewport *other = open("other.cub");
  // The cubes are read in the background, so the picture is taken only when both buffers have
  // finished.
  ASSERT_TRUE(QTest::qWaitFor([&]() { return loaded(wide) && loaded(other); }, 20000));
  QCoreApplication::processEvents();
  // Both images are brought to one format, so that pixel values can be compared directly.
  const QImage picture = wide->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  // The checks below need a picture wider and lower than the smallest display area, so that one
  // direction is cut and the other padded.
  ASSERT_GT(picture.width(), 492);
  ASSERT_LT(picture.height(), 492);

  tool->blinkAct()->trigger();
  rows()->setCurrentRow(0);
  const QImage shown = displayArea()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QPoint source, target;
  // Uses the area's real size as grabbed, which may exceed its minimum of 492.
  BlinkTool::centre(picture.size(), shown.size(), source, target);
  EXPECT_EQ(target.x(), 0);
  EXPECT_EQ(source.y(), 0);
  EXPECT_EQ(target.y(), (shown.height() - picture.height()) / 2);
  EXPECT_EQ(source.x(), (picture.width() - shown.width()) / 2);
  // Limits the comparison to columns that exist in both images. A picture 600 wide in an area of
  // 492 starts at 54 and has 546 columns left, so 492 are compared.
  const int drawnWidth = std::min(shown.width(), picture.width() - source.x());
  int differing = 0;
  // Every seventh line and fifth column is enough to catch a shift and keeps the loop short.
  for (int y = 0; y < picture.height(); y += 7) {
    for (int x = 0; x < drawnWidth; x += 5) {
      if (shown.pixel(target + QPoint(x, y)) != picture.pixel(source + QPoint(x, y))) ++differing;
    }
  }
  EXPECT_EQ(differing, 0);
  // Above and below the picture the area keeps its background.
  const QRgb background = displayArea()->palette().color(QPalette::Shadow).rgb();
  // Half way down the strip above the picture, then the very last line of the area below it.
  EXPECT_EQ(shown.pixel(shown.width() / 2, target.y() / 2), background);
  EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() - 1), background);
  GuiScreenshot::save(tool->window(), "blink-comparator-wide");

  // With no row current the last picture is drawn again.
  rows()->setCurrentRow(-1);
  EXPECT_EQ(displayArea()->grab().toImage().convertToFormat(QImage::Format_RGB32), shown);
}

TEST_F(BlinkToolTest, ScreenshotOfTheComparator) {
  openThree();
  link({0, 2});
  ASSERT_TRUE(QTest::qWaitFor(
      [&]() {
        for (MdiCubeViewport *vp : *workspace->cubeViewportList()) {
          if (!loaded(vp)) return false;
        }
        return true;
      },
      20000));
  tool->blinkAct()->trigger();
  // No row has been chosen yet, so the search begins at row 0, which is linked and is taken.
  button("Next")->click();
  EXPECT_EQ(rows()->currentRow(), 0);
  const QImage shot = GuiScreenshot::save(tool->window(), "blink-comparator");
  EXPECT_GE(shot.width(), 492);
  // The display's minimum height plus that of the list.
  EXPECT_GE(shot.height(), 492 + 100);
}

TEST_F(BlinkToolTest, HidingTheWindowWritesItsSettings) {
  // Enabled by hand, since no viewport is open here and the action would otherwise be off.
  tool->blinkAct()->setEnabled(true);
  tool->blinkAct()->trigger();
  tool->window()->resize(560, 720);
  tool->window()->move(130, 70);
  delay()->setValue(2.5);
  // Closing hides the window, and that is the moment the settings are written, so they can be read
  // right after.
  tool->window()->findChild<QPushButton *>()->click();

  QSettings settings(settingsFile(), QSettings::NativeFormat);
  // The five keys are the ones read below; a new setting has to be added to this count.
  EXPECT_EQ(settings.allKeys().size(), 5);
  EXPECT_DOUBLE_EQ(settings.value("rate").toDouble(), 2.5);
  EXPECT_EQ(settings.value("size").toSize(), QSize(560, 720));
  // Compared with the position the window really has, which the window system may have adjusted
  // from the one asked for.
  EXPECT_EQ(settings.value("pos").toPoint(), tool->window()->pos());
  EXPECT_FALSE(settings.value("geom").toByteArray().isEmpty());
  EXPECT_FALSE(settings.value("splitterState").toByteArray().isEmpty());
}

TEST_F(BlinkToolTest, StoredSettingsAreReadBackAndAStoredOriginIsIgnored) {
  // Never shown; it serves to produce a valid stored geometry at a known place and size.
  QDialog placed;
  placed.setGeometry(150, 120, 520, 610);
  {
    // The inner block ends the settings object, which writes its values to the file before the
    // tool made next reads them.
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("rate", 1.5);
    // Differs from the 520 by 610 inside the stored geometry, so the check of the size shows that
    // this value has the last word.
    settings.setValue("size", QSize(530, 640));
    settings.setValue("pos", QPoint(0, 0));
    settings.setValue("geom", placed.saveGeometry());
  }
  BlinkTool fromOrigin(window.get());
  EXPECT_DOUBLE_EQ(fromOrigin.window()->findChild<QDoubleSpinBox *>()->value(), 1.5);
  EXPECT_EQ(fromOrigin.window()->size(), QSize(530, 640));
  // The geometry put it somewhere; the stored (0, 0) does not move it back.
  EXPECT_EQ(fromOrigin.window()->pos(), placed.pos());
  EXPECT_NE(fromOrigin.window()->pos(), QPoint(0, 0));

  {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    // The other keys stay in the file, so the position is the one thing that changes between the
    // two tools.
    settings.setValue("pos", QPoint(210, 90));
  }
  BlinkTool moved(window.get());
  EXPECT_EQ(moved.window()->pos(), QPoint(210, 90));

  // With no file the tool falls back to its own defaults, a delay of 0.5 seconds and a size of 492
  // by 492.
  QFile::remove(settingsFile());
  BlinkTool fresh(window.get());
  EXPECT_DOUBLE_EQ(fresh.window()->findChild<QDoubleSpinBox *>()->value(), 0.5);
  EXPECT_EQ(fresh.window()->size(), QSize(492, 492));
}

// A stored splitter layout whose list of sizes claims far more entries than
// it holds is not read: the window opens laid out as with no layout stored,
// where Qt would have asked for gigabytes and ended the program.
TEST_F(BlinkToolTest, AStoredLayoutClaimingMoreThanItHoldsIsNotRead) {
  BlinkTool fresh(window.get());
  // Shown first, so that the splitter has been laid out before its sizes are read; the other
  // window is shown for the same reason.
  fresh.window()->show();
  const QList<int> defaults = fresh.window()->findChild<QSplitter *>()->sizes();
  {
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    settings.setValue("splitterState", QByteArray::fromHex("000000ff0000000157300000020000011f"
                                                           "0000011f01ffffffff010000000200"));
  }
  BlinkTool damaged(window.get());
  damaged.window()->show();
  QSplitter *splitter = damaged.window()->findChild<QSplitter *>();
  EXPECT_EQ(defaults, splitter->sizes());
  // Orientation and collapsibility belong to a splitter's stored state as well, so these two
  // checks would reveal a layout that was applied in part.
  EXPECT_EQ(Qt::Vertical, splitter->orientation());
  EXPECT_FALSE(splitter->childrenCollapsible());
}

