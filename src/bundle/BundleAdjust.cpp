/*
 * Sets up a least-squares adjustment of camera pointing, spacecraft position and ground points
 * over a control network: it takes the settings, lays the unknowns out in columns, sizes the
 * storage and turns a priori sigmas into weights. The constructors borrow or read the network and
 * image lists, then pass through construct and Init, which set the defaults. Columns hold the
 * image blocks first, one per image or, in observation mode, per observation, and the point blocks
 * after them. Settings come before ComputeNumberPartials, whose counts ImageIndex, BasisColumns,
 * Initialize and the weight methods read. Held images keep their columns and get a huge weight
 * instead of being taken out.
 */
#include "BundleAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <limits>

#include "Camera.h"
#include "CameraDistortionMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "IException.h"
#include "IString.h"
#include "Latitude.h"
#include "LeastSquares.h"
#include "Longitude.h"
#include "MaximumLikelihoodWFunctions.h"
#include "NaifToolkit.h"
#include "ObservationNumberList.h"
#include "Progress.h"
#include "SerialNumberList.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "StatCumProbDistDynCalc.h"
#include "SurfacePoint.h"
#include "Table.h"

namespace Tavi {
  namespace {
    //! The weight that holds a parameter fixed.
    constexpr double HeldWeight = 1.0e50;
    constexpr double DegreesToRadians = M_PI / 180.0;

    //! The coefficients a solve type asks for per axis or angle: 1 to 3, all, or none.
    int coefficientsOf(int type, int solveDegree) {
      // Type 4 turns a polynomial degree into a count: degree 2 has a constant, a linear and a
      // quadratic term, so 3 coefficients.
      switch (type) {
        case 1:
        case 2:
        case 3:
          return type;
        case 4:
          // A degree below 0 gives no coefficients, never a negative count.
          return std::max(solveDegree + 1, 0);
        default:
          return 0;
      }
    }

    /**
     * The coefficients a solve type cannot do without: all of them for 1 to
     * 3, and at least the constant term for "all", so that a degree below 0
     * is refused rather than solving nothing under a type that says all.
     */
    int coefficientsNeeded(int type, int solveDegree) {
      // With type 4 and degree -1, coefficientsOf gives 0, which degree + 1 = 0 would satisfy;
      // asking for 1 here makes the callers' test fail and refuse it.
      return type == 4 ? 1 : coefficientsOf(type, solveDegree);
    }

    //! Resizes keeping the elements there are; new elements are 0.
    void resizeKeeping(boost::numeric::ublas::vector<double> &vector, size_t size) {
      const size_t old = vector.size();
      vector.resize(size, true);
      // The loop starts at the old size, so growing from 4 to 6 zeroes elements 4 and 5 only, and
      // shrinking zeroes nothing.
      for (size_t i = old; i < size; i++) {
        vector(i) = 0.0;
      }
    }

    //! The unit look vector of the camera's last image position, in body-fixed coordinates.
    bool bodyFixedLook(Camera &camera, double look[3]) {
      // The distortion map is followed unchecked, so callers test it first. Its focal-plane values
      // belong to the camera's latest SetImage, which must therefore come directly before this
      // call.
      const CameraDistortionMap &distortion = *camera.DistortionMap();
      // The look vector in the instrument's frame: undistorted focal-plane x and y, with the focal
      // length as z, signed by the side of the plane the map reports.
      double u[3] = {distortion.UndistortedFocalPlaneX(), distortion.UndistortedFocalPlaneY(),
                     distortion.ZDirection() * camera.FocalLength()};
      const double squared = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
      // Written as a negation so that a NaN length is refused along with zero; either would spoil
      // the division below.
      if (!(squared > 0.0)) {
        return false;
      }
      const double length = std::sqrt(squared);
      const std::vector<double> unit = {u[0] / length, u[1] / length, u[2] / length};
      // Two rotations in a fixed order: from the instrument's frame to J2000, then from J2000 to
      // the body-fixed frame. Both are taken at the time the camera is currently set to.
      const std::vector<double> j2000 = camera.instrumentRotation()->J2000Vector(unit);
      const std::vector<double> bodyFixed = camera.bodyRotation()->ReferenceVector(j2000);
      for (int i = 0; i < 3; i++) {
        look[i] = bodyFixed[size_t(i)];
      }
      return true;
    }
  }


  // The network and both lists are borrowed: only their addresses are kept, so they must outlive
  // this object. The network is changed too, by Init and by the point methods.
  BundleAdjust::BundleAdjust(ControlNet &cnet, SerialNumberList &snlist,
                             SerialNumberList &heldsnlist, bool printSummary)
      : m_controlNet(&cnet), m_serialNumberList(&snlist), m_heldSerialNumberList(&heldsnlist) {
    construct(printSummary, false, false, nullptr);
  }


  // Passes true for the pointing-fix mode, so Init leaves out validateNetwork and images with
  // fewer than two valid measures are accepted. With no held list, IsHeld answers false for each
  // image.
  BundleAdjust::BundleAdjust(ControlNet &cnet, SerialNumberList &snlist, bool printSummary)
      : m_controlNet(&cnet), m_serialNumberList(&snlist), m_heldSerialNumberList(nullptr) {
    construct(printSummary, true, false, nullptr);
  }


  BundleAdjust::BundleAdjust(const QString &cnetFile, const QString &cubeList,
                             const QString &heldList, bool printSummary) {
    // Lives only as long as the constructor, which is enough: it is handed down to the reading and
    // to Init, and no member keeps it.
    Progress progress;
    readFiles(cnetFile, cubeList, &heldList, &progress);
    construct(printSummary, false, true, &progress);
  }


  // Needed for string literals: in overload choice a const char * converts to bool before it
  // converts to QString, so a held list given as a literal could otherwise select the constructor
  // that has none.
  BundleAdjust::BundleAdjust(const QString &cnetFile, const QString &cubeList,
                             const char *heldList, bool printSummary)
      : BundleAdjust(cnetFile, cubeList, QString(heldList), printSummary) {
  }


  BundleAdjust::BundleAdjust(const QString &cnetFile, const QString &cubeList,
                             bool printSummary) {
    Progress progress;
    readFiles(cnetFile, cubeList, nullptr, &progress);
    construct(printSummary, false, true, &progress);
  }


