/*
 * Drives the adjustment from first iteration to finished report. SolveCholesky() repeats
 * solveLoopStep() until testConvergence() accepts the result, a step fails or the iteration limit
 * is reached, and between iterations it retunes the current maximum likelihood tier from the
 * residual distribution. After the loop, error propagation runs only for a converged solution;
 * WrapUp() then computes the residual and sigma statistics that Output() prints, so this order has
 * to stay. The steps pass nothing but the previous Sigma0 between them and otherwise share members
 * such as m_sigma0, m_currentTier, m_converged and m_iteration.
 */
#include "BundleAdjust.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "Application.h"
#include "Camera.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "IException.h"
#include "IString.h"
#include "MaximumLikelihoodWFunctions.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "StatCumProbDistDynCalc.h"
#include "SurfacePoint.h"

namespace Tavi {
  namespace {
    //! Processor seconds since the clock reading start.
    double processorSecondsSince(std::clock_t start) {
      // Both sides become double before the division so that fractions survive: 1500000 ticks at
      // 1000000 per second give 1.5, not 1.
      return double(std::clock() - start) / double(CLOCKS_PER_SEC);
    }
  }


  double BundleAdjust::processorSeconds(std::clock_t start) {
    return processorSecondsSince(start);
  }


  // A priori points of the network carry no body radii, and sigmas in
  // meters cannot be read or set without them: every point gets the
  // target's radii that the adjustment read from its first image (all
  // images of one adjustment share one target).
  void BundleAdjust::giveBodyRadiiToPoints() {
    // Only the first radius is tested, so the three are expected to be set together; without them
    // the points stay as they are.
    if (!m_bodyRadii[0].isValid()) {
      return;
    }
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        continue;
      }
      SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
      if (!surfacePoint.Valid()) {
        continue;
      }
      // surfacePoint is a local object, so the radii reach the control point only through the set
      // call that follows.
      surfacePoint.SetRadii(m_bodyRadii[0], m_bodyRadii[1], m_bodyRadii[2]);
      point->SetAdjustedSurfacePoint(surfacePoint);
    }
  }


  bool BundleAdjust::SolveCholesky() {
    beginSolve();
    const std::clock_t start = std::clock();
    // Starting from 0.0, the first iteration passes the Sigma0 test only if Sigma0 itself lies
    // within the threshold.
    double previousSigma0 = 0.0;
    m_maxIterationsReached = false;

    while (true) {
      std::printf("starting iteration %d\n", m_iteration);
      const std::clock_t iterationStart = std::clock();
      if (!solveLoopStep()) {
        m_converged = false;
        m_error = true;
        break;
      }
      std::printf("Iteration: %d\nSigma0: %20.10lf\n", m_iteration, m_sigma0);
      std::printf("Observations: %d\nConstrained Parameters:%d\nUnknowns: %d\n"
                  "Degrees of Freedom: %d\n",
                  m_numObservations, m_numConstrainedPointParameters, m_numUnknownParameters,
                  m_degreesOfFreedom);

      // Convergence is tested before the iteration limit, so a solve that settles in its last
      // permitted iteration still counts as converged. The call may also raise m_currentTier, and
      // the retuning below then works on the new tier.
      if (testConvergence(previousSigma0)) {
        break;
      }

      std::printf("Maximum Likelihood Tier: %d\n", m_currentTier);
      if (m_tierEnabled[m_currentTier]) {
        retuneTier();
      }
      std::printf("End of Iteration %d\nElapsed Time: %20.10lf\n", m_iteration,
                  processorSecondsSince(iterationStart));

      if (m_iteration >= m_maxIterations) {
        m_maxIterationsReached = true;
        break;
      }
      // Reached only when another iteration follows, so the report still finds in the distribution
      // what the last iteration left there.
      m_residualDistribution->setQuantiles(101);
      // A loop left by a break keeps its factor, which therefore still exists when
      // errorPropagation() runs. cholmod_free_factor() also sets the pointer to null.
      if (m_decompositionMethod == CHOLMOD && m_cholmodFactor) {
        cholmod_free_factor(&m_cholmodFactor, &m_cholmodCommon);
      }
      // Logged before m_iteration advances, so the group carries the number of the iteration it
      // describes. The iteration that ends the loop is logged by the call at the end of this
      // method.
      SpecialKIterationSummary();
      m_iteration++;
      previousSigma0 = m_sigma0;
    }

    if (m_converged && m_errorPropagation) {
      const std::clock_t propagationStart = std::clock();
      std::printf("\nStarting Error Propagation");
      std::fflush(stdout);
      errorPropagation();
      std::puts("\n\nError Propagation Complete");
      m_errorPropagationElapsedTime = processorSecondsSince(propagationStart);
    }
    m_elapsedTime = processorSecondsSince(start);

    WrapUp();
    std::puts("\nGenerating report files");
    std::fflush(stdout);
    Output();
    std::puts("\nBundle complete");
    // Has to follow the timing above, because the group of a converged solve includes both elapsed
    // times.
    SpecialKIterationSummary();
    std::fflush(stdout);
    return true;
  }


  bool BundleAdjust::solveLoopStep() {
    return solveIteration();
  }


  bool BundleAdjust::testConvergence(double previousSigma0) {
    if (m_pointingfixMode) {
      // Pointingfix mode ignores Sigma0 and the tiers: one correction larger than the threshold,
      // in either direction, is enough to ask for another iteration.
      for (size_t k = 0; k < m_imageSolution.size(); k++) {
        if (std::fabs(m_imageSolution(k)) > m_convergenceThreshold) {
          return false;
        }
      }
      m_converged = true;
      std::puts("Pointingfix Bundle has converged");
      return true;
    }
    if (std::fabs(previousSigma0 - m_sigma0) > m_convergenceThreshold) {
      return false;
    }
    // Sigma0 has settled for the current tier. With tiers 0 and 1 enabled, the first settling
    // moves to tier 1 and returns false; the second finds tier 2 disabled and converges. The range
    // test comes first because tier 2 is the last valid index.
    const int next = m_currentTier + 1;
    if (next > 2 || !m_tierEnabled[next]) {
      m_converged = true;
      std::puts("Bundle has converged");
      return true;
    }
    m_currentTier = next;
    return false;
  }


  // The distribution answers only once it holds as many observations as
  // its nodes; a small network that cannot fill them keeps the tier's
  // tweaking constant (its model's default at first) and goes on.
  void BundleAdjust::retuneTier() {
    double constant = 0.0;
    double median = 0.0;
    try {
      // Both values are read before anything is changed, so an exception leaves the tweaking
      // constant and the stored median as they were.
      constant = m_r2ResidualDistribution->value(m_tierQuantiles[m_currentTier]);
      median = m_r2ResidualDistribution->value(0.5);
    }
    catch (IException &) {
      m_r2ResidualDistribution->setQuantiles(101);
      return;
    }
    // A constant of zero or less is not applied, but the median is still recorded.
    if (constant > 0.0) {
      m_weightFunctions[m_currentTier]->setTweakingConstant(constant);
    }
    m_medianR2Residual = median;
    std::printf("  Median of R^2 residuals:  %lf\n", m_medianR2Residual);
    m_r2ResidualDistribution->setQuantiles(101);
  }


  void BundleAdjust::SpecialKIterationSummary() {
    QString name = "Iteration" + QString::number(m_iteration);
    if (m_converged) {
      name += ": Final";
    }
    PvlGroup group(name);
    group.addKeyword(PvlKeyword("Sigma0", toString(m_sigma0)));
    group.addKeyword(PvlKeyword("Observations", toString(m_numObservations)));
    group.addKeyword(
        PvlKeyword("Constrained_Point_Parameters", toString(m_numConstrainedPointParameters)));
    group.addKeyword(
        PvlKeyword("Constrained_Image_Parameters", toString(m_numConstrainedImageParameters)));
    group.addKeyword(PvlKeyword("Unknown_Parameters", toString(m_numUnknownParameters)));
    group.addKeyword(PvlKeyword("Degrees_of_Freedom", toString(m_degreesOfFreedom)));
    // A measure contributes two observations, sample and line, so 14 rejected observations are 7
    // rejected measures.
    group.addKeyword(PvlKeyword("Rejected_Measures", toString(m_numRejectedObservations / 2)));
    addTierKeywords(group);
    if (m_converged) {
      group.addKeyword(PvlKeyword("Converged", "TRUE"));
      group.addKeyword(PvlKeyword("TotalElapsedTime", toString(m_elapsedTime)));
      if (m_errorPropagation) {
        group.addKeyword(
            PvlKeyword("ErrorPropagationElapsedTime", toString(m_errorPropagationElapsedTime)));
      }
    }
    logIterationGroup(group);
  }


  void BundleAdjust::addTierKeywords(PvlGroup &group) const {
    if (m_currentTier < 0 || m_currentTier > 2 || !m_tierEnabled[m_currentTier]) {
      return;
    }
    group.addKeyword(PvlKeyword("Maximum_Likelihood_Tier: ", toString(m_currentTier)));
    group.addKeyword(PvlKeyword("Median_of_R^2_residuals: ", toString(m_medianR2Residual)));
  }


  void BundleAdjust::logIterationGroup(PvlGroup &group) {
    std::ostringstream text;
    text << group << std::endl;
    // The text is collected whether or not it is printed; logging also needs a running
    // application, hence the test of iApp.
    m_iterationSummary += QString::fromStdString(text.str());
    if (m_printSummary && iApp) {
      Application::Log(group);
    }
  }


  bool BundleAdjust::WrapUp() {
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (!point->IsIgnored()) {
        // Refreshes the residuals stored in the measures, which ComputeBundleStatistics() reads
        // next.
        point->ComputeResiduals();
      }
    }
    return ComputeBundleStatistics();
  }


  bool BundleAdjust::ComputeBundleStatistics() {
    const size_t images = size_t(m_serialNumberList->size());
    // The three vectors are indexed by position in the serial number list, and OutputHeader()
    // reads them by the same index.
    m_imageSampleResidualStats.resize(images);
    m_imageLineResidualStats.resize(images);
    m_imageResidualStats.resize(images);

    const int points = m_controlNet->GetNumPoints();
    for (int i = 0; i < points; i++) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored() || point->IsRejected()) {
        continue;
      }
      for (int j = 0; j < point->GetNumMeasures(); j++) {
        const ControlMeasure *measure = point->GetMeasure(j);
        if (measure->IsIgnored() || measure->IsRejected()) {
          continue;
        }
        const int index = m_serialNumberList->serialNumberIndex(measure->GetCubeSerialNumber());
        if (index < 0 || size_t(index) >= images) {
          continue;
        }
        const double sample = std::fabs(measure->GetSampleResidual());
        const double line = std::fabs(measure->GetLineResidual());
        m_imageSampleResidualStats[size_t(index)].AddData(sample);
        m_imageLineResidualStats[size_t(index)].AddData(line);
        // The combined statistics take two values per measure: residuals of 3 and 4 pixels give an
        // RMS of sqrt((9 + 16) / 2), about 3.54.
        m_imageResidualStats[size_t(index)].AddData(line);
        m_imageResidualStats[size_t(index)].AddData(sample);
      }
    }

    if (!m_errorPropagation) {
      return true;
    }
    Statistics latitudes;
    Statistics longitudes;
    Statistics radii;
    for (int i = 0; i < points; i++) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      // Unlike the residual loop above, this one leaves out ignored points only; rejected points
      // count in the sigma statistics.
      if (point->IsIgnored()) {
        continue;
      }
      const SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
      const double latitude = surfacePoint.GetLatSigmaDistance().meters();
      const double longitude = surfacePoint.GetLonSigmaDistance().meters();
      const double radius = surfacePoint.GetLocalRadiusSigma().meters();
      latitudes.AddData(latitude);
      longitudes.AddData(longitude);
      radii.AddData(radius);
      const QString id = point->GetId();
      if (i == 0) {
        m_minSigmaLatitude = m_maxSigmaLatitude = latitude;
        m_minSigmaLongitude = m_maxSigmaLongitude = longitude;
        m_minSigmaLatitudePointId = m_maxSigmaLatitudePointId = id;
        m_minSigmaLongitudePointId = m_maxSigmaLongitudePointId = id;
        if (m_solveRadius) {
          m_minSigmaRadius = m_maxSigmaRadius = radius;
          m_minSigmaRadiusPointId = m_maxSigmaRadiusPointId = id;
        }
        continue;
      }
      // The comparisons are strict, so on a tie the point found earlier keeps its id in the
      // summary.
      if (latitude > m_maxSigmaLatitude) {
        m_maxSigmaLatitude = latitude;
        m_maxSigmaLatitudePointId = id;
      }
      if (longitude > m_maxSigmaLongitude) {
        m_maxSigmaLongitude = longitude;
        m_maxSigmaLongitudePointId = id;
      }
      if (m_solveRadius && radius > m_maxSigmaRadius) {
        m_maxSigmaRadius = radius;
        m_maxSigmaRadiusPointId = id;
      }
      if (latitude < m_minSigmaLatitude) {
        m_minSigmaLatitude = latitude;
        m_minSigmaLatitudePointId = id;
      }
      if (longitude < m_minSigmaLongitude) {
        m_minSigmaLongitude = longitude;
        m_minSigmaLongitudePointId = id;
      }
      if (m_solveRadius && radius < m_minSigmaRadius) {
        m_minSigmaRadius = radius;
        m_minSigmaRadiusPointId = id;
      }
    }
    m_rmsSigmaLatitude = latitudes.Rms();
    m_rmsSigmaLongitude = longitudes.Rms();
    m_rmsSigmaRadius = radii.Rms();
    return true;
  }
}
