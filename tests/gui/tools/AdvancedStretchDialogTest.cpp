/*
 * Checks how stretch editors follow histograms, given pairs and user choices, first in a single
 * band editor and then in the dialog that holds one gray or three colour editors. Helpers build
 * small histograms with known ends and reach into the widget tree by type, because the tests drive
 * the child widgets directly. Most results are read back as the text of a stretch, where "10.0:0.0
 * 90.0:255.0" maps DN 10 to 0 and DN 90 to 255. Signal spies are attached after the set-up, so
 * they count what the step under test causes. The last two tests look at painted pixels and at
 * stretches taken from a viewport.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>
#include <functional>

#include "AdvancedStretch.h"
#include "AdvancedStretchDialog.h"
#include "BinaryStretchType.h"
#include "ErrorExpectations.h"
#include "GuiScreenshot.h"
#include "Histogram.h"
#include "HistogramItem.h"
#include "HistogramWidget.h"
#include "IException.h"
#include "LinearStretchType.h"
#include "ManualStretchType.h"
#include "QtPrinting.h"
#include "SawtoothStretchType.h"
#include "Stretch.h"
#include "StretchPairs.h"
#include "../viewer/ViewerTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The DNs first to last, each counted weight(dn) times, in bins over 0 to
   * 100 (one DN wide unless fewer bins are asked for).
   */
  Histogram band(double first, double last, std::function<int(double)> weight = nullptr,
                 int bins = 101) {
    Histogram histogram(0.0, 100.0, bins);
    // Both ends are included, so band(10, 90) adds 81 values. A weight of 0 or less leaves that DN
    // out.
    for (double dn = first; dn <= last; dn++) {
      const int count = weight ? weight(dn) : 1;
      for (int i = 0; i < count; i++) histogram.AddData(dn);
    }
    return histogram;
  }

  // Gives null when the editor holds no combo box, which the first test asserts against; the later
  // tests use the result unchecked.
  QComboBox *kindChooser(QWidget *bandEditor) {
    return bandEditor->findChild<QComboBox *>();
  }

  QStackedWidget *editors(QWidget *bandEditor) {
    return bandEditor->findChild<QStackedWidget *>();
  }

  // The cast is unchecked: kind has to be a page number from 0 to 3, in the order linear,
  // sawtooth, binary, manual that the first test verifies with qobject_cast. Pages that are not on
  // show can be read this way too.
  StretchType *editorOfKind(QWidget *bandEditor, int kind) {
    return static_cast<StretchType *>(editors(bandEditor)->widget(kind));
  }

  // The order matters to the callers: in colour mode they take entry 0 as red, 1 as green and 2 as
  // blue.
  QList<AdvancedStretch *> bandEditors(const AdvancedStretchDialog &dialog) {
    return dialog.findChildren<AdvancedStretch *>();
  }
}

TEST(AdvancedStretch, OffersTheFourKindsStartingOnLinear) {
  Histogram histogram = band(10, 90);
  AdvancedStretch bandEditor(histogram, Stretch(), "Gray", Qt::gray);
  QComboBox *chooser = kindChooser(&bandEditor);
  ASSERT_NE(chooser, nullptr);
  const QStringList names = {"Linear", "Sawtooth", "Binary", "Manual"};
  ASSERT_EQ(chooser->count(), 4);
  // Item position, item data and stack page are the same number for a kind, which lets the other
  // tests use one index for the chooser and for editorOfKind.
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(chooser->itemText(i), names[i]);
    EXPECT_EQ(chooser->itemData(i).toInt(), i);
  }
  EXPECT_EQ(chooser->currentIndex(), 0);
  QStackedWidget *stack = editors(&bandEditor);
  ASSERT_EQ(stack->count(), 4);
  EXPECT_NE(qobject_cast<LinearStretchType *>(stack->widget(0)), nullptr);
  EXPECT_NE(qobject_cast<SawtoothStretchType *>(stack->widget(1)), nullptr);
  EXPECT_NE(qobject_cast<BinaryStretchType *>(stack->widget(2)), nullptr);
  EXPECT_NE(qobject_cast<ManualStretchType *>(stack->widget(3)), nullptr);
  EXPECT_EQ(stack->currentIndex(), 0);
  EXPECT_EQ(bandEditor.sizePolicy().horizontalPolicy(), QSizePolicy::MinimumExpanding);
  // No pairs were given, so the linear kind takes them from the histogram: its lowest DN, 10, goes
  // to 0 and its highest, 90, to 255.
  EXPECT_EQ(bandEditor.getStretch().Text(), "10.0:0.0 90.0:255.0");
}

