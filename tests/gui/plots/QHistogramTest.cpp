/*
 * Runs a histogram plot widget offscreen of any user: it loads small histograms with known counts,
 * then reads back curves, scales, pens, saved images and a printed page. Dialogs that would block
 * are answered by recorders and hooks, which have to be in place before the slot under test is
 * called. Saving and printing use a plot embedded in a window, because the dialogs are expected to
 * get that window as their parent. The printing test follows the picture through a PDF file and
 * back into pixels, where its shape can be measured.
 */
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPrinter>
#include <QProcess>

#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_zoomer.h>
#include <qwt_scale_div.h>

#include "GuiScreenshot.h"
#include "GuiServiceRecorder.h"
#include "GuiServices.h"
#include "Histogram.h"
#include "ModalAnswerer.h"
#include "QHistogram.h"
#include "QtPrinting.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! 1 pixel of DN 10, 3 of 20, none of 30, 4 of 40, in bins 10 wide over 0 to 50.
  Histogram loaded() {
    // Six bins span five steps, 50 / (6 - 1) = 10, so the bins stand at 0, 10, 20, 30, 40 and 50.
    Histogram histogram(0.0, 50.0, 6);
    const double dns[] = {10, 20, 20, 20, 40, 40, 40, 40};
    histogram.AddData(dns, 8);
    return histogram;
  }

  // Copies the curve's samples into one list, so that a single comparison checks their number,
  // order and values.
  QVector<QPointF> points(const QwtPlotCurve *curve) {
    QVector<QPointF> list;
    for (size_t i = 0; i < curve->dataSize(); i++) list.append(curve->sample(i));
    return list;
  }

  //! A histogram plot inside a window, as a window embeds it.
  struct Embedded {
    QWidget window;
    // Declared after the window because its initializer passes the window as parent, which has to
    // be constructed by then. The window deletes the plot as its child, so nothing here does.
    QHistogram *plot = new QHistogram(&window);
    Embedded() {
      // There is no layout, so plot and window are sized separately and the plot keeps 420 by 300
      // when the window is shown.
      plot->resize(420, 300);
      window.resize(420, 300);
    }
  };

  //! The print dialog answered by the test: it prints into a PDF file, or is cancelled.
  struct PrintDialogAnswer {
    // An empty path stands for cancelling. The hook captures this object's address, so the object
    // has to stay in place and alive while a print may be asked for.
    explicit PrintDialogAnswer(const QString &pdf) {
      GuiServices::hooks().printDialog = [this, pdf](QPrinter *printer, QWidget *parent) {
        // Recorded before the decision, so that a cancelled dialog also shows which parent it was
        // given.
        parents.append(parent);
        if (pdf.isEmpty()) return false;
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return true;
      };
    }
    // The hook outlives this object unless it is reset; a later print would then call a lambda
    // holding a dangling pointer.
    ~PrintDialogAnswer() { GuiServices::hooks().printDialog = nullptr; }
    QList<QWidget *> parents;
  };
}

TEST(QHistogram, IsSetUpEmpty) {
  QHistogram plot(nullptr);
  EXPECT_EQ(plot.title().text(), "Histogram Plot");
  const QwtText left = plot.axisTitle(QwtPlot::yLeft);
  EXPECT_EQ(left.text(), "Frequency");
  EXPECT_EQ(left.color(), QColor(Qt::red));
  EXPECT_EQ(left.font().pointSize(), 13);
  EXPECT_EQ(left.font().weight(), 75);
  const QwtText right = plot.axisTitle(QwtPlot::yRight);
  EXPECT_EQ(right.text(), "Percentage");
  EXPECT_EQ(right.color(), QColor(Qt::blue));
  EXPECT_EQ(right.font().weight(), 75);
  EXPECT_TRUE(plot.axisEnabled(QwtPlot::yRight));
  // Scales take effect when the plot is next drawn.
  plot.replot();
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yRight).lowerBound(), 0.0);
  EXPECT_EQ(plot.axisScaleDiv(QwtPlot::yRight).upperBound(), 100.0);
  EXPECT_EQ(plot.axisTitle(QwtPlot::xBottom).text(), "Pixel Value (DN)");
  EXPECT_EQ(plot.canvasBackground(), QBrush(Qt::white));
  // There is no curve before the first Load(), so callers have to expect null here.
  EXPECT_EQ(plot.histogramCurve(), nullptr);
}

