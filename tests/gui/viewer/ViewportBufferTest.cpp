#include <gtest/gtest.h>

#include <set>

#include <QSignalSpy>
#include <QTimer>

#include "Brick.h"
#include "ErrorExpectations.h"
#include "FakeCubeDataThread.h"
#include "GuiTestApplication.h"
#include "IException.h"
#include "SpecialPixel.h"
#include "ViewerTesting.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  /**
   * A 100 x 80 x 2 Real cube in a 40 x 30 drawing area, its lines served by
   * the fake data thread with the default values (sample + 1000 line +
   * 10^6 band), so that every buffered value says which pixel it came from.
   */
  class ViewportBufferTest : public ::testing::Test {
    protected:
      ViewportBufferTest()
          : host(writeCube(folder.filePath("buffer.cub"), 100, 80, 2), 40, 30, &thread) {
      }

      CubeViewport *viewport() {
        return host.viewport;
      }

      ViewportBuffer *gray() {
        return host.viewport->grayBuffer();
      }

      //! Shows the viewport and answers every line of its first load.
      void showLoaded() {
        host.show();
        thread.replyAll();
      }

      //! The cube line each row of the buffered area shows, top down.
      QList<int> rowLines() {
        QList<int> lines;
        const QRect rect = gray()->bufferXYRect();
        for (int y = rect.top(); y <= rect.bottom(); y++) {
          double sample = 0.0, line = 0.0;
          viewport()->viewportToCube(rect.left(), y, sample, line);
          lines.append((int)(line + 0.5));
        }
        return lines;
      }

      QList<int> requestedLines(int from = 0) {
        QList<int> lines;
        for (int i = from; i < thread.requests().size(); i++) {
          EXPECT_EQ(thread.requests()[i].startLine, thread.requests()[i].endLine);
          lines.append(thread.requests()[i].startLine);
        }
        return lines;
      }

      TemporaryFolder folder;
      FakeCubeDataThread thread;
      ViewerHost host;
  };

  /**
   * Every buffered value is the value of the cube pixel that its viewport
   * pixel shows by the viewport's conversions; the first difference and
   * their count are reported.
   */
  void expectBufferShowsView(CubeViewport *viewport, ViewportBuffer *buffer,
                             const CubeValues &values = defaultValue) {
    const QRect rect = buffer->bufferXYRect();
    ASSERT_FALSE(rect.isEmpty());
    ASSERT_FALSE(buffer->working());
    int wrong = 0;
    QString first;
    for (int row = 0; row < rect.height(); row++) {
      const std::vector<double> &line = buffer->getLine(row);
      ASSERT_EQ((int)line.size(), rect.width()) << "row " << row;
      for (int column = 0; column < rect.width(); column++) {
        double sample = 0.0, cubeLine = 0.0;
        viewport->viewportToCube(rect.left() + column, rect.top() + row, sample, cubeLine);
        const double expected =
            values((int)(sample + 0.5), (int)(cubeLine + 0.5), buffer->getBand());
        if (line[column] != expected) {
          if (wrong++ == 0) {
            first = QString("(%1, %2): %3 instead of %4")
                        .arg(rect.left() + column)
                        .arg(rect.top() + row)
                        .arg(line[column], 0, 'f', 0)
                        .arg(expected, 0, 'f', 0);
          }
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "first: " << first.toStdString();
  }
}

TEST_F(ViewportBufferTest, TheFirstShowAsksOneLinePerRowWithTwoInFlight) {
  host.show();
  EXPECT_DOUBLE_EQ(viewport()->scale(), 0.375);
  // Columns 1 to 37 and rows 0 to 29 show the cube; row 0 shows line 3.
  EXPECT_EQ(gray()->bufferXYRect(), QRect(QPoint(1, 0), QPoint(37, 29)));
  ASSERT_EQ(thread.unansweredCount(), 2);
  const FakeCubeDataThread::Request first = thread.requests()[0];
  EXPECT_EQ(first.cubeId, 1);
  EXPECT_EQ(first.startSample, 3);
  EXPECT_EQ(first.startLine, 3);
  EXPECT_EQ(first.endSample, 101);
  EXPECT_EQ(first.endLine, 3);
  EXPECT_EQ(first.band, 1);
  EXPECT_EQ(first.caller, gray());
  EXPECT_TRUE(host.viewport->restretched.isEmpty());

  // Each reply in order asks for one more line, so two stay in flight.
  for (int i = 0; i < 5; i++) {
    thread.reply();
    EXPECT_EQ(thread.unansweredCount(), 2);
  }
  EXPECT_EQ(thread.released().size(), 5);
  EXPECT_TRUE(gray()->working());

  thread.replyAll();
  EXPECT_EQ(requestedLines(), rowLines());
  EXPECT_EQ(thread.heldBricks(), 0);
  EXPECT_EQ(thread.released().size(), 30);
  // The stretch waited behind the fill.
  EXPECT_EQ(host.viewport->restretched, QList<ViewportBuffer *>{gray()});
  expectBufferShowsView(viewport(), gray());
  EXPECT_TRUE(gray()->hasEntireCube());
}

TEST_F(ViewportBufferTest, RepliesThatOvertakeTheirPredecessorLandInTheirOwnRows) {
  host.show();
  // The younger of the two in flight first: it overtook, so two more are asked.
  thread.replySwapped();
  EXPECT_EQ(thread.unansweredCount(), 3);
  while (thread.unansweredCount() > 0) {
    if (thread.unansweredCount() >= 2) {
      thread.replySwapped();
    }
    else {
      thread.reply();
    }
  }
  // Every row was asked for exactly once.
  QList<int> asked = requestedLines();
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, rowLines());
  expectBufferShowsView(viewport(), gray());
  EXPECT_EQ(thread.heldBricks(), 0);
}

TEST_F(ViewportBufferTest, AboveScaleOneEveryRowAsksForItsOwnLine) {
  showLoaded();
  const int before = thread.requests().size();
  viewport()->setScale(4.0);
  EXPECT_DOUBLE_EQ(viewport()->scale(), 4.0);
  // Swapped replies of rows that show the same line are alike.
  while (thread.unansweredCount() > 0) {
    thread.unansweredCount() >= 2 ? thread.replySwapped() : thread.reply();
  }
  const QList<int> lines = rowLines();
  EXPECT_EQ(lines.size(), 30);
  EXPECT_LT(std::set<int>(lines.begin(), lines.end()).size(), 10u);
  QList<int> asked = requestedLines(before);
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, lines);
  expectBufferShowsView(viewport(), gray());
}

