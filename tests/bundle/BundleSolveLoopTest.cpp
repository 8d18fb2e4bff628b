#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>

#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "CurrentFolder.h"
#include "ErrorExpectations.h"
#include "GeneratedNetworks.h"
#include "IException.h"
#include "SerialNumberList.h"
#include "MaximumLikelihoodWFunctions.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "StatCumProbDistDynCalc.h"
#include "Statistics.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// The whole solve over generated networks: the loop's lines and groups,
// convergence, tiers, statistics, the reports, and the least-squares path.

namespace {
  QString fileText(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromLatin1(file.readAll());
  }

  class Loop : public ::testing::Test {
    protected:
      BundleNetwork &make(const BundleNetworkConfiguration &configuration) {
        return m_generated.make(configuration);
      }

      BundleNetwork &make(const QString &name) { return make(BundleNetwork::configuration(name)); }

      //! A noisy grid of rows x columns framing images, points every spacing degrees.
      BundleNetwork &makeNoisy(int rows, int columns, double spacing) {
        BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
        config.rows = rows;
        config.columns = columns;
        config.pointSpacing = spacing;
        return make(config);
      }

      //! An adjustment of free points and solved radii, with no report files.
      static std::unique_ptr<BundleAdjust> adjust(BundleNetwork &net, const QString &method) {
        auto bundle =
            std::make_unique<BundleAdjust>(net.network(), net.images(), net.held(), false);
        bundle->SetSolutionMethod(method);
        if (method == "SPARSE") bundle->SetDecompositionMethod(BundleAdjust::CHOLMOD);
        if (method == "SPECIALK") bundle->SetDecompositionMethod(BundleAdjust::SPECIALK);
        bundle->SetSolveRadii(true);
        bundle->SetGlobalLatitudeAprioriSigma(-1.0);
        bundle->SetGlobalLongitudeAprioriSigma(-1.0);
        bundle->SetGlobalRadiusAprioriSigma(-1.0);
        bundle->SetSolveCmatrix(BundleAdjust::CmatrixSolveType(net.config().cmatrixSolveType));
        bundle->SetSolveSpacecraftPosition(
            BundleAdjust::SpacecraftPositionSolveType(net.config().positionSolveType));
        bundle->SetStandardOutput(false);
        bundle->SetCsvOutput(false);
        bundle->SetResidualOutput(false);
        return bundle;
      }

      //! The a priori sigmas the generated networks need to converge.
      static void giveDatum(BundleAdjust &bundle, const BundleNetworkConfiguration &config) {
        if (config.positionSolveType != 0) bundle.SetSpacecraftPositionSigma(0, 1000.0);
        if (config.instrument == BundleNetworkConfiguration::LineScan) {
          // The sweeps do not overlap: both CCDs of a sweep see a point at one
          // time along one ray, so the network alone determines neither its
          // radius nor the sweeps' common roll and its rate (without these
          // sigmas the solve diverges). A user gives them a priori sigmas.
          bundle.SetObservationMode(true);
          bundle.SetSpacecraftPositionSigma(1, 10.0);
          bundle.SetCameraPointingSigma(0, 1.0);
          bundle.SetCameraPointingSigma(1, 0.01);
          bundle.SetGlobalRadiusAprioriSigma(1000.0);
        }
      }

      //! Runs the whole solve in the report folder and returns what it printed.
      std::string solve(BundleAdjust &bundle) {
        CurrentFolder here(m_reports.path());
        ::testing::internal::CaptureStdout();
        try {
          EXPECT_TRUE(bundle.SolveCholesky());
        }
        catch (...) {
          ::testing::internal::GetCapturedStdout();
          throw;
        }
        return ::testing::internal::GetCapturedStdout();
      }

      //! The least-squares solve in the report folder; what it printed.
      std::string leastSquares(BundleAdjust &bundle) {
        CurrentFolder here(m_reports.path());
        ::testing::internal::CaptureStdout();
        try {
          bundle.Solve();
        }
        catch (...) {
          ::testing::internal::GetCapturedStdout();
          throw;
        }
        return ::testing::internal::GetCapturedStdout();
      }

      static double pointingMiss(BundleNetwork &net) {
        double worst = 0.0;
        for (int i = 0; i < net.images().size(); i++) {
          const BundleImageTruth &truth = net.imageTruth()[size_t(i)];
          SpiceRotation *rotation = net.network().Camera(i)->instrumentRotation();
          rotation->SetEphemerisTime(truth.time);
          const std::vector<double> m = rotation->Matrix();
          for (size_t k = 0; k < 9; k++) worst = std::max(worst, std::fabs(m[k] - truth.pointing[k]));
        }
        return worst;
      }