  // What is read here is the adjustment's own; a file that fails to read
  // releases what was read before it.
  void BundleAdjust::readFiles(const QString &cnetFile, const QString &cubeList,
                               const QString *heldList, Progress *progress) {
    m_cnetFileName = cnetFile;
    m_ownedControlNet = std::make_unique<ControlNet>(cnetFile, progress);
    m_ownedSerialNumberList = std::make_unique<SerialNumberList>(cubeList, true);
    // A null heldList means that no list was given. The owning pointer then stays empty, and the
    // plain pointer set from it below is null, which the other methods take as "nothing held".
    if (heldList) {
      m_ownedHeldSerialNumberList = std::make_unique<SerialNumberList>(*heldList, true);
    }
    // The rest of the class works through these plain pointers, so it need not know whether the
    // network and lists are owned or borrowed.
    m_controlNet = m_ownedControlNet.get();
    m_serialNumberList = m_ownedSerialNumberList.get();
    m_heldSerialNumberList = m_ownedHeldSerialNumberList.get();
  }


  // Every member gets a value here, the ones that only a solve sets
  // included, so that nothing read before a solve is undefined.
  void BundleAdjust::construct(bool printSummary, bool pointingfixMode, bool cleanUp,
                               Progress *progress) {
    // The three data pointers must be set before this call, since Init uses them. The mode flags
    // and the zeroed scale factors come before Init as well: it reads m_pointingfixMode and may
    // replace both factors.
    m_printSummary = printSummary;
    m_pointingfixMode = pointingfixMode;
    m_cleanUp = cleanUp;
    m_outlierRejection = false;
    m_iteration = 0;
    m_maxIterations = 50;
    m_numImagePartials = 0;
    m_numPointPartials = 3;
    m_numObservations = 0;
    m_numImageParameters = 0;
    m_numConstrainedPointParameters = 0;
    m_numConstrainedImageParameters = 0;
    m_degreesOfFreedom = 0;
    m_numBasisColumns = 0;
    m_sigma0 = 0.0;
    m_rmsXResiduals = m_rmsYResiduals = m_rmsXYResiduals = 0.0;
    m_rmsSigmaLatitude = m_rmsSigmaLongitude = m_rmsSigmaRadius = 0.0;
    m_rejectionLimit = 0.0;
    m_radiansToMeters = 0.0;
    m_metersToRadians = 0.0;
    m_decompositionMethod = SPECIALK;
    m_rank = 0;
    m_converged = false;
    m_error = false;
    // A zeroed workspace is not a started one. m_cholmodStarted stays false until
    // initializeCholMod runs, and until then freeCholMod does nothing.
    std::memset(&m_cholmodCommon, 0, sizeof(m_cholmodCommon));
    m_cholmodStarted = false;
    m_cholmodFactor = nullptr;
    m_cholmodNormal = nullptr;
    m_cholmodTriplet = nullptr;
    m_currentTier = 0;
    for (int tier = 0; tier < 3; tier++) {
      m_tierEnabled[tier] = false;
      m_tierQuantiles[tier] = 0.5;
    }
    m_medianR2Residual = 0.0;

    Init(progress);

    m_residualDistribution = std::make_unique<StatCumProbDistDynCalc>(20);
    m_residualDistribution->setQuantiles(101);
    for (auto &function : m_weightFunctions) {
      function.reset();
    }
    m_r2ResidualDistribution.reset();
  }


  // The CHOLMOD objects are plain C pointers that no smart pointer releases, so they are freed by
  // hand here.
  BundleAdjust::~BundleAdjust() {
    freeCholMod();
  }


  // Puts the settings back to their defaults, ties the network to the image list and rebuilds both
  // index maps. It throws when a held image is not in the list or, outside pointing-fix mode, when
  // an image has too few measures.
  void BundleAdjust::Init(Progress *progress) {
    m_maxResidual = std::numeric_limits<double>::max();
    m_observationMode = false;
    m_solutionMethod = "SPECIALK";
    m_observationNumberList.reset();
    m_leastSquares.reset();
    m_errorPropagationElapsedTime = 0.0;
    m_elapsedTime = 0.0;
    m_rejectionMultiplier = 3.0;

    m_controlNet->SetImages(*m_serialNumberList, progress);
    m_controlNet->ClearTrueupRejected();

    m_numHeldImages = 0;
    m_imageIndexMap.clear();
    // Runs before the count below, so that a held image missing from the list is reported rather
    // than just not counted.
    if (m_heldSerialNumberList) {
      CheckHeldList();
    }
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      if (m_heldSerialNumberList &&
          m_heldSerialNumberList->hasSerialNumber(m_serialNumberList->serialNumber(i))) {
        m_numHeldImages++;
      }
      // Image i gets parameter block i; observation mode bypasses this map and asks the
      // observation list instead.
      m_imageIndexMap.push_back(i);
    }

    // Must follow the setting of m_solutionMethod above, because that decides whether fixed points
    // get an index.
    FillPointIndexMap();

    m_solveTwist = true;
    m_solveRadius = false;
    m_updateCubes = false;
    m_errorPropagation = false;
    m_blockedDenseFactorization = true;
    m_errorPropagationByImage = true;
    m_maxIterationsReached = false;
    m_solvePolyOverPointing = false;
    m_solvePolyOverHermite = false;
    m_cmatrixSolveType = CmatrixAngles;
    m_positionSolveType = PositionNone;
    m_ckDegree = 2;
    m_ckSolveDegree = 2;
    m_spkDegree = 2;
    m_spkSolveDegree = 2;
    m_numPointingCoefficients = 1;
    m_numPositionCoefficients = 1;
    // The sigma vectors match the coefficient counts from the start, so that
    // a solve without SetSolveCmatrix or SetSolveSpacecraftPosition reads
    // "no sigma" rather than past their ends.
    m_pointingSigmas.assign(size_t(m_numPointingCoefficients), -1.0);
    m_positionSigmas.assign(size_t(m_numPositionCoefficients), -1.0);
    m_numUnknownParameters = 0;
    m_outputStandard = true;
    m_outputCsv = true;
    m_outputResiduals = true;
    m_positionSource = SpicePosition::PolyFunction;
    m_pointingSource = SpiceRotation::PolyFunction;
    m_minSigmaLatitudePointId.clear();
    m_maxSigmaLatitudePointId.clear();
    m_minSigmaLongitudePointId.clear();
    m_maxSigmaLongitudePointId.clear();
    m_minSigmaRadiusPointId.clear();
    m_maxSigmaRadiusPointId.clear();
    m_maxSigmaLatitude = m_maxSigmaLongitude = m_maxSigmaRadius = 0.0;
    m_minSigmaLatitude = m_minSigmaLongitude = m_minSigmaRadius = 1.0e12;
    m_globalLatitudeAprioriSigma = 1000.0;
    m_globalLongitudeAprioriSigma = 1000.0;
    m_globalRadiusAprioriSigma = 1000.0;
    for (int k = 0; k < 3; k++) {
      m_positionWeights[k] = 0.0;
      m_pointingWeights[k] = 0.0;
    }
    m_convergenceThreshold = 1.0e-10;
    m_numRejectedObservations = 0;
    // A negative sigma stands for "none": the weight methods use a global sigma only when it is
    // above 0.
    if (!m_solveRadius) {
      m_globalRadiusAprioriSigma = -1000.0;
    }

