/*
 * Runs function objects over cubes through ProcessByLine and ProcessByBrick, serially and on the
 * global thread pool, and checks that threading changes nothing but speed. The fixture fixes the
 * pool at four threads and restores the old count afterwards. The function objects record or
 * compute per brick, and the tests then compare output pixels, call counts, progress steps,
 * failures and the contents of reused bricks. State that several workers write is either atomic or
 * guarded by a mutex.
 */
#include <gtest/gtest.h>

#include <QThread>
#include <QThreadPool>

#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "Buffer.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "ProcessByBrick.h"
#include "ProcessByLine.h"
#include "ProcessCubes.h"
#include "Progress.h"
#include "SpecialPixel.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A function object with some arithmetic per pixel, safe to call from many threads.
  struct Curve {
    void operator()(Buffer &in, Buffer &out) const {
      for (int i = 0; i < in.size(); i++) {
        // The line term makes the result depend on position as well as on pixel value, so a brick
        // handed over with the wrong line would change the output. Special pixels pass through
        // without arithmetic.
        out[i] = IsSpecial(in[i]) ? in[i] : std::sqrt(in[i]) * 3.0 + in.Line() * 0.125;
      }
    }
  };

  //! Counts how often each position's line was handed over, from any thread.
  struct LineCounter {
    // The counters are sized once here, since a vector of atomics cannot grow: its elements can be
    // neither copied nor moved.
    explicit LineCounter(int lines) : counts(lines) {}
    void operator()(Buffer &brick) const {
      // Lines count from 1 and the vector from 0. The atomic increment needs no lock, whereas the
      // push_back below does.
      counts[brick.Line() - 1]++;
      std::lock_guard<std::mutex> lock(orderMutex);
      order.push_back(brick.Line());
    }
    // The members are mutable because the call operator is const yet has to record.
    mutable std::vector<std::atomic<int>> counts;
    mutable std::mutex orderMutex;
    mutable std::vector<int> order;   // in call order; only meaningful in serial runs
  };

  //! Keeps the pixels of every brick a run handed over, by the brick's first sample, line and band.
  struct BrickKeeper {
    // The one-buffer form serves in-place runs, the two-buffer form runs from input to output;
    // both record what they were given.
    void operator()(Buffer &brick) const {
      keep(brick);
    }
    void operator()(Buffer &in, Buffer &out) const {
      keep(in);
      for (int i = 0; i < in.size(); i++) {
        out[i] = in[i];
      }
    }
    void keep(const Buffer &brick) const {
      std::lock_guard<std::mutex> lock(mutex);
      std::vector<double> &pixels = bricks[{brick.Sample(), brick.Line(), brick.Band()}];
      // Copies the pixels, because the buffer is filled again for a later step. The lock is held
      // until the copy is done, as the map is shared by all workers.
      pixels.assign(brick.DoubleData(), brick.DoubleData() + brick.size());
    }
    mutable std::mutex mutex;
    mutable std::map<std::vector<int>, std::vector<double>> bricks;
  };

  class ThreadedRunTest : public ::testing::Test {
    protected:
      void SetUp() override {
        // The pool belongs to the whole process, so its old limit is kept for TearDown. Four
        // threads give real concurrency whatever the machine's default is.
        threads = QThreadPool::globalInstance()->maxThreadCount();
        QThreadPool::globalInstance()->setMaxThreadCount(4);
      }
      void TearDown() override {
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
      }

      // Filters a 37 x 53 x 3 cube with Curve and returns the output's path. The input is made
      // once per pixel type, so the serial and the threaded run read the same file.
      QString run(PixelType type, bool threaded, const QString &name) {
        const QString in = folder.filePath(QString("in") + pixelTypeText(type) + ".cub");
        if (!QFile::exists(in)) {
          makeCube(in, 37, 53, 3, [](int s, int l, int b) { return (s * 7 + l * 3 + b) % 200; },
                   type, 0.0, 1.0);
        }
        ProcessByLine p;
        p.SetInputCube(in, CubeAttributeInput());
        CubeAttributeOutput att;
        att.setPixelType(type);
        // Integer outputs need a range to scale into. Curve yields at most sqrt(199) * 3 + 53 *
        // 0.125, about 48.9, so 0 to 200 holds every result.
        if (type != Real && type != Double) {
          att.setMinimum(0.0);
          att.setMaximum(200.0);
        }
        const QString out = folder.filePath(name);
        p.SetOutputCube(out, att);
        p.ProcessCube(Curve(), threaded);
        // One step per line and band makes 159, and a finished run stands one past them, at 160.
        EXPECT_EQ(p.Progress()->CurrentStep(), 53 * 3 + 1);
        p.EndProcess();
        return out;
      }

      int threads = 1;
      TemporaryFolder folder;
  };

  QByteArray pixelBytes(const QString &name) {
    Cube cube{FileName(name)};
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    // Only the pixel area is compared, so differences between labels do not count. The product
    // starts as qint64 to keep the multiplication out of int range limits.
    const qint64 dataBytes =
        qint64(cube.sampleCount()) * cube.lineCount() * cube.bandCount() * SizeOf(cube.pixelType());
    return file.readAll().mid(cube.labelSize(false), dataBytes);
  }
}


