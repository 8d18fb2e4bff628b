#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include <QString>

#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "GeneratedNetworks.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "IException.h"
#include "SerialNumberList.h"
#include "SparseBlockColumnMatrix.h"
#include "SparseBlockRowMatrix.h"
#include "SpiceRotation.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"
#include "CameraGroundMap.h"
#include "Latitude.h"
#include "Longitude.h"
#include "Distance.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Repeated formation, solve and correction over generated networks of known
// truth, on the sparse and the dense path, which must agree.

namespace {
  using Method = BundleAdjust::DecompositionMethod;

  double relative(double a, double b) {
    const double scale = std::max(std::fabs(a), std::fabs(b));
    return scale == 0.0 ? 0.0 : std::fabs(a - b) / scale;
  }

  class Solve : public ::testing::Test {
    protected:
      BundleNetwork &make(const BundleNetworkConfiguration &configuration) {
        return m_generated.make(configuration);
      }

      BundleNetwork &make(const QString &configuration) {
        return make(BundleNetwork::configuration(configuration));
      }

      static std::unique_ptr<BundleAdjust> adjust(BundleNetwork &net, Method method) {
        auto bundle =
            std::make_unique<BundleAdjust>(net.network(), net.images(), net.held(), false);
        bundle->SetSolutionMethod(method == BundleAdjust::CHOLMOD ? "SPARSE" : "SPECIALK");
        bundle->SetDecompositionMethod(method);
        // A priori points average their measures' intersections, which lie
        // below the sphere: held radii could not reach the truth.
        bundle->SetSolveRadii(true);
        // No a priori sigmas on the points, so that nothing pulls them from the truth.
        bundle->SetGlobalLatitudeAprioriSigma(-1.0);
        bundle->SetGlobalLongitudeAprioriSigma(-1.0);
        bundle->SetGlobalRadiusAprioriSigma(-1.0);
        bundle->SetSolveCmatrix(
            BundleAdjust::CmatrixSolveType(net.config().cmatrixSolveType));
        bundle->SetSolveSpacecraftPosition(
            BundleAdjust::SpacecraftPositionSolveType(net.config().positionSolveType));
        return bundle;
      }

      //! Iterates until sigma0 settles; the number of iterations run.
      static int iterate(BundleAdjust &bundle, int most = 8,
                         const std::function<void()> &started = {}) {
        bundle.beginSolve();
        if (started) started();
        double previous = 0.0;
        for (int i = 1; i <= most; i++) {
          bundle.SetIteration(i);
          EXPECT_TRUE(bundle.solveIteration());
          if (std::fabs(previous - bundle.Sigma0()) <= 1e-10) return i;
          previous = bundle.Sigma0();
        }
        return most;
      }

      //! The two paths' summed image and point corrections agree to 1e-9 relative.
      static void expectSameCorrections(const BundleAdjust &sparse, const BundleAdjust &dense) {
        ASSERT_EQ(sparse.ImageCorrections().size(), dense.ImageCorrections().size());
        for (size_t q = 0; q < sparse.ImageCorrections().size(); q++) {
          EXPECT_NEAR(sparse.ImageCorrections()(q), dense.ImageCorrections()(q),
                      1e-9 * std::fabs(dense.ImageCorrections()(q)) + 1e-15);
        }
        ASSERT_EQ(sparse.PointCorrections().size(), dense.PointCorrections().size());
        for (size_t p = 0; p < sparse.PointCorrections().size(); p++) {
          for (size_t k = 0; k < 3; k++) {
            EXPECT_NEAR(sparse.PointCorrections()[p](k), dense.PointCorrections()[p](k),
                        1e-9 * std::fabs(dense.PointCorrections()[p](k)) + 1e-15);
          }
        }
      }

      static double pointingMiss(BundleNetwork &net) {
        double worst = 0.0;
        for (int i = 0; i < net.images().size(); i++) {
          const BundleImageTruth &truth = net.imageTruth()[size_t(i)];
          SpiceRotation *rotation = net.network().Camera(i)->instrumentRotation();
          rotation->SetEphemerisTime(truth.time);
          const std::vector<double> m = rotation->Matrix();
          for (size_t k = 0; k < 9; k++) {
            worst = std::max(worst, std::fabs(m[k] - truth.pointing[k]));
          }
        }
        return worst;
      }

      GeneratedNetworks m_generated;
  };

  class SolvePaths : public Solve, public ::testing::WithParamInterface<Method> {};
}

