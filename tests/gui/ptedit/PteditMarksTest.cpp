/*
 * Checks the crosses the point editor draws over images by reading single pixels of grabbed
 * viewports. The cubes are filled with one gray value, so a pixel that differs from its
 * surroundings was drawn by the tool. The fixture opens the network, shows a, b and c at a fixed
 * scale and waits for loading to end; the helpers then turn a measure's sample and line into a
 * viewport pixel and read the colour on an arm of the cross there.
 */
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QSignalSpy>
#include <QTest>

#include "ChipViewport.h"
#include "ControlPointEdit.h"
#include "GuiScreenshot.h"
#include "MeasuringTesting.h"
#include "ModalAnswerer.h"
#include "PteditTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * Viewports of a, b and c over gray pixels, and points on a and b: FR
   * (free), FX (fixed, a priori position set), IG (ignored), IM (its
   * measure on a ignored) and GI (fixed and ignored, a priori set).
   */
  class PteditMarksTest : public PteditWindow {
    protected:
      PteditMarksTest() {
        makeCubes();
        for (const QString &file : files) fillCube(file, [](int, int) { return 100.0; });
        ControlNet net;
        net.SetTarget("Mars");
        net.AddPoint(on("FR", ControlPoint::Free, 34.0, 237.8));
        net.AddPoint(on("FX", ControlPoint::Fixed, 34.3, 237.3));
        ControlPoint *ig = on("IG", ControlPoint::Free, 34.1, 237.5);
        ig->SetIgnored(true);
        net.AddPoint(ig);
        ControlPoint *im = on("IM", ControlPoint::Free, 34.2, 237.7);
        im->GetMeasure(serial[0])->SetIgnored(true);
        net.AddPoint(im);
        ControlPoint *gi = on("GI", ControlPoint::Fixed, 34.4, 237.6);
        gi->SetIgnored(true);
        net.AddPoint(gi);
        openFiles(cubeList, writeNet(net, "marks.net"));
        window->resize(1000, 700);
        window->show();
        // Added in the order of files, which is what lets tests address a, b and c as viewports 0,
        // 1 and 2.
        for (const QString &file : files) window->workspace()->addCubeViewport(file);
        QCoreApplication::processEvents();
        // Size and scale are the same for all three, with cube position 32, 32 in the middle at
        // two screen pixels per cube pixel. The size is set two parents up from the viewport.
        for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
          vp->parentWidget()->parentWidget()->resize(220, 220);
          vp->setScale(2.0, 32.0, 32.0);
        }
        settle([this] { return loaded(); });
      }

      ControlPoint *on(const QString &id, ControlPoint::PointType type, double lat, double lon) {
        ControlPoint *point =
            newPoint(id, type, {groundMeasure(0, lat, lon), groundMeasure(1, lat, lon)});
        // Free points get no a priori position, which is what later separates them from the fixed
        // ones on the ground viewport.
        if (type != ControlPoint::Free) {
          point->SetAprioriSurfacePoint(SurfacePoint(Latitude(lat, Angle::Degrees),
                                                     Longitude(lon, Angle::Degrees),
                                                     Distance(3390000, Distance::Meters)));
        }
        return point;
      }

      MdiCubeViewport *viewport(int index) const {
        return window->workspace()->cubeViewportList()->at(index);
      }

      //! The viewport pixel of a network measure.
      QPoint pixelOf(MdiCubeViewport *vp, const QString &id, const QString &serialNumber) {
        const ControlMeasure *m = tool->controlNet()->GetPoint(id)->GetMeasure(serialNumber);
        int x = 0, y = 0;
        vp->cubeToViewport(m->GetSample(), m->GetLine(), x, y);
        return QPoint(x, y);
      }

      QImage picture(MdiCubeViewport *vp) {
        // Lets pending repaints happen first; the grab would otherwise risk showing the state
        // before the last change.
        QCoreApplication::processEvents();
        return vp->viewport()->grab().toImage();
      }

      //! The colour of the cross's arm four pixels right of its centre.
      static QRgb arm(const QImage &image, QPoint centre) {
        // The mask drops the alpha byte: opaque green 0xFF00FF00 becomes 0x00FF00 and compares
        // equal to the constants below.
        return image.pixel(centre.x() + 4, centre.y()) & 0xFFFFFFu;
      }

      static constexpr QRgb Green = 0x00FF00, Magenta = 0xFF00FF, Yellow = 0xFFFF00,
                            Red = 0xFF0000;
  };
}


TEST_F(PteditMarksTest, EachMeasureGetsTheColourOfItsFirstMatchingRule) {
  MdiCubeViewport *a = viewport(0);
  const QImage image = picture(a);
  struct Case {
    const char *id;
    QRgb colour;
  };
  // GI is both fixed and ignored and must come out yellow, so ignored is tested before fixed. IM
  // is yellow here because only its measure on a is ignored.
  for (const Case &c : {Case{"FR", Green}, Case{"FX", Magenta}, Case{"IG", Yellow},
                        Case{"IM", Yellow}, Case{"GI", Yellow}}) {
    SCOPED_TRACE(c.id);
    const QPoint centre = pixelOf(a, c.id, serial[0]);
    EXPECT_EQ(arm(image, centre), c.colour);
    // Fixes the size of the cross: coloured 4 pixels to the right and 5 up, but at 6 to the right
    // already the same as the background 9 pixels off diagonally.
    EXPECT_EQ(image.pixel(centre.x(), centre.y() - 5) & 0xFFFFFFu, c.colour);
    EXPECT_EQ(image.pixel(centre.x() + 6, centre.y()) & 0xFFFFFFu,
              image.pixel(centre.x() + 9, centre.y() + 9) & 0xFFFFFFu);
  }
  // On b only IM's measure is good: green.
  EXPECT_EQ(arm(picture(viewport(1)), pixelOf(viewport(1), "IM", serial[1])), Green);
  // c holds no measure of the network: nothing drawn.
  const QImage onC = picture(viewport(2));
  EXPECT_EQ(onC.pixel(40, 40), onC.pixel(100, 100));
}


