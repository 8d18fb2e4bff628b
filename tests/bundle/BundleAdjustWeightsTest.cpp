/*
 * Checks the numbers a BundleAdjust derives before and around a solve: parameter weights, starting
 * positions of the points and the tiers of maximum-likelihood estimation. The fixture generates a
 * network with make, optionally turns points into constrained ones, and then builds the adjustment
 * over it with adjust. Sigmas set through the setters become weights in SetSpaceCraftWeights, are
 * laid out per image by ComputeImageParameterWeights or over all basis columns by
 * SetParameterWeights, and these layouts rely on the counts from ComputeNumberPartials. The
 * triangulation tests compare the placed points with the truth the network was generated from.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <QList>
#include <QString>

#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MaximumLikelihoodWFunctions.h"
#include "QtPrinting.h"
#include "SerialNumberList.h"
#include "StatCumProbDistDynCalc.h"
#include "SurfacePoint.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

// Weights, initial points and maximum-likelihood tiers, checked against hand
// computations in the adjustment's units: point sigmas in meters give
// latitude and longitude weights in 1/rad^2 and radius weights in 1/km^2,
// position sigmas in meters 1/km^2 weights, pointing sigmas in degrees
// 1/rad^2 weights.

namespace {
  // The weight of a parameter that must not move. It is so large against the sigma-derived weights
  // here, about 1e10 for the largest position weight, that it dominates its equation.
  constexpr double Held = 1.0e50;
  // Both lengths are in kilometers: 0.001 km is one meter, and dividing by the body's radius gives
  // the angle it spans at the center.
  const double MetersToRadians = 0.001 / BundleNetwork::Radius;
  const double DegreesToRadians = M_PI / 180.0;

  // Turns a sigma into a weight: 0.1 gives 100. A value of 0 would give infinity, so sigmas that
  // may be 0 are tested before they come here.
  double inverseSquare(double value) {
    return 1.0 / (value * value);
  }

  class Weights : public ::testing::Test {
    protected:
      // Replaces the previous network, so references taken from an earlier call are no longer
      // valid.
      BundleNetwork &make(const BundleNetworkConfiguration &configuration) {
        m_generated = std::make_unique<BundleNetwork>(m_folder.path(), configuration);
        return *m_generated;
      }

      BundleNetwork &make(const QString &configuration) {
        return make(BundleNetwork::configuration(configuration));
      }

      // Needs a network from make, and one that passes validation: the capture is ended only after
      // a successful construction.
      std::unique_ptr<BundleAdjust> adjust() {
        ::testing::internal::CaptureStdout();
        auto bundle = std::make_unique<BundleAdjust>(m_generated->network(), m_generated->images(),
                                                     m_generated->held(), false);
        ::testing::internal::GetCapturedStdout();
        return bundle;
      }

      //! Makes a point Constrained with sigmas in meters, at its truth position.
      void constrain(ControlPoint &point, const BundlePointTruth &truth, double lat, double lon,
                     double radius) {
        // The local radius and the body's radii are the same constant; from the truth record only
        // latitude and longitude are used.
        const Distance r(BundleNetwork::Radius, Distance::Kilometers);
        SurfacePoint apriori(Latitude(truth.latitude, Angle::Degrees),
                             Longitude(truth.longitude, Angle::Degrees), r);
        // The radii go in before the sigmas, since sigmas given as ground distances need them to
        // be turned into angles.
        apriori.SetRadii(r, r, r);
        apriori.SetSphericalSigmasDistance(Distance(lat, Distance::Meters),
                                           Distance(lon, Distance::Meters),
                                           Distance(radius, Distance::Meters));
        point.SetType(ControlPoint::Constrained);
        // Only the a priori point is set. The adjusted point stays as it was until the adjustment
        // places it.
        point.SetAprioriSurfacePoint(apriori);
      }

      // Outlives the network declared after it, because members are destroyed in reverse order.
      TemporaryFolder m_folder;
      std::unique_ptr<BundleNetwork> m_generated;
  };
}

// Follows sigmas into the two weight arrays, which have three elements however many coefficients
// are solved.
TEST_F(Weights, SpacecraftSigmasBecomeWeightsForTheFirstThreeCoefficients) {
  make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust();

  // Without a solve type set, the sigma vectors still hold one "no sigma" each.
  bundle->SetSpaceCraftWeights();
  for (int k = 0; k < 3; k++) {
    EXPECT_EQ(0.0, bundle->SpacecraftPositionWeights()[k]);
    EXPECT_EQ(0.0, bundle->CameraPointingWeights()[k]);
  }
  // Possible without choosing a solve type, because the default is one pointing coefficient. The
  // sigma is in degrees, hence the conversion in the expected weight.
  bundle->SetCameraPointingSigma(0, 0.02);
  bundle->SetSpaceCraftWeights();
  EXPECT_DOUBLE_EQ(inverseSquare(0.02 * DegreesToRadians), bundle->CameraPointingWeights()[0]);

  // Degree 4 makes "all coefficients" five, two more than the weight arrays can hold.
  bundle->SetCkSolveDegree(4);
  bundle->SetSpkSolveDegree(4);
  bundle->SetSolveCmatrix(BundleAdjust::CmatrixAllCoefficients);
  bundle->SetSolveSpacecraftPosition(BundleAdjust::PositionAllCoefficients);
  // Sigmas of -1 change nothing: the weight computed before stays.
  bundle->SetSpaceCraftWeights();
  EXPECT_DOUBLE_EQ(inverseSquare(0.02 * DegreesToRadians), bundle->CameraPointingWeights()[0]);

  // In meters, so the weights come from kilometers: 10 m is 0.01 km and gives 1e4, 0.5 m gives 4e6
  // and 0.01 m gives 1e10. The last two sigmas exist to show that they have no effect.
  const double position[] = {10.0, 0.5, 0.01, 7.0, 7.0};
  const double pointing[] = {0.1, 0.001, -1.0, 3.0, 3.0};
  for (int k = 0; k < 5; k++) {
    bundle->SetSpacecraftPositionSigma(k, position[k]);
    bundle->SetCameraPointingSigma(k, pointing[k]);
  }
  bundle->SetSpaceCraftWeights();
  EXPECT_DOUBLE_EQ(1.0e4, bundle->SpacecraftPositionWeights()[0]);
  EXPECT_DOUBLE_EQ(4.0e6, bundle->SpacecraftPositionWeights()[1]);
  EXPECT_DOUBLE_EQ(1.0e10, bundle->SpacecraftPositionWeights()[2]);
  EXPECT_DOUBLE_EQ(inverseSquare(0.1 * DegreesToRadians), bundle->CameraPointingWeights()[0]);
  EXPECT_DOUBLE_EQ(inverseSquare(0.001 * DegreesToRadians), bundle->CameraPointingWeights()[1]);
  // The sigma of -1 leaves this element alone, and as no earlier call had set it, it is still 0.
  EXPECT_EQ(0.0, bundle->CameraPointingWeights()[2]);

  // Coefficients past the third carry no weight, whatever their sigma.
  bundle->ComputeNumberPartials();
  bundle->ComputeImageParameterWeights();
  const std::vector<double> &weights = bundle->ImageParameterWeights();
  // Six blocks, three coordinates and three angles, of five coefficients each.
  ASSERT_EQ(30u, weights.size());
  for (int block = 0; block < 6; block++) {
    // Position blocks come first. Element 5 * 4 + 1 = 21 is the second coefficient of the second
    // angle and must hold pointing weight 1.
    const double *w = block < 3 ? bundle->SpacecraftPositionWeights()
                                : bundle->CameraPointingWeights();
    for (int k = 0; k < 5; k++) {
      EXPECT_EQ(k < 3 ? w[k] : 0.0, weights[size_t(5 * block + k)]) << block << " " << k;
    }
  }
}

TEST_F(Weights, ImageParameterWeightsFollowTheParameterLayout) {
  make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust();
  struct Case {
    int cmatrix;
    int position;
    bool twist;
    // One letter per expected column of an image, in order. Coefficients run within a coordinate
    // or angle, so two position coefficients give p q p q p q and not p p p q q q.
    std::vector<char> pattern;  // 'w' pointing 0, 'v' pointing 1, 'p' position 0, 'q' position 1
  };
  // Turning twist off drops the third angle's columns, and solving nothing leaves an empty vector.
  const Case cases[] = {
      {1, 0, true, {'w', 'w', 'w'}},
      {1, 0, false, {'w', 'w'}},
      {1, 2, false, {'p', 'q', 'p', 'q', 'p', 'q', 'w', 'w'}},
      {2, 1, true, {'p', 'p', 'p', 'w', 'v', 'w', 'v', 'w', 'v'}},
      {0, 1, true, {'p', 'p', 'p'}},
      {0, 0, true, {}},
  };
  for (const Case &c : cases) {
    bundle->SetSolveCmatrix(BundleAdjust::CmatrixSolveType(c.cmatrix));
    bundle->SetSolveSpacecraftPosition(BundleAdjust::SpacecraftPositionSolveType(c.position));
    bundle->SetSolveTwist(c.twist);
    // For the types in this table the type's number is also its coefficient count, so it can bound
    // the loop. The sigmas follow the type because setting a type resets them.
    for (int k = 0; k < c.cmatrix; k++) bundle->SetCameraPointingSigma(k, k == 0 ? 0.1 : 0.2);
    for (int k = 0; k < c.position; k++) bundle->SetSpacecraftPositionSigma(k, k == 0 ? 5.0 : 2.0);
    // The order matters: the sigmas become weights, the counts are brought up to date, and then
    // the weights are spread over that many columns. Reordering would use the previous case's
    // values.
    bundle->SetSpaceCraftWeights();
    bundle->ComputeNumberPartials();
    bundle->ComputeImageParameterWeights();
    std::vector<double> expected;
    for (char which : c.pattern) {
      switch (which) {
        case 'w': expected.push_back(inverseSquare(0.1 * DegreesToRadians)); break;
        case 'v': expected.push_back(inverseSquare(0.2 * DegreesToRadians)); break;
        // Five meters written in kilometers; the default branch does the same for 2 meters.
        case 'p': expected.push_back(inverseSquare(5.0e-3)); break;
        default: expected.push_back(inverseSquare(2.0e-3)); break;
      }
    }
    // Asserted, since the loop below indexes the actual weights by the expected size.
    ASSERT_EQ(expected.size(), bundle->ImageParameterWeights().size()) << c.cmatrix << c.position;
    for (size_t k = 0; k < expected.size(); k++) {
      EXPECT_DOUBLE_EQ(expected[k], bundle->ImageParameterWeights()[k]) << k;
    }
  }
}

// One network holds a constrained, a fixed, an ignored and several free points, so the expected
// weights of each kind are checked side by side under three sets of global sigmas.
TEST_F(Weights, PointWeightsOfEveryTypeInTheIterativeSolve) {
  BundleNetwork &net = make("FarSidePoint");
  ControlNet &cnet = net.network();
  ControlPoint *fixed = cnet.GetPoint(net.farSidePoint());
  // Point 0 constrained at 45 degrees of latitude, point 2 ignored.
  BundlePointTruth truth0 = net.pointTruth()[0];
  // At 45 degrees the factor cos(latitude) squared is 0.5, so the longitude weight is twice its
  // value at the equator. A factor left out or inverted would show.
  truth0.latitude = 45.0;
  constrain(*cnet.GetPoint(0), truth0, 20.0, 50.0, 30.0);
  cnet.GetPoint(2)->SetIgnored(true);
  std::unique_ptr<BundleAdjust> bundle = adjust();
  // Before any set-up of a solve it sizes its own storage.
  EXPECT_TRUE(bundle->InitializePointWeights());
  // Slots are counted over valid points, so the ignored one takes none.
  EXPECT_EQ(size_t(cnet.GetNumValidPoints()), bundle->PointWeights().size());

  struct Case {
    bool solveRadius;
    double latitude, longitude, radius;
  };
  // The cases mix positive, zero and negative global sigmas. The negative radius in the first has
  // no influence, because the radius is not solved there and is held.
  const Case cases[] = {{false, 1000.0, 1000.0, -1000.0}, {true, 1000.0, -1.0, 500.0},
                        {true, 0.0, 250.0, 0.0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.solveRadius);
    // Settings first, then the counts, then the storage, then the weights. Initialize runs again
    // in each case, so the weights have to be computed afresh from the new settings.
    bundle->SetSolveRadii(c.solveRadius);
    bundle->SetGlobalLatitudeAprioriSigma(c.latitude);
    bundle->SetGlobalLongitudeAprioriSigma(c.longitude);
    bundle->SetGlobalRadiusAprioriSigma(c.radius);
    bundle->ComputeNumberPartials();
    bundle->Initialize();
    EXPECT_TRUE(bundle->InitializePointWeights());
    const auto &weights = bundle->PointWeights();
    const auto &sigmas = bundle->PointAprioriSigmas();
    ASSERT_EQ(size_t(cnet.GetNumPoints() - 1), weights.size());

    // A sigma of 0 or below means no constraint and gives weight 0; a positive one is scaled to
    // the adjustment's unit first.
    auto global = [](double sigma, double perMeter) {
      return sigma > 0.0 ? inverseSquare(sigma * perMeter) : 0.0;
    };
    // Not solving for the radius holds it, while solving without a sigma leaves it free: the
    // weights are 1e50 and 0, the two extremes.
    const double radiusFree = c.solveRadius ? global(c.radius, 0.001) : Held;
    // A constrained point: the a priori point's weights; the meter sigmas come back whole.
    const double cosine = std::cos(45.0 * DegreesToRadians);
    EXPECT_DOUBLE_EQ(inverseSquare(20.0 * MetersToRadians), weights[0](0));
    EXPECT_DOUBLE_EQ(inverseSquare(50.0 * cosine * MetersToRadians), weights[0](1));
    // The point's own radius sigma of 30 m, 0.030 km, counts only when the radius is solved. The
    // global sigmas do not touch a constrained point.
    EXPECT_DOUBLE_EQ(c.solveRadius ? inverseSquare(0.030) : Held, weights[0](2));
    EXPECT_DOUBLE_EQ(20.0, sigmas[0](0));
    EXPECT_DOUBLE_EQ(50.0, sigmas[0](1));
    EXPECT_DOUBLE_EQ(c.solveRadius ? 30.0 : 0.0, sigmas[0](2));

    // Free points (slot 2 is network point 3, the ignored point taking no slot).
    for (size_t slot : {size_t(1), size_t(2)}) {
      // These expectations need the fixed point to be neither network point 1 nor 3, since a fixed
      // point's slot holds 1e50 throughout.
      EXPECT_DOUBLE_EQ(global(c.latitude, MetersToRadians), weights[slot](0));
      EXPECT_DOUBLE_EQ(global(c.longitude, MetersToRadians), weights[slot](1));
      EXPECT_DOUBLE_EQ(radiusFree, weights[slot](2));
      // The sigmas are reported in meters, as given, with 0 standing for "none" where the setter
      // took a negative value.
      EXPECT_DOUBLE_EQ(c.latitude > 0.0 ? c.latitude : 0.0, sigmas[slot](0));
      EXPECT_DOUBLE_EQ(c.longitude > 0.0 ? c.longitude : 0.0, sigmas[slot](1));
      EXPECT_DOUBLE_EQ(c.solveRadius && c.radius > 0.0 ? c.radius : 0.0, sigmas[slot](2));
    }

    // The fixed point: held in all three, without sigmas.
    int slot = 0;
    // Turns the fixed point's network index into its slot by counting the valid points ahead of
    // it: with point 2 ignored, network point 6 has slot 5.
    for (int p = 0; p < cnet.GetNumPoints(); p++) {
      if (cnet.GetPoint(p) == fixed) break;
      if (!cnet.GetPoint(p)->IsIgnored()) slot++;
    }
    for (int k = 0; k < 3; k++) {
      EXPECT_EQ(Held, weights[size_t(slot)](k));
      EXPECT_EQ(0.0, sigmas[size_t(slot)](k));
    }
  }
}

// The weight is the inverse square of the sigma, so 0 has none. The surface point's refusal comes
// through both routes to the point weights, InitializePointWeights and SetParameterWeights.
TEST_F(Weights, AConstrainedSigmaOfZeroIsTheSurfacePointsError) {
  BundleNetwork &net = make("NoiseFree");
  // Latitude and radius get positive sigmas, so the longitude is the one that fails.
  constrain(*net.network().GetPoint(1), net.pointTruth()[1], 40.0, 0.0, 10.0);
  std::unique_ptr<BundleAdjust> bundle = adjust();
  bundle->ComputeNumberPartials();
  bundle->Initialize();
  expectError([&] { bundle->InitializePointWeights(); }, IException::ProgrammerError,
              "SurfacePoint::GetLonWeight(): Sigma <= 0.0");
  // The counts need no refresh: this method also uses three columns per point.
  bundle->SetSolutionMethod("OLDSPARSE");
  expectError([&] { bundle->SetParameterWeights(); }, IException::ProgrammerError,
              "SurfacePoint::GetLonWeight(): Sigma <= 0.0");
}

// The surface point turns a ground distance along the parallel into the
// angle d cos(latitude) / R and back by the inverse, so meter sigmas survive
// the round trip while the angle, and the longitude weight of a constrained
// point, carry the factor cos(latitude) squared rather than its inverse.
TEST_F(Weights, LongitudeSigmasInMetersRoundTripThroughTheSurfacePoint) {
  const Distance r(BundleNetwork::Radius, Distance::Kilometers);
  // At 60 degrees the cosine is 0.5: 50 m become the angle of 25 m at the equator, and the way
  // back restores 50 m. The negative latitude shows that the sign plays no part.
  for (double latitude : {0.0, 30.0, 60.0, -75.0}) {
    SurfacePoint point(Latitude(latitude, Angle::Degrees), Longitude(10.0, Angle::Degrees), r);
    point.SetRadii(r, r, r);
    point.SetSphericalSigmasDistance(Distance(20.0, Distance::Meters),
                                     Distance(50.0, Distance::Meters),
                                     Distance(30.0, Distance::Meters));
    const double cosine = std::cos(latitude * DegreesToRadians);
    EXPECT_NEAR(50.0, point.GetLonSigmaDistance().meters(), 1e-9);
    EXPECT_NEAR(20.0, point.GetLatSigmaDistance().meters(), 1e-9);
    EXPECT_NEAR(50.0 * cosine * MetersToRadians, point.GetLonSigma().radians(), 1e-18);
    // Expects the square of the shrunken angle, so at 60 degrees the weight is four times the one
    // at the equator.
    EXPECT_DOUBLE_EQ(inverseSquare(50.0 * cosine * MetersToRadians), point.GetLonWeight());
  }
}

// The other weight computation fills one vector for the whole basis, images first and then points,
// and counts how many parameters are constrained.
TEST_F(Weights, TheLeastSquaresWeightsCoverEveryBasisColumn) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("FarSidePoint");
  config.heldImage = 4;
  BundleNetwork &net = make(config);
  ControlNet &cnet = net.network();
  constrain(*cnet.GetPoint(0), net.pointTruth()[0], 20.0, 50.0, 30.0);
  cnet.GetPoint(2)->SetIgnored(true);
  std::unique_ptr<BundleAdjust> bundle = adjust();
  bundle->SetSolutionMethod("OLDSPARSE");
  // Chosen before the sigmas, which it would reset. Two position coefficients and one pointing
  // coefficient give 3 * 2 + 3 * 1 = 9 columns per image.
  bundle->SetSolveSpacecraftPosition(BundleAdjust::PositionVelocities);
  bundle->SetSpacecraftPositionSigma(0, 10.0);
  bundle->SetCameraPointingSigma(0, 0.1);
  bundle->SetSolveRadii(true);
  bundle->SetGlobalRadiusAprioriSigma(100.0);
  bundle->ComputeNumberPartials();
  ASSERT_EQ(9, bundle->NumberImagePartials());
  // Called without SetSpaceCraftWeights or Initialize before it: it derives the weights from the
  // sigmas and sizes its own storage.
  EXPECT_TRUE(bundle->SetParameterWeights());

  const std::vector<double> &weights = bundle->ParameterWeights();
  const int images = net.images().size();
  const int valid = cnet.GetNumValidPoints();
  ASSERT_EQ(size_t(9 * images + 3 * valid), weights.size());
  // Only the first position coefficient has a sigma, so zeros alternate with the weight of 10 m;
  // the last three are the angles.
  const std::vector<double> perImage = {1.0e4, 0.0, 1.0e4, 0.0, 1.0e4, 0.0,
                                        inverseSquare(0.1 * DegreesToRadians),
                                        inverseSquare(0.1 * DegreesToRadians),
                                        inverseSquare(0.1 * DegreesToRadians)};
  for (int i = 0; i < images; i++) {
    for (int k = 0; k < 9; k++) {
      // A held image gets the holding weight in its nine columns, including the velocity columns
      // that are unweighted elsewhere.
      const double expected = i == 4 ? Held : perImage[size_t(k)];
      EXPECT_DOUBLE_EQ(expected, weights[size_t(9 * i + k)]) << i << " " << k;
    }
  }
  // Held: all nine; the others their six positive weights.
  EXPECT_EQ(9 + 6 * (images - 1), bundle->NumberConstrainedImageParameters());

  // Points, three columns each after the images: the constrained point 0, free ones,
  // and the fixed point.
  const size_t first = size_t(9 * images);
  // Uses the point's true latitude, as constrain placed its a priori point there.
  const double cosine = std::cos(net.pointTruth()[0].latitude * DegreesToRadians);
  EXPECT_DOUBLE_EQ(inverseSquare(20.0 * MetersToRadians), weights[first]);
  EXPECT_DOUBLE_EQ(inverseSquare(50.0 * cosine * MetersToRadians), weights[first + 1]);
  EXPECT_DOUBLE_EQ(inverseSquare(0.030), weights[first + 2]);
  // Slot 1 is a free point, weighted by the global sigmas: 1000 m by default for latitude and
  // longitude, and the 100 m set above, 0.1 km, for the radius.
  EXPECT_DOUBLE_EQ(inverseSquare(1000.0 * MetersToRadians), weights[first + 3]);
  EXPECT_DOUBLE_EQ(inverseSquare(1000.0 * MetersToRadians), weights[first + 4]);
  EXPECT_DOUBLE_EQ(inverseSquare(0.1), weights[first + 5]);
  // Counts valid points only, since the ignored point has no columns in the vector.
  int fixedSlot = 0;
  for (int p = 0; p < cnet.GetNumPoints(); p++) {
    if (cnet.GetPoint(p)->GetId() == net.farSidePoint()) break;
    if (!cnet.GetPoint(p)->IsIgnored()) fixedSlot++;
  }
  for (int k = 0; k < 3; k++) EXPECT_EQ(Held, weights[first + size_t(3 * fixedSlot + k)]);
  // Every coordinate of every valid point is weighted here.
  EXPECT_EQ(3 * valid, bundle->NumberConstrainedPointParameters());
  EXPECT_DOUBLE_EQ(20.0, bundle->PointAprioriSigmas()[0](0));
  EXPECT_DOUBLE_EQ(50.0, bundle->PointAprioriSigmas()[0](1));
  EXPECT_DOUBLE_EQ(100.0, bundle->PointAprioriSigmas()[1](2));
  // Has an entry for each network point, the ignored one included, whereas Initialize sizes the
  // same vector by valid points.
  EXPECT_EQ(size_t(cnet.GetNumPoints()), bundle->PointAprioriSigmas().size());

  // Without global sigmas a free point's coordinates carry no weight and no count.
  bundle->SetGlobalLatitudeAprioriSigma(-1.0);
  bundle->SetGlobalLongitudeAprioriSigma(0.0);
  bundle->SetGlobalRadiusAprioriSigma(-1.0);
  // Recomputes from scratch: weights and counts of the earlier call do not add up with the new
  // ones.
  bundle->SetParameterWeights();
  EXPECT_EQ(0.0, bundle->ParameterWeights()[first + 3]);
  EXPECT_EQ(0.0, bundle->ParameterWeights()[first + 5]);
  // Three from the constrained point and three from the fixed one; the free points no longer
  // contribute.
  EXPECT_EQ(3 + 3, bundle->NumberConstrainedPointParameters());

  // Two point columns per point cannot carry them.
  bundle->SetSolutionMethod("SVD");
  // Both changes are needed to get two columns per point, because solving the radius would keep
  // the third even under SVD.
  bundle->SetSolveRadii(false);
  bundle->ComputeNumberPartials();
  expectError([&] { bundle->SetParameterWeights(); }, IException::ProgrammerError,
              "Parameter weights need three point parameters per point, not [2]");
}

// Two images share the columns of an observation. Weighting once per image would count the same
// parameters twice and give 12 instead of 6.
TEST_F(Weights, AnObservationsColumnsAreWeightedOnceFromItsFirstImage) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("SweepsOfTwoImages");
  config.heldImage = 2;
  make(config);
  SerialNumberList held(false);
  held.add(m_generated->images().fileName(2));
  // Both images of the second sweep are listed, as observation mode refuses an observation that is
  // held in part.
  held.add(m_generated->images().fileName(3));
  ::testing::internal::CaptureStdout();
  BundleAdjust bundle(m_generated->network(), m_generated->images(), held, false);
  ::testing::internal::GetCapturedStdout();
  bundle.SetSolutionMethod("OLDSPARSE");
  // Set before the weights are computed, because it decides how many image columns there are.
  bundle.SetObservationMode(true);
  bundle.SetCameraPointingSigma(0, 0.1);
  bundle.ComputeNumberPartials();
  bundle.SetParameterWeights();
  // Two observations of three parameters; the second is held.
  EXPECT_EQ(3 + 3, bundle.NumberConstrainedImageParameters());
  for (int k = 0; k < 3; k++) {
    // Columns 0 to 2 belong to the first sweep and carry the pointing sigma, columns 3 to 5 to the
    // held one.
    EXPECT_DOUBLE_EQ(inverseSquare(0.1 * DegreesToRadians), bundle.ParameterWeights()[size_t(k)]);
    EXPECT_EQ(Held, bundle.ParameterWeights()[size_t(3 + k)]);
  }
  // Six image columns, not the twelve of four separate images, and then three per valid point.
  EXPECT_EQ(size_t(6 + 3 * m_generated->network().GetNumValidPoints()),
            bundle.ParameterWeights().size());
}

// InitializePoints copies the a priori position into the adjusted one, so ComputeApriori has to
// fill the former first.
TEST_F(Weights, InitialPointsAreTheAprioriPoints) {
  BundleNetwork &net = make("NoiseFree");
  ControlNet &cnet = net.network();
  cnet.GetPoint(1)->SetIgnored(true);
  std::unique_ptr<BundleAdjust> bundle = adjust();
  cnet.ComputeApriori();
  bundle->InitializePoints();
  for (int p = 0; p < cnet.GetNumPoints(); p++) {
    const ControlPoint *point = cnet.GetPoint(p);
    // An ignored point is passed over, and its adjusted position stays invalid.
    if (p == 1) {
      EXPECT_FALSE(point->GetAdjustedSurfacePoint().Valid());
      continue;
    }
    EXPECT_TRUE(point->GetAdjustedSurfacePoint() == point->GetAprioriSurfacePoint()) << p;
  }
}

// Without noise the rays of a point's measures meet at its true position, so triangulation can be
// compared with the truth under narrow tolerances.
TEST_F(Weights, ClosestApproachFindsTheTruthOfEveryPoint) {
  BundleNetwork &net = make("NoiseFree");
  ControlNet &cnet = net.network();
  cnet.GetPoint(5)->SetIgnored(true);
  std::unique_ptr<BundleAdjust> bundle = adjust();

  // An ignored point is passed over; the points after it are still placed.
  EXPECT_EQ(cnet.GetNumPoints() - 1, bundle->Triangulation(true));
  // Truth records and network points are in the same order, so one index serves for both.
  for (size_t p = 0; p < net.pointTruth().size(); p++) {
    const SurfacePoint adjusted = cnet.GetPoint(int(p))->GetAdjustedSurfacePoint();
    if (p == 5) {
      EXPECT_FALSE(adjusted.Valid());
      continue;
    }
    ASSERT_TRUE(adjusted.Valid()) << p;
    const BundlePointTruth &truth = net.pointTruth()[p];
    // The differences allowed are 1e-7 degrees for the angles and 1e-5 km, one centimeter, for the
    // radius.
    EXPECT_NEAR(truth.latitude, adjusted.GetLatitude().degrees(), 1e-7) << p;
    double longitude = adjusted.GetLongitude().degrees();
    EXPECT_NEAR(truth.longitude, longitude, 1e-7) << p;
    EXPECT_NEAR(truth.radius, adjusted.GetLocalRadius().kilometers(), 1e-5) << p;
  }

  // Without placing, every valid point is visited and nothing moves.
  cnet.GetPoint(0)->SetAdjustedSurfacePoint(SurfacePoint());
  // The return value counts the visited points, not those moved, so it equals the count of the
  // placing call.
  EXPECT_EQ(cnet.GetNumPoints() - 1, bundle->Triangulation(false));
  EXPECT_FALSE(cnet.GetPoint(0)->GetAdjustedSurfacePoint().Valid());
  // Works on the point whose position was just cleared, so success cannot come from an old
  // placement.
  EXPECT_TRUE(bundle->TriangulatePoint(*cnet.GetPoint(0)));
}

TEST_F(Weights, ClosestApproachNeedsAUsablePairOfMeasures) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("Noisy");
  // Leaves the noise of the measures as the disturbance, so the size of the miss can be bounded.
  config.pointingError = 0.0;
  BundleNetwork &net = make(config);
  ControlNet &cnet = net.network();
  std::unique_ptr<BundleAdjust> bundle = adjust();
  ControlPoint *point = cnet.GetPoint(0);
  // The part on too few measures needs at least a pair to begin with, and measure 0 is used
  // without another check.
  ASSERT_GE(point->GetNumMeasures(), 2);

  // Noise of a tenth of a pixel (80 m) places the point within a few kilometers, the
  // rays meeting at a few degrees.
  EXPECT_TRUE(bundle->ApproximatePoint_ClosestApproach(*point, 0));
  // Copied out, because the point's adjusted position is cleared further down.
  const SurfacePoint placed = point->GetAdjustedSurfacePoint();
  const BundleNetwork::Vector truth = BundleNetwork::bodyFixed(
      net.pointTruth()[0].latitude, net.pointTruth()[0].longitude, net.pointTruth()[0].radius);
  // The straight-line distance between the placed and the true position, in body-fixed kilometers.
  const double miss = std::hypot(placed.GetX().kilometers() - truth[0],
                                 placed.GetY().kilometers() - truth[1],
                                 placed.GetZ().kilometers() - truth[2]);
  EXPECT_LT(miss, 3.0);
  // A miss of exactly 0 would mean that the noise never reached the measures and that the bound
  // above proves nothing.
  EXPECT_GT(miss, 0.0);

  // One usable measure left: no pair, nothing placed.
  point->SetAdjustedSurfacePoint(SurfacePoint());
  // Leaves measure 0 as the one usable ray, which determines a direction but no position.
  for (int m = 1; m < point->GetNumMeasures(); m++) point->GetMeasure(m)->SetIgnored(true);
  EXPECT_FALSE(bundle->ApproximatePoint_ClosestApproach(*point, 0));
  // The case of no usable measure ends the same way: false is returned and the position stays
  // invalid.
  point->GetMeasure(0)->SetIgnored(true);
  EXPECT_FALSE(bundle->ApproximatePoint_ClosestApproach(*point, 0));
  EXPECT_FALSE(point->GetAdjustedSurfacePoint().Valid());
}

// A set-up call replaces the previous one entirely: it fills tiers in the order of the names and
// clears those it does not fill.
TEST_F(Weights, MaximumLikelihoodTiersBySetUp) {
  make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust();
  using W = MaximumLikelihoodWFunctions;

  // There are three tiers, so the fourth model and its quantile are dropped without an error.
  bundle->maximumLikelihoodSetup({"HUBER", "HUBER_MODIFIED", "WELSCH", "CHEN"},
                                 {0.6, 0.7, 0.8, 0.9});
  const W::Model models[] = {W::Huber, W::HuberModified, W::Welsch};
  for (int tier = 0; tier < 3; tier++) {
    EXPECT_TRUE(bundle->TierEnabled(tier));
    ASSERT_NE(nullptr, bundle->WeightFunction(tier));
    EXPECT_EQ(models[tier], bundle->WeightFunction(tier)->model());
    // Compared with a freshly made function of the same model, so the tier must use that model's
    // own constant.
    EXPECT_EQ(W(models[tier]).tweakingConstant(), bundle->WeightFunction(tier)->tweakingConstant());
    // Tier 2 expects 0.6 + 0.2 = 0.8, the third quantile; the 0.9 is not used.
    EXPECT_EQ(0.6 + 0.1 * tier, bundle->TierQuantile(tier));
  }
  // An index past the last tier answers false instead of failing.
  EXPECT_FALSE(bundle->TierEnabled(3));
  EXPECT_EQ(0, bundle->CurrentTier());
  ASSERT_NE(nullptr, bundle->R2ResidualDistribution());

  // A tier given no quantile takes its model's own.
  bundle->maximumLikelihoodSetup({"CHEN", "WELSCH"}, {0.25});
  // The one quantile given goes to tier 0, and tier 1 falls back to 0.7, the value that belongs to
  // WELSCH.
  EXPECT_EQ(0.25, bundle->TierQuantile(0));
  EXPECT_EQ(0.7, bundle->TierQuantile(1));
  EXPECT_FALSE(bundle->TierEnabled(2));
  // Held HUBER's successor WELSCH after the first set-up, so a null here shows that unused tiers
  // are emptied.
  EXPECT_EQ(nullptr, bundle->WeightFunction(2));

  // Names are compared letter case respected; tiers before a refused one stay.
  for (const QString &refused : {QString("HUBERMODIFIED"), QString("huber"), QString("Chen")}) {
    // The message ends in a line feed, which the rendering trims.
    expectFailure([&] { bundle->maximumLikelihoodSetup({"WELSCH", refused}, {0.5, 0.5}); },
                  IException::IoError,
                  "**I/O ERROR** Unsuported Maximum Likelihood estimation model: " + refused + ".");
    // The names are handled one after the other: WELSCH was already in place when the second name
    // was refused, and nothing after it was set.
    EXPECT_TRUE(bundle->TierEnabled(0));
    EXPECT_EQ(W::Welsch, bundle->WeightFunction(0)->model());
    EXPECT_FALSE(bundle->TierEnabled(1));
    EXPECT_FALSE(bundle->TierEnabled(2));
  }

  // Empty lists turn the estimation off, and the distribution of the squared residuals goes with
  // it.
  bundle->maximumLikelihoodSetup({}, {});
  for (int tier = 0; tier < 3; tier++) EXPECT_FALSE(bundle->TierEnabled(tier));
  EXPECT_EQ(nullptr, bundle->R2ResidualDistribution());
}
