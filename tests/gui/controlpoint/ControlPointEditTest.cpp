/*
 * Drives a ControlPointEdit as a user would, through its buttons, dials, check boxes and
 * viewports, and reads the outcome back from labels, chips, palettes and timers. Widgets are
 * looked up by tool tip or text, with an index to tell the left side (0) from the right (1), so
 * the wording is part of what is tested. Most tests load a left and a right measure over generated
 * cubes, act on one widget and compare both sides. Cubes and measures are passed by pointer, so
 * changing a measure and loading it again is how a test moves its starting point. Calls that open
 * a modal box need a ModalAnswerer set up beforehand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDial>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLCDNumber>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "Chip.h"
#include "ChipViewport.h"
#include "ControlMeasure.h"
#include "ControlPointEdit.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "MeasuringCubes.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "TemporaryFolder.h"
#include "UniversalGroundMap.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! The widget of that class whose tool tip or text is key, the index-th of them.
  QWidget *widgetOf(QWidget *root, const char *className, const QString &key, int index = 0) {
    // Counts the matches passed so far, not the widgets visited, so index is zero-based among
    // widgets that fit both class and key.
    int seen = 0;
    // The search is recursive and takes in hidden widgets, which matters because the host is never
    // shown. Where both sides have the same widget, the tests rely on the left one being found
    // first.
    for (QWidget *w : root->findChildren<QWidget *>()) {
      if (!w->inherits(className)) continue;
      // A class without a text property yields an empty string here, so the same lookup serves
      // buttons, labels and widgets such as QDial that can be known by their tool tip alone.
      if (w->toolTip() != key && w->property("text").toString() != key) continue;
      // The count goes up after the comparison: with index 1 the first match compares 0 and is
      // passed over, and the second compares 1 and is returned.
      if (seen++ == index) return w;
    }
    return nullptr;
  }

  // Takes the class name from the type, so callers cannot ask for one class and cast to another.
  // Subclasses match too, and a null result passes through the cast unchanged.
  template <typename W> W *find(QWidget *root, const QString &key, int index = 0) {
    return qobject_cast<W *>(widgetOf(root, W::staticMetaObject.className(), key, index));
  }

  int countOf(QWidget *root, const char *className, const QString &key) {
    // Doubles as the index to ask for next. With two matches, indexes 0 and 1 succeed and index 2
    // gives null, leaving n at 2. Each step searches the tree afresh.
    int n = 0;
    while (widgetOf(root, className, key, n)) n++;
    return n;
  }

  // The button's label depends on whether the left measure may move, so both wordings are tried.
  // The editor must have one of them, as the result is used without a check.
  QColor saveTextColour(ControlPointEdit *editor, QPalette::ColorGroup group = QPalette::Active) {
    QPushButton *save = find<QPushButton>(editor, "Save Measures");
    if (!save) save = find<QPushButton>(editor, "Save Measure");
    return save->palette().color(group, QPalette::ButtonText);
  }

  /**
   * Editors in a hidden host widget (the parent of their boxes) over maps
   * of one area at 20 and 40 pixels per degree, a map of another area, and
   * two FRAMER images a second apart.
   */
  class ControlPointEditTest : public ::testing::Test {
    protected:
      // Runs once, ahead of the first test of this suite, so the plugins are there before a
      // fixture opens its cubes.
      static void SetUpTestSuite() {
        installMeasuringPlugins();
      }

      // Both maps cover one area, fine at twice the resolution, so the right coordinate is double
      // the left one and the two measures start on nearly the same ground. The differing scales
      // are what lets the tests tell a matched right chip from an unmatched one.
      ControlPointEditTest() : host(new QWidget) {
        coarse.open(mapCube(folder.filePath("coarse.cub"), 20), "r");
        fine.open(mapCube(folder.filePath("fine.cub"), 40), "r");
        left.SetCubeSerialNumber("coarse");
        left.SetCoordinate(100, 100);
        right.SetCubeSerialNumber("fine");
        right.SetCoordinate(200, 200);
      }

      // Returns a bare pointer. A test may delete the editor itself, as the grid test does;
      // otherwise it is left to the host widget.
      ControlPointEdit *editor(bool allowLeft, bool geometry) {
        return new ControlPointEdit(nullptr, host.get(), allowLeft, geometry);
      }

      // The viewports are found by object name, so these two names must stay in step with the
      // editor.
      ChipViewport *view(ControlPointEdit *editor, bool leftSide) {
        return editor->findChild<ChipViewport *>(leftSide ? "leftViewport" : "rightViewport");
      }

      //! Whether the right chip shows what the left one shows, near the tack, to 1 %.
      bool chipsAgree(ControlPointEdit *editor) {
        // Reads five points on a diagonal through the chip centre (151, 151): d = -50 reads (101,
        // 201) and d = 50 reads (201, 101). A shift, a turn or a change of scale is therefore
        // likely to show in at least one of them.
        const Chip *l = view(editor, true)->chip();
        const Chip *r = view(editor, false)->chip();
        for (int d : {-50, -20, 0, 20, 50}) {
          const double a = l->GetValue(151 + d, 151 - d), b = r->GetValue(151 + d, 151 - d);
          // Written as a negated "within tolerance" so that a NaN on either side counts as a
          // mismatch; a plain "greater than" test would let it pass. The tolerance is relative to
          // the left value.
          if (!(std::fabs(a - b) <= 1e-2 * std::fabs(a))) return false;
        }
        return true;
      }

      //! The right chip's step: right cube pixels per chip pixel.
      double rightStep(ControlPointEdit *editor) {
        // Maps two neighbouring chip positions to cube coordinates and takes the distance between
        // them, so the result holds for a rotated or geomed chip as well. It leaves the chip
        // positioned at (2, 1).
        Chip *chip = view(editor, false)->chip();
        chip->SetChipPosition(1, 1);
        const double sample = chip->CubeSample(), line = chip->CubeLine();
        chip->SetChipPosition(2, 1);
        return std::hypot(chip->CubeSample() - sample, chip->CubeLine() - line);
      }

      TemporaryFolder folder;
      std::unique_ptr<QWidget> host;
      Cube coarse, fine;
      ControlMeasure left, right;
  };
}