TEST_P(SolvePaths, NoiseFreeNetworkRecoversTheTruth) {
  BundleNetwork &net = make("NoiseFree");
  BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
  config.measureNoise = 0.0;
  BundleNetwork &erred = make(config);
  for (BundleNetwork *network : {&net, &erred}) {
    ::testing::internal::CaptureStdout();
    std::unique_ptr<BundleAdjust> bundle = adjust(*network, GetParam());
    iterate(*bundle);
    ::testing::internal::GetCapturedStdout();
    EXPECT_LT(pointingMiss(*network), 1e-9);
    EXPECT_LT(bundle->Sigma0(), 1e-6);
    for (size_t p = 0; p < network->pointTruth().size(); p++) {
      const SurfacePoint adjusted = network->network().GetPoint(int(p))->GetAdjustedSurfacePoint();
      EXPECT_NEAR(network->pointTruth()[p].latitude, adjusted.GetLatitude().degrees(), 1e-8);
      EXPECT_NEAR(network->pointTruth()[p].longitude, adjusted.GetLongitude().degrees(), 1e-8);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, SolvePaths,
                         ::testing::Values(BundleAdjust::CHOLMOD, BundleAdjust::SPECIALK));

namespace {
  //! Inverts a dense symmetric matrix by Gauss-Jordan elimination with partial pivoting.
  std::vector<std::vector<double>> invert(std::vector<std::vector<double>> a) {
    const size_t n = a.size();
    std::vector<std::vector<double>> inv(n, std::vector<double>(n, 0.0));
    for (size_t i = 0; i < n; i++) inv[i][i] = 1.0;
    for (size_t c = 0; c < n; c++) {
      size_t pivot = c;
      for (size_t r = c + 1; r < n; r++) {
        if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
      }
      std::swap(a[c], a[pivot]);
      std::swap(inv[c], inv[pivot]);
      const double d = a[c][c];
      for (size_t k = 0; k < n; k++) {
        a[c][k] /= d;
        inv[c][k] /= d;
      }
      for (size_t r = 0; r < n; r++) {
        if (r == c || a[r][c] == 0.0) continue;
        const double f = a[r][c];
        for (size_t k = 0; k < n; k++) {
          a[r][k] -= f * a[c][k];
          inv[r][k] -= f * inv[c][k];
        }
      }
    }
    return inv;
  }
}

// Both paths solve one problem: their corrections, sigma0, image variances
// and point sigmas agree to rounding, and both match the inverse of the
// full normal matrix (image and point unknowns together) that the test
// builds itself from the same partial derivatives.
TEST_F(Solve, BothPathsAgreeAndPropagateTheFullInverse) {
  for (const QString name : {"Noisy", "PointingAndPosition"}) {
    BundleNetworkConfiguration config = BundleNetwork::configuration(name);
    config.rows = 2;
    config.columns = 2;
    m_generated.clear();
    BundleNetwork &sparseNet = make(config);
    BundleNetwork &denseNet = make(config);
    std::unique_ptr<BundleAdjust> sparse = adjust(sparseNet, BundleAdjust::CHOLMOD);
    std::unique_ptr<BundleAdjust> dense = adjust(denseNet, BundleAdjust::SPECIALK);
    if (config.positionSolveType != 0) {
      // The position needs a datum: a priori sigmas on its coefficients.
      for (BundleAdjust *b : {sparse.get(), dense.get()}) b->SetSpacecraftPositionSigma(0, 1000.0);
    }
    const int sparseIterations = iterate(*sparse, 12);
    const int denseIterations = iterate(*dense, 12);
    EXPECT_EQ(sparseIterations, denseIterations) << name.toStdString();
    ASSERT_GT(sparse->Rank(), 0);
    EXPECT_LT(relative(sparse->Sigma0(), dense->Sigma0()), 1e-9) << name.toStdString();
    // The noise is in summed pixels (8 detector pixels), sigma0 in units of 1.4 detector pixels.
    const double expected = 8.0 * config.measureNoise / 1.4;
    EXPECT_NEAR(sparse->Sigma0(), expected, 0.3 * expected) << name.toStdString();
    expectSameCorrections(*sparse, *dense);

    // The independent full normal matrix at the last formation's state: the
    // corrections of the last iteration are below rounding of it.
    const int n = sparse->NumberImagePartials();
    const int rank = sparse->Rank();
    ControlNet &cnet = sparseNet.network();
    const int points = cnet.GetNumPoints();
    const size_t order = size_t(rank + 3 * points);
    std::vector<std::vector<double>> full(order, std::vector<double>(order, 0.0));
    BundleAdjust::DenseMatrix image(2, size_t(n)), point(2, 3);
    BundleAdjust::Vector rhs(2);
    for (int i = 0; i < points; i++) {
      ControlPoint *cp = cnet.GetPoint(i);
      for (int j = 0; j < cp->GetNumMeasures(); j++) {
        ControlMeasure *m = cp->GetMeasure(j);
        sparse->ComputePartials_DC(image, point, rhs, *m, *cp);
        const int block = sparseNet.images().serialNumberIndex(m->GetCubeSerialNumber());
        std::vector<std::pair<size_t, size_t>> columns;  // (full column, source index)
        std::vector<double> row[2];
        std::vector<size_t> at;
        for (int k = 0; k < n; k++) {
          at.push_back(size_t(block * n + k));
          for (int r = 0; r < 2; r++) row[r].push_back(image(size_t(r), size_t(k)));
        }
        for (int k = 0; k < 3; k++) {
          at.push_back(size_t(rank + 3 * i + k));
          for (int r = 0; r < 2; r++) row[r].push_back(point(size_t(r), size_t(k)));
        }
        for (int r = 0; r < 2; r++) {
          for (size_t u = 0; u < at.size(); u++) {
            for (size_t v = 0; v < at.size(); v++) full[at[u]][at[v]] += row[r][u] * row[r][v];
          }
        }
      }
      for (size_t k = 0; k < 3; k++) {
        const double w = sparse->PointWeights()[size_t(i)](k);
        if (w > 0.0) full[size_t(rank + 3 * i) + k][size_t(rank + 3 * i) + k] += w;
      }
    }
    for (int q = 0; q < rank; q++) {
      const double w = sparse->ImageParameterWeights()[size_t(q % n)];
      if (w > 0.0) full[size_t(q)][size_t(q)] += w;
    }
    const std::vector<std::vector<double>> inverse = invert(full);

    // Meter sigmas need the body's radii on the adjusted points.
    for (BundleNetwork *network : {&sparseNet, &denseNet}) {
      const Distance r(BundleNetwork::Radius, Distance::Kilometers);
      for (int i = 0; i < points; i++) {
        ControlPoint *cp = network->network().GetPoint(i);
        SurfacePoint adjusted = cp->GetAdjustedSurfacePoint();
        adjusted.SetRadii(r, r, r);
        cp->SetAdjustedSurfacePoint(adjusted);
      }
    }
    sparse->errorPropagation();
    dense->errorPropagation();
    ASSERT_EQ(size_t(rank / n), sparse->ImageAdjustedSigmas().size());
    for (int q = 0; q < rank; q++) {
      const double cholmod = sparse->ImageAdjustedSigmas()[size_t(q / n)](size_t(q % n));
      const double specialk = dense->Normals()(size_t(q), size_t(q));
      EXPECT_LT(relative(cholmod, specialk), 1e-9) << q;
      EXPECT_LT(relative(cholmod, inverse[size_t(q)][size_t(q)]), 1e-4) << q;
    }
    const double s0 = sparse->Sigma0();
    for (int i = 0; i < points; i++) {
      const SurfacePoint a = cnet.GetPoint(i)->GetAdjustedSurfacePoint();
      const SurfacePoint b = denseNet.network().GetPoint(i)->GetAdjustedSurfacePoint();
      const double lat = a.GetLatSigmaDistance().meters();
      const double lon = a.GetLonSigmaDistance().meters();
      EXPECT_LT(relative(lat, b.GetLatSigmaDistance().meters()), 1e-9) << i;
      EXPECT_LT(relative(lon, b.GetLonSigmaDistance().meters()), 1e-9) << i;
      const size_t c = size_t(rank + 3 * i);
      EXPECT_LT(relative(lat, std::sqrt(inverse[c][c]) * s0 * sparse->RadiansToMeters()), 1e-4);
      EXPECT_LT(relative(lon, std::sqrt(inverse[c + 1][c + 1]) * s0 * sparse->RadiansToMeters() *
                                  std::cos(a.GetLatitude().radians())),
                1e-4);
    }
  }
}

// A blundered measure is rejected and counted in its image; measures
// within the limit stay in, and a point never drops below three measures.
TEST_P(SolvePaths, ABlunderIsRejectedAndCounted) {
  BundleNetwork &net = make("Blunder");
  ::testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> bundle = adjust(net, GetParam());
  bundle->SetOutlierRejection(true);
  iterate(*bundle, 6);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, out.find("Rejection Limit: "));
  EXPECT_NE(std::string::npos, out.find("Rejected Observations:"));
  ControlNet &cnet = net.network();
  const ControlMeasure *blunder = cnet.GetPoint(net.blunderPoint())->GetMeasure(net.blunderImage());
  EXPECT_TRUE(blunder->IsRejected());
  EXPECT_GE(cnet.GetNumberOfTrueupRejectedMeasuresInImage(net.blunderImage()), 1);
  EXPECT_GE(bundle->NumberRejectedObservations(), 2);
  for (int i = 0; i < cnet.GetNumPoints(); i++) {
    const ControlPoint *point = cnet.GetPoint(i);
    if (point->GetNumberOfRejectedMeasures() > 0) {
      EXPECT_GE(point->GetNumMeasures() - point->GetNumberOfRejectedMeasures(), 2) << i;
    }
  }
  // After rejection sigma0 is at the noise level (0.1 summed pixels, 8 detector pixels,
  // in units of 1.4 detector pixels), far below the blunder's.
  EXPECT_LT(bundle->Sigma0(), 1.3 * 8.0 * 0.1 / 1.4);
}

// The rejection limit: median plus the multiple of the normalised median
// absolute deviation, over the residuals of the used measures.
TEST_F(Solve, RejectionLimitFromTheMedianAndItsDeviation) {
  BundleNetwork &net = make("NoiseFree");
  ::testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> bundle = adjust(net, BundleAdjust::CHOLMOD);
  bundle->beginSolve();
  ControlNet &cnet = net.network();
  // Four used measures with magnitudes 1, 2, 3, 10; every other measure ignored.
  const double magnitudes[] = {1.0, 2.0, 3.0, 10.0};
  int used = 0;
  for (int i = 0; i < cnet.GetNumPoints(); i++) {
    ControlPoint *point = cnet.GetPoint(i);
    for (int j = 0; j < point->GetNumMeasures(); j++) {
      ControlMeasure *m = point->GetMeasure(j);
      if (used < 4) {
        m->SetResidual(0.6 * magnitudes[used], 0.8 * magnitudes[used]);
        used++;
      }
      else {
        m->SetIgnored(true);
      }
    }
  }
  bundle->ComputeRejectionLimit();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_NEAR(6.9478, bundle->RejectionLimit(), 1e-12);
  EXPECT_NE(std::string::npos, out.find("median deviation: 1\nmad: 1.4826\nRejection Limit: 6.9478\n"));
}

// A residual that is not a number is beyond every limit: it counts as the
// largest magnitude wherever the network holds it.
TEST_F(Solve, AResidualThatIsNotANumberCountsAsTheLargestForTheLimit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first" : "last");
    m_generated.clear();
    BundleNetwork &net = make("NoiseFree");
    ::testing::internal::CaptureStdout();
    std::unique_ptr<BundleAdjust> bundle = adjust(net, BundleAdjust::CHOLMOD);
    bundle->beginSolve();
    ControlNet &cnet = net.network();
    // Magnitudes 1, 2, 3, 10 and one not a number: the median is 3, the
    // deviations 2, 1, 0, 7 and one not a number give 2, so the limit is
    // 3 + 3 x 2 x 1.4826.
    const std::vector<double> numbers = {1.0, 2.0, 3.0, 10.0};
    std::vector<double> magnitudes = numbers;
    magnitudes.insert(first ? magnitudes.begin() : magnitudes.end(), nan);
    size_t used = 0;
    for (int i = 0; i < cnet.GetNumPoints(); i++) {
      ControlPoint *point = cnet.GetPoint(i);
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        ControlMeasure *m = point->GetMeasure(j);
        if (used < magnitudes.size()) {
          m->SetResidual(0.6 * magnitudes[used], 0.8 * magnitudes[used]);
          used++;
        }
        else {
          m->SetIgnored(true);
        }
      }
    }
    bundle->ComputeRejectionLimit();
    ::testing::internal::GetCapturedStdout();
    EXPECT_NEAR(3.0 + 3.0 * 2.0 * 1.4826, bundle->RejectionLimit(), 1e-12);
  }
}

