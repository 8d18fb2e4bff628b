// The solve loop's added cost. Two copies of one generated grid (rows x
// columns FRAMER images, TAVI_BENCH_ROWS and TAVI_BENCH_COLUMNS, 20 x 40 by
// default, points TAVI_BENCH_SPACING_MILLIDEGREES apart) are solved on the
// sparse path: the first by the bare iterations (beginSolve, then
// solveIteration until sigma0 settles, as the formation and solve code was
// measured before the loop existed), the second by SolveCholesky with error
// propagation and every report. The loop starts its clock after its set-up,
// so its elapsed time less error propagation holds the iterations and the
// loop's own steps only; the bare side is timed the same way, its set-up
// printed apart. Both sides must end with the same iterations and the same
// sigma0, bit for bit, or the comparison is not of like with like.
// Printed: the measures, the set-up, the iterations of each side with
// their processor seconds, the loop's share above the bare figure per
// iteration, and the processor seconds of error propagation, of the
// statistics and of the reports. The two solves are separate runs, so on a
// busy machine their difference also carries the machine's noise.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include <QDir>

#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "ControlNet.h"
#include "LoopBenchNetwork.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  int setting(const char *name, int fallback) {
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : value.toInt();
  }

  using Wall = std::chrono::steady_clock;

  double wallSince(Wall::time_point start) {
    return std::chrono::duration<double>(Wall::now() - start).count();
  }

  double cpuSince(std::clock_t start) {
    return double(std::clock() - start) / double(CLOCKS_PER_SEC);
  }

  std::unique_ptr<BundleAdjust> adjust(BundleNetwork &net) { return loopBenchAdjustment(net, 1e-8); }

  //! One pair of solves on two fresh copies of the grid.
  struct Trial {
    double bareSetup = 0.0;
    double bare = 0.0;
    double bareWall = 0.0;
    int bareIterations = 0;
    double bareSigma0 = 0.0;
    double loop = 0.0;
    double loopWall = 0.0;
    int loopIterations = 0;
    double loopSigma0 = 0.0;
    bool loopConverged = false;
    double propagation = 0.0;
    double statistics = 0.0;
    double reports = 0.0;
    double summary = 0.0;
    double points = 0.0;
    double images = 0.0;
    double residuals = 0.0;
  };

  Trial runTrial(const BundleNetworkConfiguration &config) {
    Trial trial;
    TemporaryFolder bareFolder, loopFolder, reports;
    const std::clock_t made = std::clock();
    BundleNetwork bareNet(bareFolder.path(), config);
    BundleNetwork loopNet(loopFolder.path(), config);
    std::printf("networks of %d images, %d measures each, made in %.1f s\n",
                bareNet.images().size(), bareNet.network().GetNumValidMeasures(),
                cpuSince(made));

    ::testing::internal::CaptureStdout();
    std::unique_ptr<BundleAdjust> bare = adjust(bareNet);
    const std::clock_t setupStart = std::clock();
    bare->beginSolve();
    trial.bareSetup = cpuSince(setupStart);
    const std::clock_t bareStart = std::clock();
    const Wall::time_point bareWallStart = Wall::now();
    double previous = 0.0;
    for (int i = 1; i <= 50; i++) {
      bare->SetIteration(i);
      bare->solveIteration();
      trial.bareIterations = i;
      if (std::fabs(previous - bare->Sigma0()) <= 1e-8) break;
      previous = bare->Sigma0();
    }
    trial.bare = cpuSince(bareStart);
    trial.bareWall = wallSince(bareWallStart);
    trial.bareSigma0 = bare->Sigma0();
    bare.reset();

    std::unique_ptr<BundleAdjust> loop = adjust(loopNet);
    loop->SetErrorPropagation(true);
    const QString old = QDir::currentPath();
    QDir::setCurrent(reports.path());
    const Wall::time_point loopWallStart = Wall::now();
    loop->SolveCholesky();
    trial.loopWall = wallSince(loopWallStart);
    const std::clock_t statisticsStart = std::clock();
    loop->WrapUp();
    trial.statistics = cpuSince(statisticsStart);
    const std::clock_t reportStart = std::clock();
    loop->OutputWithErrorPropagation();
    trial.summary = cpuSince(reportStart);
    std::clock_t start = std::clock();
    loop->OutputPointsCSV();
    trial.points = cpuSince(start);
    start = std::clock();
    loop->OutputImagesCSV();
    trial.images = cpuSince(start);
    start = std::clock();
    loop->OutputResiduals();
    trial.residuals = cpuSince(start);
    trial.reports = cpuSince(reportStart);
    QDir::setCurrent(old);
    ::testing::internal::GetCapturedStdout();

    trial.loop = loop->ElapsedTime() - loop->ErrorPropagationElapsedTime();
    trial.loopIterations = loop->Iteration();
    trial.loopSigma0 = loop->Sigma0();
    trial.loopConverged = loop->Converged();
    trial.propagation = loop->ErrorPropagationElapsedTime();
    return trial;
  }

  double share(double loopEach, double bareEach) {
    return 100.0 * (loopEach - bareEach) / bareEach;
  }
}

// TAVI_BENCH_TRIALS pairs (1 by default) are solved one after the other;
// with more than one, the least seconds of each side are compared too, as
// the figure least disturbed by the rest of the machine.
TEST(BundleLoopBench, LoopCostBesideTheBareIterations) {
  const BundleNetworkConfiguration config =
      loopBenchConfiguration(setting("TAVI_BENCH_ROWS", 20), setting("TAVI_BENCH_COLUMNS", 40),
                             setting("TAVI_BENCH_SPACING_MILLIDEGREES", 160) / 1000.0);
  const int trials = std::max(1, setting("TAVI_BENCH_TRIALS", 1));
  double leastBare = 0.0;
  double leastLoop = 0.0;
  for (int t = 0; t < trials; t++) {
    const Trial trial = runTrial(config);
    const double bareEach = trial.bare / trial.bareIterations;
    const double loopEach = trial.loop / trial.loopIterations;
    std::printf("bare set-up: %.3f s\n", trial.bareSetup);
    std::printf("bare iterations: %d in %.3f s (%.3f s each), wall %.3f s, sigma0 %.17g\n",
                trial.bareIterations, trial.bare, bareEach, trial.bareWall, trial.bareSigma0);
    std::printf("whole solve, wall: %.3f s (set-up, iterations, error propagation, "
                "statistics, reports)\n",
                trial.loopWall);
    std::printf("loop iterations: %d in %.3f s (%.3f s each), sigma0 %.17g, %+.2f %% beside "
                "bare\n",
                trial.loopIterations, trial.loop, loopEach, trial.loopSigma0,
                share(loopEach, bareEach));
    std::printf("error propagation: %.3f s\nstatistics: %.3f s\nreports: %.3f s (summary "
                "%.3f, points %.3f, images %.3f, residuals %.3f)\n",
                trial.propagation, trial.statistics, trial.reports, trial.summary,
                trial.points, trial.images, trial.residuals);
    EXPECT_TRUE(trial.loopConverged);
    EXPECT_EQ(trial.bareIterations, trial.loopIterations);
    EXPECT_EQ(trial.bareSigma0, trial.loopSigma0);
    leastBare = t == 0 ? bareEach : std::min(leastBare, bareEach);
    leastLoop = t == 0 ? loopEach : std::min(leastLoop, loopEach);
  }
  if (trials > 1) {
    std::printf("least of %d trials: bare %.3f s each, loop %.3f s each, %+.2f %% beside bare\n",
                trials, leastBare, leastLoop, share(leastLoop, leastBare));
  }
}