// Builds an editor for all four flag pairs and checks which widgets exist and where they sit.
// Geometry adds a latitude/longitude row, the Find button and the Geom choice, and drops Link
// Zoom; allowLeft adds the left pans and changes the Save label.
TEST_F(ControlPointEditTest, EachFlagPairBuildsItsOwnGrid) {
  struct Flags {
    bool allowLeft;
    bool geometry;
  };
  for (Flags flags : {Flags{false, false}, Flags{false, true}, Flags{true, false}, Flags{true, true}}) {
    // Names the flag pair in any failure message, since the same checks run four times.
    SCOPED_TRACE(QString("allowLeft %1, geometry %2").arg(flags.allowLeft).arg(flags.geometry).toStdString());
    ControlPointEdit *e = editor(flags.allowLeft, flags.geometry);
    QGridLayout *grid = qobject_cast<QGridLayout *>(e->layout());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->sizeConstraint(), QLayout::SetFixedSize);
    // Gives the cell as (column, row). A widget that is null or not in this grid leaves the
    // starting values, so it reports (-1, -1), which equals no expected cell.
    auto cell = [grid](QWidget *w) {
      int row = -1, column = -1, rows = 0, columns = 0;
      if (w) grid->getItemPosition(grid->indexOf(w), &row, &column, &rows, &columns);
      return QPoint(column, row);
    };
    // The registration result sits below the position labels: row 5 when the latitude/longitude
    // labels take row 4, otherwise row 4. The button rows follow at r + 1.
    const int r = flags.geometry ? 5 : 4;

    EXPECT_EQ(cell(view(e, true)), QPoint(0, 2));
    EXPECT_EQ(cell(view(e, false)), QPoint(1, 2));
    // An odd side gives the chip a true middle pixel, 151, which the position arithmetic in the
    // other tests counts from.
    EXPECT_EQ(view(e, true)->size(), QSize(301, 301));
    EXPECT_EQ(view(e, true)->isEnabled(), flags.allowLeft);
    EXPECT_TRUE(view(e, false)->isEnabled());
    QLabel *sampLine = find<QLabel>(e, "Sample/Line under the crosshair", 1);
    EXPECT_EQ(cell(find<QLabel>(e, "Sample/Line under the crosshair")), QPoint(0, 3));
    EXPECT_EQ(cell(sampLine), QPoint(1, 3));
    EXPECT_EQ(countOf(e, "QLabel", "Latitude/Longitude under the crosshair"), flags.geometry ? 2 : 0);
    if (flags.geometry) {
      EXPECT_EQ(cell(find<QLabel>(e, "Latitude/Longitude under the crosshair", 1)), QPoint(1, 4));
    }
    // The label is one part of a box, so its parent is what the grid holds. The Blink and Register
    // buttons are handled the same way below.
    QWidget *result = find<QLabel>(e, "Measure Sample/Line before sub-pixel registration")->parentWidget();
    EXPECT_EQ(cell(result), QPoint(1, r));
    EXPECT_TRUE(result->isHidden());
    EXPECT_EQ(cell(find<QToolButton>(e, "Blink Stop")->parentWidget()), QPoint(0, r + 1));
    EXPECT_EQ(cell(find<QPushButton>(e, "Register")->parentWidget()), QPoint(1, r + 1));
    EXPECT_EQ(find<QPushButton>(e, "Find") != nullptr, flags.geometry);

    // The left bar has its pans only where the left measure may move.
    EXPECT_EQ(countOf(e, "QToolButton", "Move up 1 screen pixel"), flags.allowLeft ? 2 : 1);
    EXPECT_EQ(countOf(e, "QToolButton", "Zoom In 2x"), 2);
    EXPECT_NE(find<QPushButton>(e, flags.allowLeft ? "Save Measures" : "Save Measure"), nullptr);

    // The option column, top to bottom.
    QWidget *column = find<QRadioButton>(e, "Rotate")->parentWidget();
    EXPECT_EQ(cell(column), QPoint(2, 2));
    // Lists the column as strings so that one comparison covers both presence and order. Spacers
    // and nested layouts have no widget and are skipped; a widget without text is listed by its
    // class name.
    QStringList items;
    for (int i = 0; i < column->layout()->count(); i++) {
      QWidget *w = column->layout()->itemAt(i)->widget();
      if (!w) continue;
      const QString text = w->property("text").toString();
      items << (text.isEmpty() ? QString(w->metaObject()->className()) : text);
    }
    // With geometry the list starts "No geom/rotate", "Geom", "Rotate"; without it, "Link Zoom",
    // "No rotate", "Rotate". The rest is common to both.
    QStringList expected;
    if (!flags.geometry) expected << "Link Zoom";
    expected << (flags.geometry ? "No geom/rotate" : "No rotate");
    if (flags.geometry) expected << "Geom";
    expected << "Rotate" << "QDial" << "QLCDNumber" << "Show control points" << "Show crosshair"
             << "Circle" << "QScrollBar";
    EXPECT_EQ(items, expected);
    EXPECT_TRUE(find<QRadioButton>(e, flags.geometry ? "No geom/rotate" : "No rotate")->isChecked());
    EXPECT_FALSE(find<QDial>(e, "Rotate right measure")->isEnabled());
    EXPECT_TRUE(find<QScrollBar>(e, "Adjust circle size")->isHidden());
    EXPECT_FALSE(find<QScrollBar>(e, "Adjust circle size")->isEnabled());
    EXPECT_EQ(find<QScrollBar>(e, "Adjust circle size")->value(), 20);
    delete e;
  }
}