// An image whose parameters nothing determines makes the factorisation
// fail with the column, as a user error, and CHOLMOD prints nothing.
TEST_F(Solve, UndeterminedImageIsNotPositiveDefinite) {
  BundleNetwork &net = make("NoiseFree");
  ::testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> bundle = adjust(net, BundleAdjust::CHOLMOD);
  // A framing image is seen at one instant: its pointing rates and
  // accelerations are not determined by any measure.
  bundle->SetSolveCmatrix(BundleAdjust::CmatrixAllCoefficients);
  bundle->beginSolve();
  bundle->SetIteration(1);
  try {
    bundle->solveIteration();
    ADD_FAILURE() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::UserError, e.errorType());
    EXPECT_NE(std::string::npos,
              e.toString().toStdString().find("matrix NOT positive-definite: failure at column "));
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string::npos, out.find("CHOLMOD"));
}

// CHOLMOD's errors are recorded by the handler and raised after the call,
// never thrown through CHOLMOD's frames; warnings are not errors.
TEST_F(Solve, CholmodErrorsAreRaisedAfterTheCall) {
  clearRecordedCholmodError();
  cholmod_error_handler(CHOLMOD_DSMALL, "file.c", 7, "a warning");
  EXPECT_NO_THROW(raiseRecordedCholmodError());

  cholmod_common common;
  cholmod_start(&common);
  common.print = 0;
  common.error_handler = cholmod_error_handler;
  // An impossible value type: CHOLMOD reports it through the handler and returns.
  cholmod_triplet *t = cholmod_allocate_triplet(2, 2, 1, 0, 99, &common);
  EXPECT_EQ(nullptr, t);
  EXPECT_EQ(CHOLMOD_INVALID, common.status);
  cholmod_finish(&common);
  try {
    raiseRecordedCholmodError();
    ADD_FAILURE() << "no error";
  }
  catch (IException &e) {
    EXPECT_EQ(IException::UnclassifiedError, e.errorType());
    const std::string text = e.toString().toStdString();
    EXPECT_NE(std::string::npos, text.find("SPARSE: ")) << text;
    EXPECT_NE(std::string::npos, text.find(". (See print.prt for details)")) << text;
  }
  // Raised once: the record is cleared.
  EXPECT_NO_THROW(raiseRecordedCholmodError());
}