TEST_F(PteditMarksTest, TheEditPointIsRedOverTheNetworkAndApartOnceMoved) {
  tool->modifyPoint(tool->controlNet()->GetPoint("FR"));
  MdiCubeViewport *b = viewport(1);
  // Taken before the move. Saving a measure changes the edit point and not the network, so this
  // pixel still marks the network's cross afterwards.
  const QPoint networkCross = pixelOf(b, "FR", serial[1]);
  EXPECT_EQ(arm(picture(b), networkCross), Red);

  // Move the right measure (b) and save it: the edit point stands apart from the network.
  ASSERT_EQ(combo(false)->currentText(), "b.cub");
  ChipViewport *right = toolWindow()->findChild<ChipViewport *>("rightViewport");
  // Clicks 10 pixels right of the chip's centre, which moves the tack point away from the
  // registered position.
  QTest::mouseClick(right, Qt::LeftButton, Qt::NoModifier,
                    QPoint(right->width() / 2 + 10, right->height() / 2));
  for (QPushButton *button : toolWindow()->findChildren<QPushButton *>()) {
    if (button->text() == "Save Measure") button->click();
  }
  int x = 0, y = 0;
  // The tack point is in cube coordinates of b, so it converts directly to the pixel where the red
  // cross should now be.
  b->cubeToViewport(right->tackSample(), right->tackLine(), x, y);
  const QImage moved = picture(b);
  EXPECT_EQ(arm(moved, networkCross), Green);
  EXPECT_EQ(arm(moved, QPoint(x, y)), Red);

  // From here on only the layout for the two screenshots is arranged; nothing more is checked.
  toolWindow()->resize(1200, 900);
  window->workspace()->mdiArea()->tileSubWindows();
  settle([this] { return loaded(); });
  GuiScreenshot::save(window.get(), "marks-viewports");
  GuiScreenshot::save(toolWindow(), "marks-tool-window");
}


TEST_F(PteditMarksTest, TheGroundViewportMarksTheFixedAndConstrainedPoints) {
  const QString base = mapOfMars("base.cub", 31, 37, 234, 241, false);
  openGround(base);
  MdiCubeViewport *ground = nullptr;
  // Looked up by file name, since its place in the list is not one of the fixture's known indexes.
  for (MdiCubeViewport *vp : *window->workspace()->cubeViewportList()) {
    if (vp->cube()->fileName() == base) ground = vp;
  }
  ASSERT_NE(ground, nullptr);
  ground->setScale(4.0, 14.0, 12.0);
  settle([this] { return loaded(); });
  const QImage image = picture(ground);
  // Maps a latitude and longitude through the base map to a viewport pixel. The positions used
  // below are those of FX, GI and FR in the fixture.
  auto at = [&](double lat, double lon) {
    const QPointF p = imagePosition(base, lat, lon);
    int x = 0, y = 0;
    ground->cubeToViewport(p.x(), p.y(), x, y);
    return QPoint(x, y);
  };
  EXPECT_EQ(arm(image, at(34.3, 237.3)), Magenta);
  EXPECT_EQ(arm(image, at(34.4, 237.6)), Yellow);
  // Free points are not drawn on the ground source.
  const QPoint free = at(34.0, 237.8);
  EXPECT_NE(arm(image, free), Green);
  // Three pixels below the arm is plain map. Equal colours show that no cross of any colour is
  // there, which the check for green alone would not.
  EXPECT_EQ(arm(image, free), image.pixel(free.x() + 4, free.y() + 3) & 0xFFFFFFu);
}


TEST_F(PteditMarksTest, RefreshDropsAnEditPointThatLeftTheNetwork) {
  QStringList edits;
  QObject::connect(tool, &PteditTool::editPointChanged, [&](QString id) { edits << id; });
  tool->modifyPoint(tool->controlNet()->GetPoint("FX"));
  // FX is still in the network, so this refresh must keep it and send no second signal.
  tool->refresh();
  EXPECT_TRUE(toolWindow()->isVisible());
  EXPECT_EQ(edits, QStringList({"FX"}));

  // Deleting straight in the network stands for a deletion made elsewhere; the refresh that
  // follows is what makes the tool notice, sending an empty id.
  tool->controlNet()->DeletePoint("FX");
  tool->refresh();
  EXPECT_EQ(edits, QStringList({"FX", ""}));
  EXPECT_TRUE(toolWindow()->isHidden());
  // Also makes sure that no untitled main window is left showing once the edit point is gone.
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (w->inherits("QMainWindow") && w->windowTitle().isEmpty()) {
      EXPECT_TRUE(w->isHidden());
    }
  }
  // No edit point: no red cross anywhere.
  const QImage image = picture(viewport(0));
  const QPoint fr = pixelOf(viewport(0), "FR", serial[0]);
  EXPECT_EQ(arm(image, fr), Green);
}
