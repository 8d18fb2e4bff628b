// Output pixels per second of enlarging and reducing, each beside a baseline
// that moves the same pixels by hand through the same cube I/O.
//
//   tavi_bench_process [benchmark flags]
//
// Enlargement: a 1024 x 1024 x 2 cube by 2 through the rubber-sheet driver
// (tiles of 128, quads down to 8, as the viewer uses it) with each
// interpolator; the counter xform_per_pixel is the transform calls per
// output sample and line (the bands share them). Reduction: an 8192 x 8192 cube by 2, 3.7 and 10, nearest and
// average, through the line driver. TAVI_BENCH_ENLARGE_SIZE and
// TAVI_BENCH_REDUCE_SIZE override the two sizes; cubes are made in
// TAVI_BENCH_DIR (default: the system's temporary folder).

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>

#include "../BenchmarkMain.h"
#include "Average.h"
#include "Cube.h"
#include "CubeAttributeInput.h"
#include "CubeAttributeOutput.h"
#include "Enlarge.h"
#include "Interpolator.h"
#include "LineManager.h"
#include "Nearest.h"
#include "ProcessByLine.h"
#include "ProcessRubberSheet.h"

using namespace Tavi;

namespace {
  int sizeFromEnvironment(const char *name, int fallback) {
    const QByteArray size = qgetenv(name);
    return size.isEmpty() ? fallback : size.toInt();
  }

  const int enlargeSide = sizeFromEnvironment("TAVI_BENCH_ENLARGE_SIZE", 1024);
  const int enlargeBands = 2;
  const int reduceSide = sizeFromEnvironment("TAVI_BENCH_REDUCE_SIZE", 8192);


  QString inputCube(int side, int bands) {
    const QString name =
        Bench::workFolder().filePath("in" + QString::number(side) + "x" + QString::number(bands) + ".cub");
    if (!QFile::exists(name)) {
      Cube cube;
      cube.setDimensions(side, side, bands);
      cube.setPixelType(Real);
      cube.create(name);
      LineManager line(cube);
      for (line.first(); !line.atEnd(); line.advance()) {
        for (int i = 0; i < line.size(); i++) {
          line[i] = (line.Line() * 7 + i * 3) % 1000;
        }
        cube.write(line);
      }
      cube.close();
    }
    return name;
  }

  QString freshOutput() {
    const QString name = Bench::workFolder().filePath("out.cub");
    QFile::remove(name);
    return name;
  }

  CubeAttributeOutput realOutput() {
    CubeAttributeOutput att;
    att.setPixelType(Real);
    return att;
  }

  //! The enlargement, counting how often the driver asks for a position.
  class CountingEnlarge : public Transform {
    public:
      CountingEnlarge(Cube *in, double scale) : m_enlarge(in, scale, scale) {
      }
      int OutputSamples() const override {
        return m_enlarge.OutputSamples();
      }
      int OutputLines() const override {
        return m_enlarge.OutputLines();
      }
      bool Xform(double &inS, double &inL, const double outS, const double outL) override {
        calls++;
        return m_enlarge.Xform(inS, inL, outS, outL);
      }
      long calls = 0;

    private:
      Enlarge m_enlarge;
  };