// Formation keeps its work storage in the object: two adjustments on two
// threads give what each gives alone.
TEST_F(Solve, TwoAdjustmentsOnTwoThreads) {
  BundleNetworkConfiguration configs[2] = {BundleNetwork::configuration("Noisy"),
                                           BundleNetwork::configuration("PointingAndPosition")};
  const Method methods[2] = {BundleAdjust::SPECIALK, BundleAdjust::CHOLMOD};
  double alone[2];
  ::testing::internal::CaptureStdout();
  for (int k = 0; k < 2; k++) {
    configs[k].rows = 2;
    m_generated.clear();
    for (int j = 0; j <= k; j++) make(configs[j]);
    std::unique_ptr<BundleAdjust> bundle = adjust(m_generated.last(), methods[k]);
    iterate(*bundle, 3);
    alone[k] = bundle->Sigma0();
  }
  m_generated.clear();
  std::unique_ptr<BundleAdjust> bundles[2];
  for (int k = 0; k < 2; k++) bundles[k] = adjust(make(configs[k]), methods[k]);
  std::thread one([&] { iterate(*bundles[0], 3); });
  std::thread two([&] { iterate(*bundles[1], 3); });
  one.join();
  two.join();
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(alone[0], bundles[0]->Sigma0());
  EXPECT_EQ(alone[1], bundles[1]->Sigma0());
}

