/*
 * Tests PlotWindow from the outside: its menus and tool bar, adding, pasting and dropping curves,
 * axis ranges, visibility toggles, saved pictures and the value table. Tests build a window on a
 * parent widget, drive it through its actions, slots or sent events, and read back the Qwt items,
 * the curves or the table cells. Calls that open a modal box, file chooser or pop-up menu block
 * until answered, so the answer is always set up before the call. The clipboard and the curves'
 * interaction hook are shared by the whole process, so tests that change them restore them or
 * clear them afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <qwt_legend.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_grid.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_spectrogram.h>
#include <qwt_plot_zoomer.h>
#include <qwt_point_data.h>
#include <qwt_scale_div.h>

#include "CubePlotCurve.h"
#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "IException.h"
#include "MenuTesting.h"
#include "ModalAnswerer.h"
#include "PlotWindow.h"
#include "SpecialPixel.h"
#include "TableMainWindow.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The default units match those of Host's window, so only a test that wants a curve refused has
  // to name others. The caller owns the curve until a window accepts it.
  CubePlotCurve *curve(const QString &title, const QVector<QPointF> &points,
                       PlotCurve::Units x = PlotCurve::Band,
                       PlotCurve::Units y = PlotCurve::PixelValue) {
    CubePlotCurve *made = new CubePlotCurve(x, y);
    made->setTitle(title);
    made->setColor(Qt::yellow);
    made->setData(new QwtPointSeriesData(points));
    return made;
  }

  // Matches the whole text, ampersand included, and gives nullptr when the menu or entry is
  // absent. Toggle actions change their text when triggered, so tests fetch the pointer once and
  // keep it.
  QAction *action(PlotWindow &window, const QString &menuTitle, const QString &text) {
    QMenu *found = menu(window, menuTitle);
    if (!found) return nullptr;
    for (QAction *entry : found->actions()) {
      if (entry->text() == text) return entry;
    }
    return nullptr;
  }

  /**
   * Answers the next pop-up menu from inside its own event loop: records its
   * entries, then chooses the entry of that text, or closes it without choice.
   */
  struct PopupAnswer {
    QStringList seen;
    QStringList bold;
    explicit PopupAnswer(const QString &choice) {
      // A zero timer fires only when an event loop runs, which here is the loop of the menu opened
      // by the call under test. Build the answer just before that call and let it outlive the
      // call, because the lambda writes into this object.
      QTimer::singleShot(0, [this, choice] {
        QMenu *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup) return;
        // Every entry is recorded before one is chosen, since choosing closes the menu. A
        // separator is recorded as an empty string.
        for (QAction *entry : popup->actions()) {
          seen << entry->text();
          if (entry->font().weight() == 75) bold << entry->text();
        }
        for (QAction *entry : popup->actions()) {
          if (!choice.isEmpty() && entry->text() == choice) {
            popup->setActiveAction(entry);
            // Return on the active entry chooses it as a user's key press would, so the code that
            // opened the menu gets that action back from it.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(popup, &press);
            return;
          }
        }
        // Reached when no entry matches or the choice is empty; without it the menu's loop would
        // never end and the test would hang.
        popup->close();
      });
    }
  };

  //! A plot window whose drop handler the test calls as Qt's drag manager would.
  struct DropTarget : PlotWindow {
    using PlotWindow::PlotWindow;
    using PlotWindow::dropEvent;
  };

  //! A parent window for the plot windows; the table window is its child too.
  struct Host {
    // Members are destroyed in reverse order, so the window goes before its parent and is not
    // deleted a second time as its child.
    QWidget parent;
    std::unique_ptr<DropTarget> window;
    explicit Host(PlotWindow::MenuOptions options = PlotWindow::MenuAll,
                  PlotCurve::Units x = PlotCurve::Band, PlotCurve::Units y = PlotCurve::PixelValue)
        : window(new DropTarget("Spectral", x, y, &parent, options)) {}
  };

  bool drop(DropTarget &window, QMimeData *data, Qt::DropActions actions, Qt::DropAction *done) {
    QDropEvent event(QPointF(20, 20), actions, data, Qt::LeftButton, Qt::NoModifier);
    // The event starts out refused, so a true result proves that the handler accepted it.
    event.setAccepted(false);
    window.dropEvent(&event);
    *done = event.dropAction();
    return event.isAccepted();
  }
}