      TemporaryFolder m_reports;
      GeneratedNetworks m_generated;
  };

  class LoopPaths : public Loop, public ::testing::WithParamInterface<const char *> {};

  //! Positions of the texts in the output, each searched after the previous one.
  void expectInOrder(const std::string &out, const std::vector<std::string> &texts) {
    size_t at = 0;
    for (const std::string &text : texts) {
      const size_t found = out.find(text, at);
      ASSERT_NE(std::string::npos, found) << "missing, in order: " << text << "\n" << out;
      at = found + text.size();
    }
  }
}

TEST_P(LoopPaths, ConvergesToTheTruthAndPropagatesErrors) {
  // Erred pointing, measures without noise: the truth comes back whole.
  BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
  config.measureNoise = 0.0;
  BundleNetwork &net = make(config);
  std::unique_ptr<BundleAdjust> bundle = adjust(net, GetParam());
  bundle->SetErrorPropagation(true);
  bundle->SetConvergenceThreshold(1e-8);
  const std::string out = solve(*bundle);
  ASSERT_TRUE(bundle->Converged());
  EXPECT_FALSE(bundle->Error());
  EXPECT_FALSE(bundle->MaxIterationsReached());
  EXPECT_LT(pointingMiss(net), 1e-9);
  for (size_t p = 0; p < net.pointTruth().size(); p++) {
    const SurfacePoint adjusted = net.network().GetPoint(int(p))->GetAdjustedSurfacePoint();
    EXPECT_NEAR(net.pointTruth()[p].latitude, adjusted.GetLatitude().degrees(), 1e-8);
    EXPECT_NEAR(net.pointTruth()[p].longitude, adjusted.GetLongitude().degrees(), 1e-8);
  }

  const int n = bundle->Iteration();
  expectInOrder(out, {"starting iteration 1\n", "Iteration: 1\nSigma0: ",
                      "Observations: ", "\nConstrained Parameters:0\nUnknowns: ",
                      "\nDegrees of Freedom: ", "Maximum Likelihood Tier: 0\n",
                      "End of Iteration 1\nElapsed Time: ",
                      "starting iteration " + std::to_string(n) + "\n",
                      "Bundle has converged\n", "\nStarting Error Propagation",
                      "\n\nError Propagation Complete\n", "\nGenerating report files\n",
                      "\nBundle complete\n"});
  // The converging iteration leaves the loop before its tier and end lines.
  EXPECT_EQ(std::string::npos, out.find("End of Iteration " + std::to_string(n) + "\n"));

  const QString groups = bundle->IterationSummaryGroup();
  for (int i = 1; i < n; i++) {
    EXPECT_TRUE(groups.contains("Group = Iteration" + QString::number(i) + "\n")) << i;
  }
  EXPECT_TRUE(groups.contains("Group = \"Iteration" + QString::number(n) + ": Final\"") ||
              groups.contains("Group = Iteration" + QString::number(n) + ": Final"))
      << groups.toStdString();
  EXPECT_TRUE(groups.contains(QRegularExpression("Converged +=( TRUE|  *TRUE)")));
  EXPECT_TRUE(groups.contains("ErrorPropagationElapsedTime"));
  EXPECT_EQ(n, groups.count("Rejected_Measures"));

  // Statistics of the propagated sigmas, against the network's own points.
  ControlNet &cnet = net.network();
  Statistics lat;
  double maxLat = 0.0, minLat = 1e12;
  QString maxId, minId;
  for (int i = 0; i < cnet.GetNumPoints(); i++) {
    const SurfacePoint sp = cnet.GetPoint(i)->GetAdjustedSurfacePoint();
    const double s = sp.GetLatSigmaDistance().meters();
    lat.AddData(s);
    if (s > maxLat) { maxLat = s; maxId = cnet.GetPoint(i)->GetId(); }
    if (s < minLat) { minLat = s; minId = cnet.GetPoint(i)->GetId(); }
  }
  EXPECT_GT(minLat, 0.0);
  EXPECT_DOUBLE_EQ(lat.Rms(), bundle->RmsSigmaLatitude());
  EXPECT_EQ(maxLat, bundle->MaxSigmaLatitude());
  EXPECT_EQ(minLat, bundle->MinSigmaLatitude());
  EXPECT_EQ(maxId, bundle->MaxSigmaLatitudePointId());
  EXPECT_EQ(minId, bundle->MinSigmaLatitudePointId());
  EXPECT_FALSE(bundle->MaxSigmaRadiusPointId().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothPaths, LoopPaths, ::testing::Values("SPARSE", "SPECIALK"));

// Both decomposition paths and the three least-squares methods reach one solution.
TEST_F(Loop, EveryMethodReachesTheSameSolution) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
  config.rows = 2;
  config.columns = 2;
  config.pointSpacing = 0.4;
  std::vector<std::vector<double>> latitudes;
  std::vector<double> sigmas;
  int freedom = 0;
  for (const char *method : {"SPARSE", "SPECIALK", "SVD", "QRD", "OLDSPARSE"}) {
    m_generated.clear();
    BundleNetwork &net = make(config);
    std::unique_ptr<BundleAdjust> bundle = adjust(net, method);
    bundle->SetSolveTwist(false);
    bundle->SetConvergenceThreshold(1e-8);
    const QString m(method);
    if (m == "SPARSE" || m == "SPECIALK") {
      solve(*bundle);
      EXPECT_TRUE(bundle->Converged()) << method;
    }
    else {
      const std::string out = leastSquares(*bundle);
      EXPECT_TRUE(bundle->Converged()) << method;
      expectInOrder(out, {"avg rxy: ", "\nrms x: ", "\nrms y: ", "\nrms xy: ",
                          "Observations: ", "   Unknowns: ", "SigmaHat: ", "   Sigma0: "});
      const QString groups = bundle->IterationSummaryGroup();
      EXPECT_TRUE(groups.contains("Group = Iteration0\n")) << method;
      EXPECT_TRUE(groups.contains(QRegularExpression("SigmaXY +=( 0.0)? <mm>|SigmaXY += 0.0")))
          << groups.toStdString();
    }
    sigmas.push_back(bundle->Sigma0());
    if (m == "SPARSE") {
      freedom = bundle->DegreesOfFreedom();
      // The noise is in summed pixels (8 detector pixels), sigma0 in units of 1.4 of them.
      const double noise = 8.0 * config.measureNoise / 1.4;
      EXPECT_NEAR(noise, bundle->Sigma0(), 0.3 * noise);
    }
    std::vector<double> lat;
    for (int i = 0; i < net.network().GetNumPoints(); i++) {
      lat.push_back(net.network().GetPoint(i)->GetAdjustedSurfacePoint().GetLatitude().degrees());
    }
    latitudes.push_back(lat);
  }
  // The dense least-squares solves report the root of the weighted sum of
  // squares itself, undivided by the degrees of freedom.
  for (size_t k = 1; k < sigmas.size(); k++) {
    const double expected = k == 2 || k == 3 ? sigmas[0] * std::sqrt(double(freedom)) : sigmas[0];
    EXPECT_NEAR(expected, sigmas[k], 1e-5 * expected) << k;
    ASSERT_EQ(latitudes[0].size(), latitudes[k].size());
    for (size_t p = 0; p < latitudes[0].size(); p++) {
      EXPECT_NEAR(latitudes[0][p], latitudes[k][p], 1e-9) << k << " " << p;
    }
  }
}