// Compares user-visible wording character for character, including its spelling and doubled
// spaces, so any edit to a text in the editor has to be made here too.
TEST_F(ControlPointEditTest, EveryTextStandsAsItWas) {
  // Both flags are on so that both pan bars and the geometry widgets exist and can be looked up.
  ControlPointEdit *e = editor(true, true);
  struct Text {
    const char *className;
    const char *key;
    int index;
    const char *whatsThis;
    const char *statusTip;
  };
  // The key is matched against the tool tip or the text, and index picks the left (0) or right (1)
  // copy. An empty status tip is an expectation as well: among these rows just the left up and
  // down pans carry one.
  const Text texts[] = {
      {"QToolButton", "Zoom In 2x", 0, "Zoom In 2x on left measure.", ""},
      {"QToolButton", "Zoom Out 2x", 0, "Zoom Out 2x on left measure.", ""},
      {"QToolButton", "Zoom 1:1", 0, "Show left measure at full resolution.", ""},
      {"QToolButton", "Move up 1 screen pixel", 0, "Move the left measure up 1 screen pixel.",
       "Move up 1 screen pixel"},
      {"QToolButton", "Move down 1 screen pixel", 0,
       "Move the left measure down 1 screen pixel.", "Move down 1 screen pixel"},
      {"QToolButton", "Move left 1 screen pixel", 0,
       "Move the left measure to the left by 1 screenpixel.", ""},
      {"QToolButton", "Move right 1 screen pixel", 0,
       "Move the left measure to the right by 1screen pixel.", ""},
      {"QToolButton", "Zoom In 2x", 1, "Zoom In 2x on right measure.", ""},
      {"QToolButton", "Zoom Out 2x", 1, "Zoom Out 2x on right measure.", ""},
      {"QToolButton", "Zoom 1:1", 1, "Show right measure at full resolution.", ""},
      {"QToolButton", "Move up 1 screen pixel", 1, "Move the right measure up 1 screen pixel.", ""},
      {"QToolButton", "Move down 1 screen pixel", 1,
       "Move the right measure down 1 screen pixel.", ""},
      {"QToolButton", "Move left 1 screen pixel", 1,
       "Move the right measure to the left by 1 screenpixel.", ""},
      {"QToolButton", "Move right 1 screen pixel", 1,
       "Move the right measure to the right by 1screen pixel.", ""},
      {"QToolButton", "Blink Stop", 0, "<b>Function:</b> Stop automatic timed blinking", ""},
      {"QToolButton", "Blink Start", 0,
       "<b>Function:</b> Start automatic timed blinking.  Cycles            through linked "
       "viewports at variable rate",
       ""},
      {"QCheckBox", "lock stretch", 0,
       "If checked then a new stretch will NOT be calculated for each pan or zoom change.  "
       "Note that stretch changes made using the stretch tool will ALWAYS take effect, "
       "regardless of the state of this checkbox.",
       ""},
      {"QRadioButton", "Reset right measure to it's native geometry.", 0,
       "Reset right measure to it's native geometry.  If measure was rotated, set rotation "
       "back to 0.  If measure was geomed to match the left measure, reset the geometry back "
       "to it's native state.",
       ""},
      {"QRadioButton", "Geom right measure to match geometry of left measure.", 0,
       "Using an affine transform, geom the right measure to match the geometry of the left "
       "measure.",
       ""},
      {"QDial", "Rotate right measure", 0, "Rotate the right measure by degrees.", ""},
      {"QLCDNumber", "Rotate right measure", 0,
       "Rotate the right measure by given number of degrees.", ""},
      {"QCheckBox", "Draw control point crosshairs", 0,
       "This will toggle whether crosshairs are drawn for the control points located within "
       "the measure''s view.  For areas of dense measurements, turning this off will allow "
       "easier viewing of features.",
       ""},
      {"QCheckBox", "Show the red crosshair across measure view", 0,
       "This will toggle whether the crosshair across the measure view will be shown", ""},
      {"QCheckBox", "Draw circle", 0,
       "Draw circle on measure view.  This can aid in centering a crater under the crosshair.",
       ""},
      {"QScrollBar", "Adjust circle size", 0, "This allows the cirle size to be adjusted.", ""},
      {"QLabel", "Measure Sample/Line before sub-pixel registration", 0,
       "Original Sample/Line of the right measure before the sub-pixel registration.  If you "
       "select the \"Undo\" button, the measure will revert back to this Sample/Line.",
       ""},
      {"QLabel", "Goodness of Fit result from sub-pixel registration.", 0,
       "Resulting Goodness of Fit from sub-pixel registration.", ""},
      {"QDoubleSpinBox", "Blink Time Delay", 0,
       "<b>Function:</b> Change automatic blink rate between 0.1 and 5 seconds", ""},
      {"QPushButton", "Move right measure to same Latitude/Longitude as left. "
                      "<strong>Shortcut: F</strong>",
       0,
       "Find the Latitude/Longitude under the crosshair in the left measure and move the right "
       "measure to the same latitude/longitude.",
       ""},
      {"QPushButton", "Sub-pixel register the right measure to the left. <strong>Shortcut: R</strong>",
       0,
       "Sub-pixel register the right measure to the left and move the result under the "
       "crosshair.  After viewing the results, the option exists to move the measure back to "
       "the original position by selecting <strong>\"Undo Registration\"</strong>.",
       ""},
  };
  for (const Text &t : texts) {
    SCOPED_TRACE(std::string(t.key) + " " + std::to_string(t.index));
    // The class is known here only as a string from the table, so the untyped lookup is used
    // instead of find.
    QWidget *w = widgetOf(e, t.className, t.key, t.index);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->whatsThis(), t.whatsThis);
    EXPECT_EQ(w->statusTip(), t.statusTip);
  }
  // The stretch lock exists once per side, while Link Zoom must be absent from an editor with
  // geometry.
  EXPECT_EQ(countOf(e, "QCheckBox", "lock stretch"), 2);
  EXPECT_EQ(find<QCheckBox>(e, "Link Zoom"), nullptr);

  struct Button {
    const char *text;
    const char *toolTip;
    QKeySequence shortcut;
  };
  const Button buttons[] = {
      {"Find",
       "Move right measure to same Latitude/Longitude as left. <strong>Shortcut: F</strong>",
       QKeySequence(Qt::Key_F)},
      {"Register",
       "Sub-pixel register the right measure to the left. <strong>Shortcut: R</strong>",
       QKeySequence(Qt::Key_R)},
      {"Save Measures",
       "Save the both the left and right measure to the edit control point (control point "
       "currently being edited). <strong>Shortcut: M</strong>.  <strong>Note: The edit control "
       "point will not be saved to the network until you select <strong>\"Save "
       "Point\"</strong>",
       QKeySequence(Qt::Key_M)},
  };
  for (const Button &b : buttons) {
    QPushButton *button = find<QPushButton>(e, b.text);
    ASSERT_TRUE(button) << b.text;
    EXPECT_EQ(button->toolTip(), b.toolTip);
    EXPECT_EQ(button->shortcut(), b.shortcut);
  }

  // Every tool button has its picture: 27 x 27, the blink buttons 22 x 22.
  for (QToolButton *button : e->findChildren<QToolButton *>()) {
    EXPECT_FALSE(button->icon().isNull()) << button->toolTip().toStdString();
    const bool blink = button->toolTip().startsWith("Blink");
    EXPECT_EQ(button->iconSize(), blink ? QSize(22, 22) : QSize(27, 27));
  }

  // Relabelling the Save button says it in its own words.
  e->allowLeftMouse(false);
  // The lookup compares whole texts, so it succeeds only if the label has lost its final "s". The
  // pointer is kept to show below that the same button is relabelled back.
  QPushButton *save = find<QPushButton>(e, "Save Measure");
  ASSERT_TRUE(save);
  EXPECT_EQ(save->toolTip(),
            "Save the right measure to the edit control point (control point currently being "
            "edited).  <strong>Note: The edit control point will not be saved to the network "
            "until you select <strong>\"Save Point\"</strong>");
  e->allowLeftMouse(true);
  EXPECT_EQ(save->text(), "Save Measures");
  EXPECT_EQ(save->toolTip(),
            "Save the both the left and right measure to the edit control point (control point "
            "currently being edited).  <strong>Note: The edit control point will not be saved "
            "to the network until you select <strong>\"Save Point\"</strong>");

  // Without geometry or a movable left side, the Save tool tip speaks of the right measure alone
  // and the reset button's help leaves out the sentence about geoming.
  ControlPointEdit *plain = editor(false, false);
  EXPECT_EQ(find<QPushButton>(plain, "Save Measure")->toolTip(),
            "Save the right measure to the edit control point (control point currently being "
            "edited). <strong>Shortcut: M</strong>.  <strong>Note: The edit control point will "
            "not be saved to the network until you select <strong>\"Save Point\"</strong>");
  EXPECT_EQ(find<QRadioButton>(plain, "No rotate")->whatsThis(),
            "Reset right measure to it's native geometry.  If measure was rotated, set rotation "
            "back to 0.");
  QCheckBox *link = find<QCheckBox>(plain, "Link Zoom");
  ASSERT_TRUE(link);
  EXPECT_EQ(link->toolTip(), "Link zooming between the left and right views.");
  EXPECT_EQ(link->whatsThis(), "When zooming in the left view, the right view will be set to "
                               "the same zoom factor as the left view.");
  EXPECT_FALSE(link->isChecked());
}