TEST(SolveSteps, InvertThreeByThree) {
  BundleAdjust::SymmetricMatrix m(3);
  m.clear();
  m(0, 0) = 2.0;
  m(1, 1) = 4.0;
  m(2, 2) = 8.0;
  EXPECT_TRUE(BundleAdjust::Invert_3x3(m));
  EXPECT_EQ(0.5, m(0, 0));
  EXPECT_EQ(0.25, m(1, 1));
  EXPECT_EQ(0.125, m(2, 2));
  EXPECT_EQ(0.0, m(0, 1));

  // A full symmetric matrix times its inverse is the identity.
  BundleAdjust::SymmetricMatrix a(3);
  a(0, 0) = 4.0; a(0, 1) = 1.0; a(0, 2) = -2.0; a(1, 1) = 3.0; a(1, 2) = 0.5; a(2, 2) = 5.0;
  BundleAdjust::SymmetricMatrix inverse = a;
  ASSERT_TRUE(BundleAdjust::Invert_3x3(inverse));
  for (size_t i = 0; i < 3; i++) {
    for (size_t j = 0; j < 3; j++) {
      double sum = 0.0;
      for (size_t k = 0; k < 3; k++) sum += a(i, k) * inverse(k, j);
      EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-15);
    }
  }

  // A determinant below 1e-100 leaves the matrix as it was.
  BundleAdjust::SymmetricMatrix tiny(3);
  tiny.clear();
  tiny(0, 0) = 1e-50;
  tiny(1, 1) = 1e-51;
  tiny(2, 2) = 1.0;
  const BundleAdjust::SymmetricMatrix before = tiny;
  EXPECT_FALSE(BundleAdjust::Invert_3x3(tiny));
  for (size_t i = 0; i < 3; i++) {
    for (size_t j = i; j < 3; j++) EXPECT_EQ(before(i, j), tiny(i, j));
  }
}

// Two images of six parameters that share points: the triplet holds the two
// diagonal blocks' upper triangles and the whole off-diagonal block, its
// capacity every block's elements, and a later solve rewrites only values.
TEST_F(Solve, TheTripletOfTwoImagesOfSixParameters) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("PointingAndPosition");
  config.rows = 1;
  config.columns = 2;
  BundleNetwork &net = make(config);
  ::testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> bundle = adjust(net, BundleAdjust::CHOLMOD);
  bundle->SetSpacecraftPositionSigma(0, 1000.0);
  bundle->beginSolve();
  ASSERT_EQ(6, bundle->NumberImagePartials());
  for (int iteration = 1; iteration <= 2; iteration++) {
    bundle->SetIteration(iteration);
    EXPECT_TRUE(bundle->solveIteration());
    ASSERT_NE(nullptr, bundle->CholmodTriplet());
    EXPECT_EQ(78u, bundle->CholmodTriplet()->nnz);
    EXPECT_EQ(108u, bundle->CholmodTriplet()->nzmax);
  }
  ::testing::internal::GetCapturedStdout();
  // The sparse update ignores its factor's size, so it refuses any factor but -1.
  SparseBlockColumnMatrix N12;
  SparseBlockRowMatrix Q;
  EXPECT_THROW(bundle->AmultAdd_CNZRows_CHOLMOD(2.0, N12, Q), IException);
  EXPECT_NO_THROW(bundle->AmultAdd_CNZRows_CHOLMOD(0.0, N12, Q));
  const int *rows = static_cast<const int *>(bundle->CholmodTriplet()->i);
  const int *columns = static_cast<const int *>(bundle->CholmodTriplet()->j);
  // The first diagonal block enters the lower triangle, the off-diagonal block the upper.
  EXPECT_EQ(1, rows[1]);
  EXPECT_EQ(0, columns[1]);
  EXPECT_EQ(0, rows[21]);
  EXPECT_EQ(6, columns[21]);
}

// A held image keeps its polynomials: its parameters come out of the solve
// with no correction.
TEST_F(Solve, AHeldImageKeepsItsPointing) {
  BundleNetwork &net = make("HeldImage");
  const int held = net.config().heldImage;
  ::testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> bundle = adjust(net, BundleAdjust::CHOLMOD);
  bundle->beginSolve();
  SpiceRotation *rotation = net.network().Camera(held)->instrumentRotation();
  std::vector<double> before[3], after[3];
  rotation->GetPolynomial(before[0], before[1], before[2]);
  iterate(*bundle, 4);
  ::testing::internal::GetCapturedStdout();
  rotation->GetPolynomial(after[0], after[1], after[2]);
  for (int a = 0; a < 3; a++) EXPECT_EQ(before[a], after[a]);
  const int n = bundle->NumberImagePartials();
  for (int k = 0; k < n; k++) EXPECT_EQ(0.0, bundle->ImageCorrections()(size_t(held * n + k)));
  EXPECT_LT(std::fabs(bundle->ImageSolution()(size_t(held * n))), 1e-30);
}

// A held image is held: its parameters take no correction and the others
// are solved against it, so that it gives the network a datum. Pointing and
// position solved without any a priori sigma, the network alone has none;
// held by one image, it comes back to its truth.
TEST_P(SolvePaths, ANetworkHeldByOneImageConvergesToTheTruth) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("PointingAndPosition");
  config.measureNoise = 0.0;
  config.heldImage = 4;
  BundleNetwork &net = make(config);
  std::unique_ptr<BundleAdjust> bundle = adjust(net, GetParam());
  int iterations = 0;
  ::testing::internal::CaptureStdout();
  try {
    iterations = iterate(*bundle, 20);
  }
  catch (IException &e) {
    ADD_FAILURE() << e.toString(false).toStdString();
  }
  ::testing::internal::GetCapturedStdout();
  EXPECT_LT(iterations, 20);
  EXPECT_LT(bundle->Sigma0(), 1e-6);
  EXPECT_LT(pointingMiss(net), 1e-9);
  const int n = bundle->NumberImagePartials();
  for (int k = 0; k < n; k++) {
    EXPECT_EQ(0.0, bundle->ImageCorrections()(size_t(config.heldImage * n + k)));
    EXPECT_LT(std::fabs(bundle->ImageSolution()(size_t(config.heldImage * n + k))), 1e-30);
  }
}

