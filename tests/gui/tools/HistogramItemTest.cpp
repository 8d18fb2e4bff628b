#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QVector>

#include <memory>

#include <qwt_plot.h>
#include <qwt_scale_map.h>

#include "HistogramItem.h"
#include "../viewer/ViewerTesting.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  const QColor Face(0, 0, 200);

  //! What a pixel of a rendered bar is: its face, its light or dark bevel, background, or else.
  char kind(QRgb pixel) {
    if (pixel == qRgb(255, 255, 255)) return '.';
    if (pixel == Face.rgb()) return 'F';
    if (pixel == Face.lighter(125).rgb()) return 'L';
    if (pixel == Face.darker(125).rgb()) return 'D';
    return '?';
  }

  /**
   * Bars drawn through scale maps of one pixel per unit into a white
   * picture, without a plot: x from 0 at the left, y from 0 at the bottom
   * row (pixel 40), as a plot's canvas maps them.
   */
  struct Rendering {
    QImage image{48, 48, QImage::Format_RGB32};
    QwtScaleMap xMap;
    QwtScaleMap yMap;

    Rendering() {
      image.fill(Qt::white);
      xMap.setPaintInterval(0, 40);
      xMap.setScaleInterval(0, 40);
      yMap.setPaintInterval(40, 0);
      yMap.setScaleInterval(0, 40);
    }

    void draw(const HistogramItem &item) {
      QPainter painter(&image);
      item.draw(&painter, xMap, yMap, QRectF(image.rect()));
    }

    char at(int x, int y) const { return kind(image.pixel(x, y)); }

    //! The kinds of a row's pixels from column first to last.
    std::string row(int y, int first, int last) const {
      std::string kinds;
      for (int x = first; x <= last; x++) kinds += at(x, y);
      return kinds;
    }

    std::string column(int x, int first, int last) const {
      std::string kinds;
      for (int y = first; y <= last; y++) kinds += at(x, y);
      return kinds;
    }

    int drawnPixels() const {
      int count = 0;
      for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) count += at(x, y) != '.';
      }
      return count;
    }
  };

  QwtIntervalSeriesData series(const QVector<QwtIntervalSample> &samples) {
    return QwtIntervalSeriesData(samples);
  }

  std::unique_ptr<HistogramItem> item(const QVector<QwtIntervalSample> &samples) {
    auto bars = std::make_unique<HistogramItem>("bars");
    bars->setColor(Face);
    bars->setData(series(samples));
    return bars;
  }

  //! Counts the item's change notices to the plot.
  class CountingItem : public HistogramItem {
    public:
      int changes = 0;
      void itemChanged() override {
        changes++;
        HistogramItem::itemChanged();
      }
  };
}

// Two bins that share an edge, both above the baseline: the first gives up
// its last column so that its dark edge is not painted over by the light
// edge of the next; the last keeps its full width.
TEST(HistogramItem, DrawsBevelledBarsApartWithTheLastAtFullWidth) {
  Rendering picture;
  picture.draw(*item({QwtIntervalSample(20, 10, 20), QwtIntervalSample(10, 20, 30)}));

  // The first bar: columns 10 to 19, rows 20 (its value) to 40 (the baseline).
  EXPECT_EQ(picture.row(30, 9, 20), ".LLFFFFFFDDL");
  EXPECT_EQ(picture.column(14, 19, 41), ".LLFFFFFFFFFFFFFFFFFDD.");
  // Light along the top and the left, dark along the bottom and the right.
  EXPECT_EQ(picture.row(21, 10, 19), "LLLLLLLLDD");
  EXPECT_EQ(picture.row(40, 10, 19), "LDDDDDDDDD");
  EXPECT_EQ(picture.column(10, 20, 40), std::string(21, 'L'));
  // The second bar, 20 to 30 wide, from row 30.
  EXPECT_EQ(picture.row(35, 19, 31), "DLLFFFFFFFDD.");
  EXPECT_EQ(picture.column(25, 29, 41), ".LLFFFFFFFDD.");
}

TEST(HistogramItem, DrawsTheBarWithoutAFollowerAtFullWidth) {
  Rendering apart;
  apart.draw(*item({QwtIntervalSample(20, 10, 20)}));
  // Alone, the same bar reaches column 20: its face runs to 18.
  EXPECT_EQ(apart.row(30, 9, 21), ".LLFFFFFFFDD.");

  // A follower that does not touch it, or grows to the other side of the
  // baseline, leaves it whole too.
  Rendering gap;
  gap.draw(*item({QwtIntervalSample(20, 10, 20), QwtIntervalSample(10, 22, 30)}));
  EXPECT_EQ(gap.row(30, 9, 21), ".LLFFFFFFFDD.");
}