TEST_F(Loop, TheLeastSquaresPathStopsAtItsLimitAndNamesIt) {
  BundleNetwork &net = makeNoisy(2, 2, 0.4);
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SVD");
  bundle->SetSolveTwist(false);
  bundle->SetStandardOutput(true);
  // No pass runs under a limit of 0; two passes are one solve short of
  // seeing convergence, which needs two solves.
  for (int limit : {0, 2}) {
    bundle->SetMaxIterations(limit);
    expectError([&] { leastSquares(*bundle); }, IException::UserError,
                "Did not converge to Sigma0 criteria [1.0e-10] in less than [" +
                    QString::number(limit) + "] iterations");
    EXPECT_EQ(limit == 0 ? 0 : 2, bundle->IterationSummaryGroup().count("Group = Iteration"))
        << limit;
  }
  EXPECT_FALSE(QFile::exists(m_reports.filePath("bundleout.txt")));
}

// A solve that reaches its limit is no error: reports without error
// propagation, and a last group without the final mark.
TEST_F(Loop, TheIterationLimitEndsTheSolveWithReports) {
  BundleNetwork &net = make("Noisy");
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  bundle->SetErrorPropagation(true);
  bundle->SetMaxIterations(1);
  bundle->SetStandardOutput(true);
  const std::string out = solve(*bundle);
  EXPECT_TRUE(bundle->MaxIterationsReached());
  EXPECT_FALSE(bundle->Converged());
  EXPECT_EQ(std::string::npos, out.find("Error Propagation"));
  EXPECT_EQ(1, bundle->IterationSummaryGroup().count("Group = Iteration1\n"));
  EXPECT_FALSE(bundle->IterationSummaryGroup().contains("Final"));
  const QString report = fileText(m_reports.filePath("bundleout.txt"));
  EXPECT_TRUE(report.contains("IMAGE EXTERIOR ORIENTATION ***J2000***"));
  EXPECT_TRUE(report.contains("\n                     Iterations:      1(Maximum reached)"));
}

