/*
 * Builds feature displays on a small map window and checks where labels land, which ones are
 * hidden, how far extent marks reach and which pixels get painted. Fixture helpers turn chosen
 * viewport pixels into features with ground coordinates, pass them through reply XML into a
 * display, and predict the label rectangle from font metrics. A display lays itself out when
 * built, so its positions can be read at once; after the view moves, handleViewChanged has to run
 * before it paints again. The last two tests go through the tool instead: a reply is prepared, the
 * tool is enabled and waited for, and the viewport's own picture is examined.
 */
#include <gtest/gtest.h>

#include <QDomDocument>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "FramerCube.h"
#include "GuiScreenshot.h"
#include "NomenclatureToolTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  using Display = FeatureNomenclatureTool::ViewportFeatureDisplay;

  /**
   * Displays built straight on a map viewport, with features placed at
   * chosen viewport pixels. The map is large enough that every position
   * used lies at positive contents coordinates, where a pixel converted to
   * the cube and back is the same pixel.
   */
  class FeatureDisplayTest : public NomenclatureWindow {
    protected:
      // Label sizes depend on the font of the machine, so the expected rectangles come from
      // metrics built at the tool's own point size rather than from fixed numbers.
      FeatureDisplayTest() {
        vp = open(mapCube("big.cub", "Mars", 600, 300), 1.0, QSize(320, 240));
        QFont font;
        font.setPointSize(tool->fontSize());
        metrics.reset(new QFontMetrics(font));
      }

      //! The text area a label of that name gets when its left top corner is there.
      QRect textArea(const QString &name, QPoint leftTop) const {
        // The 4 added columns are the label's padding in width; the height gets none. QRect edges
        // are inclusive, so a label 40 wide starting at 60 has its right edge at 99.
        return QRect(leftTop.x(), leftTop.y(), metrics->horizontalAdvance(name) + 4,
                     metrics->height());
      }

      //! A feature whose label's text area has that left top corner.
      ReplyFeature labelled(const QString &name, QPoint leftTop, double diameter = 10.0) {
        // Inverts the centring of a label on its feature. Halves are integer divisions, so a width
        // of 41 at left 60 puts the feature at 80, and taking 20 off again gives 60. Rounding
        // differently here would shift the expected areas by a pixel.
        const int width = metrics->horizontalAdvance(name) + 4;
        const QPoint centre(leftTop.x() + width / 2, leftTop.y() + metrics->height() / 2);
        return featureAtPixel(vp, centre, name, diameter);
      }

      //! The ground of a viewport pixel, latitude and longitude.
      QPair<QString, QString> ground(QPoint pixel) {
        // The feature is thrown away; it serves only to get coordinates in the same text form that
        // the reply uses, so they can be copied into another feature's extent.
        const ReplyFeature at = featureAtPixel(vp, pixel, "x");
        return qMakePair(at.centerLatitude, at.centerLongitude);
      }

      //! A feature at the pixel whose extent reaches the given distances (pixels) each way.
      ReplyFeature extended(const QString &name, QPoint centre, int north, int south, int east,
                            int west) {
        // Viewport y grows downwards, so north is a subtraction: centre (150, 110) with north 40
        // takes the latitude of pixel (150, 70). Latitudes come from the vertical offsets and
        // longitudes from the horizontal ones. A distance of 0 gives that side the ground of the
        // centre itself, which means no extent that way.
        ReplyFeature feature = featureAtPixel(vp, centre, name);
        feature.northernLatitude = ground(centre - QPoint(0, north)).first;
        feature.southernLatitude = ground(centre + QPoint(0, south)).first;
        feature.easternLongitude = ground(centre + QPoint(east, 0)).second;
        feature.westernLongitude = ground(centre - QPoint(west, 0)).second;
        return feature;
      }

      // Takes the features through reply XML and back, because a Feature is built from a DOM
      // element. The order of the input is kept.
      QList<FeatureNomenclature::Feature> parsed(const QList<ReplyFeature> &features) {
        // The document stays alive through the features' element handles.
        QDomDocument document;
        // Text that does not parse leaves the document without a root element; the loop below then
        // ends at once and the list is empty.
        document.setContent(searchResults(features));
        QList<FeatureNomenclature::Feature> list;
        QDomElement element = document.documentElement().firstChildElement("feature");
        for (; !element.isNull(); element = element.nextSiblingElement("feature")) {
          list << FeatureNomenclature::Feature(element, FeatureNomenclature::Approved);
        }
        return list;
      }

      // The caller owns the display. It works on the shared tool and viewport, and its first
      // layout is done by the time it is returned, which is why tests read displayPositions()
      // straight away.
      std::unique_ptr<Display> display(const QList<ReplyFeature> &features,
                                       FeatureNomenclatureTool::VectorType type =
                                           FeatureNomenclatureTool::None) {
        return std::unique_ptr<Display>(new Display(tool, vp, parsed(features), type));
      }

      //! What the display paints with a one-pixel red pen on a clear picture.
      QImage painted(const Display &shown, FeatureNomenclatureTool::VectorType type) {
        // The alpha channel matters: the picture starts fully transparent, so a pixel with alpha
        // above 0 is one the display painted, whatever its colour.
        QImage image(vp->viewport()->size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 1));
        shown.paint(&painter, type != FeatureNomenclatureTool::None, type, true);
        return image;
      }

      // Looks at the square around p, so radius 1 covers 9 pixels and forgives rounding of slanted
      // lines. Pixels outside the picture count as not inked, so a negative check passes there
      // without looking at anything.
      static bool inked(const QImage &image, QPoint p, int radius = 0) {
        for (int dx = -radius; dx <= radius; dx++) {
          for (int dy = -radius; dy <= radius; dy++) {
            const QPoint q = p + QPoint(dx, dy);
            if (image.rect().contains(q) && qAlpha(image.pixel(q)) > 0) return true;
          }
        }
        return false;
      }

      // Both far edges are included, matching QRect's inclusive right() and bottom(). Parts of the
      // area outside the picture add nothing, and a null rectangle gives 0.
      static int inkedPixels(const QImage &image, const QRect &area) {
        int count = 0;
        for (int x = area.left(); x <= area.right(); x++) {
          for (int y = area.top(); y <= area.bottom(); y++) {
            if (image.rect().contains(x, y) && qAlpha(image.pixel(x, y)) > 0) count++;
          }
        }
        return count;
      }

      // Set from open() in the constructor and not deleted by this class.
      MdiCubeViewport *vp;
      // Held by pointer because QFontMetrics has no default constructor and the font size is read
      // from the tool only in the constructor body.
      std::unique_ptr<QFontMetrics> metrics;
  };
}


