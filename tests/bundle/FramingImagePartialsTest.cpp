/*
 * Runs each numerical step twice on generated networks, once through the adjustment's own code and
 * once through a plain reference written here, and compares the resulting doubles byte for byte.
 * Whole solves go through the SharedImageTerms fixture: solve() rebuilds the network from its
 * configuration, optionally puts ReferenceGroundMap on its framing cameras, and gathers an Outcome
 * for expectSame(). The block tests instead call single steps on an adjustment whose solve has
 * only been begun, with operands from awkward(). Those steps add into their arguments or into the
 * normal blocks held by the adjustment, so the reference copies its starting values before the
 * step under test is called. The last test feeds one stream of values to two residual
 * distributions and compares their nodes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>

#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/operation.hpp>

#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "Camera.h"
#include "CameraDistortionMap.h"
#include "CameraFocalPlaneMap.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "CurrentFolder.h"
#include "FramingImagePartials.h"
#include "GeneratedNetworks.h"
#include "IException.h"
#include "NaifToolkit.h"
#include "SparseBlockColumnMatrix.h"
#include "SparseBlockRowMatrix.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "StatCumProbDistDynCalc.h"
#include "SurfacePoint.h"
#include "Target.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;
namespace ublas = boost::numeric::ublas;

// The measure partials of framing images taken through terms shared by each
// image's measures, the in-place normal blocks, the once-projected residuals
// and the node updates of the residual distribution, each against the plain
// computation they replace (kept here as the reference), to the bit.

namespace {
  /**
   * The ground map's projection and partials as every measure used to ask
   * them: each call takes the matrices, positions and rotation derivatives
   * afresh. Installed on a framing camera it also makes the adjustment take
   * that camera through its ground map rather than the shared terms.
   */
  class ReferenceGroundMap : public CameraGroundMap {
    public:
      explicit ReferenceGroundMap(Camera *camera) : CameraGroundMap(camera) {}

      // Besides the projection, this leaves the look vector in p_lookJ, which the orientation
      // partials and derivative() read. GetXY must therefore succeed for a point before partials
      // are asked for it. A false return comes before p_lookJ is set, so it still holds the vector
      // of an earlier point.
      bool GetXY(const SurfacePoint &point, double *cudx, double *cudy) override {
        if (p_camera->target()->isSky()) return false;
        const std::vector<double> pB = {point.GetX().kilometers(), point.GetY().kilometers(),
                                        point.GetZ().kilometers()};
        const std::vector<double> sB = p_camera->bodyRotation()->ReferenceVector(
            p_camera->instrumentPosition()->Coordinate());
        // The look vector runs from the spacecraft to the surface point, in body-fixed
        // coordinates. Its direction fixes the signs in the partials below: positive for the
        // point, negative for the spacecraft.
        std::vector<double> lookB = {pB[0] - sB[0], pB[1] - sB[1], pB[2] - sB[2]};
        double toSpacecraft[3];
        double unitToSpacecraft[3];
        double magnitude = 0.0;
        vminus_c(lookB.data(), toSpacecraft);
        unorm_c(toSpacecraft, unitToSpacecraft, &magnitude);
        double radial[3];
        unorm_c(pB.data(), radial, &magnitude);
        // Cosine of the angle at the surface point between its radial direction and the direction
        // to the spacecraft. A cosine of 0.5 gives 60 degrees and the point is seen; -0.5 gives
        // 120 degrees and it is taken as beyond the limb.
        const double cosine = vdot_c(radial, unitToSpacecraft);
        // Two unit vectors that are almost parallel can give a cosine a rounding error above 1,
        // where acos has no value. Such a point lies right below the spacecraft, so it skips the
        // angle test and counts as visible.
        if (!(cosine > 1.0)) {
          if (cosine < -1.0 || std::fabs(std::acos(cosine) * 180.0 / M_PI) > 90.0) return false;
        }
        p_lookJ = p_camera->bodyRotation()->J2000Vector(lookB);
        const std::vector<double> lookC = p_camera->instrumentRotation()->ReferenceVector(p_lookJ);
        // The ratio is formed once and then multiplied into both components. Writing focal() *
        // lookC[0] / lookC[2] instead would round differently and could break a comparison made to
        // the last bit.
        const double scale = focal() / lookC[2];
        *cudx = lookC[0] * scale;
        *cudy = lookC[1] * scale;
        return true;
      }

      bool GetdXYdPosition(SpicePosition::PartialType varType, int coefIndex, double *cudx,
                           double *cudy) override {
        std::vector<double> dlookJ =
            p_camera->instrumentPosition()->CoordinatePartial(varType, coefIndex);
        // The look vector is point minus spacecraft, so moving the spacecraft changes it by the
        // opposite of the position partial.
        for (double &component : dlookJ) component = -component;
        derivative(p_camera->instrumentRotation()->ReferenceVector(dlookJ), cudx, cudy);
        return true;
      }

      bool GetdXYdOrientation(SpiceRotation::PartialType varType, int coefIndex, double *cudx,
                              double *cudy) override {
        // The look vector in J2000 does not depend on the camera's pointing, so only the rotation
        // is differentiated here, applied to the p_lookJ that GetXY left.
        derivative(p_camera->instrumentRotation()->ToReferencePartial(p_lookJ, varType, coefIndex),
                   cudx, cudy);
        return true;
      }

      bool GetdXYdPoint(std::vector<double> d_pB, double *cudx, double *cudy) override {
        // The point enters the look vector with a plus sign, so its partial is only rotated, from
        // body-fixed to J2000 and then to the camera, without the sign change of the position
        // partials.
        const std::vector<double> dlookJ = p_camera->bodyRotation()->J2000Vector(d_pB);
        derivative(p_camera->instrumentRotation()->ReferenceVector(dlookJ), cudx, cudy);
        return true;
      }

    private:
      double focal() const {
        return p_camera->FocalLength() * p_camera->DistortionMap()->ZDirection();
      }

      void derivative(const std::vector<double> &dlookC, double *cudx, double *cudy) {
        // The image coordinates are the focal length times x/z and y/z of the camera look vector,
        // so their partials need the vector itself as well as its derivative. It is rotated again
        // on each call rather than kept, which is the repeated work this reference stands for.
        const std::vector<double> lookC = p_camera->instrumentRotation()->ReferenceVector(p_lookJ);
        *cudx = focal() * DQuotient(lookC, dlookC, 0);
        *cudy = focal() * DQuotient(lookC, dlookC, 1);
      }
  };

  //! Every framing camera of the network given the reference ground map.
  int installReferenceGroundMaps(ControlNet &cnet, int images) {
    int installed = 0;
    for (int i = 0; i < images; i++) {
      Camera *camera = cnet.Camera(i);
      // Cameras that the shared terms do not serve are left as they are and not counted, so a
      // network of line-scan images can give 0.
      if (FramingImagePartials::serves(*camera)) {
        // The pointer is not kept here. The map reaches the camera through the base constructor,
        // and the first test checks the effect by seeing serves() turn false.
        new ReferenceGroundMap(camera);
        installed++;
      }
    }
    return installed;
  }

  //! What a solve gives: its figures, the points where it leaves them and every measure's residuals.
  struct Outcome {
    // Iterations and sigma0 are read whether or not the solve threw, so two failing solves must
    // also agree on how far they got.
    int iterations = 0;
    double sigma0 = 0.0;
    std::vector<double> imageCorrections;
    std::vector<double> pointCorrections;
    std::vector<double> points;
    std::vector<double> residuals;
    QString error;
  };

  // Comparing bytes is stricter than ==, since 0.0 and -0.0 differ here, while two NaNs with the
  // same bits are equal. The empty case is split off because data() of an empty vector may be
  // null, which memcmp does not accept.
  bool sameBits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
  }

  // Two solves that fail alike also pass, as their messages are compared like any other figure. A
  // caller that needs success has to check the error itself.
  void expectSame(const Outcome &plain, const Outcome &shared) {
    EXPECT_EQ(plain.error, shared.error);
    EXPECT_EQ(plain.iterations, shared.iterations);
    EXPECT_EQ(std::memcmp(&plain.sigma0, &shared.sigma0, sizeof(double)), 0)
        << plain.sigma0 << " " << shared.sigma0;
    EXPECT_TRUE(sameBits(plain.imageCorrections, shared.imageCorrections));
    EXPECT_TRUE(sameBits(plain.pointCorrections, shared.pointCorrections));
    EXPECT_TRUE(sameBits(plain.points, shared.points));
    EXPECT_TRUE(sameBits(plain.residuals, shared.residuals));
  }

  class SharedImageTerms : public ::testing::Test {
    protected:
      std::unique_ptr<BundleAdjust> adjust(BundleNetwork &net, const QString &method) {
        auto bundle =
            std::make_unique<BundleAdjust>(net.network(), net.images(), net.held(), false);
        bundle->SetSolutionMethod(method);
        // Any method other than "SPARSE" gets the SPECIALK decomposition, so the method string
        // alone settles both choices.
        bundle->SetDecompositionMethod(method == "SPARSE" ? BundleAdjust::CHOLMOD
                                                          : BundleAdjust::SPECIALK);
        bundle->SetSolveRadii(true);
        bundle->SetGlobalLatitudeAprioriSigma(-1.0);
        bundle->SetGlobalLongitudeAprioriSigma(-1.0);
        bundle->SetGlobalRadiusAprioriSigma(-1.0);
        bundle->SetSolveCmatrix(BundleAdjust::CmatrixSolveType(net.config().cmatrixSolveType));
        bundle->SetSolveSpacecraftPosition(
            BundleAdjust::SpacecraftPositionSolveType(net.config().positionSolveType));
        // The position sigma is set only when positions are solved for; with a solve type of 0 the
        // adjustment keeps its own setting.
        if (net.config().positionSolveType != 0) bundle->SetSpacecraftPositionSigma(0, 1000.0);
        // This block must follow the general settings, because it replaces the radius sigma of
        // -1.0 set above with 1000.0 for line-scan networks.
        if (net.config().instrument == BundleNetworkConfiguration::LineScan) {
          bundle->SetObservationMode(true);
          bundle->SetSpacecraftPositionSigma(1, 10.0);
          bundle->SetCameraPointingSigma(0, 1.0);
          bundle->SetCameraPointingSigma(1, 0.01);
          bundle->SetGlobalRadiusAprioriSigma(1000.0);
        }
        if (net.config().blunderPixels > 0.0) bundle->SetOutlierRejection(true);
        bundle->SetStandardOutput(false);
        bundle->SetCsvOutput(false);
        bundle->SetResidualOutput(false);
        bundle->SetConvergenceThreshold(1e-8);
        return bundle;
      }

      //! A sparse adjustment of the network with its solve begun, for the terms of one step.
      std::unique_ptr<BundleAdjust> begunSparse(
          BundleNetwork &net, BundleAdjust::SpacecraftPositionSolveType position,
          std::optional<BundleAdjust::CmatrixSolveType> cmatrix = std::nullopt) {
        auto bundle =
            std::make_unique<BundleAdjust>(net.network(), net.images(), net.held(), false);
        bundle->SetDecompositionMethod(BundleAdjust::CHOLMOD);
        bundle->SetSolutionMethod("SPARSE");
        // Without a value the adjustment keeps its own default pointing solve, and the number of
        // parameters per image follows from that. Callers therefore ask NumberImagePartials()
        // rather than assume a size.
        if (cmatrix) bundle->SetSolveCmatrix(*cmatrix);
        bundle->SetSolveSpacecraftPosition(position);
        bundle->SetStandardOutput(false);
        ::testing::internal::CaptureStdout();
        // beginSolve() is enough for the tests that call single steps: they then ask the
        // adjustment for its block size, its rank and its sparse normals. No iteration is run, so
        // the values in the blocks come from the tests.
        bundle->beginSolve();
        ::testing::internal::GetCapturedStdout();
        return bundle;
      }

      Outcome solve(const BundleNetworkConfiguration &config, const QString &method,
                    bool reference) {
        // A solve moves the points and cameras of its network, so each run starts from one
        // generated anew from the same configuration. The reference returned by make() is not used
        // past the next clear().
        m_generated.clear();
        BundleNetwork &net = m_generated.make(config);
        std::unique_ptr<BundleAdjust> bundle = adjust(net, method);
        if (reference) {
          // The maps have to be in place before SolveCholesky(), as the choice between shared
          // terms and ground map depends on what serves() says of the camera.
          installReferenceGroundMaps(net.network(), net.images().size());
        }
        Outcome outcome;
        {
          // The inner scope ends the stay in the report folder, and the capture of standard
          // output, before any results are read.
          CurrentFolder here(m_reports.path());
          ::testing::internal::CaptureStdout();
          try {
            bundle->SolveCholesky();
          }
          catch (const IException &e) {
            // The error is kept as a result instead of failing the test at once, since some
            // configurations are expected to be refused and only need to be refused alike.
            outcome.error = e.what();
          }
          ::testing::internal::GetCapturedStdout();
        }
        outcome.iterations = bundle->Iteration();
        outcome.sigma0 = bundle->Sigma0();
        const BundleAdjust::Vector &images = bundle->ImageCorrections();
        outcome.imageCorrections.assign(images.begin(), images.end());
        for (const auto &point : bundle->PointCorrections()) {
          outcome.pointCorrections.insert(outcome.pointCorrections.end(), point.begin(),
                                          point.end());
        }
        ControlNet &cnet = net.network();
        for (int p = 0; p < cnet.GetNumPoints(); p++) {
          const ControlPoint *point = cnet.GetPoint(p);
          const SurfacePoint adjusted = point->GetAdjustedSurfacePoint();
          // Points without a valid adjusted position add nothing. If a point were valid in only
          // one of the two solves, the lists would differ in length by three and sameBits() would
          // report it.
          if (adjusted.Valid()) {
            outcome.points.push_back(adjusted.GetX().meters());
            outcome.points.push_back(adjusted.GetY().meters());
            outcome.points.push_back(adjusted.GetZ().meters());
          }
          // Four figures are taken for every measure, ignored ones included, so a measure keeps
          // its place in the list. The computed focal plane coordinates sit beside the residuals
          // to show whether a difference began in the projection.
          for (int m = 0; m < point->GetNumMeasures(); m++) {
            const ControlMeasure *measure = point->GetMeasure(m);
            outcome.residuals.push_back(measure->GetSampleResidual());
            outcome.residuals.push_back(measure->GetLineResidual());
            outcome.residuals.push_back(measure->GetFocalPlaneComputedX());
            outcome.residuals.push_back(measure->GetFocalPlaneComputedY());
          }
        }
        return outcome;
      }

      void expectTheSameSolves(const BundleNetworkConfiguration &config) {
        for (const QString method : {"SPARSE", "SPECIALK"}) {
          SCOPED_TRACE((config.name + " " + method).toStdString());
          const Outcome plain = solve(config, method, true);
          const Outcome shared = solve(config, method, false);
          expectSame(plain, shared);
          // Framing networks without a point behind the limb must really solve; otherwise two
          // equal failures would pass without a partial being compared. For the rest it is enough
          // that both runs end the same way.
          if (config.instrument == BundleNetworkConfiguration::Framing && !config.farSidePoint) {
            EXPECT_TRUE(plain.error.isEmpty()) << plain.error.toStdString();
            EXPECT_GE(plain.iterations, 1);
          }
        }
      }

      GeneratedNetworks m_generated;
      TemporaryFolder m_reports;
  };
}