TEST(QHistogram, LoadsCountsAndTheirRunningPercentage) {
  QHistogram plot(nullptr);
  Histogram histogram = loaded();
  plot.Load(histogram);
  QwtPlotCurve *counts = plot.histogramCurve();
  QwtPlotCurve *cumulative = plot.cumulativeCurve();
  ASSERT_NE(counts, nullptr);
  ASSERT_NE(cumulative, nullptr);
  // The empty bins (0 and 30, 50) are left out.
  EXPECT_EQ(points(counts), QVector<QPointF>({{10, 1}, {20, 3}, {40, 4}}));
  // Each value is the share of the 8 pixels up to that bin: 1 / 8 is 12.5, (1 + 3) / 8 is 50 and
  // (1 + 3 + 4) / 8 is 100.
  EXPECT_EQ(points(cumulative), QVector<QPointF>({{10, 12.5}, {20, 50}, {40, 100}}));
  EXPECT_EQ(counts->yAxis(), int(QwtPlot::yLeft));
  EXPECT_EQ(cumulative->yAxis(), int(QwtPlot::yRight));
  EXPECT_EQ(counts->pen(), QPen(Qt::red, 2));
  EXPECT_EQ(cumulative->pen(), QPen(Qt::blue, 2));
  EXPECT_EQ(counts->style(), QwtPlotCurve::Lines);
  // Clearing the zoom returns to the loaded view.
  EXPECT_EQ(plot.zoomer()->zoomBase(), plot.zoomer()->zoomRect());

  // Percentages that do not add up in binary still end at 100.
  Histogram thirds(0.0, 2.0, 3);
  // One pixel in each of three bins gives steps of 33.33... percent, whose rounded sum is compared
  // with a tolerance instead of exactly.
  const double dns[] = {0, 1, 2};
  thirds.AddData(dns, 3);
  plot.Load(thirds);
  ASSERT_EQ(plot.cumulativeCurve()->dataSize(), 3u);
  EXPECT_NEAR(plot.cumulativeCurve()->sample(2).y(), 100.0, 1e-12);
  // The earlier pair stays on the plot.
  EXPECT_EQ(plot.itemList(QwtPlotItem::Rtti_PlotCurve).size(), 4);

  // With no pixels there is no total to divide by. The curves are still made, just without points,
  // and the percentage scale still ends at 100.
  QHistogram empty(nullptr);
  Histogram none(0.0, 1.0, 4);
  empty.Load(none);
  EXPECT_EQ(empty.histogramCurve()->dataSize(), 0u);
  EXPECT_EQ(empty.cumulativeCurve()->dataSize(), 0u);
  EXPECT_EQ(empty.axisScaleDiv(QwtPlot::yRight).upperBound(), 100.0);
}

TEST(QHistogram, TogglesBackgroundTrackerAndCumulativeCurve) {
  QHistogram plot(nullptr);
  Histogram histogram = loaded();
  plot.Load(histogram);

  plot.switchBackground();
  EXPECT_EQ(plot.canvasBackground(), QBrush(Qt::black));
  // The zoomer's pens have to change along with the canvas: black pens would vanish on a black
  // background.
  EXPECT_EQ(plot.zoomer()->rubberBandPen().color(), QColor(Qt::white));
  EXPECT_EQ(plot.zoomer()->trackerPen().color(), QColor(Qt::white));
  plot.switchBackground();
  EXPECT_EQ(plot.canvasBackground(), QBrush(Qt::white));
  EXPECT_EQ(plot.zoomer()->rubberBandPen().color(), QColor(Qt::black));
  EXPECT_EQ(plot.zoomer()->trackerPen().color(), QColor(Qt::black));

  EXPECT_EQ(plot.zoomer()->trackerMode(), QwtPicker::ActiveOnly);
  // Despite its name this is a toggle, not a query: the first call keeps the tracker on, the
  // second returns it to showing only during a selection.
  plot.trackerEnabled();
  EXPECT_EQ(plot.zoomer()->trackerMode(), QwtPicker::AlwaysOn);
  plot.trackerEnabled();
  EXPECT_EQ(plot.zoomer()->trackerMode(), QwtPicker::ActiveOnly);

  EXPECT_TRUE(plot.cumulativeCurve()->isVisible());
  // Another toggle. It touches the cumulative curve alone; the counts stay visible.
  plot.cdfCurveVisible();
  EXPECT_FALSE(plot.cumulativeCurve()->isVisible());
  EXPECT_TRUE(plot.histogramCurve()->isVisible());
  plot.cdfCurveVisible();
  EXPECT_TRUE(plot.cumulativeCurve()->isVisible());
}