// The shown kind alone takes a stretch; every kind takes a histogram; and
// choosing another kind brings back that kind's own pairs at once.
TEST(AdvancedStretch, StretchReachesTheShownKindAndHistogramsReachAll) {
  Histogram histogram = band(10, 90);
  AdvancedStretch bandEditor(histogram, Stretch(), "Gray", Qt::gray);
  const QString binaryBefore = editorOfKind(&bandEditor, 2)->getStretch().Text();

  // 20 and 60 differ from the band's ends 10 and 90, so the text read back cannot be the pairs
  // derived from the histogram.
  bandEditor.setStretch(pairs({{20, 0}, {60, 255}}));
  EXPECT_EQ(bandEditor.getStretch().Text(), "20.0:0.0 60.0:255.0");
  EXPECT_EQ(editorOfKind(&bandEditor, 2)->getStretch().Text(), binaryBefore);
  EXPECT_EQ(editorOfKind(&bandEditor, 3)->getStretch().Text(), "");

  // Attached after setStretch, so the single change counted below is the switch of kind.
  QSignalSpy changes(&bandEditor, &AdvancedStretch::stretchChanged);
  kindChooser(&bandEditor)->setCurrentIndex(2);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(editors(&bandEditor)->currentIndex(), 2);
  EXPECT_EQ(bandEditor.getStretch().Text(), binaryBefore);

  // A narrower band: each kind re-derives its pairs against it, shown or not.
  bandEditor.setHistogram(band(0, 60));
  // The linear pairs set earlier lie within 0 to 60 and stay as they were. In the binary text the
  // output is 255 from 31 to 70 and drops to 0 within one DN on either side.
  EXPECT_EQ(editorOfKind(&bandEditor, 0)->getStretch().Text(), "20.0:0.0 60.0:255.0");
  EXPECT_EQ(editorOfKind(&bandEditor, 2)->getStretch().Text(),
            "0.0:0.0 30.0:0.0 31.0:255.0 70.0:255.0 71.0:0.0 72.0:0.0");
  for (int kind = 0; kind < 4; kind++) {
    SCOPED_TRACE(kind);
    HistogramWidget *graph = editorOfKind(&bandEditor, kind)->findChild<HistogramWidget *>();
    // The 61 entries stand for the DNs 0 to 60, which proves that the new band arrived; the band
    // given at the start covered 81 DNs.
    EXPECT_EQ(graph->histogramItem()->data().size(), 61u);
  }
}

