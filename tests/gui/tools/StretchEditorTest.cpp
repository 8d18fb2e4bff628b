#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTableWidget>

#include <qwt_plot_curve.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

#include "BinaryStretchType.h"
#include "ErrorExpectations.h"
#include "FileSizeLimit.h"
#include "GuiServiceRecorder.h"
#include "Histogram.h"
#include "HistogramItem.h"
#include "HistogramWidget.h"
#include "IException.h"
#include "LinearStretchType.h"
#include "ManualStretchType.h"
#include "ModalAnswerer.h"
#include "QtPrinting.h"
#include "SawtoothStretchType.h"
#include "SmallFileSystem.h"
#include "TemporaryFolder.h"
#include "StretchPairs.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * The band of most cases: the DNs 10 to 90, one of each, in bins one DN
   * wide over 0 to 100. Its minimum is 10, its maximum 90, its median 50,
   * its 25th and 75th percentiles 30 and 70, and its best range (99.5 %)
   * is the whole of 10 to 90.
   */
  Histogram band(double first = 10.0, double last = 90.0) {
    Histogram histogram(0.0, 100.0, 101);
    for (double dn = first; dn <= last; dn++) histogram.AddData(dn);
    return histogram;
  }

  //! A band whose every pixel is 50: minimum and maximum agree, bins have no width.
  Histogram flatBand() {
    Histogram histogram(50.0, 50.0, 1024);
    for (int i = 0; i < 100; i++) histogram.AddData(50.0);
    return histogram;
  }

  //! A button of the editor, shown as the user sees it (hidden buttons are not found).
  QAbstractButton *buttonOf(QWidget *editor, const QString &text) {
    editor->show();
    QAbstractButton *found = ModalAnswerer::button(editor, text);
    if (!found) throw std::runtime_error("no button " + text.toStdString());
    return found;
  }

  enum class Kind { Linear, Sawtooth, Binary, Manual };

  std::unique_ptr<StretchType> editor(Kind kind, const Histogram &histogram,
                                      const Stretch &stretch) {
    switch (kind) {
      case Kind::Linear:
        return std::make_unique<LinearStretchType>(histogram, stretch, "Gray", Qt::gray);
      case Kind::Sawtooth:
        return std::make_unique<SawtoothStretchType>(histogram, stretch, "Gray", Qt::gray);
      case Kind::Binary:
        return std::make_unique<BinaryStretchType>(histogram, stretch, "Gray", Qt::gray);
      case Kind::Manual:
        return std::make_unique<ManualStretchType>(histogram, stretch, "Gray", Qt::gray);
    }
    return nullptr;
  }

  //! The controls of a slider kind, in their rows: first and second slider and field.
  struct Controls {
    explicit Controls(StretchType &editor) {
      sliders = editor.findChildren<QSlider *>();
      fields = editor.findChildren<QLineEdit *>();
    }
    QList<QSlider *> sliders;
    QList<QLineEdit *> fields;
  };

  QStringList tableRows(StretchType &editor) {
    QTableWidget *table = editor.findChild<QTableWidget *>();
    QStringList rows;
    for (int row = 0; row < table->rowCount(); row++) {
      QStringList cells;
      for (int column = 0; column < 2; column++) {
        QTableWidgetItem *item = table->item(row, column);
        cells << (item ? item->text() : "-");
        if (item) {
          EXPECT_EQ(item->textAlignment(), int(Qt::AlignCenter));
        }
      }
      rows << cells.join(" ");
    }
    return rows;
  }

  /**
   * The sawtooth as it was stepped, width by width, before the widths were
   * counted: the pairs of ordinary offsets must not change.
   */
  QString steppedSawtooth(const Histogram &histogram, double offset, double width) {
    const double min = histogram.Minimum();
    const double max = histogram.Maximum();
    const double bin = histogram.BinSize();
    width = std::fabs(width);
    if (width < bin) width = bin;
    Stretch stretch;
    if (width == 0.0) return stretch.Text();
    bool high = false;
    while (min - width > offset) {
      offset += width;
      high = !high;
    }
    while (offset >= min) {
      offset -= width;
      high = !high;
    }
    while (true) {
      stretch.AddPair(QString::number(offset).toDouble(), high ? 255.0 : 0.0);
      if (offset > max) break;
      offset += width;
      high = !high;
    }
    return stretch.Text();
  }
}

