/*
 * Drives the stereo tool through its widgets with synthetic clicks, drags and menu actions, then
 * checks the control network, editor window, radius controls and drawn crosses that result. Most
 * tests open an image pair, let a first click set it up, and create points by right click before
 * they look at measures or labels. Answers to modal boxes are queued in a ModalAnswerer before the
 * action that raises them, and its list of seen boxes is checked afterwards. Some tests destroy
 * viewports, networks or the tool itself and watch the objects go through QPointer.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "Application.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "ProfileDialog.h"
#include "SpecialPixel.h"
#include "StereoToolTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // Adds nothing to its base but the suite name. The tool, the pair, the rubber band and helpers
  // such as click() and rightClickPoint() are inherited, and googletest builds a new fixture
  // object for each test, so points made in one test are not there in the next.
  class StereoToolTest : public StereoToolWindow {};

  // Gives the form in which the labels show numbers: plain notation with six decimals, so 3396190
  // becomes "3396190.000000". The default format of QString::number would switch to an exponent at
  // this size.
  QString fixed(double value) {
    return QString::number(value, 'f', 6);
  }
}


TEST_F(StereoToolTest, WindowPadActionAndPageAreBuiltHidden) {
  QMainWindow *w = tool->toolWindow();
  EXPECT_EQ(w->windowTitle(), "Elevation Calculator (via stereo pairs)");
  EXPECT_FALSE(w->isVisible());
  QGridLayout *grid = qobject_cast<QGridLayout *>(w->centralWidget()->layout());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->columnMinimumWidth(0), 310);
  EXPECT_EQ(grid->columnMinimumWidth(1), 310);
  EXPECT_EQ(grid->itemAtPosition(2, 0)->widget(), static_cast<QWidget *>(tool->pointEditor()));
  struct Cell {
    int row, column;
    const char *text, *toolTip;
  };
  // Captions are looked up by grid position, so moving a label breaks the test as well as renaming
  // it. The two trailing blanks matter: the tool puts the value right behind them, and other tests
  // compare the joined text.
  for (const Cell &cell : {Cell{0, 0, "Point ID:  ", ""},
                           Cell{3, 0, "Elevation:  ", "Calculated elevation in meters."},
                           Cell{3, 1, "Elevation Error:  ", "Error in calculated elevation in meters."},
                           Cell{4, 0, "Local Radii:  ",
                                "Subtracted from the calculated radius to determine elevation."},
                           Cell{4, 1, "Left DEM Radii:  ", "Left Cube DEM Radius"},
                           Cell{4, 2, "Right DEM Radii:  ", "Right Cube DEM Radius"}}) {
    QLabel *label = qobject_cast<QLabel *>(grid->itemAtPosition(cell.row, cell.column)->widget());
    ASSERT_NE(label, nullptr) << cell.text;
    EXPECT_EQ(label->text(), cell.text);
    EXPECT_EQ(label->toolTip(), cell.toolTip);
  }

  QStringList menus;
  for (QAction *menu : w->menuBar()->actions()) menus << menu->text();
  // The whole list is compared, which also fixes the order. The lines below, and the help test,
  // reach the menus by index.
  EXPECT_EQ(menus, QStringList({"&File", "&Options", "&Help"}));
  QMenu *file = w->menuBar()->actions()[0]->menu();
  ASSERT_EQ(file->actions().size(), 3);
  EXPECT_EQ(file->actions()[0]->text(), "Save Elevation Data...");
  EXPECT_FALSE(file->actions()[0]->isEnabled());
  EXPECT_EQ(file->actions()[2]->shortcut(), QKeySequence(Qt::ALT + Qt::Key_F4));
  // The comparison is exact down to the run of blanks, so the tool's text and this one have to
  // change together.
  EXPECT_EQ(file->actions()[2]->whatsThis(),
            "<b>Function:</b> Closes the Stereo Tool window for this point        "
            "<p><b>Shortcut:</b> Alt+F4 </p>");
  // The first entry of the options menu is itself a submenu. For a plain action menu() returns
  // null, which the next check catches before the pointer is used.
  QMenu *registration = w->menuBar()->actions()[1]->menu()->actions()[0]->menu();
  ASSERT_NE(registration, nullptr);
  EXPECT_EQ(registration->actions()[1]->whatsThis(),
            "<b>Function:</b> Displays the curent registration template.         The user may "
            "edit and save changes under a chosen filename.");

  QAction *pad = tool->padAction();
  EXPECT_EQ(pad->toolTip(), "Stereo");
  EXPECT_TRUE(pad->shortcut().isEmpty());
  EXPECT_TRUE(pad->whatsThis().startsWith(
      "<strong>Functionality:</strong> <ul><li>Calculate elevation at a single point by "
      "creating a control point between the image pair."));
  for (const char *mouse : {"Left:  Edit closest point.", "Middle:  Delete closest point.",
                            "Right:  Create new point at cursor position."}) {
    EXPECT_TRUE(pad->whatsThis().contains(mouse)) << mouse;
  }

  QWidget *page = tool->toolBarWidget();
  QStringList texts;
  // findChildren searches all levels below the page, so the labels are found however deep the
  // layout nests them.
  for (QLabel *label : page->findChildren<QLabel *>()) texts << label->text();
  EXPECT_TRUE(texts.contains("Local Radius:"));
  EXPECT_TRUE(texts.contains("Meters"));
  QComboBox *box = radiusBox();
  ASSERT_EQ(box->count(), 3);
  EXPECT_EQ(box->itemText(0), "Ellipsoid Equitorial Radius");
  EXPECT_EQ(box->itemText(1), "DEM Radius");
  EXPECT_EQ(box->itemText(2), "Custom Radius");
  // With the ellipsoid as source the edit is locked in both ways. Choosing the custom radius has
  // to lift both, as RadiusSourcesGiveTheBaseRadius checks.
  EXPECT_TRUE(radiusEdit()->isReadOnly());
  EXPECT_FALSE(radiusEdit()->isEnabled());
  EXPECT_EQ(find<QToolButton>(page, "Help")->iconSize(), QSize(22, 22));

  tool->activate(true);
  EXPECT_EQ(band->currentMode(), RubberBandTool::LineMode);
  GuiScreenshot::save(active, "stereo-page");
}


// How many viewports are linked decides the set-up; nothing is kept from a failed one.
TEST_F(StereoToolTest, PairSetUpNeedsExactlyTwoLinkedViewports) {
  const QString left = pair.left(), right = pair.right();
  const QString third = pair.image("third.cub", 2.0);
  open(left, false);
  open(right, false);
  open(third, false);
  tool->activate(true);
  ASSERT_TRUE(settle([this] { return allLoaded(); }));

  struct Case {
    QList<int> linked;
    const char *text;
  };
  // No link and one link share a message, three links have their own, so the cases cover both
  // sides of the required two.
  for (const Case &c : {Case{{}, "Two cube viewports containing a stereo pair need to be linked."},
                        Case{{0}, "Two cube viewports containing a stereo pair need to be linked."},
                        Case{{0, 1, 2}, "Only two cube viewports containing a stereo pair may be linked."}}) {
    // Every viewport is set in each case, linked or not, so no link is carried over from the case
    // before.
    for (int i = 0; i < 3; i++) viewport(i)->setLinked(c.linked.contains(i));
    ModalAnswerer answers;
    answers.answer("OK");
    // The click is what starts the set-up; linking alone raises nothing. Viewport 0 is clicked
    // even where it is not linked, and the box is still about the pair: the number of links is
    // judged before the clicked viewport.
    click(0, 32, 32, Qt::LeftButton);
    ASSERT_EQ(answers.seen().size(), 1u) << c.linked.size();
    EXPECT_EQ(answers.seen()[0].title, "Error setting stereo pair");
    EXPECT_EQ(withoutFileLines(answers.seen()[0].text), QString("**USER ERROR** ") + c.text);
    EXPECT_EQ(tool->controlNet(), nullptr);
    EXPECT_TRUE(band->vertices().isEmpty());
  }

  // Two linked: the labels name the files; the unlinked third cube is not of the pair.
  viewport(2)->setLinked(false);
  // Viewports 0 and 1 are still linked from the last case, so taking the link off the third leaves
  // exactly two.
  setUpPair();
  ControlNet *net = tool->controlNet();
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->GetTarget(), "Mars");
  EXPECT_EQ(net->GetNumPoints(), 0);
  EXPECT_EQ(tool->serialNumberList()->size(), 2);
  EXPECT_NE(labelStarting("left.cub"), nullptr);
  EXPECT_NE(labelStarting("right.cub"), nullptr);
  EXPECT_EQ(radiusEdit()->text(), "3396190.000000");
  // Exact comparison is fine here, since a whole number of metres of this size has an exact
  // double.
  EXPECT_EQ(tool->baseRadius().meters(), 3396190.0);
  {
    ModalAnswerer answers;
    answers.answer("OK");
    // Now that a valid pair exists, a click in the unlinked viewport gets its own message instead
    // of the set-up error.
    click(2, 32, 32, Qt::LeftButton);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Viewport not linked");
    EXPECT_EQ(answers.seen()[0].text,
              "This cube is not linked as a stereo pair.  Make sure you have two stereo pair "
              "cube viewports linked.");
  }

  // The same pair again keeps the network and its points.
  rightClickPoint("P1", 32, 32);
  // The point is needed as a marker: a rebuilt network would be empty, and with no point in the
  // old one the count could not tell them apart.
  ASSERT_EQ(net->GetNumPoints(), 1);
  ModalAnswerer answers;
  // The click need not hit the point. The closest one is taken, and P1 is the only one there is.
  // No answer is queued, because a repeated set-up must raise no box.
  click(1, 20, 20, Qt::LeftButton);
  EXPECT_EQ(tool->controlNet(), net);
  EXPECT_EQ(net->GetNumPoints(), 1);
  EXPECT_EQ(tool->editPoint(), net->GetPoint("P1"));
  EXPECT_TRUE(answers.seen().empty());
}


// A linked image of another target asks to save, and the network is new either way.
TEST_F(StereoToolTest, AnotherTargetAsksToSaveAndStartsANewNetwork) {
  // Both rounds run on the same tool. The first declines to save, and the second therefore starts
  // with the network of the other target still in place.
  for (bool save : {false, true}) {
    SCOPED_TRACE(save);
    closeAll();
    openPair(QString(), save ? "-2" : "");
    if (save) {
      // Back from the other target of the first round: its points are not kept.
      ModalAnswerer back;
      // "No" answers the save question. The "OK" is for the box after it: a left click on the new,
      // still empty network warns that there is nothing to edit.
      back.answer("No").answer("OK");
      click(0, 32, 32, Qt::LeftButton);
      // The network left by the first round holds no points, yet the question is asked. The change
      // of target triggers it, not the number of points.
      ASSERT_EQ(back.seen().size(), 2u);
      EXPECT_EQ(back.seen()[0].title, "Save current points");
    }
    else {
      setUpPair();
    }
    ASSERT_NE(rightClickPoint("P1", 32, 32), nullptr);
    // A QPointer turns null when its object is destroyed. Comparing raw addresses would prove
    // less, as a new network could be given the address of the old one.
    QPointer<ControlNet> before(tool->controlNet());

    // The first linked viewport names the target.
    closeAll();
    open(pair.otherTarget(save ? "phobos-2.cub" : "phobos.cub"));
    open(pair.image(save ? "again-2.cub" : "again.cub", 0.0));
    ASSERT_TRUE(settle([this] { return allLoaded(); }));
    GuiServiceRecorder services;
    const QString csv = folder.filePath(save ? "kept" : "dropped");
    // The file name is handed over in both rounds, but a chooser may open only after "Yes"; the
    // count of choosers below checks that.
    services.choose(csv);
    ModalAnswerer answers;
    answers.answer(save ? "Yes" : "No").answer("OK");
    click(0, 32, 32, Qt::LeftButton);
    ASSERT_GE(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Save current points");
    EXPECT_EQ(answers.seen()[0].text,
              "You have changed targets.  All data must be re-set for new target.  Would you "
              "like to save your current points before resetting?");
    EXPECT_EQ(services.choosers().size(), save ? 1u : 0u);
    // The name is chosen without an extension and the tool appends it: "kept" must turn up as
    // "kept.csv", while "dropped.csv" must not exist.
    EXPECT_EQ(QFile::exists(csv + ".csv"), save);
    EXPECT_TRUE(before.isNull());
    ASSERT_NE(tool->controlNet(), nullptr);
    EXPECT_EQ(tool->controlNet()->GetTarget(), "Phobos");
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), 0);
    EXPECT_EQ(tool->serialNumberList()->size(), 2);
    EXPECT_FALSE(tool->toolWindow()->isVisible());
    // The radius edit follows the new target, from 3396190 m for Mars to 13000 m here, without the
    // user choosing a source again.
    EXPECT_EQ(radiusEdit()->text(), "13000.000000");
  }
}


TEST_F(StereoToolTest, ALinkedCubeWithoutCameraIsReportedAndTheToolGoesOn) {
  const QString plain = writeCube(folder.filePath("plain.cub"), 64, 64,
                                  [](int s, int l) { return s + l; });
  // The cube without camera comes first here and has no serial number given to it, and the set-up
  // fails as a whole. In APairWithoutGroundMapsRefusesWhatNeedsThem such a cube is second and has
  // one, and a network is made.
  open(plain);
  open(pair.right());
  tool->activate(true);
  ASSERT_TRUE(settle([this] { return allLoaded(); }));
  {
    ModalAnswerer answers;
    answers.answer("OK");
    // A single answer is enough for a right click, because the failed set-up ends it before the
    // prompt for a point id.
    click(0, 32, 32, Qt::RightButton);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Error setting stereo pair");
    EXPECT_EQ(tool->controlNet(), nullptr);
  }
  // Linking a real pair in its place works.
  viewport(0)->setLinked(false);
  // The left cube opens as viewport 2, so the pair is now made of viewports 1 and 2 while the
  // plain cube stays open, unlinked, at 0.
  open(pair.left());
  ASSERT_TRUE(settle([this] { return allLoaded(); }));
  ModalAnswerer answers;
  answers.answer("OK");
  click(1, 32, 32, Qt::LeftButton);
  ASSERT_EQ(answers.seen().size(), 1u);
  // The warning about an empty network is the sign of success here: it can only come once the pair
  // has been set up.
  EXPECT_EQ(answers.seen()[0].title, "Warning");
  ASSERT_NE(tool->controlNet(), nullptr);
}


// Each button's action, with the boxes of an empty network first.
TEST_F(StereoToolTest, ClicksEditDeleteAndCreatePoints) {
  openPair();
  struct Empty {
    Qt::MouseButton button;
    const char *className, *text;
  };
  // The pair is not set up beforehand, so the first of these clicks does both: it builds the
  // network and then finds it empty. Only the second effect shows a box.
  for (const Empty &e :
       {Empty{Qt::LeftButton, "QMessageBox",
              "No points exist for editing.  Create points using the right mouse button."},
        Empty{Qt::MiddleButton, "QMessageBox",
              "No points exist for deleting.  Create points using the right mouse button."}}) {
    ModalAnswerer answers;
    answers.answer("OK");
    click(0, 32, 32, e.button);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Warning");
    EXPECT_EQ(answers.seen()[0].text, e.text);
  }

  double lat = 0, lon = 0;
  // Finds the ground under the left pixel, which imageOf() below projects into the right cube. The
  // expected right measure is thus worked out by the test and not read back from the tool.
  groundOf(0, 30, 34, lat, lon);
  ControlPoint *point = rightClickPoint("P1", 30, 34);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(tool->editPoint(), point);
  EXPECT_TRUE(tool->toolWindow()->isVisible());
  EXPECT_EQ(point->GetType(), ControlPoint::Free);
  ASSERT_EQ(point->GetNumMeasures(), 2);
  double rightSample = 0, rightLine = 0;
  imageOf(1, lat, lon, rightSample, rightLine);
  struct Expected {
    QString serial;
    double sample, line;
  };
  // The order is part of the check: measure 0 is the left cube and measure 1 the right. Other
  // tests rely on it when they read measure 0.
  const Expected expected[] = {{leftSerial, 30, 34}, {rightSerial, rightSample, rightLine}};
  for (int i = 0; i < 2; i++) {
    const ControlMeasure &m = *point->GetMeasure(i);
    EXPECT_EQ(m.GetCubeSerialNumber(), expected[i].serial);
    EXPECT_NEAR(m.GetSample(), expected[i].sample, 1e-6);
    EXPECT_NEAR(m.GetLine(), expected[i].line, 1e-6);
    EXPECT_EQ(m.GetType(), ControlMeasure::Manual);
    EXPECT_EQ(m.GetChooserName(), Application::UserName());
    // The tool stores the calculated elevation in this field when measures are saved. Null
    // therefore means that nothing has been calculated for the new point yet.
    EXPECT_EQ(m.GetFocalPlaneMeasuredX(), Null);
  }
  const SurfacePoint apriori = point->GetAprioriSurfacePoint();
  EXPECT_NEAR(apriori.GetLatitude().degrees(), lat, 1e-9);
  EXPECT_NEAR(apriori.GetLongitude().degrees(), lon, 1e-9);
  EXPECT_NEAR(apriori.GetLocalRadius().meters(), 3396190.0, 1e-6);
  EXPECT_EQ(labelStarting("Point ID:")->text(), "Point ID:  P1");
  EXPECT_EQ(labelStarting("Elevation:")->text(), "Elevation:  ");

  // Ground of the left cube that the right one does not see.
  {
    ModalAnswerer answers;
    answers.answer("OK");
    // One box is all that may appear: the missing right-hand ground is found before any id is
    // asked for, and the network keeps its single point.
    click(0, 2, 2, Qt::RightButton);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Error");
    EXPECT_EQ(withoutFileLines(answers.seen()[0].text),
              "Cannot create control point.\n\n**USER ERROR** Point does not exist on cube, "
              "right.cub.");
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), 1);
  }

  ControlPoint *second = rightClickPoint("P2", 40, 24);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tool->editPoint(), second);
  // Hidden on purpose, so that the visibility checked below can only come from the click.
  tool->toolWindow()->hide();
  // Lies about 1.4 pixels from P1 at (30, 34) and about 12.7 from P2 at (40, 24), so P1 is the
  // closest and replaces P2 in the editor.
  click(0, 31, 33, Qt::LeftButton);
  EXPECT_EQ(tool->editPoint(), point);
  EXPECT_TRUE(tool->toolWindow()->isVisible());
  // The test screen is 800 pixels wide; the window's own size needs more.
  tool->toolWindow()->resize(tool->toolWindow()->sizeHint());
  GuiScreenshot::save(tool->toolWindow(), "stereo-window-new-point");

  // Deletes the point that is being edited, so the edit point has to become null and the window
  // has to hide. P2 stays in the network but is not loaded in its place.
  click(0, 31, 33, Qt::MiddleButton);
  EXPECT_EQ(tool->editPoint(), nullptr);
  EXPECT_FALSE(tool->controlNet()->ContainsPoint("P1"));
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 1);
  EXPECT_FALSE(tool->toolWindow()->isVisible());
}


// A minimised window comes back, and takes the keyboard, for the point the
// user clicks: left minimised, its boxes would be unseen.
TEST_F(StereoToolTest, AMinimisedWindowComesBackForThePointClicked) {
  openPair();
  ControlPoint *point = rightClickPoint("P1", 30, 34);
  ASSERT_NE(point, nullptr);
  tool->toolWindow()->setWindowState(Qt::WindowMinimized);
  click(0, 31, 33, Qt::LeftButton);
  EXPECT_EQ(tool->editPoint(), point);
  EXPECT_TRUE(tool->toolWindow()->isVisible());
  // This is the check that matters: Qt counts a minimised window as visible, so isVisible() alone
  // would pass without any restoring.
  EXPECT_FALSE(tool->toolWindow()->isMinimized());
  // Activation goes through the window system and arrives later, so it is waited for instead of
  // being read at once.
  EXPECT_TRUE(QTest::qWaitForWindowActive(tool->toolWindow()));
  tool->toolWindow()->resize(tool->toolWindow()->sizeHint());
  GuiScreenshot::save(tool->toolWindow(), "stereo-window-restored");
}


// Deleting the point in the editor leaves the editor pointing at its freed
// measures until the next point is loaded. Nothing that runs in between (a
// stretch relayed from the viewer, a repaint, the next load under the same id
// with Geom on and a registration shown) may read them; the sanitizer runs
// and valgrind report it if one does.
TEST_F(StereoToolTest, TheEditorOfADeletedPointTouchesOnlyTheNextPoint) {
  openPair(pair.elevationModel());
  setUpPair();
  ControlPointEdit *editor = tool->pointEditor();
  // Looks the button up again for each press, since its text changes with the editor's state. The
  // check is an EXPECT because googletest's fatal assertions only compile in functions that return
  // void.
  auto button = [editor](const QString &text) {
    QAbstractButton *found = ModalAnswerer::button(editor, text);
    EXPECT_NE(found, nullptr) << text.toStdString();
    return found;
  };
  ASSERT_NE(rightClickPoint("P1", 30, 34), nullptr);
  button("Geom")->click();
  {
    ModalAnswerer answers;
    answers.answer("OK");
    button("Register")->click();
  }
  // The change of the button's text shows that the registration has taken place, so the editor
  // really holds a registered state when its point is deleted.
  ASSERT_NE(ModalAnswerer::button(editor, "Undo Registration"), nullptr);

  click(0, 30, 34, Qt::MiddleButton);
  ASSERT_FALSE(tool->controlNet()->ContainsPoint("P1"));
  ASSERT_FALSE(tool->toolWindow()->isVisible());
  // Signals are public functions in Qt, so the test can emit the relay itself while the editor
  // still has the deleted point's measures.
  emit tool->stretchChipViewport(nullptr, viewport(0));
  editor->refreshChips();
  // Runs the repaints that are merely posted so far. Without it they might come only after the
  // next point is loaded, and the dangerous stretch would go untested.
  QCoreApplication::processEvents();

  // Same id, other place: had the editor kept anything of the old point, the save below would give
  // 30 and 34 instead of 40 and 24.
  ControlPoint *again = rightClickPoint("P1", 40, 24);
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(tool->toolWindow()->isVisible());
  // The button must be back at its first text, as the registration belonged to the deleted point.
  EXPECT_NE(ModalAnswerer::button(editor, "Register"), nullptr);
  button("Save Measures")->click();
  EXPECT_NEAR(again->GetMeasure(0)->GetSample(), 40.0, 1e-6);
  EXPECT_NEAR(again->GetMeasure(0)->GetLine(), 24.0, 1e-6);
  EXPECT_NE(again->GetMeasure(0)->GetFocalPlaneMeasuredX(), Null);
  EXPECT_NE(labelStarting("Elevation:")->text(), "Elevation:  ");
}


// Closing a viewport of the pair frees its cube. The editor lets go of the
// pair's cubes then: a stretch relayed for the viewport still open, and the
// next load of the same point with Geom on after the pair is linked again,
// must not read the freed cube (the sanitizer runs and valgrind show it).
TEST_F(StereoToolTest, TheEditorLetsGoOfTheCubeOfAClosedViewport) {
  openPair(pair.elevationModel());
  setUpPair();
  ControlPointEdit *editor = tool->pointEditor();
  ASSERT_NE(rightClickPoint("P1", 30, 34), nullptr);
  ModalAnswerer::button(editor, "Geom")->click();

  QPointer<MdiCubeViewport> right(viewport(1));
  QWidget *sub = right->parentWidget()->parentWidget();
  // Without this attribute close() would only hide the sub-window, and the viewport with its cube
  // would live on.
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->close();
  // Deferred deletions wait for control to return to the event loop, and processEvents() does not
  // always run them. Sending them explicitly makes the deletion happen here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(settle([&right] { return right.isNull(); }));
  ASSERT_FALSE(tool->toolWindow()->isVisible());
  emit tool->stretchChipViewport(nullptr, viewport(0));
  QCoreApplication::processEvents();

  // The same file in a new viewport gives the same pair, so the network with P1 is kept and the
  // left click below finds the point again.
  open(rightPath);
  ASSERT_TRUE(settle([this] { return allLoaded(); }));
  {
    ModalAnswerer answers;
    answers.answer("OK");
    click(0, 30, 34, Qt::LeftButton);
  }
  ASSERT_TRUE(tool->toolWindow()->isVisible());
  GuiScreenshot::save(tool->toolWindow(), "stereo-window-relinked");
  ModalAnswerer::button(editor, "Save Measures")->click();
  ControlPoint *point = tool->controlNet()->GetPoint("P1");
  // A value here shows that the ground maps were made anew for the reopened cube. Without them the
  // save would leave Null, as AGonePairRefusesSavesAndTheToolReleasesWhatItMade shows.
  EXPECT_NE(point->GetMeasure(0)->GetFocalPlaneMeasuredX(), Null);
  EXPECT_NE(labelStarting("Elevation:")->text(), "Elevation:  ");
}


TEST_F(StereoToolTest, ThePointIdPromptAsksUntilAnIdIsNewAndRemembersIt) {
  openPair();
  setUpPair();
  {
    // Cancelling ends the click: one prompt, no warning about a missing id, and no point.
    ModalAnswerer answers;
    answers.answer("Cancel");
    click(0, 32, 32, Qt::RightButton);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Point ID");
    EXPECT_EQ(tool->controlNet()->GetNumPoints(), 0);
  }
  ASSERT_NE(rightClickPoint("Crater", 32, 32), nullptr);

  // Empty, then the remembered id again, then a new one.
  ModalAnswerer answers;
  QStringList defaults;
  // Makes the step that runs on an open prompt: it notes the text offered, then types the given
  // id. The id is captured by value because the step runs after this call has returned; the list
  // is captured by reference so that all prompts fill the same one.
  auto remember = [&defaults](const QString &id) {
    return [&defaults, id](QDialog *dialog) {
      QInputDialog *prompt = qobject_cast<QInputDialog *>(dialog);
      defaults << prompt->textValue();
      prompt->setTextValue(id);
    };
  };
  // The five answers alternate between prompt and warning: empty id, its warning, id already
  // taken, its warning, new id.
  answers.answer("OK", remember(""))
      .answer("OK")
      .answer("OK", remember("Crater"))
      .answer("OK")
      .answer("OK", remember("Rim"));
  click(0, 36, 30, Qt::RightButton);
  // Nothing may be left over: an unused answer would mean that the prompt had accepted an id too
  // early.
  EXPECT_EQ(answers.pending(), 0);
  ASSERT_EQ(answers.seen().size(), 5u);
  EXPECT_EQ(answers.seen()[1].title, "Warning");
  EXPECT_EQ(answers.seen()[1].text, "You must enter a point Id.");
  EXPECT_EQ(answers.seen()[3].title, "Unique Point Id");
  EXPECT_EQ(answers.seen()[3].text,
            "A ControlPoint with Point Id = [Crater] already exists.  Re-enter unique Point Id.");
  // Each prompt offers the last id that was accepted. The refused empty text does not replace it,
  // or the second entry would be empty.
  EXPECT_EQ(defaults, QStringList({"Crater", "Crater", "Crater"}));
  EXPECT_TRUE(tool->controlNet()->ContainsPoint("Rim"));
}


// Free points are green, ignored ones yellow, others magenta; the edit point red over them.
TEST_F(StereoToolTest, PointsAreDrawnAsCrossesOfTheirState) {
  openPair();
  setUpPair();
  ControlPoint *free = rightClickPoint("Free", 20, 20);
  ControlPoint *ignored = rightClickPoint("Ignored", 44, 20);
  ControlPoint *fixedPoint = rightClickPoint("Fixed", 20, 44);
  // Made last, so it is the point in the editor. The four points lie 24 pixels apart in sample or
  // line, which keeps the arms of one cross off the next.
  ControlPoint *edit = rightClickPoint("Edit", 44, 44);
  ASSERT_TRUE(free && ignored && fixedPoint && edit);
  // Changed directly on the points, without the tool being told, so the viewport has to be
  // repainted before its image is taken.
  ignored->SetIgnored(true);
  fixedPoint->SetType(ControlPoint::Fixed);
  ASSERT_EQ(tool->editPoint(), edit);

  MdiCubeViewport *vp = viewport(0);
  vp->viewport()->repaint();
  const QImage image = vp->viewport()->grab().toImage();
  GuiScreenshot::save(vp->viewport(), "stereo-crosses");
  struct Cross {
    ControlPoint *point;
    QRgb colour;
  };
  for (const Cross &c : {Cross{free, qRgb(0, 255, 0)}, Cross{ignored, qRgb(255, 255, 0)},
                         Cross{fixedPoint, qRgb(255, 0, 255)}, Cross{edit, qRgb(255, 0, 0)}}) {
    // Converts the measure's sample and line to the viewport's pixels, the coordinates in which
    // the grabbed image is read.
    const QPoint centre = at(vp, c.point->GetMeasure(0)->GetSample(),
                             c.point->GetMeasure(0)->GetLine());
    // An arm's end, away from the centre the edit cross and the rubber band may cover.
    EXPECT_TRUE(pixelIs(image, centre.x() + 4, centre.y(), c.colour)) << c.point->GetId().toStdString();
    EXPECT_TRUE(pixelIs(image, centre.x(), centre.y() - 4, c.colour)) << c.point->GetId().toStdString();
  }
  // The edit cross is two pixels wide.
  const QPoint centre = at(vp, edit->GetMeasure(0)->GetSample(), edit->GetMeasure(0)->GetLine());
  int red = 0;
  // Crosses the horizontal arm at its end, from two pixels above the centre line to two below. A
  // one-pixel arm would count 1 and a three-pixel arm 3.
  for (int y = centre.y() - 2; y <= centre.y() + 2; y++) {
    if (pixelIs(image, centre.x() + 4, y, qRgb(255, 0, 0))) red++;
  }
  EXPECT_EQ(red, 2);
}


// The ellipsoid radius, the model's with its warning, a typed one and its refusal.
TEST_F(StereoToolTest, RadiusSourcesGiveTheBaseRadius) {
  openPair();
  setUpPair();
  {
    ModalAnswerer answers;
    answers.answer("OK");
    chooseRadius("DEM Radius");
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Warning");
    EXPECT_EQ(answers.seen()[0].text,
              "No valid Dem on cube.  Run <i>atachnav</i> using a dem shape model.  The local "
              "radius will default back to the ellipsoid.");
    // The refused choice does not stay in the box; it returns to the ellipsoid, so that what is
    // shown agrees with the radius in use.
    EXPECT_EQ(radiusBox()->currentText(), "Ellipsoid Equitorial Radius");
    EXPECT_EQ(radiusEdit()->text(), "3396190.000000");
    EXPECT_FALSE(radiusEdit()->isEnabled());
  }

  chooseRadius("Custom Radius");
  EXPECT_TRUE(radiusEdit()->isEnabled());
  EXPECT_FALSE(radiusEdit()->isReadOnly());
  // Switching to the custom source changes no value: the ellipsoid radius stays until something
  // else is entered.
  EXPECT_EQ(tool->baseRadius().meters(), 3396190.0);
  radiusEdit()->setText("3395000.5");
  // setText() does not emit editingFinished, so the test sends the signal that the tool reads the
  // radius on.
  emit radiusEdit()->editingFinished();
  EXPECT_EQ(tool->baseRadius().meters(), 3395000.5);
  {
    ModalAnswerer answers;
    answers.answer("OK");
    radiusEdit()->setText("-5");
    emit radiusEdit()->editingFinished();
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].title, "Error");
    EXPECT_TRUE(answers.seen()[0].text.startsWith("Invalid base radius entered."));
    // The box must say more than its first sentence, that is, give the reason for the refusal as
    // well.
    EXPECT_GT(answers.seen()[0].text.size(), QString("Invalid base radius entered.").size());
    EXPECT_EQ(radiusEdit()->text(), "");
    // After a refusal the radius is 0 and not the last good 3395000.5. Choosing a source again, as
    // below, brings a usable value back.
    EXPECT_EQ(tool->baseRadius().meters(), 0.0);
  }
  chooseRadius("Ellipsoid Equitorial Radius");
  EXPECT_EQ(tool->baseRadius().meters(), 3396190.0);
}


// The radius is read as a plain number, so the edit takes no key that the
// reading would not follow: a typed group separator would have read as 0.
TEST_F(StereoToolTest, ATypedCustomRadiusIsTheRadiusUsed) {
  openPair();
  setUpPair();
  chooseRadius("Custom Radius");
  QLineEdit *edit = radiusEdit();
  edit->setFocus();
  edit->clear();
  // Typed key by key, because a validator only judges keys; setText() would put the commas in
  // unchecked. They are dropped one by one while the digits and the point remain.
  QTest::keyClicks(edit, "3,395,000.5");
  // Return makes the line edit emit editingFinished itself, so here the whole way from the
  // keyboard to the radius is covered.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(edit->text(), "3395000.5");
  EXPECT_EQ(tool->baseRadius().meters(), 3395000.5);
}


// Over a model 1000 m above the equatorial radius the rays of the pair cross at that height.
TEST_F(StereoToolTest, SavedMeasuresGiveTheElevationOfEverySource) {
  openPair(pair.elevationModel());
  setUpPair();
  ControlPoint *point = rightClickPoint("P1", 30, 34);
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(labelStarting("Elevation:")->text(), "Elevation:  ");

  // The pixel's ground is found on the model to within its iteration; a
  // millimetre of radius is far below what the five degree parallax resolves.
  const double tolerance = 1e-3;
  struct Source {
    const char *name;
    const char *custom;
    double base;
  };
  // The rays meet at 3397190 m whatever the source, and only the radius taken off differs: the
  // elevation is 1000 m over the ellipsoid, 0 m over the model and 1190 m over the custom 3396000
  // m.
  for (const Source &s : {Source{"Ellipsoid Equitorial Radius", "", 3396190.0},
                          Source{"DEM Radius", "", 3397190.0},
                          Source{"Custom Radius", "3396000", 3396000.0}}) {
    SCOPED_TRACE(s.name);
    chooseRadius(s.name);
    if (*s.custom) {
      radiusEdit()->setText(s.custom);
      emit radiusEdit()->editingFinished();
    }
    // Saving the measures is what starts a calculation. The button is matched by the start of its
    // text, so a longer caption also fits.
    for (QPushButton *b : tool->pointEditor()->findChildren<QPushButton *>()) {
      if (b->text().startsWith("Save Measure")) b->click();
    }
    const ControlMeasure &m = *point->GetMeasure(0);
    // The results are kept in fields of the left measure meant for other things: the elevation in
    // focal plane x, its error in focal plane y and the radius that was taken off in the diameter.
    EXPECT_NEAR(m.GetFocalPlaneMeasuredX(), 3397190.0 - s.base, tolerance);
    EXPECT_NEAR(m.GetFocalPlaneMeasuredY(), 0.0, tolerance);
    EXPECT_NEAR(m.GetDiameter(), s.base, tolerance);
    EXPECT_EQ(labelStarting("Elevation:")->text(),
              "Elevation:  " + fixed(m.GetFocalPlaneMeasuredX()));
    EXPECT_EQ(labelStarting("Elevation Error:")->text(),
              "Elevation Error:  " + fixed(m.GetFocalPlaneMeasuredY()));
    EXPECT_EQ(labelStarting("Local Radii:")->text(), "Local Radii:  " + fixed(m.GetDiameter()));
    // The radii of the model under both measures do not depend on the chosen source, so the same
    // value is expected in all three rounds.
    for (const char *side : {"Left DEM Radii:  ", "Right DEM Radii:  "}) {
      const QString text = labelStarting(side)->text();
      EXPECT_NEAR(text.mid(QString(side).size()).toDouble(), 3397190.0, tolerance) << side;
      // Takes everything behind the decimal point, which must be six digits as in the other
      // labels.
      EXPECT_EQ(text.section('.', 1).size(), 6) << side;
    }
    // The saved left measure puts the a priori point at its ground, on the target radius.
    EXPECT_NEAR(point->GetAprioriSurfacePoint().GetLocalRadius().meters(), 3396190.0, 1e-6);
  }
  // The test screen is 800 pixels wide; the window's own size needs more.
  tool->toolWindow()->resize(tool->toolWindow()->sizeHint());
  GuiScreenshot::save(tool->toolWindow(), "stereo-window-elevation");

  // With the window hidden a typed radius is kept but nothing is recomputed.
  tool->toolWindow()->hide();
  radiusEdit()->setText("3390000");
  emit radiusEdit()->editingFinished();
  EXPECT_EQ(tool->baseRadius().meters(), 3390000.0);
  // Still the radius of the last save in the loop, 3396000 m, although the base radius is 3390000
  // m by now.
  EXPECT_NEAR(point->GetMeasure(0)->GetDiameter(), 3396000.0, tolerance);
}


// Without its viewports the pair has no ground maps: a save of the editor is refused quietly.
TEST_F(StereoToolTest, AGonePairRefusesSavesAndTheToolReleasesWhatItMade) {
  openPair();
  setUpPair();
  ControlPoint *point = rightClickPoint("P1", 32, 32);
  ASSERT_NE(point, nullptr);
  QPointer<MdiCubeViewport> right(viewport(1));
  QWidget *sub = right->parentWidget()->parentWidget();
  sub->setAttribute(Qt::WA_DeleteOnClose);
  sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(settle([&right] { return right.isNull(); }));
  ModalAnswerer answers;
  // Emitted by hand to act as a save in the editor, now that one cube of the pair is gone. No
  // answer is queued, as the refusal must not raise a box.
  emit tool->pointEditor()->measureSaved();
  EXPECT_TRUE(answers.seen().empty());
  EXPECT_EQ(point->GetMeasure(0)->GetFocalPlaneMeasuredX(), Null);

  QPointer<QMainWindow> w = tool->toolWindow();
  QPointer<ControlNet> net = tool->controlNet();
  // The window and the network belong to the tool and must go with it. Both are watched through
  // QPointer, since the raw pointers would dangle from here on.
  delete tool;
  EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(net.isNull());
}


TEST_F(StereoToolTest, TheActivationWarningCanBeSwitchedOff) {
  struct Case {
    const char *button;
    bool check;
    bool showAfter;
  };
  // The setting may change only if the box is ticked and the dialog is accepted. The second case
  // ticks it but leaves without "OK", and the warning has to stay on.
  for (const Case &c : {Case{"OK", false, true}, Case{"", true, true}, Case{"OK", true, false}}) {
    // Set back in each round, because the last case switches the warning off and a tool that finds
    // it off would show nothing to answer.
    setShowWarning(true);
    StereoTool *fresh = addTool(new StereoTool(window.get()));
    ModalAnswerer answers("stereo-warning");
    answers.answer(c.button, [&c](QDialog *dialog) {
      for (QCheckBox *box : dialog->findChildren<QCheckBox *>()) box->setChecked(c.check);
      // An empty button name stands for no button at all: the dialog is rejected, as if closed by
      // the user.
      if (!*c.button) dialog->reject();
    });
    fresh->activate(true);
    ASSERT_EQ(answers.seen().size(), 1u);
    // The check box is listed too, being a QAbstractButton like the push button.
    EXPECT_EQ(answers.seen()[0].buttons, QStringList({"Do not show this message again", "OK"}));
    // Read from the settings file through a separate object, so the check covers what was stored
    // and not just what the tool remembers.
    QSettings settings(settingsFile(), QSettings::NativeFormat);
    EXPECT_EQ(settings.value("showWarning").toBool(), c.showAfter) << c.button << c.check;
    fresh->activate(false);
  }
}


TEST_F(StereoToolTest, TheHelpWindowHasThreeTabs) {
  tool->activate(true);
  QMenu *helpMenu = tool->toolWindow()->menuBar()->actions()[2]->menu();
  ASSERT_EQ(helpMenu->actions().size(), 1);
  EXPECT_EQ(helpMenu->actions()[0]->text(), "stereo tool &Help");
  helpMenu->actions()[0]->trigger();
  QDialog *help = nullptr;
  // Picked by title, so another dialog owned by the window would not be mistaken for the help.
  for (QDialog *d : tool->toolWindow()->findChildren<QDialog *>()) {
    if (d->windowTitle() == "Stereo Tool Help") help = d;
  }
  ASSERT_NE(help, nullptr);
  // A modal help would keep the user from working in the tool while reading.
  EXPECT_FALSE(help->isModal());
  QTabWidget *tabs = help->findChild<QTabWidget *>();
  ASSERT_NE(tabs, nullptr);
  EXPECT_TRUE(tabs->documentMode());
  QStringList titles;
  for (int i = 0; i < tabs->count(); i++) titles << tabs->tabText(i);
  EXPECT_EQ(titles, QStringList({"&Overview", "&Quick Start", "&Control Point Editing"}));
  for (int i = 0; i < tabs->count(); i++) {
    tabs->setCurrentIndex(i);
    // Lets the page just selected be laid out and painted before its picture is taken.
    QCoreApplication::processEvents();
    GuiScreenshot::save(help, QString("stereo-help-%1").arg(i));
  }
  // The lookup returns the general button type, while isDefault() exists only on QPushButton,
  // hence the cast.
  QPushButton *close = ModalAnswerer::button(help, "Close") ? qobject_cast<QPushButton *>(
                                                                  ModalAnswerer::button(help, "Close"))
                                                            : nullptr;
  ASSERT_NE(close, nullptr);
  EXPECT_TRUE(close->isDefault());
}


// A right cube without camera leaves the pair without ground maps: clicks and
// profiles that need them do nothing, and nothing touches a missing map.
TEST_F(StereoToolTest, APairWithoutGroundMapsRefusesWhatNeedsThem) {
  const QString left = pair.left();
  // Unlike the plain cube of the earlier test, this one is given a time for its serial number, and
  // the list of the pair is expected to hold both cubes.
  const QString plain = serialCube(writeCube(folder.filePath("plain.cub"), 64, 64,
                                             [](int s, int l) { return s + l; }),
                                   "2000-01-01T00:00:00.000");
  open(left);
  open(plain);
  tool->activate(true);
  ASSERT_TRUE(settle([this] { return allLoaded(); }));
  {
    ModalAnswerer answers;
    // Two boxes from one click: the failed ground map is reported, the set-up goes on, and the
    // left click then finds an empty network to edit.
    answers.answer("OK").answer("OK");
    click(0, 32, 32, Qt::LeftButton);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[0].title, "Error");
    EXPECT_TRUE(answers.seen()[0].text.startsWith("Cannot initialize universal ground map for " +
                                                  folder.filePath("plain.cub") + ".\n"))
        << answers.seen()[0].text.toStdString();
    EXPECT_EQ(answers.seen()[1].title, "Warning");
  }
  ASSERT_NE(tool->controlNet(), nullptr);
  EXPECT_EQ(tool->serialNumberList()->size(), 2);

  ModalAnswerer quiet;
  // With ground maps this click would ask for a point id. Here it must end without a prompt, a
  // message or a point.
  click(0, 32, 32, Qt::RightButton);
  drag(0, QPointF(24, 28), QPointF(40, 36), Qt::RightButton);
  EXPECT_TRUE(quiet.seen().empty());
  EXPECT_EQ(tool->controlNet()->GetNumPoints(), 0);

  // The profile dialog opens for a left drag even without ground maps; only making its end points
  // needs them.
  drag(0, QPointF(24, 28), QPointF(40, 36), Qt::LeftButton);
  ProfileDialog *dialog = tool->profileDialog();
  ASSERT_NE(dialog, nullptr);
  // Both buttons have nothing to work with and must return quietly, which leaves the profile
  // without end points for the refusal below.
  dialog->createStartButton->click();
  dialog->createEndButton->click();
  // Only the dialog itself was shown, which is not modal.
  for (const ModalAnswerer::Seen &seen : quiet.seen()) {
    EXPECT_FALSE(seen.modal) << seen.title.toStdString() << ": " << seen.text.toStdString();
  }
  ModalAnswerer refused;
  refused.answer("OK");
  dialog->profileButton->click();
  ASSERT_EQ(refused.seen().size(), 1u);
  EXPECT_EQ(refused.seen()[0].text,
            "Both profile end points must exist and lie apart to make a profile.");
}