// The reference ground map is taken by the adjustment as any other camera's
// (every call through the ground map), so the two solves differ only in how
// the framing images' partials are found.
TEST_F(SharedImageTerms, FramingCamerasWithTheirOwnGroundMapTakeTheGroundMapPath) {
  BundleNetwork &net = m_generated.make(BundleNetwork::configuration("NoiseFree"));
  std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
  ASSERT_TRUE(FramingImagePartials::serves(*net.network().Camera(0)));
  // Equal counts show that every image of this network is a framing image and was switched over,
  // so no camera is left on the shared terms in the reference run.
  EXPECT_EQ(installReferenceGroundMaps(net.network(), net.images().size()), net.images().size());
  EXPECT_FALSE(FramingImagePartials::serves(*net.network().Camera(0)));
}

TEST_F(SharedImageTerms, TheTestsNetworksSolveToTheBitOfTheGroundMapPartials) {
  for (const BundleNetworkConfiguration &config : BundleNetwork::configurations()) {
    // An image of one measure is refused by both before any partial.
    if (config.name == "SingleMeasureImage") continue;
    expectTheSameSolves(config);
  }
}

// Random grids: spacings that give 2 to 9 measures a point, noise, pointing
// and position errors, position solved or not, and a point behind the limb.
TEST_F(SharedImageTerms, RandomNetworksSolveToTheBitOfTheGroundMapPartials) {
  // The fixed seed makes the trials repeatable with a given standard library. All trials draw from
  // this one generator, so adding or moving a draw changes every configuration after it.
  std::mt19937 random(86);
  for (int trial = 0; trial < 5; trial++) {
    BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
    config.name = "Random" + QString::number(trial);
    config.rows = std::uniform_int_distribution<int>(2, 3)(random);
    config.columns = std::uniform_int_distribution<int>(2, 4)(random);
    config.pointSpacing = std::uniform_real_distribution<double>(0.22, 0.35)(random);
    config.columnStep = std::uniform_real_distribution<double>(0.45, 1.0)(random);
    config.rowStep = std::uniform_real_distribution<double>(0.45, 1.0)(random);
    config.measureNoise = std::uniform_real_distribution<double>(0.0, 0.5)(random);
    config.pointingError = std::uniform_real_distribution<double>(0.0, 2e-3)(random);
    // Trials 0, 2 and 4 hold the positions fixed and trials 1 and 3 solve for them. The position
    // error follows on the next line, 0.5 where positions are solved and 0.0 where nothing could
    // correct it.
    config.positionSolveType = trial % 2;
    config.positionError = config.positionSolveType ? 0.5 : 0.0;
    // Only the last trial has the far-side point, so trials 0 to 3 still have to solve without
    // error in expectTheSameSolves().
    config.farSidePoint = trial == 4;
    config.seed = unsigned(random());
    expectTheSameSolves(config);
  }
}