TEST_F(ViewportBufferTest, PansKeepTheBufferedValuesAndAskOnlyForUncoveredStrips) {
  struct Case {
    const char *name;
    int dx;
    int dy;
    int requests;
    //! The widest sample span a request may have.
    int widest;
  };
  // At scale 1 the view shows samples 31 to 70 and lines 26 to 55.
  const Case cases[] = {
      {"right", 5, 0, 30, 8},
      {"left", -5, 0, 30, 8},
      {"down", 0, 5, 6, 41},
      {"up", 0, -5, 6, 41},
      {"both", 3, 4, 30 + 5, 41},
      {"a whole width reloads", 40, 0, 30, 41},
      {"nothing", 0, 0, 0, 0},
  };
  showLoaded();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    viewport()->setScale(1.0, 50.0, 40.0);
    thread.replyAll();
    expectBufferShowsView(viewport(), gray());

    const int before = thread.requests().size();
    viewport()->scrollBy(c.dx, c.dy);
    thread.replyAll();
    EXPECT_EQ(thread.requests().size() - before, c.requests);
    for (int i = before; i < thread.requests().size(); i++) {
      const FakeCubeDataThread::Request &request = thread.requests()[i];
      EXPECT_LE(request.endSample - request.startSample, c.widest);
    }
    expectBufferShowsView(viewport(), gray());
    EXPECT_EQ(thread.heldBricks(), 0);
  }
}