TEST(PlotWindow, MenuFlagsChooseTheActionsAndTheToolBar) {
  Host all;
  PlotWindow &window = *all.window;
  EXPECT_EQ(window.objectName(), "Plot Window: Spectral");
  EXPECT_EQ(window.plotTitle(), "Spectral");
  EXPECT_TRUE(window.windowFlags() & Qt::Dialog);
  EXPECT_EQ(window.plotBackgroundColor(), QColor(Qt::black));
  EXPECT_EQ(window.plot()->axisTitle(QwtPlot::xBottom).text(), "Band");
  EXPECT_EQ(window.plot()->axisTitle(QwtPlot::yLeft).text(), "Pixel Value");
  EXPECT_EQ(texts(window.menuBar()->actions()), QStringList({"&File", "&Edit", "&Options"}));
  EXPECT_EQ(texts(menu(window, "&File")->actions()),
            QStringList({"&Save Plot As", "&Print Plot", "Show Table", "&Close"}));
  EXPECT_EQ(texts(menu(window, "&Edit")->actions()), QStringList({"&Paste Curve"}));
  EXPECT_EQ(texts(menu(window, "&Options")->actions()),
            QStringList({"Show Mouse &Tracking", "White/Black &Background", "Show Grid",
                         "Rename Plot &Labels", "Set &Display Range", "Hide All Curves",
                         "Hide All Symbols", "Create Best Fit Line", "Configure Plot"}));
  EXPECT_EQ(texts(window.toolBar()->actions()),
            QStringList({"&Save Plot As", "&Print Plot", "Show Table", "White/Black &Background",
                         "Show Grid", "Rename Plot &Labels", "Set &Display Range",
                         "Hide All Curves", "Hide All Symbols", "Reset Scale", "Clear Plot",
                         "Create Best Fit Line", "Configure Plot"}));
  EXPECT_EQ(window.toolBar()->objectName(), "PlotWindow");
  QAction *paste = action(window, "&Edit", "&Paste Curve");
  EXPECT_EQ(paste->shortcut(), QKeySequence("Ctrl+V"));
  EXPECT_FALSE(paste->isEnabled());
  EXPECT_TRUE(action(window, "&Options", "Show Mouse &Tracking")->isCheckable());
  // Position 9 is "Reset Scale" and position 12 is "Configure Plot" in the full tool bar listed
  // above.
  EXPECT_EQ(window.toolBar()->actions()[9]->whatsThis(),
            "<b>Function:</b>  Reset the plot's scale.");
  EXPECT_EQ(window.toolBar()->actions()[12]->whatsThis(),
            "<b>Function:</b> Change the name, color, style, and vertex symbol of the curves.");
  EXPECT_EQ(window.legend()->whatsThis(),
            "Right Click on a legend item to display the context menu.");

  struct Case {
    int options;
    QStringList menus;
    QStringList toolBar;
  };
  // With no flags the File and Edit menus remain and the tool bar is empty. Resetting the scale
  // and clearing have tool bar buttons but no menu entry, so those two flags alone bring no
  // Options menu. The third case mixes flags and shows that the order of the buttons stays fixed.
  const Case cases[] = {
      {0, {"&File", "&Edit"}, {}},
      {PlotWindow::MenuResetScale | PlotWindow::MenuClear, {"&File", "&Edit"},
       {"Reset Scale", "Clear Plot"}},
      {0x37B8, {"&File", "&Edit", "&Options"},
       {"&Save Plot As", "&Print Plot", "Show Grid", "Rename Plot &Labels", "Set &Display Range",
        "Reset Scale", "Create Best Fit Line"}}};
  for (const Case &c : cases) {
    Host host{PlotWindow::MenuOptions(c.options)};
    EXPECT_EQ(texts(host.window->menuBar()->actions()), c.menus) << c.options;
    EXPECT_EQ(texts(host.window->toolBar()->actions()), c.toolBar) << c.options;
  }
  Host none{PlotWindow::MenuOptions()};
  // Closing needs no flag, so the File menu is never left empty.
  EXPECT_EQ(texts(menu(*none.window, "&File")->actions()), QStringList({"&Close"}));

  // A plot window must have a parent; a null one is refused in the constructor.
  EXPECT_THROW(PlotWindow("orphan", PlotCurve::Band, PlotCurve::Band, nullptr), IException);
}

