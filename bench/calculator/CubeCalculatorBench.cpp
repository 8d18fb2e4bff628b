// The cube calculator over two Real inputs of 10,000 x 10,000 pixels held in
// memory (cube files on a RAM file system), line by line, for
//   (f1 - f2) / (f1 + f2)
//   (f1 - cubemin(f1)) / (cubemax(f1) - cubemin(f1))
// in ns per output pixel, beside a hand-written loop doing the same
// operations in the same order on the same line buffers (special pixels in,
// the arithmetic, special pixels out, one pixel at a time: the limit), the
// same loop written with selections so that the compiler vectorises it, and
// numpy's plain arithmetic on the same arrays; each the best of three passes.
// The loops are called through function objects, as the calculator is
// called, and compiled with the calculator's own optimisation. Lines are
// read into their buffers and the statistics are gathered outside the
// clocks; every line of the calculator must equal the loop's bit for bit. TAVI_BENCH_SIZE sets the side (default
// 10000); TAVI_BENCH_FOLDER the folder of the cubes (default /dev/shm).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "../BenchmarkMain.h"
#include "AllocationCount.h"
#include "Cube.h"
#include "CubeCalculator.h"
#include "CubeInfixToPostfix.h"
#include "LineManager.h"
#include "Pvl.h"
#include "PvlObject.h"
#include "SpecialPixel.h"
#include "Statistics.h"

using namespace Tavi;

namespace {
  using Clock = std::chrono::steady_clock;
  const int passes = 3;

  int sideOf() {
    const char *text = std::getenv("TAVI_BENCH_SIZE");
    return text ? std::atoi(text) : 10000;
  }

  //! Values of a few thousand, and one special pixel of each kind in every 512.
  double valueAt(int sample, int line, int seed) {
    const unsigned int bits =
        (unsigned(sample) * 2654435761u) ^ (unsigned(line) * 40503u) ^ (unsigned(seed) * 97u);
    const unsigned int kind = bits % 512;
    const double specials[] = {Null, Lrs, Lis, His, Hrs};
    if (kind < 5) {
      return specials[kind];
    }
    return double(bits % 8191) * 0.25 - 1000.0;
  }

  QString makeCube(const QString &folder, const QString &name, int side, int seed) {
    const QString path = folder + "/" + name;
    Cube cube;
    cube.setDimensions(side, side, 1);
    cube.setPixelType(Real);
    cube.setFormat(Cube::Bsq);
    cube.create(path);
    LineManager line(cube);
    for (int l = 1; l <= side; l++) {
      line.SetLine(l, 1);
      for (int s = 0; s < side; s++) {
        line[s] = valueAt(s + 1, l, seed);
      }
      cube.write(line);
    }
    return path;
  }

  // The stack forms of the special pixels and back, as the calculator makes them.
  inline double toStack(double v) {
    if (!(v < ValidMinimum)) return v;
    if (v == Null) return std::numeric_limits<double>::quiet_NaN();
    if (v == Hrs || v == His) return std::numeric_limits<double>::infinity();
    return -std::numeric_limits<double>::infinity();
  }

  inline double toPixel(double v) {
    if (std::isnan(v)) return Null;
    if (v > ValidMaximum) return Hrs;
    if (v < -ValidMaximum) return Lrs;
    return v;
  }

  // The same conversions written as selections, which a compiler can vectorise.
  inline double toStackSelected(double v) {
    const bool low = v < ValidMinimum;
    const bool null = v == Null;
    const bool high = v == Hrs || v == His;
    double r = low ? -std::numeric_limits<double>::infinity() : v;
    r = high ? std::numeric_limits<double>::infinity() : r;
    return null ? std::numeric_limits<double>::quiet_NaN() : r;
  }

  inline double toPixelSelected(double v) {
    double r = v > ValidMaximum ? Hrs : v;
    r = v < -ValidMaximum ? Lrs : r;
    return v != v ? Null : r;
  }

  using Conversion = double (*)(double);

  //! (f1 - f2) / (f1 + f2), one pixel at a time, with the conversions given.
  template <Conversion toStackForm, Conversion toPixelForm>
  void ratioLoop(const double *__restrict f1, const double *__restrict f2, double *__restrict out,
                 int n) {
    for (int i = 0; i < n; i++) {
      const double a = toStackForm(f1[i]);
      const double b = toStackForm(f2[i]);
      out[i] = toPixelForm((a - b) / (a + b));
    }
  }