namespace {
  //! Residuals as every measure of a point used to find them: the millimetre step again each time.
  std::vector<double> referenceResiduals(ControlPoint &point) {
    std::vector<double> residuals;
    for (int m = 0; m < point.GetNumMeasures(); m++) {
      ControlMeasure *measure = point.GetMeasure(m);
      if (measure->IsIgnored()) continue;
      // One call already serves the whole point. Repeating it for each measure is the older way of
      // working that the single call must match.
      point.ComputeResiduals_Millimeters();
      CameraFocalPlaneMap *focalPlane = measure->Camera()->FocalPlaneMap();
      focalPlane->SetFocalPlane(measure->GetFocalPlaneComputedX(),
                                measure->GetFocalPlaneComputedY());
      // The focal plane map holds one position at a time, so the computed sample and line are
      // copied out before the measured position replaces them.
      const double sample = focalPlane->DetectorSample();
      const double line = focalPlane->DetectorLine();
      focalPlane->SetFocalPlane(measure->GetFocalPlaneMeasuredX(),
                                measure->GetFocalPlaneMeasuredY());
      // Measured minus computed, sample first and then line. residualsOf() lists its values in the
      // same order and skips the same ignored measures, so the two lists match index by index.
      residuals.push_back(focalPlane->DetectorSample() - sample);
      residuals.push_back(focalPlane->DetectorLine() - line);
    }
    return residuals;
  }