TEST(PlotWindow, AddsCurvesOfItsUnitsUnderUniqueTitles) {
  Host host;
  PlotWindow &window = *host.window;
  window.add(curve("Average", {{1, 2}}));
  window.add(curve("Average", {{2, 3}}));
  window.add(curve("Average", {{3, 4}}));
  window.add(curve("Other", {{3, 4}}));
  QStringList titles;
  for (CubePlotCurve *c : window.plotCurves()) titles << c->title().text();
  // The first curve keeps its title and later ones get a number counted from 2. A title not yet in
  // use is left alone.
  EXPECT_EQ(titles, QStringList({"Average", "Average (2)", "Average (3)", "Other"}));
  // Each of the four curves has one point and therefore one marker on the plot.
  EXPECT_EQ(window.plot()->itemList(QwtPlotItem::Rtti_PlotMarker).size(), 4);

  ModalAnswerer answerer("wrong-units");
  answerer.answer("OK");
  // A refused curve stays with the caller, so the test holds it in a unique_ptr. Its y unit is
  // Band, while the window expects PixelValue.
  std::unique_ptr<CubePlotCurve> wrong(curve("Wrong", {{1, 1}}, PlotCurve::Band, PlotCurve::Band));
  window.add(wrong.get());
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Failed to add plot curve");
  EXPECT_EQ(answerer.seen()[0].text,
            "Can not add plot curves with x/y units that do not match the plot's x/y units");
  EXPECT_EQ(wrong->plot(), nullptr);
  EXPECT_EQ(window.plotCurves().size(), 4);
}

// Shown again, a minimised plot window comes back and takes the keyboard.
TEST(PlotWindow, AMinimisedWindowComesBackWhenShownAgain) {
  Host host;
  PlotWindow &window = *host.window;
  window.showWindow();
  window.setWindowState(Qt::WindowMinimized);
  window.showWindow();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
  GuiScreenshot::save(&window, "restored");
}

// A band axis puts its ticks on whole bands only, at most 30 of them, and
// no minor ticks between bands.
TEST(PlotWindow, ABandAxisStepsByWholeBands) {
  // An empty tick list means that only the general rules are checked. With last = 1 both points
  // lie on band 1 and exactly one tick is expected. With 200 bands, a tick on every band would
  // break the limit of 30, so the step has to grow.
  const struct {
    double last;
    QList<double> ticks;
  } cases[] = {
      {1, {1}}, {2, {1, 2}}, {4, {1, 2, 3, 4}}, {30, {}}, {200, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.last);
    Host host;
    PlotWindow &window = *host.window;
    window.add(curve("bands", {{1, 5}, {c.last, 9}}));
    window.resetScale();
    const QwtScaleDiv &div = window.plot()->axisScaleDiv(QwtPlot::xBottom);
    const QList<double> major = div.ticks(QwtScaleDiv::MajorTick);
    EXPECT_TRUE(div.ticks(QwtScaleDiv::MinorTick).isEmpty());
    EXPECT_TRUE(div.ticks(QwtScaleDiv::MediumTick).isEmpty());
    EXPECT_LE(major.size(), 30);
    EXPECT_GE(major.size(), 1);
    for (double tick : major) EXPECT_EQ(tick, std::round(tick)) << tick;
    if (!c.ticks.isEmpty()) {
      EXPECT_EQ(c.ticks, major);
    }
  }
}

TEST(PlotWindow, ScalesBandAxesExactlyToTheData) {
  Host host;
  PlotWindow &window = *host.window;
  // A plot without curves falls back to the range 1 to 10.
  EXPECT_EQ(window.findDataRange(QwtPlot::xBottom), qMakePair(1.0, 10.0));
  window.resetScale();
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 1.0);
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 10.0);
  window.add(curve("flat", {{5, 1}, {5, 7}}));
  // Both points have x = 5, a range of no width, so it is widened by 0.5 on each side. The y
  // values 1 and 7 differ and are used exactly as they are. No curve uses the right axis, which
  // keeps the fallback of 1 to 10.
  EXPECT_EQ(window.findDataRange(QwtPlot::xBottom), qMakePair(4.5, 5.5));
  EXPECT_EQ(window.findDataRange(QwtPlot::yLeft), qMakePair(1.0, 7.0));
  EXPECT_EQ(window.findDataRange(QwtPlot::yRight), qMakePair(1.0, 10.0));
  // Adding the curve has already rescaled the axis; resetScale was not called again.
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 4.5);
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 5.5);

  // A range entered with auto-scale off stays through later rescales.
  window.setDefaultRange();
  // The call returns with the dialog still open, so the dialog is looked up among the window's
  // children, the newest being last.
  QDialog *range = window.findChildren<QDialog *>().last();
  EXPECT_EQ(range->windowTitle(), "Set Display Range");
  QList<QLineEdit *> edits = range->findChildren<QLineEdit *>();
  ASSERT_EQ(edits.size(), 4);
  EXPECT_EQ(edits[0]->text(), "4.5");
  EXPECT_FALSE(edits[0]->isEnabled());
  QList<QCheckBox *> boxes = range->findChildren<QCheckBox *>();
  // The first box is auto-scale. While it is checked the range fields are locked and show the
  // current range, 4.5 being the lower end of the x axis.
  boxes[0]->setChecked(false);
  EXPECT_TRUE(edits[0]->isEnabled());
  edits[0]->setText("2");
  edits[1]->setText("5");
  // Text that is no number counts as 0 for the lower end of the y axis. Together with the
  // logarithmic scale switched on by the third box, this leads to the smallest value checked
  // below.
  edits[2]->setText("not a number");
  edits[3]->setText("100");
  boxes[2]->setChecked(true);
  GuiScreenshot::save(range, "range");
  range->accept();
  // A rescale would go back to 4.5 and 5.5 if the entered range were not remembered.
  window.resetScale();
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 2.0);
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::xBottom).upperBound(), 5.0);
  // A logarithmic axis cannot reach 0: Qwt keeps it at its smallest value.
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::yLeft).lowerBound(), 1e-100);
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::yLeft).upperBound(), 100.0);

  window.setDefaultRange();
  range = window.findChildren<QDialog *>().last();
  boxes = range->findChildren<QCheckBox *>();
  // The reopened dialog shows the settings accepted last time, not its defaults.
  EXPECT_FALSE(boxes[0]->isChecked());
  EXPECT_TRUE(boxes[2]->isChecked());
  boxes[0]->setChecked(true);
  range->accept();
  // Accepting with auto-scale on again returns to the data's range at once, without a call to
  // resetScale.
  EXPECT_EQ(window.plot()->axisScaleDiv(QwtPlot::xBottom).lowerBound(), 4.5);
}