// Red Save text marks a move that has not been saved. Moves by click, pan button or key set it,
// zooming does not, and loading a measure or saving clears it.
TEST_F(ControlPointEditTest, MovesTurnTheSaveTextRedAndLoadsAndSavesTurnItBack) {
  ControlPointEdit *e = editor(true, false);
  QSignalSpy saved(e, &ControlPointEdit::measureSaved);
  e->setLeftMeasure(&left, &coarse, "P1");
  e->setRightMeasure(&right, &fine, "P1");
  const QColor normal = saveTextColour(e);
  EXPECT_NE(normal, QColor(Qt::red));

  EXPECT_EQ(find<QLabel>(e, "Sample/Line under the crosshair", 1)->text(),
            "Sample: 200    Line:  200");
  // Zooming in halves the cube pixels per chip pixel, from 1 to 0.5. The measure stays where it
  // was, so the text must keep its normal colour.
  find<QToolButton>(e, "Zoom In 2x", 1)->click();
  EXPECT_EQ(view(e, false)->zoomFactor(), 0.5);
  EXPECT_EQ(saveTextColour(e), normal);

  // The click is 9 chip pixels right of the tack and 11 above it. At 0.5 cube pixels each that
  // gives 200 + 4.5 = 204.5 and 200 - 5.5 = 194.5.
  QTest::mouseClick(view(e, false), Qt::LeftButton, Qt::NoModifier, QPoint(160, 140));
  // The palette keeps a separate colour per group, so the mark has to be set in all three to show
  // when the window is inactive or the button disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    EXPECT_EQ(saveTextColour(e, group), QColor(Qt::red));
  }
  // Chip position (160, 140) at half a cube pixel per chip pixel from the tack (151, 151).
  EXPECT_EQ(find<QLabel>(e, "Sample/Line under the crosshair", 1)->text(),
            "Sample: 204.5    Line:  194.5");
  GuiScreenshot::save(e, "moved");

  // Loading the same measure again drops the unsaved move, and with it the red text.
  e->setRightMeasure(&right, &fine, "P1");
  EXPECT_EQ(saveTextColour(e), normal);
  // The left view is still at zoom 1, so one screen pixel down is one line: 100 becomes 101.
  find<QToolButton>(e, "Move down 1 screen pixel", 0)->click();
  EXPECT_EQ(saveTextColour(e), QColor(Qt::red));
  EXPECT_EQ(find<QLabel>(e, "Sample/Line under the crosshair", 0)->text(),
            "Sample: 100    Line:  101");
  find<QPushButton>(e, "Save Measures")->click();
  EXPECT_EQ(saveTextColour(e), normal);
  EXPECT_EQ(saved.count(), 1);
  // The save writes into the caller's own measure object, which is why the fixture's member shows
  // the new line.
  EXPECT_EQ(left.GetLine(), 101.0);

  // Keys on the right viewport move it as clicks do.
  QTest::keyClick(view(e, false), Qt::Key_Left);
  EXPECT_EQ(saveTextColour(e), QColor(Qt::red));
  // The right view was zoomed to 0.5 before its measure was reloaded, so two labels reading 1 show
  // that a load also resets the zoom.
  EXPECT_EQ(countOf(e, "QLabel", "Zoom Factor: 1"), 2);
}