// Walks a label across each of the four borders, one pixel on either side of the point where it
// disappears.
TEST_F(FeatureDisplayTest, ALabelIsShownWhileItReachesIntoTheViewportWidget) {
  const QString name = "Label";
  const QRect size = textArea(name, QPoint(0, 0));
  // The limits are those of the viewport widget itself, not of the inner widget that viewport()
  // returns and that the painting tests use.
  const int w = vp->width(), h = vp->height();
  struct Case {
    const char *edge;
    QPoint leftTop;
    bool shown;
  } cases[] = {
      {"right edge at 0", QPoint(-size.width() + 1, 50), false},
      {"right edge at 1", QPoint(-size.width() + 2, 50), true},
      {"bottom edge at 0", QPoint(100, -size.height() + 1), false},
      {"bottom edge at 1", QPoint(100, -size.height() + 2), true},
      {"left edge one inside the right border", QPoint(w - 1, 50), true},
      {"left edge on the right border", QPoint(w, 50), false},
      {"top edge one inside the bottom border", QPoint(100, h - 1), true},
      {"top edge on the bottom border", QPoint(100, h), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.edge);
    std::unique_ptr<Display> shown = display({labelled(name, c.leftTop)});
    // A hidden label still has its entry, with null rectangles, so positions stay in step with
    // features by index.
    ASSERT_EQ(shown->displayPositions().size(), 1);
    const FeatureNomenclatureTool::FeatureDisplayPosition position = shown->displayPositions()[0];
    if (c.shown) {
      EXPECT_EQ(position.textArea(), textArea(name, c.leftTop));
      EXPECT_EQ(position.displayArea(), position.textArea());
    }
    else {
      EXPECT_TRUE(position.textArea().isNull());
      EXPECT_TRUE(position.displayArea().isNull());
    }
  }
}