TEST(PlotWindow, ManyChangesInOnePassRebuildTheTableOnce) {
  Host host;
  PlotWindow &window = *host.window;
  window.add(curve("one", {{1, 2}}));
  // Lets the rebuild caused by the add finish, so that the count starts from an idle window.
  QCoreApplication::processEvents();
  QSignalSpy requests(&window, &PlotWindow::requestFillTable);
  for (int i = 0; i < 5; i++) emit window.plotChanged();
  // The count is already 1 before any events run: the request goes out during the emits, and the
  // repeats are swallowed until the event loop has turned.
  EXPECT_EQ(requests.count(), 1);
  QCoreApplication::processEvents();
  // After that turn the next change is let through again, which makes the second request.
  emit window.plotChanged();
  EXPECT_EQ(requests.count(), 2);
}

TEST(PlotWindow, TogglesCurvesSymbolsGridAndBackground) {
  Host host;
  PlotWindow &window = *host.window;
  window.add(curve("a", {{1, 2}, {2, 3}}));
  QAction *curves = action(window, "&Options", "Hide All Curves");
  curves->trigger();
  EXPECT_EQ(curves->text(), "Show All Curves");
  window.add(curve("b", {{1, 2}}));
  // A curve added while curves are hidden is hidden too, so the action's text stays true for all
  // of them.
  for (CubePlotCurve *c : window.plotCurves()) EXPECT_FALSE(c->isVisible());
  curves->trigger();
  for (CubePlotCurve *c : window.plotCurves()) EXPECT_TRUE(c->isVisible());

  QAction *symbols = action(window, "&Options", "Hide All Symbols");
  symbols->trigger();
  EXPECT_EQ(symbols->text(), "Show All Symbols");
  for (QwtPlotItem *item : window.plot()->itemList(QwtPlotItem::Rtti_PlotMarker)) {
    EXPECT_FALSE(item->isVisible());
  }
  // Only markers hide: the curves and the grid stay as they were.
  for (CubePlotCurve *c : window.plotCurves()) EXPECT_TRUE(c->isVisible());
  window.add(curve("c", {{4, 2}}));
  // New markers likewise take over the hidden state, while their curve is shown.
  EXPECT_FALSE(window.plotCurves().last()->markers()[0]->isVisible());

  QAction *grid = action(window, "&Options", "Show Grid");
  grid->trigger();
  EXPECT_EQ(grid->text(), "Hide Grid");
  // The grid is looked up as a plot item because the window toggles its visibility.
  QwtPlotGrid *lines = static_cast<QwtPlotGrid *>(
      window.plot()->itemList(QwtPlotItem::Rtti_PlotGrid).first());
  EXPECT_TRUE(lines->isVisible());
  EXPECT_EQ(lines->minorPen().color(), QColor(Qt::gray));
  EXPECT_EQ(lines->majorPen().style(), Qt::DotLine);

  window.switchBackground();
  EXPECT_EQ(window.plotBackgroundColor(), QColor(Qt::white));
  // The grid and the zoomer's pens take the colour opposite to the background, or they would
  // vanish into it. The second switch checks the way back.
  EXPECT_EQ(lines->majorPen().color(), QColor(Qt::black));
  EXPECT_EQ(window.zoomer()->rubberBandPen().color(), QColor(Qt::black));
  window.switchBackground();
  EXPECT_EQ(window.plotBackgroundColor(), QColor(Qt::black));
  EXPECT_EQ(lines->majorPen().color(), QColor(Qt::white));
  EXPECT_EQ(window.zoomer()->trackerPen().color(), QColor(Qt::white));

  window.trackerEnabled();
  EXPECT_EQ(window.zoomer()->trackerMode(), QwtPicker::AlwaysOn);
}