  std::vector<double> residualsOf(const ControlPoint &point) {
    std::vector<double> residuals;
    for (int m = 0; m < point.GetNumMeasures(); m++) {
      const ControlMeasure *measure = point.GetMeasure(m);
      if (measure->IsIgnored()) continue;
      residuals.push_back(measure->GetSampleResidual());
      residuals.push_back(measure->GetLineResidual());
    }
    return residuals;
  }
}

// Framing points (one to nine measures, one ignored) and sweeps of line-scan
// images, with the adjusted points moved off their measures.
TEST_F(SharedImageTerms, PointResidualsAreThoseOfTheMillimetreStepForEveryMeasure) {
  BundleNetworkConfiguration overlapping = BundleNetwork::configuration("Noisy");
  overlapping.columnStep = 0.5;
  overlapping.rowStep = 0.5;
  for (const BundleNetworkConfiguration &config :
       {overlapping, BundleNetwork::configuration("SweepsOfTwoImages")}) {
    SCOPED_TRACE(config.name.toStdString());
    m_generated.clear();
    BundleNetwork &net = m_generated.make(config);
    std::unique_ptr<BundleAdjust> bundle = adjust(net, "SPARSE");
    ::testing::internal::CaptureStdout();
    bundle->beginSolve();
    ::testing::internal::GetCapturedStdout();
    ControlNet &cnet = net.network();
    ASSERT_GT(cnet.GetNumPoints(), 3);
    // An ignored measure in the middle of the data shows that skipping it does not shift the
    // residuals of the others. Point 1 exists because the assertion above asks for more than three
    // points.
    cnet.GetPoint(1)->GetMeasure(0)->SetIgnored(true);
    int compared = 0;
    for (int p = 0; p < cnet.GetNumPoints(); p++) {
      ControlPoint *point = cnet.GetPoint(p);
      SurfacePoint moved = point->GetAdjustedSurfacePoint();
      if (!moved.Valid()) continue;
      // The shift grows with the index: point 0 stays where it is, point 1 moves 37 m along X and
      // point 3 moves 111 m. Residuals carried over from another point or from before the move
      // would therefore show.
      moved.SetRectangular(Displacement(moved.GetX().meters() + 37.0 * p, Displacement::Meters),
                           moved.GetY(), moved.GetZ());
      point->SetAdjustedSurfacePoint(moved);
      point->ComputeResiduals();
      // The residuals are copied out before referenceResiduals() runs, since that works on the
      // same point and repeats its millimetre step.
      const std::vector<double> once = residualsOf(*point);
      EXPECT_TRUE(sameBits(referenceResiduals(*point), once)) << point->GetId().toStdString();
      compared++;
    }
    // Points without a valid position are skipped above, so this count keeps the test from passing
    // with hardly anything compared.
    EXPECT_GT(compared, 3);
  }
}