// Follows the right chip through its three modes: geomed to the left chip, rotated by the dial,
// and native. The order matters, as each stage starts from the state the one before it left.
TEST_F(ControlPointEditTest, GeomRotateAndNoGeomSwitchTheRightChip) {
  ControlPointEdit *e = editor(false, true);
  QRadioButton *geom = find<QRadioButton>(e, "Geom");
  QRadioButton *rotate = find<QRadioButton>(e, "Rotate");
  QRadioButton *noGeom = find<QRadioButton>(e, "No geom/rotate");
  QDial *dial = find<QDial>(e, "Rotate right measure");
  // Fetched now and kept, because Geom replaces this button's tool tip and a later lookup by "Zoom
  // In 2x" would no longer find the right one.
  QToolButton *zoomIn = find<QToolButton>(e, "Zoom In 2x", 1);
  ChipViewport *rightView = view(e, false);

  // Before both measures are there, Geom does nothing.
  geom->click();
  EXPECT_TRUE(zoomIn->isEnabled());
  EXPECT_FALSE(rightView->geomMode());

  e->setLeftMeasure(&left, &coarse, "P1");
  e->setRightMeasure(&right, &fine, "P1");
  // The scales differ by two, so the chips must disagree first; otherwise the agreement after Geom
  // would prove nothing.
  EXPECT_FALSE(chipsAgree(e));
  geom->click();
  EXPECT_TRUE(rightView->geomMode());
  EXPECT_TRUE(chipsAgree(e));
  // All three right zoom buttons take the same tool tip while Geom is on, so they can be counted
  // by it.
  EXPECT_EQ(countOf(e, "QToolButton", "Zoom functions disabled when Geom is set"), 3);
  EXPECT_FALSE(zoomIn->isEnabled());
  EXPECT_EQ(zoomIn->toolTip(), "Zoom functions disabled when Geom is set");
  EXPECT_EQ(zoomIn->whatsThis(), "Zoom functions disabled when Geom is set");
  EXPECT_FALSE(dial->isEnabled());
  // Null means that no busy cursor is left behind once the match is done.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  // Zooming the left view, or reloading the left measure of the same point,
  // matches again: the right chip takes the left one's scale (2 fine pixels
  // per coarse one) and keeps its own centre.
  EXPECT_NEAR(rightStep(e), 2.0, 1e-6);
  // Zooming out doubles the left step to 2 coarse pixels per chip pixel. At 2 fine pixels per
  // coarse one, the matched right step becomes 4.
  find<QToolButton>(e, "Zoom Out 2x", 0)->click();
  EXPECT_EQ(view(e, true)->zoomFactor(), 2.0);
  EXPECT_NEAR(rightStep(e), 4.0, 1e-6);
  // The reload resets the left zoom to 1, so the right step falls back from 4 to 2. The tack stays
  // at 200 even though the left measure has moved to another position.
  left.SetCoordinate(90, 95);
  e->setLeftMeasure(&left, &coarse, "P1");
  EXPECT_NEAR(rightStep(e), 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(rightView->tackSample(), 200.0);
  find<QToolButton>(e, "Zoom Out 2x", 0)->click();
  // A left measure of another point does not trigger a new match: the step stays at 4, where a
  // match to the reset left view would have given 2.
  e->setLeftMeasure(&left, &coarse, "P2");
  EXPECT_NEAR(rightStep(e), 4.0, 1e-6);

  // Rotate: the zooms come back under their short names and the dial turns the chip.
  rotate->click();
  EXPECT_FALSE(rightView->geomMode());
  EXPECT_TRUE(zoomIn->isEnabled());
  EXPECT_EQ(zoomIn->toolTip(), "Zoom In");
  EXPECT_EQ(zoomIn->whatsThis(), "Zoom in 2X");
  EXPECT_EQ(find<QToolButton>(e, "Zoom Out", 0)->whatsThis(), "Zoom out 2X");
  EXPECT_TRUE(dial->isEnabled());
  dial->setValue(30);
  // The chip's angle has the opposite sign to the dial, while the number display shows the dial's
  // own value.
  EXPECT_EQ(rightView->rotation(), -30);
  EXPECT_EQ(find<QLCDNumber>(e, "Rotate right measure")->intValue(), 30);
  // A new right measure shows unrotated, whatever the dial reads.
  e->setRightMeasure(&right, &fine, "P2");
  EXPECT_EQ(rightView->rotation(), 0);
  EXPECT_EQ(dial->value(), 30);
  noGeom->click();
  EXPECT_EQ(dial->value(), 0);
  EXPECT_FALSE(dial->isEnabled());

  // A right measure that cannot be matched (a FRAMER image sees other
  // ground): the box, and No geom with a plain chip.
  FramerCube framer(folder.path());
  Cube elsewhere;
  elsewhere.open(framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1}), "r");
  // Puts the measure in the middle of the 64 x 64 image that is loaded next.
  right.SetCoordinate(32, 32);
  geom->click();
  // Geom has to be on at this point, because it is the load of the next right measure that
  // attempts the match and fails.
  ASSERT_TRUE(rightView->geomMode());
  ModalAnswerer answerer("geom-failed");
  // The answer is queued before the load, since the error box is modal and the call would
  // otherwise wait for a user.
  answerer.answer("OK");
  e->setRightMeasure(&right, &elsewhere, "P2");
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  // Only the start of the message is compared, so further lines may follow it.
  EXPECT_TRUE(withoutFileLines(answerer.seen()[0].text)
                  .startsWith("**USER ERROR** Geom failed.\n**USER ERROR** Cannot find enough "
                              "points to perform Affine transformation."))
      << answerer.seen()[0].text.toStdString();
  EXPECT_TRUE(noGeom->isChecked());
  EXPECT_FALSE(geom->isChecked());
  EXPECT_FALSE(rightView->geomMode());
  // The zooms stay off until No geom or Rotate is clicked.
  EXPECT_FALSE(zoomIn->isEnabled());
  // The view reloads plainly afterwards: a pan asks nothing.
  find<QToolButton>(e, "Move up 1 screen pixel")->click();
  EXPECT_EQ(answerer.seen().size(), 1u);
  EXPECT_DOUBLE_EQ(rightView->tackLine(), 31.0);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}