TEST(QHistogram, ZoomResetReturnsToTheLoadedView) {
  QHistogram plot(nullptr);
  plot.resize(400, 300);
  plot.show();
  Histogram histogram = loaded();
  plot.Load(histogram);
  // Taken after Load(), since loading sets the view that a reset has to return to.
  const QRectF base = plot.zoomer()->zoomBase();
  // Selects DN 15 to 25 and counts 0 to 2. This pushes a second rectangle on the zoom stack, hence
  // index 1 below.
  plot.zoomer()->zoom(QRectF(15, 0, 10, 2));
  EXPECT_EQ(plot.zoomer()->zoomRectIndex(), 1u);
  EXPECT_NEAR(plot.axisScaleDiv(QwtPlot::xBottom).lowerBound(), 15.0, 1e-9);
  // An offset of 0 means the base of the zoom stack, not a move by zero levels.
  plot.zoomer()->zoom(0);
  EXPECT_EQ(plot.zoomer()->zoomRect(), base);
}

TEST(QHistogram, SavesItsPictureInTheFormatOfTheSuffix) {
  TemporaryFolder folder;
  Embedded embedded;
  Histogram histogram = loaded();
  embedded.plot->Load(histogram);
  GuiServiceRecorder services;

  const QString png = folder.filePath("plot.png");
  services.choose(png);
  embedded.plot->savePlot();
  ASSERT_EQ(services.choosers().size(), 1u);
  EXPECT_TRUE(services.choosers()[0].save);
  EXPECT_EQ(services.choosers()[0].parent, &embedded.window);
  EXPECT_EQ(services.choosers()[0].caption, "Choose output file");
  EXPECT_EQ(services.choosers()[0].start, "./");
  EXPECT_EQ(services.choosers()[0].filter, "Images (*.png *.jpg *.tif)");
  QImage saved(png, "PNG");
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), embedded.plot->size());

  const QString tif = folder.filePath("plot.tif");
  services.choose(tif);
  embedded.plot->savePlot();
  EXPECT_EQ(QImage(tif, "TIFF").size(), embedded.plot->size());

  // Cancelled: nothing written.
  services.choose("");
  embedded.plot->savePlot();
  // The two files are plot.png and plot.tif from above; a third would come from the cancelled
  // save.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

// The box says "Unable to save" with the name right after it, no blank:
// this widget has always said it so.
TEST(QHistogram, SaysWhenItCannotSave) {
  TemporaryFolder folder;
  Embedded embedded;
  GuiServiceRecorder services;
  ModalAnswerer answerer("unsaved");
  // Queued before savePlot(), because the error box is modal and holds that call until somebody
  // presses a button.
  answerer.answer("OK");
  // The folder "missing" is not created, so the file cannot be opened for writing.
  const QString nowhere = folder.filePath("missing/plot.png");
  services.choose(nowhere);
  embedded.plot->savePlot();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_EQ(answerer.seen()[0].text, "Unable to save" + nowhere);
  EXPECT_EQ(answerer.seen()[0].buttons, QStringList({"OK"}));
}

