/*
 * Tests the choice of bands from two sides: a tool page driving viewports in a workspace, and a
 * spin box used alone that shows label values instead of band numbers. Small cubes are written
 * with a chosen BandBin group, since the labels offered depend on how many values a keyword has
 * compared with the number of bands. The fixture collects the page's widgets once, and the tests
 * then click and set them and read the result from the viewport. Signals that Qt sends only for a
 * real user are emitted by hand.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "../viewer/ViewerTesting.h"
#include "ToolWindowTesting.h"
#include "BandSpinBox.h"
#include "BandTool.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "MdiCubeViewport.h"
#include "Pvl.h"
#include "ToolPad.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! Writes a cube of that many bands whose label gets the BandBin keywords given.
  QString bandBinCube(const QString &path, int bands, const QList<PvlKeyword> &keywords,
                      bool withGroup = true) {
    // The cube is written and then opened again to extend its label; without a group the file is
    // left as first written.
    writeCube(path, 8, 6, bands);
    if (!withGroup) return path;
    Cube cube;
    cube.open(path, "rw");
    PvlGroup bandBin("BandBin");
    // Appending allows two keywords of the same name in one group, which the test of a short list
    // needs.
    for (const PvlKeyword &keyword : keywords) bandBin.addKeyword(keyword, PvlContainer::Append);
    cube.label()->findObject("TaviCube").addGroup(bandBin);
    // Closed before the path is handed back, because the callers open the same file again.
    cube.close(false);
    return path;
  }

  // The position of a value is its band: the first belongs to band 1. The number of values may
  // differ from the number of bands on purpose.
  PvlKeyword keyword(const QString &name, const QStringList &values) {
    PvlKeyword result(name);
    for (const QString &value : values) result.addValue(value);
    return result;
  }

  // Looks up the page's controls by tool tip and its value labels by object name, so changing
  // either text in the tool breaks these tests. Opening a cube is left to each test, which makes
  // the state before any viewport testable too.
  class BandWindow : public ToolWindowTest {
    protected:
      BandWindow() : ToolWindowTest(QSize(900, 500)) {
        tool = addTool(new BandTool(workspace));
        // Has to be set before the lookups below, as find searches within this page.
        page = tool->toolBarWidget();
        rgb = find<QRadioButton>("Change to RGB");
        gray = find<QRadioButton>("Change to grayscale");
        graySpin = find<QSpinBox>("Change gray band");
        redSpin = find<QSpinBox>("Change red band");
        greenSpin = find<QSpinBox>("Change green band");
        blueSpin = find<QSpinBox>("Change blue band");
        keywords = find<QComboBox>("Select BandBin keyword");
        copy = find<QToolButton>("Copy");
        grayValue = page->findChild<QLabel *>("grayValue");
        redValue = page->findChild<QLabel *>("redValue");
        greenValue = page->findChild<QLabel *>("greenValue");
        blueValue = page->findChild<QLabel *>("blueValue");
      }

      // Hides the base class's function of the same name, so the call inside must name the base
      // explicitly.
      template <typename W> W *find(const QString &tip) {
        return ToolWindowTest::find<W>(page, tip);
      }

      // Relies on a new viewport being added at the end of the list. The list must not be empty,
      // or last() has nothing to return.
      MdiCubeViewport *open(const QString &path) {
        workspace->addCubeViewport(path);
        return workspace->cubeViewportList()->last();
      }

      void activateViewport(MdiCubeViewport *vp) {
        workspace->mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(vp->parentWidget()));
        tool->setCubeViewport(vp);
      }

      static QStringList entries(QComboBox *combo) {
        QStringList result;
        for (int i = 0; i < combo->count(); i++) result << combo->itemText(i);
        return result;
      }

      BandTool *tool;
      QWidget *page;
      QRadioButton *rgb, *gray;
      QSpinBox *graySpin, *redSpin, *greenSpin, *blueSpin;
      QComboBox *keywords;
      QToolButton *copy;
      QLabel *grayValue = nullptr, *redValue = nullptr, *greenValue = nullptr,
             *blueValue = nullptr;
  };
}

TEST_F(BandWindow, PadButtonAndPageAreTheBandSelection) {
  QAction *action = tool->padAction();
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->toolTip(), "Band Selection (B)");
  EXPECT_EQ(action->shortcut(), QKeySequence(Qt::Key_B));
  EXPECT_EQ(tool->menuName(), "&View");
  EXPECT_EQ(rgb->text(), "RGB");
  EXPECT_EQ(gray->text(), "Gray");
  EXPECT_TRUE(gray->isChecked());
  // With no viewport open yet the chooser holds this single entry; opening a cube replaces or
  // clears it.
  EXPECT_EQ(entries(keywords), QStringList{"Wavelength"});
  ASSERT_NE(copy->menu(), nullptr);
  // The order matters: the copy test triggers the linked entry as number 0.
  QStringList menu;
  for (QAction *entry : copy->menu()->actions()) menu << entry->text();
  EXPECT_EQ(menu, (QStringList{"to Linked Viewports", "to All Viewports"}));
  // The default action is what a plain click on the button runs, so click() copies to all
  // viewports while the menu offers both.
  EXPECT_EQ(copy->defaultAction()->text(), "to All Viewports");
  EXPECT_EQ(copy->popupMode(), QToolButton::MenuButtonPopup);
  ASSERT_NE(blueValue, nullptr);
}

TEST_F(BandWindow, AOneBandCubeLimitsEverySpinBoxAndStillShowsRgb) {
  MdiCubeViewport *vp = open(bandBinCube(folder.filePath("one.cub"), 1, {}, false));
  tool->activate(true);
  for (QSpinBox *spin : {graySpin, redSpin, greenSpin, blueSpin}) {
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 1);
  }
  // No BandBin group: the chooser and the value labels are hidden.
  EXPECT_TRUE(keywords->isHidden());
  // isHidden tells of an explicit hide and not of a window that is off screen. The text is kept up
  // to date even while the label is hidden.
  EXPECT_TRUE(grayValue->isHidden());
  EXPECT_EQ(grayValue->text(), "1");
  // Colour stays possible with a single band, as red and blue both fall back to band 1.
  rgb->click();
  EXPECT_TRUE(vp->isColor());
  EXPECT_EQ(vp->redBand(), 1);
  EXPECT_EQ(vp->blueBand(), 1);
  gray->click();
  EXPECT_FALSE(vp->isColor());
}

TEST_F(BandWindow, BandBinLabelsTheBandsAndEachViewportKeepsItsKeyword) {
  // Width has two values for three bands, so it is not offered; the other two have a value for
  // every band.
  const QList<PvlKeyword> bin = {keyword("FilterName", {"RED", "GREEN", "BLUE"}),
                                 keyword("Center", {"0.65", "0.55", "0.45"}),
                                 keyword("Width", {"0.1", "0.1"})};
  MdiCubeViewport *first = open(bandBinCube(folder.filePath("first.cub"), 3, bin));
  window->show();
  tool->activate(true);
  EXPECT_EQ(entries(keywords), (QStringList{"FilterName", "Center"}));
  // "Center" is taken although it is the second entry, so the preference goes by name and not by
  // position.
  EXPECT_EQ(keywords->currentText(), "Center");
  EXPECT_FALSE(keywords->isHidden());
  EXPECT_EQ(grayValue->text(), "0.65");
  // Band 3 takes the third value, 0.45; band 1 showed the first, 0.65.
  graySpin->setValue(3);
  EXPECT_EQ(first->grayBand(), 3);
  EXPECT_EQ(grayValue->text(), "0.45");
  QCoreApplication::processEvents();
  GuiScreenshot::save(window.get(), "band-tool-center");

  // Setting the index from code does not send activated, which Qt keeps for a choice by the user,
  // so the signal is emitted here to stand in for the pick.
  keywords->setCurrentIndex(0);
  emit keywords->activated(0);
  EXPECT_EQ(grayValue->text(), "BLUE");

  // A viewport seen for the first time prefers "Center"; the first keeps its choice.
  MdiCubeViewport *second = open(bandBinCube(folder.filePath("second.cub"), 3, bin));
  EXPECT_EQ(keywords->currentText(), "Center");
  EXPECT_EQ(grayValue->text(), "0.65");
  activateViewport(first);
  // Going back restores both the keyword and the band of this viewport: FilterName at band 3 reads
  // BLUE again.
  EXPECT_EQ(keywords->currentText(), "FilterName");
  EXPECT_EQ(graySpin->value(), 3);
  EXPECT_EQ(grayValue->text(), "BLUE");
  EXPECT_EQ(first->bandBinKeywordCount(), 2);
  EXPECT_EQ(first->bandBinKeywordIndex(), 0);
  EXPECT_EQ(second->bandBinKeywordIndex(), 1);

  rgb->click();
  redSpin->setValue(3);
  EXPECT_TRUE(first->isColor());
  EXPECT_EQ(first->redBand(), 3);
  EXPECT_EQ(redValue->text(), "BLUE");
  // Green stands at band 1, whose FilterName is RED; the labels follow the band shown and not the
  // colour of the spin box.
  EXPECT_EQ(greenValue->text(), "RED");
  QCoreApplication::processEvents();
  GuiScreenshot::save(window.get(), "band-tool-rgb");
}

TEST_F(BandWindow, WithoutAUsableKeywordTheChooserHidesAndAShortListShowsNA) {
  // Two values for three bands leave no keyword to offer. The value then falls back to the band
  // number, as the "3" below shows.
  open(bandBinCube(folder.filePath("none.cub"), 3, {keyword("Center", {"1", "2"})}));
  tool->activate(true);
  EXPECT_EQ(keywords->count(), 0);
  EXPECT_TRUE(keywords->isHidden());
  EXPECT_TRUE(grayValue->isHidden());
  graySpin->setValue(3);
  EXPECT_EQ(grayValue->text(), "3");

  // A later keyword of the chosen name wins, even with another number of values.
  open(bandBinCube(folder.filePath("short.cub"), 3,
                   {keyword("Center", {"0.6", "0.5", "0.4"}), keyword("Center", {"10", "20"})}));
  // The name is offered once, on the strength of the first keyword with its three values, although
  // the values shown come from the second.
  EXPECT_EQ(entries(keywords), QStringList{"Center"});
  graySpin->setValue(2);
  EXPECT_EQ(grayValue->text(), "20");
  graySpin->setValue(3);
  // The winning list holds 10 and 20, so band 2 reads 20 and band 3 has no value left.
  EXPECT_EQ(grayValue->text(), "N/A");
}

TEST_F(BandWindow, CopiesReachLinkedOrAllViewportsThatHaveTheBands) {
  const QString four = bandBinCube(folder.filePath("four.cub"), 4, {}, false);
  const QString three = bandBinCube(folder.filePath("three.cub"), 3, {}, false);
  MdiCubeViewport *linked = open(four);
  MdiCubeViewport *unlinked = open(four);
  MdiCubeViewport *small = open(three);
  MdiCubeViewport *current = open(four);
  // Both linked viewports matter: one has four bands and can follow, the other has three and
  // cannot. The current viewport stays unlinked at first.
  linked->setLinked(true);
  small->setLinked(true);
  tool->activate(true);

  // Blue is set to band 4, the one band the smaller cube lacks.
  rgb->click();
  redSpin->setValue(1);
  greenSpin->setValue(2);
  blueSpin->setValue(4);
  ASSERT_TRUE(current->isColor());

  // Unlinked current viewport: nothing is copied to the linked ones.
  copy->menu()->actions()[0]->trigger();
  EXPECT_FALSE(linked->isColor());
  current->setLinked(true);
  copy->menu()->actions()[0]->trigger();
  // A gray viewport is turned to colour by the copy and does not merely get new band numbers.
  EXPECT_TRUE(linked->isColor());
  EXPECT_EQ(linked->blueBand(), 4);
  EXPECT_FALSE(unlinked->isColor());
  // Linked, but without a band 4, so it is skipped as a whole: not even red 1 and green 2 are
  // applied.
  EXPECT_FALSE(small->isColor());

  // A plain click copies to all viewports, linked or not, and still passes over the smaller cube.
  copy->click();
  EXPECT_TRUE(unlinked->isColor());
  EXPECT_EQ(unlinked->greenBand(), 2);
  EXPECT_FALSE(small->isColor());

  gray->click();
  graySpin->setValue(4);
  copy->click();
  for (MdiCubeViewport *vp : {linked, unlinked, current}) {
    EXPECT_FALSE(vp->isColor());
    EXPECT_EQ(vp->grayBand(), 4);
  }
  // Gray band 4 does not exist here either, so the viewport keeps its band 1.
  EXPECT_EQ(small->grayBand(), 1);
}

TEST(BandSpinBox, ShowsTheChosenKeywordAndValidatesAgainstIt) {
  BandSpinBox spin;
  EXPECT_EQ(spin.text(), "1");
  EXPECT_TRUE(spin.BandBinKeys().isEmpty());
  // There are no keys before a label is given, so even index 0 is out of range.
  EXPECT_THROW(spin.setKey(0), IException);

  TemporaryFolder folder;
  QStringList numbers, centers;
  for (int i = 1; i <= 12; i++) {
    numbers << QString::number(i);
    // Steps of 100.7 from 400.5 give 400.5, 501.2, 601.9 and so on, up to 1508.2 for band 12.
    centers << QString::number(400.5 + 100.7 * (i - 1), 'f', 1);
  }
  const QString path = bandBinCube(folder.filePath("twelve.cub"), 12,
                                   {keyword("Center", centers), keyword("Width", {"1", "2"}),
                                    keyword("BandNumber", numbers)});
  Cube cube;
  cube.open(path, "r");
  int heard = 0;
  // Connected before setBandBin on purpose, to show what becomes of an earlier connection.
  QObject::connect(&spin, qOverload<int>(&QSpinBox::valueChanged), [&heard](int) { heard++; });
  spin.setBandBin(*cube.label());
  // Width, with two values for twelve bands, is left out. The order differs from the label's,
  // where Center comes first, so an index for setKey must be taken from this list.
  EXPECT_EQ(spin.BandBinKeys(), (QStringList{"BandNumber", "Center"}));
  EXPECT_EQ(spin.maximum(), 12);
  spin.setValue(5);
  EXPECT_EQ(heard, 0) << "setBandBin drops the connections callers made";

  // Text equal to a value of the key is Acceptable, even where it also begins others, as "1"
  // begins "12". Text that can still grow into one is Intermediate: "50" can become 501.2. "45"
  // begins none of the centres, so it is Invalid, as is "13" among the band numbers.
  struct Case {
    const char *key, *input;
    QValidator::State state;
  } cases[] = {{"BandNumber", "1", QValidator::Acceptable},
               {"BandNumber", "13", QValidator::Invalid},
               {"BandNumber", "", QValidator::Intermediate},
               {"BandNumber", "12", QValidator::Acceptable},
               {"Center", "400.5", QValidator::Acceptable},
               {"Center", "50", QValidator::Intermediate},
               {"Center", "45", QValidator::Invalid},
               {"Center", "400", QValidator::Intermediate},
               {"Center", "5", QValidator::Intermediate}};
  for (const Case &c : cases) {
    spin.setKey(QString(c.key));
    // A fresh copy for each case, because validate takes its text by reference and may alter it.
    QString input = c.input;
    int pos = 0;
    EXPECT_EQ(spin.validate(input, pos), c.state) << c.key << " " << c.input;
  }
  spin.setKey(QString("Center"));
  spin.setValue(2);
  EXPECT_EQ(spin.text(), "501.2");
  spin.setKey(1);
  EXPECT_EQ(spin.text(), "501.2");
  spin.setKey(0);
  // The band stays 2 through the changes of key; only its text switches between 501.2 and 2.
  EXPECT_EQ(spin.text(), "2");
  // Keywords left out for their number of values cannot be chosen by name, and index 2 is one past
  // the two keys offered.
  EXPECT_THROW(spin.setKey(QString("Width")), IException);
  EXPECT_THROW(spin.setKey(2), IException);
  EXPECT_GT(spin.sizeHint().width(), 0);

  // A key not offered fails after the keys were rebuilt, and the old key stays shown.
  EXPECT_THROW(spin.setBandBin(*cube.label(), "Wavelength"), IException);
  EXPECT_EQ(spin.BandBinKeys(), (QStringList{"BandNumber", "Center"}));
}

TEST(BandSpinBox, AShortListWidensTheHintToItsWidestText) {
  TemporaryFolder folder;
  const QString path = bandBinCube(folder.filePath("names.cub"), 3,
                                   {keyword("FilterName", {"A", "VERY_LONG_FILTER", "B"})});
  Cube cube;
  cube.open(path, "r");
  BandSpinBox spin;
  spin.setBandBin(*cube.label(), "FilterName");
  spin.setValue(2);
  EXPECT_EQ(spin.text(), "VERY_LONG_FILTER");
  const QFontMetrics metrics(spin.font());
  // The hint has to exceed the bare text, since the box also needs room for its frame and buttons.
  EXPECT_GT(spin.sizeHint().width(), metrics.horizontalAdvance("VERY_LONG_FILTER"));
}