TEST_F(ViewportBufferTest, PanningWhileTheLeftEdgeIsInViewMovesNothingAndFillsTheRightStrip) {
  showLoaded();
  viewport()->setScale(1.0, 50.0, 40.0);
  thread.replyAll();
  viewport()->scrollBy(-1000, 0);
  thread.replyAll();
  ASSERT_EQ(viewport()->horizontalScrollBar()->value(), 1);
  // Sample 1 is at column 20: the left edge is in view.
  EXPECT_EQ(gray()->bufferXYRect().left(), 20);

  const int before = thread.requests().size();
  viewport()->scrollBy(3, 0);
  EXPECT_EQ(gray()->bufferXYRect().left(), 17);
  thread.replyAll();
  // One request per row for the strip of columns 36 to 39 (samples 20 to 23).
  ASSERT_EQ(thread.requests().size() - before, 30);
  for (int i = before; i < thread.requests().size(); i++) {
    EXPECT_EQ(thread.requests()[i].startSample, 20);
  }
  expectBufferShowsView(viewport(), gray());
}

TEST_F(ViewportBufferTest, AResizeKeepsTheValuesAndFillsTheNewStrips) {
  showLoaded();
  viewport()->setScale(1.0, 50.0, 40.0);
  thread.replyAll();
  const int before = thread.requests().size();
  host.setDrawingArea(50, 36);
  thread.replyAll();
  // Six new columns on each side over the 30 old rows, then four new rows above and below.
  EXPECT_EQ(thread.requests().size() - before, 2 * 30 + 2 * 4);
  expectBufferShowsView(viewport(), gray());

  host.setDrawingArea(30, 20);
  thread.replyAll();
  expectBufferShowsView(viewport(), gray());
}

TEST_F(ViewportBufferTest, AReloadKeepsTheFillInFlightStoppedAtTheHead) {
  showLoaded();
  viewport()->setScale(1.0, 50.0, 40.0);
  thread.reply();
  ASSERT_EQ(thread.unansweredCount(), 2);
  const QList<FakeCubeDataThread::Request> inFlight = thread.unanswered();

  viewport()->setScale(2.0);
  // Nothing new is asked before the two lines in flight have come back.
  EXPECT_EQ(thread.unanswered().size(), 2);
  EXPECT_EQ(thread.unanswered()[1].startLine, inFlight[1].startLine);
  thread.reply();
  EXPECT_EQ(thread.unansweredCount(), 1);
  thread.reply();
  // The stopped fill is done; the reload at scale 2 asks for its own rows.
  ASSERT_EQ(thread.unansweredCount(), 2);
  const int reloadStart = thread.requests().size() - 2;
  thread.replyAll();
  EXPECT_EQ(requestedLines(reloadStart), rowLines());
  expectBufferShowsView(viewport(), gray());
  EXPECT_EQ(thread.heldBricks(), 0);
}

TEST_F(ViewportBufferTest, ProgressCountsTheRowsReadAndNeverReports100BeforeTheQueueDrains) {
  QSignalSpy progress(viewport(), &CubeViewport::progressChanged);
  host.show();
  ASSERT_EQ(progress.size(), 1);
  EXPECT_EQ(progress[0][0].toInt(), 0);
  EXPECT_DOUBLE_EQ(gray()->currentProgress(), 0.0);
  // Progress is polled, not reported per line.
  const QList<QTimer *> timers = viewport()->findChildren<QTimer *>();
  ASSERT_EQ(timers.size(), 1);
  EXPECT_TRUE(timers[0]->isActive());
  EXPECT_EQ(timers[0]->interval(), 250);

  for (int i = 0; i < 15; i++) {
    thread.reply();
  }
  EXPECT_DOUBLE_EQ(gray()->currentProgress(), 0.5);
  viewport()->onProgressTimer();
  EXPECT_EQ(progress.last()[0].toInt(), 50);

  QSignalSpy screen(viewport(), &CubeViewport::screenPixelsChanged);
  thread.replyAll();
  EXPECT_DOUBLE_EQ(gray()->currentProgress(), 1.0);
  viewport()->onProgressTimer();
  EXPECT_EQ(progress.last()[0].toInt(), 100);
  EXPECT_EQ(screen.size(), 1);
  EXPECT_FALSE(timers[0]->isActive());

  // A disabled buffer is still working, even with nothing left to read.
  gray()->enable(false);
  viewport()->onProgressTimer();
  EXPECT_EQ(progress.last()[0].toInt(), 99);
}