// Printed through the print dialog into a PDF file on a Letter page, the
// picture keeps the widget's shape; all instances print with one printer.
TEST(QHistogram, PrintsItsPictureKeepingItsShape) {
  TemporaryFolder folder;
  Embedded embedded;
  Histogram histogram = loaded();
  embedded.plot->Load(histogram);
  embedded.window.show();

  {
    // The braces matter: with round ones this line would declare a function taking a
    // QString-returning function. The block ends the hook's life before the next answer is
    // installed.
    PrintDialogAnswer cancel{QString()};
    embedded.plot->printPlot();
    ASSERT_EQ(cancel.parents.size(), 1);
    EXPECT_EQ(cancel.parents[0], &embedded.window);
  }
  const QString pdf = folder.filePath("plot.pdf");
  EXPECT_FALSE(QFile::exists(pdf));
  {
    PrintDialogAnswer print(pdf);
    embedded.plot->printPlot();
  }
  ASSERT_TRUE(QFile::exists(pdf));
  QPrinter *printer = QHistogram::printer();
  EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::Letter);
  EXPECT_EQ(printer->colorMode(), QPrinter::Color);
  // Constructing a further plot must not replace the shared printer, or the settings chosen in the
  // dialog would be lost with it.
  QHistogram other(nullptr);
  EXPECT_EQ(QHistogram::printer(), printer);

  QProcess convert;
  // The last argument is a name without suffix; -singlefile leaves out the page number, so the
  // result is page.png. At 72 dots per inch, 8.5 by 11 inches become 612 by 792 pixels.
  convert.start("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf, folder.filePath("page")});
  ASSERT_TRUE(convert.waitForFinished(30000));
  ASSERT_EQ(convert.exitCode(), 0) << convert.readAllStandardError().toStdString();
  QImage page(folder.filePath("page.png"));
  ASSERT_FALSE(page.isNull());
  // Letter at 72 dots per inch.
  EXPECT_EQ(page.size(), QSize(612, 792));
  GuiScreenshot::save(embedded.plot, "widget");
  page.save(GuiScreenshot::folder() + "/QHistogram.PrintsItsPictureKeepingItsShape-page.png");

  // The picture is what is not white: the widget's grey frame bounds it.
  QRect picture;
  for (int y = 0; y < page.height(); y++) {
    for (int x = 0; x < page.width(); x++) {
      // Uniting with an empty rectangle yields the other one, so the first coloured pixel starts
      // the box and later ones stretch it. Pixels at (40, 50) and (571, 429) would give 532 by
      // 380, a shape of 1.4.
      if (page.pixel(x, y) != qRgb(255, 255, 255)) picture |= QRect(x, y, 1, 1);
    }
  }
  ASSERT_FALSE(picture.isEmpty());
  const double widgetShape = double(embedded.plot->width()) / embedded.plot->height();
  // For a widget of 420 by 300 this accepts 1.38 to 1.42. A tiny picture could pass too, which is
  // why the width must also exceed 612 * 3 / 4 = 459 pixels.
  EXPECT_NEAR(double(picture.width()) / picture.height(), widgetShape, 0.02);
  // As wide as the printable area lets it be.
  EXPECT_GT(picture.width(), page.width() * 3 / 4);
}

TEST(QHistogram, ShowsBasicHelpWithoutWaiting) {
  QHistogram plot(nullptr);
  plot.showHelp();
  // The dialog is found as a child of the plot, which therefore also deletes it at the end of the
  // test.
  QDialog *help = plot.findChild<QDialog *>();
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->windowTitle(), "Basic Help");
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(help->isModal());
  QStringList texts;
  for (QLabel *label : help->findChildren<QLabel *>()) texts << label->text();
  EXPECT_EQ(texts, QStringList({"Zoom Options:",
                                "  <b>Left click</b> on the mouse, drag, and release to select "
                                "an area to zoom in on",
                                "  <b>Middle click</b> on the mouse to zoom out one level",
                                "  <b>Right click</b> on the mouse to clear the zoom and return "
                                "to the original plot"}));
  GuiScreenshot::save(help, "help");
}