// Each kind's pairs from a given stretch of 0 to 3 pairs: the sawtooth and
// binary editors take their own fields unless the stretch has their shape.
TEST(StretchEditor, EachKindMakesItsPairsFromTheGivenStretch) {
  const Stretch none;
  const Stretch one = pairs({{40, 100}});
  const Stretch two = pairs({{20, 100}, {80, 3}});
  const Stretch three = pairs({{30, 0}, {60, 9}, {70, 255}});
  const QString fieldSaw = "0.0:0.0 40.0:255.0 80.0:0.0 120.0:255.0";
  const QString fieldBinary = "10.0:0.0 30.0:0.0 31.0:255.0 70.0:255.0 71.0:0.0 90.0:0.0";
  struct Case {
    Kind kind;
    const Stretch &given;
    QString text;
  };
  const Case cases[] = {
      {Kind::Linear, none, "10.0:0.0 90.0:255.0"},
      {Kind::Linear, one, "10.0:0.0 90.0:255.0"},
      {Kind::Linear, two, "20.0:0.0 80.0:255.0"},
      // The first two inputs only; outputs never count.
      {Kind::Linear, three, "30.0:0.0 60.0:255.0"},
      {Kind::Sawtooth, none, fieldSaw},
      {Kind::Sawtooth, one, fieldSaw},
      {Kind::Sawtooth, two, fieldSaw},
      // A dark second point: offset 60, width half of 70 - 30.
      {Kind::Sawtooth, three,
       "0.0:255.0 20.0:0.0 40.0:255.0 60.0:0.0 80.0:255.0 100.0:0.0"},
      {Kind::Binary, none, fieldBinary},
      {Kind::Binary, one, fieldBinary},
      {Kind::Binary, two, "10.0:0.0 20.0:0.0 21.0:255.0 80.0:255.0 81.0:0.0 90.0:0.0"},
      {Kind::Binary, three, fieldBinary},
      {Kind::Manual, none, ""},
      {Kind::Manual, one, "40.0:100.0"},
      {Kind::Manual, two, "20.0:100.0 80.0:3.0"},
      {Kind::Manual, three, "30.0:0.0 60.0:9.0 70.0:255.0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << ", " << c.given.PairCount()
                                    << " pairs");
    auto made = editor(c.kind, band(), c.given);
    made->setStretch(c.given);
    EXPECT_EQ(made->getStretch().Text(), c.text);
  }
}