TEST(HistogramItem, BarsStartAtTheBaselineOnEitherSide) {
  struct Case {
    const char *name;
    QVector<QwtIntervalSample> samples;
    double baseline;
    bool horizontal;
    int drawn;           // pixels drawn, 0 for none
    QPoint face;         // a pixel of the face, when drawn
    QPoint background;   // a pixel beyond the bar
  };
  const Case cases[] = {
      {"empty series", {}, 0.0, false, 0, {}, {}},
      {"value at the baseline", {QwtIntervalSample(5, 10, 20)}, 5.0, false, 0, {}, {}},
      // From the baseline at 30 (row 10) down to the value 10 (row 30):
      // rows 11 to 29, columns 10 to 20.
      {"bar below the baseline", {QwtIntervalSample(10, 10, 20)}, 30.0, false, 19 * 11,
       {15, 20}, {15, 9}},
      // Horizontal: the interval 10 to 20 on y (rows 30 to 20), from x 0
      // to the value 25: rows 21 to 29, columns 0 to 25.
      {"horizontal bar", {QwtIntervalSample(25, 10, 20)}, 0.0, true, 9 * 26, {12, 25},
       {27, 25}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto bars = item(c.samples);
    bars->setBaseline(c.baseline);
    bars->setHistogramAttribute(HistogramItem::HorizontalBars, c.horizontal);
    Rendering picture;
    picture.draw(*bars);
    EXPECT_EQ(picture.drawnPixels(), c.drawn);
    if (c.drawn) {
      EXPECT_EQ(picture.at(c.face.x(), c.face.y()), 'F');
      EXPECT_EQ(picture.at(c.background.x(), c.background.y()), '.');
    }
  }
}

TEST(HistogramItem, TouchingHorizontalBarsKeepOnePixelBetween) {
  auto bars = item({QwtIntervalSample(20, 10, 20), QwtIntervalSample(30, 20, 30)});
  bars->setHistogramAttribute(HistogramItem::HorizontalBars);
  Rendering picture;
  picture.draw(*bars);
  // The first bar's interval maps to rows 30 up to 20, the second's to 20
  // up to 10; row 20 stays free between them. Each is light at its top and
  // left and dark at its bottom and right.
  EXPECT_EQ(picture.column(5, 9, 31), "..LLFFFFFDD.LLFFFFFDD..");
  EXPECT_EQ(picture.row(15, 0, 32), "LLFFFFFFFFFFFFFFFFFFFFFFFFFFFDD..");
  EXPECT_EQ(picture.row(25, 0, 32), "LLFFFFFFFFFFFFFFFFFDD............");
}

TEST(HistogramItem, BoundingRectangleReachesTheBaseline) {
  struct Case {
    const char *name;
    double baseline;
    bool horizontal;
    QRectF expected;
  };
  // Intervals 10 to 30 with values 5 and 8.
  const Case cases[] = {
      {"baseline below the values", 0.0, false, QRectF(QPointF(10, 0), QPointF(30, 8))},
      {"baseline above the values", 12.0, false, QRectF(QPointF(10, 5), QPointF(30, 12))},
      {"baseline inside the values", 6.0, false, QRectF(QPointF(10, 5), QPointF(30, 8))},
      {"horizontal, baseline below", 0.0, true, QRectF(QPointF(0, 10), QPointF(8, 30))},
      {"horizontal, baseline above", 12.0, true, QRectF(QPointF(5, 10), QPointF(12, 30))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    auto bars = item({QwtIntervalSample(5, 10, 20), QwtIntervalSample(8, 20, 30)});
    bars->setBaseline(c.baseline);
    bars->setHistogramAttribute(HistogramItem::HorizontalBars, c.horizontal);
    EXPECT_EQ(bars->boundingRect(), c.expected);
  }

  // Degenerate rectangles are handed on as the series gives them.
  auto empty = item({});
  EXPECT_EQ(empty->boundingRect(), QwtIntervalSeriesData().boundingRect());
  EXPECT_FALSE(empty->boundingRect().isValid());
  auto flat = item({QwtIntervalSample(5, 10, 20), QwtIntervalSample(5, 20, 30)});
  flat->setBaseline(100.0);
  EXPECT_EQ(flat->boundingRect(), QRectF(QPointF(10, 5), QPointF(30, 5)));
}

TEST(HistogramItem, ReportsOnlyRealChanges) {
  CountingItem bars;
  bars.setColor(Qt::red);
  bars.setColor(Qt::red);
  bars.setBaseline(2.0);
  bars.setBaseline(2.0);
  bars.setHistogramAttribute(HistogramItem::HorizontalBars, true);
  bars.setHistogramAttribute(HistogramItem::HorizontalBars, true);
  EXPECT_EQ(bars.changes, 3);
  bars.setHistogramAttribute(HistogramItem::HorizontalBars, false);
  EXPECT_EQ(bars.changes, 4);
  // New data is always news.
  bars.setData(series({QwtIntervalSample(1, 0, 1)}));
  bars.setData(series({QwtIntervalSample(1, 0, 1)}));
  EXPECT_EQ(bars.changes, 6);

  EXPECT_EQ(bars.color(), QColor(Qt::red));
  EXPECT_EQ(bars.baseline(), 2.0);
  EXPECT_FALSE(bars.testHistogramAttribute(HistogramItem::HorizontalBars));
  EXPECT_EQ(bars.data().size(), 1u);
}

TEST(HistogramItem, IsAnAutoscalingLegendItemAboveTheGrid) {
  HistogramItem bars("Frequency");
  EXPECT_EQ(bars.rtti(), int(QwtPlotItem::Rtti_PlotHistogram));
  EXPECT_EQ(bars.title().text(), "Frequency");
  EXPECT_TRUE(bars.testItemAttribute(QwtPlotItem::AutoScale));
  EXPECT_TRUE(bars.testItemAttribute(QwtPlotItem::Legend));
  EXPECT_EQ(bars.z(), 20.0);
  EXPECT_EQ(bars.baseline(), 0.0);
  EXPECT_FALSE(bars.color().isValid());
  EXPECT_EQ(bars.data().size(), 0u);
}

TEST(HistogramItem, GuardedPointerTurnsNullWithItsPlot) {
  auto plot = std::make_unique<QwtPlot>();
  QPointer<HistogramItem> bars = new HistogramItem("bars");
  bars->attach(plot.get());
  ASSERT_EQ(plot->itemList(QwtPlotItem::Rtti_PlotHistogram).size(), 1);
  plot.reset();
  EXPECT_TRUE(bars.isNull());
}

// A figure's viewport pixels are kept as the cube positions under them in
// the viewport the figure was drawn in; without one, nothing is kept.
TEST(HistogramItem, KeepsVerticesAsCubePositionsOfItsViewport) {
  HistogramItem bars("bars");
  bars.setVertices({QPoint(3, 4)});
  EXPECT_TRUE(bars.getVertices().isEmpty());
  EXPECT_EQ(bars.getViewPort(), nullptr);

  TemporaryFolder folder;
  FakeCubeDataThread thread;
  auto host = std::make_unique<ViewerHost>(writeCube(folder.filePath("figure.cub"), 20, 10),
                                           40, 20, &thread);
  host->show();
  thread.replyAll();
  host->viewport->setScale(2.0, 10.0, 5.0);
  bars.setViewPort(host->viewport);
  EXPECT_EQ(bars.getViewPort(), host->viewport);

  const QList<QPoint> figure = {{0, 0}, {21, 11}, {39, 19}};
  bars.setVertices(figure);
  const QList<QPointF> vertices = bars.getVertices();
  ASSERT_EQ(vertices.size(), 3);
  for (int i = 0; i < figure.size(); i++) {
    SCOPED_TRACE(i);
    double sample = 0.0, line = 0.0;
    host->viewport->viewportToCube(figure[i].x(), figure[i].y(), sample, line);
    EXPECT_EQ(vertices[i], QPointF(sample, line));
  }
  // At twice the size, one cube pixel is two viewport pixels across.
  EXPECT_DOUBLE_EQ(vertices[1].x() - vertices[0].x(), 10.5);
  EXPECT_DOUBLE_EQ(vertices[1].y() - vertices[0].y(), 5.5);

  // A new figure replaces the old; the viewport's end leaves no dangling pointer.
  bars.setVertices({{21, 11}});
  EXPECT_EQ(bars.getVertices().size(), 1);
  host.reset();
  EXPECT_EQ(bars.getViewPort(), nullptr);
  EXPECT_EQ(bars.getVertices().size(), 1);
  bars.setVertices(figure);
  EXPECT_TRUE(bars.getVertices().isEmpty());
}