TEST(PlotWindow, ClearingDeletesCurvesAndHistogramsOnly) {
  Host host;
  PlotWindow &window = *host.window;
  // A QPointer turns null when its object is destroyed, so the check below proves that the curve
  // was deleted and not merely detached.
  QPointer<CubePlotCurve> first = curve("a", {{1, 2}, {2, 3}});
  window.add(first);
  window.add(curve("b", {{1, 2}}));
  QwtPlotSpectrogram *spectrogram = new QwtPlotSpectrogram("density");
  // Once attached, the spectrogram belongs to the plot, which deletes it at the end; the test must
  // not.
  spectrogram->attach(window.plot());
  window.clearPlot();
  EXPECT_TRUE(first.isNull());
  EXPECT_TRUE(window.plot()->itemList(QwtPlotItem::Rtti_PlotCurve).isEmpty());
  EXPECT_TRUE(window.plot()->itemList(QwtPlotItem::Rtti_PlotMarker).isEmpty());
  EXPECT_EQ(window.plot()->itemList(QwtPlotItem::Rtti_PlotGrid).size(), 1);
  EXPECT_EQ(window.plotSpectrograms().size(), 1);
}

TEST(PlotWindow, ACurveAwaitingItsDeletionGoesWithTheWindow) {
  Host host;
  QPointer<CubePlotCurve> removed = curve("a", {{1, 2}});
  host.window->add(removed);
  host.window->add(curve("b", {{1, 3}}));
  // The hook replaces showing the legend's context menu and returns its fourth entry as the user's
  // choice, the one that takes the curve out of the window. No pop-up opens, so no timer is needed
  // here.
  CubePlotCurve::interaction().menu = [](QMenu *menu, const QPoint &) {
    return menu->actions()[3];
  };
  QWidget *handle = removed->legendItem();
  ASSERT_NE(handle, nullptr);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(handle, &press);
  // The hook is static and shared by all curves, so it is put back at once; otherwise later tests
  // would get this canned choice.
  CubePlotCurve::interaction() = CubePlotCurve::Interaction();
  // The curve has left plotCurves() but still exists, because its deletion waits for the event
  // loop, which has not run yet.
  ASSERT_FALSE(removed.isNull());
  EXPECT_EQ(host.window->plotCurves().size(), 1);
  // Still counted in the range while it waits.
  EXPECT_EQ(host.window->plotCurves().first()->title().text(), "b");
  // Destroying the window before events run must also delete the waiting curve, or it would be
  // left without an owner.
  host.window.reset();
  EXPECT_TRUE(removed.isNull());
  // Runs whatever was still queued, which must not touch the curve that is already gone.
  QCoreApplication::processEvents();
}

TEST(PlotWindow, PastesCurvesOfItsUnitsFromTheClipboard) {
  Host host;
  PlotWindow &window = *host.window;
  QAction *paste = action(window, "&Edit", "&Paste Curve");
  std::unique_ptr<CubePlotCurve> other(curve("other", {{1, 1}}, PlotCurve::Band,
                                             PlotCurve::Percentage));
  // The clipboard takes ownership of the data. The curve's Percentage unit does not fit the
  // window's PixelValue, so pasting stays disabled.
  QApplication::clipboard()->setMimeData(other->createMimeData());
  EXPECT_FALSE(paste->isEnabled());
  std::unique_ptr<CubePlotCurve> fitting(curve("fits", {{1, 1}, {2, 4}}));
  QApplication::clipboard()->setMimeData(fitting->createMimeData());
  EXPECT_TRUE(paste->isEnabled());
  paste->trigger();
  ASSERT_EQ(window.plotCurves().size(), 1);
  // The bytes cover the whole curve, so equality shows that the paste lost nothing they record.
  EXPECT_EQ(window.plotCurves()[0]->toByteArray(), fitting->toByteArray());

  // When the user may not add curves, triggering the action changes nothing even though a fitting
  // curve is on the clipboard.
  window.setUserCanAddCurves(false);
  paste->trigger();
  EXPECT_EQ(window.plotCurves().size(), 1);
  window.setUserCanAddCurves(true);

  // Malformed bytes of the curve type: no paste offered, and one box with the decoder's error.
  QMimeData *broken = new QMimeData();
  broken->setData(CubePlotCurve::MimeType, fitting->toByteArray().left(40));
  QApplication::clipboard()->setMimeData(broken);
  EXPECT_FALSE(paste->isEnabled());
  ModalAnswerer answerer("broken-paste");
  answerer.answer("OK");
  // A disabled action ignores trigger(), so the slot is called by name to reach the decoder's
  // error.
  QMetaObject::invokeMethod(&window, "pasteCurve");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text.contains("The given byte array is truncated"), true)
      << answerer.seen()[0].text.toStdString();
  EXPECT_EQ(window.plotCurves().size(), 1);
  // The clipboard outlives this test, and a later window would otherwise find the data there.
  QApplication::clipboard()->clear();
}