TEST_F(ThreadedRunTest, ThreadedOutputsEqualSerialOnesBitForBit) {
  for (PixelType type : {UnsignedByte, SignedWord, Real}) {
    SCOPED_TRACE(pixelTypeText(type).toStdString());
    const QString serial = run(type, false, "serial" + pixelTypeText(type) + ".cub");
    const QString threaded = run(type, true, "threaded" + pixelTypeText(type) + ".cub");
    EXPECT_EQ(pixelBytes(serial), pixelBytes(threaded));
    EXPECT_EQ(cubePixels(serial), cubePixels(threaded));
  }
}


TEST_F(ThreadedRunTest, EveryPositionRunsOnceAndProgressReachesTheEnd) {
  const QString name = folder.filePath("lines.cub");
  makeCube(name, 4, 300, 1);
  ProcessByLine p;
  p.SetInputCube(name, CubeAttributeInput());
  LineCounter counter(300);
  // LineCounter holds a mutex and cannot be copied, so the counts read below are the ones the
  // workers wrote.
  p.ProcessCubeInPlace(counter, true);
  for (int l = 0; l < 300; l++) {
    EXPECT_EQ(counter.counts[l].load(), 1) << l;
  }
  EXPECT_EQ(p.Progress()->MaximumSteps(), 300);
  EXPECT_EQ(p.Progress()->CurrentStep(), 301);
}


TEST_F(ThreadedRunTest, OneThreadRunsSeriallyInPositionOrder) {
  // Threading is still asked for below, but a pool of one thread must give line order, which makes
  // the recorded order comparable. TearDown undoes this limit as well.
  QThreadPool::globalInstance()->setMaxThreadCount(1);
  const QString name = folder.filePath("lines.cub");
  makeCube(name, 4, 20, 1);
  ProcessByLine p;
  p.SetInputCube(name, CubeAttributeInput());
  LineCounter counter(20);
  p.ProcessCubeInPlace(counter, true);
  std::vector<int> expected;
  for (int l = 1; l <= 20; l++) {
    expected.push_back(l);
  }
  EXPECT_EQ(counter.order, expected);
}