// With the points' a priori sigmas (1000 m, the default), a priori points
// that average measures of mispointed images pull the network away from
// the truth. Free, the images follow them; held by its one true image, the
// network stays near the truth, and the held image keeps the residuals of
// that pull instead of moving.
TEST_P(SolvePaths, AHeldImageKeepsANetworkWithAprioriPointsNearerTheTruth) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
  config.measureNoise = 0.0;
  double miss[2] = {0.0, 0.0};
  for (int held : {-1, 4}) {
    config.heldImage = held;
    config.name = held < 0 ? "Free" : "Held";
    BundleNetwork &net = make(config);
    std::unique_ptr<BundleAdjust> bundle = adjust(net, GetParam());
    bundle->SetGlobalLatitudeAprioriSigma(1000.0);
    bundle->SetGlobalLongitudeAprioriSigma(1000.0);
    bundle->SetGlobalRadiusAprioriSigma(1000.0);
    ::testing::internal::CaptureStdout();
    EXPECT_LT(iterate(*bundle, 20), 20);
    ::testing::internal::GetCapturedStdout();
    miss[held < 0 ? 0 : 1] = pointingMiss(net);
    if (held >= 0) {
      const int n = bundle->NumberImagePartials();
      for (int k = 0; k < n; k++) {
        EXPECT_EQ(0.0, bundle->ImageCorrections()(size_t(held * n + k)));
      }
    }
  }
  // Measured: 9.1e-4 free, 1.6e-4 held.
  EXPECT_GT(miss[0], 5e-4);
  EXPECT_LT(miss[1], 0.3 * miss[0]);
}

// Outlier flags over residuals set by hand: with every other residual 0 the
// limit is 0, so every measure with a residual is beyond it.
TEST_F(Solve, OutliersAreRejectedOnePerPointAndComeBack) {
  BundleNetwork &net = make("NoiseFree");
  ::testing::internal::CaptureStdout();
  std::unique_ptr<BundleAdjust> bundle = adjust(net, BundleAdjust::CHOLMOD);
  bundle->beginSolve();
  ControlNet &cnet = net.network();
  ControlPoint *three = nullptr;
  ControlPoint *two = nullptr;
  for (int i = 0; i < cnet.GetNumPoints(); i++) {
    ControlPoint *point = cnet.GetPoint(i);
    for (int j = 0; j < point->GetNumMeasures(); j++) point->GetMeasure(j)->SetResidual(0.0, 0.0);
    if (!three && point->GetNumMeasures() == 3) three = point;
    if (!two && point->GetNumMeasures() == 2) two = point;
  }
  ASSERT_NE(nullptr, three);
  ASSERT_NE(nullptr, two);
  // Two measures beyond the limit: only the worse goes this pass.
  three->GetMeasure(0)->SetResidual(3.0, 4.0);
  three->GetMeasure(1)->SetResidual(6.0, 8.0);
  two->GetMeasure(0)->SetResidual(30.0, 40.0);
  const QString serial = three->GetMeasure(1)->GetCubeSerialNumber();
  const int counted = cnet.GetNumberOfTrueupRejectedMeasuresInImage(serial);

  bundle->ComputeRejectionLimit();
  EXPECT_EQ(0.0, bundle->RejectionLimit());
  bundle->FlagOutliers();
  EXPECT_FALSE(three->GetMeasure(0)->IsRejected());
  EXPECT_TRUE(three->GetMeasure(1)->IsRejected());
  EXPECT_EQ(1, three->GetNumberOfRejectedMeasures());
  EXPECT_FALSE(two->GetMeasure(0)->IsRejected());
  EXPECT_EQ(0, two->GetNumberOfRejectedMeasures());
  EXPECT_EQ(2, bundle->NumberRejectedObservations());
  EXPECT_EQ(counted + 1, cnet.GetNumberOfTrueupRejectedMeasuresInImage(serial));

  // Back within the limit, the measure comes back in.
  three->GetMeasure(1)->SetResidual(0.0, 0.0);
  three->GetMeasure(0)->SetResidual(0.0, 0.0);
  bundle->FlagOutliers();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(three->GetMeasure(1)->IsRejected());
  EXPECT_EQ(counted, cnet.GetNumberOfTrueupRejectedMeasuresInImage(serial));
  EXPECT_NE(std::string::npos, out.find("Coming back in: " + three->GetId().toStdString() + "\r"));
  EXPECT_NE(std::string::npos, out.find("Measures that came back: 1\n"));
  EXPECT_NE(std::string::npos,
            out.find("\n\t       Rejected Observations:         2 (Rejection Limit:     0.00000\n"));
}

// A corrected latitude past a pole is mirrored at it with the longitude
// turned half a circle; the longitude then wraps into 0 to 360.
TEST(SolveSteps, PointCoordinatesWrapAtThePolesAndAtZero) {
  struct Case {
    double latitude, longitude, expectedLatitude, expectedLongitude;
  };
  const Case cases[] = {
      {89.8 + 0.3, 10.0, 89.9, 190.0},    // past the north pole
      {-89.8 - 0.3, 10.0, -89.9, 190.0},  // past the south pole
      {90.1, 300.0, 89.9, 120.0},         // past the pole and then past 360
      {10.0, 359.9 + 0.2, 10.0, 0.1},     // past 360
      {10.0, 0.1 - 0.2, 10.0, 359.9},     // below 0
      {10.0, 360.0, 10.0, 360.0},         // the ends of the range stay
      {-90.0, 0.0, -90.0, 0.0},
      {10.0, 725.0, 10.0, 5.0},           // more than a turn
  };
  for (const Case &c : cases) {
    double latitude = c.latitude, longitude = c.longitude;
    BundleAdjust::wrapPointCoordinates(latitude, longitude);
    EXPECT_NEAR(c.expectedLatitude, latitude, 1e-9) << c.latitude << " " << c.longitude;
    EXPECT_NEAR(c.expectedLongitude, longitude, 1e-9) << c.latitude << " " << c.longitude;
  }
  // A longitude that is not a number is left alone rather than looped on.
  double latitude = 10.0, longitude = std::nan("");
  BundleAdjust::wrapPointCoordinates(latitude, longitude);
  EXPECT_TRUE(std::isnan(longitude));
}