TEST(PlotWindow, ARightClickBesideTheCanvasOffersPaste) {
  Host host;
  PlotWindow &window = *host.window;
  window.resize(600, 400);
  window.show();
  std::unique_ptr<CubePlotCurve> fitting(curve("pasted", {{1, 1}}));
  QApplication::clipboard()->setMimeData(fitting->createMimeData());
  const QPoint onToolBar = window.toolBar()->geometry().center();
  // Must exist before the event is sent, because sendEvent does not return until the menu has
  // closed.
  PopupAnswer answer("Paste");
  // The position lies on the tool bar, but the event goes straight to the window, whose own
  // handler opens the menu.
  QMouseEvent press(QEvent::MouseButtonPress, onToolBar, window.mapToGlobal(onToolBar),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(&window, &press));
  EXPECT_EQ(answer.seen, QStringList({"Paste"}));
  ASSERT_EQ(window.plotCurves().size(), 1);
  EXPECT_EQ(window.plotCurves()[0]->title().text(), "pasted");
  QApplication::clipboard()->clear();
}

TEST(PlotWindow, DropsOfferCopyAndMoveAsTheDragAllows) {
  Host host;
  DropTarget &window = *host.window;
  window.show();
  std::unique_ptr<CubePlotCurve> source(curve("dragged", {{1, 1}}));
  Qt::DropAction done;

  {
    PopupAnswer answer("&Cancel");
    std::unique_ptr<QMimeData> data(source->createMimeData());
    // Cancelling leaves the event refused and the window empty. The empty string in the list is
    // the separator before the last entry, and the bold entry marks copying as the default.
    EXPECT_FALSE(drop(window, data.get(), Qt::CopyAction | Qt::MoveAction, &done));
    EXPECT_EQ(answer.seen, QStringList({"&Copy Here", "&Move Here", "", "&Cancel"}));
    EXPECT_EQ(answer.bold, QStringList({"&Copy Here"}));
    EXPECT_TRUE(window.plotCurves().isEmpty());
  }
  {
    PopupAnswer answer("&Move Here");
    std::unique_ptr<QMimeData> data(source->createMimeData());
    EXPECT_TRUE(drop(window, data.get(), Qt::CopyAction | Qt::MoveAction, &done));
    // The chosen action is reported back through the event, since the drag's source needs it to
    // know whether to give up its curve.
    EXPECT_EQ(done, Qt::MoveAction);
    EXPECT_EQ(window.plotCurves().size(), 1);
  }
  // With only one action allowed there is nothing to ask, so no menu opens and no answer is
  // prepared; a menu here would wait for ever.
  for (Qt::DropAction only : {Qt::CopyAction, Qt::MoveAction}) {
    std::unique_ptr<QMimeData> data(source->createMimeData());
    EXPECT_TRUE(drop(window, data.get(), only, &done));
    EXPECT_EQ(done, only);
  }
  EXPECT_EQ(window.plotCurves().size(), 3);
  // The three accepted drops, one moved by choice and two without a question, share a title and
  // are numbered like added curves.
  EXPECT_EQ(window.plotCurves()[2]->title().text(), "dragged (3)");
}