TEST(AdvancedStretchDialog, GrayThenColourBandEditors) {
  AdvancedStretchDialog dialog(nullptr);
  EXPECT_FALSE(dialog.isRgbMode());
  EXPECT_FALSE(dialog.isBuilt());
  EXPECT_TRUE(bandEditors(dialog).isEmpty());

  Histogram gray = band(10, 90);
  // Chosen inside the band's ends of 10 and 90, so that the text tells a stretch handed in from
  // one derived from the histogram.
  Stretch grayStretch = pairs({{15, 0}, {85, 255}});
  dialog.enableGrayMode(grayStretch, gray);
  ASSERT_EQ(bandEditors(dialog).size(), 1);
  EXPECT_FALSE(dialog.isRgbMode());
  EXPECT_EQ(dialog.getGrayStretch().Text(), "15.0:0.0 85.0:255.0");
  EXPECT_EQ(bandEditors(dialog)[0]->findChild<HistogramWidget *>()->title().text(),
            "Visible Gray Hist");

  Histogram red = band(0, 50), green = band(20, 70), blue = band(40, 100);
  Stretch redStretch = pairs({{5, 0}, {45, 255}});
  Stretch greenStretch = pairs({{25, 0}, {65, 255}});
  Stretch blueStretch = pairs({{45, 0}, {95, 255}});
  // Called with the gray editor still in place: the count of three, not four, shows that a change
  // of mode replaces the old editors.
  dialog.enableRgbMode(redStretch, red, greenStretch, green, blueStretch, blue);
  ASSERT_EQ(bandEditors(dialog).size(), 3);
  EXPECT_TRUE(dialog.isRgbMode());
  EXPECT_EQ(dialog.getRedStretch().Text(), "5.0:0.0 45.0:255.0");
  EXPECT_EQ(dialog.getGrnStretch().Text(), "25.0:0.0 65.0:255.0");
  EXPECT_EQ(dialog.getBluStretch().Text(), "45.0:0.0 95.0:255.0");

  // Stretches and histograms of the colour bands reach their editors.
  Stretch moved = pairs({{30, 0}, {40, 255}});
  dialog.updateForRGBMode(moved, red, greenStretch, green, blueStretch, blue);
  EXPECT_EQ(dialog.getRedStretch().Text(), "30.0:0.0 40.0:255.0");
  dialog.updateHistograms(band(0, 20), green, blue);
  // Red now spans 0 to 20, hence 21 entries; editor 0 is the red one.
  EXPECT_EQ(bandEditors(dialog)[0]->findChild<HistogramWidget *>()->histogramItem()->data().size(),
            21u);
  // The gray update has no gray editor to reach.
  dialog.updateHistogram(gray);

  dialog.setBuilt(true);
  EXPECT_TRUE(dialog.isBuilt());
  // Removes the editors at once, with no event loop turn in between, and leaves the dialog out of
  // colour mode.
  dialog.destroyCurrentStretches();
  EXPECT_TRUE(bandEditors(dialog).isEmpty());
  EXPECT_FALSE(dialog.isRgbMode());
}

TEST(AdvancedStretchDialog, RefusesTheStretchOfABandItHasNot) {
  AdvancedStretchDialog dialog(nullptr);
  Histogram gray = band(10, 90);
  Stretch grayStretch;
  struct Case {
    const char *message;
    std::function<Stretch()> get;
  };
  // The lambdas hold the dialog by reference and run later, inside expectError, so building this
  // table before gray mode is enabled does no harm: the getters are called once the gray editor
  // exists.
  const Case colours[] = {
      {"RGB mode not enabled, cannot get red stretch", [&] { return dialog.getRedStretch(); }},
      {"RGB mode not enabled, cannot get green stretch", [&] { return dialog.getGrnStretch(); }},
      {"RGB mode not enabled, cannot get blue stretch", [&] { return dialog.getBluStretch(); }},
  };
  dialog.enableGrayMode(grayStretch, gray);
  for (const Case &c : colours) {
    SCOPED_TRACE(c.message);
    expectError(c.get, IException::ProgrammerError, c.message);
  }

  // One histogram and one stretch serve all three bands here, since the test depends on the mode
  // alone and not on the pairs.
  dialog.enableRgbMode(grayStretch, gray, grayStretch, gray, grayStretch, gray);
  expectError([&] { dialog.getGrayStretch(); }, IException::ProgrammerError,
              "Gray mode not enabled, cannot get gray stretch");
}

