/*
 * Clicks on small generated cubes and checks the statistics, the picture and the mouse read-out
 * that the tool's dialog then shows. A click takes a box of pixels around the clicked one; mouse
 * events sent to the display then read single cells of that box. The tests look at label texts,
 * widget sizes and the colours of a grabbed picture. The helpers repeat the display's layout
 * arithmetic, so the cell and box sizes passed to them must match the mode and box in force.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>
#include <QValidator>

#include "../viewer/ViewerTesting.h"
#include "GuiScreenshot.h"
#include "MdiCubeViewport.h"
#include "SpecialPixel.h"
#include "StatisticsTool.h"
#include "ToolWindowTesting.h"
#include "VisualDisplay.h"
#include "Workspace.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  double plain(int sample, int line, int) {
    return sample + 1000.0 * line;
  }

  class StatisticsWindow : public ToolWindowTest {
    protected:
      StatisticsWindow() : ToolWindowTest(QSize(700, 500)) {
        tool = addTool(new StatisticsTool(workspace));
        // The dialog is looked up by its title among the workspace's children, so this has to
        // follow the creation of the tool.
        for (QDialog *d : workspace->findChildren<QDialog *>()) {
          if (d->windowTitle() == "Statistics") dialog = d;
        }
        display = dialog->findChild<VisualDisplay *>("dnDisplay");
        edits = tool->toolBarWidget()->findChildren<QLineEdit *>();
        window->show();
      }

      MdiCubeViewport *open(int samples, int lines, const CubeValues &values = plain,
                            const QString &name = "box") {
        const QString path =
            writeCube(folder.filePath(name + ".cub"), samples, lines, 1, Real, values);
        workspace->addCubeViewport(path);
        MdiCubeViewport *vp = workspace->cubeViewportList()->last();
        vp->parentWidget()->resize(300, 300);
        // Lets pending resize and layout events run before a test maps cube positions to screen
        // positions.
        QCoreApplication::processEvents();
        tool->activate(true);
        return vp;
      }

      //! A release of the button over the centre of that pixel.
      void click(MdiCubeViewport *vp, int sample, int line, Qt::MouseButton button = Qt::LeftButton) {
        int x = 0, y = 0;
        vp->cubeToViewport(sample, line, x, y);
        emit vp->mouseButtonRelease(QPoint(x, y), button);
      }

      // Finds a label by the start of its text, because the part after the colon changes with the
      // value shown.
      QLabel *label(const QString &start) {
        for (QLabel *l : dialog->findChildren<QLabel *>()) {
          if (l->text().startsWith(start)) return l;
        }
        ADD_FAILURE() << "no label " << start.toStdString();
        return nullptr;
      }

      QString text(const QString &start) {
        QLabel *l = label(start);
        return l ? l->text() : QString();
      }

      //! Whether each of the four value labels has the room its text asks for.
      void expectValueLabelsWhole() {
        for (const char *start : {"Minimum:", "Maximum:", "Average:", "Standard Dev:"}) {
          QLabel *l = label(start);
          // ASSERT_NE leaves this helper alone; the test that called it carries on.
          ASSERT_NE(l, nullptr);
          // The size hint is what the present text needs, so a smaller label would cut it off.
          EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
          EXPECT_GE(l->height(), l->sizeHint().height()) << l->text().toStdString();
        }
      }

      // Searches by the whole text, for widget types that have a text() method, such as radio
      // buttons and check boxes.
      template <typename W> W *widget(const QString &text) {
        for (W *w : dialog->findChildren<W *>()) {
          if (w->text() == text) return w;
        }
        ADD_FAILURE() << "no widget " << text.toStdString();
        return nullptr;
      }

      //! The read-out of the mouse over the centre of the cell (0-based).
      QStringList hover(int column, int row, int cellWidth, int cellHeight, int boxSamples,
                        int boxLines) {
        // Left edge of column 0. The cell at index boxSamples / 2 is centred in the display: at
        // width 460 with three cells of 100 this is 230 - 50 - 100 = 80, and the middle of column
        // 1 falls on 230.
        const int x0 = display->width() / 2 - cellWidth / 2 - cellWidth * (boxSamples / 2);
        const int y0 = display->height() / 2 - cellHeight / 2 - cellHeight * (boxLines / 2);
        QMouseEvent move(QEvent::MouseMove,
                         QPointF(x0 + column * cellWidth + cellWidth / 2,
                                 y0 + row * cellHeight + cellHeight / 2),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        // sendEvent() delivers the move before it returns, so the labels can be read at once, and
        // it works while the display is hidden.
        QApplication::sendEvent(display, &move);
        return readOut();
      }

      QStringList readOut() {
        return {text("Sample:"), text("Line:"), text("DN:")};
      }

      // setText() does not emit editingFinished(), so the signal is sent by hand for both edits.
      // Doing so also skips the validator, which lets another test hand over an empty text.
      void setBox(int samples, int lines) {
        edits[0]->setText(QString::number(samples));
        emit edits[0]->editingFinished();
        edits[1]->setText(QString::number(lines));
        emit edits[1]->editingFinished();
      }

      QStringList statistics() {
        return {text("Minimum:"), text("Maximum:"), text("Average:"), text("Standard Dev:")};
      }

      StatisticsTool *tool;
      QDialog *dialog = nullptr;
      VisualDisplay *display;
      QList<QLineEdit *> edits;
  };

  const QStringList NoReadOut = {"Sample: n/a", "Line: n/a", "DN: n/a"};
  const QStringList NoStatistics = {"Minimum: n/a", "Maximum: n/a", "Average: n/a",
                                    "Standard Dev: n/a"};
}

TEST_F(StatisticsWindow, StartsHiddenAndSmallWithNothingToShow) {
  EXPECT_EQ(tool->padAction()->text(), "Statistics");
  EXPECT_EQ(tool->padAction()->toolTip(), "Statistics");
  QStringList page;
  for (QLabel *l : tool->toolBarWidget()->findChildren<QLabel *>()) page << l->text();
  EXPECT_EQ(page, QStringList({"Box Samples:", "Box Lines:"}));
  ASSERT_EQ(edits.size(), 2);
  EXPECT_EQ(edits[0]->text(), "3");
  EXPECT_EQ(edits[1]->text(), "3");
  EXPECT_EQ(edits[0]->maximumWidth(), 50);
  int pos = 0;
  // The tests use boxes from 1 to 100 on a side; the validator must refuse the neighbours on both
  // ends.
  for (QString typed : {"0", "101"}) {
    EXPECT_NE(edits[0]->validator()->validate(typed, pos), QValidator::Acceptable) << typed.toStdString();
  }

  EXPECT_FALSE(dialog->isVisible());
  // The small size, or the larger one the value labels need.
  EXPECT_GE(dialog->width(), 350);
  EXPECT_GE(dialog->height(), 165);
  EXPECT_EQ(text("Box Size:"), "Box Size:");
  EXPECT_EQ(statistics(), NoStatistics);
  EXPECT_TRUE(widget<QRadioButton>("Show Text")->isChecked());
  EXPECT_FALSE(dialog->findChild<QSlider *>()->isEnabled());
  EXPECT_EQ(widget<QRadioButton>("Show Deviation")->toolTip(),
            "Display standard deviation over a region,\n where red denotes a larger deviation");

  tool->padAction()->trigger();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->findChild<QScrollArea *>()->isVisible());
  expectValueLabelsWhole();
  GuiScreenshot::save(dialog, "small");
  widget<QCheckBox>("Hide Display")->setChecked(false);
  // With the display shown, the large size is also the minimum, so the dialog cannot be made
  // smaller than its contents need.
  EXPECT_EQ(dialog->size(), QSize(565, 765));
  EXPECT_EQ(dialog->minimumSize(), QSize(565, 765));
  EXPECT_TRUE(dialog->findChild<QScrollArea *>()->isVisible());
  EXPECT_EQ(readOut(), NoReadOut);
  widget<QCheckBox>("Hide Display")->setChecked(true);
  EXPECT_GE(dialog->width(), 350);
  EXPECT_GE(dialog->height(), 165);
  expectValueLabelsWhole();
}

TEST_F(StatisticsWindow, ACornerClickLeavesTheCellsOffTheCubeNull) {
  MdiCubeViewport *vp = open(20, 20);
  click(vp, 1, 1);
  // Pixels (1..2, 1..2) hold 1001, 1002, 2001, 2002.
  EXPECT_EQ(statistics(), QStringList({"Minimum: 1001", "Maximum: 2002", "Average: 1501.5",
                                       "Standard Dev: 577.350558"}));
  // Longer texts widen the small dialog rather than being cut.
  tool->padAction()->trigger();
  QCoreApplication::processEvents();
  expectValueLabelsWhole();
  GuiScreenshot::save(dialog, "small-with-values");
  EXPECT_EQ(hover(0, 0, 100, 20, 3, 3), QStringList({"Sample: 0", "Line: 0", "DN: Null"}));
  EXPECT_EQ(hover(1, 1, 100, 20, 3, 3), QStringList({"Sample: 1", "Line: 1", "DN: 1001"}));
  EXPECT_EQ(hover(2, 2, 100, 20, 3, 3), QStringList({"Sample: 2", "Line: 2", "DN: 2002"}));
  // Column 3 and row -1 lie just past the 3 x 3 grid, where there is no cell to read.
  EXPECT_EQ(hover(3, 2, 100, 20, 3, 3), NoReadOut);
  EXPECT_EQ(hover(2, -1, 100, 20, 3, 3), NoReadOut);
  // Fills the read-out again, so that the leave event has something to clear.
  hover(1, 1, 100, 20, 3, 3);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(display, &leave);
  EXPECT_EQ(readOut(), NoReadOut);
}

TEST_F(StatisticsWindow, ClicksOffTheImageOrWithOtherButtonsChangeNothing) {
  MdiCubeViewport *vp = open(20, 20);
  click(vp, 5, 5, Qt::RightButton);
  click(vp, 5, 5, Qt::MiddleButton);
  click(vp, 0, 5);
  click(vp, 5, 21);
  EXPECT_EQ(statistics(), NoStatistics);
  EXPECT_EQ(hover(1, 1, 100, 20, 3, 3), NoReadOut);
}

TEST_F(StatisticsWindow, TheClickedPixelIsTheMiddleCellOrTheOneRightOfAndBelowIt) {
  struct Case {
    int samples, lines, sample, line, startSample, startLine;
  };
  MdiCubeViewport *vp = open(20, 20);
  widget<QCheckBox>("Hide Display")->setChecked(false);
  widget<QRadioButton>("Show Pixel Values")->setChecked(true);
  dialog->show();
  // The box starts at the clicked position minus half the size, rounded down: 4 wide at sample 10
  // covers 8 to 11, and 5 x 2 at (7, 12) starts at (5, 11).
  for (Case c : {Case{4, 4, 10, 10, 8, 8}, Case{3, 3, 10, 10, 9, 9}, Case{5, 2, 7, 12, 5, 11},
                 Case{1, 1, 4, 6, 4, 6}}) {
    SCOPED_TRACE(QString("%1x%2").arg(c.samples).arg(c.lines).toStdString());
    // The size has to be set before the click, since a change of size empties the picture.
    setBox(c.samples, c.lines);
    click(vp, c.sample, c.line);
    EXPECT_TRUE(label(QString("%1x%2").arg(c.samples).arg(c.lines)));
    EXPECT_EQ(hover(0, 0, 20, 20, c.samples, c.lines),
              QStringList({QString("Sample: %1").arg(c.startSample),
                           QString("Line: %1").arg(c.startLine),
                           QString("DN: %1").arg(c.startSample + 1000 * c.startLine)}));
    const int column = c.samples / 2, row = c.lines / 2;
    EXPECT_EQ(hover(column, row, 20, 20, c.samples, c.lines)[0],
              QString("Sample: %1").arg(c.sample));

    // The red outline runs along the left edge of the clicked pixel's cell only.
    const QImage picture = display->grab().toImage();
    const int x0 = display->width() / 2 - 10 - 20 * column;
    const int y0 = display->height() / 2 - 10 - 20 * row;
    for (int j = 0; j < c.samples; j++) {
      const QColor edge = picture.pixelColor(x0 + 20 * j, y0 + 20 * row + 10);
      // The right side of the outline falls on the left edge of the next cell, so column + 1 is
      // red as well. A box one cell wide has no such neighbour to check.
      EXPECT_EQ(edge == QColor(Qt::red), j == column || j == column + 1) << "column " << j;
    }
    QCoreApplication::processEvents();
    expectValueLabelsWhole();
    if (c.samples == 4) GuiScreenshot::save(dialog, "pixels-4x4");
  }
}

TEST_F(StatisticsWindow, TheBoxSizeLabelFollowsTheEditsAndEmptiesThePicture) {
  MdiCubeViewport *vp = open(20, 20);
  click(vp, 5, 5);
  const QStringList before = statistics();
  edits[0]->setText("5");
  emit edits[0]->editingFinished();
  EXPECT_TRUE(label("5x3"));
  edits[1]->setText("7");
  emit edits[1]->editingFinished();
  EXPECT_TRUE(label("5x7"));
  // An empty edit keeps the last number, so the label stays at 5x7.
  edits[1]->setText("");
  emit edits[1]->editingFinished();
  EXPECT_TRUE(label("5x7"));
  // A new box size clears the picture but leaves the statistics of the last click standing.
  EXPECT_EQ(statistics(), before);
  EXPECT_EQ(hover(2, 3, 100, 20, 5, 7), NoReadOut);

  tool->toolBarWidget()->findChild<QToolButton *>()->click();
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(StatisticsWindow, TheDisplayGrowsWithCellsThatDoNotFit) {
  struct Case {
    const char *mode;
    int slider, samples, lines, width, height;
  };
  // The display is 460 on a side and grows by one cell for each that does not fit. Text cells are
  // 100 x 20, so a fifth column gives 560 and 30 rows give 460 + 7 * 20 = 600. In the other modes
  // a cell is twice the slider value: at 18 it is 36, 12 fit, and 20 of them need 460 + 8 * 36 =
  // 748.
  for (Case c : {Case{"Show Text", 10, 3, 3, 460, 460}, Case{"Show Text", 10, 5, 3, 560, 460},
                 Case{"Show Text", 10, 5, 30, 560, 600},
                 Case{"Show Pixel Values", 18, 20, 20, 748, 748},
                 Case{"Show Deviation", 18, 12, 13, 460, 496},
                 Case{"Show Pixel Values", 2, 100, 100, 460, 460}}) {
    SCOPED_TRACE(c.mode);
    dialog->findChild<QSlider *>()->setValue(c.slider);
    widget<QRadioButton>(c.mode)->setChecked(true);
    setBox(c.samples, c.lines);
    EXPECT_EQ(display->size(), QSize(c.width, c.height));
  }
  widget<QRadioButton>("Show Text")->setChecked(true);
  EXPECT_FALSE(dialog->findChild<QSlider *>()->isEnabled());
  // Text mode keeps the slider's cell size for the pixel modes.
  dialog->findChild<QSlider *>()->setValue(5);
  widget<QRadioButton>("Show Pixel Values")->setChecked(true);
  // The box is still 100 x 100 from the last row of the table. Slider value 5 makes cells of 10,
  // of which 46 fit into 460.
  EXPECT_EQ(display->size(), QSize(460 + 10 * (100 - 46), 460 + 10 * (100 - 46)));
}

TEST_F(StatisticsWindow, DeviationIsBlackWithoutSpreadAndGreenToRedWithIt) {
  struct Case {
    const char *name;
    int samples, lines;
    CubeValues values;
    QStringList statistics;
    // Colours expected one sample left of the clicked pixel, on it, and one sample right of it.
    QColor low, middle, high;
  };
  const QColor black(Qt::black);
  const std::vector<Case> cases = {
      {"flat", 5, 5, [](int, int, int) { return 7.0; },
       {"Minimum: 7", "Maximum: 7", "Average: 7", "Standard Dev: 0.000000"}, black, black, black},
      // One valid pixel: no deviation at all, so black like a flat box.
      {"single", 1, 1, [](int, int, int) { return 7.0; },
       {"Minimum: 7", "Maximum: 7", "Average: 7", "Standard Dev: n/a"}, black, black, black},
      {"none", 3, 3, [](int, int, int) { return Null; }, NoStatistics, black, black, black},
      {"ramp", 3, 3, [](int s, int, int) { return double(s); },
       {"Minimum: 1", "Maximum: 3", "Average: 2", "Standard Dev: 0.866025"}, QColor(255, 0, 0),
       QColor(0, 255, 0), QColor(255, 0, 0)},
  };
  widget<QRadioButton>("Show Deviation")->setChecked(true);
  widget<QCheckBox>("Hide Display")->setChecked(false);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    MdiCubeViewport *vp = open(c.samples, c.lines, c.values, c.name);
    // Picks the middle pixel of an odd-sized cube: 3 of 5, 2 of 3, 1 of 1. The box keeps its
    // default size of 3 x 3, so on the 1 x 1 cube eight of its cells are off the cube.
    click(vp, (c.samples + 1) / 2, (c.lines + 1) / 2);
    EXPECT_EQ(statistics(), c.statistics);
    // The middle row of the box: samples centre - 1, centre, centre + 1.
    const QImage picture = display->grab().toImage();
    // With cells of 20 the middle one runs from cx - 10 to cx + 10. The points at -15, +3 and +25
    // lie inside the three cells, clear of the red outline on the borders.
    const int cx = display->width() / 2, cy = display->height() / 2 + 5;
    // The 1 x 1 cube has no pixels beside the middle one, so its side cells are not compared.
    if (c.samples >= 3) {
      EXPECT_EQ(picture.pixelColor(cx - 15, cy), c.low);
      EXPECT_EQ(picture.pixelColor(cx + 25, cy), c.high);
    }
    EXPECT_EQ(picture.pixelColor(cx + 3, cy), c.middle);
  }
}

TEST_F(StatisticsWindow, SpecialPixelsReadByNameAndStayOutOfTheStatistics) {
  const double values[] = {Lrs, Hrs, His, Lis, 3.25};
  // Samples count from 1 and the array from 0, hence s - 1.
  MdiCubeViewport *vp = open(5, 1, [&](int s, int, int) { return values[s - 1]; });
  widget<QCheckBox>("Hide Display")->setChecked(false);
  dialog->show();
  // Five text cells of 100 widen the display to 560, which is what gives the scroll area something
  // to scroll.
  setBox(5, 1);
  // The scroll range has to be settled before the click, which moves the bar to the middle of that
  // range.
  QCoreApplication::processEvents();
  click(vp, 3, 1);
  // The click scrolls the wider picture so that its middle is in view.
  QScrollBar *across = dialog->findChild<QScrollArea *>()->horizontalScrollBar();
  EXPECT_GT(across->maximum(), 0);
  EXPECT_EQ(across->value(), (across->minimum() + across->maximum()) / 2);
  // 3.25 is the one valid pixel of the five, and a single value has no deviation.
  EXPECT_EQ(statistics(), QStringList({"Minimum: 3.25", "Maximum: 3.25", "Average: 3.25",
                                       "Standard Dev: n/a"}));
  const char *names[] = {"DN: Lrs", "DN: Hrs", "DN: His", "DN: Lis", "DN: 3.25"};
  for (int j = 0; j < 5; j++) {
    EXPECT_EQ(hover(j, 0, 100, 20, 5, 1), QStringList({QString("Sample: %1").arg(j + 1),
                                                        "Line: 1", names[j]}));
  }
  GuiScreenshot::save(dialog, "text-specials");
}
