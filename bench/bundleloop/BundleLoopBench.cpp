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
}

TEST(BundleLoopBench, LoopCostBesideTheBareIterations) {
  const BundleNetworkConfiguration config =
      loopBenchConfiguration(setting("TAVI_BENCH_ROWS", 20), setting("TAVI_BENCH_COLUMNS", 40),
                             setting("TAVI_BENCH_SPACING_MILLIDEGREES", 160) / 1000.0);
  TemporaryFolder bareFolder, loopFolder, reports;
  const std::clock_t made = std::clock();
  BundleNetwork bareNet(bareFolder.path(), config);
  BundleNetwork loopNet(loopFolder.path(), config);
  std::printf("networks of %d images, %d measures each, made in %.1f s\n",
              bareNet.images().size(), bareNet.network().GetNumValidMeasures(), cpuSince(made));

  ::testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> bare = adjust(bareNet);
  const std::clock_t setupStart = std::clock();
  bare->beginSolve();
  const double bareSetupSeconds = cpuSince(setupStart);
  const std::clock_t bareStart = std::clock();
  const Wall::time_point bareWallStart = Wall::now();
  double previous = 0.0;
  int bareIterations = 0;
  for (int i = 1; i <= 50; i++) {
    bare->SetIteration(i);
    bare->solveIteration();
    bareIterations = i;
    if (std::fabs(previous - bare->Sigma0()) <= 1e-8) break;
    previous = bare->Sigma0();
  }
  const double bareSeconds = cpuSince(bareStart);
  const double bareWall = wallSince(bareWallStart);

  std::unique_ptr<BundleAdjust> loop = adjust(loopNet);
  loop->SetErrorPropagation(true);
  const QString old = QDir::currentPath();
  QDir::setCurrent(reports.path());
  const Wall::time_point loopWallStart = Wall::now();
  loop->SolveCholesky();
  const double loopWall = wallSince(loopWallStart);
  const std::clock_t statisticsStart = std::clock();
  loop->WrapUp();
  const double statisticsSeconds = cpuSince(statisticsStart);
  const std::clock_t reportStart = std::clock();
  loop->OutputWithErrorPropagation();
  const double summarySeconds = cpuSince(reportStart);
  std::clock_t start = std::clock();
  loop->OutputPointsCSV();
  const double pointsSeconds = cpuSince(start);
  start = std::clock();
  loop->OutputImagesCSV();
  const double imagesSeconds = cpuSince(start);
  start = std::clock();
  loop->OutputResiduals();
  const double residualsSeconds = cpuSince(start);
  const double reportSeconds = cpuSince(reportStart);
  QDir::setCurrent(old);
  ::testing::internal::GetCapturedStdout();

  const double loopSeconds = loop->ElapsedTime() - loop->ErrorPropagationElapsedTime();
  std::printf("bare set-up: %.3f s\n", bareSetupSeconds);
  std::printf("bare iterations: %d in %.3f s (%.3f s each), wall %.3f s, sigma0 %.17g\n",
              bareIterations, bareSeconds, bareSeconds / bareIterations, bareWall,
              bare->Sigma0());
  std::printf("whole solve, wall: %.3f s (set-up, iterations, error propagation, statistics, "
              "reports)\n",
              loopWall);
  std::printf("loop iterations: %d in %.3f s (%.3f s each), sigma0 %.17g, %+.2f %% beside bare\n",
              loop->Iteration(), loopSeconds, loopSeconds / loop->Iteration(), loop->Sigma0(),
              100.0 * (loopSeconds / loop->Iteration() - bareSeconds / bareIterations) /
                  (bareSeconds / bareIterations));
  std::printf("error propagation: %.3f s\nstatistics: %.3f s\nreports: %.3f s (summary %.3f, "
              "points %.3f, images %.3f, residuals %.3f)\n",
              loop->ErrorPropagationElapsedTime(), statisticsSeconds, reportSeconds,
              summarySeconds, pointsSeconds, imagesSeconds, residualsSeconds);
  EXPECT_TRUE(loop->Converged());
  EXPECT_EQ(bareIterations, loop->Iteration());
  EXPECT_EQ(bare->Sigma0(), loop->Sigma0());
}