TEST_F(Loop, TooFewObservationsRaiseTheDegreesOfFreedomErrorAndWriteNothing) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("NoiseFree");
  config.rows = 1;
  config.columns = 2;
  BundleNetwork &net = make(config);
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  bundle->SetStandardOutput(true);
  ControlNet &cnet = net.network();
  for (int i = 1; i < cnet.GetNumPoints(); i++) cnet.GetPoint(i)->SetIgnored(true);
  // Two measures: four observations against three point and six image unknowns.
  std::string message;
  try {
    solve(*bundle);
    ADD_FAILURE() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::IoError, e.errorType());
    message = e.toString(false).toStdString();
  }
  EXPECT_EQ("**I/O ERROR** Degrees of Freedom -5 is invalid (&lt;= 0)!.", message);
  EXPECT_FALSE(QFile::exists(m_reports.filePath("bundleout.txt")));
}

// A tier on a network that forms fewer measures than the distribution's
// nodes keeps its constant and the solve goes on; a second tier takes
// over at the first convergence.
TEST_F(Loop, TiersSwitchAndSmallNetworksKeepTheirConstant) {
  BundleNetworkConfiguration small = BundleNetwork::configuration("Noisy");
  small.rows = 1;
  small.columns = 2;
  BundleNetwork &net = make(small);
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  bundle->maximumLikelihoodSetup({"HUBER", "WELSCH"}, {0.5, 0.6});
  ASSERT_LT(net.network().GetNumValidMeasures(), 101);
  const double before = bundle->WeightFunction(0)->tweakingConstant();
  const std::string out = solve(*bundle);
  EXPECT_TRUE(bundle->Converged());
  EXPECT_EQ(1, bundle->CurrentTier());
  EXPECT_EQ(before, bundle->WeightFunction(0)->tweakingConstant());
  EXPECT_NE(std::string::npos, out.find("Maximum Likelihood Tier: 1\n"));
  EXPECT_TRUE(bundle->IterationSummaryGroup().contains(
      QRegularExpression("Maximum_Likelihood_Tier: += 1\n")));

  BundleNetwork &large = make("Noisy");
  std::unique_ptr<BundleAdjust> tiered = adjust(large, "SPARSE");
  tiered->maximumLikelihoodSetup({"HUBER"}, {0.5});
  // Each iteration re-estimates the weights, so sigma0 settles only to a looser threshold.
  tiered->SetConvergenceThreshold(1e-5);
  const std::string tierOut = solve(*tiered);
  EXPECT_TRUE(tiered->Converged());
  EXPECT_NE(std::string::npos, tierOut.find("  Median of R^2 residuals:  "));
  EXPECT_NE(tiered->WeightFunction(0)->tweakingConstant(), 1.339);
}

// The sweeps of the generator: observation mode gives both images of a
// sweep one polynomial, base time and time scale from the solve's set-up on.
TEST_F(Loop, ObservationModeSharesOnePolynomial) {
  BundleNetwork &net = make("SweepsOfTwoImages");
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  bundle->SetObservationMode(true);
  bundle->beginSolve();
  for (int i = 0; i < net.images().size(); i += 2) {
    SpiceRotation *a = net.network().Camera(i)->instrumentRotation();
    SpiceRotation *b = net.network().Camera(i + 1)->instrumentRotation();
    std::vector<double> a1, a2, a3, b1, b2, b3;
    a->GetPolynomial(a1, a2, a3);
    b->GetPolynomial(b1, b2, b3);
    EXPECT_EQ(a1, b1);
    EXPECT_EQ(a2, b2);
    EXPECT_EQ(a3, b3);
    EXPECT_EQ(a->GetBaseTime(), b->GetBaseTime());
    EXPECT_EQ(a->GetTimeScale(), b->GetTimeScale());
    SpicePosition *p = net.network().Camera(i)->instrumentPosition();
    SpicePosition *q = net.network().Camera(i + 1)->instrumentPosition();
    std::vector<double> px, py, pz, qx, qy, qz;
    p->GetPolynomial(px, py, pz);
    q->GetPolynomial(qx, qy, qz);
    EXPECT_EQ(px, qx);
    EXPECT_EQ(pz, qz);
    EXPECT_EQ(p->GetBaseTime(), q->GetBaseTime());
  }
}