namespace {
  //! Values with zeros of both signs, magnitudes far apart and near-cancelling pairs.
  double awkward(std::mt19937 &random) {
    // Kinds 0 to 4 each come up once in ten draws and the ordinary range takes the other half. The
    // special values bring out changes in the order of operations: adding 1e9 and 1e-12 loses the
    // small term, and values within 1e-15 of 1 nearly cancel when subtracted.
    const int kind = std::uniform_int_distribution<int>(0, 9)(random);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    switch (kind) {
      case 0: return 0.0;
      // Negative zero tells whether a sum was started from zero or from its first term: 0.0 + -0.0
      // is 0.0, while -0.0 + -0.0 stays -0.0.
      case 1: return -0.0;
      case 2: return unit(random) * 1e-12;
      case 3: return unit(random) * 1e9;
      case 4: return 1.0 + unit(random) * 1e-15;
      default: return unit(random) * 100.0;
    }
  }

  void fill(ublas::matrix<double> &m, std::mt19937 &random) {
    for (size_t i = 0; i < m.size1(); i++) {
      for (size_t j = 0; j < m.size2(); j++) m(i, j) = awkward(random);
    }
  }

  bool sameBits(const ublas::matrix<double> &a, const ublas::matrix<double> &b) {
    // Sizes are checked first, as the loop reads b with the indices of a.
    if (a.size1() != b.size1() || a.size2() != b.size2()) return false;
    for (size_t i = 0; i < a.size1(); i++) {
      for (size_t j = 0; j < a.size2(); j++) {
        const double x = a(i, j), y = b(i, j);
        if (std::memcmp(&x, &y, sizeof(double)) != 0) return false;
      }
    }
    return true;
  }
}

// One measure's products summed into the blocks in place, against the matrix
// products of the measure's rows added afterwards, from blocks that already
// hold sums (and from none), for image blocks of 3 to 12 parameters.
TEST_F(SharedImageTerms, MeasureProductsAddToTheBlocksAsTheMatrixProductsDo) {
  std::mt19937 random(12);
  BundleNetwork &net = m_generated.make(BundleNetwork::configuration("NoiseFree"));
  const std::pair<BundleAdjust::CmatrixSolveType, BundleAdjust::SpacecraftPositionSolveType>
      solves[] = {{BundleAdjust::CmatrixAngles, BundleAdjust::PositionNone},
                  {BundleAdjust::CmatrixNone, BundleAdjust::PositionOnly},
                  {BundleAdjust::CmatrixAngles, BundleAdjust::PositionOnly},
                  {BundleAdjust::CmatrixAnglesVelocities, BundleAdjust::PositionVelocities}};
  for (const auto &solve : solves) {
    std::unique_ptr<BundleAdjust> begun = begunSparse(net, solve.second, solve.first);
    BundleAdjust &bundle = *begun;
    const int n = bundle.NumberImagePartials();
    SCOPED_TRACE(n);
    for (int trial = 0; trial < 40; trial++) {
      // Only three diagonal blocks are used in turn, so from the fourth trial on a measure is
      // added to a block that already holds earlier sums. Trial 3, for example, comes back to
      // block 0.
      const int block = trial % 3;
      BundleAdjust::DenseMatrix image(2, size_t(n)), point(2, 3);
      BundleAdjust::Vector rhs(2);
      fill(image, random);
      fill(point, random);
      rhs(0) = awkward(random);
      rhs(1) = awkward(random);

      BundleAdjust::SymmetricMatrix N22(3), referenceN22(3);
      for (size_t i = 0; i < 3; i++) {
        // A symmetric matrix stores one triangle, so only elements with j >= i are drawn. Odd
        // trials begin with sums already present and even trials with zeros.
        for (size_t j = i; j < 3; j++) N22(i, j) = trial % 2 ? awkward(random) : 0.0;
      }
      referenceN22 = N22;
      BundleAdjust::Vector n2(3), referenceN2(3);
      for (size_t i = 0; i < 3; i++) n2(i) = awkward(random);
      referenceN2 = n2;
      SparseBlockColumnMatrix N12;
      BundleAdjust::SparseVector imageRhs(size_t(bundle.Rank()));
      BundleAdjust::SparseVector referenceRhs(size_t(bundle.Rank()));
      const SparseBlockMatrix::Block *existing =
          const_cast<SparseBlockMatrix &>(bundle.SparseNormals()).getBlock(block, block);
      // This is a copy, taken before the call below adds to the same block in place. A block that
      // does not exist yet counts as zeros.
      ublas::matrix<double> referenceDiagonal =
          existing ? *existing : ublas::zero_matrix<double>(size_t(n), size_t(n));
      ublas::matrix<double> referenceN12 = ublas::zero_matrix<double>(size_t(n), 3);
      // Every fourth trial begins with an image-point block already filled; in the others the call
      // has to create the block itself.
      if (trial % 4 == 3) {
        N12.insertMatrixBlock(block, n, 3);
        fill(*N12[block], random);
        referenceN12 = *N12[block];
      }

      bundle.formNormals1_CHOLMOD(N22, N12, imageRhs, n2, image, point, rhs, block);

      // Storing the product as an upper symmetric matrix matters: N11(2, 0) reads the element
      // computed for (0, 2). The loop below thus adds one rounded value to both halves of the
      // diagonal block.
      const ublas::symmetric_matrix<double, ublas::upper> N11 =
          ublas::prod(ublas::trans(image), image);
      for (int r = 0; r < n; r++) {
        for (int c = 0; c < n; c++) referenceDiagonal(size_t(r), size_t(c)) += N11(size_t(r), size_t(c));
      }
      referenceN12 += ublas::prod(ublas::trans(image), point);
      const BundleAdjust::Vector n1 = ublas::prod(ublas::trans(image), rhs);
      // Each image owns n consecutive places in the right-hand side. With n = 6, block 2 fills
      // places 12 to 17.
      for (int k = 0; k < n; k++) referenceRhs(size_t(block * n + k)) += n1(size_t(k));
      referenceN22 += ublas::prod(ublas::trans(point), point);
      referenceN2 += ublas::prod(ublas::trans(point), rhs);

      EXPECT_TRUE(sameBits(*const_cast<SparseBlockMatrix &>(bundle.SparseNormals())
                                .getBlock(block, block),
                           referenceDiagonal));
      EXPECT_TRUE(sameBits(*N12[block], referenceN12));
      EXPECT_TRUE(sameBits(ublas::matrix<double>(N22), ublas::matrix<double>(referenceN22)));
      // The whole vector is compared, not just the block's own places, so a value written to
      // another image's part is caught.
      for (size_t k = 0; k < size_t(bundle.Rank()); k++) {
        const double a = imageRhs(k), b = referenceRhs(k);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(double)), 0) << k;
      }
      for (size_t k = 0; k < 3; k++) {
        const double a = n2(k), b = referenceN2(k);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(double)), 0) << k;
      }
      N12.wipe();
    }
  }
}

