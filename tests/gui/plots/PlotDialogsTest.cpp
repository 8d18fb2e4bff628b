/*
 * Exercises the curve configuration dialog and the best fit dialog against a real PlotWindow. Each
 * test fills a window with curves, builds a dialog on it, changes or clicks its widgets and reads
 * the outcome back from the curves. Combo boxes and labels are looked up by position, so a change
 * in the order in which a dialog creates them breaks these tests.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <qwt_plot.h>
#include <qwt_point_data.h>

#include "CubePlotCurve.h"
#include "CubePlotCurveConfigureDialog.h"
#include "GuiScreenshot.h"
#include "IException.h"
#include "PlotWindow.h"
#include "PlotWindowBestFitDialog.h"
#include "SpecialPixel.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  // The curve takes over the point data, but the curve itself belongs to the caller until a window
  // has added it.
  CubePlotCurve *curve(const QString &title, const QVector<QPointF> &points) {
    CubePlotCurve *made = new CubePlotCurve(PlotCurve::Band, PlotCurve::PixelValue);
    made->setTitle(title);
    made->setColor(Qt::cyan);
    made->setData(new QwtPointSeriesData(points));
    return made;
  }

  struct Host {
    QWidget parent;
    PlotWindow *window = new PlotWindow("Dialogs", PlotCurve::Band, PlotCurve::PixelValue, &parent);
    // The destructor body runs before parent is destroyed, so the window has already left its
    // parent's child list and is not deleted twice.
    ~Host() { delete window; }
  };

  QStringList labelTexts(QDialog &dialog) {
    QStringList texts;
    for (QLabel *label : dialog.findChildren<QLabel *>()) texts << label->text();
    return texts;
  }

  QPushButton *button(QDialog &dialog, const QString &text) {
    for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
      if (b->text() == text) return b;
    }
    return nullptr;
  }
}

TEST(CubePlotCurveConfigureDialog, ShowsAndAppliesTheCurvesLook) {
  Host host;
  CubePlotCurve *first = curve("Average", {{1, 2}});
  first->setPen(QPen(Qt::red, 5, Qt::DashLine));
  first->setMarkerSymbol(QwtSymbol(QwtSymbol::Style(15)));
  host.window->add(first);
  CubePlotCurve *second = curve("Minimum", {{1, 1}});
  second->setPen(QPen(Qt::blue, 3, Qt::DotLine));
  second->setMarkerSymbol(QwtSymbol(QwtSymbol::DTriangle));
  host.window->add(second);
  second->setVisible(false);

  // Opened from the window, it starts on the window's first curve.
  CubePlotCurveConfigureDialog dialog(second, host.window);
  EXPECT_EQ(dialog.windowTitle(), "Configure Average");
  QList<QComboBox *> combos = dialog.findChildren<QComboBox *>();
  ASSERT_EQ(combos.size(), 4);
  QComboBox *curves = combos[0], *style = combos[1], *size = combos[2], *symbol = combos[3];
  EXPECT_EQ(curves->count(), 2);
  EXPECT_EQ(labelTexts(dialog), QStringList({"Curves: ", "Curve Name: ", "Color: ", "Style:",
                                             "Size:", "Symbol:"}));
  // A width of 5 and an unknown symbol are no items: the first ones show.
  EXPECT_EQ(size->currentText(), "1");
  EXPECT_EQ(style->currentText(), "Dash Line");
  EXPECT_EQ(symbol->currentText(), "None");
  // The colour offered is the one curve() set with setColor, not the red of the pen.
  EXPECT_EQ(dialog.chosenColor(), QColor(Qt::cyan));

  curves->setCurrentIndex(1);
  EXPECT_EQ(dialog.windowTitle(), "Configure Minimum");
  EXPECT_EQ(style->currentText(), "Dot Line");
  EXPECT_EQ(size->currentText(), "3");
  // The chooser's triangle names stand for Qwt's other triangle of each pair, as they always have.
  EXPECT_EQ(symbol->currentText(), "Up Facing Triangle");
  dialog.findChild<QLineEdit *>()->setText("Lowest");
  style->setCurrentText("Solid Line");
  symbol->setCurrentText("Down Facing Triangle");
  GuiScreenshot::save(&dialog, "configure");
  button(dialog, "&Apply")->click();
  EXPECT_EQ(second->title().text(), "Lowest");
  EXPECT_EQ(second->pen().style(), Qt::SolidLine);
  EXPECT_EQ(second->pen().width(), 3);
  // Apply gives the pen the chosen colour, so the blue pen turns cyan. The width stays 3 because
  // the size box was not touched.
  EXPECT_EQ(second->pen().color(), QColor(Qt::cyan));
  EXPECT_EQ(second->markerSymbol().style(), QwtSymbol::UTriangle);
  // The curve was hidden before the dialog opened; applying shows it again.
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(dialog.windowTitle(), "Configure Lowest");

  // Fewer curves in the window: the first is chosen; none left: the dialog closes.
  dialog.show();
  // Deleting a curve detaches it from its plot, but the dialog learns of it here only through the
  // signal emitted by hand.
  delete second;
  emit host.window->plotChanged();
  EXPECT_EQ(curves->count(), 1);
  EXPECT_EQ(dialog.windowTitle(), "Configure Average");
  host.window->clearPlotCurves();
  EXPECT_FALSE(dialog.isVisible());

  // From a legend menu: one curve and no chooser.
  std::unique_ptr<CubePlotCurve> alone(curve("Alone", {{1, 1}}));
  CubePlotCurveConfigureDialog single(alone.get(), nullptr);
  // Three boxes remain of the four above, since there is no window whose curves could be listed.
  EXPECT_TRUE(single.findChildren<QComboBox *>().size() == 3);
  EXPECT_EQ(labelTexts(single).first(), "Curve Name: ");
}

TEST(PlotWindowBestFitDialog, FitsALineAndAddsIt) {
  struct Case {
    QVector<QPointF> points;
    QString equation;
    QString r;
    QString r2;
    bool ok;
  };
  // The first points lie on 2x + 1. A level line has no spread in y, so its correlation is
  // undefined, yet the line can still be added. One point, one point beside a Null, or two points
  // at the same x = 2 give no line, and the button stays disabled.
  const Case cases[] = {
      {{{1, 3}, {2, 5}, {3, 7}}, "y = 2.0x + 1.0", "1.0", "1.0", true},
      {{{1, 1}, {2, 3}, {3, 5}}, "y = 2.0x + -1.0", "1.0", "1.0", true},
      {{{1, 4}, {2, 4}, {3, 4}}, "y = 0.0x + 4.0", "Undefined", "Undefined", true},
      {{{1, 4}}, "N/A", "N/A", "N/A", false},
      {{{1, 4}, {2, Null}}, "N/A", "N/A", "N/A", false},
      {{{2, 4}, {2, 5}}, "N/A", "N/A", "N/A", false}};
  for (const Case &c : cases) {
    Host host;
    host.window->add(curve("Average", c.points));
    PlotWindowBestFitDialog dialog(host.window, host.window->plot());
    const QStringList texts = labelTexts(dialog);
    EXPECT_EQ(texts[1], "Equation from Curve: ");
    EXPECT_EQ(texts[2], c.equation);
    EXPECT_EQ(texts[4], c.r);
    EXPECT_EQ(texts[6], c.r2);
    EXPECT_EQ(button(dialog, "&Ok")->isEnabled(), c.ok);
  }

  Host host;
  CubePlotCurve *source = curve("Average", {{1, 3}, {2, 5}, {4, 9}});
  source->setPen(QPen(Qt::cyan, 2, Qt::DashLine));
  source->setMarkerSymbol(QwtSymbol(QwtSymbol::Ellipse));
  host.window->add(source);
  PlotWindowBestFitDialog dialog(host.window, host.window->plot());
  GuiScreenshot::save(&dialog, "best-fit");
  button(dialog, "&Ok")->click();
  ASSERT_EQ(host.window->plotCurves().size(), 2);
  CubePlotCurve *line = host.window->plotCurves()[1];
  EXPECT_EQ(line->title().text(), "Average Best Fit");
  EXPECT_EQ(line->pen().style(), Qt::SolidLine);
  EXPECT_EQ(line->color(), QColor(Qt::cyan));
  EXPECT_EQ(line->markerSymbol().style(), QwtSymbol::NoSymbol);
  // The fitted line has a point at the source's third x: 2 * 4 + 1 = 9.
  EXPECT_EQ(line->sample(2), QPointF(4, 9));

  // A curve gone from the window drops out when asked for: nothing is made.
  PlotWindowBestFitDialog stale(host.window, host.window->plot());
  host.window->clearPlotCurves();
  button(stale, "&Ok")->click();
  EXPECT_TRUE(host.window->plotCurves().isEmpty());
}