TEST(StretchEditor, ConstructionUsesTheFieldsOfTheKind) {
  const Stretch given = pairs({{20, 0}, {80, 255}});
  struct Case {
    Kind kind;
    QStringList fields;
    QList<int> sliders;
    QString text;
  };
  const Case cases[] = {
      {Kind::Linear, {"20", "80"}, {125, 875}, "20.0:0.0 80.0:255.0"},
      // Offset and width as the sawtooth's own pairs give them back.
      {Kind::Sawtooth, {"80", "40"}, {437, 493}, "0.0:0.0 40.0:255.0 80.0:0.0 120.0:255.0"},
      {Kind::Binary, {"30", "70"}, {250, 750},
       "10.0:0.0 30.0:0.0 31.0:255.0 70.0:255.0 71.0:0.0 90.0:0.0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(int(c.kind));
    auto made = editor(c.kind, band(), given);
    Controls controls(*made);
    ASSERT_EQ(controls.fields.size(), 2);
    EXPECT_EQ(controls.fields[0]->text(), c.fields[0]);
    EXPECT_EQ(controls.fields[1]->text(), c.fields[1]);
    EXPECT_EQ(controls.sliders[0]->value(), c.sliders[0]);
    EXPECT_EQ(controls.sliders[1]->value(), c.sliders[1]);
    EXPECT_EQ(controls.sliders[0]->maximum(), 1000);
    EXPECT_EQ(controls.sliders[0]->pageStep(), 50);
    EXPECT_EQ(made->getStretch().Text(), c.text);
  }
}

// A slider move writes its field once and rebuilds the stretch once; the
// field's own move of the slider does not write the field again.
TEST(StretchEditor, ASliderMoveGivesOneFieldChangeAndOneStretchChange) {
  struct Case {
    Kind kind;
    int slider;
    int value;
    QString field;
    QString text;
  };
  const Case cases[] = {
      {Kind::Linear, 0, 250, "30", "30.0:0.0 90.0:255.0"},
      {Kind::Linear, 1, 500, "50", "10.0:0.0 50.0:255.0"},
      {Kind::Binary, 1, 900, "82", "10.0:0.0 30.0:0.0 31.0:255.0 82.0:255.0 83.0:0.0 90.0:0.0"},
      // Width: (90 - 10 - 1) × 0.7 + 1.
      {Kind::Sawtooth, 1, 700, "56.3",
       "-32.6:0.0 23.7:255.0 80.0:0.0 136.3:255.0"},
      // Offset: 10 + 80 × 2 × 0.3.
      {Kind::Sawtooth, 0, 300, "58", "-22.0:0.0 18.0:255.0 58.0:0.0 98.0:255.0"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " slider " << c.slider);
    auto made = editor(c.kind, band(), Stretch());
    Controls controls(*made);
    QSignalSpy fieldChanges(controls.fields[c.slider], &QLineEdit::textChanged);
    QSignalSpy stretchChanges(made.get(), &StretchType::stretchChanged);
    controls.sliders[c.slider]->setValue(c.value);
    EXPECT_EQ(fieldChanges.count(), 1);
    EXPECT_EQ(stretchChanges.count(), 1);
    EXPECT_EQ(controls.fields[c.slider]->text(), c.field);
    EXPECT_EQ(controls.sliders[c.slider]->value(), c.value);
    EXPECT_EQ(made->getStretch().Text(), c.text);
  }
}

TEST(StretchEditor, StartAndEndStayApart) {
  for (Kind kind : {Kind::Linear, Kind::Binary}) {
    SCOPED_TRACE(int(kind));
    auto made = editor(kind, band(), Stretch());
    Controls controls(*made);
    const int end = controls.sliders[1]->value();
    // Moved onto the end slider, the start slider goes back one step below it.
    controls.sliders[0]->setValue(end);
    EXPECT_EQ(controls.sliders[0]->value(), end - 1);
    EXPECT_EQ(controls.fields[0]->text(), QString::number(10 + 80 * (end - 1) / 1000.0));

    // A start field not below the end field changes nothing.
    const QString before = made->getStretch().Text();
    QSignalSpy stretchChanges(made.get(), &StretchType::stretchChanged);
    controls.fields[0]->setText(controls.fields[1]->text());
    EXPECT_EQ(stretchChanges.count(), 0);
    EXPECT_EQ(made->getStretch().Text(), before);
  }

  // The sawtooth's offset slider stays below its width slider.
  auto saw = editor(Kind::Sawtooth, band(), Stretch());
  Controls controls(*saw);
  controls.sliders[0]->setValue(900);
  EXPECT_EQ(controls.sliders[0]->value(), controls.sliders[1]->value() - 1);
}

// A flat band divides the slider formulas by zero, and its fields hold the
// widest stretch there is: no slider may leave 0 to 1000 (nor may the
// conversion to a slider position be undefined, which the sanitizer run
// checks).
TEST(StretchEditor, AFlatBandMovesNoSliderOutOfRange) {
  const Stretch widest = pairs({{-DBL_MAX, 0}, {DBL_MAX, 255}});
  for (Kind kind : {Kind::Linear, Kind::Sawtooth, Kind::Binary}) {
    SCOPED_TRACE(int(kind));
    auto made = editor(kind, flatBand(), widest);
    if (kind == Kind::Binary) {
      // Its edges, raised by bins of no width, cannot ascend: refused, and
      // the editor keeps its pairs.
      const QString before = made->getStretch().Text();
      expectError([&] { made->setStretch(widest); }, IException::ProgrammerError,
                  "Input pairs must be in ascending order");
      EXPECT_EQ(made->getStretch().Text(), before);
    }
    else {
      made->setStretch(widest);
    }
    Controls controls(*made);
    for (QSlider *slider : controls.sliders) {
      EXPECT_GE(slider->value(), 0);
      EXPECT_LE(slider->value(), 1000);
    }
    for (QLineEdit *field : controls.fields) {
      field->setText("1.79769e+308");
      field->setText("-1.79769e+308");
      field->setText("nan");
    }
    for (QSlider *slider : controls.sliders) {
      EXPECT_GE(slider->value(), 0);
      EXPECT_LE(slider->value(), 1000);
    }
  }
  LinearStretchType linear(flatBand(), widest, "Gray", Qt::gray);
  Controls controls(linear);
  EXPECT_EQ(controls.fields[0]->text(), "-1.79769e+308");
  EXPECT_EQ(controls.fields[1]->text(), "1.79769e+308");
  EXPECT_EQ(controls.sliders[0]->value(), 0);
}

// The widths between the offset and the data are counted, not stepped:
// every ordinary offset gives the pairs of the stepping, and one far beyond
// the data returns at once with the phase its width count gives.
TEST(StretchEditor, SawtoothCountsTheWidthsToItsOffset) {
  const Histogram histograms[] = {band(), band(13, 77)};
  const double offsets[] = {-500.0, -37.5, 3.0, 10.0, 15.0, 47.3, 60.0, 89.99, 90.0, 91.0,
                            150.0, 1234.5, 100003.0};
  // Widths a binary fraction can hold: where a point falls on the data's
  // end exactly, stepping (one rounding per width) and counting (one in
  // all) may round to either side of it.
  const double widths[] = {1.0, 7.0, 13.75, 20.0, 40.0, 0.4, -20.0, 200.0};
  SawtoothStretchType saw(band(), Stretch(), "Gray", Qt::gray);
  for (const Histogram &histogram : histograms) {
    saw.setHistogram(histogram);
    for (double offset : offsets) {
      for (double width : widths) {
        SCOPED_TRACE(testing::Message() << "offset " << offset << ", width " << width);
        EXPECT_EQ(saw.calculateNewStretch(offset, width).Text(),
                  steppedSawtooth(histogram, offset, width));
      }
    }
  }

  saw.setHistogram(band());
  // 1e17 - 10 widths of 1 lie between the offset and the minimum: an even
  // count, so the point below the minimum is white.
  Stretch far = saw.calculateNewStretch(1e17, 1.0);
  ASSERT_EQ(far.PairCount(), 83);
  EXPECT_EQ(far.Input(0), 9.0);
  EXPECT_EQ(far.Output(0), 255.0);
  EXPECT_EQ(far.Input(82), 91.0);
  Stretch farBelow = saw.calculateNewStretch(-1e17, 1.0);
  EXPECT_EQ(farBelow.Input(0), 9.0);
  EXPECT_EQ(farBelow.Output(0), 255.0);
  // An offset or width that is no number gives no pairs.
  EXPECT_EQ(saw.calculateNewStretch(INFINITY, 1.0).PairCount(), 0);
  EXPECT_EQ(saw.calculateNewStretch(40.0, NAN).PairCount(), 0);
  EXPECT_EQ(saw.calculateNewStretch(NAN, 5.0).PairCount(), 0);
  // Widths below a bin count as a bin, negative ones as their size.
  EXPECT_EQ(saw.calculateNewStretch(40.0, 0.25).Text(), saw.calculateNewStretch(40.0, 1.0).Text());
  EXPECT_EQ(saw.calculateNewStretch(40.0, -20).Text(), saw.calculateNewStretch(40.0, 20).Text());
}

TEST(StretchEditor, BinaryTakesTheEdgesOfABinaryStretch) {
  struct Case {
    const char *name;
    Stretch given;
    QString text;
    QString start;
    QString end;
  };
  const Case cases[] = {
      {"two pairs", pairs({{20, 0}, {60, 255}}),
       "10.0:0.0 20.0:0.0 21.0:255.0 60.0:255.0 61.0:0.0 90.0:0.0", "20", "60"},
      {"two pairs from the minimum", pairs({{10, 0}, {60, 255}}),
       "10.0:0.0 11.0:0.0 12.0:255.0 60.0:255.0 61.0:0.0 90.0:0.0", "11", "60"},
      {"two pairs, end too close, maximum too close", pairs({{86, 0}, {86.5, 255}}),
       "10.0:0.0 86.0:0.0 87.0:255.0 88.0:255.0 89.0:0.0 90.0:0.0", "86", "88"},
      {"two flat pairs", pairs({{20, 255}, {60, 255}}), "10.0:255.0 90.0:255.0", "0", "1"},
      {"four pairs, white first", pairs({{0, 255}, {40, 255}, {41, 0}, {100, 0}}),
       "10.0:255.0 40.0:255.0 41.0:0.0 90.0:0.0", "40", "90"},
      {"four pairs, black first", pairs({{0, 0}, {40, 0}, {41, 255}, {100, 255}}),
       "10.0:0.0 40.0:0.0 41.0:255.0 90.0:255.0", "40", "90"},
      {"four pairs, start at the minimum", pairs({{0, 0}, {5, 0}, {6, 255}, {100, 255}}),
       "10.0:0.0 11.0:0.0 12.0:255.0 90.0:255.0", "11", "90"},
      {"six pairs", pairs({{0, 0}, {25, 0}, {26, 255}, {50, 255}, {51, 0}, {100, 0}}),
       "10.0:0.0 25.0:0.0 26.0:255.0 50.0:255.0 51.0:0.0 90.0:0.0", "25", "50"},
      {"three pairs: the fields", pairs({{0, 0}, {5, 0}, {6, 255}}),
       "10.0:0.0 30.0:0.0 31.0:255.0 70.0:255.0 71.0:0.0 90.0:0.0", "30", "70"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    BinaryStretchType binary(band(), Stretch(), "Gray", Qt::gray);
    binary.setStretch(c.given);
    Controls controls(binary);
    EXPECT_EQ(binary.getStretch().Text(), c.text);
    EXPECT_EQ(controls.fields[0]->text(), c.start);
    EXPECT_EQ(controls.fields[1]->text(), c.end);
  }
}

TEST(StretchEditor, BinaryFieldsMakeWhiteBetweenStartAndEnd) {
  struct Case {
    QString start;
    QString end;
    QString text;
  };
  const Case cases[] = {
      {"30", "70", "10.0:0.0 30.0:0.0 31.0:255.0 70.0:255.0 71.0:0.0 90.0:0.0"},
      // A start at or below the minimum: white from the minimum.
      {"5", "70", "10.0:255.0 70.0:255.0 71.0:0.0 90.0:0.0"},
      {"10.5", "70", "10.0:255.0 70.0:255.0 71.0:0.0 90.0:0.0"},
      // An end within a bin of the maximum: white to the maximum.
      {"30", "89", "10.0:0.0 30.0:0.0 31.0:255.0 90.0:255.0"},
      // An end too close to the start moves to two bins beyond it.
      {"30", "30.5", "10.0:0.0 30.0:0.0 31.0:255.0 32.0:255.0 33.0:0.0 90.0:0.0"},
  };
  BinaryStretchType binary(band(), Stretch(), "Gray", Qt::gray);
  Controls controls(binary);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.start.toStdString() + " " + c.end.toStdString());
    controls.fields[0]->setText(c.start);
    controls.fields[1]->setText(c.end);
    EXPECT_EQ(binary.calculateNewStretch().Text(), c.text);
  }
}