// A point's image-point blocks times its Q blocks subtracted from the
// reduced normal blocks in place, against the matrix product subtracted.
TEST_F(SharedImageTerms, PointEliminationSubtractsAsTheMatrixProductDoes) {
  std::mt19937 random(21);
  BundleNetwork &net = m_generated.make(BundleNetwork::configuration("PointingAndPosition"));
  std::unique_ptr<BundleAdjust> begun = begunSparse(net, BundleAdjust::PositionOnly);
  BundleAdjust &bundle = *begun;
  const int n = bundle.NumberImagePartials();
  SparseBlockMatrix &normals = const_cast<SparseBlockMatrix &>(bundle.SparseNormals());
  const int blocks = normals.size();
  ASSERT_GE(blocks, 4);
  for (int trial = 0; trial < 30; trial++) {
    SparseBlockColumnMatrix N12;
    SparseBlockRowMatrix Q;
    for (int b = 0; b < blocks; b++) {
      // About one image in three is left out, so the point is seen by a varying set of images. An
      // image that is kept gets both its N12 and its Q block under the same key.
      if (std::uniform_int_distribution<int>(0, 2)(random) == 0) continue;
      N12.insertMatrixBlock(b, n, 3);
      fill(*N12[b], random);
      Q.insertMatrixBlock(b, 3, n);
      fill(*Q[b], random);
    }
    // The reference works on copies of the blocks as they stand (made when absent).
    std::map<std::pair<int, int>, ublas::matrix<double>> reference;
    for (auto row = N12.begin(); row != N12.end(); ++row) {
      for (auto column = Q.begin(); column != Q.end(); ++column) {
        // The normal matrix is symmetric and only pairs with column >= row are handled. For images
        // 0 and 2 that gives the blocks (0, 0), (2, 0) and (2, 2), written as column then row; row
        // 2 with column 0 is skipped.
        if (column.key() < row.key()) continue;
        const SparseBlockMatrix::Block *block = normals.getBlock(column.key(), row.key());
        ublas::matrix<double> copy =
            block ? *block : ublas::zero_matrix<double>(size_t(n), size_t(n));
        ublas::noalias(copy) -= ublas::prod(*row.value(), *column.value());
        // All expected blocks are worked out before the adjustment is called, because that call
        // changes the normals in place. They also stay changed, so later trials subtract from the
        // results of earlier ones.
        reference[{column.key(), row.key()}] = copy;
      }
    }
    bundle.AmultAdd_CNZRows_CHOLMOD(-1.0, N12, Q);
    for (const auto &entry : reference) {
      EXPECT_TRUE(sameBits(*normals.getBlock(entry.first.first, entry.first.second),
                           entry.second))
          << entry.first.first << " " << entry.first.second;
    }
    N12.wipe();
    Q.wipe();
  }
}

