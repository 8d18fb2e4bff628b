/*
 * Tests a combo box that lists a tool's shapes and switches the workspace's rubber band to the one
 * picked. A driver class feeds mouse positions straight to the band, with no cube open, and the
 * fixture builds the workspace, the band and the tool that the choosers are made for. The tests go
 * from the box alone (entries, current entry, help text) to its effect: reset() or a choice
 * enables the band, and Escape or a repeated choice drops the figure drawn so far.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "RubberBandComboBox.h"
#include "RubberBandTool.h"
#include "Tool.h"
#include "ViewerTesting.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  class DrivenBand : public RubberBandTool {
    public:
      using RubberBandTool::RubberBandTool;
      void click(int x, int y) {
        mouseButtonPress(QPoint(x, y), Qt::LeftButton);
        mouseButtonRelease(QPoint(x, y), Qt::LeftButton);
      }
      void press(int x, int y) {
        mouseButtonPress(QPoint(x, y), Qt::LeftButton);
      }
      void move(int x, int y) {
        mouseMove(QPoint(x, y), Qt::NoButton);
      }
  };

  //! A tool whose page is a chooser, beside a line edit that may take the focus.
  class ChooserWindow : public ::testing::Test {
    protected:
      ChooserWindow() : window(new QWidget), workspace(new Workspace(false, window.get())) {
        band = new DrivenBand(workspace);
        tool = new Tool(workspace);
        list.append(band);
        list.append(tool);
        band->addTo(workspace);
        tool->addTo(workspace);
      }

      // The window becomes the parent, so a chooser that a test does not delete goes with it; one
      // deleted earlier leaves the window's child list by itself.
      RubberBandComboBox *chooser(unsigned int shapes, unsigned int defaults,
                                  bool indicators = false) {
        RubberBandComboBox *combo = new RubberBandComboBox(tool, shapes, defaults, indicators);
        combo->setParent(window.get());
        return combo;
      }

      static QStringList texts(QComboBox *combo) {
        QStringList result;
        for (int i = 0; i < combo->count(); i++) result << combo->itemText(i);
        return result;
      }

      void choose(RubberBandComboBox *combo, const QString &text) {
        // As the popup does: the new entry becomes current, then activated() follows.
        const int index = combo->findText(text);
        combo->setCurrentIndex(index);
        // Needed even when the entry was current already: setCurrentIndex() is then silent, and
        // this signal alone tells that the same shape was picked again.
        emit combo->activated(index);
      }

      // Declared before workspace because members are initialised in this order and the
      // workspace's constructor is given this window.
      std::unique_ptr<QWidget> window;
      Workspace *workspace;
      ToolList list;
      DrivenBand *band;
      Tool *tool;
  };
}

TEST_F(ChooserWindow, OffersOnlyTheToolsShapesInTheFixedOrderWithTheDefaultCurrent) {
  // Both numbers are sets of shape bits. With shapes 52 (4 + 16 + 32) a default of 32 selects
  // Line, while 0, or 2, which is not among the shapes, leaves the first entry current. 0x90 holds
  // 16 and 128; the lower one wins, so Polygon is current.
  struct Case {
    unsigned int shapes, defaults;
    QStringList entries;
    const char *current;
  } cases[] = {
      {4 + 32 + 16, 0, {"Rectangle", "Polygon", "Line"}, "Rectangle"},
      {4 + 32 + 16, 32, {"Rectangle", "Polygon", "Line"}, "Line"},
      {4 + 32 + 16, 2, {"Rectangle", "Polygon", "Line"}, "Rectangle"},
      {255, 0x90, {"Circle", "Ellipse", "Rectangle", "Rotated Rectangle", "Polygon", "Line",
                   "Segmented Line", "Angle"}, "Polygon"},
      {128 + 64, 0, {"Segmented Line", "Angle"}, "Segmented Line"},
  };
  for (const Case &c : cases) {
    RubberBandComboBox *combo = chooser(c.shapes, c.defaults);
    EXPECT_EQ(texts(combo), c.entries);
    EXPECT_EQ(combo->currentText(), c.current);
    for (int i = 0; i < combo->count(); i++) {
      const unsigned int bit = combo->itemData(i).toUInt();
      EXPECT_TRUE(bit & c.shapes);
      EXPECT_FALSE(combo->itemIcon(i).isNull()) << combo->itemText(i).toStdString();
    }
    EXPECT_EQ(combo->toolTip(), "Select Measurement Type");
    EXPECT_EQ(combo->iconSize(), QSize(24, 24));
    EXPECT_FALSE(combo->isEditable());
    delete combo;
  }
  // Building the chooser leaves the band alone.
  EXPECT_FALSE(band->isActive());
}

TEST_F(ChooserWindow, WhatsThisHasAParagraphPerOfferedShape) {
  std::unique_ptr<RubberBandComboBox> combo(chooser(8 + 32, 0, true));
  const QString help = combo->whatsThis();
  EXPECT_TRUE(help.startsWith("<b>Function:</b> This drop down will enable you to switch between "
                              "drawing various shapes.<br><br>When <b>Rotated Rectangle</b> is "
                              "selected, you can draw a rectangle rotated about its center."));
  EXPECT_TRUE(help.contains("<br><br>When <b>Line</b> is selected, you can draw a line."));
  EXPECT_TRUE(help.contains(" The data will be calculated starting from the initial (GREEN) side "
                            "of the rotated rectangle and ending at the oppositeside of the "
                            "rotated rectangle."));
  EXPECT_FALSE(help.contains("<b>Circle</b>"));
  EXPECT_EQ(help.count("<br><br>"), 2);
  std::unique_ptr<RubberBandComboBox> plain(chooser(8, 0, false));
  EXPECT_FALSE(plain->whatsThis().contains("(GREEN)"));
}

// The lowest set bit of defaults is returned, or that of shapes when defaults is 0: 0x30 is 0x10 +
// 0x20 and gives 0x10. A default is not checked against the shapes, so 0x80 with shapes 1 stays
// 0x80; two zeros give 0.
TEST_F(ChooserWindow, GetDefaultTakesTheLowestBit) {
  struct Case {
    unsigned int defaults, shapes, expected;
  } cases[] = {{0x30, 0xFF, 0x10}, {0x30, 0, 0x10}, {0, 0x90, 0x10},
               {0x80, 1, 0x80},    {0, 1, 1},       {0, 0, 0}};
  for (const Case &c : cases) {
    EXPECT_EQ(RubberBandComboBox::getDefault(c.defaults, c.shapes), c.expected)
        << c.defaults << " " << c.shapes;
  }
}

TEST_F(ChooserWindow, ChoosingEnablesTheBandAndChoosingAgainDiscardsTheFigure) {
  std::unique_ptr<RubberBandComboBox> combo(chooser(255, 32));
  QSignalSpy modes(band, &RubberBandTool::modeChanged);
  combo->reset();
  EXPECT_TRUE(band->isActive());
  EXPECT_EQ(band->currentMode(), RubberBandTool::LineMode);
  // The band is in line mode from the start, so enabling it for Line announces no change of mode.
  EXPECT_EQ(modes.size(), 0);

  choose(combo.get(), "Rotated Rectangle");
  EXPECT_EQ(band->currentMode(), RubberBandTool::RotatedRectangleMode);
  EXPECT_EQ(modes.size(), 1);

  choose(combo.get(), "Polygon");
  band->click(0, 0);
  band->click(10, 0);
  ASSERT_EQ(band->vertices().size(), 2);
  choose(combo.get(), "Polygon");
  EXPECT_TRUE(band->vertices().isEmpty());
  EXPECT_EQ(band->currentMode(), RubberBandTool::PolygonMode);

  // An entry without a shape bit (none is made; an invalid index reads as one) disables it.
  combo->setCurrentIndex(-1);
  EXPECT_FALSE(band->isActive());
}

TEST_F(ChooserWindow, EscapeDiscardsTheFigureWhateverHasTheFocus) {
  // With default 0 the lowest bit of 48, which is 16, is current, so the gesture below draws a
  // polygon.
  RubberBandComboBox *combo = chooser(32 + 16, 0);
  QLineEdit *edit = new QLineEdit(window.get());
  QHBoxLayout *layout = new QHBoxLayout(window.get());
  layout->addWidget(combo);
  layout->addWidget(edit);
  layout->addWidget(workspace);
  window->resize(500, 200);
  window->show();
  QApplication::setActiveWindow(window.get());
  // The line edit can hold the keyboard focus only in an active window, so the test stops here if
  // the window does not become one.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  edit->setFocus();
  combo->reset();
  band->press(5, 5);
  band->move(40, 5);
  band->click(40, 5);
  // Without a figure at this point, the emptiness checked after Escape would prove nothing.
  ASSERT_FALSE(band->vertices().isEmpty());
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(band->vertices().isEmpty());
  GuiScreenshot::save(window.get(), "chooser");
}