TEST(StretchEditor, ListsThePairsCentredAndFollowsANewHistogram) {
  LinearStretchType linear(band(), pairs({{10, 0}, {200, 255}}), "Gray", Qt::gray);
  EXPECT_EQ(tableRows(linear), QStringList({"10 0", "200 255"}));
  QTableWidget *table = linear.findChild<QTableWidget *>();
  EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "Input");
  EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "Output");
  EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);

  // The graph's title, bars and curve.
  HistogramWidget *graph = linear.findChild<HistogramWidget *>();
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->title().text(), "Visible Gray Hist");
  EXPECT_EQ(graph->histogramItem()->data().size(), 81u);
  EXPECT_EQ(graph->stretchCurve()->dataSize(), 2u);

  // A new histogram: the binary editor takes its edges again against it.
  BinaryStretchType binary(band(), Stretch(), "Gray", Qt::gray);
  QSignalSpy changes(&binary, &StretchType::stretchChanged);
  binary.setHistogram(band(0, 60));
  EXPECT_EQ(binary.getStretch().Text(),
            "0.0:0.0 30.0:0.0 31.0:255.0 70.0:255.0 71.0:0.0 72.0:0.0");
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(binary.findChild<HistogramWidget *>()->histogramItem()->data().size(), 61u);
  EXPECT_EQ(tableRows(binary).size(), 6);
}

