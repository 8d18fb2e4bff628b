/*
 * Tests plot curves from their styling and markers, through their exchange format, to the sources,
 * outlines and legend handle of CubePlotCurve. Expected bytes are put together by Golden, apart
 * from the code under test, and the same bytes are then cut and patched to see that a damaged
 * curve is refused. The legend test replaces the menu, configure and drag hooks in
 * CubePlotCurve::interaction(), which all curves share, and resets them at its end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QImage>
#include <QLinearGradient>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QtEndian>

#include <qwt_plot.h>
#include <qwt_plot_marker.h>
#include <qwt_point_data.h>

#include "../viewer/ViewerTesting.h"
#include "CubePlotCurve.h"
#include "IException.h"
#include "PlotCurve.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The series is allocated for setData(), which takes it over as Qwt's own setData() does, so
  // callers do not delete it.
  QwtPointSeriesData *series(const QVector<QPointF> &points) {
    return new QwtPointSeriesData(points);
  }

  ::testing::AssertionResult expectMessageContains(const char *, const char *,
                                                   const QString &message,
                                                   const QString &part) {
    // EXPECT_PRED_FORMAT2 passes the source text of both arguments first, which is not needed
    // here. A failure prints the message and the part that was looked for.
    if (message.contains(part)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "[" << message.toStdString() << "] lacks [" << part.toStdString() << "]";
  }

  // Turns the outcome of a call into text, so that one comparison covers both cases: the
  // exception's message, or "<no error>". Exceptions other than IException pass through.
  QString messageOf(const std::function<void()> &call) {
    try {
      call();
    }
    catch (IException &e) {
      return e.what();
    }
    return "<no error>";
  }

  //! The exchange format's primitives as its tables give them, apart from the library's writer.
  struct Golden {
    QByteArray bytes;
    void raw(const QByteArray &text) { bytes.append(text); }
    void integer(qint32 value) {
      char b[4];
      // Plain numbers are little-endian on every machine: 3 is written as 03 00 00 00.
      qToLittleEndian(value, b);
      bytes.append(b, 4);
    }
    void real(double value) {
      quint64 bits;
      // The bit pattern is copied, not converted, so values such as -1e-300 are compared down to
      // the last bit.
      std::memcpy(&bits, &value, 8);
      char b[8];
      qToLittleEndian(bits, b);
      bytes.append(b, 8);
    }
    void text(const QString &text) {
      // The length counts UTF-8 bytes, not characters. The title used below has 14 characters but
      // 17 bytes, since the dash takes three and the Greek letter two.
      integer(text.toUtf8().size());
      bytes.append(text.toUtf8());
    }
    template <typename Fill>
    void block(Fill fill) {
      // A block is a little-endian length followed by data in Qt's big-endian stream format. The
      // data goes to a buffer of its own first, because its length has to stand in front of it.
      QByteArray inner;
      QBuffer buffer(&inner);
      buffer.open(QIODevice::WriteOnly);
      QDataStream stream(&buffer);
      // The layout of streamed pens and brushes depends on the stream version, so it is fixed here
      // and does not follow the Qt in use.
      stream.setVersion(12);
      stream.setByteOrder(QDataStream::BigEndian);
      fill(stream);
      integer(inner.size());
      bytes.append(inner);
    }
  };

  //! A curve as a plot tool makes it: titled, styled, with points.
  void style(PlotCurve &curve) {
    curve.setTitle(QString::fromUtf8("Mittelwert – Δ"));
    curve.setColor(QColor(10, 20, 30, 128));
    // The red pen and the blue symbol pen are set on purpose after the curve's colour, which has
    // to win over both. Points such as 1/3 and -1e-300 show any loss of precision.
    curve.setPen(QPen(QBrush(Qt::red), 3, Qt::DashLine));
    curve.setMarkerSymbol(QwtSymbol(QwtSymbol::Diamond, QBrush(Qt::green), QPen(Qt::blue),
                                    QSize(9, 7)));
    curve.setData(series({{1.0, 0.1}, {2.5, -1e-300}, {3.0, 1.0 / 3.0}}));
  }

  //! Lets the event loop run once: queued calls, then the deletions they asked for.
  void passOfEventLoop() {
    QCoreApplication::processEvents();
    // processEvents() does not carry out deleteLater() requests when called outside a running
    // event loop, so they are sent here. They come second because a queued call may itself ask for
    // a deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  int visibleMarkers(const PlotCurve &curve) {
    int visible = 0;
    for (QwtPlotMarker *marker : curve.markers()) visible += marker->isVisible() ? 1 : 0;
    return visible;
  }
}

TEST(PlotCurve, TheCurveColourOverridesItsPens) {
  PlotCurve curve(PlotCurve::Band, PlotCurve::Units(42));
  EXPECT_EQ(curve.xUnits(), PlotCurve::Band);
  EXPECT_EQ(int(curve.yUnits()), 42);
  EXPECT_EQ(curve.color(), QColor(Qt::white));
  EXPECT_EQ(curve.title().text(), "");
  EXPECT_EQ(curve.markerSymbol().style(), QwtSymbol::NoSymbol);
  EXPECT_EQ(curve.markerSymbol().size(), QSize(6, 6));

  curve.setColor(Qt::blue);
  curve.setPen(QPen(QBrush(Qt::red), 2, Qt::SolidLine));
  // The pen's red gives way to the curve's blue, while its width of 2 stays.
  EXPECT_EQ(curve.pen().color(), QColor(Qt::blue));
  EXPECT_EQ(curve.pen().width(), 2);
  curve.setData(series({{1, 1}, {2, 2}}));
  curve.setMarkerSymbol(QwtSymbol(QwtSymbol::Ellipse, QBrush(), QPen(Qt::yellow), QSize(5, 5)));
  EXPECT_EQ(curve.markerSymbol().pen().color(), QColor(Qt::blue));
  // A later colour change has to reach the markers that already exist, not just the pen and the
  // symbol kept for new ones.
  curve.setColor(Qt::green);
  EXPECT_EQ(curve.pen().color(), QColor(Qt::green));
  ASSERT_EQ(curve.markers().size(), 2);
  for (QwtPlotMarker *marker : curve.markers()) {
    EXPECT_EQ(marker->symbol()->pen().color(), QColor(Qt::green));
    EXPECT_EQ(marker->symbol()->style(), QwtSymbol::Ellipse);
    // Each marker has a symbol of its own, which it deletes with itself.
    EXPECT_NE(marker->symbol(), &curve.markerSymbol());
  }
}

TEST(PlotCurve, MarkersFollowTheDataAndKeepTheirVisibility) {
  PlotCurve curve(PlotCurve::PixelNumber, PlotCurve::PixelValue);
  curve.setData(series({}));
  EXPECT_TRUE(curve.markers().isEmpty());
  curve.setMarkerVisible(false);
  // No earlier markers: the new ones are visible.
  curve.setData(series({{1, 2}, {3, 4}}));
  EXPECT_EQ(visibleMarkers(curve), 2);
  EXPECT_EQ(curve.markers()[1]->value(), QPointF(3, 4));

  curve.setMarkerVisible(false);
  // Three markers replace two hidden ones and stay hidden: the state is taken over from the old
  // markers.
  curve.setData(series({{1, 2}, {3, 4}, {5, 6}}));
  EXPECT_EQ(curve.markers().size(), 3);
  EXPECT_EQ(visibleMarkers(curve), 0);
  curve.setPen(QPen(Qt::red));
  curve.setMarkerSymbol(QwtSymbol(QwtSymbol::Rect));
  EXPECT_EQ(visibleMarkers(curve), 0);

  // Attached markers belong to the curve's plot; detached ones to none.
  QwtPlot plot;
  EXPECT_EQ(curve.markers()[0]->plot(), nullptr);
  curve.attach(&plot);
  curve.attachMarkers();
  EXPECT_EQ(plot.itemList(QwtPlotItem::Rtti_PlotMarker).size(), 3);
  // The new marker has to be attached to the same plot by itself, and the three old ones must be
  // gone from it.
  curve.setData(series({{7, 8}}));
  EXPECT_EQ(plot.itemList(QwtPlotItem::Rtti_PlotMarker).size(), 1);
  curve.clearMarkers();
  EXPECT_EQ(plot.itemList(QwtPlotItem::Rtti_PlotMarker).size(), 0);
  // The plot is declared after the curve and so is destroyed first, and a QwtPlot by default
  // deletes the items still attached to it. Without this line it would delete a curve that lives
  // on the stack.
  curve.detach();
}

TEST(PlotCurveBytes, TheCurveLayersAreWrittenAsTheirTablesSay) {
  CubePlotCurve curve(PlotCurve::Band, PlotCurve::Wavelength);
  style(curve);
  Golden golden;
  golden.raw("PLOT_CURVE_V1");
  golden.text(QString::fromUtf8("Mittelwert – Δ"));
  golden.integer(1);
  golden.integer(8);
  // The pen is written with the curve's colour, not with the red it was set with.
  golden.block([](QDataStream &s) { s << QPen(QBrush(QColor(10, 20, 30, 128)), 3, Qt::DashLine); });
  golden.block([](QDataStream &s) { s << QColor(10, 20, 30, 128); });
  golden.block([](QDataStream &s) {
    // Brush, pen, size and style follow one another; 2 is the value of QwtSymbol::Diamond.
    s << QBrush(Qt::green) << QPen(QColor(10, 20, 30, 128)) << QSize(9, 7) << qint32(2);
  });
  // The number of points, followed by x and y of each: 3 points take 4 + 3 * 16 = 52 bytes.
  golden.integer(3);
  golden.real(1.0);
  golden.real(0.1);
  golden.real(2.5);
  golden.real(-1e-300);
  golden.real(3.0);
  golden.real(1.0 / 3.0);
  // The qualified call skips the override and writes the first layer alone. Comparing hex text
  // keeps a failure readable.
  EXPECT_EQ(curve.PlotCurve::toByteArray().toHex(), golden.bytes.toHex());

  // The second layer follows the first without a gap: its header, then two zero counts, since this
  // curve has no sources and no outlines.
  golden.raw("PLOT_TOOL_CURVE_V1");
  golden.integer(0);
  golden.integer(0);
  EXPECT_EQ(curve.toByteArray().toHex(), golden.bytes.toHex());

  std::unique_ptr<QMimeData> mime(curve.createMimeData());
  EXPECT_EQ(mime->formats(), QStringList({"application/tavi3-plot-curve"}));
  EXPECT_EQ(mime->data("application/tavi3-plot-curve"), golden.bytes);
}

TEST(PlotCurveBytes, ACurveReadBackIsTheCurveWritten) {
  TemporaryFolder folder;
  const QString path = writeCube(folder.filePath(QString::fromUtf8("Bänd.lev1.cub")), 8, 8);
  ViewerHost host(path, 64, 64);
  CubePlotCurve curve(PlotCurve::Band, PlotCurve::Units(99));
  style(curve);
  // The first source has an outline of two points and the second none, so empty outlines have to
  // survive the trip as well. The cube's name contains an umlaut to test its encoding.
  curve.addSource(host.viewport, {QPoint(0, 0), QPoint(3, 5)}, 2);
  curve.addSource(host.viewport, {}, -1);

  CubePlotCurve copy(curve.toByteArray());
  EXPECT_EQ(copy.title().text(), curve.title().text());
  EXPECT_EQ(copy.xUnits(), PlotCurve::Band);
  EXPECT_EQ(int(copy.yUnits()), 99);
  EXPECT_EQ(copy.pen(), curve.pen());
  EXPECT_EQ(copy.color(), QColor(10, 20, 30, 128));
  EXPECT_EQ(copy.markerSymbol().brush(), QBrush(Qt::green));
  EXPECT_EQ(copy.markerSymbol().pen().color(), QColor(10, 20, 30, 128));
  EXPECT_EQ(copy.markerSymbol().size(), QSize(9, 7));
  EXPECT_EQ(copy.markerSymbol().style(), QwtSymbol::Diamond);
  ASSERT_EQ(copy.dataSize(), 3u);
  for (int i = 0; i < 3; i++) {
    const QPointF read = copy.sample(i), written = curve.sample(i);
    // QPointF's == allows small differences, which would hide a lost bit, so the memory is
    // compared.
    EXPECT_EQ(std::memcmp(&read, &written, sizeof(QPointF)), 0);
  }
  EXPECT_EQ(copy.markers().size(), 3);
  EXPECT_EQ(copy.sourceCube(), curve.sourceCube());
  EXPECT_EQ(copy.sourceVertices(), curve.sourceVertices());
  // Writing the copy again must give the same bytes, which also covers whatever the checks above
  // do not look at.
  EXPECT_EQ(copy.toByteArray(), curve.toByteArray());

  CubePlotCurve empty(PlotCurve::Band, PlotCurve::Band);
  CubePlotCurve emptyCopy(empty.toByteArray());
  EXPECT_EQ(emptyCopy.title().text(), "");
  EXPECT_EQ(emptyCopy.dataSize(), 0u);
  EXPECT_TRUE(emptyCopy.markers().isEmpty());
}

TEST(PlotCurveBytes, MalformedBytesAreRefusedWithoutReadingPastTheirEnd) {
  CubePlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
  style(curve);
  const QByteArray whole = curve.toByteArray();
  const QByteArray curveLayer = curve.PlotCurve::toByteArray();
  const QString small = "The given byte array is not large enough to contain the required header";
  const QString wrong = "The given byte array does not contain the required header";
  const QString cut = "The given byte array is truncated";

  auto read = [](const QByteArray &bytes) {
    return messageOf([&] { CubePlotCurve c(bytes); });
  };
  EXPECT_PRED_FORMAT2(expectMessageContains, read("PLOT_CURVE_V1"), small);
  EXPECT_PRED_FORMAT2(expectMessageContains, read("XLOT_CURVE_V1x"), wrong);
  // Long enough, but it starts with the header of the second layer where the first is due.
  EXPECT_PRED_FORMAT2(expectMessageContains, read("PLOT_TOOL_CURVE_V1" + QByteArray(8, 0)), wrong);
  // A sound first layer with nothing after it: the second header is what is missing here.
  EXPECT_PRED_FORMAT2(expectMessageContains, read(curveLayer), small);
  EXPECT_PRED_FORMAT2(expectMessageContains, read(curveLayer + "PLOT_TOOL_CURVE_V2xxxxxx"), wrong);

  // Every cut inside the curve layer, and every cut of the second layer past its header.
  for (int size = 14; size < curveLayer.size(); size++) {
    EXPECT_PRED_FORMAT2(expectMessageContains, read(whole.left(size)), cut) << size;
  }
  CubePlotCurve sourced(PlotCurve::Band, PlotCurve::PixelValue);
  sourced.copySource(curve);
  QByteArray withSources = curveLayer + "PLOT_TOOL_CURVE_V1";
  Golden tail;
  // One source name of 5 bytes, then one outline of two points. That makes 4 + 4 + 5 + 4 + 4 + 32
  // = 53 bytes after the header.
  tail.integer(1);
  tail.text("a.cub");
  tail.integer(1);
  tail.integer(2);
  tail.real(1);
  tail.real(2);
  tail.real(3);
  tail.real(4);
  withSources += tail.bytes;
  EXPECT_NO_THROW(CubePlotCurve ok(withSources));
  // The second header has 18 bytes, so 19 is the first size that goes past it.
  for (int size = curveLayer.size() + 19; size < withSources.size(); size++) {
    EXPECT_PRED_FORMAT2(expectMessageContains, read(withSources.left(size)), cut) << size;
  }

  // Counts and lengths far past the end, and negative ones.
  auto patched = [&](int offset, qint32 value) {
    QByteArray bytes = withSources;
    qToLittleEndian(value, bytes.data() + offset);
    return read(bytes);
  };
  EXPECT_PRED_FORMAT2(expectMessageContains, patched(13, 0x7fffffff), cut);  // title length
  EXPECT_PRED_FORMAT2(expectMessageContains, patched(13, -5), cut);
  const int names = curveLayer.size() + 18;
  EXPECT_PRED_FORMAT2(expectMessageContains, patched(names, 0x40000000), cut);
  EXPECT_PRED_FORMAT2(expectMessageContains, patched(names + 4, -1), cut);  // name length
  // Steps over the name count, the name's length, its 5 bytes and the outline count, and so
  // reaches the point count of the first outline.
  const int vertices = names + 4 + 4 + 5 + 4;
  EXPECT_PRED_FORMAT2(expectMessageContains, patched(vertices, 0x7fffffff), cut);
  // The 3 points fill the last 48 bytes of the layer, with their count in the 4 bytes before.
  // 0x10000000 points of 16 bytes are 2^32 bytes, which a 32-bit product would turn into 0, so the
  // size check has to work in a wider type or divide.
  EXPECT_PRED_FORMAT2(expectMessageContains, patched(curveLayer.size() - 4 - 48, 0x10000000), cut);
  // Zero or negative counts read nothing.
  EXPECT_EQ(patched(vertices, -3), "<no error>");
  CubePlotCurve none([&] {
    QByteArray bytes = withSources;
    qToLittleEndian(qint32(-2), bytes.data() + names);
    // With a negative count no name is read, so the name's length and 5 bytes are taken out. The
    // outline count then follows directly and the single outline is still found.
    return bytes.left(names + 4) + bytes.mid(names + 4 + 4 + 5);
  }());
  EXPECT_TRUE(none.sourceCube().isEmpty());
  EXPECT_EQ(none.sourceVertices().size(), 1);
}

TEST(PlotCurveBytes, PenCountsPastTheirBlockAreRefusedBeforeQtSizesAListByThem) {
  // Qt's readers size the dash and gradient-stop lists by their counts first.
  auto bytesWith = [](const QPen &pen) {
    CubePlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
    curve.setPen(pen);
    return curve.toByteArray();
  };
  // Numbers inside a block are in Qt's big-endian order, so they need a different patcher from the
  // one for the format's own numbers.
  auto patchedBigEndian = [](QByteArray bytes, int offset, quint32 value) {
    qToBigEndian(value, bytes.data() + offset);
    return bytes;
  };
  // An empty title puts the pen block at 29; the dash count of a solid-brush pen is at 103 in it.
  QPen dashed(Qt::red);
  dashed.setDashPattern({1, 2});
  const QByteArray dashes = bytesWith(dashed);
  // 29 is the 13-byte header, the title's length, two more integers and the block's length: 13 + 4
  // + 8 + 4. The check makes sure that the offset really hits the count of the two dashes before
  // it is patched.
  ASSERT_EQ(qFromBigEndian<quint32>(dashes.constData() + 29 + 103), 2u);
  QLinearGradient gradient(0, 0, 1, 1);
  gradient.setColorAt(0, Qt::red);
  gradient.setColorAt(1, Qt::blue);
  // The curve's colour replaces any pen brush, so another program's gradient pen is put in.
  auto withPenBlock = [&](const QPen &pen) {
    QByteArray bytes = bytesWith(QPen());
    const int length = qFromLittleEndian<qint32>(bytes.constData() + 25);
    Golden block;
    block.block([&](QDataStream &stream) { stream << pen; });
    // Swaps the whole block: the first 25 bytes end before its length, the new block brings its
    // own, and the rest resumes behind the old data.
    return bytes.left(25) + block.bytes + bytes.mid(29 + length);
  };
  const QByteArray stops = withPenBlock(QPen(QBrush(gradient), 2));
  ASSERT_EQ(qFromBigEndian<quint32>(stops.constData() + 29 + 11 + 28), 2u);

  // The genuine ones read back.
  EXPECT_EQ(CubePlotCurve(dashes).pen().dashPattern(), dashed.dashPattern());
  // (The curve's colour then replaces the gradient, as it replaces any pen colour.)
  EXPECT_NO_THROW(CubePlotCurve c(stops));
  // One more than the two entries present, the largest signed number, and a value that is -1 when
  // read as signed.
  for (quint32 count : {3u, 0x7fffffffu, 0xffffffffu}) {
    EXPECT_PRED_FORMAT2(expectMessageContains, messageOf([&] {
      CubePlotCurve c(patchedBigEndian(dashes, 29 + 103, count));
    }), "The given byte array is truncated");
    EXPECT_PRED_FORMAT2(expectMessageContains, messageOf([&] {
      CubePlotCurve c(patchedBigEndian(stops, 29 + 11 + 28, count));
    }), "The given byte array is truncated");
  }
  // A pen with a picture as its brush is refused with the same message, although its block is
  // complete.
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(Qt::red);
  EXPECT_PRED_FORMAT2(expectMessageContains,
                      messageOf([&] { CubePlotCurve c(withPenBlock(QPen(QBrush(picture), 1))); }),
                      "The given byte array is truncated");
}

TEST(CubePlotCurve, NamesItselfAfterItsSources) {
  TemporaryFolder folder;
  ViewerHost a(writeCube(folder.filePath("a.cub"), 4, 4), 32, 32);
  ViewerHost b(writeCube(folder.filePath("b.cub"), 4, 4), 32, 32);
  ViewerHost m01(writeCube(folder.filePath("m01.lev1.cub"), 4, 4), 32, 32);

  CubePlotCurve curve(PlotCurve::Band, PlotCurve::PixelValue);
  QSignalSpy repaints(&curve, &CubePlotCurve::needsRepaint);
  curve.setTitle("Average");
  curve.setSource(a.viewport, {QPoint(1, 1)}, 1);
  curve.setSource(b.viewport, {QPoint(1, 1)}, 2);
  // The second source replaces the first, and so does its suffix: it is built on the title that
  // was set, not on "Average - a+1".
  EXPECT_EQ(curve.title().text(), "Average - b+2");
  curve.setSource(m01.viewport, {}, 0);
  // The name ends at its first dot, so "m01.lev1.cub" gives "m01". Band 0 is still shown, while
  // the negative band below drops the suffix.
  EXPECT_EQ(curve.title().text(), "Average - m01+0");
  curve.setSource(m01.viewport, {}, -1);
  EXPECT_EQ(curve.title().text(), "Average - m01");
  EXPECT_EQ(curve.sourceCube(), QStringList({m01.cube.fileName()}));
  EXPECT_EQ(repaints.count(), 4);

  // A null viewport adds nothing and does not ask for a repaint, so the count stays at the 4 of
  // the calls above.
  curve.addSource(nullptr, {}, 3);
  EXPECT_EQ(repaints.count(), 4);
  curve.enableAutoRenaming(false);
  curve.addSource(a.viewport, {QPoint(0, 0)}, 3);
  EXPECT_EQ(curve.title().text(), "Average - m01");
  EXPECT_EQ(curve.sourceCube().size(), 2);

  curve.setSource({a.viewport, b.viewport}, {{QPoint(0, 0)}, {QPoint(8, 8)}}, {1, 2});
  // The call with lists adds to the two sources already there, 2 + 2 = 4, whereas the single form
  // above left one.
  EXPECT_EQ(curve.sourceCube().size(), 4);
  double sample, line;
  b.viewport->viewportToCube(8, 8, sample, line);
  // Outlines are kept in cube coordinates, converted from the viewport's when the source is added,
  // so they stay on the same pixels when the view changes.
  EXPECT_EQ(curve.sourceVertices()[3], QList<QPointF>({QPointF(sample, line)}));
}

TEST(CubePlotCurve, DrawsItsOutlinesClosedInItsPen) {
  TemporaryFolder folder;
  ViewerHost host(writeCube(folder.filePath("outline.cub"), 16, 16), 64, 64);
  ViewerHost other(writeCube(folder.filePath("other.cub"), 16, 16), 64, 64);
  CubePlotCurve curve(PlotCurve::PixelNumber, PlotCurve::PixelValue);
  curve.setColor(Qt::red);
  // Even with a pen style that draws nothing, the outline is expected in the curve's colour below.
  curve.setPen(QPen(Qt::NoPen));
  curve.setSource(host.viewport, {QPoint(10, 10), QPoint(40, 10), QPoint(40, 30)}, 1);

  auto painted = [&](CubeViewport *viewport) {
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    curve.paint(viewport, &painter);
    // The painter has to let go of the image before the image is returned.
    painter.end();
    return image;
  };
  QImage image = painted(host.viewport);
  int x1, y1, x2, y2;
  host.viewport->cubeToViewport(curve.sourceVertices()[0][0].x(),
                                curve.sourceVertices()[0][0].y(), x1, y1);
  host.viewport->cubeToViewport(curve.sourceVertices()[0][2].x(),
                                curve.sourceVertices()[0][2].y(), x2, y2);
  // The closing segment runs from the last vertex back to the first.
  const QPoint middle((x1 + x2) / 2, (y1 + y2) / 2);
  int red = 0;
  // Looks at 3 by 3 pixels, since rounding may put the line one pixel beside the computed middle.
  for (int dy = -1; dy <= 1; dy++) {
    for (int dx = -1; dx <= 1; dx++) {
      red += QColor(image.pixel(middle + QPoint(dx, dy))) == QColor(Qt::red) ? 1 : 0;
    }
  }
  EXPECT_GE(red, 1);
  EXPECT_EQ(QColor(image.pixel(x1, y1)), QColor(Qt::red));
  EXPECT_EQ(QColor(image.pixel(32, 50)), QColor(Qt::black));
  // The other viewport shows a different cube, which is not among the curve's sources, so its
  // picture stays black.
  EXPECT_EQ(painted(other.viewport), [] {
    QImage black(64, 64, QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
  }());
}

TEST(CubePlotCurve, APastedSourceWithoutOutlineDrawsNothing) {
  TemporaryFolder folder;
  ViewerHost host(writeCube(folder.filePath("named.cub"), 16, 16), 64, 64);
  CubePlotCurve written(PlotCurve::PixelNumber, PlotCurve::PixelValue);
  written.setColor(Qt::red);
  // Another program's bytes may name more sources than they give outlines.
  Golden tail;
  tail.raw("PLOT_TOOL_CURVE_V1");
  // Two names but one outline, with the viewport's cube as the second name. Painting finds the
  // cube at index 1, where the list of outlines has no entry.
  tail.integer(2);
  tail.text("elsewhere.cub");
  tail.text(host.viewport->cube()->fileName());
  tail.integer(1);
  tail.integer(2);
  tail.real(1);
  tail.real(1);
  tail.real(9);
  tail.real(9);
  CubePlotCurve pasted(written.PlotCurve::toByteArray() + tail.bytes);
  ASSERT_EQ(pasted.sourceCube().size(), 2);
  ASSERT_EQ(pasted.sourceVertices().size(), 1);

  QImage image(64, 64, QImage::Format_RGB32);
  image.fill(Qt::black);
  QPainter painter(&image);
  pasted.paint(host.viewport, &painter);
  painter.end();
  QImage black(64, 64, QImage::Format_RGB32);
  black.fill(Qt::black);
  EXPECT_EQ(image, black);
}

TEST(CubePlotCurve, TheLegendHandleCutsCopiesDeletesAndDrags) {
  QWidget legend;
  QWidget *label = new QWidget(&legend);
  label->resize(40, 12);
  QwtPlot plot;

  auto press = [&](Qt::MouseButton button) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(3, 3), QPointF(3, 3), button, button,
                      Qt::NoModifier);
    // sendEvent() delivers at once, so menu and drag hooks have finished by the time it returns.
    return QApplication::sendEvent(label, &event);
  };
  auto makeCurve = [&] {
    CubePlotCurve *curve = new CubePlotCurve(PlotCurve::Band, PlotCurve::PixelValue);
    curve->setTitle("handled");
    curve->setData(series({{1, 2}}));
    curve->attach(&plot);
    curve->setLegendItem(label);
    return curve;
  };
  QString chosen;
  // Stands in for showing the menu, which would wait for a user. It sees later changes of the
  // chosen text, as it holds a reference to it, and a null result means the menu was dismissed.
  CubePlotCurve::interaction().menu = [&](QMenu *menu, const QPoint &) -> QAction * {
    QStringList texts;
    for (QAction *action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, QStringList({"Cut", "Copy", "", "Delete", "", "Configure..."}));
    for (QAction *action : menu->actions()) {
      // Separators have an empty text too, so without the first condition an empty choice would
      // pick one instead of dismissing the menu.
      if (!chosen.isEmpty() && action->text() == chosen) return action;
    }
    return nullptr;
  };

  // QPointer becomes null when the curve is deleted, which is how the checks below notice a
  // deletion.
  QPointer<CubePlotCurve> curve = makeCurve();
  QApplication::clipboard()->clear();
  chosen = "";
  EXPECT_TRUE(press(Qt::RightButton));
  chosen = "Copy";
  press(Qt::RightButton);
  const QByteArray copied = QApplication::clipboard()->mimeData()->data(CubePlotCurve::MimeType);
  EXPECT_EQ(copied, curve->toByteArray());
  passOfEventLoop();
  ASSERT_FALSE(curve.isNull());
  EXPECT_EQ(curve->color().alpha(), 255);

  chosen = "Cut";
  QApplication::clipboard()->clear();
  press(Qt::RightButton);
  // Cutting makes the curve transparent at once but leaves the deletion to the event loop, so the
  // curve still exists right after the press.
  EXPECT_EQ(curve->color().alpha(), 0);
  EXPECT_FALSE(curve.isNull());
  passOfEventLoop();
  EXPECT_TRUE(curve.isNull());
  // The bytes equal the earlier copy, so they were taken before the colour was made transparent; a
  // pasted curve is visible.
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data(CubePlotCurve::MimeType), copied);

  curve = makeCurve();
  chosen = "Delete";
  press(Qt::RightButton);
  passOfEventLoop();
  EXPECT_TRUE(curve.isNull());

  int configured = 0;
  CubePlotCurve::interaction().configure = [&](CubePlotCurve *) { configured++; };
  curve = makeCurve();
  QSignalSpy repaints(curve.data(), &CubePlotCurve::needsRepaint);
  chosen = "Configure...";
  press(Qt::RightButton);
  EXPECT_EQ(configured, 1);
  EXPECT_EQ(repaints.count(), 1);

  Qt::DropAction dropped = Qt::CopyAction;
  QByteArray dragged;
  // Takes the place of running the drag. The bytes are copied while the drag object is at hand,
  // and the returned action tells the curve how the drop ended.
  CubePlotCurve::interaction().drag = [&](QDrag *drag) {
    dragged = drag->mimeData()->data(CubePlotCurve::MimeType);
    EXPECT_EQ(drag->source(), &legend);
    EXPECT_EQ(drag->hotSpot(), QPoint(0, 0));
    return dropped;
  };
  press(Qt::LeftButton);
  EXPECT_EQ(dragged, curve->toByteArray());
  passOfEventLoop();
  // A copy leaves the curve in place; the move below deletes it, again by way of the event loop.
  EXPECT_FALSE(curve.isNull());
  dropped = Qt::MoveAction;
  press(Qt::LeftButton);
  passOfEventLoop();
  EXPECT_TRUE(curve.isNull());

  // Releases and double clicks on the handle are taken as well.
  curve = makeCurve();
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  EXPECT_TRUE(QApplication::sendEvent(label, &release));
  delete curve.data();
  // The hooks hold references to this test's local variables and are shared by all curves, so they
  // must be reset before the test returns.
  CubePlotCurve::interaction() = CubePlotCurve::Interaction();
}