// Layout goes through the features in order, and a label that would touch one already placed is
// hidden. The larger diameter comes first unless a feature has been centred on.
TEST_F(FeatureDisplayTest, AnEarlierLabelWinsAPixelAndCentringPutsAFeatureFirst) {
  const QRect large = textArea("Large", QPoint(60, 60));
  struct Case {
    int gap;
    double otherDiameter;
    QStringList order;
    // With gap 0 the two labels share exactly one column and the second is dropped; with gap 1
    // they are neighbours and both stay. In the last case a diameter of 50 beats 20, so the order
    // and the winner change over.
    QList<bool> shown;
  } cases[] = {{0, 5, {"Large", "Other"}, {true, false}},
               {1, 5, {"Large", "Other"}, {true, true}},
               {0, 50, {"Other", "Large"}, {true, false}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.otherDiameter + c.gap);
    // The other label starts on the large one's last column, or one past it.
    std::unique_ptr<Display> shown =
        display({labelled("Other", QPoint(large.right() + c.gap, 60), c.otherDiameter),
                 labelled("Large", large.topLeft(), 20)});
    QStringList order;
    QList<bool> visible;
    for (int i = 0; i < 2; i++) {
      order << shown->features()[i].name();
      visible << !shown->displayPositions()[i].textArea().isNull();
    }
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(visible, c.shown);
  }

  // Centring on the covered feature moves it to the front: laid out again, it is shown.
  std::unique_ptr<Display> shown = display(
      {labelled("Other", QPoint(large.right(), 60), 5), labelled("Large", large.topLeft(), 20)});
  // Index 1 is the covered "Other", whose diameter of 5 would sort it behind 20. Finding it at
  // index 0 afterwards shows that centring outranks size. The layout call has to follow, since the
  // label areas are renewed there.
  shown->centerFeature(shown->features()[1]);
  shown->handleViewChanged(tool);
  EXPECT_EQ(shown->features()[0].name(), "Other");
  EXPECT_FALSE(shown->displayPositions()[0].textArea().isNull());
  EXPECT_TRUE(shown->displayPositions()[1].textArea().isNull());
  double sample = 0, line = 0;
  // The middle of the viewport, converted to the cube, must lie within one cube pixel of the
  // feature, which proves that the view itself moved.
  vp->viewportToCube(vp->viewport()->width() / 2, vp->viewport()->height() / 2, sample, line);
  const QPair<double, double> centre = shown->featurePositions()[0].center();
  EXPECT_NEAR(sample, centre.first, 1.0);
  EXPECT_NEAR(line, centre.second, 1.0);
}