// A geomed right chip depends on the left cube as well as its own. When a new left cube is
// refused, that tie has to be cut, or a later pan would reach for a cube that is gone.
TEST_F(ControlPointEditTest, ALeftCubeThatCannotBeShownEndsTheMatchOfTheRightChip) {
  ControlPointEdit *e = editor(false, true);
  // Held by pointer so that the test can destroy the cube partway through, while the editor stays
  // alive.
  std::unique_ptr<Cube> oldLeft(new Cube);
  oldLeft->open(coarse.fileName(), "r");
  e->setLeftMeasure(&left, oldLeft.get(), "P1");
  e->setRightMeasure(&right, &fine, "P1");
  find<QRadioButton>(e, "Geom")->click();
  ASSERT_TRUE(view(e, false)->geomMode());

  // The owner closes the old cube as it hands the new one in.
  oldLeft.reset();
  Cube plain;
  plain.open(writeCube(folder.filePath("plain.cub"), 50, 50, [](int, int) { return 1.0; }), "r");
  ControlMeasure onPlain;
  onPlain.SetCoordinate(10, 10);
  // The constant cube carries no geometry, which an editor built with geometry refuses by
  // throwing. The checks below show that the right side is put back to native despite the
  // exception.
  EXPECT_THROW(e->setLeftMeasure(&onPlain, &plain, "P1"), IException);
  EXPECT_FALSE(view(e, false)->geomMode());
  EXPECT_TRUE(find<QRadioButton>(e, "No geom/rotate")->isChecked());
  // The right view reloads from its own cube only.
  find<QToolButton>(e, "Move up 1 screen pixel")->click();
  EXPECT_DOUBLE_EQ(view(e, false)->tackLine(), 199.0);
}