    for (Distance &radius : m_bodyRadii) {
      radius = Distance();
    }
    Camera *first = m_serialNumberList->size() > 0 ? m_controlNet->Camera(0) : nullptr;
    if (first) {
      first->radii(m_bodyRadii);
      const Distance zero(0.0, Distance::Meters);
      if (m_bodyRadii[0] > zero || m_bodyRadii[0].meters() == zero.meters()) {
        // The first radius sets the scale between ground distance and angle. For a radius of 2000
        // km, one meter is 0.001 / 2000 = 5e-7 radians, and one radian is 2,000,000 meters.
        m_metersToRadians = 0.001 / m_bodyRadii[0].kilometers();
        m_radiansToMeters = 1.0 / m_metersToRadians;
      }
    }

    // Comes last, as it needs the images already attached to the network to count their measures.
    if (!m_pointingfixMode) {
      validateNetwork();
    }
  }


  // Clears the pointing sigmas to -1, meaning none, so SetCameraPointingSigma has to come after
  // it. Type 3 with solve degree 1 throws, as 1 + 1 = 2 coefficients are fewer than 3. The new
  // type and count are already stored when it throws.
  void BundleAdjust::SetSolveCmatrix(CmatrixSolveType type) {
    m_cmatrixSolveType = type;
    m_numPointingCoefficients = coefficientsOf(type, m_ckSolveDegree);
    m_pointingSigmas.assign(size_t(m_numPointingCoefficients), -1.0);
    if (m_ckSolveDegree + 1 < coefficientsNeeded(type, m_ckSolveDegree)) {
      throw IException(IException::UserError,
                       "Selected SolveCameraDegree " + toString(m_ckSolveDegree) +
                           " is not sufficient for the CAMSOLVE",
                       TAVI_FILEINFO);
    }
  }


  // Works as SetSolveCmatrix does, with the position degree and sigmas: setting the type discards
  // sigmas given earlier, and too low a degree throws after the type is stored.
  void BundleAdjust::SetSolveSpacecraftPosition(SpacecraftPositionSolveType type) {
    m_positionSolveType = type;
    m_numPositionCoefficients = coefficientsOf(type, m_spkSolveDegree);
    m_positionSigmas.assign(size_t(m_numPositionCoefficients), -1.0);
    if (m_spkSolveDegree + 1 < coefficientsNeeded(type, m_spkSolveDegree)) {
      throw IException(IException::UserError,
                       "Selected SolveCameraPositionDegree " + toString(m_spkSolveDegree) +
                           " is not sufficient for the CAMSOLVE",
                       TAVI_FILEINFO);
    }
  }


  void BundleAdjust::requireSigmaIndex(const std::vector<double> &sigmas, int coefficient,
                                       const char *name) const {
    // The vector's length is the number of coefficients being solved, so with 2 solved only 0 and
    // 1 pass. The index is tested as an int before it is cast to size_t, where a negative one
    // would turn huge.
    if (coefficient < 0 || coefficient >= int(sigmas.size())) {
      throw IException(IException::ProgrammerError,
                       QString(name) + " coefficient [" + toString(coefficient) +
                           "] is not solved; [" + toString(int(sigmas.size())) +
                           "] coefficients are",
                       TAVI_FILEINFO);
    }
  }


  // The sigma is in meters; SetSpaceCraftWeights turns it into a weight per square kilometer. Call
  // SetSolveSpacecraftPosition first, since it sets how many coefficients are accepted.
  void BundleAdjust::SetSpacecraftPositionSigma(int coefficient, double sigma) {
    requireSigmaIndex(m_positionSigmas, coefficient, "Position");
    m_positionSigmas[size_t(coefficient)] = sigma;
  }


  // The sigma is in degrees, or degrees per power of time for the higher coefficients, and is
  // converted to radians when the weights are formed. The solve type has to be set first.
  void BundleAdjust::SetCameraPointingSigma(int coefficient, double sigma) {
    requireSigmaIndex(m_pointingSigmas, coefficient, "Pointing");
    m_pointingSigmas[size_t(coefficient)] = sigma;
  }


  void BundleAdjust::SetObservationMode(bool observationMode) {
    m_observationMode = observationMode;
    // Switching the mode off leaves the observation list in place; it is not consulted while the
    // flag is false.
    if (!observationMode) {
      return;
    }
    m_observationNumberList = std::make_unique<ObservationNumberList>(m_serialNumberList);
    if (!m_heldSerialNumberList) {
      return;
    }
    // Images of one observation share one parameter block, so holding one holds the others. If A
    // and B share an observation and only A is in the held list, this throws and names B, rather
    // than holding B unasked.
    for (int h = 0; h < m_heldSerialNumberList->size(); h++) {
      const QString heldObservation = m_heldSerialNumberList->observationNumber(h);
      for (int j = 0; j < m_serialNumberList->size(); j++) {
        if (m_serialNumberList->observationNumber(j) != heldObservation) {
          continue;
        }
        if (m_heldSerialNumberList->hasSerialNumber(m_serialNumberList->serialNumber(j))) {
          continue;
        }
        throw IException(IException::UserError,
                         "Cube file " + m_serialNumberList->fileName(j) +
                             " must be held since it is on the same observation as held cube " +
                             m_heldSerialNumberList->fileName(h),
                         TAVI_FILEINFO);
      }
    }
  }


  void BundleAdjust::SetSolutionMethod(QString method) {
    m_solutionMethod = method;
    // The index of each point after a fixed one depends on the solution method, so the map is
    // rebuilt with each change of method.
    FillPointIndexMap();
  }


  void BundleAdjust::SetDecompositionMethod(DecompositionMethod method) {
    m_decompositionMethod = method;
  }


  bool BundleAdjust::TierEnabled(int tier) const {
    return tier >= 0 && tier < 3 && m_tierEnabled[tier];
  }


  double BundleAdjust::TierQuantile(int tier) const {
    return tier >= 0 && tier < 3 ? m_tierQuantiles[tier] : 0.0;
  }


  // The function stays owned by the adjustment, and maximumLikelihoodSetup destroys it when called
  // again, so the pointer should not be kept across that call. It is null for a tier with no
  // model.
  const MaximumLikelihoodWFunctions *BundleAdjust::WeightFunction(int tier) const {
    return tier >= 0 && tier < 3 ? m_weightFunctions[tier].get() : nullptr;
  }


  // Null until maximumLikelihoodSetup is given at least one model, and null again after a call
  // with none.
  const StatCumProbDistDynCalc *BundleAdjust::R2ResidualDistribution() const {
    return m_r2ResidualDistribution.get();
  }


  const StatCumProbDistDynCalc *BundleAdjust::ResidualDistribution() const {
    return m_residualDistribution.get();
  }


  // Images are held by looking up the main list's serial numbers in the held list, so a held image
  // absent from the main list would have no effect at all. It is refused instead.
  void BundleAdjust::CheckHeldList() {
    for (int i = 0; i < m_heldSerialNumberList->size(); i++) {
      const QString serialNumber = m_heldSerialNumberList->serialNumber(i);
      if (!m_serialNumberList->hasSerialNumber(serialNumber)) {
        throw IException(IException::UserError,
                         "Held image [" + serialNumber + "not in FROMLIST", TAVI_FILEINFO);
      }
    }
  }


  bool BundleAdjust::IsHeld(int index) {
    // Also guards the pointer below: the count rises above 0 only when a held list exists.
    if (m_numHeldImages <= 0) {
      return false;
    }
    return m_heldSerialNumberList->hasSerialNumber(m_serialNumberList->serialNumber(index));
  }


  // An image needs at least two valid measures: 1 is refused, 2 passes. Lacking images are
  // gathered before anything is thrown, so that one message names them all.
  bool BundleAdjust::validateNetwork() {
    std::puts("Validating network...");
    QString message = "Images with one or less measures:\n";
    int lacking = 0;
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      const int measures =
          m_controlNet->GetNumberOfValidMeasuresInImage(m_serialNumberList->serialNumber(i));
      if (measures <= 1) {
        message += FileName(i) + ": " + toString(measures) + "\n";
        lacking++;
      }
    }
    if (lacking > 0) {
      throw IException(IException::UserError, message, TAVI_FILEINFO);
    }
    std::puts("Validation complete!...");
    return true;
  }


  // Both are refused here rather than in the solve's own steps: the solve
  // fits every image's polynomials before it forms any equation, and a
  // decomposition the solution method does not start would reach CHOLMOD
  // unstarted, or start it for nothing.
  void BundleAdjust::validateSolveSettings() {
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      Camera *camera = nullptr;
      try {
        camera = m_controlNet->Camera(i);
      }
      catch (IException &) {
        // An image the network made no camera for, such as one added to the list since.
      }
      // A camera lookup that threw and one that returned null end in the same message, because the
      // pointer is still null after the catch.
      if (!camera) {
        throw IException(IException::UserError,
                         "The network has no camera for image [" + FileName(i) + "]",
                         TAVI_FILEINFO);
      }
    }
    auto decompositionName = [this]() -> QString {
      switch (m_decompositionMethod) {
        case SPECIALK:
          return "SPECIALK";
        case CHOLMOD:
          return "CHOLMOD";
        // A value that is neither of the two is shown as its number, so the message can still tell
        // what was set.
        default:
          return toString(int(m_decompositionMethod));
      }
    };
    const bool specialK = m_solutionMethod == "SPECIALK";
    const bool sparse = m_solutionMethod == "SPARSE";
    // The decomposition starts out as SPECIALK, so choosing SPARSE also takes a
    // SetDecompositionMethod(CHOLMOD). Other solution methods, such as OLDSPARSE, are not tested
    // against the decomposition.
    if ((specialK && m_decompositionMethod != SPECIALK) ||
        (sparse && m_decompositionMethod != CHOLMOD)) {
      throw IException(IException::UserError,
                       "The decomposition method [" + decompositionName() +
                           "] does not go with the solution method [" + m_solutionMethod +
                           "]: SPECIALK decomposes by SPECIALK, SPARSE by CHOLMOD",
                       TAVI_FILEINFO);
    }
  }


  // Under these methods a fixed point keeps its three columns and is kept in place by a huge
  // weight. Under others it has no columns. FillPointIndexMap, BasisColumns and
  // ComputeNumberPartials must agree on this, so each asks here.
  bool BundleAdjust::fixedPointsAreUnknowns() const {
    return m_solutionMethod == "SPECIALK" || m_solutionMethod == "SPARSE" ||
           m_solutionMethod == "OLDSPARSE";
  }


  // Gives each point its place among the point blocks, or -1 for none. For the points free,
  // ignored, fixed, free the map is 0, -1, 1, 2 when fixed points are unknowns, and 0, -1, -1, 1
  // when they are not.
  void BundleAdjust::FillPointIndexMap() {
    m_pointIndexMap.clear();
    m_numIgnoredPoints = 0;
    m_numFixedPoints = 0;
    int counter = 0;
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      // Tested before the type, so an ignored fixed point counts as ignored only. BasisColumns
      // relies on that when it subtracts the fixed points from the valid ones.
      if (point->IsIgnored()) {
        m_pointIndexMap.push_back(-1);
        m_numIgnoredPoints++;
        continue;
      }
      if (point->GetType() == ControlPoint::Fixed) {
        m_numFixedPoints++;
        if (!fixedPointsAreUnknowns()) {
          m_pointIndexMap.push_back(-1);
          continue;
        }
      }
      m_pointIndexMap.push_back(counter++);
    }
  }


  // The number of image parameter blocks. Five images of which two share an observation give 5, or
  // 4 in observation mode.
  int BundleAdjust::Observations() const {
    if (m_observationMode) {
      return m_observationNumberList->observationSize();
    }
    return m_serialNumberList->size();
  }


  // The first column of image i's block. With 9 partials per image, block 4 starts at column 36.
  // In observation mode images of one observation get the same column. ComputeNumberPartials must
  // have run, otherwise the factor is out of date.
  int BundleAdjust::ImageIndex(int i) const {
    if (m_observationMode) {
      return m_observationNumberList->observationNumberMapIndex(i) * m_numImagePartials;
    }
    return m_imageIndexMap[size_t(i)] * m_numImagePartials;
  }


  // Point blocks follow the image blocks: with 10 observations of 9 partials, the point with index
  // 2 starts at 10 * 9 + 2 * 3 = 96. Ask only for points that have an index; -1 would give a
  // column among the images.
  int BundleAdjust::PointIndex(int i) const {
    return Observations() * m_numImagePartials + m_pointIndexMap[size_t(i)] * m_numPointPartials;
  }


  // Besides returning the total, stores the image part in m_numImageParameters, which
  // SetParameterWeights uses as the first point column.
  int BundleAdjust::BasisColumns() {
    m_numImageParameters = Observations() * m_numImagePartials;
    int pointColumns = m_controlNet->GetNumValidPoints() * m_numPointPartials;
    if (!fixedPointsAreUnknowns()) {
      pointColumns -= m_numPointPartials * m_numFixedPoints;
    }
    return pointColumns + m_numImageParameters;
  }


  // Counts the unknowns per block. Two position coefficients on three axes and one pointing
  // coefficient on three angles give 6 + 3 = 9; without twist, 6 + 2 = 8.
  void BundleAdjust::ComputeNumberPartials() {
    m_numImagePartials = 0;
    if (m_cmatrixSolveType != CmatrixNone) {
      m_numImagePartials = (m_solveTwist ? 3 : 2) * m_numPointingCoefficients;
    }
    if (m_positionSolveType != PositionNone) {
      m_numImagePartials += 3 * m_numPositionCoefficients;
    }
    if (fixedPointsAreUnknowns()) {
      // These methods always carry the radius as a column. When it is not being solved, the weight
      // methods hold it instead of dropping it.
      m_numPointPartials = 3;
    }
    else {
      m_numPointPartials = m_solveRadius ? 3 : 2;
    }
  }


  // Sizes and clears the storage for a solve from the current partial counts, so
  // ComputeNumberPartials comes first. The result says whether CHOLMOD was started; it is false
  // for methods that don't use it.
  bool BundleAdjust::Initialize() {
    m_rank = m_numImagePartials * Observations();
    const int validPoints = m_controlNet->GetNumValidPoints();
    const size_t v = size_t(validPoints);

    // The dense method keeps the whole normal matrix and a full 3 by m_rank block for each point;
    // the CHOLMOD one keeps sparse blocks for each point instead.
    if (m_decompositionMethod == SPECIALK) {
      m_normals.resize(size_t(m_rank), false);
      m_normals.clear();
      m_pointQDense.resize(v);
    }
    else if (m_decompositionMethod == CHOLMOD) {
      m_pointQSparse.resize(v);
    }

    m_numUnknownParameters = 3 * validPoints + m_rank;
    m_numRejectedObservations = 0;

    // Values already in these two vectors survive a second call, and only newly added elements
    // start at 0. The point storage below is cleared each time.
    resizeKeeping(m_imageSolution, size_t(m_rank));
    resizeKeeping(m_imageCorrections, size_t(m_rank));
    m_pointNic.resize(v);
    m_pointCorrections.resize(v);
    m_pointWeights.resize(v);
    m_pointAprioriSigmas.resize(v);

    const PointVector zero = boost::numeric::ublas::zero_vector<double>(3);
    for (size_t i = 0; i < v; i++) {
      m_pointNic[i] = zero;
      if (m_decompositionMethod == SPECIALK) {
        m_pointQDense[i].resize(3, size_t(m_rank), false);
        m_pointQDense[i].clear();
      }
      else if (m_decompositionMethod == CHOLMOD) {
        // Empties the blocks a former solve left behind, which the resize above would keep.
        m_pointQSparse[i].wipe();
      }
      m_pointCorrections[i] = zero;
      m_pointWeights[i] = zero;
      m_pointAprioriSigmas[i] = zero;
    }

    m_converged = false;
    m_error = false;
    SetSpaceCraftWeights();

    if (m_solutionMethod == "SPARSE") {
      return initializeCholMod();
    }
    return false;
  }


  // A second solve on one object finds the workspace, its triplet and the
  // block columns of the first: they are released and rebuilt, rather than
  // started again over what is there.
  bool BundleAdjust::initializeCholMod() {
    if (m_rank <= 0) {
      return false;
    }
    // Comes before the triplet pointer is cleared, since the freeing needs that pointer.
    freeCholMod();
    m_sparseNormals.wipe();
    m_cholmodTriplet = nullptr;
    cholmod_start(&m_cholmodCommon);
    m_cholmodStarted = true;
    // These settings must follow cholmod_start, which fills the workspace with its defaults. One
    // method with AMD ordering makes CHOLMOD use that ordering alone instead of trying several.
    m_cholmodCommon.nmethods = 1;
    m_cholmodCommon.method[0].ordering = CHOLMOD_AMD;
    // Standard output holds only the adjustment's own lines.
    m_cholmodCommon.print = 0;
    m_cholmodCommon.error_handler = cholmod_error_handler;
    m_sparseNormals.setNumberOfColumns(Observations());
    return true;
  }


  bool BundleAdjust::freeCholMod() {
    // Makes the call harmless when nothing was started, as in the destructor of an object that
    // never solved, and when it is repeated.
    if (!m_cholmodStarted) {
      return true;
    }
    cholmod_free_triplet(&m_cholmodTriplet, &m_cholmodCommon);
    cholmod_free_sparse(&m_cholmodNormal, &m_cholmodCommon);
    cholmod_free_factor(&m_cholmodFactor, &m_cholmodCommon);
    // Must come last: the three calls above need the workspace it closes. They also set their
    // pointers to null, so nothing is left pointing at freed memory.
    cholmod_finish(&m_cholmodCommon);
    m_cholmodStarted = false;
    return true;
  }


  void BundleAdjust::SetSpaceCraftWeights() {
    for (int k = 0; k < 3; k++) {
      // Only a positive sigma writes a weight; the -1 that stands for "no sigma" is passed over.
      if (k < m_numPositionCoefficients && k < int(m_positionSigmas.size()) &&
          m_positionSigmas[size_t(k)] > 0.0) {
        const double sigma = m_positionSigmas[size_t(k)];
        // The factor 1.0e-6 takes square meters to square kilometers: a sigma of 100 m gives 1 /
        // (10000 * 1.0e-6) = 100 per square kilometer.
        m_positionWeights[k] = 1.0 / (sigma * sigma * 1.0e-6);
      }
      if (k < m_numPointingCoefficients && k < int(m_pointingSigmas.size()) &&
          m_pointingSigmas[size_t(k)] > 0.0) {
        const double sigma = m_pointingSigmas[size_t(k)];
        // The sigma goes from degrees to radians: 1 degree gives about 3283 per square radian.
        m_pointingWeights[k] = 1.0 / (sigma * sigma * DegreesToRadians * DegreesToRadians);
      }
    }
  }


  // Lays out the weights of one image block: the coefficients of each position axis, then those of
  // each angle. With 2 position and 1 pointing coefficients, elements 0 to 5 are position and 6 to
  // 8 the angles. SetSpaceCraftWeights has to run first.
  void BundleAdjust::ComputeImageParameterWeights() {
    m_imageParameterWeights.assign(size_t(std::max(m_numImagePartials, 0)), 0.0);
    size_t index = 0;
    auto place = [this, &index](int coefficients, const double *weights) {
      for (int k = 0; k < coefficients && index < m_imageParameterWeights.size(); k++, index++) {
        // Weights exist for the first three coefficients only; higher ones get 0, which leaves
        // them unconstrained.
        m_imageParameterWeights[index] = k < 3 ? weights[k] : 0.0;
      }
    };
    if (m_positionSolveType != PositionNone) {
      for (int axis = 0; axis < 3; axis++) {
        place(m_numPositionCoefficients, m_positionWeights);
      }
    }
    if (m_cmatrixSolveType != CmatrixNone) {
      for (int angle = 0; angle < (m_solveTwist ? 3 : 2); angle++) {
        place(m_numPointingCoefficients, m_pointingWeights);
      }
    }
  }


  void BundleAdjust::markHeldImageBlocks() {
    m_heldImageBlocks.assign(size_t(std::max(Observations(), 0)), false);
    // With no image partials there are no blocks to mark, and the division below would be by zero.
    if (m_numImagePartials <= 0) {
      return;
    }
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      if (!IsHeld(i)) {
        continue;
      }
      // Dividing the first column by the block size gives the block number back: 36 / 9 = 4. In
      // observation mode several held images may mark the same block.
      const size_t block = size_t(ImageIndex(i) / m_numImagePartials);
      if (block < m_heldImageBlocks.size()) {
        m_heldImageBlocks[block] = true;
      }
    }
  }


  // A held image's parameters are held as a fixed point's coordinates are:
  // its corrections come out as nothing, and the other images are solved
  // against it as it stands, so that it is a datum.
  double BundleAdjust::imageParameterWeight(int column) const {
    // Splits a column into block and place: with 9 partials, column 40 is block 4, parameter 4.
    // markHeldImageBlocks and ComputeImageParameterWeights must have filled their vectors, and the
    // partial count must be above 0.
    const size_t block = size_t(column / m_numImagePartials);
    if (block < m_heldImageBlocks.size() && m_heldImageBlocks[block]) {
      return HeldWeight;
    }
    return m_imageParameterWeights[size_t(column % m_numImagePartials)];
  }


  // The solve sizes and zeroes the weights in Initialize; a network that
  // gained or lost valid points since gets storage of its own size here,
  // rather than writes past the end.
  bool BundleAdjust::InitializePointWeights() {
    const size_t valid = size_t(m_controlNet->GetNumValidPoints());
    if (m_pointWeights.size() != valid || m_pointAprioriSigmas.size() != valid) {
      m_pointWeights.assign(valid, boost::numeric::ublas::zero_vector<double>(3));
      m_pointAprioriSigmas.assign(valid, boost::numeric::ublas::zero_vector<double>(3));
    }
    // Counts unignored points only, so a point's place in the weight storage differs from its
    // place in the network once an ignored point has gone before it.
    int c = 0;
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        continue;
      }
      PointVector &weights = m_pointWeights[size_t(c)];
      PointVector &sigmas = m_pointAprioriSigmas[size_t(c)];
      c++;

      if (point->GetType() == ControlPoint::Fixed) {
        // Holds the point on all three coordinates. Its sigmas stay as they are, since no a priori
        // sigma is used for it.
        weights(0) = weights(1) = weights(2) = HeldWeight;
        continue;
      }
      const bool constrained = point->GetType() == ControlPoint::Constrained;
      const SurfacePoint apriori = point->GetAprioriSurfacePoint();

      // A constrained coordinate uses the point's own sigma and weight; otherwise the global sigma
      // applies. With neither, the weight is left at the 0 that Initialize gave it, and the
      // coordinate is free.
      if (constrained && point->IsLatitudeConstrained()) {
        sigmas(0) = apriori.GetLatSigmaDistance().meters();
        weights(0) = apriori.GetLatWeight();
      }
      else if (m_globalLatitudeAprioriSigma > 0.0) {
        sigmas(0) = m_globalLatitudeAprioriSigma;
        // Latitude and longitude are solved in radians, so the sigma in meters becomes an angle.
        // With 5e-7 radians per meter, 1000 m is 5e-4 radians and the weight is 1 / 2.5e-7 =
        // 4,000,000.
        const double angle = m_globalLatitudeAprioriSigma * m_metersToRadians;
        weights(0) = 1.0 / (angle * angle);
      }

      if (constrained && point->IsLongitudeConstrained()) {
        sigmas(1) = apriori.GetLonSigmaDistance().meters();
        weights(1) = apriori.GetLonWeight();
      }
      else if (m_globalLongitudeAprioriSigma > 0.0) {
        sigmas(1) = m_globalLongitudeAprioriSigma;
        const double angle = m_globalLongitudeAprioriSigma * m_metersToRadians;
        weights(1) = 1.0 / (angle * angle);
      }

      // The radius keeps its column even when it is not solved, so it must be held here or it
      // would be free to move.
      if (!m_solveRadius) {
        weights(2) = HeldWeight;
      }
      else if (constrained && point->IsRadiusConstrained()) {
        sigmas(2) = apriori.GetLocalRadiusSigma().meters();
        weights(2) = apriori.GetLocalRadiusWeight();
      }
      else if (m_globalRadiusAprioriSigma > 0.0) {
        sigmas(2) = m_globalRadiusAprioriSigma;
        // The radius is in kilometers: a sigma of 100 m is 0.1 km and gives a weight of 100.
        const double kilometers = m_globalRadiusAprioriSigma * 0.001;
        weights(2) = 1.0 / (kilometers * kilometers);
      }
    }
    return true;
  }


  // Builds one weight for each column of the basis, images first and then points, and counts how
  // many are constrained. The partial counts and the index maps must be up to date beforehand.
  bool BundleAdjust::SetParameterWeights() {
    SetSpaceCraftWeights();
    ComputeImageParameterWeights();

    // The weights are laid out over the basis the solver is built on, which
    // has three columns for every unignored point.
    if (m_numPointPartials != 3) {
      throw IException(IException::ProgrammerError,
                       "Parameter weights need three point parameters per point, not [" +
                           toString(m_numPointPartials) + "]",
                       TAVI_FILEINFO);
    }
    // Has to precede the point loop: it also sets m_numImageParameters, the column where the
    // points begin.
    m_numBasisColumns = BasisColumns();
    m_parameterWeights.assign(size_t(m_numBasisColumns), 0.0);
    m_numConstrainedImageParameters = 0;
    m_numConstrainedPointParameters = 0;
    int weighted = 0;
    for (double weight : m_imageParameterWeights) {
      if (weight > 0.0) {
        weighted++;
      }
    }

    int previous = -1;
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      const int column = ImageIndex(i);
      // Images of one observation share a column, and a repeat directly after the first is
      // skipped, so that the block's constraints are counted once.
      if (column == previous) {
        continue;
      }
      previous = column;
      if (m_heldSerialNumberList &&
          m_heldSerialNumberList->hasSerialNumber(m_serialNumberList->serialNumber(i))) {
        for (int k = 0; k < m_numImagePartials; k++) {
          m_parameterWeights[size_t(column + k)] = HeldWeight;
        }
        // Each parameter of a held image counts as constrained, while another image adds only
        // those with a weight above 0.
        m_numConstrainedImageParameters += m_numImagePartials;
      }
      else {
        for (int k = 0; k < m_numImagePartials; k++) {
          m_parameterWeights[size_t(column + k)] = m_imageParameterWeights[size_t(k)];
        }
        m_numConstrainedImageParameters += weighted;
      }
    }

    m_pointAprioriSigmas.assign(size_t(m_controlNet->GetNumPoints()),
                                boost::numeric::ublas::zero_vector<double>(3));
    // Moves on by 3 for each unignored point and stands still for an ignored one, which keeps it
    // in step with the indices of FillPointIndexMap.
    size_t p = size_t(m_numImageParameters);
    int c = 0;
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        continue;
      }
      PointVector &sigmas = m_pointAprioriSigmas[size_t(c++)];
      if (point->GetType() == ControlPoint::Fixed) {
        m_parameterWeights[p] = m_parameterWeights[p + 1] = m_parameterWeights[p + 2] =
            HeldWeight;
        m_numConstrainedPointParameters += 3;
        p += 3;
        continue;
      }
      const SurfacePoint apriori = point->GetAprioriSurfacePoint();

      if (point->IsLatitudeConstrained()) {
        sigmas(0) = apriori.GetLatSigmaDistance().meters();
        m_parameterWeights[p] = apriori.GetLatWeight();
        m_numConstrainedPointParameters++;
      }
      else if (m_globalLatitudeAprioriSigma > 0.0) {
        sigmas(0) = m_globalLatitudeAprioriSigma;
        // This is the square root of the weight, squared on the next line; the result equals the 1
        // / angle squared of InitializePointWeights.
        const double weight = 1.0 / (m_globalLatitudeAprioriSigma * m_metersToRadians);
        m_parameterWeights[p] = weight * weight;
        m_numConstrainedPointParameters++;
      }

      if (point->IsLongitudeConstrained()) {
        sigmas(1) = apriori.GetLonSigmaDistance().meters();
        m_parameterWeights[p + 1] = apriori.GetLonWeight();
        m_numConstrainedPointParameters++;
      }
      else if (m_globalLongitudeAprioriSigma > 0.0) {
        sigmas(1) = m_globalLongitudeAprioriSigma;
        const double weight = 1.0 / (m_globalLongitudeAprioriSigma * m_metersToRadians);
        m_parameterWeights[p + 1] = weight * weight;
        m_numConstrainedPointParameters++;
      }

      if (!m_solveRadius) {
        m_parameterWeights[p + 2] = HeldWeight;
        // A radius that is not solved counts as a constrained parameter, in the same way as the
        // three coordinates of a fixed point.
        m_numConstrainedPointParameters++;
      }
      else if (point->IsRadiusConstrained()) {
        sigmas(2) = apriori.GetLocalRadiusSigma().meters();
        m_parameterWeights[p + 2] = apriori.GetLocalRadiusWeight();
        m_numConstrainedPointParameters++;
      }
      else if (m_globalRadiusAprioriSigma > 0.0) {
        sigmas(2) = m_globalRadiusAprioriSigma;
        // Sigma in meters to the root of a weight per square kilometer: 100 m gives 10, which
        // squares to 100.
        const double weight = 1000.0 / m_globalRadiusAprioriSigma;
        m_parameterWeights[p + 2] = weight * weight;
        m_numConstrainedPointParameters++;
      }
      p += 3;
    }

    // Before a solver exists the weights are only kept in the members. Once there is one, it needs
    // both the weights and the matching count of constrained parameters.
    if (m_leastSquares) {
      m_leastSquares->SetConstraintWeights(m_parameterWeights);
      m_leastSquares->SetConstrainedParameterCount(m_numConstrainedImageParameters +
                                                   m_numConstrainedPointParameters);
    }
    return true;
  }


  // Starts the adjusted coordinates from the a priori ones, which overwrites the result of an
  // earlier adjustment. Ignored points keep what they have.
  void BundleAdjust::InitializePoints() {
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      ControlPoint *point = m_controlNet->GetPoint(i);
      if (!point->IsIgnored()) {
        point->SetAdjustedSurfacePoint(point->GetAprioriSurfacePoint());
      }
    }
  }


  // An ignored point is passed over; the points after it are still placed.
  int BundleAdjust::Triangulation(bool approximate) {
    int visited = 0;
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        continue;
      }
      if (approximate) {
        // The result is not looked at: a point with no usable pair of measures keeps its present
        // coordinates and still counts as visited.
        ApproximatePoint_ClosestApproach(*point, i);
      }
      TriangulatePoint(*point);
      visited++;
    }
    return visited;
  }


  // Takes pairs of measures in different positions on the point's list and finds the midpoint of
  // the shortest line between their two looks. Each usable pair replaces the candidate, so the
  // last one decides. On false the point is left unchanged.
  bool BundleAdjust::ApproximatePoint_ClosestApproach(const ControlPoint &point, int index) {
    const int measures = point.GetNumMeasures();
    bool found = false;
    double candidate[3] = {0.0, 0.0, 0.0};
    for (int j = 0; j < measures - 1; j++) {
      const ControlMeasure *first = point.GetMeasure(j);
      Camera *camera1 = first->IsIgnored() ? nullptr : first->Camera();
      if (!camera1 || !camera1->DistortionMap() || !camera1->FocalPlaneMap()) {
        continue;
      }
      // The position and look read below are those of this image position, so both are copied out
      // before the inner loop sets cameras to other positions.
      camera1->SetImage(first->GetSample(), first->GetLine());
      double p1[3];
      camera1->instrumentPosition(p1);
      double u1[3];
      if (!bodyFixedLook(*camera1, u1)) {
        return false;
      }

      for (int k = j + 1; k < measures; k++) {
        const ControlMeasure *second = point.GetMeasure(k);
        Camera *camera2 = second->IsIgnored() ? nullptr : second->Camera();
        if (!camera2 || !camera2->DistortionMap()) {
          continue;
        }
        camera2->SetImage(second->GetSample(), second->GetLine());
        double p2[3];
        camera2->instrumentPosition(p2);
        double u2[3];
        if (!bodyFixedLook(*camera2, u2)) {
          return false;
        }

        double w[3];
        vcrss_c(u1, u2, w);
        const double squared = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
        // The cross product of two parallel looks is zero. They have no single closest approach,
        // and the divisions below would be by zero, so the whole point is given up.
        if (squared == 0.0) {
          return false;
        }
        const double d[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
        double withU2[3][3], withU1[3][3];
        for (int axis = 0; axis < 3; axis++) {
          withU2[0][axis] = withU1[0][axis] = d[axis];
          withU2[1][axis] = u2[axis];
          withU1[1][axis] = u1[axis];
          withU2[2][axis] = withU1[2][axis] = w[axis];
        }
        // Cramer's rule gives the distance along each look to the closest approach. For p1 =
        // (0,0,0), u1 = (1,0,0), p2 = (3,-4,2), u2 = (0,1,0), w is (0,0,1), s is 3 and t is 4; the
        // ends are (3,0,0) and (3,0,2), and the candidate is (3,0,1).
        const double s = det_c(withU2) / squared;
        const double t = det_c(withU1) / squared;
        for (int axis = 0; axis < 3; axis++) {
          candidate[axis] = ((p1[axis] + s * u1[axis]) + (p2[axis] + t * u2[axis])) / 2.0;
        }
        found = true;
      }
    }
    if (!found) {
      return false;
    }

    double radius = 0.0, longitude = 0.0, latitude = 0.0;
    // Longitude comes back between -pi and pi and is put into the 0 to 360 domain below. The
    // radius is in kilometers, as the camera positions are.
    reclat_c(candidate, &radius, &longitude, &latitude);
    const SurfacePoint approximated(Latitude(latitude, Angle::Radians, Latitude::PermitPastPole),
                                    Longitude(longitude, Angle::Radians, Longitude::PositiveEast,
                                              Longitude::Domain0To360),
                                    Distance(radius, Distance::Kilometers));
    // The point passed in is const, so the change goes through the network, and index must be that
    // same point's index.
    m_controlNet->GetPoint(index)->SetAdjustedSurfacePoint(approximated);
    return true;
  }


  bool BundleAdjust::TriangulatePoint(const ControlPoint &) {
    return true;
  }


  // Sets up to three tiers of robust weighting in the order given; models after the third are not
  // read. Earlier settings are dropped first, so an empty list switches the weighting off.
  void BundleAdjust::maximumLikelihoodSetup(QList<QString> models, QList<double> quantiles) {
    for (int tier = 0; tier < 3; tier++) {
      m_weightFunctions[tier].reset();
      m_tierEnabled[tier] = false;
    }
    if (models.isEmpty()) {
      m_r2ResidualDistribution.reset();
    }
    else {
      m_r2ResidualDistribution = std::make_unique<StatCumProbDistDynCalc>(20);
      m_r2ResidualDistribution->setQuantiles(101);
      for (int tier = 0; tier < models.size() && tier < 3; tier++) {
        m_tierEnabled[tier] = true;
        m_weightFunctions[tier] = std::make_unique<MaximumLikelihoodWFunctions>();
        const QString &name = models[tier];
        if (name == "HUBER") {
          m_weightFunctions[tier]->setModel(MaximumLikelihoodWFunctions::Huber);
        }
        else if (name == "HUBER_MODIFIED") {
          m_weightFunctions[tier]->setModel(MaximumLikelihoodWFunctions::HuberModified);
        }
        else if (name == "WELSCH") {
          m_weightFunctions[tier]->setModel(MaximumLikelihoodWFunctions::Welsch);
        }
        else if (name == "CHEN") {
          m_weightFunctions[tier]->setModel(MaximumLikelihoodWFunctions::Chen);
        }
        else {
          // Undone before the throw, so that a tier with an unknown model does not stay enabled.
          // Tiers set earlier in the same call remain.
          m_tierEnabled[tier] = false;
          throw IException(IException::IoError,
                           "Unsuported Maximum Likelihood estimation model: " + name + "\n",
                           TAVI_FILEINFO);
        }
      }
    }
    // A tier given no quantile re-estimates its constant at its model's own.
    for (int tier = 0; tier < 3; tier++) {
      // With the models HUBER and WELSCH and the single quantile 0.7, tier 0 gets 0.7, tier 1 its
      // model's own, and tier 2, having neither, keeps the value it had.
      if (tier < quantiles.size()) {
        m_tierQuantiles[tier] = quantiles[tier];
      }
      else if (m_weightFunctions[tier]) {
        m_tierQuantiles[tier] = m_weightFunctions[tier]->tweakingConstantQuantile();
      }
    }
    m_currentTier = 0;
  }


  QString BundleAdjust::FileName(int index) {
    return m_serialNumberList->fileName(index);
  }


  // The index counts images as in the serial number list. The image must have a camera, the
  // condition that validateSolveSettings tests. The table holds the positions as the camera has
  // them at the time of the call.
  Table BundleAdjust::SpVector(int index) {
    return m_controlNet->Camera(index)->instrumentPosition()->Cache("InstrumentPosition");
  }


  // The pointing counterpart of SpVector, with the same conditions on the index and the camera.
  Table BundleAdjust::Cmatrix(int index) {
    return m_controlNet->Camera(index)->instrumentRotation()->Cache("InstrumentPointing");
  }
}