  //! (f1 - minimum) / (maximum - minimum), the denominator once per line as the calculator has it.
  template <Conversion toStackForm, Conversion toPixelForm>
  void stretchLoop(const double *__restrict f1, double minimum, double maximum,
                   double *__restrict out, int n) {
    const double range = maximum - minimum;
    for (int i = 0; i < n; i++) {
      out[i] = toPixelForm((toStackForm(f1[i]) - minimum) / range);
    }
  }

  struct Figures {
    double calculator;
    double loop;
    double selectedLoop;
    long long differing;
    double allocationsPerLine;
  };

  using Loop = std::function<void(const double *, const double *, double *, int)>;

  //! Adds the time the action takes to the total.
  template <class Action> void timed(Clock::duration &total, Action action) {
    const Clock::time_point start = Clock::now();
    action();
    total += Clock::now() - start;
  }

  double nanoseconds(Clock::duration duration, double pixels) {
    return std::chrono::duration<double, std::nano>(duration).count() / pixels;
  }

  Figures measure(const QString &infix, std::vector<std::unique_ptr<Cube>> &cubes,
                  const Loop &loop, const Loop &selectedLoop) {
    QVector<Cube *> inputs;
    for (auto &cube : cubes) inputs.append(cube.get());
    CubeCalculator calculator;
    calculator.prepareCalculations(CubeInfixToPostfix().convert(infix), inputs, inputs[0]);

    const int side = cubes[0]->sampleCount();
    const double pixels = double(side) * side;
    LineManager one(*cubes[0]);
    LineManager two(*cubes[1]);
    QVector<Buffer *> buffers{&one, &two};
    std::vector<double> expected(static_cast<size_t>(side));
    std::vector<double> selected(static_cast<size_t>(side));
    Figures figures{0, 0, 0, 0, 0};
    long long allocations = 0;
    // The best of three passes over every line, so that a busy machine
    // slows all alike and the figures are their quietest.
    for (int pass = 0; pass < passes; pass++) {
      Clock::duration calculatorTime{};
      Clock::duration loopTime{};
      Clock::duration selectedTime{};
      for (int line = 1; line <= side; line++) {
        one.SetLine(line, 1);
        two.SetLine(line, 1);
        cubes[0]->read(one);
        cubes[1]->read(two);

        const long long before = Bench::allocationCount();
        QVector<double> result;
        timed(calculatorTime, [&] { result = calculator.runCalculations(buffers, line, 1); });
        if (pass == 0) {
          allocations += Bench::allocationCount() - before;
        }
        timed(loopTime, [&] { loop(one.DoubleData(), two.DoubleData(), expected.data(), side); });
        timed(selectedTime,
              [&] { selectedLoop(one.DoubleData(), two.DoubleData(), selected.data(), side); });

        const size_t bytes = sizeof(double) * size_t(side);
        if (result.size() != side || std::memcmp(result.constData(), expected.data(), bytes) != 0 ||
            std::memcmp(selected.data(), expected.data(), bytes) != 0) {
          figures.differing++;
        }
      }
      const double calculatorNs = nanoseconds(calculatorTime, pixels);
      const double loopNs = nanoseconds(loopTime, pixels);
      const double selectedNs = nanoseconds(selectedTime, pixels);
      figures.calculator = pass == 0 ? calculatorNs : std::min(figures.calculator, calculatorNs);
      figures.loop = pass == 0 ? loopNs : std::min(figures.loop, loopNs);
      figures.selectedLoop = pass == 0 ? selectedNs : std::min(figures.selectedLoop, selectedNs);
    }
    figures.allocationsPerLine = double(allocations) / side;
    return figures;
  }