// The link works in one direction: left zooms carry over to the right view, while right zooms
// leave the left one alone.
TEST_F(ControlPointEditTest, LinkedZoomFollowsTheLeftViewOnly) {
  ControlPointEdit *e = editor(true, false);
  QCheckBox *link = find<QCheckBox>(e, "Link Zoom");
  // Linking before there is anything to zoom is no error.
  link->setChecked(true);
  link->setChecked(false);
  e->setLeftMeasure(&left, &coarse, "P1");
  e->setRightMeasure(&right, &fine, "P1");
  find<QToolButton>(e, "Zoom In 2x", 0)->click();
  // Not linked yet, so the left view is at 0.5 and the right one stays at 1.
  EXPECT_EQ(view(e, false)->zoomFactor(), 1.0);
  link->setChecked(true);
  // Ticking the box applies the left factor at once, without waiting for the next zoom.
  EXPECT_EQ(view(e, false)->zoomFactor(), 0.5);
  find<QToolButton>(e, "Zoom In 2x", 0)->click();
  EXPECT_EQ(view(e, false)->zoomFactor(), 0.25);
  // Index 1 is the right view's button: that view goes from 0.25 to 0.5, and the left must stay at
  // 0.25 although the link is on.
  find<QToolButton>(e, "Zoom Out 2x", 1)->click();
  EXPECT_EQ(view(e, false)->zoomFactor(), 0.5);
  EXPECT_EQ(view(e, true)->zoomFactor(), 0.25);
}


// Covers the life of the blink timer, which start creates and stop halts, and the pictures that
// the left viewport paints on successive ticks.
TEST_F(ControlPointEditTest, BlinkingShowsTheRightPictureInTheLeftViewportInTurn) {
  ControlPointEdit *e = editor(false, false);
  QToolButton *start = find<QToolButton>(e, "Blink Start");
  QToolButton *stop = find<QToolButton>(e, "Blink Stop");
  QDoubleSpinBox *delay = find<QDoubleSpinBox>(e, "Blink Time Delay");
  EXPECT_EQ(delay->value(), 0.5);
  EXPECT_EQ(delay->minimum(), 0.1);
  EXPECT_EQ(delay->maximum(), 5.0);
  // A stop before any start only repaints.
  stop->click();
  // No timer exists until the first start; neither building the editor nor pressing stop makes
  // one.
  EXPECT_EQ(e->findChild<QTimer *>(), nullptr);

  e->setLeftMeasure(&left, &coarse, "P1");
  e->setRightMeasure(&right, &fine, "P1");
  const QImage leftPicture = view(e, true)->grab().toImage();
  const QImage rightPicture = view(e, false)->grab().toImage();
  // The two pictures must differ, or the comparisons after each tick could not tell which one was
  // painted.
  ASSERT_NE(leftPicture, rightPicture);

  delay->setValue(4.1);
  start->click();
  QTimer *timer = e->findChild<QTimer *>();
  ASSERT_TRUE(timer);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 4100);
  start->click();
  // A second start while blinking must not add a timer, which would make the pictures change at
  // two rates at once.
  EXPECT_EQ(e->findChildren<QTimer *>().size(), 1);
  // Seconds times 1000, truncated.
  QMetaObject::invokeMethod(e, "changeBlinkTime", Q_ARG(double, 0.1239));
  // The slot is called by name with 0.1239: times 1000 is 123.9, which truncates to 123 where
  // rounding would give 124.
  EXPECT_EQ(timer->interval(), 123);
  delay->setValue(0.1);
  // The spin box acts on the running timer directly, with no restart needed.
  EXPECT_EQ(timer->interval(), 100);

  QSignalSpy ticks(timer, &QTimer::timeout);
  // Gives up after 5 seconds, so a timer that never fires fails the test instead of hanging it.
  ASSERT_TRUE(ticks.wait(5000));
  // The tick lends the right picture to a single paint. The first grab shows it, and the second
  // grab, with no tick between, is back to the left one.
  EXPECT_EQ(view(e, true)->grab().toImage(), rightPicture);
  EXPECT_EQ(view(e, true)->grab().toImage(), leftPicture);
  ASSERT_TRUE(ticks.wait(5000));
  // The second tick is the left viewport's own turn, so the picture does not change.
  EXPECT_EQ(view(e, true)->grab().toImage(), leftPicture);

  stop->click();
  EXPECT_FALSE(timer->isActive());
  delay->setValue(0.3);
  // The stopped timer keeps its 100 ms although the box now reads 0.3, and it must still exist
  // here for the interval to be read.
  EXPECT_EQ(timer->interval(), 100);
  // A new start uses a new timer at the delay shown.
  start->click();
  // Looked up again because the restart replaces the timer and the old pointer must not be used.
  // The count of one below shows that the old timer is no longer a child.
  timer = e->findChild<QTimer *>();
  EXPECT_EQ(e->findChildren<QTimer *>().size(), 1);
  EXPECT_EQ(timer->interval(), 300);
  stop->click();
}