TEST_F(ViewportBufferTest, ANewBufferHasNothingToDoAndNoBand) {
  showLoaded();
  ViewportBuffer buffer(viewport(), &thread, 1);
  EXPECT_DOUBLE_EQ(buffer.currentProgress(), 0.0);
  EXPECT_EQ(buffer.getBand(), -1);
  expectError([&] { buffer.getLine(0); }, IException::ProgrammerError, "no data");
  expectError([&] { buffer.fillBuffer(QRect(0, 0, 4, 4)); }, IException::ProgrammerError,
              "invalid band");
  // Loading without a band fails in the reload, under the scale change that asked for it.
  expectFailure([&] { buffer.scaleChanged(); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to change scale.\n"
                "**PROGRAMMER ERROR** Unable to resize and fill buffer.");
}

TEST_F(ViewportBufferTest, WrongUseOfALoadedBufferIsRefused) {
  showLoaded();
  EXPECT_DOUBLE_EQ(gray()->currentProgress(), 1.0);
  expectError([&] { gray()->getLine(30); }, IException::ProgrammerError,
              "Invalid call to getLine");
  expectError([&] { gray()->getLine(-1); }, IException::ProgrammerError,
              "Invalid call to getLine");
  expectError([&] { gray()->fillBuffer(QRect(200, 200, 5, 5)); }, IException::ProgrammerError,
              "Fill rect invalid");
  EXPECT_EQ(thread.unansweredCount(), 0);
}

TEST_F(ViewportBufferTest, EveryReplyTakenIsReleasedAFailedOneToo) {
  showLoaded();
  const int released = thread.released().size();
  // A reply meant for another buffer is left to it.
  int other = 0;
  thread.replyUnasked({1, 1, 1, 5, 1, 1, &other});
  EXPECT_EQ(thread.released().size(), released);
  // A reply nobody asked for fails, and its brick still goes back.
  expectError([&] { thread.replyUnasked({1, 1, 1, 5, 1, 1, gray()}); },
              IException::ProgrammerError, "no actions");
  EXPECT_EQ(thread.released().size(), released + 1);
  EXPECT_EQ(thread.heldBricks(), 1);
}

TEST_F(ViewportBufferTest, ABufferDestroyedWithLinesInFlightStillReleasesThem) {
  host.show();
  ASSERT_EQ(thread.unansweredCount(), 2);
  // Colour replaces the gray buffer while its two lines are out.
  viewport()->viewRGB(1, 2, 1);
  EXPECT_EQ(viewport()->grayBuffer(), nullptr);
  EXPECT_EQ(thread.unansweredCount(), 2 + 3 * 2);
  thread.reply();
  thread.reply();
  EXPECT_EQ(thread.heldBricks(), 0);
  EXPECT_EQ(thread.released().size(), 2);

  thread.replyAll();
  EXPECT_EQ(thread.heldBricks(), 0);
  expectBufferShowsView(viewport(), viewport()->redBuffer());
  expectBufferShowsView(viewport(), viewport()->greenBuffer());
  expectBufferShowsView(viewport(), viewport()->blueBuffer());
}
