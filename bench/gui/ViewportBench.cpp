// The cube viewport on an 8192 x 8192 Real cube (256 MiB) in a 1024 x 768
// drawing area, on Qt's offscreen platform, with the real cube data thread.
//
// Loading: from show until the buffers have drained and the area is
// painted (the state the 250 ms progress poll then reports as 100), at fit
// scale and at scale 1, beside the plain path: the same cube lines read with
// Cube::read, mapped through the same stretch with Stretch::Map into a
// QImage and scaled to the drawing area with QImage::scaled (fast
// transformation). Goal: within 4 times.
//
// Frames: a 64-pixel scrollBy step, and zooms by 2 and by 0.5, from the call
// until the area is repainted, beside QImage::scaled of the same visible
// pixels held in memory. Goal: within 3 times. Medians of several runs.
//
// The floor the viewport's protocol sets: each buffer row is one queued
// request to the data thread and one queued reply, two in flight. The same
// number of bare queued round trips to a thread of their own, doing nothing
// else, is printed beside each figure.
//
// TAVI_BENCH_DIR names the folder of the cube (default: the temporary
// folder); TAVI_BENCH_RUNS the runs per figure (default 7); TAVI_BENCH_PART
// "load" or "frames" runs only those figures (for a profiler).

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include "../BenchmarkMain.h"
#include "BenchCubes.h"
#include "BenchTiming.h"
#include "Brick.h"
#include "Cube.h"
#include "CubeViewport.h"
#include "Stretch.h"
#include "ViewportBuffer.h"

using namespace Tavi;
using Tavi::Bench::loadAverage;
using Tavi::Bench::median;
using Tavi::Bench::timeIt;

namespace {
  constexpr int Size = 8192;
  constexpr int Width = 1024;
  constexpr int Height = 768;

  //! The viewport's own channel stretch with pairs over the cube's values.
  Stretch benchStretch() {
    Stretch stretch = CubeViewport::BandInfo().getStretch();
    stretch.AddPair(0.0, 0.0);
    stretch.AddPair(8191.0, 255.0);
    return stretch;
  }

  class BenchViewport : public CubeViewport {
    public:
      BenchViewport(Cube *cube, QWidget *parent) : CubeViewport(cube, nullptr, parent) {
      }

      void restretch(ViewportBuffer *buffer) override {
        if (buffer == grayBuffer()) {
          stretchGray(benchStretch());
        }
      }

    protected:
      void paintEvent(QPaintEvent *event) override {
        QPainter painter(viewport());
        painter.drawPixmap(event->rect(), pixmap(), event->rect());
      }
  };

  struct Viewer {
    explicit Viewer(Cube *cube) : window(new QWidget) {
      viewport = new BenchViewport(cube, window.get());
      const int extent = viewport->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                        viewport->verticalScrollBar());
      viewport->setGeometry(0, 0, Width + extent, Height + extent);
      window->resize(Width + extent, Height + extent);
    }

    bool working() const {
      return viewport->grayBuffer()->working();
    }

    //! Serves events until the buffer has drained; the milliseconds since the timer started.
    double waitLoaded(const QElapsedTimer &timer) {
      while (working()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
      }
      return timer.nsecsElapsed() / 1e6;
    }

    std::unique_ptr<QWidget> window;
    BenchViewport *viewport;
  };

  QString makeCube(const QString &folder) {
    return Bench::writtenCube(folder + "/viewport-bench.cub", Size, Size, 1,
                              [](int sample, int line, int) {
                                return double((sample * 3 + line) % 8192);
                              });
  }

  /**
   * The plain path of a load: the cube lines the rows of the view show,
   * over the samples the view shows, each value mapped with Stretch::Map
   * into an image that is then scaled to the drawing area.
   */
  double plainLoad(Cube &cube, double scale, double centreSample, double centreLine) {
    const Stretch stretch = benchStretch();
    return timeIt([&] {
      const int rows = std::min(Height, (int)(Size * scale));
      const int columns = std::min(Width, (int)(Size * scale));
      const double firstSample = std::max(1.0, centreSample - columns / 2.0 / scale);
      const int samples = std::min(Size, (int)(columns / scale + 0.5));
      Brick brick(samples, 1, 1, samples, 1, 1, cube.pixelType());
      QImage image(samples, rows, QImage::Format_RGB32);
      const double firstLine = std::max(1.0, centreLine - rows / 2.0 / scale);
      for (int y = 0; y < rows; y++) {
        const int line = std::min(Size, (int)(firstLine + y / scale + 0.5));
        brick.SetBasePosition((int)firstSample, line, 1);
        cube.read(brick);
        QRgb *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int i = 0; i < samples; i++) {
          const int v = ((int)(stretch.Map(brick[i]) + 0.5)) & 0xFF;
          pixels[i] = qRgb(v, v, v);
        }
      }
      const QImage scaled = image.scaled(columns, rows, Qt::IgnoreAspectRatio,
                                         Qt::FastTransformation);
      (void)scaled.bits();
    });
  }

  //! QImage::scaled of the pixels a view shows, held in memory, to the drawing area.
  double plainFrame(int visibleWidth, int visibleHeight) {
    QImage visible(visibleWidth, visibleHeight, QImage::Format_RGB32);
    visible.fill(qRgb(90, 90, 90));
    return timeIt([&] {
      const QImage scaled =
          visible.scaled(Width, Height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
      (void)scaled.bits();
    });
  }

  /**
   * Bare queued round trips to a thread of their own, as many as the
   * requests of a load, two in flight: the part of a figure that the
   * request protocol alone costs on this machine.
   */
  double roundTrips(int requests) {
    QThread thread;
    thread.start();
    QObject remote;
    remote.moveToThread(&thread);
    QObject home;
    int sent = 0, answered = 0;
    std::function<void()> ask = [&] {
      sent++;
      QMetaObject::invokeMethod(
          &remote,
          [&] {
            QMetaObject::invokeMethod(
                &home,
                [&] {
                  answered++;
                  if (sent < requests) ask();
                },
                Qt::QueuedConnection);
          },
          Qt::QueuedConnection);
    };
    const double ms = timeIt([&] {
      ask();
      ask();
      while (answered < requests) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
      }
    });
    thread.quit();
    thread.wait();
    return ms;
  }

  void report(const char *what, double viewer, double plain, double goal, int requests) {
    std::vector<double> trips;
    for (int run = 0; run < 5; run++) {
      trips.push_back(roundTrips(requests));
    }
    std::sort(trips.begin(), trips.end());
    std::printf("%-28s viewer %8.2f ms   plain %8.2f ms   ratio %6.2f   (goal <= %.0f)"
                "   %4d bare round trips %7.2f ms\n",
                what, viewer, plain, viewer / plain, goal, requests, trips[2]);
  }
}