// The display area is what a feature covers in total: its text area plus room for the marks at its
// extent points. The text area must stay the same whichever marks are chosen.
TEST_F(FeatureDisplayTest, ExtentPointsGrowTheDisplayAreaByType) {
  const QPoint c(150, 110);
  const ReplyFeature wide = extended("Wide", c, 40, 30, 60, 50);
  QRect text;
  {
    std::unique_ptr<Display> shown = display({wide});
    text = shown->displayPositions()[0].textArea();
  }
  // The room kept around an arrow's point is 6 by 6 pixels, one less to the right and below: for
  // (150, 70) it spans 147 to 152 and 67 to 72.
  auto square = [](QPoint p) { return QRect(QPoint(p.x() - 3, p.y() - 3), QPoint(p.x() + 2, p.y() + 2)); };
  const QPoint n = c - QPoint(0, 40), s = c + QPoint(0, 30), e = c + QPoint(60, 0),
               w = c - QPoint(50, 0);
  // Corners combine the column of one side point with the row of another. Here ne is (210, 70) and
  // sw is (100, 140).
  const QPoint ne(e.x(), n.y()), nw(w.x(), n.y()), se(e.x(), s.y()), sw(w.x(), s.y());

  struct Case {
    FeatureNomenclatureTool::VectorType type;
    QList<QPoint> edges;
    QRect area;
  } cases[] = {
      {FeatureNomenclatureTool::Arrows4, {n, w, e, s},
       text | square(n) | square(w) | square(e) | square(s)},
      {FeatureNomenclatureTool::Arrows8, {ne, n, nw, e, w, se, s, sw},
       text | square(ne) | square(sw)},
      {FeatureNomenclatureTool::Box, {ne, nw, sw, se}, QRect(nw, se)},
  };
  for (const Case &cs : cases) {
    SCOPED_TRACE(cs.type);
    tool->setVectorType(cs.type);
    std::unique_ptr<Display> shown = display({wide}, cs.type);
    const FeatureNomenclatureTool::FeatureDisplayPosition position = shown->displayPositions()[0];
    EXPECT_EQ(position.edgePoints(), cs.edges);
    EXPECT_EQ(position.textArea(), text);
    EXPECT_EQ(position.displayArea(), cs.area);
  }

  // No extent northwards: no north point. A box narrower than the label: no box.
  ReplyFeature flat = extended("Flat", c, 0, 30, 60, 50);
  // Copying the centre's latitude makes the two texts identical, so the northern extent is exactly
  // zero and its point is left out; the others keep their order.
  flat.northernLatitude = flat.centerLatitude;
  tool->setVectorType(FeatureNomenclatureTool::Arrows4);
  EXPECT_EQ(display({flat}, FeatureNomenclatureTool::Arrows4)->displayPositions()[0].edgePoints(),
            QList<QPoint>({w, e, s}));
  // The box would be only 10 pixels wide, from 145 to 155, which is less than the label. Its four
  // corners are still reported, but they neither enlarge the display area nor get painted.
  const ReplyFeature narrow = extended("A rather long name", c, 20, 20, 5, 5);
  tool->setVectorType(FeatureNomenclatureTool::Box);
  std::unique_ptr<Display> boxed = display({narrow}, FeatureNomenclatureTool::Box);
  const FeatureNomenclatureTool::FeatureDisplayPosition position = boxed->displayPositions()[0];
  EXPECT_EQ(position.edgePoints().size(), 4);
  EXPECT_EQ(position.displayArea(), position.textArea());
  const QImage picture = painted(*boxed, FeatureNomenclatureTool::Box);
  // The wider area, 30 pixels more on each side, must hold no more ink than the text area, so no
  // box line shows around the label.
  EXPECT_EQ(inkedPixels(picture, position.textArea().adjusted(-30, -30, 30, 30)),
            inkedPixels(picture, position.textArea()));
}


// Arrows start on a rectangle two pixels outside the text area, and the distance from there to the
// extent point decides whether one is drawn.
TEST_F(FeatureDisplayTest, ArrowsRunFromTheLabelsBorderAndShortOnesAreDropped) {
  tool->setVectorType(FeatureNomenclatureTool::Arrows4);
  const QPoint c(150, 110);
  // A first display without marks supplies the text area, because the extents below are measured
  // from its edges.
  const QRect text = display({extended("Mark", c, 40, 0, 0, 0)})->displayPositions()[0].textArea();
  const QPoint centre((text.left() + text.right()) / 2, (text.top() + text.bottom()) / 2);
  // North far enough, east far enough, west exactly 10 pixels beyond the widened
  // border, south inside the widened rectangle.
  const int north = c.y() - (text.top() - 2 - 25);
  const int east = text.right() + 2 + 30 - c.x();
  const int west = c.x() - (text.left() - 2 - 10);
  const int south = text.bottom() + 1 - c.y();
  std::unique_ptr<Display> shown =
      display({extended("Mark", c, north, south, east, west)}, FeatureNomenclatureTool::Arrows4);
  const QList<QPoint> edges = shown->displayPositions()[0].edgePoints();
  // All four points are reported even though two arrows will not be drawn: the short ones are
  // dropped in painting, not in layout.
  ASSERT_EQ(edges.size(), 4);
  const QImage picture = painted(*shown, FeatureNomenclatureTool::Arrows4);
  picture.save(GuiScreenshot::folder() + "/FeatureDisplayTest-nomenclature-arrow-geometry.png");

  // The east arrow: its shaft starts on the right border line; at its point a
  // crossbar 10 pixels each way and a head of two 10-pixel strokes at 30 degrees.
  const QPoint e = edges[2];
  // The checks below use fixed offsets from the point, which hold only if the shaft is horizontal,
  // so the test stops here if it is not.
  ASSERT_EQ(e.y(), centre.y());
  EXPECT_TRUE(inked(picture, QPoint(text.right() + 2, e.y())));
  EXPECT_FALSE(inked(picture, QPoint(text.right() + 1, e.y() - 3)));
  EXPECT_TRUE(inked(picture, QPoint((text.right() + 2 + e.x()) / 2, e.y())));
  EXPECT_TRUE(inked(picture, e + QPoint(0, -10), 1));
  EXPECT_TRUE(inked(picture, e + QPoint(0, 10), 1));
  // A 10-pixel stroke at 30 degrees reaches about 8.7 back and 5 sideways; the radius of 1 absorbs
  // the rounding.
  EXPECT_TRUE(inked(picture, e + QPoint(-8, 5), 1));
  EXPECT_TRUE(inked(picture, e + QPoint(-8, -5), 1));
  EXPECT_FALSE(inked(picture, e + QPoint(3, 0), 1));

  // The north arrow meets the top border line above the label's centre column.
  const QPoint n = edges[0];
  EXPECT_TRUE(inked(picture, QPoint(centre.x(), text.top() - 2), 1));
  EXPECT_TRUE(inked(picture, n + QPoint(-10, 0), 1));
  EXPECT_TRUE(inked(picture, n + QPoint(10, 0), 1));

  // West (10 pixels of shaft) and south (inside the widened label) draw nothing.
  EXPECT_EQ(inkedPixels(picture, QRect(QPoint(0, text.top() - 1), QPoint(text.left() - 3, text.bottom() + 1))), 0);
  EXPECT_EQ(inkedPixels(picture, QRect(QPoint(text.left() - 1, text.bottom() + 3),
                                       QPoint(text.right() + 1, picture.height() - 1))),
            0);
}