// Each pair change of any band editor is one change of the dialog; a
// removed editor says nothing more.
TEST(AdvancedStretchDialog, SaysOnceForEachPairChange) {
  AdvancedStretchDialog dialog(nullptr);
  Histogram red = band(0, 50), green = band(20, 70), blue = band(40, 100);
  // Without pairs the editors start from their histograms' ends, so green begins at 20 and 70.
  Stretch none;
  dialog.enableRgbMode(none, red, none, green, none, blue);
  QSignalSpy changes(&dialog, &AdvancedStretchDialog::stretchChanged);

  AdvancedStretch *greenEditor = bandEditors(dialog)[1];
  // The first slider moves the lower pair. A value of 500 puts it half way through green's range,
  // 20 + 0.5 × 50 = 45, while the upper pair stays at 70.
  editorOfKind(greenEditor, 0)->findChildren<QSlider *>()[0]->setValue(500);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(dialog.getGrnStretch().Text(), "45.0:0.0 70.0:255.0");

  // Another kind for the red band: its pairs at once.
  kindChooser(bandEditors(dialog)[0])->setCurrentIndex(2);
  EXPECT_EQ(changes.count(), 2);
  EXPECT_EQ(dialog.getRedStretch().Text(),
            editorOfKind(bandEditors(dialog)[0], 2)->getStretch().Text());

  // The guarded pointer turns null when its object is deleted. No events are processed before it
  // is checked, so the deletion has to happen within enableGrayMode and not be deferred.
  QPointer<AdvancedStretch> removed = bandEditors(dialog)[2];
  Histogram gray = band(10, 90);
  dialog.enableGrayMode(none, gray);
  EXPECT_TRUE(removed.isNull());
  // Still 2: taking three editors away and adding a gray one does not count as a pair change.
  EXPECT_EQ(changes.count(), 2);
  // The editor made by the change of mode has to be connected as well, which this further change
  // proves.
  kindChooser(bandEditors(dialog)[0])->setCurrentIndex(1);
  EXPECT_EQ(changes.count(), 3);
}

TEST(AdvancedStretchDialog, SaysWhenItIsShownOrHidden) {
  AdvancedStretchDialog dialog(nullptr);
  QSignalSpy visibility(&dialog, &AdvancedStretchDialog::visibilityChanged);
  dialog.show();
  EXPECT_EQ(visibility.count(), 1);
  EXPECT_TRUE(dialog.isVisible());
  dialog.hide();
  EXPECT_EQ(visibility.count(), 2);
}

// The colour dialog as the user sees it: three square graphs side by side,
// each band's bars in its colour lightened, under its dashed curve in the
// colour darkened.
TEST(AdvancedStretchDialog, ShowsThreeBandsSideBySide) {
  AdvancedStretchDialog dialog(nullptr);
  // A weight for band that peaks at 40 on the centre and falls by one for each DN away from it:
  // with centre 25, DN 25 counts 40 times and DN 60 counts 5 times. The cap of 39 keeps the count
  // at 1 or more at any distance. The centre is captured by value because the inner lambda
  // outlives the call.
  auto hump = [](double centre) {
    return [centre](double dn) { return int(40 - std::min(39.0, std::fabs(dn - centre))); };
  };
  // Bins 4 DN wide, so that each bar shows its face between its bevels.
  Histogram red = band(0, 60, hump(25), 26), green = band(20, 80, hump(50), 26),
            blue = band(40, 100, hump(75), 26);
  Stretch redStretch = pairs({{10, 0}, {40, 255}});
  Stretch greenStretch = pairs({{35, 0}, {65, 255}});
  Stretch blueStretch = pairs({{60, 0}, {90, 255}});
  dialog.enableRgbMode(redStretch, red, greenStretch, green, blueStretch, blue);
  dialog.resize(1050, 700);
  dialog.show();
  // The image is read below with dialog coordinates, so it must have one pixel for each unit of
  // the dialog.
  QImage picture = GuiScreenshot::save(&dialog, "rgb");

  const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
  const QList<AdvancedStretch *> bands = bandEditors(dialog);
  ASSERT_EQ(bands.size(), 3);
  // Starts left of the first possible column, so the first graph passes; after that a graph must
  // begin beyond the last column of the one before, which rules out overlap as well as a wrong
  // order.
  int previousRight = -1;
  for (int i = 0; i < 3; i++) {
    SCOPED_TRACE(i);
    // Page 0, the linear kind, is the one on show in a new editor, so its graph is the one that
    // was painted.
    HistogramWidget *graph = editorOfKind(bands[i], 0)->findChild<HistogramWidget *>();
    const QRect area(graph->mapTo(&dialog, QPoint(0, 0)), graph->size());
    EXPECT_GT(area.left(), previousRight);
    previousRight = area.right();
    EXPECT_EQ(area.width(), area.height());
    // The size also sets the bar for the face count below: a graph of 100 by 100 needs more than
    // 500 face pixels.
    EXPECT_GE(area.width(), 100);

    // Pure red, green and blue are already at full brightness, so lighter(110) lowers their
    // saturation instead, while darker(110) lowers the brightness. Face and curve are thus
    // distinct from each other and from the plain colour.
    const QColor face = colours[i].lighter(110);
    const QColor curve = colours[i].darker(110);
    // Pixels are matched exactly, so blended edge pixels count for nothing. The last counter
    // collects the bar colours of the other two bands, which would show up if a histogram or
    // colour had gone to the wrong editor.
    int faces = 0, curves = 0, foreign = 0;
    for (int y = area.top(); y <= area.bottom(); y++) {
      for (int x = area.left(); x <= area.right(); x++) {
        const QRgb pixel = picture.pixel(x, y);
        faces += pixel == face.rgb();
        curves += pixel == curve.rgb();
        for (int j = 0; j < 3; j++) {
          if (j != i) foreign += pixel == colours[j].lighter(110).rgb();
        }
      }
    }
    // Bars cover much of the graph; the dashed curve runs over them.
    EXPECT_GT(faces, area.width() * area.height() / 20);
    EXPECT_GT(curves, 50);
    EXPECT_EQ(foreign, 0);
  }
}