int main(int argc, char **argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Bench::useSourceTreeRoot(root);
  QApplication application(argc, argv);
  const QString folder = qEnvironmentVariable("TAVI_BENCH_DIR", QDir::tempPath());
  const int runs = Bench::runsPerFigure(7);

  std::printf("making the %d x %d Real cube in %s ...\n", Size, Size, qPrintable(folder));
  const QString path = makeCube(folder);
  Cube cube;
  cube.open(path, "r");
  std::printf("load average before: %.1f\n", loadAverage());

  const QString part = qEnvironmentVariable("TAVI_BENCH_PART");
  // Loading at fit scale and at scale 1, each run on a viewport of its own.
  std::vector<double> fit, fitPlain, one, onePlain;
  for (int run = 0; run < runs && part != "frames"; run++) {
    {
      Viewer viewer(&cube);
      QElapsedTimer timer;
      timer.start();
      viewer.window->show();
      fit.push_back(viewer.waitLoaded(timer));
    }
    fitPlain.push_back(plainLoad(cube, (double)Height / Size, Size / 2.0, Size / 2.0));
    {
      Viewer viewer(&cube);
      viewer.viewport->setScale(1.0, Size / 2.0, Size / 2.0);
      QElapsedTimer timer;
      timer.start();
      viewer.window->show();
      one.push_back(viewer.waitLoaded(timer));
    }
    onePlain.push_back(plainLoad(cube, 1.0, Size / 2.0, Size / 2.0));
  }

  // Frames on one viewport: pans at scale 2, zooms between scale 1 and 2 and 1 and 0.5.
  std::vector<double> pan, panPlain, zoomIn, zoomInPlain, zoomOut, zoomOutPlain;
  if (part != "load") {
    Viewer viewer(&cube);
    viewer.viewport->setScale(2.0, Size / 2.0, Size / 2.0);
    QElapsedTimer start;
    start.start();
    viewer.window->show();
    viewer.waitLoaded(start);
    const int steps[][2] = {{64, 0}, {0, 64}, {-64, 0}, {0, -64}};
    for (int run = 0; run < runs; run++) {
      for (const auto &step : steps) {
        QElapsedTimer timer;
        timer.start();
        viewer.viewport->scrollBy(step[0], step[1]);
        pan.push_back(viewer.waitLoaded(timer));
        panPlain.push_back(plainFrame(Width / 2, Height / 2));
      }
    }
    for (int run = 0; run < runs; run++) {
      viewer.viewport->setScale(1.0);
      viewer.waitLoaded(start);
      QElapsedTimer in;
      in.start();
      viewer.viewport->setScale(2.0);
      zoomIn.push_back(viewer.waitLoaded(in));
      zoomInPlain.push_back(plainFrame(Width / 2, Height / 2));

      viewer.viewport->setScale(1.0);
      viewer.waitLoaded(start);
      QElapsedTimer out;
      out.start();
      viewer.viewport->setScale(0.5);
      zoomOut.push_back(viewer.waitLoaded(out));
      zoomOutPlain.push_back(plainFrame(Width * 2, Height * 2));
    }
  }

  std::printf("medians of %d runs (pans: %d steps), load average after: %.1f\n", runs,
              (int)pan.size(), loadAverage());
  if (part != "frames") {
    report("load at fit scale", median(fit), median(fitPlain), 4, Height);
    report("load at scale 1", median(one), median(onePlain), 4, Height);
  }
  if (part != "load") {
    // A horizontal step asks for a strip of every row (384 at scale 2), a
    // vertical one for 32 rows: the median lies between them.
    report("pan 64 px at scale 2", median(pan), median(panPlain), 3, Height / 2);
    report("zoom x 2 (1 to 2)", median(zoomIn), median(zoomInPlain), 3, Height / 2);
    report("zoom x 0.5 (1 to 0.5)", median(zoomOut), median(zoomOutPlain), 3, Height);
  }
  cube.close();
  return 0;
}