TEST(PlotWindow, SavesPicturesUnderTheirSuffixes) {
  TemporaryFolder folder;
  Host host;
  host.window->add(curve("a", {{1, 2}, {3, 4}}));
  GuiServiceRecorder recorder;
  // Each choice is used by one call of savePlot, in the order given here.
  recorder.choose(folder.filePath("plot")).choose(folder.filePath("plot.PNG"));
  recorder.choose(folder.filePath("plot.jpg"));
  for (int i = 0; i < 3; i++) host.window->savePlot();
  EXPECT_EQ(recorder.choosers()[0].caption, "Choose output file");
  EXPECT_EQ(recorder.choosers()[0].filter, "Images (*.png *.jpg *.tif)");
  EXPECT_EQ(recorder.choosers()[0].parent, &host.parent);
  // A name without a known suffix gets .png added. The check is case-sensitive, so "plot.PNG"
  // becomes "plot.PNG.png", while "plot.jpg" is kept and decides the format.
  EXPECT_FALSE(QImage(folder.filePath("plot.png"), "png").isNull());
  EXPECT_FALSE(QImage(folder.filePath("plot.PNG.png"), "png").isNull());
  EXPECT_FALSE(QImage(folder.filePath("plot.jpg"), "jpg").isNull());

  ModalAnswerer answerer("unsaved");
  answerer.answer("OK");
  // The folder "missing" does not exist, so writing fails and the user is told the full path.
  recorder.choose(folder.filePath("missing/plot.tif"));
  host.window->savePlot();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_EQ(answerer.seen()[0].text, "Unable to save " + folder.filePath("missing/plot.tif"));
}

TEST(PlotWindow, AsksBeforeTheAddedSuffixReplacesAFile) {
  TemporaryFolder folder;
  Host host;
  host.window->add(curve("a", {{1, 2}, {3, 4}}));
  const QString existing = folder.filePath("plot.png");
  struct Case {
    QString answer;
    bool replaced;
  };
  for (const Case &c : {Case{"No", false}, Case{"Yes", true}}) {
    {
      // The inner scope closes the file, so its content is on disk before the window looks at it.
      // Both rounds start from the same old file.
      QFile old(existing);
      ASSERT_TRUE(old.open(QIODevice::WriteOnly));
      old.write("old");
    }
    GuiServiceRecorder recorder;
    // The chosen name is "plot", so the file chooser could not have asked about "plot.png"; the
    // window has to ask itself once it has added the suffix.
    recorder.choose(folder.filePath("plot"));
    ModalAnswerer answerer("replace");
    answerer.answer(c.answer);
    host.window->savePlot();
    ASSERT_EQ(answerer.seen().size(), 1u) << c.answer.toStdString();
    EXPECT_EQ(answerer.seen()[0].text, "plot.png already exists.\nDo you want to replace it?");
    // The text "old" is no picture, so the file loads as PNG only if it was really replaced.
    EXPECT_EQ(!QImage(existing, "png").isNull(), c.replaced) << c.answer.toStdString();
  }
}

TEST(PlotWindowValueTable, MergesXValuesByTheirTextAndSortsThemByValue) {
  struct Case {
    QList<QVector<QPointF>> curves;
    QStringList labels;
    QList<QStringList> cells;
  };
  // Rows are the union of all x values, with N/A where a curve has no point. In the second case 9
  // comes before 10 and 100, which sorting as text would not give. The values 0.30000000000000004
  // and 0.3 print alike and share one row, which shows the first point's 1.0. A Null y becomes
  // N/A.
  const Case cases[] = {
      {{{{1, 10}, {2, 20}, {3, 30}}, {{2, 5}, {3, 6}, {4, 7}}},
       {"1.0", "2.0", "3.0", "4.0"},
       {{"10.0", "20.0", "30.0", "N/A"}, {"N/A", "5.0", "6.0", "7.0"}}},
      {{{{10, 1}, {9, 2}, {100, 3}}}, {"9.0", "10.0", "100.0"}, {{"2.0", "1.0", "3.0"}}},
      {{{{0.30000000000000004, 1}, {0.3, 2}}}, {"0.3"}, {{"1.0"}}},
      {{{{1, Null}, {2, 0.5}}}, {"1.0", "2.0"}, {{"N/A", "0.5"}}},
      // A falling curve is searched from its start for each row.
      {{{{3, 1}, {2, 2}, {1, 3}}}, {"1.0", "2.0", "3.0"}, {{"3.0", "2.0", "1.0"}}},
      // The stop rule as it stands: after 3, a rise to 5 passes row 4 and ends the search,
      // so the point at 4 behind it is not found.
      {{{{1, 1}, {3, 3}, {5, 5}, {4, 4}}}, {"1.0", "3.0", "4.0", "5.0"}, {{"1.0", "3.0", "N/A", "5.0"}}},
      {{}, {}, {}}};
  for (const Case &c : cases) {
    // The table is built from bare pointers, so this list keeps the curves alive until it has been
    // compared.
    QList<std::shared_ptr<PlotCurve>> owned;
    QList<const PlotCurve *> curves;
    for (const QVector<QPointF> &points : c.curves) {
      auto made = std::make_shared<PlotCurve>(PlotCurve::Band, PlotCurve::PixelValue);
      made->setData(new QwtPointSeriesData(points));
      owned.append(made);
      curves.append(made.get());
    }
    const PlotWindow::ValueTable table = PlotWindow::valueTable(curves);
    EXPECT_EQ(table.labels, c.labels);
    EXPECT_EQ(table.cells, c.cells);
  }
  EXPECT_TRUE(PlotWindow::numericStringLessThan("9", "10"));
  // Text that is no number is never less than, nor greater than, a number, whichever side it is
  // on.
  EXPECT_FALSE(PlotWindow::numericStringLessThan("x", "10"));
  EXPECT_FALSE(PlotWindow::numericStringLessThan("10", "x"));
}