TEST(StretchEditor, ManualReadsThePairsTypedIntoTheTable) {
  ManualStretchType manual(band(), Stretch(), "Gray", Qt::gray);
  QTableWidget *table = manual.findChild<QTableWidget *>();
  QLabel *errors = nullptr;
  for (QLabel *label : manual.findChildren<QLabel *>()) {
    if (label->text().isEmpty()) errors = label;
  }
  ASSERT_NE(errors, nullptr);
  EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);

  QSignalSpy changes(&manual, &StretchType::stretchChanged);
  buttonOf(&manual, "Add Row")->click();
  buttonOf(&manual, "Add Row")->click();
  buttonOf(&manual, "Add Row")->click();
  ASSERT_EQ(table->rowCount(), 3);
  // The first row, then a row with an empty cell (skipped), then a row
  // whose input does not ascend.
  table->setItem(0, 0, new QTableWidgetItem("10"));
  table->setItem(0, 1, new QTableWidgetItem("0"));
  table->setItem(1, 0, new QTableWidgetItem("20"));
  EXPECT_EQ(manual.getStretch().Text(), "10.0:0.0");
  EXPECT_EQ(errors->text(), "");
  table->setItem(2, 0, new QTableWidgetItem("5"));
  table->setItem(2, 1, new QTableWidgetItem("255"));
  EXPECT_EQ(manual.getStretch().Text(), "10.0:0.0");
  QString refusal;
  try {
    pairs({{10, 0}, {5, 255}});
  }
  catch (IException &e) {
    refusal = e.toString();
  }
  EXPECT_EQ(errors->text(), "<font color='red'>" + refusal + "</font>");
  EXPECT_TRUE(refusal.contains("Input pairs must be in ascending order"));
  // One change per cell written.
  EXPECT_EQ(changes.count(), 5);

  // Nothing selected: nothing to delete.
  // Called as the button's click calls it, but not through the button: an
  // exception that unwinds Qt's own frames skips their clean-up.
  expectError([&] {
                QMetaObject::invokeMethod(&manual, "deleteButtonPressed", Qt::DirectConnection,
                                          Q_ARG(bool, false));
              },
              IException::UserError, "You must select a row to delete");
  table->selectRow(2);
  buttonOf(&manual, "Delete Row")->click();
  EXPECT_EQ(table->rowCount(), 2);
  table->setItem(1, 1, new QTableWidgetItem("255"));
  EXPECT_EQ(manual.getStretch().Text(), "10.0:0.0 20.0:255.0");
  EXPECT_EQ(errors->text(), "");
}