  //! numpy's own (a - b) / (a + b) and (a - min) / (max - min) over the arrays, in ns per pixel.
  QString numpyFigures(const QString &first, const QString &second, long long startByte,
                       int side) {
    const QString script = QString(
                               "import sys, time, numpy as np\n"
                               "n = %1\n"
                               "a = np.memmap('%2', dtype='<f4', mode='r', offset=%3, shape=(n, n))\n"
                               "b = np.memmap('%4', dtype='<f4', mode='r', offset=%3, shape=(n, n))\n"
                               "step = 500\n"
                               "ratio = 0.0\n"
                               "stretch = 0.0\n"
                               "lo = float(a.min()); hi = float(a.max())\n"
                               "for first in range(0, n, step):\n"
                               "    x = np.array(a[first:first + step], dtype=np.float64)\n"
                               "    y = np.array(b[first:first + step], dtype=np.float64)\n"
                               "    t = time.perf_counter()\n"
                               "    r = (x - y) / (x + y)\n"
                               "    ratio += time.perf_counter() - t\n"
                               "    t = time.perf_counter()\n"
                               "    r = (x - lo) / (hi - lo)\n"
                               "    stretch += time.perf_counter() - t\n"
                               "print('%.2f %.2f' % (ratio * 1e9 / (n * n), stretch * 1e9 / (n * n)))\n")
                               .arg(side)
                               .arg(first)
                               .arg(startByte - 1)
                               .arg(second);
    QProcess python;
    python.start("/usr/bin/python3", {"-W", "ignore", "-c", script});
    if (!python.waitForFinished(-1) || python.exitCode() != 0) {
      return "(numpy failed: " + QString::fromLocal8Bit(python.readAllStandardError()) + ")";
    }
    return QString::fromLocal8Bit(python.readAllStandardOutput()).trimmed();
  }

  void report(const char *equation, const Figures &f, const QString &numpy) {
    std::printf("%s\n  calculator %6.2f ns/pixel; hand loop %6.2f ns/pixel (calculator %.2f "
                "times it); vectorised hand loop %6.2f ns/pixel (%.2f times); numpy %s "
                "ns/pixel; %.2f allocations per line; %lld lines differing\n",
                equation, f.calculator, f.loop, f.calculator / f.loop, f.selectedLoop,
                f.calculator / f.selectedLoop, numpy.toLatin1().constData(), f.allocationsPerLine,
                f.differing);
  }

  void run() {
    const int side = sideOf();
    const char *folderSetting = std::getenv("TAVI_BENCH_FOLDER");
    const QString base = folderSetting ? folderSetting
                         : QDir("/dev/shm").exists() ? "/dev/shm"
                                                     : QDir::tempPath();
    QTemporaryDir folder(base + "/tavi-bench-calculator-XXXXXX");
    const QString first = makeCube(folder.path(), "f1.cub", side, 1);
    const QString second = makeCube(folder.path(), "f2.cub", side, 2);
    std::vector<std::unique_ptr<Cube>> cubes;
    for (const QString &path : {first, second}) {
      cubes.push_back(std::make_unique<Cube>());
      cubes.back()->open(path, "r");
    }
    const long long startByte =
        toBigInt(cubes[0]->label()->findObject("TaviCube").findObject("Core")["StartByte"][0]);
    const QStringList numpy = numpyFigures(first, second, startByte, side).split(' ');

    std::printf("%d x %d Real inputs in %s\n", side, side, folder.path().toLatin1().constData());
    const Figures ratio = measure("(f1 - f2) / (f1 + f2)", cubes, ratioLoop<toStack, toPixel>,
                                  ratioLoop<toStackSelected, toPixelSelected>);
    report("(f1 - f2) / (f1 + f2)", ratio, numpy.value(0));

    std::unique_ptr<Statistics> stats(cubes[0]->statistics(1, "Gathering statistics"));
    const double minimum = stats->Minimum();
    const double maximum = stats->Maximum();
    const Figures stretch = measure(
        "(f1 - cubemin(f1)) / (cubemax(f1) - cubemin(f1))", cubes,
        [&](const double *f1, const double *, double *out, int n) {
          stretchLoop<toStack, toPixel>(f1, minimum, maximum, out, n);
        },
        [&](const double *f1, const double *, double *out, int n) {
          stretchLoop<toStackSelected, toPixelSelected>(f1, minimum, maximum, out, n);
        });
    report("(f1 - cubemin(f1)) / (cubemax(f1) - cubemin(f1))", stretch, numpy.value(1));
  }
}

int main() {
  QTemporaryDir root(QDir::tempPath() + "/tavi-bench-root-XXXXXX");
  Bench::useSourceTreeRoot(root);
  run();
  return 0;
}