// Positions computed for the old view must not be painted over the new one, so after a scroll the
// display stays blank until it is laid out again.
TEST_F(FeatureDisplayTest, NothingIsPaintedBetweenAViewChangeAndTheNextLayout) {
  std::unique_ptr<Display> shown = display({labelled("Moved", QPoint(80, 80))});
  EXPECT_GT(inkedPixels(painted(*shown, FeatureNomenclatureTool::None), vp->viewport()->rect()), 0);
  vp->scrollBy(7, 3);
  EXPECT_EQ(inkedPixels(painted(*shown, FeatureNomenclatureTool::None), vp->viewport()->rect()), 0);
  shown->handleViewChanged(tool);
  const QImage after = painted(*shown, FeatureNomenclatureTool::None);
  EXPECT_GT(inkedPixels(after, shown->displayPositions()[0].textArea()), 0);
  // Scrolling by (7, 3) moves the content left and up, taking the label from (80, 80) to (73, 77).
  EXPECT_EQ(shown->displayPositions()[0].textArea(), textArea("Moved", QPoint(73, 77)));

  // An empty display paints nothing, before and after a layout.
  std::unique_ptr<Display> empty = display({});
  EXPECT_TRUE(empty->displayPositions().isEmpty());
  EXPECT_EQ(inkedPixels(painted(*empty, FeatureNomenclatureTool::Box), vp->viewport()->rect()), 0);
}