// A point's Q = N22 N12' written into its blocks, its share of the reduced
// right-hand side and its back-substitution, against the matrix products.
TEST_F(SharedImageTerms, PointTermsAreTheMatrixProducts) {
  std::mt19937 random(34);
  BundleNetwork &net = m_generated.make(BundleNetwork::configuration("PointingAndPosition"));
  std::unique_ptr<BundleAdjust> begun = begunSparse(net, BundleAdjust::PositionOnly);
  BundleAdjust &bundle = *begun;
  const int n = bundle.NumberImagePartials();
  const int blocks = bundle.SparseNormals().size();
  for (int trial = 0; trial < 30; trial++) {
    BundleAdjust::SymmetricMatrix N22(3);
    for (size_t i = 0; i < 3; i++) {
      for (size_t j = i; j < 3; j++) N22(i, j) = awkward(random);
    }
    SparseBlockColumnMatrix N12;
    SparseBlockRowMatrix Q;
    for (int b = 0; b < blocks; b++) {
      // Each image is present with even odds, which leaves gaps between the block keys. The
      // routines then have to place values by key and not by a running count.
      if (std::uniform_int_distribution<int>(0, 1)(random) == 0) continue;
      N12.insertMatrixBlock(b, n, 3);
      fill(*N12[b], random);
      // A block left from an earlier iteration is overwritten.
      if (trial % 2) {
        Q.insertMatrixBlock(b, 3, n);
        fill(*Q[b], random);
      }
    }
    bundle.product_ATransB(N22, N12, Q);
    // Walking N12 rather than Q requires a Q block for every image that sees the point, including
    // those for which none was inserted beforehand.
    for (auto it = N12.begin(); it != N12.end(); ++it) {
      const ublas::matrix<double> expected = ublas::prod(N22, ublas::trans(*it.value()));
      EXPECT_TRUE(sameBits(*Q[it.key()], expected)) << it.key();
    }

    BundleAdjust::Vector n2(3), nj(size_t(bundle.Rank())), x(size_t(bundle.Rank()));
    for (size_t k = 0; k < 3; k++) n2(k) = awkward(random);
    for (size_t k = 0; k < nj.size(); k++) {
      nj(k) = awkward(random);
      x(k) = awkward(random);
    }
    // The copy is made before the adjustment's call changes nj in place. Parts of nj that belong
    // to images without a Q block stay untouched in the copy, so the full comparison also covers
    // them.
    BundleAdjust::Vector expectedNj = nj;
    for (auto it = Q.begin(); it != Q.end(); ++it) {
      const BundleAdjust::Vector v = ublas::prod(ublas::trans(*it.value()), n2);
      for (int k = 0; k < n; k++) expectedNj(size_t(it.key() * n + k)) += -1.0 * v(size_t(k));
    }
    bundle.transA_NZ_multAdd_CHOLMOD(-1.0, Q, n2, nj);
    EXPECT_TRUE(sameBits(std::vector<double>(nj.begin(), nj.end()),
                         std::vector<double>(expectedNj.begin(), expectedNj.end())));

    BundleAdjust::PointVector v, expectedV;
    // Both vectors take the same single draw; two separate draws would give them different
    // starting values.
    for (size_t k = 0; k < 3; k++) v(k) = expectedV(k) = awkward(random);
    for (auto it = Q.begin(); it != Q.end(); ++it) {
      BundleAdjust::Vector part(static_cast<size_t>(n));
      // Cuts one image's corrections out of the full solution vector: with n = 6, the block with
      // key 2 takes places 12 to 17.
      for (int k = 0; k < n; k++) part(size_t(k)) = x(size_t(it.key() * n + k));
      // The blocks are added one after another in the iterator order of Q. Floating-point sums
      // depend on their order, so the routine under test has to add them in this order too.
      expectedV += -1.0 * ublas::prod(*it.value(), part);
    }
    bundle.product_AV(-1.0, v, Q, x);
    EXPECT_TRUE(sameBits(std::vector<double>(v.begin(), v.end()),
                         std::vector<double>(expectedV.begin(), expectedV.end())));
    N12.wipe();
    Q.wipe();
  }
}

namespace {
  /**
   * The residual distribution's node update as it was written over lists
   * indexed for writing: the reference for the distribution's own.
   */
  class ReferenceDistribution {
    public:
      explicit ReferenceDistribution(int nodes) {
        const double step = 1.0 / (nodes - 1);
        for (int i = 0; i < nodes; i++) {
          // The quantiles are built by repeated addition and not as i * step, since the two can
          // differ in the last bit. Three nodes give 0, 0.5 and 1, with ideal and actual positions
          // 1, 2 and 3.
          m_quantiles.append(i == 0 ? 0.0 : m_quantiles[i - 1] + step);
          m_ideal.append(i + 1);
          m_position.append(i + 1);
        }
        m_cells = nodes - 1;
      }