TEST(StretchEditor, ManualShowsAGivenStretchAndChangesOnce) {
  ManualStretchType manual(band(), Stretch(), "Gray", Qt::gray);
  QSignalSpy changes(&manual, &StretchType::stretchChanged);
  // The cells show 6 digits; the stretch keeps the pairs as they came.
  const Stretch given = pairs({{12.3456789, 0}, {200, 255}});
  manual.setStretch(given);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(manual.getStretch().Text(), given.Text());
  EXPECT_EQ(tableRows(manual), QStringList({"12.3457 0", "200 255"}));
  manual.setStretch(given);
  EXPECT_EQ(changes.count(), 1);
}

TEST(StretchEditor, SavesThePairsAsOneLine) {
  TemporaryFolder folder;
  struct Case {
    Kind kind;
    Stretch given;
    QByteArray bytes;
  };
  const Case cases[] = {
      {Kind::Linear, pairs({{10, 0}, {200, 255}}), "10.0:0.0 200.0:255.0\n"},
      {Kind::Manual, Stretch(), "\n"},
      {Kind::Manual, pairs({{-0.125, 3}, {1e-5, 4}, {123456789.123456789, 255}}),
       "-0.125:3.0 1.0e-05:4.0 123456789.12346:255.0\n"},
  };
  int index = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(index);
    auto made = editor(c.kind, band(), c.given);
    GuiServiceRecorder services;
    const QString file = folder.filePath(QString("pairs%1.txt").arg(index++));
    services.choose(file);
    buttonOf(made.get(), "Save Stretch Pairs...")->click();
    EXPECT_EQ(contentsOf(file), c.bytes);
    ASSERT_EQ(services.choosers().size(), 1u);
    EXPECT_TRUE(services.choosers()[0].save);
    EXPECT_EQ(services.choosers()[0].caption, "Choose filename to save under");
    EXPECT_EQ(services.choosers()[0].start, ".");
    EXPECT_EQ(services.choosers()[0].filter, "Text Files (*.txt)");
  }

  // A file that holds more is replaced whole.
  const QString longer = folder.writeFile("longer.txt", QByteArray(200, 'x'));
  LinearStretchType linear(band(), pairs({{10, 0}, {200, 255}}), "Gray", Qt::gray);
  {
    GuiServiceRecorder services;
    services.choose(longer);
    buttonOf(&linear, "Save Stretch Pairs...")->click();
  }
  EXPECT_EQ(contentsOf(longer), "10.0:0.0 200.0:255.0\n");
}