// Find takes the ground under the left crosshair and moves the right measure there. The test
// covers a real move, a move of zero length, ground outside the right image and a left side
// without a ground map.
TEST_F(ControlPointEditTest, FindMovesTheRightMeasureToTheLeftOnesGroundOrWarns) {
  FramerCube framer(folder.path());
  const FramerFrame frame{64, 64, 16, 1, 1};
  QString serialA, serialB;
  const QString a = framer.timedStoredCube("a.cub", frame, 0, &serialA);
  const QString b = framer.timedStoredCube("b.cub", frame, 1, &serialB);
  for (const QString &path : {a, b}) {
    // Both images get the same spot texture centred on (32, 32), with 4 pixels to one texture
    // unit, so there is detail to see and to match.
    fillCube(path, [](int s, int l) { return spotTexture((s - 32) / 4.0, (l - 32) / 4.0); });
  }
  // Opened after the pixels are written, so the editor reads the filled images.
  Cube cubeA, cubeB;
  cubeA.open(a, "r");
  cubeB.open(b, "r");
  left.SetCubeSerialNumber(serialA);
  left.SetCoordinate(32, 32);
  right.SetCubeSerialNumber(serialB);
  right.SetCoordinate(20, 20);

  ControlPointEdit *e = editor(false, true);
  e->setLeftMeasure(&left, &cubeA, "P1");
  e->setRightMeasure(&right, &cubeB, "P1");
  // Works out the expected position apart from the editor: pixel (32, 32) of image A to latitude
  // and longitude, then to a pixel of image B. The assertion makes sure that B really sees this
  // ground.
  UniversalGroundMap groundA(cubeA), groundB(cubeB);
  groundA.SetImage(32, 32);
  ASSERT_TRUE(groundB.SetUniversalGround(groundA.UniversalLatitude(), groundA.UniversalLongitude()));
  const double sample = groundB.Sample(), line = groundB.Line();
  EXPECT_EQ(find<QLabel>(e, "Latitude/Longitude under the crosshair", 0)->text(),
            "Latitude: " + QString::number(groundA.UniversalLatitude(), 'g', 6) +
                "    Longitude:  " + QString::number(groundA.UniversalLongitude(), 'g', 6));
  GuiScreenshot::save(e, "framer");

  const QColor normal = saveTextColour(e);
  find<QPushButton>(e, "Find")->click();
  EXPECT_NEAR(view(e, false)->tackSample(), sample, 1e-9);
  EXPECT_NEAR(view(e, false)->tackLine(), line, 1e-9);
  EXPECT_EQ(saveTextColour(e), QColor(Qt::red));

  // The two images match: Geom gives the right chip the left one's geometry.
  ModalAnswerer quiet("framer-geom");
  find<QRadioButton>(e, "Geom")->click();
  EXPECT_TRUE(view(e, false)->geomMode());
  // No box may have appeared, since Geom falls back to native with an error box when the match
  // fails.
  EXPECT_TRUE(quiet.seen().empty());
  // Back to the native chip, so that the next load and Find run without a geom match.
  find<QRadioButton>(e, "No geom/rotate")->click();

  // A right measure already at that ground stays, and the Save text too.
  right.SetCoordinate(sample, line);
  // The load clears the red text left by the first Find, so red afterwards could only come from
  // the second one.
  e->setRightMeasure(&right, &cubeB, "P1");
  find<QPushButton>(e, "Find")->click();
  // A move of zero length is not a change, so nothing is marked as unsaved.
  EXPECT_EQ(saveTextColour(e), normal);

  // Ground the right image does not show: a warning, and no move.
  Cube map;
  map.open(mapCube(folder.filePath("map.cub"), 20), "r");
  ControlMeasure onMap;
  onMap.SetCoordinate(100, 100);
  // The map shows other ground than the FRAMER image on the right, so its coordinates have no
  // pixel there.
  e->setLeftMeasure(&onMap, &map, "P1");
  UniversalGroundMap mapGround(map);
  mapGround.SetImage(100, 100);
  ModalAnswerer answerer("find");
  answerer.answer("OK");
  find<QPushButton>(e, "Find")->click();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Warning");
  // The warning gives the ground position with six significant digits, as the labels do, so the
  // expected text is built with the same number format.
  EXPECT_EQ(answerer.seen()[0].text,
            "Latitude: " + QString::number(mapGround.UniversalLatitude(), 'g', 6) +
                "  Longitude: " + QString::number(mapGround.UniversalLongitude(), 'g', 6) +
                " is not on the right image. Right measure was not moved.");
  // The right tack is still where the earlier load put it, which bears out the message that
  // nothing moved.
  EXPECT_NEAR(view(e, false)->tackSample(), sample, 1e-9);

  // A cube without geometry is refused, and the side has no ground map until another loads.
  Cube plain;
  plain.open(writeCube(folder.filePath("plain.cub"), 50, 50, [](int, int) { return 1.0; }), "r");
  EXPECT_THROW(e->setLeftMeasure(&onMap, &plain, "P1"), IException);
  find<QPushButton>(e, "Find")->click();
  // The count is still one: with no ground map on the left, Find returns without a box, even
  // though a map was loaded there before the refused cube.
  EXPECT_EQ(answerer.seen().size(), 1u);
}