// The two sparse products that the solve itself does not use, against the
// dense products of the same matrices: every row of a sparse factor stores
// the same columns, as a point's Q does, and only those are summed over.
TEST(SolveSteps, SparseProductsMatchTheDenseOnes) {
  namespace ublas = boost::numeric::ublas;
  const auto value = [](size_t i, size_t j) { return std::sin(1.0 + 3.0 * i + 7.0 * j); };
  const auto sparseOf = [&](size_t rows, size_t columns, std::vector<size_t> stored) {
    BundleAdjust::SparseMatrix sparse(rows, columns);
    BundleAdjust::DenseMatrix dense = ublas::zero_matrix<double>(rows, columns);
    for (size_t i = 0; i < rows; i++) {
      for (size_t j : stored) sparse(i, j) = dense(i, j) = value(i, j);
    }
    return std::make_pair(sparse, dense);
  };
  const auto denseOf = [&](size_t rows, size_t columns, double offset) {
    BundleAdjust::DenseMatrix dense(rows, columns);
    for (size_t i = 0; i < rows; i++) {
      for (size_t j = 0; j < columns; j++) dense(i, j) = value(i + 5, j) + offset;
    }
    return dense;
  };
  const auto expectNear = [](const BundleAdjust::DenseMatrix &expected,
                             const BundleAdjust::DenseMatrix &actual) {
    ASSERT_EQ(expected.size1(), actual.size1());
    ASSERT_EQ(expected.size2(), actual.size2());
    for (size_t i = 0; i < expected.size1(); i++) {
      for (size_t j = 0; j < expected.size2(); j++) {
        EXPECT_NEAR(expected(i, j), actual(i, j), 1e-12) << i << "," << j;
      }
    }
  };

  BundleAdjust::SymmetricMatrix B(6);
  for (size_t i = 0; i < 6; i++) {
    for (size_t j = i; j < 6; j++) B(i, j) = value(i, j + 2);
  }
  const BundleAdjust::DenseMatrix denseB = B;
  const struct {
    const char *name;
    std::vector<size_t> columns;
    double alpha;
  } cases[] = {{"three columns", {1, 3, 4}, -1.0},
               {"every column", {0, 1, 2, 3, 4, 5}, 0.5},
               {"no column", {}, 2.0},
               {"alpha 0", {0, 2}, 0.0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // T += alpha A B, A sparse 3 x 6, B symmetric 6 x 6.
    auto A = sparseOf(3, 6, c.columns);
    BundleAdjust::DenseMatrix T = denseOf(3, 6, 0.25);
    BundleAdjust::DenseMatrix expected = T + c.alpha * ublas::prod(A.second, denseB);
    BundleAdjust::ANZmultAdd(A.first, B, T, c.alpha);
    expectNear(expected, T);
    EXPECT_EQ(3 * c.columns.size(), A.first.nnz());

    // T += alpha A B^T, A dense 3 x 6, B sparse 4 x 6.
    BundleAdjust::DenseMatrix D = denseOf(3, 6, -0.5);
    auto S = sparseOf(4, 6, c.columns);
    BundleAdjust::DenseMatrix U = denseOf(3, 4, 1.0);
    expected = U + c.alpha * ublas::prod(D, ublas::trans(S.second));
    BundleAdjust::AmulttransBNZ(D, S.first, U, c.alpha);
    expectNear(expected, U);
    EXPECT_EQ(4 * c.columns.size(), S.first.nnz());
  }
}

// The square-root-free factorisation, its back-substitution and its inverse
// on a small matrix put in the place of the formed one. One sweep of two
// CCD images in observation mode, with two pointing angles, gives the
// adjustment a reduced system of order 2.
TEST_F(Solve, DenseCholeskyOfASmallSystem) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("SweepsOfTwoImages");
  config.columns = 1;
  BundleNetwork &net = make(config);
  ::testing::internal::CaptureStdout();
  BundleAdjust bundle(net.network(), net.images(), net.held(), false);
  bundle.SetSolutionMethod("SPECIALK");
  bundle.SetDecompositionMethod(BundleAdjust::SPECIALK);
  bundle.SetObservationMode(true);
  bundle.SetSolveTwist(false);
  bundle.SetSolveCmatrix(BundleAdjust::CmatrixAngles);
  bundle.SetSolveSpacecraftPosition(BundleAdjust::PositionNone);
  bundle.beginSolve();
  ::testing::internal::GetCapturedStdout();
  ASSERT_EQ(2, bundle.Rank());
  auto &N = const_cast<BundleAdjust::SymmetricMatrix &>(bundle.Normals());
  auto &b = const_cast<BundleAdjust::Vector &>(bundle.ReducedRhs());
  const auto set = [&](double n00, double n01, double n11, double b0, double b1) {
    N.resize(2, false);
    N(0, 0) = n00;
    N(0, 1) = n01;
    N(1, 1) = n11;
    b.resize(2, false);
    b(0) = b0;
    b(1) = b1;
  };

  set(4.0, 2.0, 3.0, 2.0, 1.0);
  ASSERT_TRUE(bundle.CholeskyUT_NOSQR());
  EXPECT_EQ(4.0, N(0, 0));
  EXPECT_EQ(2.0, N(1, 1));
  EXPECT_EQ(0.5, N(0, 1));
  EXPECT_EQ(0.5, b(0));
  EXPECT_EQ(0.0, b(1));
  BundleAdjust::Vector s;
  ASSERT_TRUE(bundle.CholeskyUT_NOSQR_BackSub(N, s, b));
  ASSERT_EQ(2u, s.size());
  EXPECT_EQ(0.5, s(0));
  EXPECT_EQ(0.0, s(1));
  ASSERT_TRUE(bundle.CholeskyUT_NOSQR_Inverse());
  EXPECT_DOUBLE_EQ(0.375, N(0, 0));
  EXPECT_DOUBLE_EQ(-0.25, N(0, 1));
  EXPECT_DOUBLE_EQ(0.5, N(1, 1));

  // The same through the solve, which leaves the solution in the image solution.
  set(4.0, 2.0, 3.0, 2.0, 1.0);
  ASSERT_TRUE(bundle.solveSystem_SPECIALK());
  EXPECT_EQ(0.5, bundle.ImageSolution()(0));
  EXPECT_EQ(0.0, bundle.ImageSolution()(1));

  // A zero row fails at its pivot; a negative pivot above the threshold is accepted.
  set(4.0, 0.0, 0.0, 1.0, 1.0);
  EXPECT_FALSE(bundle.CholeskyUT_NOSQR());
  EXPECT_FALSE(bundle.solveSystem_SPECIALK());
  set(-4.0, 2.0, 3.0, 1.0, 1.0);
  EXPECT_TRUE(bundle.CholeskyUT_NOSQR());
  EXPECT_EQ(-4.0, N(0, 0));
  EXPECT_EQ(4.0, N(1, 1));

  // An empty system factors and solves to an empty solution.
  N.resize(0, false);
  b.resize(0, false);
  EXPECT_TRUE(bundle.CholeskyUT_NOSQR());
  BundleAdjust::Vector empty;
  EXPECT_TRUE(bundle.CholeskyUT_NOSQR_BackSub(N, empty, b));
  EXPECT_EQ(0u, empty.size());
}