  void EnlargeByRubberSheet(benchmark::State &state, Interpolator::interpType type) {
    const QString inName = inputCube(enlargeSide, enlargeBands);
    long calls = 0;
    long pixels = 0;
    long positions = 0;
    for (auto _ : state) {
      Cube in(inName);
      CountingEnlarge enlarge(&in, 2.0);
      ProcessRubberSheet p(128, 8);
      p.Progress()->DisableAutomaticDisplay();
      p.SetInputCube(&in);
      p.SetOutputCube(freshOutput(), realOutput(), enlarge.OutputSamples(),
                      enlarge.OutputLines(), enlargeBands);
      Interpolator interpolator(type);
      p.StartProcess(enlarge, interpolator);
      p.EndProcess();
      calls += enlarge.calls;
      positions += long(enlarge.OutputSamples()) * enlarge.OutputLines();
      pixels += long(enlarge.OutputSamples()) * enlarge.OutputLines() * enlargeBands;
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    // All bands of a tile share its mapping, so this is per output sample and line.
    state.counters["xform_per_pixel"] = double(calls) / double(positions);
  }

  //! The baseline: each input pixel written to its 2 x 2 output pixels by hand.
  void EnlargeByHand(benchmark::State &state) {
    const QString inName = inputCube(enlargeSide, enlargeBands);
    long pixels = 0;
    for (auto _ : state) {
      Cube in(inName);
      Cube out;
      out.setDimensions(2 * enlargeSide, 2 * enlargeSide, enlargeBands);
      out.setPixelType(Real);
      out.create(freshOutput());
      LineManager inLine(in);
      LineManager outLine(out);
      for (int band = 1; band <= enlargeBands; band++) {
        for (int l = 1; l <= enlargeSide; l++) {
          inLine.SetLine(l, band);
          in.read(inLine);
          for (int i = 0; i < outLine.size(); i++) {
            outLine[i] = inLine[i / 2];
          }
          for (int copy = 0; copy < 2; copy++) {
            outLine.SetLine(2 * l - 1 + copy, band);
            out.write(outLine);
          }
        }
      }
      pixels += long(out.sampleCount()) * out.lineCount() * enlargeBands;
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
  }

  template <typename Reduction, typename... Arguments>
  void ReduceByLines(benchmark::State &state, double scale, Arguments... arguments) {
    const QString inName = inputCube(reduceSide, 1);
    long pixels = 0;
    for (auto _ : state) {
      Cube in(inName);
      const Reduction reduction(&in, scale, scale, arguments...);
      ProcessByLine p;
      p.Progress()->DisableAutomaticDisplay();
      p.SetInputCube(&in);
      p.SetOutputCube(freshOutput(), realOutput(), reduction.outputSamples(),
                      reduction.outputLines(), 1);
      p.ClearInputCubes();
      p.ProcessCubeInPlace(reduction, false);
      p.EndProcess();
      pixels += long(reduction.outputSamples()) * reduction.outputLines();
    }
    state.counters["pixels"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
  }

  //! The baseline of a reduction: every input line read once.
  void ReadInputLines(benchmark::State &state) {
    const QString inName = inputCube(reduceSide, 1);
    double sum = 0.0;
    for (auto _ : state) {
      Cube in(inName);
      LineManager line(in);
      for (line.first(); !line.atEnd(); line.advance()) {
        in.read(line);
        sum += line[0];
      }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["input_pixels"] = benchmark::Counter(
        double(state.iterations()) * reduceSide * reduceSide, benchmark::Counter::kIsRate);
  }

  void registerAll() {
    benchmark::RegisterBenchmark("Enlarge2/ByHand", EnlargeByHand)->Unit(benchmark::kMillisecond);
    const std::pair<const char *, Interpolator::interpType> kinds[] = {
      {"NearestNeighbor", Interpolator::NearestNeighborKernel},
      {"BiLinear", Interpolator::BiLinearKernel},
      {"CubicConvolution", Interpolator::CubicConvolutionKernel},
    };
    for (const auto &kind : kinds) {
      benchmark::RegisterBenchmark((std::string("Enlarge2/") + kind.first).c_str(),
                                   EnlargeByRubberSheet, kind.second)
          ->Unit(benchmark::kMillisecond);
    }

    benchmark::RegisterBenchmark("Reduce/ReadInputLines", ReadInputLines)
        ->Unit(benchmark::kMillisecond);
    for (double scale : {2.0, 3.7, 10.0}) {
      const std::string factor = QString::number(scale).toStdString();
      benchmark::RegisterBenchmark(("Reduce/Nearest/" + factor).c_str(), ReduceByLines<Nearest>,
                                   scale)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("Reduce/Average/" + factor).c_str(),
                                   ReduceByLines<Average, double, QString>, scale, 0.5,
                                   QString("NEAREST"))
          ->Unit(benchmark::kMillisecond);
    }
  }
}

int main(int argc, char **argv) {
  return Tavi::Bench::runBenchmarks(argc, argv, registerAll);
}
