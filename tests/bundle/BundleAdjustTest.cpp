/*
 * Checks how a BundleAdjust is constructed, configured and prepared for a solve, without running a
 * solve. The fixture generates a synthetic network in a temporary folder with make, and adjust
 * then builds the object under test over that network, its image list and its held list while
 * keeping the output off stdout. The tests call setters and compare the answers with numbers
 * worked out by hand: solve types set the coefficient counts, ComputeNumberPartials turns those
 * into columns per image and point, and Initialize sizes the storage from them, so the calls come
 * in that order. The last tests write the network to a file and use the constructors that read
 * files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "BundleAdjust.h"
#include "BundleNetwork.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Cube.h"
#include "ErrorExpectations.h"
#include "IException.h"
#include "MaximumLikelihoodWFunctions.h"
#include "QtPrinting.h"
#include "SerialNumberList.h"
#include "StatCumProbDistDynCalc.h"
#include "Table.h"
#include "TemporaryFolder.h"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  //! A generated network of one configuration of the table, in a folder of its own.
  class Generated : public ::testing::Test {
    protected:
      // Looks the configuration up by name and forwards to the overload below, which a test calls
      // directly when it has to alter a configuration first, such as its held image.
      BundleNetwork &make(const QString &configuration) {
        return make(BundleNetwork::configuration(configuration));
      }

      // The new network is generated in full before the assignment destroys the previous one, so a
      // reference from an earlier call dangles once this returns.
      BundleNetwork &make(const BundleNetworkConfiguration &configuration) {
        m_generated = std::make_unique<BundleNetwork>(m_folder.path(), configuration);
        return *m_generated;
      }

      //! Constructs over the generated network with its held list, capturing what it prints.
      std::unique_ptr<BundleAdjust> adjust(BundleNetwork &net, QString *printed = nullptr) {
        ::testing::internal::CaptureStdout();
        // Declared outside the try block so that it is still there for the return. GoogleTest
        // allows one stdout capture at a time, so the capture has to end on the throwing path as
        // well as on the normal one.
        std::unique_ptr<BundleAdjust> bundle;
        try {
          bundle = std::make_unique<BundleAdjust>(net.network(), net.images(), net.held(), false);
        }
        catch (...) {
          ::testing::internal::GetCapturedStdout();
          // Rethrown unchanged, so that a caller such as expectFailure sees the constructor's own
          // exception.
          throw;
        }
        // Fetching the text is also what ends the capture, so it happens even when the caller
        // passed no string to receive it.
        const QString text = QString::fromStdString(::testing::internal::GetCapturedStdout());
        if (printed) *printed = text;
        return bundle;
      }

      // Declared before the network and so destroyed after it: the folder exists for as long as
      // the network made from its path. A BundleAdjust local to a test body is gone before both.
      TemporaryFolder m_folder;
      std::unique_ptr<BundleNetwork> m_generated;
  };

  //! Takes an image out of a network: its measures, and the points left with fewer than two.
  void removeImage(ControlNet &cnet, const QString &serialNumber) {
    // The list of measures is fetched once, before the first deletion, and a measure is not
    // touched again after its parent point has deleted it.
    for (ControlMeasure *measure : cnet.GetMeasuresInCube(serialNumber)) {
      measure->Parent()->Delete(measure);
    }
    // Counts down so that a deletion can only renumber points already checked. Counting up,
    // deleting point 4 would bring point 5 to index 4 and the next step would pass over it.
    for (int p = cnet.GetNumPoints() - 1; p >= 0; p--) {
      if (cnet.GetPoint(p)->GetNumMeasures() < 2) cnet.DeletePoint(p);
    }
  }

  //! Writes a list file of one name a line.
  QString writeList(const QString &path, const QStringList &names) {
    // The file is flushed and closed when this object goes out of scope at the return. WriteOnly
    // truncates, so a second list written to the same path replaces the first.
    QFile list(path);
    if (!list.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write a list file");
    for (const QString &name : names) list.write((name + "\n").toUtf8());
    return path;
  }

  //! The user error of validation: a line per image with too few measures.
  QString validationError(const QStringList &lines) {
    // The lines are joined by line feeds and one period closes the whole message: "a: 1" and "b:
    // 0" end up as "a: 1", a line feed, then "b: 0.".
    return "**USER ERROR** Images with one or less measures:\n" + lines.join("\n") + ".";
  }
}

// Reads the state before any setter has run. Values assigned from a literal are compared exactly,
// since no arithmetic stands between the literal and the getter.
TEST_F(Generated, ConstructionSetsEveryDefault) {
  BundleNetwork &net = make("NoiseFree");
  QString printed;
  std::unique_ptr<BundleAdjust> bundle = adjust(net, &printed);
  // The whole output is compared, so an additional line printed during construction fails here
  // too.
  EXPECT_EQ("Validating network...\nValidation complete!...\n", printed);

  EXPECT_FALSE(bundle->PointingfixMode());
  EXPECT_FALSE(bundle->CleanUp());
  EXPECT_FALSE(bundle->PrintSummary());
  EXPECT_TRUE(bundle->SolveTwist());
  EXPECT_FALSE(bundle->SolveRadii());
  EXPECT_FALSE(bundle->UpdateCubes());
  EXPECT_FALSE(bundle->ErrorPropagation());
  EXPECT_FALSE(bundle->ObservationMode());
  EXPECT_FALSE(bundle->MaxIterationsReached());
  EXPECT_TRUE(bundle->StandardOutput() && bundle->CsvOutput() && bundle->ResidualOutput());
  EXPECT_EQ(3.0, bundle->RejectionMultiplier());
  EXPECT_EQ(1e-10, bundle->ConvergenceThreshold());
  EXPECT_EQ("SPECIALK", bundle->SolutionMethod());
  EXPECT_EQ(BundleAdjust::SPECIALK, bundle->GetDecompositionMethod());
  EXPECT_EQ(BundleAdjust::CmatrixAngles, bundle->GetCmatrixSolveType());
  EXPECT_EQ(BundleAdjust::PositionNone, bundle->GetPositionSolveType());
  EXPECT_EQ(2, bundle->CkDegree());
  EXPECT_EQ(2, bundle->CkSolveDegree());
  EXPECT_EQ(2, bundle->SpkDegree());
  EXPECT_EQ(2, bundle->SpkSolveDegree());
  EXPECT_EQ(1, bundle->NumberPointingCoefficients());
  EXPECT_EQ(1, bundle->NumberPositionCoefficients());
  EXPECT_EQ(3, bundle->PositionSource());
  EXPECT_EQ(3, bundle->PointingSource());
  EXPECT_EQ(1000.0, bundle->GlobalLatitudeAprioriSigma());
  EXPECT_EQ(1000.0, bundle->GlobalLongitudeAprioriSigma());
  // A negative sigma stands for "not given". The weight computations use a global sigma only when
  // it is above 0, so latitude and longitude start out weighted and the radius does not.
  EXPECT_EQ(-1000.0, bundle->GlobalRadiusAprioriSigma());
  EXPECT_EQ(0, bundle->NumberRejectedObservations());
  // Stays 0 until Initialize has counted the image and point parameters.
  EXPECT_EQ(0, bundle->NumberUnknownParameters());
  EXPECT_EQ(0, bundle->NumberHeldImages());
  EXPECT_EQ(QString(), bundle->OutputFilePrefix());
  EXPECT_EQ(QString(), bundle->NetworkFileName());
  EXPECT_EQ(0.0, bundle->ElapsedTime());
  for (int k = 0; k < 3; k++) {
    // The weights stay 0 until SetSpaceCraftWeights derives them from the sigmas.
    EXPECT_EQ(0.0, bundle->SpacecraftPositionWeights()[k]);
    EXPECT_EQ(0.0, bundle->CameraPointingWeights()[k]);
  }
  // The sigma vectors match the coefficient counts from the start, holding "no sigma".
  EXPECT_EQ(std::vector<double>({-1.0}), bundle->SpacecraftPositionSigmas());
  EXPECT_EQ(std::vector<double>({-1.0}), bundle->CameraPointingSigmas());

  // The body's radius from the first image's camera.
  EXPECT_DOUBLE_EQ(BundleNetwork::Radius, bundle->BodyRadii()[0].kilometers());
  EXPECT_DOUBLE_EQ(BundleNetwork::Radius, bundle->BodyRadii()[2].kilometers());
  // One meter is 0.001 km, and divided by the radius in kilometers it becomes an angle in radians.
  // The inverse is expected as the reciprocal of that quotient, not as Radius / 0.001, because the
  // two could round differently in the last bit and the comparison is exact.
  EXPECT_EQ(0.001 / BundleNetwork::Radius, bundle->MetersToRadians());
  EXPECT_EQ(1.0 / (0.001 / BundleNetwork::Radius), bundle->RadiansToMeters());

  // The distribution of the residuals exists from the start, while the one of the squared
  // residuals comes only with maximumLikelihoodSetup and at least one model.
  ASSERT_NE(nullptr, bundle->ResidualDistribution());
  EXPECT_EQ(nullptr, bundle->R2ResidualDistribution());
  for (int tier = 0; tier < 3; tier++) {
    EXPECT_FALSE(bundle->TierEnabled(tier));
    EXPECT_EQ(nullptr, bundle->WeightFunction(tier));
  }
  EXPECT_EQ(0, bundle->CurrentTier());

  const int images = net.images().size();
  // Asserted rather than expected, because the loop after it indexes the map up to this size.
  ASSERT_EQ(size_t(images), bundle->ImageIndexMap().size());
  for (int i = 0; i < images; i++) EXPECT_EQ(i, bundle->ImageIndexMap()[size_t(i)]);
  ASSERT_EQ(size_t(net.network().GetNumPoints()), bundle->PointIndexMap().size());
  for (int p = 0; p < net.network().GetNumPoints(); p++) {
    EXPECT_EQ(p, bundle->PointIndexMap()[size_t(p)]);
  }
  EXPECT_EQ(net.images().fileName(3), bundle->FileName(3));
  // Outside observation mode an image is an observation of its own, so the two counts agree.
  EXPECT_EQ(images, bundle->Observations());
}

// The network has an image with a single measure, which validation refuses. The held-list
// constructor is tried first to prove that, so the silence of the other constructor cannot come
// from a network that would have passed.
TEST_F(Generated, ThePointingCorrectionConstructorNeitherValidatesNorPrints) {
  BundleNetwork &net = make("SingleMeasureImage");
  const int single = net.config().singleMeasureImage;
  expectFailure([&] { adjust(net); }, IException::UserError,
                validationError({net.images().fileName(single) + ": 1"}));

  ::testing::internal::CaptureStdout();
  // The overload without a held list: it leaves IsHeld answering false and NumberHeldImages at 0
  // instead of needing an empty list.
  BundleAdjust bundle(net.network(), net.images(), false);
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  EXPECT_TRUE(bundle.PointingfixMode());
  EXPECT_FALSE(bundle.CleanUp());
  EXPECT_EQ(0, bundle.NumberHeldImages());
  EXPECT_FALSE(bundle.IsHeld(0));
  // Validation on request prints its first line and fails alike.
  ::testing::internal::CaptureStdout();
  // Ends with the first line alone on stdout, because the exception leaves before "Validation
  // complete!..." is printed.
  expectFailure([&] { bundle.validateNetwork(); }, IException::UserError,
                validationError({net.images().fileName(single) + ": 1"}));
  EXPECT_EQ("Validating network...\n", ::testing::internal::GetCapturedStdout());
}

// Validation looks at all images before it throws, so one message names both bad ones instead of
// stopping at the first.
TEST_F(Generated, ValidationListsEveryImageWithTooFewMeasures) {
  BundleNetwork &net = make("NoiseFree");
  ControlNet &cnet = net.network();
  // Image 0 loses all of its measures but one, image 2 all of them.
  const QString first = net.images().serialNumber(0), third = net.images().serialNumber(2);
  // Lets the first measure through and ignores those after it. With four measures in the image,
  // three are ignored and one still counts.
  bool kept = false;
  for (ControlMeasure *measure : cnet.GetMeasuresInCube(first)) {
    if (kept) measure->SetIgnored(true);
    kept = true;
  }
  for (ControlMeasure *measure : cnet.GetMeasuresInCube(third)) measure->SetIgnored(true);
  // The lines follow the order of the image list. Image 1 is not among them: it keeps enough
  // measures, so the list is not simply a range of images.
  expectFailure([&] { adjust(net); }, IException::UserError,
                validationError({net.images().fileName(0) + ": 1",
                                 net.images().fileName(2) + ": 0"}));
}

// A held image keeps its place in the numbering. Its index map entry is its own index like the
// others, so code that must treat it differently has to ask IsHeld.
TEST_F(Generated, HeldImagesAreToldApartOnlyByIsHeld) {
  BundleNetwork &net = make("HeldImage");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  EXPECT_EQ(1, bundle->NumberHeldImages());
  for (int i = 0; i < net.images().size(); i++) {
    EXPECT_EQ(i == net.config().heldImage, bundle->IsHeld(i)) << i;
    EXPECT_EQ(i, bundle->ImageIndexMap()[size_t(i)]);
  }
  // Has no result to compare; it passes by not throwing, since the held image is in the image
  // list.
  bundle->CheckHeldList();
}

TEST_F(Generated, AHeldImageMissingFromTheImagesFailsConstruction) {
  BundleNetwork &net = make("NoiseFree");
  SerialNumberList images(false), held(false);
  // Starts at 1, which leaves image 0 out of the image list while the held list names exactly that
  // image.
  for (int i = 1; i < net.images().size(); i++) images.add(net.images().fileName(i));
  held.add(net.images().fileName(0));
  // The network must not name the missing image either.
  removeImage(net.network(), net.images().serialNumber(0));
  expectError([&] { BundleAdjust(net.network(), images, held, false); }, IException::UserError,
              "Held image [" + net.images().serialNumber(0) + "not in FROMLIST");
}

// Types 0 to 3 solve as many coefficients as their number, type 4 solves the degree plus one, and
// types outside 0 to 4 solve none. A type is refused when the degree is below its coefficient
// count less one: type 3 needs degree 2, so degree 1 fails, while type 4 with degree 4 gives 5
// coefficients.
TEST_F(Generated, SolveTypesSetCoefficientsAndSigmasAndCheckTheDegree) {
  BundleNetwork &net = make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  struct Case {
    int type;
    int degree;
    int coefficients;
    bool refused;
  };
  const Case cases[] = {
      {0, 2, 0, false}, {1, 2, 1, false}, {2, 2, 2, false}, {3, 2, 3, false},
      {3, 1, 3, true},  {2, 0, 2, true},  {4, 0, 1, false}, {4, 4, 5, false},
      {5, 2, 0, false}, {-1, 2, 0, false},
      // "All coefficients" of a degree below 0 would be none, or a count below none.
      {4, -1, 0, true}, {4, -2, 0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(QString("type %1 degree %2").arg(c.type).arg(c.degree).toStdString());
    // The degrees go in before the types, because the type setters check against the degree and,
    // for type 4, take their count from it.
    bundle->SetCkSolveDegree(c.degree);
    bundle->SetSpkSolveDegree(c.degree);
    const QString camera = "Selected SolveCameraDegree " + QString::number(c.degree) +
                           " is not sufficient for the CAMSOLVE";
    const QString position = "Selected SolveCameraPositionDegree " + QString::number(c.degree) +
                             " is not sufficient for the CAMSOLVE";
    // Casting the plain number lets the table hold values such as 5 and -1 that are outside the
    // handled solve types.
    auto cmatrix = [&] { bundle->SetSolveCmatrix(BundleAdjust::CmatrixSolveType(c.type)); };
    auto spacecraft = [&] {
      bundle->SetSolveSpacecraftPosition(BundleAdjust::SpacecraftPositionSolveType(c.type));
    };
    if (c.refused) {
      expectError(cmatrix, IException::UserError, camera);
      expectError(spacecraft, IException::UserError, position);
    }
    else {
      cmatrix();
      spacecraft();
    }
    // Refused or not, the new type, count and sigmas stay.
    EXPECT_EQ(c.type, int(bundle->GetCmatrixSolveType()));
    EXPECT_EQ(c.type, int(bundle->GetPositionSolveType()));
    EXPECT_EQ(c.coefficients, bundle->NumberPointingCoefficients());
    EXPECT_EQ(c.coefficients, bundle->NumberPositionCoefficients());
    // Setting a type also refills the sigmas with -1, "no sigma", one per coefficient. Sigmas
    // therefore have to be set after the type, or they are lost.
    EXPECT_EQ(std::vector<double>(size_t(c.coefficients), -1.0), bundle->CameraPointingSigmas());
    EXPECT_EQ(std::vector<double>(size_t(c.coefficients), -1.0),
              bundle->SpacecraftPositionSigmas());
  }
}

// The number of solved coefficients bounds the sigma elements. Angles and velocities make two, so
// elements 0 and 1 are accepted and 2 is refused, as is a negative element.
TEST_F(Generated, SigmaElementsBeyondTheSolvedCoefficientsAreRefused) {
  BundleNetwork &net = make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  bundle->SetSolveCmatrix(BundleAdjust::CmatrixAnglesVelocities);
  bundle->SetCameraPointingSigma(1, 0.5);
  // Only the addressed element changes; element 0 still says "no sigma".
  EXPECT_EQ(std::vector<double>({-1.0, 0.5}), bundle->CameraPointingSigmas());
  expectError([&] { bundle->SetCameraPointingSigma(2, 1.0); }, IException::ProgrammerError,
              "Pointing coefficient [2] is not solved; [2] coefficients are");
  expectError([&] { bundle->SetSpacecraftPositionSigma(-1, 1.0); }, IException::ProgrammerError,
              "Position coefficient [-1] is not solved; [1] coefficients are");
  // Accepted although no position is solved for: the position type is still the default
  // PositionNone, which starts with one coefficient and so one sigma.
  bundle->SetSpacecraftPositionSigma(0, 20.0);
  EXPECT_EQ(std::vector<double>({20.0}), bundle->SpacecraftPositionSigmas());
}

// Covers how points get their column numbers. Ignored points get none under any method here, and
// the fixed point gets one only under SPECIALK, SPARSE and OLDSPARSE.
TEST_F(Generated, PointNumbersFollowTheSolutionMethod) {
  BundleNetwork &net = make("FarSidePoint");
  ControlNet &cnet = net.network();
  int fixedIndex = -1;
  for (int p = 0; p < cnet.GetNumPoints(); p++) {
    if (cnet.GetPoint(p)->GetId() == net.farSidePoint()) fixedIndex = p;
  }
  // Keeps the ignored point apart from the fixed one. If they were the same point, the fixed and
  // ignored counts could not be checked separately.
  const int ignoredIndex = fixedIndex == 1 ? 2 : 1;
  cnet.GetPoint(ignoredIndex)->SetIgnored(true);
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  const int points = cnet.GetNumPoints();
  EXPECT_EQ(1, bundle->NumberFixedPoints());
  EXPECT_EQ(1, bundle->NumberIgnoredPoints());

  struct Case {
    QString method;
    bool fixedNumbered;
    int pointPartials;
  };
  // SVD appears again after QRD to show that setting a method numbers the points from scratch,
  // whatever the numbering was before.
  const Case cases[] = {
      {"SPECIALK", true, 3}, {"SPARSE", true, 3}, {"OLDSPARSE", true, 3},
      {"SVD", false, 2},     {"QRD", false, 2},   {"SVD", false, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method.toStdString());
    bundle->SetSolutionMethod(c.method);
    const std::vector<int> &map = bundle->PointIndexMap();
    ASSERT_EQ(size_t(points), map.size());
    int next = 0;
    for (int p = 0; p < points; p++) {
      const bool numbered = p != ignoredIndex && (p != fixedIndex || c.fixedNumbered);
      // The counter advances only for numbered points, which keeps the numbers gapless. With point
      // 1 ignored and point 4 fixed, six points map to 0, -1, 1, 2, 3, 4 under SPECIALK and to 0,
      // -1, 1, 2, -1, 3 under SVD.
      EXPECT_EQ(numbered ? next++ : -1, map[size_t(p)]) << p;
    }
    EXPECT_EQ(1, bundle->NumberFixedPoints());
    EXPECT_EQ(1, bundle->NumberIgnoredPoints());

    bundle->ComputeNumberPartials();
    // One coefficient for each of the three pointing angles, with no position solved.
    EXPECT_EQ(3, bundle->NumberImagePartials());
    EXPECT_EQ(c.pointPartials, bundle->NumberPointPartials());
    const int columns = bundle->BasisColumns();
    const int images = net.images().size();
    EXPECT_EQ(3 * images, bundle->NumberImageParameters());
    // The ignored point is left out in both cases, the fixed one only where the method does not
    // number it.
    const int numbered = c.fixedNumbered ? points - 1 : points - 2;
    EXPECT_EQ(3 * images + c.pointPartials * numbered, columns);
    EXPECT_EQ(3 * 4, bundle->ImageIndex(4));
    // PointIndex takes the network's point index and goes through the map. With point 1 ignored
    // and 3 columns per point, point 3 has number 2 and starts 6 columns after the last image
    // column.
    EXPECT_EQ(3 * images + c.pointPartials * map[3], bundle->PointIndex(3));
  }
}

// An image has three columns per position coefficient plus three per pointing coefficient, or two
// when twist is not solved. Type 3 pointing without twist and type 2 position give 2 * 3 + 3 * 2 =
// 12. Points have three columns, except under SVD without radius, where two remain.
TEST_F(Generated, PartialsPerImageFollowTheSolveTypes) {
  BundleNetwork &net = make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  struct Case {
    int cmatrix;
    int position;
    bool twist;
    QString method;
    bool radius;
    int imagePartials;
    int pointPartials;
  };
  const Case cases[] = {
      {1, 0, true, "SPECIALK", false, 3, 3},   {1, 0, false, "SPECIALK", false, 2, 3},
      {2, 0, true, "SPARSE", false, 6, 3},     {0, 1, true, "SPECIALK", false, 3, 3},
      {3, 2, false, "SPECIALK", false, 12, 3}, {4, 4, true, "QRD", true, 30, 3},
      {0, 0, true, "SVD", false, 0, 2},        {1, 1, true, "SVD", true, 6, 3},
  };
  // Degree 4 is high enough for the types in the table to be accepted, and makes "all
  // coefficients" mean five: 3 * 5 + 3 * 5 = 30 columns.
  bundle->SetCkSolveDegree(4);
  bundle->SetSpkSolveDegree(4);
  for (const Case &c : cases) {
    bundle->SetSolveCmatrix(BundleAdjust::CmatrixSolveType(c.cmatrix));
    bundle->SetSolveSpacecraftPosition(BundleAdjust::SpacecraftPositionSolveType(c.position));
    bundle->SetSolveTwist(c.twist);
    bundle->SetSolveRadii(c.radius);
    bundle->SetSolutionMethod(c.method);
    bundle->ComputeNumberPartials();
    EXPECT_EQ(c.imagePartials, bundle->NumberImagePartials()) << c.cmatrix << " " << c.position;
    EXPECT_EQ(c.pointPartials, bundle->NumberPointPartials()) << c.method.toStdString();
    EXPECT_EQ(c.imagePartials * 5, bundle->ImageIndex(5));
  }
}

// Four images form two observations. Two position and two pointing coefficients for three
// coordinates and three angles make 12 columns, which the images of one observation then share.
TEST_F(Generated, ObservationModeSharesTheParametersOfASweep) {
  BundleNetwork &net = make("SweepsOfTwoImages");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  bundle->SetSolveCmatrix(BundleAdjust::CmatrixAnglesVelocities);
  bundle->SetSolveSpacecraftPosition(BundleAdjust::PositionVelocities);
  bundle->ComputeNumberPartials();
  EXPECT_EQ(12, bundle->NumberImagePartials());
  EXPECT_EQ(4, bundle->Observations());
  EXPECT_EQ(12, bundle->ImageIndex(1));

  // Takes effect on the indices at once, without another ComputeNumberPartials: the columns per
  // image stay 12, only the number of column groups falls from four to two.
  bundle->SetObservationMode(true);
  EXPECT_TRUE(bundle->ObservationMode());
  EXPECT_EQ(2, bundle->Observations());
  EXPECT_EQ(0, bundle->ImageIndex(0));
  EXPECT_EQ(0, bundle->ImageIndex(1));
  EXPECT_EQ(12, bundle->ImageIndex(2));
  EXPECT_EQ(12, bundle->ImageIndex(3));
  // Taking the point columns off the total leaves the image columns, 24 for two observations where
  // four separate images would need 48.
  EXPECT_EQ(2 * 12, bundle->BasisColumns() - 3 * net.network().GetNumValidPoints());
  // Points start after the image columns, so they move with the mode: point 5 begins at 24 + 15 =
  // 39.
  EXPECT_EQ(2 * 12 + 3 * 5, bundle->PointIndex(5));
  // The image index map stays the identity.
  for (int i = 0; i < 4; i++) EXPECT_EQ(i, bundle->ImageIndexMap()[size_t(i)]);

  // Switching back separates the images again, and image 3 returns to column 36.
  bundle->SetObservationMode(false);
  EXPECT_EQ(4, bundle->Observations());
  EXPECT_EQ(3 * 12, bundle->ImageIndex(3));
}

// Images of one observation share their parameters, so one cannot be held while its partner is
// adjusted. Image 2 is held, image 3 is on the same observation and is not, hence the refusal.
TEST_F(Generated, AHeldImageHoldsItsWholeObservation) {
  BundleNetworkConfiguration config = BundleNetwork::configuration("SweepsOfTwoImages");
  config.heldImage = 2;
  BundleNetwork &net = make(config);
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  expectError([&] { bundle->SetObservationMode(true); }, IException::UserError,
              "Cube file " + net.images().fileName(3) +
                  " must be held since it is on the same observation as held cube " +
                  net.images().fileName(2));
  // The mode stays on and the observations are grouped.
  EXPECT_TRUE(bundle->ObservationMode());
  // The exception leaves the object changed, so a caller that catches it still has an adjustment
  // in observation mode.
  EXPECT_EQ(2, bundle->Observations());

  // Both CCDs held: accepted.
  SerialNumberList held(false);
  // Listed in the reverse of the image order, which shows that the order of the held list does not
  // matter.
  held.add(net.images().fileName(3));
  held.add(net.images().fileName(2));
  ::testing::internal::CaptureStdout();
  // Built directly because adjust passes the generated held list, which names one image.
  BundleAdjust both(net.network(), net.images(), held, false);
  ::testing::internal::GetCapturedStdout();
  both.SetObservationMode(true);
  EXPECT_EQ(2, both.NumberHeldImages());
  EXPECT_TRUE(both.IsHeld(2) && both.IsHeld(3));
  EXPECT_FALSE(both.IsHeld(0) || both.IsHeld(1));
}

TEST_F(Generated, TheCachesOfAnImageComeAsTables) {
  BundleNetwork &net = make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  Table position = bundle->SpVector(2);
  EXPECT_EQ("InstrumentPosition", position.Name());
  EXPECT_EQ(5, position.Records());
  // The generated positions are linear in time, so the x of the first record, field 0, must be the
  // true x plus the velocity times the offset of the record's time, field 6, from the image's own
  // time.
  EXPECT_EQ(net.imageTruth()[2].position[0] +
                net.imageTruth()[2].velocity[0] * (double(position[0][6]) - net.imageTruth()[2].time),
            double(position[0][0]));
  Table pointing = bundle->Cmatrix(2);
  EXPECT_EQ("InstrumentPointing", pointing.Name());
  EXPECT_EQ(5, pointing.Records());
}

// A solve is refused before it changes anything when the decomposition does
// not suit the solution method, or when an image has no camera.
TEST_F(Generated, TheSolveSettingsAreCheckedTogether) {
  // The two setters take any pair without complaint; it is validateSolveSettings that compares
  // them, so they can be called in either order.
  BundleNetwork &net = make("NoiseFree");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  struct Case {
    QString method;
    BundleAdjust::DecompositionMethod decomposition;
    QString refusal;
  };
  // Begins with the bracket that closes the method's name, so that the refusals in the table can
  // share it.
  const QString ending = "]: SPECIALK decomposes by SPECIALK, SPARSE by CHOLMOD";
  // An empty refusal means the pair is accepted. OLDSPARSE, SVD and QRD pass with whatever
  // decomposition is set, even a value without a name such as 7, because the check concerns
  // SPECIALK and SPARSE alone.
  const Case cases[] = {
      {"SPECIALK", BundleAdjust::SPECIALK, ""},
      {"SPARSE", BundleAdjust::CHOLMOD, ""},
      {"SPECIALK", BundleAdjust::CHOLMOD,
       "The decomposition method [CHOLMOD] does not go with the solution method [SPECIALK" + ending},
      {"SPARSE", BundleAdjust::SPECIALK,
       "The decomposition method [SPECIALK] does not go with the solution method [SPARSE" + ending},
      {"SPARSE", BundleAdjust::DecompositionMethod(0),
       "The decomposition method [0] does not go with the solution method [SPARSE" + ending},
      {"OLDSPARSE", BundleAdjust::CHOLMOD, ""},
      {"SVD", BundleAdjust::SPECIALK, ""},
      {"QRD", BundleAdjust::DecompositionMethod(7), ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.method.toStdString());
    bundle->SetSolutionMethod(c.method);
    bundle->SetDecompositionMethod(c.decomposition);
    if (c.refusal.isEmpty()) {
      // Accepted pairs are checked by the call returning; an exception would fail the test.
      bundle->validateSolveSettings();
    }
    else {
      expectError([&] { bundle->validateSolveSettings(); }, IException::UserError, c.refusal);
    }
  }
}

// The image list is the caller's: an image added to it after construction has
// no camera in the network.
TEST_F(Generated, AnImageWithoutACameraIsNamedBeforeTheSolve) {
  BundleNetwork &net = make("NoiseFree");
  // A second network needs its own folder, or its files would land among those of the first.
  TemporaryFolder other;
  BundleNetwork sweeps(other.path(), BundleNetwork::configuration("SweepsOfTwoImages"));
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  // Passes before the list grows, which ties the failure further down to the added image.
  bundle->validateSolveSettings();
  // The bundle sees this addition because it refers to the caller's list and holds no copy of it.
  net.images().add(sweeps.images().fileName(1));
  expectError([&] { bundle->validateSolveSettings(); }, IException::UserError,
              "The network has no camera for image [" + sweeps.images().fileName(1) + "]");
}

TEST_F(Generated, TheSetUpOfASolveSizesItsStorage) {
  BundleNetwork &net = make("NoiseFree");
  // Ignored before construction, so that this point gets neither a number nor a storage slot.
  net.network().GetPoint(3)->SetIgnored(true);
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  const int valid = net.network().GetNumValidPoints();
  bundle->ComputeNumberPartials();
  // False because no CHOLMOD was started: the default method is SPECIALK. The same holds for the
  // empty sparse normals below.
  EXPECT_FALSE(bundle->Initialize());
  // Three pointing columns for each of nine images. The unknowns are these 27 plus three per valid
  // point.
  EXPECT_EQ(3 * 9, bundle->Rank());
  EXPECT_EQ(3 * valid + 27, bundle->NumberUnknownParameters());
  EXPECT_EQ(size_t(valid), bundle->PointWeights().size());
  EXPECT_EQ(size_t(valid), bundle->PointAprioriSigmas().size());
  EXPECT_FALSE(bundle->Converged());
  EXPECT_FALSE(bundle->Error());
  EXPECT_FALSE(bundle->CholmodStarted());
  EXPECT_TRUE(bundle->SparseNormals().isEmpty());
}

// A second solve on one object starts CHOLMOD again from a clean state,
// with one block column per observation rather than twice as many.
TEST_F(Generated, EverySparseSetUpStartsCholmodAfresh) {
  // Four images in two observations: in observation mode the sparse normals need two block
  // columns, not four.
  BundleNetwork &net = make("SweepsOfTwoImages");
  std::unique_ptr<BundleAdjust> bundle = adjust(net);
  bundle->SetSolutionMethod("SPARSE");
  bundle->SetDecompositionMethod(BundleAdjust::CHOLMOD);
  bundle->SetObservationMode(true);
  bundle->ComputeNumberPartials();
  // Repeated on one object, since blocks left over from an earlier set-up would make the size grow
  // to 4 and then 6.
  for (int solve = 0; solve < 3; solve++) {
    EXPECT_TRUE(bundle->Initialize());
    EXPECT_TRUE(bundle->CholmodStarted());
    EXPECT_EQ(2, bundle->SparseNormals().size());
  }
  // Releasing twice is allowed: the second call finds nothing started and still returns true.
  EXPECT_TRUE(bundle->freeCholMod());
  EXPECT_FALSE(bundle->CholmodStarted());
  EXPECT_TRUE(bundle->freeCholMod());

  // Nothing to solve: CHOLMOD is not started.
  bundle->SetSolveCmatrix(BundleAdjust::CmatrixNone);
  // With neither pointing nor position solved the recount gives zero image parameters, and
  // Initialize reads that count.
  bundle->ComputeNumberPartials();
  EXPECT_FALSE(bundle->Initialize());
  EXPECT_FALSE(bundle->CholmodStarted());
}

TEST_F(Generated, ADestructionAfterTheSparseMethodWithoutASolveFinishesNothing) {
  BundleNetwork &net = make("NoiseFree");
  {
    // Destroyed with SPARSE selected but Initialize never called, so the destructor must go by
    // whether CHOLMOD was started and not by the method's name.
    std::unique_ptr<BundleAdjust> bundle = adjust(net);
    bundle->SetSolutionMethod("SPARSE");
  }
  {
    std::unique_ptr<BundleAdjust> bundle = adjust(net);
    bundle->SetSolutionMethod("SPARSE");
    bundle->SetDecompositionMethod(BundleAdjust::CHOLMOD);
    bundle->ComputeNumberPartials();
    bundle->Initialize();
    // Started under SPARSE, released whatever the method is at the end.
    bundle->SetSolutionMethod("SPECIALK");
  }
  // The network stays the caller's, usable after the adjustments are gone.
  EXPECT_GT(net.network().GetNumPoints(), 0);
  // Asks for a camera to show that the network's contents, and not just the object, survived both
  // destructors.
  EXPECT_NE(nullptr, net.network().Camera(0));
}

// The constructors from files read the network and both lists, own them and
// validate as the held-list constructor does; a literal held list name reaches
// the held list, not the print flag.
TEST_F(Generated, TheFileConstructorsReadAndOwnTheNetworkAndTheirLists) {
  BundleNetwork &net = make("HeldImage");
  const QString cnetFile = m_folder.path() + "/generated.net";
  // Written after generation so that the constructors below read back the same points and
  // measures.
  net.network().Write(cnetFile);
  const int held = net.config().heldImage;

  struct Case {
    const char *name;
    // Returns a raw pointer that the loop hands straight to a unique_ptr, so construction can be
    // delayed until the output is being captured.
    std::function<BundleAdjust *()> construct;
    int heldImages;
  };
  const QString heldList = net.heldListFile();
  // Kept in a named variable because constData points into it. A const char* converts to bool by a
  // standard conversion, which C++ prefers over the user-defined one to QString, so without an
  // overload of its own such a name would be taken for the flag.
  const QByteArray heldLiteral = heldList.toUtf8();
  const Case cases[] = {
      {"held list", [&] { return new BundleAdjust(cnetFile, net.imageListFile(), heldList); }, 1},
      {"literal held list",
       [&] { return new BundleAdjust(cnetFile, net.imageListFile(), heldLiteral.constData(), false); },
       1},
      {"no held list", [&] { return new BundleAdjust(cnetFile, net.imageListFile(), false); }, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    std::unique_ptr<BundleAdjust> bundle;
    // The same two-way ending of the capture as in adjust, which cannot be used here since it
    // builds from objects in memory.
    try {
      bundle.reset(c.construct());
    }
    catch (...) {
      ::testing::internal::GetCapturedStdout();
      throw;
    }
    EXPECT_EQ("Validating network...\nValidation complete!...\n",
              ::testing::internal::GetCapturedStdout());
    // The sign of ownership: true here, false for the constructors that borrow the caller's
    // network and lists.
    EXPECT_TRUE(bundle->CleanUp());
    EXPECT_FALSE(bundle->PointingfixMode());
    EXPECT_EQ(cnetFile, bundle->NetworkFileName());
    EXPECT_EQ(QString(), bundle->OutputFilePrefix());
    EXPECT_EQ(c.heldImages, bundle->NumberHeldImages());
    // Without a held list the same image index answers false, so the answer depends on the list
    // and not on the network file.
    EXPECT_EQ(c.heldImages > 0, bundle->IsHeld(held));
    EXPECT_FALSE(bundle->IsHeld(0));
    EXPECT_EQ(net.images().size(), bundle->Observations());
    EXPECT_EQ(net.images().fileName(2), bundle->FileName(2));
    EXPECT_EQ(size_t(net.network().GetNumPoints()), bundle->PointIndexMap().size());
    EXPECT_DOUBLE_EQ(BundleNetwork::Radius, bundle->BodyRadii()[0].kilometers());
    // The cameras are the read network's, made from the listed cubes.
    EXPECT_EQ(5, bundle->SpVector(2).Records());
  }
}

TEST_F(Generated, TheFileConstructorsRefuseWhatTheirFilesGetWrong) {
  BundleNetwork &net = make("SingleMeasureImage");
  const QString cnetFile = m_folder.path() + "/generated.net";
  net.network().Write(cnetFile);
  const QString single = net.images().fileName(net.config().singleMeasureImage);

  // Both file constructors validate the network.
  const QString heldFirst =
      writeList(m_folder.path() + "/heldfirst.lis", {net.images().fileName(0)});
  ::testing::internal::CaptureStdout();
  expectFailure([&] { BundleAdjust(cnetFile, net.imageListFile(), false); },
                IException::UserError, validationError({single + ": 1"}));
  expectFailure([&] { BundleAdjust(cnetFile, net.imageListFile(), heldFirst, false); },
                IException::UserError, validationError({single + ": 1"}));
  // One capture spans both attempts, and each prints its opening line before failing, which makes
  // two.
  EXPECT_EQ(2, QString::fromStdString(::testing::internal::GetCapturedStdout())
                   .count("Validating network...\n"));

  // A held image missing from the image list fails before validation.
  removeImage(net.network(), net.images().serialNumber(0));
  // Overwrites the earlier file, which still named image 0.
  net.network().Write(cnetFile);
  QStringList others;
  for (int i = 1; i < net.images().size(); i++) others << net.images().fileName(i);
  const QString otherList = writeList(m_folder.path() + "/others.lis", others);
  expectError([&] { BundleAdjust(cnetFile, otherList, heldFirst, false); }, IException::UserError,
              "Held image [" + net.images().serialNumber(0) + "not in FROMLIST");
}

// What the network reader or the list reader refuses on passes through unchanged.
TEST_F(Generated, TheFileConstructorsPassTheReadersErrorsThrough) {
  // In each case one file is absent and the others are good, so the error that arrives shows which
  // reader raised it.
  BundleNetwork &net = make("HeldImage");
  const QString cnetFile = m_folder.path() + "/generated.net";
  net.network().Write(cnetFile);
  const QString missing = m_folder.path() + "/missing";
  // Returns the text of an IException, or an empty string when the action succeeds. Exceptions of
  // other types pass through and fail the test.
  auto errorOf = [](const std::function<void()> &action) {
    try {
      action();
    }
    catch (IException &e) {
      return QString(e.what());
    }
    return QString();
  };
  // The expected texts come from running the readers alone, so the test does not depend on their
  // wording.
  const QString networkError = errorOf([&] { ControlNet reader(missing + ".net"); });
  const QString listError = errorOf([&] { SerialNumberList reader(missing + ".lis", true); });
  // Two empty strings would compare equal, so without these assertions the test could pass
  // although nothing was thrown.
  ASSERT_FALSE(networkError.isEmpty());
  ASSERT_FALSE(listError.isEmpty());
  struct Case {
    const char *name;
    std::function<void()> construct;
    QString error;
  };
  const Case cases[] = {
      {"network, held",
       [&] { BundleAdjust(missing + ".net", net.imageListFile(), net.heldListFile(), false); },
       networkError},
      {"network", [&] { BundleAdjust(missing + ".net", net.imageListFile(), false); },
       networkError},
      {"image list, held",
       [&] { BundleAdjust(cnetFile, missing + ".lis", net.heldListFile(), false); }, listError},
      {"image list", [&] { BundleAdjust(cnetFile, missing + ".lis", false); }, listError},
      {"held list", [&] { BundleAdjust(cnetFile, net.imageListFile(), missing + ".lis", false); },
       listError},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ::testing::internal::CaptureStdout();
    // No try block is needed around this one, as errorOf has already caught the IException by the
    // time the capture ends.
    const QString error = errorOf(c.construct);
    ::testing::internal::GetCapturedStdout();
    // Compares the entire text, so a message added around the reader's error would show up.
    EXPECT_EQ(c.error, error);
  }
}