TEST_F(ThreadedRunTest, AWorkersFailureReachesTheCallerAndStopsTheRun) {
  const QString name = folder.filePath("in.cub");
  makeCube(name, 8, 400, 1);
  // Every line fails, so whichever line a worker takes first fails at once:
  // once the first failure is kept, no worker starts another line, and each
  // thread (the pool's and the caller's) makes at most one call, however the
  // scheduler orders the lines.
  std::atomic<int> calls(0);
  auto failEveryLine = [&calls](Buffer &, Buffer &) {
    calls++;
    throw IException(IException::UserError, "No line can be filtered", TAVI_FILEINFO);
  };
  // Four pool threads and the caller's own make 5.
  const int mostCalls = QThreadPool::globalInstance()->maxThreadCount() + 1;

  for (bool threaded : {true, false}) {
    SCOPED_TRACE(threaded);
    // The counter outlives both passes and has to start each from zero.
    calls = 0;
    ProcessByLine p;
    p.SetInputCube(name, CubeAttributeInput());
    p.SetOutputCube(folder.filePath(threaded ? "t.cub" : "s.cub"), realOutput());
    expectError([&]() { p.ProcessCube(failEveryLine, threaded); }, IException::UserError,
                "No line can be filtered");
    // The run stopped well before the end, and its progress never claimed the end.
    EXPECT_LE(calls.load(), threaded ? mostCalls : 1);
    // A complete run over 400 lines would stand at 401.
    EXPECT_LT(p.Progress()->CurrentStep(), 401);
    p.EndProcess();
  }
}


// The bricks of a function-object run are used again from step to step: a
// brick at the cube's edge must still read Null past it, not the pixels an
// earlier step left there, and write only inside.
TEST_F(ThreadedRunTest, ReusedBricksReadNullPastTheEdgeInEveryStep) {
  const QString name = folder.filePath("in.cub");
  makeCube(name, 250, 10, 2);
  for (bool threaded : {false, true}) {
    for (bool inPlace : {false, true}) {
      SCOPED_TRACE(testing::Message() << "threaded " << threaded << ", in place " << inPlace);
      BrickKeeper keeper;
      ProcessByBrick p;
      p.SetInputCube(name, CubeAttributeInput());
      const QString out = folder.filePath(QString("out%1%2.cub").arg(threaded).arg(inPlace));
      if (inPlace) {
        p.SetBrickSize(100, 1, 1);
        p.ProcessCubeInPlace(keeper, threaded);
      }
      else {
        p.SetOutputCube(out, realOutput());
        p.SetBrickSize(100, 1, 1);
        p.ProcessCube(keeper, threaded);
      }
      p.EndProcess();

      // Bricks of 100 samples start at 1, 101 and 201 in a 250-sample line: 3 bricks x 10 lines x
      // 2 bands = 60.
      ASSERT_EQ(keeper.bricks.size(), 60u);
      for (const auto &brick : keeper.bricks) {
        const int sample = brick.first[0];
        const int line = brick.first[1];
        const int band = brick.first[2];
        std::vector<double> expected;
        for (int s = sample; s < sample + 100; s++) {
          // In the brick that starts at 201, samples 201 to 250 are real and the other 50 are
          // Null.
          expected.push_back(s <= 250 ? countingValue(s, line, band) : Null);
        }
        EXPECT_EQ(brick.second, expected) << sample << ", " << line << ", " << band;
      }
      if (!inPlace) {
        // The keeper also copied the Nulls past the edge into the output brick; none of them may
        // show up in the cube.
        EXPECT_EQ(cubePixels(out), expectedPixels(250, 10, 2, countingValue));
      }
    }
  }
}


TEST_F(ThreadedRunTest, IteratorIsRandomAccess) {
  using It = ProcessByBrick::ProcessIterator;
  static_assert(std::is_same<std::iterator_traits<It>::iterator_category,
                             std::random_access_iterator_tag>::value,
                "concurrent map reports progress only over random-access iterators");
  It begin(0);
  It end(12);
  EXPECT_EQ(std::distance(begin, end), 12);
  It it = begin;
  std::advance(it, 5);
  // Dereferencing yields the position itself, not a brick.
  EXPECT_EQ(*it, 5);
  EXPECT_EQ(*(++it), 6);
  EXPECT_TRUE(it < end);
  EXPECT_EQ(end - it, 6);
}