TEST_F(Loop, TheBlunderIsRejectedWithinTwoIterations) {
  BundleNetwork &net = make("Blunder");
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  bundle->SetOutlierRejection(true);
  bundle->SetMaxIterations(2);
  solve(*bundle);
  const ControlMeasure *blunder =
      net.network().GetPoint(net.blunderPoint())->GetMeasure(net.blunderImage());
  EXPECT_TRUE(blunder->IsRejected());
}

// A network of more than 50 measures whose rejections leave the residual
// distribution fewer observations than its nodes: the converged solve
// writes its summary without the percentiles and the box plot, rather than
// ending with the percentile error.
TEST_F(Loop, RejectionsLeavingTheDistributionShortDropThePercentileBlock) {
  BundleNetwork &net = makeNoisy(2, 2, 0.45);
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  bundle->SetOutlierRejection(true);
  bundle->SetRejectionMultiplier(1.0);
  bundle->SetStandardOutput(true);
  solve(*bundle);
  ASSERT_TRUE(bundle->Converged());
  const int measures = net.network().GetNumValidMeasures();
  int rejected = 0;
  for (int p = 0; p < net.network().GetNumPoints(); p++) {
    const ControlPoint *point = net.network().GetPoint(p);
    for (int m = 0; m < point->GetNumMeasures(); m++) rejected += point->GetMeasure(m)->IsRejected();
  }
  ASSERT_GT(measures, 50);
  ASSERT_LT(2 * (measures - rejected), 101) << measures << " measures, " << rejected;
  EXPECT_THROW(bundle->ResidualDistribution()->value(0.5), IException);
  const QString text = fileText(m_reports.filePath("bundleout.txt"));
  EXPECT_TRUE(text.contains("             Total Elapsed Time: ")) << text.toStdString();
  EXPECT_TRUE(text.contains("\nIMAGE MEASURES SUMMARY\n")) << text.toStdString();
  EXPECT_FALSE(text.contains("Residual Percentiles"));
  EXPECT_FALSE(text.contains("Residual Box Plot"));
}

// Per-image residual statistics: one value per used measure in the sample
// and line statistics, two in the total; without error propagation the
// sigma members keep their construction values.
TEST_F(Loop, ImageStatisticsCountTheUsedMeasures) {
  BundleNetwork &net = make("Noisy");
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPECIALK");
  solve(*bundle);
  ASSERT_EQ(size_t(net.images().size()), bundle->ImageResidualStats().size());
  for (int i = 0; i < net.images().size(); i++) {
    const QString serial = net.images().serialNumber(i);
    const int used = net.network().GetNumberOfValidMeasuresInImage(serial) -
                     net.network().GetNumberOfTrueupRejectedMeasuresInImage(serial);
    EXPECT_EQ(used, bundle->ImageSampleResidualStats()[size_t(i)].ValidPixels());
    EXPECT_EQ(used, bundle->ImageLineResidualStats()[size_t(i)].ValidPixels());
    EXPECT_EQ(2 * used, bundle->ImageResidualStats()[size_t(i)].ValidPixels());
  }
  EXPECT_EQ(1e12, bundle->MinSigmaLatitude());
  EXPECT_EQ(0.0, bundle->MaxSigmaRadius());
  EXPECT_TRUE(bundle->MaxSigmaLatitudePointId().isEmpty());
}
// The generator's table end to end through the whole solve, each
// configuration with its outcome.
namespace {
  class LoopTable : public Loop, public ::testing::WithParamInterface<const char *> {};
}