TEST(PlotWindowValueTable, TheTableWindowShowsTheCurvesAndFollowsThem) {
  Host host;
  PlotWindow &window = *host.window;
  window.showTable();
  // With no curves there is nothing to list, and no table window is made.
  EXPECT_EQ(window.tableWindow(), nullptr);

  window.add(curve("Average", {{1, 10}, {2, 20}}));
  window.add(curve("Ratio: a/b", {{2, 0.5}, {3, 0.25}}));
  window.showTable();
  TableMainWindow *table = window.tableWindow();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->windowTitle(), "Plot Table");
  EXPECT_EQ(table->parentWidget(), &host.parent);
  QTableWidget *cells = table->table();
  // One column for the x values and one for each curve.
  ASSERT_EQ(cells->columnCount(), 3);
  EXPECT_EQ(cells->horizontalHeaderItem(0)->text(), "Band");
  EXPECT_EQ(cells->horizontalHeaderItem(1)->text(), "Average");
  // The colon in a curve's title is replaced by a hyphen in the heading, while the slash is kept.
  EXPECT_EQ(cells->horizontalHeaderItem(2)->text(), "Ratio- a/b");
  ASSERT_EQ(cells->rowCount(), 3);
  // The third row is x = 3, where only the second curve has a point.
  EXPECT_EQ(cells->item(2, 1)->text(), "N/A");
  EXPECT_EQ(cells->item(2, 2)->text(), "0.25");
  GuiScreenshot::save(table, "plot-table");

  // Hidden, it still follows the plot.
  table->hide();
  window.add(curve("Third", {{7, 1}}));
  // The new x = 7 adds a fourth row and the new curve a fourth column, already before events run.
  EXPECT_EQ(cells->rowCount(), 4);
  EXPECT_EQ(cells->columnCount(), 4);
  window.clearPlot();
  // The clear follows the add in the same pass, so its rebuild is looked for only after the event
  // loop has turned. The x column is then the only one left.
  QCoreApplication::processEvents();
  EXPECT_EQ(cells->columnCount(), 1);
  EXPECT_EQ(cells->rowCount(), 0);
}

TEST(PlotWindow, AWindowOfTwoCurvesOnWhiteWithItsGrid) {
  Host host;
  PlotWindow &window = *host.window;
  CubePlotCurve *red = curve("Average - m01+3", {{1, 10}, {2, 40}, {3, 20}, {4, 35}});
  red->setColor(Qt::red);
  red->setPen(QPen(Qt::red, 3));
  red->setMarkerSymbol(QwtSymbol(QwtSymbol::Ellipse, QBrush(Qt::red), QPen(), QSize(7, 7)));
  CubePlotCurve *blue = curve("Minimum - m01+3", {{1, 5}, {2, 15}, {3, 10}, {4, 12}});
  blue->setColor(Qt::blue);
  blue->setPen(QPen(Qt::blue, 3));
  window.add(red);
  window.add(blue);
  window.switchBackground();
  window.showHideGrid();
  window.resize(700, 450);
  window.show();
  const QImage picture = GuiScreenshot::save(&window, "two-curves");
  // Only the canvas is counted, so the legend and the axes add no pixels to the totals.
  const QImage canvas = window.plot()->canvas()->grab().toImage();
  int white = 0, redPixels = 0, bluePixels = 0;
  for (int y = 0; y < canvas.height(); y++) {
    for (int x = 0; x < canvas.width(); x++) {
      // Only exact colours count; blended pixels at a line's edge are left out, which is why the
      // limits below are loose and the pens are 3 wide.
      const QColor pixel = canvas.pixelColor(x, y);
      if (pixel == QColor(Qt::white)) white++;
      if (pixel == QColor(Qt::red)) redPixels++;
      if (pixel == QColor(Qt::blue)) bluePixels++;
    }
  }
  EXPECT_GT(white, canvas.width() * canvas.height() / 2);
  EXPECT_GT(redPixels, 100);
  EXPECT_GT(bluePixels, 100);
  EXPECT_FALSE(picture.isNull());
}