// Checks overlap on the finished layout of both viewports, then checks on the picture that label
// ink stays inside the areas the layout reports.
TEST_F(FeatureDisplayTest, LabelsOnCameraAndMapViewportsNeverOverlap) {
  FramerCube framer(folder.path());
  MdiCubeViewport *camera =
      open(framer.storedCube("framer.cub", FramerFrame{64, 64, 16, 1, 1}), 4.0, QSize(300, 300));
  QList<ReplyFeature> features;
  for (MdiCubeViewport *viewport : {vp, camera}) {
    const double sampleStep = viewport == vp ? 40 : 12, lineStep = viewport == vp ? 15 : 5;
    const double firstSample = viewport == vp ? 200 : 10, firstLine = viewport == vp ? 110 : 20;
    // Four columns by three rows: i = 5 is column 1, row 1, named "Feature 5x". Diameters fall
    // from 30 to 19, so no two features of one viewport tie in size.
    for (int i = 0; i < 12; i++) {
      // Names of many lengths on a tight grid, so that labels run into each other.
      const QString name = QString("Feature %1%2").arg(i).arg(QString(i % 4, 'x'));
      features << featureAtCube(viewport, firstSample + sampleStep * (i % 4),
                                firstLine + lineStep * (i / 4), name, 30 - i);
    }
  }
  // One reply carries the features for both viewports. It is prepared before the tool is enabled,
  // and the displays are read only after the wait.
  answerWith(features);
  // Pure red sets the label text apart from the image beneath, which the pixel count below depends
  // on.
  tool->setFontColor(QColor(255, 0, 0));
  enable();
  waitIdle();

  for (MdiCubeViewport *viewport : {vp, camera}) {
    SCOPED_TRACE(viewport == vp ? "map" : "camera");
    const FeatureNomenclatureTool::ViewportFeatureDisplay *shown =
        tool->viewportFeatureDisplay(viewport);
    ASSERT_NE(shown, nullptr);
    QList<QRect> areas;
    for (const FeatureNomenclatureTool::FeatureDisplayPosition &position :
         shown->displayPositions()) {
      if (!position.textArea().isNull()) areas << position.textArea();
    }
    EXPECT_GE(areas.size(), 3);
    // Fewer than 12 means that some labels were hidden, so the grid really was tight enough to
    // make them collide; at least 3 keeps the pairwise check from passing on an almost empty list.
    EXPECT_LT(areas.size(), 12);
    for (int i = 0; i < areas.size(); i++) {
      for (int j = i + 1; j < areas.size(); j++) EXPECT_FALSE(areas[i].intersects(areas[j]));
    }

    // Every red pixel of the picture lies in one of the shown text boxes.
    viewport->viewport()->repaint();
    const QImage picture = viewport->viewport()->grab().toImage();
    GuiScreenshot::save(viewport->viewport(), viewport == vp ? "nomenclature-map-labels"
                                                             : "nomenclature-camera-labels");
    int red = 0, stray = 0;
    for (int x = 0; x < picture.width(); x++) {
      for (int y = 0; y < picture.height(); y++) {
        const QColor colour = picture.pixelColor(x, y);
        // Red must lead both other channels by at least 60, which skips greys and faint blends:
        // (200, 150, 150) is passed over, (255, 100, 100) is counted.
        if (colour.red() < colour.green() + 60 || colour.red() < colour.blue() + 60) continue;
        red++;
        bool inside = false;
        for (const QRect &area : areas) inside = inside || area.contains(x, y);
        if (!inside) stray++;
      }
    }
    // Without a minimum of red pixels, a picture with no labels at all would pass the stray check.
    EXPECT_GT(red, 50);
    EXPECT_EQ(stray, 0);
  }
}


// Both features have extents that lie wholly within the 320 by 240 view: the first spans 10 to 190
// across, the second 205 to 265, so their marks stay apart.
TEST_F(FeatureDisplayTest, ExtentMarksAsTheToolDrawsThem) {
  QList<ReplyFeature> features = {extended("Alpha Crater", QPoint(90, 70), 45, 45, 100, 80),
                                  extended("Beta", QPoint(235, 108), 20, 15, 30, 30)};
  answerWith(features);
  enable();
  waitIdle();
  for (FeatureNomenclatureTool::VectorType type :
       {FeatureNomenclatureTool::Arrows4, FeatureNomenclatureTool::Arrows8,
        FeatureNomenclatureTool::Box}) {
    // The reply is given and awaited once, before the loop. Nothing waits in here, so a new type
    // has to take effect by the time the picture is grabbed.
    tool->setVectorType(type);
    vp->viewport()->repaint();
    const QImage picture = vp->viewport()->grab().toImage();
    int marked = 0;
    for (int x = 0; x < picture.width(); x++) {
      for (int y = 0; y < picture.height(); y++) {
        const QColor colour = picture.pixelColor(x, y);
        // Text and marks are counted together, so this shows that plenty was drawn for each type
        // but not its shape; the exact geometry is checked in the tests above.
        if (colour.red() > colour.green() + 40) marked++;
      }
    }
    EXPECT_GT(marked, 200) << type;
    GuiScreenshot::save(vp->viewport(), QString("nomenclature-extents-%1").arg(type));
  }
}
