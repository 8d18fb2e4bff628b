/*
 * Solves the bundle adjustment by iterated weighted least squares through a LeastSquares solver,
 * with a choice of sparse, SVD or QR solution. Each pass of the main loop measures the residuals,
 * tests for convergence, has every unignored point add two rows per measure, solves, and adds the
 * corrections to the cameras and points, which the next pass linearizes about. The column layout
 * is the shared contract: image parameters (position, then pointing) and point coordinates sit at
 * the same indices when rows are built, when corrections are applied and when covariances are
 * read. After convergence the solver's accumulated corrections are copied out before the
 * statistics and the report.
 */
#include "BundleAdjust.h"

#include <cmath>
#include <cstdio>
#include <ctime>

#include <gmm/gmm.h>

#include "Application.h"
#include "BasisFunction.h"
#include "Camera.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "LeastSquares.h"
#include "Longitude.h"
#include "Progress.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "StatCumProbDistDynCalc.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    constexpr double DegreesPerRadian = 57.29577951308232;

    // Returns 0 for an empty accumulator, so that no division by a zero count puts a NaN in the
    // iteration report.
    double rootMeanSquare(const Statistics &statistics) {
      return statistics.ValidPixels() > 0
                 ? std::sqrt(statistics.SumSquare() / double(statistics.ValidPixels()))
                 : 0.0;
    }
  }


  // Runs the whole adjustment and returns the largest residual found at the start of the pass that
  // met the criterion. Weights, polynomials and a priori coordinates are prepared once, ahead of
  // the loop. Cameras and points are updated in place, so a run that throws leaves them with the
  // corrections of the passes already made.
  double BundleAdjust::Solve() {
    ComputeNumberPartials();
    ComputeImageParameterWeights();
    fitImagePolynomials();
    m_controlNet->ComputeApriori();
    giveBodyRadiiToPoints();
    m_iteration = -1;
    const std::clock_t start = std::clock();

    // One basis term per unknown, so a coefficient's index is its column number; Update() relies
    // on that to find each correction.
    m_numBasisColumns = BasisColumns();
    BasisFunction basis("Bundle", m_numBasisColumns, m_numBasisColumns);
    m_leastSquares.reset();
    if (m_solutionMethod == "OLDSPARSE") {
      // The sparse solver is sized up front: two rows, x and y, for each valid measure, so 500
      // measures make 1000 rows.
      m_leastSquares = std::make_unique<LeastSquares>(
          basis, true, 2 * m_controlNet->GetNumValidMeasures(), m_numBasisColumns, true);
      SetParameterWeights();
    }
    else {
      m_leastSquares = std::make_unique<LeastSquares>(basis, false, 0, 0, false);
    }

    // Sized once here and reused by AddPartials() for every measure; both rows span all the
    // unknowns.
    m_leastSquaresSampleWork.assign(size_t(m_numBasisColumns), 0.0);
    m_leastSquaresLineWork.assign(size_t(m_numBasisColumns), 0.0);
    m_sigma0 = 0.0;
    // Starts well away from the initial m_sigma0 of 0, so that pass 0 differs by 10 and goes on to
    // solve under any threshold below that.
    double previousSigma0 = 10.0;
    double sigmaXY = 0.0, sigmaHat = 0.0, sigmaX = 0.0, sigmaY = 0.0;

    // Passes are numbered from 0 and at most the limit of them run, so a
    // limit of n allows n solves (none for 0).
    while (m_iteration + 1 < m_maxIterations) {
      m_iteration++;
      m_controlNet->ComputeResiduals();
      m_maxResidual = m_controlNet->GetMaximumResidual();
      // Logged before this pass solves, so the sigmas describe the pass before; in pass 0 they are
      // still zero.
      IterationSummary(m_controlNet->AverageResidual(), sigmaXY, sigmaHat, sigmaX, sigmaY);

      m_statsX.Reset();
      m_statsY.Reset();
      m_statsRx.Reset();
      m_statsRy.Reset();
      m_statsRxy.Reset();

      const double s = m_sigma0;
      // Compares the sigma0 of the last two solves. Pass 2, for instance, compares solve 1 with
      // solve 0, while pass 1 compares solve 0 with the initial 0. A solve is therefore judged
      // only at the head of the following pass, after its corrections have been applied and the
      // residuals recomputed.
      if (std::fabs(previousSigma0 - s) <= m_convergenceThreshold) {
        m_converged = true;
        m_elapsedTime = processorSeconds(start);
        // Must come before the statistics and the report, which follow with the corrections
        // already in place.
        GetSparseParameterCorrections();
        // Only the sparse solver keeps the factor that error propagation
        // inverts; the dense methods have no covariance to give.
        if (m_errorPropagation && m_solutionMethod == "OLDSPARSE") {
          const std::clock_t propagationStart = std::clock();
          Progress progress;
          progress.SetText("Performing Error Propagation...");
          // The sigmas are read from the covariance matrix, so they are set only when the
          // propagation reports success.
          if (m_leastSquares->SparseErrorPropagation()) {
            SetPostBundleSigmas();
          }
          m_errorPropagationElapsedTime = processorSeconds(propagationStart);
        }
        ComputeBundleStatistics();
        Output();
        return m_maxResidual;
      }

      // Drops the equations of the last pass; in pass 0 the solver has just been built.
      if (m_iteration > 0) {
        m_leastSquares->Reset();
      }
      // The residual distribution holds the residuals of the last pass,
      // as on the Cholesky paths, for the report's percentiles.
      m_residualDistribution->setQuantiles(101);
      // Kept parallel to the solver's rows: entry k is the weight of row k, so it has to restart
      // whenever the rows do.
      m_leastSquaresRowWeights.clear();
      try {
        for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
          AddPartials(i);
        }
        // Only the sparse solve reports a column of zeros; after SVD or QRD this stays 0 and the
        // check below passes.
        int zeroColumn = 0;
        if (m_solutionMethod == "SVD") {
          m_leastSquares->Solve(LeastSquares::SVD);
        }
        else if (m_solutionMethod == "QRD") {
          m_leastSquares->Solve(LeastSquares::QRD);
        }
        else {
          zeroColumn = m_leastSquares->Solve(LeastSquares::SPARSE);
        }
        if (zeroColumn != 0) {
          QString message = "Solution matrix has a column of zeros which probably ";
          // Image columns come before point columns, so the position of the empty column tells
          // which kind it is. With 4 observations of 6 parameters each, column 24 is put down to
          // an image and column 25 to a point.
          if (Observations() * m_numImagePartials < zeroColumn) {
            message += "indicates a point with no measures.  Running the program, ";
          }
          else {
            message += "indicates an image with no points.  Running the program, ";
          }
          message += "netaudit, before trueup should catch these problems.";
          throw IException(IException::UserError, message, TAVI_FILEINFO);
        }
      }
      catch (IException &e) {
        // Adds the iteration to whatever failed in the pass: a point that would not project, the
        // solver itself, or the zero column above.
        throw IException(e, IException::UserError,
                         "Unable to solve in BundleAdjust, Iteration " + toString(m_iteration) +
                             " of " + toString(m_maxIterations) +
                             ", Sigma0 = " + toString(m_convergenceThreshold),
                         TAVI_FILEINFO);
      }

      // Applied before the statistics below, which use the solver's residuals and the values
      // AddPartials() gathered, neither of which needs the old geometry.
      Update(basis);

      const std::vector<double> residuals = m_leastSquares->Residuals();
      // Rows were added as x, y, x, y, so even entries are x residuals and odd ones y.
      for (size_t k = 0; k < residuals.size(); k++) {
        (k % 2 == 0 ? m_statsRx : m_statsRy).AddData(residuals[k]);
        m_statsRxy.AddData(residuals[k]);
      }
      m_numObservations = m_leastSquares->KnownCount();
      m_numUnknownParameters = m_numBasisColumns;

      // Half the rows belong to each axis, so each axis is averaged over half the count.
      const int half = m_numObservations / 2;
      const double rmsX = std::sqrt(m_statsRx.SumSquare() / half);
      const double rmsY = std::sqrt(m_statsRy.SumSquare() / half);
      const double rmsXY = std::sqrt(m_statsRxy.SumSquare() / m_numObservations);
      std::printf("avg rxy: %20.10lf\nrms x: %20.10lf\nrms y: %20.10lf\nrms xy: %20.10lf\n",
                  m_statsRxy.Average(), rmsX, rmsY, rmsXY);

      // These are the measured minus computed values from before the solve, unlike the solver's
      // own residuals summarized above.
      const double sumSquares = m_statsX.SumSquare() + m_statsY.SumSquare();
      sigmaXY = std::sqrt(sumSquares / m_leastSquares->KnownCount());
      m_degreesOfFreedom = m_leastSquares->DegreesOfFreedom();
      sigmaHat = 0.0;
      // With as many observations as unknowns there is no redundancy to divide by, and sigmaHat
      // stays 0.
      if (m_numObservations != m_numBasisColumns) {
        sigmaHat = std::sqrt(sumSquares / m_degreesOfFreedom);
      }
      m_sigma0 = m_leastSquares->Sigma0();
      if (m_solutionMethod == "QRD") {
        // The QR solve leaves the solver's sigma0 as it was (0), which
        // would end the loop after one solve at whatever state it left;
        // it gets the SVD solve's measure, from the same residuals.
        double sum = 0.0;
        // Square root of the weighted sum of squares, not divided by the degrees of freedom.
        // Weights of 4 with residuals 0.1 and 0.2 give 0.04 + 0.16 = 0.2, so sigma0 is about
        // 0.447.
        for (size_t k = 0; k < residuals.size() && k < m_leastSquaresRowWeights.size(); k++) {
          sum += m_leastSquaresRowWeights[k] * residuals[k] * residuals[k];
        }
        m_sigma0 = std::sqrt(sum);
      }
      std::printf("Observations: %d   Unknowns: %d\n", m_numObservations, m_numUnknownParameters);
      std::printf("SigmaHat: %20.10lf   Sigma0: %20.10lf\n", sigmaHat, m_sigma0);

      // Taken now because the next pass resets both accumulators after logging these values.
      sigmaX = rootMeanSquare(m_statsX);
      sigmaY = rootMeanSquare(m_statsY);
      // s is the sigma0 this pass began with, which becomes the older of the two compared in the
      // next pass.
      previousSigma0 = s;
    }

    // Reached when the allowed passes run out, or at once when the limit is 0.
    throw IException(IException::UserError,
                     "Did not converge to Sigma0 criteria [" + toString(m_convergenceThreshold) +
                         "] in less than [" + toString(m_maxIterations) + "] iterations",
                     TAVI_FILEINFO);
  }


  // Logs one group named after the current iteration. The maximum residual and sigma0 are read
  // from members, so m_maxResidual must be refreshed before the call.
  void BundleAdjust::IterationSummary(double averageError, double sigmaXY, double sigmaHat,
                                      double sigmaX, double sigmaY) {
    (void)sigmaHat;
    PvlGroup group("Iteration" + toString(m_iteration));
    group.addKeyword(PvlKeyword("MaximumError", toString(m_maxResidual), "pixels"));
    group.addKeyword(PvlKeyword("AverageError", toString(averageError), "pixels"));
    group.addKeyword(PvlKeyword("SigmaXY", toString(sigmaXY), "mm"));
    group.addKeyword(PvlKeyword("Sigma0", toString(m_sigma0), "mm"));
    group.addKeyword(PvlKeyword("SigmaX", toString(sigmaX), "mm"));
    group.addKeyword(PvlKeyword("SigmaY", toString(sigmaY), "mm"));
    addTierKeywords(group);
    logIterationGroup(group);
  }


  // Adds the two linearized equations of every unignored measure of one point. A row is zero
  // except in the columns of the measure's image and of the point, and its right side is the focal
  // plane misfit. It also feeds the residual statistics and the report's distribution.
  void BundleAdjust::AddPartials(int pointIndex) {
    const ControlPoint *point = m_controlNet->GetPoint(pointIndex);
    if (point->IsIgnored()) {
      return;
    }
    // Update() repeats this rule and the next one; if they disagree, corrections are read from
    // columns that were never filled.
    const bool radiusColumn = m_solveRadius || m_solutionMethod == "OLDSPARSE";
    const bool pointColumns = point->GetType() != ControlPoint::Fixed ||
                              m_solutionMethod == "SPECIALK" || m_solutionMethod == "SPARSE" ||
                              m_solutionMethod == "OLDSPARSE";
    const SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
    // These depend on the point alone, so they are found once and shared by all its measures.
    const std::vector<double> latitudePartial =
        CameraGroundMap::PointPartial(surfacePoint, CameraGroundMap::PartialLatitude);
    const std::vector<double> longitudePartial =
        CameraGroundMap::PointPartial(surfacePoint, CameraGroundMap::PartialLongitude);
    std::vector<double> radiusPartial;
    if (radiusColumn) {
      radiusPartial = CameraGroundMap::PointPartial(surfacePoint, CameraGroundMap::PartialRadius);
    }

    std::vector<double> &x = m_leastSquaresSampleWork;
    std::vector<double> &y = m_leastSquaresLineWork;
    for (int j = 0; j < point->GetNumMeasures(); j++) {
      const ControlMeasure *measure = point->GetMeasure(j);
      if (measure->IsIgnored()) {
        continue;
      }
      // The buffers still hold the previous measure, whose image columns would otherwise leak into
      // this row.
      std::fill(x.begin(), x.begin() + m_numBasisColumns, 0.0);
      std::fill(y.begin(), y.begin() + m_numBasisColumns, 0.0);
      Camera *camera = measure->Camera();
      if (camera->GetCameraType() != 0 &&
          !camera->SetImage(measure->GetSample(), measure->GetLine())) {
        std::printf("\n***Call to Camera::SetImage failed - need to handle this***\n");
      }
      CameraGroundMap *groundMap = camera->GroundMap();
      double computedX = 0.0;
      double computedY = 0.0;
      if (!groundMap->GetXY(surfacePoint, &computedX, &computedY)) {
        throw IException(IException::UserError,
                         "Unable to map apriori surface point for measure " +
                             measure->GetCubeSerialNumber() + " on point " + point->GetId() +
                             " into focal plane",
                         TAVI_FILEINFO);
      }
      // Walks through the image's columns in the order Update() reads them back: all coefficients
      // of one axis, then the next, then the angles. With 3 position coefficients the axes start
      // at offsets 0, 3 and 6, and the pointing at 9.
      int col =
          ImageIndex(m_serialNumberList->serialNumberIndex(measure->GetCubeSerialNumber()));
      if (m_positionSolveType != PositionNone) {
        for (int axis = 0; axis < 3; axis++) {
          for (int k = 0; k < m_numPositionCoefficients; k++, col++) {
            groundMap->GetdXYdPosition(SpicePosition::PartialType(axis), k, &x[size_t(col)],
                                       &y[size_t(col)]);
          }
        }
      }
      if (m_cmatrixSolveType != CmatrixNone) {
        const int angles = m_solveTwist ? 3 : 2;
        for (int angle = 0; angle < angles; angle++) {
          for (int k = 0; k < m_numPointingCoefficients; k++, col++) {
            groundMap->GetdXYdOrientation(SpiceRotation::PartialType(angle), k, &x[size_t(col)],
                                          &y[size_t(col)]);
          }
        }
      }
      if (pointColumns) {
        const size_t p = size_t(PointIndex(pointIndex));
        groundMap->GetdXYdPoint(latitudePartial, &x[p], &y[p]);
        groundMap->GetdXYdPoint(longitudePartial, &x[p + 1], &y[p + 1]);
        if (radiusColumn) {
          groundMap->GetdXYdPoint(radiusPartial, &x[p + 2], &y[p + 2]);
        }
      }
      // Measured minus computed, so the solution is a correction to be added to the current
      // parameters.
      const double dx = measure->GetFocalPlaneMeasuredX() - computedX;
      const double dy = measure->GetFocalPlaneMeasuredY() - computedY;
      const double pixelPitch = camera->PixelPitch();
      // Takes a measurement error of 1.4 pixels, in focal plane units. A pitch of 0.01 gives a
      // sigma of 0.014 and a weight of about 5102.
      const double sigma = 1.4 * pixelPitch;
      const double weight = 1.0 / (sigma * sigma);
      // x first, then y: Solve() separates the residuals by even and odd row.
      m_leastSquares->AddKnown(x, dx, weight);
      m_leastSquares->AddKnown(y, dy, weight);
      // Pushed twice, once for each row just added.
      m_leastSquaresRowWeights.push_back(weight);
      m_leastSquaresRowWeights.push_back(weight);
      // Dividing by the pitch turns focal plane units into pixels; the statistics below keep the
      // undivided values.
      m_residualDistribution->addObs(dx / pixelPitch);
      m_residualDistribution->addObs(dy / pixelPitch);
      m_statsX.AddData(dx);
      m_statsY.AddData(dy);
    }
  }


  // Adds the solved corrections to the camera polynomials and point coordinates, reading the
  // coefficients by the column layout of AddPartials().
  void BundleAdjust::Update(BasisFunction &basis) {
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      // Held images keep their position and pointing.
      if (m_numHeldImages > 0 &&
          m_heldSerialNumberList->hasSerialNumber(m_serialNumberList->serialNumber(i))) {
        continue;
      }
      Camera *camera = m_controlNet->Camera(i);
      int col = ImageIndex(i);
      if (m_positionSolveType != PositionNone) {
        SpicePosition *position = camera->instrumentPosition();
        std::vector<double> axes[3];
        position->GetPolynomial(axes[0], axes[1], axes[2]);
        for (std::vector<double> &axis : axes) {
          // The polynomial keeps its degree; only the solved coefficients move.
          for (int j = 0; j < m_numPositionCoefficients; j++, col++) {
            // A coefficient beyond the polynomial's length is dropped, but col still advances,
            // which keeps the following axes aligned with their columns.
            if (size_t(j) < axis.size()) axis[size_t(j)] += basis.Coefficient(col);
          }
        }
        position->SetPolynomial(axes[0], axes[1], axes[2],
                                SpicePosition::Source(m_positionSource));
      }
      if (m_cmatrixSolveType != CmatrixNone) {
        SpiceRotation *rotation = camera->instrumentRotation();
        std::vector<double> angles[3];
        rotation->GetPolynomial(angles[0], angles[1], angles[2]);
        // Without twist the third angle is passed back below just as it was read.
        const int solved = m_solveTwist ? 3 : 2;
        for (int a = 0; a < solved; a++) {
          for (int j = 0; j < m_numPointingCoefficients; j++, col++) {
            if (size_t(j) < angles[a].size()) angles[a][size_t(j)] += basis.Coefficient(col);
          }
        }
        rotation->SetPolynomial(angles[0], angles[1], angles[2],
                                SpiceRotation::Source(m_pointingSource));
      }
    }

    const bool pathSolvesFixed = m_solutionMethod == "SPECIALK" || m_solutionMethod == "SPARSE" ||
                                 m_solutionMethod == "OLDSPARSE";
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      // Skipped points have no correction to read: ignored ones add no rows, and fixed ones get
      // point columns only under the methods named above.
      if (point->IsIgnored() || (!pathSolvesFixed && point->GetType() == ControlPoint::Fixed)) {
        continue;
      }
      SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
      double latitude = surfacePoint.GetLatitude().degrees();
      double longitude = surfacePoint.GetLongitude().degrees();
      double radius = surfacePoint.GetLocalRadius().meters();
      const int p = PointIndex(i);
      // Angular corrections are in radians and the coordinates in degrees: 0.001 becomes about
      // 0.0573 degrees.
      latitude += DegreesPerRadian * basis.Coefficient(p);
      longitude += DegreesPerRadian * basis.Coefficient(p + 1);
      wrapPointCoordinates(latitude, longitude);
      if (m_solveRadius || m_solutionMethod == "OLDSPARSE") {
        // The correction is in kilometers and the radius in meters, so 0.002 moves the point by 2
        // m.
        radius += 1000.0 * basis.Coefficient(p + 2);
      }
      surfacePoint.SetSphericalCoordinates(Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole),
                                           Longitude(longitude, Angle::Degrees),
                                           Distance(radius, Distance::Meters));
      // The changes were made to a local object and take effect only when it is stored back.
      point->SetAdjustedSurfacePoint(surfacePoint);
    }
  }


  // Splits the solver's running totals into image and point corrections. The vector holds the
  // image parameters first, then three values per valid point: 30 values with 4 valid points leave
  // 18 for the images, and the second point starts at index 21.
  void BundleAdjust::GetSparseParameterCorrections() {
    const int valid = m_controlNet->GetNumValidPoints();
    m_pointCorrections.assign(size_t(valid), boost::numeric::ublas::zero_vector<double>(3));
    m_leastSquaresCorrections = m_leastSquares->ParameterCorrections();
    // Only the sparse solver keeps running totals; without them the
    // corrections stay zero (read as such by every report).
    const long imageCount = long(m_leastSquaresCorrections.size()) - 3L * valid;
    // An empty vector makes the count negative whenever there are valid points; the point
    // corrections are already zeroed by then.
    if (imageCount < 0) {
      m_imageCorrections.resize(0);
      return;
    }
    m_imageCorrections.resize(size_t(imageCount));
    for (long k = 0; k < imageCount; k++) {
      m_imageCorrections(size_t(k)) = m_leastSquaresCorrections[size_t(k)];
    }
    for (int k = 0; k < valid; k++) {
      for (size_t c = 0; c < 3; c++) {
        m_pointCorrections[size_t(k)](c) =
            m_leastSquaresCorrections[size_t(imageCount + 3L * k) + c];
      }
    }
  }


  // Writes each point's sigmas from the diagonal of the covariance matrix, which must already have
  // been formed by the solver's error propagation.
  void BundleAdjust::SetPostBundleSigmas() {
    LeastSquares::SparseMatrix &covariance = m_leastSquares->CovarianceMatrix();
    // Point columns start right after the image parameters, three to a point.
    size_t col = size_t(m_numImageParameters);
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        // Leaves col where it is, since ignored points take up no columns.
        continue;
      }
      SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
      const double latSigma = std::sqrt(covariance(col, col)) * m_radiansToMeters;
      // A radian of longitude spans less ground away from the equator; at latitude 60 degrees the
      // cosine halves the distance.
      const double lonSigma = std::sqrt(covariance(col + 1, col + 1)) * m_radiansToMeters *
                              std::cos(surfacePoint.GetLatitude().radians());
      // Already a length, in kilometers, so it needs no scaling from radians.
      const double radSigma = std::sqrt(covariance(col + 2, col + 2));
      surfacePoint.SetSphericalSigmasDistance(Distance(latSigma, Distance::Meters),
                                              Distance(lonSigma, Distance::Meters),
                                              Distance(radSigma, Distance::Kilometers));
      point->SetAdjustedSurfacePoint(surfacePoint);
      col += 3;
    }
  }
}