// Each band editor takes the viewport's stretch of its band: the gray one
// in gray mode, red, green and blue in colour.
TEST(AdvancedStretchDialog, TakesTheStretchesOfAViewport) {
  // Declared first and so destroyed last: the viewer closes the cube before its folder goes. The
  // thread likewise precedes the host, which keeps a pointer to it.
  TemporaryFolder folder;
  FakeCubeDataThread thread;
  // Band b holds b × 10 + sample: 11 to 30 in band 1, 21 to 40 in band 2, 31 to 50 in band 3.
  ViewerHost host(writeCube(folder.filePath("bands.cub"), 20, 10, 3, Real,
                            [](int sample, int, int b) { return b * 10.0 + sample; }),
                  20, 10, &thread);
  host.show();
  thread.replyAll();
  TestViewport &viewport = *host.viewport;
  // The pairs lie inside the band's ends of 11 and 30, so they cannot be mistaken for those the
  // gray editor derives from its histogram.
  viewport.stretchGray(pairs({{12, 0}, {28, 255}}));

  AdvancedStretchDialog dialog(nullptr);
  Histogram gray = band(11, 30);
  Stretch none;
  dialog.enableGrayMode(none, gray);
  dialog.updateStretch(&viewport);
  EXPECT_EQ(dialog.getGrayStretch().Text(), "12.0:0.0 28.0:255.0");

  viewport.viewRGB(1, 2, 3);
  thread.replyAll();
  viewport.stretchRed(pairs({{15, 0}, {25, 255}}));
  viewport.stretchGreen(pairs({{22, 0}, {38, 255}}));
  viewport.stretchBlue(pairs({{33, 0}, {47, 255}}));
  Histogram red = band(11, 30), green = band(21, 40), blue = band(31, 50);
  // The editors start with pairs from their histograms, all different from the viewport's, so each
  // of the three has something to change in the update that follows.
  dialog.enableRgbMode(none, red, none, green, none, blue);
  QSignalSpy changes(&dialog, &AdvancedStretchDialog::stretchChanged);
  dialog.updateStretch(&viewport);
  // One update of the dialog gives one change for each of the three band editors, not a single one
  // for the whole.
  EXPECT_EQ(changes.count(), 3);
  EXPECT_EQ(dialog.getRedStretch().Text(), "15.0:0.0 25.0:255.0");
  EXPECT_EQ(dialog.getGrnStretch().Text(), "22.0:0.0 38.0:255.0");
  EXPECT_EQ(dialog.getBluStretch().Text(), "33.0:0.0 47.0:255.0");
}