      void add(double value) {
        // The first m_cells + 1 values become the node heights themselves and are sorted once the
        // last of them has arrived. Only later values take the update below.
        if (m_count < m_cells + 1) {
          m_heights.append(value);
          m_count++;
          if (m_count == m_cells + 1) std::sort(m_heights.begin(), m_heights.end());
          return;
        }
        const int last = m_cells;
        m_count++;
        // The last node stands at the number of values seen and the first stays at 1. Their
        // heights are the largest and smallest value so far.
        m_position[last] = m_count;
        if (value > m_heights[last]) m_heights[last] = value;
        if (m_heights[0] > value) m_heights[0] = value;
        // Interior nodes at or above the value gain one value below them. With heights 1, 2, 3 a
        // value of 1.5 moves the middle position from 2 to 3, while 2.5 leaves it at 2.
        for (int i = 1; i < last; i++) {
          if (value <= m_heights[i]) {
            for (int j = i; j < last; j++) m_position[j]++;
            break;
          }
        }
        for (int i = 1; i <= last; i++) m_ideal[i] += m_quantiles[i];
        for (int i = 1; i < last; i++) {
          // Example with heights 1, 2, 3 followed by 2.5 three times: the middle node's ideal
          // position is 2 + 3 * 0.5 = 3.5 while it still stands at 2. The offset of 1.5 exceeds 1,
          // so it moves up one step; after only two such values it was exactly 1.0 and the node
          // stayed.
          double offset = m_ideal[i] - m_position[i];
          if (!(std::fabs(offset) > 1.0)) continue;
          int step = 0;
          // A node moves only if there is a free place next to it. That keeps the positions
          // strictly increasing, so the differences used as divisors below are never zero.
          if (offset > 0.0 && m_position[i + 1] - m_position[i] > 1) step = 1;
          else if (offset < 0.0 && m_position[i - 1] - m_position[i] < -1) step = -1;
          else continue;
          // These are const references to the live lists, so each node sees the moves already made
          // by the one before it. Reading through them also keeps QList from checking for a
          // detach.
          const QList<int> &pos = m_position;
          const QList<double> &q = m_heights;
          const double s = step;
          // Height on a parabola through the node and its two neighbours, one place further on.
          // For positions 1, 2, 6, heights 1, 2, 3 and a step up this is 2 + 1/5 * (2 * 1/4 + 3 *
          // 1/1) = 2.7. The grouping of the terms fixes the rounding and must not be rearranged.
          const double candidate =
              q[i] + s / double(pos[i + 1] - pos[i - 1]) *
                         ((double(pos[i] - pos[i - 1]) + s) * (q[i + 1] - q[i]) /
                              double(pos[i + 1] - pos[i]) +
                          (double(pos[i + 1] - pos[i]) - s) * (q[i] - q[i - 1]) /
                              double(pos[i] - pos[i - 1]));
          // The parabola is accepted only strictly between the neighbouring heights, as 2.7 is
          // between 1 and 3. Otherwise the node moves along the straight line towards the
          // neighbour in the step's direction. Repeated values that give equal heights take that
          // second way.
          if (m_heights[i - 1] < candidate && candidate < m_heights[i + 1]) {
            m_heights[i] = candidate;
          }
          else {
            m_heights[i] = q[i] + step * (q[i + step] - q[i]) / double(pos[i + step] - pos[i]);
          }
          // The position changes last, because both height formulas need the old one.
          m_position[i] += step;
        }
      }

      //! Whether a distribution's stream form holds this one's counts and nodes to the bit.
      bool sameAs(const StatCumProbDistDynCalc &distribution) const {
        QByteArray bytes;
        {
          // The writing stream ends with this scope before the bytes are read back.
          QDataStream out(&bytes, QIODevice::WriteOnly);
          distribution.write(out);
        }
        QDataStream in(bytes);
        QString id;
        qint32 cells = 0, nodes = 0, count = 0;
        QList<double> quantiles, heights, ideal;
        QList<int> position;
        in >> id >> cells >> nodes >> count >> quantiles >> heights >> ideal >> position;
        // The fields must be read in the order write() puts them out, and a failed read counts as
        // a difference. The id is read only to get past it and is not compared.
        return in.status() == QDataStream::Ok && cells == m_cells && nodes == m_cells + 1 &&
               count == m_count && same(quantiles, m_quantiles) && same(heights, m_heights) &&
               same(ideal, m_ideal) && position == m_position;
      }

    private:
      static bool same(const QList<double> &a, const QList<double> &b) {
        if (a.size() != b.size()) return false;
        for (int i = 0; i < a.size(); i++) {
          const double x = a[i], y = b[i];
          if (std::memcmp(&x, &y, sizeof(double)) != 0) return false;
        }
        return true;
      }

      // Number of intervals between nodes, which is also the index of the last node.
      int m_cells = 0;
      int m_count = 0;
      QList<double> m_quantiles, m_heights, m_ideal;
      QList<int> m_position;
  };
}

// Streams of residual-like values (normal, heavy-tailed, repeated, sorted)
// through distributions of 3 to 101 nodes: the counts, every node's height
// and position, in the distribution's stream form, are the reference's.
TEST_F(SharedImageTerms, ResidualDistributionNodesMoveAsTheListUpdateMovesThem) {
  std::mt19937 random(5);
  for (int nodes : {3, 8, 9, 11, 16, 17, 101}) {
    for (int kind = 0; kind < 4; kind++) {
      SCOPED_TRACE(std::to_string(nodes) + " nodes, stream " + std::to_string(kind));
      StatCumProbDistDynCalc distribution(20);
      // The node count given here must equal that of the reference, since sameAs() also compares
      // the cell and node counts.
      distribution.setQuantiles(unsigned(nodes));
      ReferenceDistribution reference(nodes);
      std::normal_distribution<double> normal(0.0, 1.0);
      std::cauchy_distribution<double> heavy(0.0, 0.3);
      // 5000 values go far beyond the 101 that the largest distribution needs to fill its nodes,
      // so the update is exercised at every size.
      for (int k = 0; k < 5000; k++) {
        // Stream 2 has only seven distinct values, which makes neighbouring heights equal. Stream
        // 3 rises steadily, so after the filling phase each value is a new maximum and interior
        // nodes move only by the correction towards their ideal positions.
        double value = kind == 0 ? normal(random)
                       : kind == 1 ? heavy(random)
                       : kind == 2 ? double(std::uniform_int_distribution<int>(-3, 3)(random))
                                   : k * 1e-3;
        distribution.addObs(value);
        reference.add(value);
      }
      EXPECT_TRUE(reference.sameAs(distribution));
    }
  }
}