TEST(StretchEditor, SavingNowhereWritesNothing) {
  TemporaryFolder folder;
  LinearStretchType linear(band(), pairs({{10, 0}, {200, 255}}), "Gray", Qt::gray);
  GuiServiceRecorder services;
  ModalAnswerer answerer("save");

  // Cancelled: no file, no box.
  services.choose("");
  buttonOf(&linear, "Save Stretch Pairs...")->click();
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  EXPECT_TRUE(answerer.seen().empty());

  // A folder cannot be written as a file (and root writes read-only files). The box
  // gives the system's reason with the file it concerns, where it gave none.
  const QString notRegular = "] is not a regular file (a FIFO, a device or a folder), which a "
                             "new file must not take the place of";
  answerer.answer("OK");
  services.choose(folder.path());
  buttonOf(&linear, "Save Stretch Pairs...")->click();
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].title, "Error");
  EXPECT_EQ(answerer.seen()[0].text, "Cannot open file, please check permissions: The file [" +
                                         folder.path() + notRegular);
  EXPECT_EQ(answerer.seen()[0].buttons, QStringList({"OK"}));
  EXPECT_EQ(linear.getStretch().Text(), "10.0:0.0 200.0:255.0");

  // Nor can a device reached through a link take the place of a file.
  const QString device = folder.filePath("device.txt");
  ASSERT_TRUE(QFile::link("/dev/full", device));
  answerer.answer("OK");
  services.choose(device);
  buttonOf(&linear, "Save Stretch Pairs...")->click();
  ASSERT_EQ(answerer.seen().size(), 2u);
  EXPECT_EQ(answerer.seen()[1].title, "Error");
  EXPECT_EQ(answerer.seen()[1].text,
            "Cannot open file, please check permissions: The file [/dev/full" + notRegular);

  // A save the disk cuts short is said with the system's reason and keeps the pairs
  // saved before whole (the file was cut to nothing first).
  const QString kept = folder.writeFile("kept.txt", "1.0:2.0\n");
  answerer.answer("OK");
  services.choose(kept);
  {
    const FileSizeLimit small(16);
    buttonOf(&linear, "Save Stretch Pairs...")->click();
  }
  ASSERT_EQ(answerer.seen().size(), 3u);
  EXPECT_EQ(answerer.seen()[2].title, "Error");
  EXPECT_EQ(answerer.seen()[2].text, "Cannot write the stretch pairs to [" + kept +
                                         "]: Writing [" + kept + "] failed: File too large");
  EXPECT_EQ(contentsOf(kept), "1.0:2.0\n");
  EXPECT_EQ(QDir(folder.path()).entryList({"*.new-*"}, QDir::Files), QStringList());

  // Root writes into a folder of any permissions, but not into a read-only file system.
  const SmallFileSystem readOnly(64);
  if (readOnly.setReadOnly(true)) {
    const QString inside = readOnly.filePath("pairs.txt");
    answerer.answer("OK");
    services.choose(inside);
    buttonOf(&linear, "Save Stretch Pairs...")->click();
    ASSERT_EQ(answerer.seen().size(), 4u);
    EXPECT_EQ(answerer.seen()[3].text, "Cannot open file, please check permissions: Creating a "
                                       "new file beside [" + inside +
                                           "] failed: Read-only file system");
  }
}