// Observation mode on both paths: the two CCD images of a sweep share one
// block of parameters, both get each correction on their own polynomials,
// the block's summed corrections count it once, and the paths agree.
TEST_F(Solve, ObservationModeAgreesOnBothPaths) {
  const BundleNetworkConfiguration config = BundleNetwork::configuration("SweepsOfTwoImages");
  BundleNetwork &sparseNet = make(config);
  BundleNetwork &denseNet = make(config);
  std::unique_ptr<BundleAdjust> sparse = adjust(sparseNet, BundleAdjust::CHOLMOD);
  std::unique_ptr<BundleAdjust> dense = adjust(denseNet, BundleAdjust::SPECIALK);
  std::vector<double> before[3];
  //CAP
  for (BundleAdjust *b : {sparse.get(), dense.get()}) {
    b->SetObservationMode(true);
    // The sweeps' pointing alone: the a priori positions give the datum.
    b->SetSolveCmatrix(BundleAdjust::CmatrixAngles);
    b->SetSolveSpacecraftPosition(BundleAdjust::PositionNone);
    // A point that only one sweep sees is seen along one ray at one time:
    // its radius is not determined, so radii are held.
    b->SetSolveRadii(false);
  }
  const int sparseIterations = iterate(*sparse, 10);
  const int denseIterations = iterate(*dense, 10, [&] {
    denseNet.network().Camera(0)->instrumentRotation()->GetPolynomial(before[0], before[1],
                                                                      before[2]);
  });
  //GET
  EXPECT_EQ(sparseIterations, denseIterations);
  const int n = sparse->NumberImagePartials();
  ASSERT_EQ(2 * n, sparse->Rank());
  ASSERT_EQ(sparse->Rank(), dense->Rank());
  EXPECT_LT(relative(sparse->Sigma0(), dense->Sigma0()), 1e-9);
  EXPECT_LT(sparse->Sigma0(), 1.0);
  expectSameCorrections(*sparse, *dense);
  // The summed corrections of the first block are its images' polynomial
  // change, counted once although two images took it.
  std::vector<double> after[3];
  denseNet.network().Camera(0)->instrumentRotation()->GetPolynomial(after[0], after[1], after[2]);
  for (int a = 0; a < 3; a++) {
    EXPECT_NE(before[a][0], after[a][0]);
    EXPECT_NEAR(after[a][0] - before[a][0], dense->ImageCorrections()(size_t(a)), 1e-15) << a;
  }
  // Both CCDs of each sweep carry the same polynomials after the solve.
  for (BundleNetwork *net : {&sparseNet, &denseNet}) {
    for (int i = 0; i + 1 < net->images().size(); i += 2) {
      std::vector<double> first[3], second[3];
      net->network().Camera(i)->instrumentRotation()->GetPolynomial(first[0], first[1],
                                                                     first[2]);
      net->network().Camera(i + 1)->instrumentRotation()->GetPolynomial(second[0], second[1],
                                                                         second[2]);
      for (int a = 0; a < 3; a++) EXPECT_EQ(first[a], second[a]) << i;
    }
  }
}
