/*
 * Checks the plot window handling of AbstractPlotTool through a small concrete tool whose windows
 * write down what they are asked to do. The fixture puts that tool into a workspace window, and
 * the tests drive it through its chooser, by adding and closing plot windows, or by opening and
 * activating cube viewports. Tool and windows share one Record by reference, which the tests read
 * afterwards. Its counts run on through a test, so a test either notes the value before a step and
 * compares, or clears the lists first.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>

#include "../tools/ToolWindowTesting.h"
#include "../viewer/ViewerTesting.h"
#include "AbstractPlotTool.h"
#include "Cube.h"
#include "CubePlotCurve.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "PlotWindow.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! What the tool's windows were asked to do, kept apart from the windows so that it outlives them.
  struct Record {
    int detached = 0;
    int created = 0;
    // Takes one entry per window and call, so two windows painting the same viewport list it
    // twice.
    QList<MdiCubeViewport *> painted;
    QList<MdiCubeViewport *> updated;
  };

  class RecordingWindow : public PlotWindow {
    public:
      RecordingWindow(const QString &title, QWidget *parent, Record &record)
          : PlotWindow(title, PlotCurve::PixelNumber, PlotCurve::PixelValue, parent),
            m_record(record) {
      }

      // Passes the call on after recording it, since the outline test needs the real drawing.
      void paint(MdiCubeViewport *viewport, QPainter *painter) override {
        m_record.painted.append(viewport);
        PlotWindow::paint(viewport, painter);
      }

      // Only records: unlike paint, it does not call the base class, so the base update does not
      // run for these windows.
      void update(MdiCubeViewport *viewport) override {
        m_record.updated.append(viewport);
      }

    private:
      Record &m_record;
  };

  // The using lines make the base members public here, so the tests can call them directly.
  class RecordingPlotTool : public AbstractPlotTool {
    public:
      RecordingPlotTool(QWidget *parent, Record &record) : AbstractPlotTool(parent), m_record(record) {
      }

      using AbstractPlotTool::addWindow;
      using AbstractPlotTool::createCurve;
      using AbstractPlotTool::plotWindows;
      using AbstractPlotTool::selectedWindow;
      using AbstractPlotTool::viewportsToPlot;
      using AbstractPlotTool::windowChooser;

      // The title each new window asks for. The tool adds a number when it is taken, as in "T 2".
      QString title = "T";

    protected:
      // The window's parent is the tool's own parent, not the tool, so Qt's parent link alone
      // would not delete the windows along with the tool.
      PlotWindow *createWindow() override {
        m_record.created++;
        return new RecordingWindow(title, qobject_cast<QWidget *>(parent()), m_record);
      }

      void detachCurves() override {
        m_record.detached++;
      }

    private:
      Record &m_record;
  };

  //! Counts the paint events a widget receives.
  class PaintCounter : public QObject {
    public:
      explicit PaintCounter(QWidget *widget) {
        widget->installEventFilter(this);
      }
      // Returning false lets the event go on to the widget, which still paints as usual.
      bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) count++;
        return false;
      }
      int count = 0;
  };

  // Shows the window at once, because hidden widgets get no paint events and several tests count
  // or capture painting.
  class PlotToolWindow : public ToolWindowTest {
    protected:
      PlotToolWindow() : ToolWindowTest(QSize(700, 500)) {
        tool = addTool(new RecordingPlotTool(workspace, record));
        chooser = tool->windowChooser();
        window->show();
      }

      // Relies on the workspace listing its viewports in the order they were opened, so that the
      // last one is the new one. Pending events, such as first paints, are delivered before the
      // test starts counting.
      MdiCubeViewport *open(const QString &name) {
        const QString path = writeCube(folder.filePath(name + ".cub"), 8, 8);
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        QCoreApplication::processEvents();
        return vp;
      }

      // Activates the sub-window in the MDI area and also hands the viewport to the tool. The
      // viewport's direct parent has to be its QMdiSubWindow.
      void activateViewport(MdiCubeViewport *vp) {
        workspace->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(vp->parentWidget()));
        tool->setCubeViewport(vp);
      }

      QStringList items() const {
        QStringList result;
        for (int i = 0; i < chooser->count(); i++) result << chooser->itemText(i);
        return result;
      }

      //! Closes the window as its user does and lets the deferred deletion run.
      static void closeWindow(PlotWindow *plot) {
        // The pointer turns null when the window is deleted, which proves that closing deletes it.
        // Deferred deletions are sent explicitly because processEvents alone does not carry them
        // out here.
        QPointer<PlotWindow> guard(plot);
        plot->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(guard.isNull());
      }

      Record record;
      RecordingPlotTool *tool;
      QComboBox *chooser;
  };
}

TEST_F(PlotToolWindow, ThePageHoldsTheChooserWithOnlyNewWindowAndNothingChosen) {
  QWidget *page = tool->toolBarWidget();
  ASSERT_TRUE(page);
  QStringList labels;
  for (QLabel *label : page->findChildren<QLabel *>()) labels << label->text();
  EXPECT_EQ(labels, QStringList{"Plot Into:"});
  EXPECT_EQ(chooser->parentWidget(), page);
  EXPECT_EQ(items(), QStringList{"New Window..."});
  EXPECT_EQ(chooser->currentIndex(), -1);
  // The entry carries no data, as it stands for an action and not for a window.
  EXPECT_FALSE(chooser->itemData(0).isValid());
  EXPECT_EQ(chooser->toolTip(), "Select which plot window to place plot curves.");
  EXPECT_TRUE(chooser->whatsThis().startsWith(
      "<b>Function:</b> This will allow the selection of a window to place new plot curves "
      "into.  Current curves"));
  EXPECT_EQ(chooser->sizeAdjustPolicy(), QComboBox::AdjustToContents);
  // Passing false only asks for the chosen window; none is made when nothing is chosen, as the
  // count of 0 confirms.
  EXPECT_EQ(tool->selectedWindow(false), nullptr);
  EXPECT_EQ(record.created, 0);
}

TEST_F(PlotToolWindow, NewWindowsAreNumberedAndAClosedNumberIsReused) {
  PlotWindow *first = tool->addWindow();
  PlotWindow *second = tool->addWindow();
  PlotWindow *third = tool->addWindow();
  EXPECT_EQ(items(), QStringList({"T", "T 2", "T 3", "New Window..."}));
  EXPECT_EQ(first->windowTitle(), "T");
  EXPECT_EQ(second->windowTitle(), "T 2");
  EXPECT_EQ(third->windowTitle(), "T 3");
  EXPECT_EQ(tool->selectedWindow(false), third);
  EXPECT_EQ(tool->plotWindows(), QList<PlotWindow *>({first, second, third}));
  EXPECT_TRUE(third->isVisible());
  GuiScreenshot::save(third, "third");

  // Closing a window that is not the chosen one keeps the choice and the tool's curves.
  const int detached = record.detached;
  closeWindow(second);
  EXPECT_EQ(items(), QStringList({"T", "T 3", "New Window..."}));
  EXPECT_EQ(tool->selectedWindow(false), third);
  EXPECT_EQ(record.detached, detached);

  PlotWindow *again = tool->addWindow();
  EXPECT_EQ(again->windowTitle(), "T 2");
  // The freed number 2 is given out again, but the list keeps the order of creation, so "T 2"
  // comes after "T 3".
  EXPECT_EQ(items(), QStringList({"T", "T 3", "T 2", "New Window..."}));
  EXPECT_EQ(tool->plotWindows(), QList<PlotWindow *>({first, third, again}));
}

// No window has this title yet, but the chooser's own entry does. Without the number the two
// entries would read the same.
TEST_F(PlotToolWindow, ATitleEqualToNewWindowCountsAsTaken) {
  tool->title = "New Window...";
  EXPECT_EQ(tool->addWindow()->windowTitle(), "New Window... 2");
  EXPECT_EQ(items(), QStringList({"New Window... 2", "New Window..."}));
}

TEST_F(PlotToolWindow, ChoosingNewWindowMakesShowsAndChoosesOneWindow) {
  // With no windows yet, index 0 is "New Window...". Once chosen, the new window "T" is put in
  // before it and takes index 0 itself.
  chooser->setCurrentIndex(0);
  EXPECT_EQ(record.created, 1);
  EXPECT_EQ(items(), QStringList({"T", "New Window..."}));
  EXPECT_EQ(chooser->currentIndex(), 0);
  PlotWindow *plot = tool->selectedWindow(false);
  ASSERT_TRUE(plot);
  EXPECT_TRUE(plot->isVisible());
  // Asks only for at least one detach, leaving open how many times the choice changes while a
  // window is being made.
  EXPECT_GT(record.detached, 0);

  // Choosing an existing window shows it again and detaches the curves.
  plot->hide();
  // Adding a second window moves the choice to it. Without that, setting index 0 below would
  // change nothing and the combo box would send no signal.
  tool->addWindow();
  const int detached = record.detached;
  chooser->setCurrentIndex(0);
  EXPECT_TRUE(plot->isVisible());
  EXPECT_EQ(record.detached, detached + 1);
  // The two are the window made at the start and the one added above; choosing an existing window
  // makes none.
  EXPECT_EQ(record.created, 2);
}

TEST_F(PlotToolWindow, ClosingTheChosenWindowLeavesNothingChosen) {
  // Passing true makes a window when none is chosen. The second call finds that window chosen and
  // returns it again.
  PlotWindow *plot = tool->selectedWindow(true);
  ASSERT_TRUE(plot);
  EXPECT_EQ(tool->selectedWindow(true), plot);
  const int detached = record.detached;
  closeWindow(plot);
  EXPECT_EQ(chooser->currentIndex(), -1);
  EXPECT_EQ(record.detached, detached + 1);
  EXPECT_EQ(items(), QStringList{"New Window..."});
  EXPECT_EQ(tool->selectedWindow(false), nullptr);
  EXPECT_TRUE(tool->plotWindows().isEmpty());

  // The next plot makes a new window, under the freed title.
  PlotWindow *next = tool->selectedWindow(true);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->windowTitle(), "T");

  // Shows the window that is already chosen: the count of 2 covers only the closed window and its
  // successor.
  tool->showPlotWindow();
  EXPECT_EQ(record.created, 2);
  EXPECT_TRUE(next->isVisible());
}

// While the base destructor runs, the overrides of the concrete tool are already gone, so deleting
// the windows must not lead to detachCurves or createWindow. The unchanged counts show that
// neither was recorded.
TEST_F(PlotToolWindow, DestroyingTheToolDeletesItsWindowsWithoutReachingTheConcreteTool) {
  QPointer<PlotWindow> first = tool->addWindow();
  QPointer<PlotWindow> second = tool->addWindow();
  const int detached = record.detached;
  const int created = record.created;
  delete tool;
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(second.isNull());
  EXPECT_EQ(record.detached, detached);
  EXPECT_EQ(record.created, created);
}

// toolBarWidget is never called on this tool, so no page takes the chooser as its child and the
// tool has to delete it.
TEST_F(PlotToolWindow, AToolWithoutAPageDeletesItsChooser) {
  Record other;
  auto *alone = new RecordingPlotTool(window.get(), other);
  QPointer<QComboBox> combo = alone->windowChooser();
  alone->addWindow();
  delete alone;
  EXPECT_TRUE(combo.isNull());
}

TEST_F(PlotToolWindow, OnlyALinkedActiveViewportBringsTheOtherLinkedOnes) {
  EXPECT_TRUE(tool->viewportsToPlot().isEmpty());
  MdiCubeViewport *a = open("a");
  MdiCubeViewport *b = open("b");
  MdiCubeViewport *c = open("c");
  a->setLinked(true);
  c->setLinked(true);
  activateViewport(b);
  // The linked viewports a and c stay out because the active one, b, is not linked.
  EXPECT_EQ(tool->viewportsToPlot(), QList<MdiCubeViewport *>{b});
  activateViewport(c);
  // The order is that in which the viewports were opened, not the active one first: c is active
  // but a leads.
  EXPECT_EQ(tool->viewportsToPlot(), QList<MdiCubeViewport *>({a, c}));
  b->setLinked(true);
  EXPECT_EQ(tool->viewportsToPlot(), QList<MdiCubeViewport *>({a, b, c}));
}

TEST_F(PlotToolWindow, WindowsPaintOnEveryViewportAndFollowTheActiveOne) {
  MdiCubeViewport *a = open("a");
  MdiCubeViewport *b = open("b");
  tool->addWindow();
  tool->addWindow();
  // Opening cubes and adding windows may already have recorded calls, so the lists start afresh
  // here. From now on each step should give two entries, one per window.
  record.painted.clear();
  record.updated.clear();
  activateViewport(a);
  EXPECT_EQ(record.updated, QList<MdiCubeViewport *>({a, a}));

  // repaint paints before it returns, so no events need to be processed before the check.
  b->viewport()->repaint();
  EXPECT_EQ(record.painted, QList<MdiCubeViewport *>({b, b}));

  // A curve with a source draws its outline on the viewport of that cube.
  PlotWindow *plot = tool->selectedWindow(false);
  CubePlotCurve *curve = RecordingPlotTool::createCurve("Profile", QPen(Qt::green, 3),
                                                        PlotCurve::PixelNumber,
                                                        PlotCurve::PixelValue);
  // The corners form a square from 10 to 60. Pixel (35, 10) lies halfway along its top edge, well
  // inside the line of a pen 3 wide, and the same pixel on the other viewport must not be green.
  curve->setSource(b, {QPoint(10, 10), QPoint(60, 10), QPoint(60, 60), QPoint(10, 60)}, 1);
  plot->add(curve);
  const QImage image = GuiScreenshot::save(b->viewport(), "outline");
  EXPECT_EQ(image.pixelColor(35, 10), QColor(Qt::green));
  const QImage plain = GuiScreenshot::save(a->viewport(), "plain");
  EXPECT_NE(plain.pixelColor(35, 10), QColor(Qt::green));
}

TEST_F(PlotToolWindow, CurvesRepaintOnlyTheViewportsOfTheirSourceCubes) {
  MdiCubeViewport *a = open("a");
  MdiCubeViewport *b = open("b");
  PaintCounter paintsA(a->viewport()), paintsB(b->viewport());
  CubePlotCurve *curve = RecordingPlotTool::createCurve("c", QPen(Qt::red), PlotCurve::PixelNumber,
                                                        PlotCurve::PixelValue);
  // The curve has no source cube yet, so neither viewport may be repainted.
  tool->repaintViewports(curve);
  EXPECT_EQ(paintsA.count + paintsB.count, 0);
  curve->setSource(b, {QPoint(1, 1), QPoint(5, 5)}, 1);
  tool->repaintViewports(curve);
  EXPECT_EQ(paintsA.count, 0);
  EXPECT_EQ(paintsB.count, 1);
  // The curve was never added to a plot window, so the test deletes it itself.
  delete curve;

  // A change of any window's plot repaints every viewport.
  PlotWindow *plot = tool->addWindow();
  // Making and showing the window may have caused paints of its own, so both counts restart before
  // the signal is sent.
  paintsA.count = paintsB.count = 0;
  emit plot->plotChanged();
  EXPECT_EQ(paintsA.count, 1);
  EXPECT_EQ(paintsB.count, 1);
}

TEST_F(PlotToolWindow, NewCurvesCarryTheirNamePenColourAndUnits) {
  QPen pen(QColor(10, 200, 30), 2, Qt::DashLine);
  // The curve belongs to no plot, so the pointer here owns it. The two axes get different units,
  // which would reveal a swap.
  std::unique_ptr<CubePlotCurve> curve(
      RecordingPlotTool::createCurve("Percentage", pen, PlotCurve::PixelValue, PlotCurve::Percentage));
  EXPECT_EQ(curve->title().text(), "Percentage");
  EXPECT_EQ(curve->pen().color(), QColor(10, 200, 30));
  EXPECT_EQ(curve->pen().width(), 2);
  EXPECT_EQ(curve->pen().style(), Qt::DashLine);
  EXPECT_EQ(curve->color(), QColor(10, 200, 30));
  EXPECT_EQ(curve->xUnits(), PlotCurve::PixelValue);
  EXPECT_EQ(curve->yUnits(), PlotCurve::Percentage);
}