TEST_P(LoopTable, EveryConfigurationGivesItsOutcome) {
  const QString name = GetParam();
  BundleNetwork &net = make(name);
  const double noise = 8.0 * net.config().measureNoise / 1.4;
  if (name == "SingleMeasureImage") {
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(adjust(net, "SPARSE"), IException);
    ::testing::internal::GetCapturedStdout();
    return;
  }
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  giveDatum(*bundle, net.config());
  bundle->SetOutlierRejection(name == "Blunder");
  const bool sweeps = net.config().instrument == BundleNetworkConfiguration::LineScan;
  if (name == "FarSidePoint") {
    // The Fixed point's a priori ground point lies behind the target.
    expectError([&] { solve(*bundle); }, IException::UserError,
                "Unable to map apriori surface point for measure " +
                    net.images().serialNumber(0) + " on point " + net.farSidePoint() +
                    " into focal plane");
    return;
  }
  solve(*bundle);
  ASSERT_TRUE(bundle->Converged());
  if (name == "NoiseFree") {
    EXPECT_LT(bundle->Sigma0(), 1e-6);
    EXPECT_LT(pointingMiss(net), 1e-9);
  }
  else if (name == "HeldImage") {
    // The held image keeps its true pointing.
    const int held = net.config().heldImage;
    SpiceRotation *rotation = net.network().Camera(held)->instrumentRotation();
    rotation->SetEphemerisTime(net.imageTruth()[size_t(held)].time);
    const std::vector<double> m = rotation->Matrix();
    for (size_t k = 0; k < 9; k++) EXPECT_NEAR(net.imageTruth()[size_t(held)].pointing[k], m[k], 1e-12);
  }
  else {
    EXPECT_NEAR(noise, bundle->Sigma0(), 0.3 * noise) << name.toStdString();
  }
  if (name == "Blunder") {
    EXPECT_TRUE(net.network().GetPoint(net.blunderPoint())->GetMeasure(net.blunderImage())->IsRejected());
  }
  if (sweeps) {
    // One block a sweep, and both of its CCD images carry its solution.
    EXPECT_EQ(net.images().size() / 2 * bundle->NumberImagePartials(), bundle->Rank());
    for (int i = 0; i + 1 < net.images().size(); i += 2) {
      std::vector<double> first[3], second[3];
      net.network().Camera(i)->instrumentRotation()->GetPolynomial(first[0], first[1], first[2]);
      net.network().Camera(i + 1)->instrumentRotation()->GetPolynomial(second[0], second[1],
                                                                       second[2]);
      for (int a = 0; a < 3; a++) EXPECT_EQ(first[a], second[a]) << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Configurations, LoopTable,
                         ::testing::Values("NoiseFree", "Noisy", "PointingAndPosition",
                                           "SweepsOfTwoImages", "HeldImage", "Blunder", "SingleMeasureImage",
                                           "FarSidePoint"));

// A solve that converges at once: the block of iteration 1, the converged
// line, the wrap-up lines, and one group, the final one.
TEST_F(Loop, ASolveConvergingAtOncePrintsOneBlockAndOneFinalGroup) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("NoiseFree");
  config.rows = 1;
  config.columns = 2;
  BundleNetwork &net = make(config);
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPECIALK");
  bundle->SetConvergenceThreshold(1.0);
  QString out = QString::fromStdString(solve(*bundle));
  ASSERT_TRUE(bundle->Converged());
  EXPECT_EQ(1, bundle->Iteration());
  out.replace(QRegularExpression("Sigma0: +[0-9.]+\n"), "Sigma0: <s>\n");
  const QString expected =
      "starting iteration 1\n"
      "Iteration: 1\nSigma0: <s>\n"
      "Observations: " + QString::number(bundle->NumberObservations()) +
      "\nConstrained Parameters:0\nUnknowns: " + QString::number(bundle->NumberUnknownParameters()) +
      "\nDegrees of Freedom: " + QString::number(bundle->DegreesOfFreedom()) + "\n"
      "Bundle has converged\n"
      "\nGenerating report files\n"
      "\nBundle complete\n";
  EXPECT_TRUE(out.endsWith(expected)) << out.toStdString();
  EXPECT_TRUE(out.startsWith("starting iteration 1\n")) << out.toStdString();
  const QString groups = bundle->IterationSummaryGroup();
  EXPECT_EQ(1, groups.count("Group = "));
  EXPECT_TRUE(groups.contains("Iteration1: Final")) << groups.toStdString();
}

namespace {
  //! What a whole solve gives: its iterations, sigma0, corrections and propagated variances.
  struct SolveOutcome {
    int iterations = 0;
    double sigma0 = 0.0;
    std::vector<double> imageCorrections;
    std::vector<double> pointCorrections;
    std::vector<double> pointVariances;
    std::vector<double> imageSigmas;

    bool operator==(const SolveOutcome &other) const {
      return iterations == other.iterations && sigma0 == other.sigma0 &&
             imageCorrections == other.imageCorrections &&
             pointCorrections == other.pointCorrections &&
             pointVariances == other.pointVariances && imageSigmas == other.imageSigmas;
    }
  };

  //! The solve's figures, the points' variances those of their adjusted spherical matrices.
  SolveOutcome outcomeOf(BundleAdjust &bundle, ControlNet &cnet) {
    SolveOutcome outcome;
    outcome.iterations = bundle.Iteration();
    outcome.sigma0 = bundle.Sigma0();
    const BundleAdjust::Vector &images = bundle.ImageCorrections();
    outcome.imageCorrections.assign(images.begin(), images.end());
    for (const auto &point : bundle.PointCorrections()) {
      outcome.pointCorrections.insert(outcome.pointCorrections.end(), point.begin(), point.end());
    }
    for (int i = 0; i < cnet.GetNumPoints(); i++) {
      const SurfacePoint::CovarianceMatrix covariance =
          cnet.GetPoint(i)->GetAdjustedSurfacePoint().GetSphericalMatrix();
      for (int k = 0; k < 3; k++) outcome.pointVariances.push_back(covariance(k, k));
    }
    for (const auto &sigmas : bundle.ImageAdjustedSigmas()) {
      outcome.imageSigmas.insert(outcome.imageSigmas.end(), sigmas.begin(), sigmas.end());
    }
    return outcome;
  }

  //! The tests' networks that solve, and a larger grid whose rank spans several blocks of the factor.
  std::vector<BundleNetworkConfiguration> differentialNetworks() {
    std::vector<BundleNetworkConfiguration> networks;
    for (const BundleNetworkConfiguration &config : BundleNetwork::configurations()) {
      // The one refuses an image of one measure, the other a point behind the target.
      if (config.name != "SingleMeasureImage" && config.name != "FarSidePoint") {
        networks.push_back(config);
      }
    }
    BundleNetworkConfiguration larger = BundleNetwork::configuration("PointingAndPosition");
    larger.name = "LargerGrid";
    larger.rows = 4;
    larger.columns = 5;
    larger.pointSpacing = 0.3;
    networks.push_back(larger);
    return networks;
  }

  //! Whether any propagated variance is a positive number (the propagation ran).
  bool propagated(const SolveOutcome &outcome) {
    return std::any_of(outcome.pointVariances.begin(), outcome.pointVariances.end(),
                       [](double v) { return v > 0.0; });
  }
}

// A fast path of the solve against its plain form over the tests' networks,
// each solved to convergence with error propagation: everything the solve
// gives is the same to the bit.
class LoopFastPaths : public Loop {
  protected:
    template <typename Choose>
    void expectTheSameSolve(const QString &method, Choose choose) {
      for (const BundleNetworkConfiguration &config : differentialNetworks()) {
        SCOPED_TRACE(config.name.toStdString());
        SolveOutcome outcomes[2];
        for (bool fast : {false, true}) {
          m_generated.clear();
          BundleNetwork &net = make(config);
          std::unique_ptr<BundleAdjust> bundle = adjust(net, method);
          choose(*bundle, fast);
          giveDatum(*bundle, config);
          bundle->SetErrorPropagation(true);
          bundle->SetConvergenceThreshold(1e-8);
          solve(*bundle);
          outcomes[fast] = outcomeOf(*bundle, net.network());
        }
        EXPECT_TRUE(outcomes[0] == outcomes[1]);
        EXPECT_EQ(outcomes[0].iterations, outcomes[1].iterations);
        EXPECT_EQ(outcomes[0].sigma0, outcomes[1].sigma0);
        EXPECT_TRUE(propagated(outcomes[0]));
      }
    }
};

TEST_F(LoopFastPaths, TheBlockedDenseFactorGivesTheElementByElementSolve) {
  expectTheSameSolve("SPECIALK", [](BundleAdjust &bundle, bool fast) {
    bundle.SetBlockedDenseFactorization(fast);
  });
}

TEST_F(LoopFastPaths, ErrorPropagationByImageGivesTheWalkOverEveryPoint) {
  expectTheSameSolve("SPARSE", [](BundleAdjust &bundle, bool fast) {
    bundle.SetErrorPropagationByImage(fast);
  });
}

namespace {
  //! The inverse of the last reduced matrix, column by column: one solve with the factor each.
  std::vector<double> inverseByColumnSolves(BundleAdjust &bundle) {
    auto *factor = const_cast<cholmod_factor *>(bundle.CholmodFactor());
    auto *common = const_cast<cholmod_common *>(&bundle.CholmodCommon());
    const size_t rank = size_t(bundle.Rank());
    std::vector<double> inverse(rank * rank);
    cholmod_dense *unit = cholmod_zeros(rank, 1, CHOLMOD_REAL, common);
    double *u = static_cast<double *>(unit->x);
    for (size_t column = 0; column < rank; column++) {
      if (column > 0) u[column - 1] = 0.0;
      u[column] = 1.0;
      cholmod_dense *x = cholmod_solve(CHOLMOD_A, factor, unit, common);
      const double *xx = static_cast<const double *>(x->x);
      std::copy(xx, xx + rank, inverse.begin() + std::ptrdiff_t(column * rank));
      cholmod_free_dense(&x, common);
    }
    cholmod_free_dense(&unit, common);
    return inverse;
  }

  //! Every output of error propagation: image variances, and each point's covariance and sigmas.
  std::vector<double> propagatedOutputs(BundleAdjust &bundle, ControlNet &cnet) {
    std::vector<double> outputs;
    for (const auto &variances : bundle.ImageAdjustedSigmas()) {
      outputs.insert(outputs.end(), variances.begin(), variances.end());
    }
    for (int i = 0; i < cnet.GetNumPoints(); i++) {
      const SurfacePoint point = cnet.GetPoint(i)->GetAdjustedSurfacePoint();
      const SurfacePoint::CovarianceMatrix covariance = point.GetSphericalMatrix();
      for (size_t r = 0; r < 3; r++) {
        for (size_t c = 0; c < 3; c++) outputs.push_back(covariance(r, c));
      }
      if (!point.Valid()) continue;
      outputs.push_back(point.GetLatSigmaDistance().meters());
      outputs.push_back(point.GetLonSigmaDistance().meters());
      outputs.push_back(point.GetLocalRadiusSigma().meters());
    }
    return outputs;
  }

  //! The tests' networks and random grids of noisy images, with pointing or pointing and position.
  std::vector<BundleNetworkConfiguration> propagationNetworks() {
    std::vector<BundleNetworkConfiguration> networks = differentialNetworks();
    std::mt19937 random(86);
    for (int n = 0; n < 4; n++) {
      BundleNetworkConfiguration config =
          BundleNetwork::configuration(n % 2 ? "PointingAndPosition" : "Noisy");
      config.name = "Random" + QString::number(n);
      config.rows = 2 + int(random() % 3);
      config.columns = 3 + int(random() % 3);
      config.pointSpacing = 0.2 + 0.05 * double(random() % 4);
      config.measureNoise = 0.05 + 0.05 * double(random() % 4);
      config.seed = unsigned(random());
      if (n == 3) config.heldImage = int(random() % unsigned(config.rows * config.columns));
      networks.push_back(config);
    }
    return networks;
  }
}

// The CHOLMOD path's error propagation reads the inverse from the selected
// inverse of the factor; the plain form solves for every column of the
// inverse and walks every point for every image. Each network is solved to
// convergence twice, once for each. The inverse's sums run in another
// order, so the outputs differ in their last bits: every image variance and
// every point's covariance and sigmas agree to 1e-12 relative over the
// tests' networks, and to 1e-11 over random grids (one of them differs by
// 1.5e-12).
TEST_F(Loop, ErrorPropagationFromTheSelectedInverseGivesTheColumnSolves) {
  double worst[2] = {0.0, 0.0};
  for (const BundleNetworkConfiguration &config : propagationNetworks()) {
    SCOPED_TRACE(config.name.toStdString());
    const bool random = config.name.startsWith("Random");
    std::vector<double> outputs[2];
    for (bool selected : {false, true}) {
      m_generated.clear();
      BundleNetwork &net = make(config);
      std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
      giveDatum(*bundle, config);
      bundle->SetErrorPropagation(selected);
      bundle->SetConvergenceThreshold(1e-8);
      solve(*bundle);
      ASSERT_TRUE(bundle->Converged());
      if (!selected) {
        const std::vector<double> inverse = inverseByColumnSolves(*bundle);
        const size_t rank = size_t(bundle->Rank());
        bundle->SetErrorPropagationByImage(false);
        ::testing::internal::CaptureStdout();
        bundle->propagateErrorsFrom([&](int row, int column) {
          return inverse[size_t(column) * rank + size_t(row)];
        });
        ::testing::internal::GetCapturedStdout();
      }
      outputs[selected] = propagatedOutputs(*bundle, net.network());
    }
    ASSERT_EQ(outputs[0].size(), outputs[1].size());
    const double tolerance = random ? 1e-11 : 1e-12;
    for (size_t k = 0; k < outputs[0].size(); k++) {
      const double plain = outputs[0][k];
      const double difference = std::fabs(outputs[1][k] - plain);
      EXPECT_LE(difference, tolerance * std::fabs(plain)) << "output " << k << ": " << plain;
      if (plain != 0.0) worst[random] = std::max(worst[random], difference / std::fabs(plain));
    }
    EXPECT_TRUE(
        std::any_of(outputs[0].begin(), outputs[0].end(), [](double v) { return v > 0.0; }));
  }
  std::printf("largest relative difference: %.3g (tests' networks), %.3g (random grids)\n",
              worst[0], worst[1]);
}
