/*
 * Performs one least squares bundle adjustment step after another over image parameters and
 * control point coordinates. Each measure yields a weighted 2-row linearization; its products go
 * into per-point normals, and each point is eliminated at once, so only a reduced system in the
 * image parameters goes to CHOLMOD. The solution then moves the cameras, and each point's
 * correction follows by back substitution from the vector and Q blocks kept at elimination.
 * beginSolve must run before the first solveIteration, and m_iteration decides whether CHOLMOD
 * storage is allocated or reused. Per-point arrays are indexed by a slot that differs from the
 * point's index in the net, and failures leave mostly as exceptions.
 */
#include "BundleAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

#include <boost/numeric/ublas/matrix_proxy.hpp>
#include <boost/numeric/ublas/operation.hpp>

#include "Application.h"
#include "Camera.h"
#include "CameraGroundMap.h"
#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"
#include "Distance.h"
#include "IException.h"
#include "Latitude.h"
#include "Longitude.h"
#include "MaximumLikelihoodWFunctions.h"
#include "ObservationNumberList.h"
#include "PvlGroup.h"
#include "PvlKeyword.h"
#include "SerialNumberList.h"
#include "SpacecraftPosition.h"
#include "SpicePosition.h"
#include "SpiceRotation.h"
#include "SparseBlockColumnMatrix.h"
#include "StatCumProbDistDynCalc.h"
#include "SurfacePoint.h"
#include "Target.h"

namespace ublas = boost::numeric::ublas;

namespace Tavi {
  namespace {
    constexpr double DegreesPerRadian = 57.29577951308232;

    /**
     * The first error CHOLMOD reported on this thread since the last check.
     * CHOLMOD's handler has no user data, so the record is per thread: each
     * adjustment is used by one thread and checks the record after every
     * CHOLMOD call it makes.
     */
    struct CholmodErrorRecord {
      bool set = false;
      int status = 0;
      int line = 0;
      QString file;
      QString message;
    };

    thread_local CholmodErrorRecord cholmodError;

    //! Every measure has the a priori sigma 1.4 pixels.
    double aprioriSigma(const Camera &camera) {
      return 1.4 * camera.PixelPitch();
    }
  }


  // Negative status values are errors to CHOLMOD and positive ones are warnings, so warnings are
  // not recorded. Once an error is held, later ones are dropped until the record is cleared, which
  // keeps the root cause rather than its consequences.
  void cholmod_error_handler(int status, const char *file, int line, const char *message) {
    if (status >= 0 || cholmodError.set) {
      return;
    }
    cholmodError.set = true;
    cholmodError.status = status;
    cholmodError.line = line;
    cholmodError.file = file ? QString(file) : QString();
    cholmodError.message = message ? QString(message) : QString();
  }


  void clearRecordedCholmodError() {
    cholmodError = CholmodErrorRecord();
  }


  // Turns a recorded error into an exception and does nothing when none is held. It may therefore
  // throw, so callers release the CHOLMOD objects they own before calling it.
  void raiseRecordedCholmodError() {
    if (!cholmodError.set) {
      return;
    }
    // The record is copied and reset before the throw; otherwise the next check on this thread
    // would report this error again.
    const CholmodErrorRecord record = cholmodError;
    cholmodError = CholmodErrorRecord();
    QString text = "SPARSE: " + record.message;
    PvlGroup group(text);
    group.addKeyword(PvlKeyword("File", record.file, ""));
    group.addKeyword(PvlKeyword("Line_Number", QString::number(record.line), ""));
    group.addKeyword(PvlKeyword("Status", QString::number(record.status), ""));
    // A library caller without a program has no session log; the error
    // still reaches it.
    if (iApp) {
      Application::Log(group);
    }
    text += ". (See print.prt for details)";
    throw IException(IException::UnclassifiedError, text, TAVI_FILEINFO);
  }


  // Gathers what all measures of one point share: the surface point, its body-fixed X, Y, Z in
  // kilometers, and the derivatives of that position. The partials are ordered latitude,
  // longitude, radius, and this order carries through to the point weights, the 3x3 normals and
  // the corrections read by movePoint.
  BundleAdjust::PointGeometry BundleAdjust::pointGeometry(const ControlPoint &point) {
    PointGeometry geometry;
    geometry.surface = point.GetAdjustedSurfacePoint();
    geometry.body[0] = geometry.surface.GetX().kilometers();
    geometry.body[1] = geometry.surface.GetY().kilometers();
    geometry.body[2] = geometry.surface.GetZ().kilometers();
    const double latitude = geometry.surface.GetLatitude().radians();
    const double longitude = geometry.surface.GetLongitude().radians();
    const double radius = geometry.surface.GetLocalRadius().kilometers();
    for (int wrt = 0; wrt < 3; wrt++) {
      geometry.partials[wrt] = CameraGroundMap::PointPartial(
          latitude, longitude, radius, CameraGroundMap::PartialType(wrt));
    }
    return geometry;
  }


  // Stand-alone form of measurePartials that derives the point's geometry on each call;
  // formPointMeasures derives it once and reuses it for all measures of the point.
  bool BundleAdjust::ComputePartials_DC(DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                                        Vector &coeff_RHS, const ControlMeasure &measure,
                                        const ControlPoint &point) {
    // A measure of an image outside the list is taken through its ground map.
    const QString serialNumber = measure.GetCubeSerialNumber();
    const int image = m_serialNumberList->hasSerialNumber(serialNumber)
                          ? m_serialNumberList->serialNumberIndex(serialNumber)
                          : -1;
    return measurePartials(coeff_image, coeff_point3D, coeff_RHS, measure, point,
                           pointGeometry(point), image);
  }


  // Always throws. Callers depend on that, since the computed focal plane coordinates are not
  // usable after a failed projection and they have no return path of their own.
  void BundleAdjust::unmappedMeasure(const ControlMeasure &measure, const ControlPoint &point) {
    throw IException(IException::UserError,
                     "Unable to map apriori surface point for measure " +
                         measure.GetCubeSerialNumber() + " on point " + point.GetId() +
                         " into focal plane",
                     TAVI_FILEINFO);
  }


  // Describes the columns of the image partials for framing cameras. A group that is not solved
  // keeps the default from Columns. The layout has to agree with the column order of
  // groundMapGeometryPartials and with the order in which applyImageCorrections reads the
  // solution.
  FramingImagePartials::Columns BundleAdjust::framingColumns() const {
    FramingImagePartials::Columns columns;
    if (m_positionSolveType != PositionNone) {
      columns.positionCoefficients = m_numPositionCoefficients;
    }
    if (m_cmatrixSolveType != CmatrixNone) {
      columns.angles = m_solveTwist ? 3 : 2;
      columns.pointingCoefficients = m_numPointingCoefficients;
    }
    return columns;
  }


  void BundleAdjust::framingGeometryPartials(DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                                             double *computedX, double *computedY,
                                             Camera &camera, const ControlMeasure &measure,
                                             const ControlPoint &point,
                                             const PointGeometry &geometry, int image) {
    // prepareFormationStorage sizes this cache for a formation, but ComputePartials_DC can get
    // here without it, so the cache is grown on demand before it is indexed by image position.
    if (m_framingPartials.size() < size_t(m_serialNumberList->size())) {
      m_framingPartials.resize(size_t(m_serialNumberList->size()));
    }
    FramingImagePartials &partials = m_framingPartials[size_t(image)];
    partials.refresh(camera, framingColumns());
    double lookJ[3];
    double lookC[3];
    if (camera.target()->isSky() ||
        !partials.projection().project(geometry.body, lookJ, lookC, computedX, computedY)) {
      unmappedMeasure(measure, point);
    }
    partials.imagePartials(camera, lookJ, lookC, &coeff_image(0, 0), &coeff_image(1, 0));
    // Chain rule for the point: each body-fixed derivative is turned into the camera frame, then
    // carried through the projection at lookC, giving the x and y rows of one column. lookC must
    // be the direction that project produced for this same point.
    for (size_t c = 0; c < 3; c++) {
      double dlookC[3];
      partials.projection().bodyToCamera(geometry.partials[c].data(), dlookC);
      partials.projection().focalPlaneDerivative(lookC, dlookC, &coeff_point3D(0, c),
                                                 &coeff_point3D(1, c));
    }
  }


  // The ground map keeps the look direction of GetXY and its partials use
  // it, so the image is set first (cameras whose time depends on the pixel
  // only), then the point is projected, then the partials are taken.
  void BundleAdjust::groundMapGeometryPartials(DenseMatrix &coeff_image,
                                               DenseMatrix &coeff_point3D, double *computedX,
                                               double *computedY, Camera &camera,
                                               const ControlMeasure &measure,
                                               const ControlPoint &point,
                                               const PointGeometry &geometry) {
    if (camera.GetCameraType() != 0) {
      camera.SetImage(measure.GetSample(), measure.GetLine());
    }

    CameraGroundMap *groundMap = camera.GroundMap();
    if (!groundMap->GetXY(geometry.surface, computedX, computedY)) {
      unmappedMeasure(measure, point);
    }

    // Columns run over all coefficients of the first position axis, then the second and third,
    // then each solved angle. With 3 position and 2 pointing coefficients, coefficient 0 of the
    // second angle is in column 3 * 3 + 2 = 11. applyImageCorrections walks the solution in the
    // same order, so a change here needs the same change there.
    size_t column = 0;
    if (m_positionSolveType != PositionNone) {
      for (int axis = 0; axis < 3; axis++) {
        for (int k = 0; k < m_numPositionCoefficients; k++) {
          groundMap->GetdXYdPosition(SpicePosition::PartialType(axis), k,
                                     &coeff_image(0, column), &coeff_image(1, column));
          column++;
        }
      }
    }
    if (m_cmatrixSolveType != CmatrixNone) {
      const int angles = m_solveTwist ? 3 : 2;
      for (int angle = 0; angle < angles; angle++) {
        for (int k = 0; k < m_numPointingCoefficients; k++) {
          groundMap->GetdXYdOrientation(SpiceRotation::PartialType(angle), k,
                                        &coeff_image(0, column), &coeff_image(1, column));
          column++;
        }
      }
    }

    for (size_t c = 0; c < 3; c++) {
      groundMap->GetdXYdPoint(geometry.partials[c], &coeff_point3D(0, c), &coeff_point3D(1, c));
    }
  }


  // Fills the weighted partials and residuals of one measure, and also feeds the residual
  // statistics, so each call counts as one more observation there. It either returns true or
  // throws through unmappedMeasure. The matrices must already have their sizes, as they are
  // cleared but not resized.
  bool BundleAdjust::measurePartials(DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                                     Vector &coeff_RHS, const ControlMeasure &measure,
                                     const ControlPoint &point, const PointGeometry &geometry,
                                     int image) {
    Camera *camera = measure.Camera();
    coeff_image.clear();
    coeff_point3D.clear();
    coeff_RHS.clear();

    double computedX = 0.0;
    double computedY = 0.0;
    // The framing path keeps per-image data and so needs a position in the serial number list; a
    // measure with image -1 goes through the ground map even when its camera would qualify.
    if (image >= 0 && FramingImagePartials::serves(*camera)) {
      framingGeometryPartials(coeff_image, coeff_point3D, &computedX, &computedY, *camera,
                              measure, point, geometry, image);
    }
    else {
      groundMapGeometryPartials(coeff_image, coeff_point3D, &computedX, &computedY, *camera,
                                measure, point, geometry);
    }

    const double dx = measure.GetFocalPlaneMeasuredX() - computedX;
    const double dy = measure.GetFocalPlaneMeasuredY() - computedY;
    coeff_RHS(0) = dx;
    coeff_RHS(1) = dy;

    const double pixelPitch = camera->PixelPitch();
    m_residualDistribution->addObs(dx / pixelPitch);
    m_residualDistribution->addObs(dy / pixelPitch);

    // Example: with a pixel pitch of 0.01, sigma is 0.014. Residuals dx = dy = 0.014 have length
    // 0.0198, which divided by sigma and by the square root of 2 gives z = 1. The square root of
    // the weight is 1 / 0.014 = 71.4 before the tier's weight function scales it.
    const double sigma = aprioriSigma(*camera);
    double sqrtWeight = 1.0 / sigma;
    if (m_tierEnabled[m_currentTier]) {
      const double z = std::sqrt(dx * dx + dy * dy) / sigma / 1.4142135623730951;
      m_r2ResidualDistribution->addObs(z);
      sqrtWeight *= m_weightFunctions[m_currentTier]->sqrtWeightScaler(z);
    }

    // Partials and residuals each take the square root of the weight, so every product of two of
    // them in the normal equations carries the full weight. The statistics below still receive the
    // unweighted dx and dy.
    coeff_image *= sqrtWeight;
    coeff_point3D *= sqrtWeight;
    coeff_RHS *= sqrtWeight;

    m_statsX.AddData(dx);
    m_statsY.AddData(dy);
    return true;
  }


  // Prepares the state shared by all iterations. The iteration number is set to 1 because
  // loadCholmodTriplet allocates its triplet on that value and solveIteration skips clearing the
  // normals on it.
  void BundleAdjust::beginSolve() {
    ComputeNumberPartials();
    fitImagePolynomials();
    Initialize();
    ComputeImageParameterWeights();
    markHeldImageBlocks();
    m_controlNet->ComputeApriori();
    InitializePointWeights();
    InitializePoints();
    giveBodyRadiiToPoints();
    m_iteration = 1;
  }


  // Gives each camera the polynomials whose coefficients are solved for. In observation mode the
  // first image of an observation is fitted to its own data and later images copy that result, so
  // all of them start from the same coefficients; otherwise each image is fitted separately.
  void BundleAdjust::fitImagePolynomials() {
    // Position of the first image seen for each observation, with -1 meaning none yet. It is
    // filled at the end of the loop body, after that image has its fitted polynomials and can
    // serve as the model.
    std::vector<int> firstImage(size_t(Observations()), -1);
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      Camera *camera = m_controlNet->Camera(i);
      int observation = -1;
      int first = -1;
      if (m_observationMode) {
        observation = m_observationNumberList->observationNumberMapIndex(i);
        first = firstImage[size_t(observation)];
      }
      if (m_cmatrixSolveType != CmatrixNone) {
        SpiceRotation *rotation = camera->instrumentRotation();
        if (first < 0) {
          // The fit uses one degree and the solution another: the polynomial is fitted at
          // m_ckDegree, and only then is the degree changed to m_ckSolveDegree. Reversing these
          // calls would fit at the solve degree.
          rotation->SetPolynomialDegree(m_ckDegree);
          rotation->SetPolynomial(SpiceRotation::Source(m_pointingSource));
          rotation->SetPolynomialDegree(m_ckSolveDegree);
        }
        else {
          SpiceRotation *model = m_controlNet->Camera(first)->instrumentRotation();
          std::vector<double> a1, a2, a3;
          model->GetPolynomial(a1, a2, a3);
          rotation->SetPolynomialDegree(m_ckSolveDegree);
          // Coefficients belong to a polynomial in shifted and scaled time. The model's base time
          // and scale are therefore copied with them; the same numbers over another time base
          // would describe a different motion.
          rotation->SetOverrideBaseTime(model->GetBaseTime(), model->GetTimeScale());
          rotation->SetPolynomial(a1, a2, a3, SpiceRotation::Source(m_pointingSource));
        }
      }
      if (m_positionSolveType != PositionNone) {
        SpicePosition *position = camera->instrumentPosition();
        if (first < 0) {
          position->SetPolynomialDegree(m_spkDegree);
          position->SetPolynomial(SpicePosition::Source(m_positionSource));
          position->SetPolynomialDegree(m_spkSolveDegree);
        }
        else {
          SpicePosition *model = m_controlNet->Camera(first)->instrumentPosition();
          std::vector<double> x, y, z;
          model->GetPolynomial(x, y, z);
          position->SetPolynomialDegree(m_spkSolveDegree);
          position->SetOverrideBaseTime(model->GetBaseTime(), model->GetTimeScale());
          position->SetPolynomial(x, y, z, SpicePosition::Source(m_positionSource));
        }
      }
      if (m_observationMode && first < 0) {
        firstImage[size_t(observation)] = i;
      }
    }
  }


  // Runs one iteration: form, solve, apply, then compute residuals with the moved parameters and
  // derive sigma0 from them. Returns false when no point contributes a measure to the CHOLMOD
  // formation; most other failures of the CHOLMOD path arrive as exceptions.
  bool BundleAdjust::solveIteration() {
    // Formation adds into the normals that are already there, so the sums of the previous
    // iteration have to be cleared first.
    if (m_iteration > 1) {
      if (m_decompositionMethod == CHOLMOD) {
        m_sparseNormals.zeroBlocks();
      }
      else {
        m_normals.clear();
      }
    }
    if (!formNormalEquations()) {
      return false;
    }
    if (!solveSystem()) {
      std::puts("solve failed!");
      return false;
    }
    applyParameterCorrections();
    const double vtpv = ComputeResiduals();
    if (m_outlierRejection) {
      ComputeRejectionLimit();
      FlagOutliers();
    }
    // Constrained parameters count as extra observations. For example, 200 measured coordinates,
    // 12 constrained point parameters, no constrained image parameters and 150 unknowns leave 62
    // degrees of freedom, and a weighted square sum of 62 then gives a sigma0 of 1.
    m_degreesOfFreedom = m_numObservations + m_numConstrainedPointParameters +
                         m_numConstrainedImageParameters - m_numUnknownParameters;
    double sigma0Squared = 0.0;
    if (m_degreesOfFreedom > 0) {
      sigma0Squared = vtpv / m_degreesOfFreedom;
    }
    else if (m_pointingfixMode && m_degreesOfFreedom == 0) {
      sigma0Squared = vtpv;
    }
    else {
      throw IException(IException::IoError,
                       "Degrees of Freedom " + QString::number(m_degreesOfFreedom) +
                           " is invalid (&lt;= 0)!",
                       TAVI_FILEINFO);
    }
    m_sigma0 = std::sqrt(sigma0Squared);
    return true;
  }


  bool BundleAdjust::formNormalEquations() {
    if (m_decompositionMethod == CHOLMOD) {
      return formNormalEquations_CHOLMOD();
    }
    return formNormalEquations_SPECIALK();
  }


  bool BundleAdjust::solveSystem() {
    if (m_decompositionMethod == CHOLMOD) {
      return solveSystem_CHOLMOD();
    }
    return solveSystem_SPECIALK();
  }


  bool BundleAdjust::applyParameterCorrections() {
    if (m_decompositionMethod == CHOLMOD) {
      applyParameterCorrections_CHOLMOD();
    }
    else {
      applyParameterCorrections_SPECIALK();
    }
    return true;
  }


  bool BundleAdjust::errorPropagation() {
    if (m_decompositionMethod == CHOLMOD) {
      return errorPropagation_CHOLMOD();
    }
    return errorPropagation_SPECIALK();
  }


  // Maps an image's list position to its block in the normals. In observation mode several images
  // may share one block: a first parameter index of 12 with 6 parameters per image is block 2.
  int BundleAdjust::imageBlockIndex(int position) const {
    if (m_observationMode) {
      return ImageIndex(position) / m_numImagePartials;
    }
    return m_imageIndexMap[size_t(position)];
  }


  // Sizes and zeroes the work matrices, resets the framing data of each image and rebuilds the
  // camera lookup. formNormalEquations_CHOLMOD relies on the zeroed N22 and n2 for the point at
  // index 0, which it does not clear itself.
  void BundleAdjust::prepareFormationStorage() {
    const size_t n = size_t(m_numImagePartials);
    m_workCoeffImage.resize(2, n, false);
    m_workCoeffPoint3D.resize(2, 3, false);
    m_workCoeffRhs.resize(2, false);
    m_workN22.resize(3, false);
    m_workN2.resize(3, false);
    m_workN11.resize(n, false);
    m_workN12Image.resize(n, 3, false);
    m_workN1Image.resize(n, false);
    m_workCoeffImage.clear();
    m_workCoeffPoint3D.clear();
    m_workCoeffRhs.clear();
    m_workN22.clear();
    m_workN2.clear();
    m_framingPartials.assign(size_t(m_serialNumberList->size()), FramingImagePartials());
    m_cameraImages.clear();
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      const auto entry = m_cameraImages.emplace(
          m_controlNet->Camera(i), ImageOfCamera{i, m_serialNumberList->serialNumber(i)});
      if (!entry.second) {
        // A camera that two images share names neither of them.
        entry.first->second.position = -1;
      }
    }
  }


  // Finds a measure's image by camera pointer, which spares a search of the serial number list.
  // The shortcut counts only if the camera belongs to a single image and the serial numbers agree;
  // otherwise the list decides.
  int BundleAdjust::imagePosition(const ControlMeasure &measure) const {
    const QString serialNumber = measure.GetCubeSerialNumber();
    const auto found = m_cameraImages.find(measure.Camera());
    if (found != m_cameraImages.end() && found->second.position >= 0 &&
        found->second.serialNumber == serialNumber) {
      return found->second.position;
    }
    return m_serialNumberList->serialNumberIndex(serialNumber);
  }


  // Builds the reduced normals in a single pass over the points. N22, n2 and N12 hold the sums of
  // one point only, while imageRhs, m_reducedRhs and the sparse normals accumulate over all
  // points. The result is true if at least one point had a usable measure.
  bool BundleAdjust::formNormalEquations_CHOLMOD() {
    m_numObservations = 0;
    m_numConstrainedPointParameters = 0;

    SparseBlockColumnMatrix N12;
    SparseVector imageRhs{size_t(m_rank)};
    m_reducedRhs.resize(size_t(m_rank), false);
    m_reducedRhs.clear();
    prepareFormationStorage();

    std::printf("\n\n");

    bool status = false;
    int goodPoints = 0;
    forEachSolvedPoint([&](int i, size_t p) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      // Sums left from the previous point would leak into this one. The point at index 0 needs no
      // clearing, since prepareFormationStorage and the newly built N12 start it off empty.
      if (i != 0) {
        m_workN22.clear();
        m_workN2.clear();
        N12.wipe();
      }
      const bool formed = formPointMeasures(*point, [&](int block) {
        formNormals1_CHOLMOD(m_workN22, N12, imageRhs, m_workN2, m_workCoeffImage,
                             m_workCoeffPoint3D, m_workCoeffRhs, block);
      });
      status = formed || status;
      formNormals2_CHOLMOD(m_workN22, N12, m_workN2, m_reducedRhs, int(p), i);
      goodPoints++;
    });
    N12.wipe();

    // Image weights come last and once, after every point has contributed, because they belong to
    // image parameters and not to measures. Each visited point adds 3 unknowns to the m_rank image
    // unknowns.
    formNormals3_CHOLMOD(imageRhs, m_reducedRhs);
    m_numUnknownParameters = m_rank + 3 * goodPoints;
    return status;
  }


  // The products of the measure's rows are summed into the blocks where
  // they stand. Each element is the sum the matrix product gives, from
  // zero over the two rows in order, then added to the block's element.
  bool BundleAdjust::formNormals1_CHOLMOD(SymmetricMatrix &N22, SparseBlockColumnMatrix &N12,
                                          SparseVector &imageRhs, Vector &n2,
                                          DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                                          Vector &coeff_RHS, int imageBlock) {
    // The row pointers below require DenseMatrix to store each row contiguously; row 0 holds the x
    // partials and row 1 the y partials of the measure.
    const size_t n = size_t(m_numImagePartials);
    const double *imageX = &coeff_image(0, 0);
    const double *imageY = &coeff_image(1, 0);
    const double *pointX = &coeff_point3D(0, 0);
    const double *pointY = &coeff_point3D(1, 0);
    const double rhsX = coeff_RHS(0);
    const double rhsY = coeff_RHS(1);

    // A measure involves one image, so it adds only to that image's diagonal block. Blocks linking
    // two images arise later, when formNormals2_CHOLMOD eliminates a point they both see.
    SparseBlockMatrix::Block &diagonal = normalsBlock(imageBlock, imageBlock);
    for (size_t r = 0; r < n; r++) {
      for (size_t c = r; c < n; c++) {
        double sum = 0.0;
        sum += imageX[r] * imageX[c];
        sum += imageY[r] * imageY[c];
        diagonal(r, c) += sum;
        if (c != r) diagonal(c, r) += sum;
      }
    }

    N12.insertMatrixBlock(imageBlock, int(n), 3);
    SparseBlockMap::Block &imagePoint = *N12[imageBlock];
    for (size_t r = 0; r < n; r++) {
      for (size_t c = 0; c < 3; c++) {
        double sum = 0.0;
        sum += imageX[r] * pointX[c];
        sum += imageY[r] * pointY[c];
        imagePoint(r, c) += sum;
      }
    }

    for (size_t k = 0; k < n; k++) {
      double sum = 0.0;
      sum += imageX[k] * rhsX;
      sum += imageY[k] * rhsY;
      // Block b starts at element b * n of the right-hand side: coefficient 1 of block 2 with 6
      // parameters per image is element 13.
      imageRhs(size_t(imageBlock) * n + k) += sum;
    }

    for (size_t r = 0; r < 3; r++) {
      for (size_t c = r; c < 3; c++) {
        double sum = 0.0;
        sum += pointX[r] * pointX[c];
        sum += pointY[r] * pointY[c];
        // N22 is a symmetric type, so writing the upper element also sets its mirror; adding to
        // (c, r) as well would count the product twice.
        N22(r, c) += sum;
      }
      double sum = 0.0;
      sum += pointX[r] * rhsX;
      sum += pointY[r] * rhsY;
      n2(r) += sum;
    }
    return true;
  }


  bool BundleAdjust::formNormals2_CHOLMOD(SymmetricMatrix &N22, SparseBlockColumnMatrix &N12,
                                          Vector &n2, Vector &nj, int pointNumber,
                                          int netPointIndex) {
    // Eliminates one point. After constraining and inverting N22 it keeps Q = inverse(N22) *
    // transpose(N12) and the vector inverse(N22) * n2, then subtracts N12 * Q from the normals and
    // transpose(Q) * n2 from the right-hand side. Q and the vector stay in the point's slot for
    // the back substitution in applyParameterCorrections_CHOLMOD.
    const size_t p = size_t(pointNumber);
    m_pointNic[p] = ublas::zero_vector<double>(3);
    SparseBlockRowMatrix &Q = m_pointQSparse[p];
    Q.zeroBlocks();

    // The weights must enter before the inversion, as everything after it uses N22 as the inverse.
    constrainPoint(N22, n2, p);

    // A block judged singular is used as it stands.
    Invert_3x3(N22);

    storePointCovariance(N22, netPointIndex);

    product_ATransB(N22, N12, Q);
    m_pointNic[p] = ublas::prod(N22, n2);
    AmultAdd_CNZRows_CHOLMOD(-1.0, N12, Q);
    transA_NZ_multAdd_CHOLMOD(-1.0, Q, n2, nj);
    return true;
  }


  // Adds the a priori weights of a point to its normals. The right-hand side is reduced by weight
  // times the correction accumulated so far, which pulls the point back to its a priori position:
  // weight 4 and a total correction of 0.5 subtract 2. A weight of zero or less leaves the
  // coordinate free and uncounted.
  void BundleAdjust::constrainPoint(SymmetricMatrix &N22, Vector &n2, size_t p) {
    for (size_t k = 0; k < 3; k++) {
      const double w = m_pointWeights[p](k);
      if (w > 0.0) {
        N22(k, k) += w;
        n2(k) -= w * m_pointCorrections[p](k);
        m_numConstrainedPointParameters++;
      }
    }
  }


  // Stores the inverse of the point's own normal block, which treats the image parameters as
  // known. The surface point is a local copy, so it has to be set back on the point to take
  // effect.
  void BundleAdjust::storePointCovariance(const SymmetricMatrix &covariance, int netPointIndex) {
    ControlPoint *point = m_controlNet->GetPoint(netPointIndex);
    SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
    surfacePoint.SetSphericalMatrix(covariance);
    point->SetAdjustedSurfacePoint(surfacePoint);
  }


  // Adds the weights of the image parameters to the diagonal blocks, with the same pull towards
  // the a priori values as in constrainPoint, and then merges the direct image right-hand side
  // into nj, which so far holds only what the point eliminations subtracted.
  bool BundleAdjust::formNormals3_CHOLMOD(SparseVector &imageRhs, Vector &nj) {
    m_numConstrainedImageParameters = 0;
    const int n = m_numImagePartials;
    for (int b = 0; b < m_sparseNormals.size(); b++) {
      SparseBlockMatrix::Block *diagonal = m_sparseNormals.getBlock(b, b);
      // A block that received no measure has no diagonal block; its weights are neither applied
      // nor counted.
      if (!diagonal) {
        continue;
      }
      for (int k = 0; k < n; k++) {
        const size_t q = size_t(b * n + k);
        const double w = imageParameterWeight(int(q));
        if (w > 0.0) {
          (*diagonal)(size_t(k), size_t(k)) += w;
          nj(q) -= w * m_imageCorrections(q);
          m_numConstrainedImageParameters++;
        }
      }
    }
    nj += imageRhs;
    return true;
  }


  // Inverts in place by cofactors. When the determinant is below 1e-100 in magnitude, it returns
  // false and leaves the matrix unchanged.
  bool BundleAdjust::Invert_3x3(SymmetricMatrix &m) {
    const double det = m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) -
                       m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
                       m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
    if (std::fabs(det) < 1.0e-100) {
      return false;
    }
    // The cofactors need the original elements, which the assignments below overwrite one after
    // another, hence the copy.
    const SymmetricMatrix c = m;
    const double d = 1.0 / det;
    m(0, 0) = (c(1, 1) * c(2, 2) - c(1, 2) * c(2, 1)) * d;
    m(0, 1) = (c(0, 2) * c(2, 1) - c(0, 1) * c(2, 2)) * d;
    m(0, 2) = (c(0, 1) * c(1, 2) - c(0, 2) * c(1, 1)) * d;
    m(1, 1) = (c(0, 0) * c(2, 2) - c(0, 2) * c(2, 0)) * d;
    m(1, 2) = (c(0, 2) * c(1, 0) - c(0, 0) * c(1, 2)) * d;
    m(2, 2) = (c(0, 0) * c(1, 1) - c(0, 1) * c(1, 0)) * d;
    return true;
  }


  // Computes Q = N22 * transpose(N12), with N22 already inverted. Each n x 3 block of N12 gives a
  // 3 x n block of Q under the same image key; the transpose shows in the swapped indices
  // imagePoint(j, k).
  bool BundleAdjust::product_ATransB(SymmetricMatrix &N22, SparseBlockColumnMatrix &N12,
                                     SparseBlockRowMatrix &Q) {
    for (auto it = N12.begin(); it != N12.end(); ++it) {
      if (!it.value()) {
        continue;
      }
      const Block &imagePoint = *it.value();
      Q.insertMatrixBlock(it.key(), 3, int(imagePoint.size1()));
      // Each element the matrix product's sum, written into the block in place.
      Block &q = *Q[it.key()];
      for (size_t i = 0; i < 3; i++) {
        for (size_t j = 0; j < imagePoint.size1(); j++) {
          double sum = 0.0;
          for (size_t k = 0; k < 3; k++) sum += N22(i, k) * imagePoint(j, k);
          q(i, j) = sum;
        }
      }
    }
    return true;
  }


  void BundleAdjust::AmultAdd_CNZRows_CHOLMOD(double alpha, SparseBlockColumnMatrix &N12,
                                              SparseBlockRowMatrix &Q) {
    if (alpha == 0.0) {
      return;
    }
    // The product is always subtracted, whatever the factor: only the
    // factor that says so is accepted.
    if (alpha != -1.0) {
      throw IException(IException::ProgrammerError,
                       "AmultAdd_CNZRows_CHOLMOD subtracts the product and takes only the "
                       "factor -1",
                       TAVI_FILEINFO);
    }
    for (auto row = N12.begin(); row != N12.end(); ++row) {
      if (!row.value()) {
        continue;
      }
      for (auto column = Q.begin(); column != Q.end(); ++column) {
        // Only the upper block triangle is kept, since the normals are symmetric. For a point seen
        // in blocks 2 and 5, the products at row and column (2,2), (2,5) and (5,5) are subtracted
        // and (5,2) is skipped.
        if (!column.value() || column.key() < row.key()) {
          continue;
        }
        subtractProduct(normalsBlock(column.key(), row.key()), *row.value(), *column.value());
      }
    }
  }


  // Returns the block at a block column and row, inserting an n x n block on first use. The
  // argument order is column first, which is easy to swap by mistake, and a swap would fill the
  // wrong triangle.
  SparseBlockMatrix::Block &BundleAdjust::normalsBlock(int column, int row) {
    SparseBlockMatrix::Block *block = m_sparseNormals.getBlock(column, row);
    if (!block) {
      const int n = m_numImagePartials;
      m_sparseNormals.insertMatrixBlock(column, row, n, n);
      block = m_sparseNormals.getBlock(column, row);
    }
    return *block;
  }


  void BundleAdjust::subtractProduct(Block &block, const Block &imagePoint, const Block &q) {
    const size_t rows = block.size1();
    const size_t columns = block.size2();
    const size_t inner = imagePoint.size2();
    for (size_t i = 0; i < rows; i++) {
      for (size_t j = 0; j < columns; j++) {
        double sum = 0.0;
        for (size_t k = 0; k < inner; k++) sum += imagePoint(i, k) * q(k, j);
        block(i, j) -= sum;
      }
    }
  }


  void BundleAdjust::transA_NZ_multAdd_CHOLMOD(double alpha, SparseBlockRowMatrix &Q,
                                               Vector &n2, Vector &nj) {
    if (alpha == 0.0) {
      return;
    }
    const int n = m_numImagePartials;
    for (auto it = Q.begin(); it != Q.end(); ++it) {
      if (!it.value()) {
        continue;
      }
      const Block &q = *it.value();
      for (int k = 0; k < n; k++) {
        double sum = 0.0;
        for (size_t i = 0; i < 3; i++) sum += q(i, size_t(k)) * n2(i);
        // With alpha = -1 this subtracts transpose(Q) * n2, the point's share of the right-hand
        // side. n2 must be the constrained vector from before any multiplication by the inverse,
        // because Q already contains it.
        nj(size_t(it.key() * n + k)) += alpha * sum;
      }
    }
  }


  // Copies the block normals into CHOLMOD's triplet. It is allocated once, in iteration 1,
  // together with the row and column indices; later iterations overwrite only the values. That
  // works only while the blocks are walked in the same order with the same structure.
  bool BundleAdjust::loadCholmodTriplet() {
    const int n = m_numImagePartials;
    if (m_iteration == 1) {
      // The -1 declares a symmetric matrix held in its lower triangle. CHOLMOD transposes entries
      // found in the upper triangle when it converts the triplet, so each pair of mirrored
      // elements may be supplied only once.
      m_cholmodTriplet =
          cholmod_allocate_triplet(size_t(m_rank), size_t(m_rank),
                                   size_t(m_sparseNormals.numberOfElements()), -1, CHOLMOD_REAL,
                                   &m_cholmodCommon);
      if (!m_cholmodTriplet) {
        clearRecordedCholmodError();
        std::printf("Triplet allocation failure");
        return false;
      }
      m_cholmodTriplet->nnz = 0;
    }

    int *rows = static_cast<int *>(m_cholmodTriplet->i);
    int *columns = static_cast<int *>(m_cholmodTriplet->j);
    double *values = static_cast<double *>(m_cholmodTriplet->x);
    const bool first = m_iteration == 1;
    size_t entry = 0;
    for (int c = 0; c < m_sparseNormals.size(); c++) {
      SparseBlockColumnMatrix *column = m_sparseNormals.at(c);
      for (auto it = column->begin(); it != column->end(); ++it) {
        const int r = it.key();
        const SparseBlockMatrix::Block *block = it.value();
        if (!block) {
          std::printf("matrix block retrieval failure at column %d, row %d", c, r);
          std::printf("Total # of block columns: %d", int(m_sparseNormals.size()));
          std::printf("Total # of blocks: %d", m_sparseNormals.numberOfBlocks());
          return false;
        }
        // A diagonal block adds its triangle only and any other block all its elements: with n = 6
        // that is 21 or 36 entries.
        if (entry + size_t(r == c ? n * (n + 1) / 2 : n * n) > m_cholmodTriplet->nzmax) {
          // A later block structure than the first iteration's would write past the triplet.
          std::printf("matrix block retrieval failure at column %d, row %d", c, r);
          return false;
        }
        for (int i = 0; i < n; i++) {
          for (int j = (r == c ? i : 0); j < n; j++) {
            if (first) {
              // Diagonal blocks are read from their upper half and written with indices swapped:
              // for n = 2 and c = 1, element (0,1) goes to row 3, column 2. Off-diagonal blocks
              // lie above the diagonal and keep their place: r = 0, c = 1, element (0,1) goes to
              // row 0, column 3, which CHOLMOD mirrors.
              rows[entry] = r == c ? c * n + j : r * n + i;
              columns[entry] = r == c ? c * n + i : c * n + j;
              m_cholmodTriplet->nnz++;
            }
            values[entry] = (*block)(size_t(i), size_t(j));
            entry++;
          }
        }
      }
    }
    return true;
  }


  // Factors the reduced normals and solves for the image parameters, leaving the result in
  // m_imageSolution. The sparse copy is released before leaving, while the factor stays in
  // m_cholmodFactor, where cholmod_Inverse needs it.
  bool BundleAdjust::solveSystem_CHOLMOD() {
    if (!loadCholmodTriplet()) {
      throw IException(IException::ProgrammerError, "CHOLMOD: Failed to load Triplet matrix",
                       TAVI_FILEINFO);
    }

    // An error left from earlier work on this thread would otherwise be blamed on the conversion
    // below.
    clearRecordedCholmodError();
    m_cholmodNormal =
        cholmod_triplet_to_sparse(m_cholmodTriplet, m_cholmodTriplet->nnz, &m_cholmodCommon);
    raiseRecordedCholmodError();

    // The factor of the previous iteration is freed only here, so it remains usable between
    // iterations.
    cholmod_free_factor(&m_cholmodFactor, &m_cholmodCommon);
    m_cholmodFactor = cholmod_analyze(m_cholmodNormal, &m_cholmodCommon);
    // The record is tested directly because raising throws, and the sparse matrix has to be freed
    // first.
    if (cholmodError.set) {
      cholmod_free_sparse(&m_cholmodNormal, &m_cholmodCommon);
      raiseRecordedCholmodError();
    }

    cholmod_factorize(m_cholmodNormal, m_cholmodFactor, &m_cholmodCommon);
    // Not positive definite is a warning to CHOLMOD, found from the status.
    if (m_cholmodCommon.status == CHOLMOD_NOT_POSDEF) {
      clearRecordedCholmodError();
      cholmod_free_sparse(&m_cholmodNormal, &m_cholmodCommon);
      throw IException(IException::UserError,
                       "matrix NOT positive-definite: failure at column " +
                           QString::number(qlonglong(m_cholmodFactor->minor)),
                       TAVI_FILEINFO);
    }
    if (cholmodError.set) {
      cholmod_free_sparse(&m_cholmodNormal, &m_cholmodCommon);
      raiseRecordedCholmodError();
    }

    cholmod_dense *b = cholmod_zeros(m_cholmodNormal->nrow, 1, m_cholmodNormal->xtype,
                                     &m_cholmodCommon);
    if (!b) {
      cholmod_free_sparse(&m_cholmodNormal, &m_cholmodCommon);
      raiseRecordedCholmodError();
    }
    double *bx = static_cast<double *>(b->x);
    for (int i = 0; i < m_rank; i++) {
      bx[i] = m_reducedRhs(size_t(i));
    }

    cholmod_dense *x = cholmod_solve(CHOLMOD_A, m_cholmodFactor, b, &m_cholmodCommon);
    cholmod_free_dense(&b, &m_cholmodCommon);
    cholmod_free_sparse(&m_cholmodNormal, &m_cholmodCommon);
    if (!x) {
      raiseRecordedCholmodError();
    }
    m_imageSolution.resize(size_t(m_rank), true);
    const double *xx = static_cast<const double *>(x->x);
    for (int i = 0; i < m_rank; i++) {
      m_imageSolution(size_t(i)) = xx[i];
    }
    cholmod_free_dense(&x, &m_cholmodCommon);
    raiseRecordedCholmodError();
    return true;
  }


  // Adds the solution to the polynomials of each camera and to the running totals in
  // m_imageCorrections, which formNormals3_CHOLMOD uses for the constraints. Held images are
  // skipped and keep their polynomials.
  void BundleAdjust::applyImageCorrections() {
    int previous = -1;
    for (int i = 0; i < m_serialNumberList->size(); i++) {
      if (m_numHeldImages > 0 &&
          m_heldSerialNumberList->hasSerialNumber(m_serialNumberList->serialNumber(i))) {
        continue;
      }
      int q = ImageIndex(i);
      // Images of one observation have the same parameter index. Each camera takes the correction,
      // but the total must grow only once per block. The comparison looks only at the preceding
      // image that is not held, so it relies on the images of an observation following one another
      // in the list.
      const bool shared = q == previous;
      previous = q;
      Camera *camera = m_controlNet->Camera(i);

      if (m_positionSolveType != PositionNone) {
        SpicePosition *position = camera->instrumentPosition();
        std::vector<double> coefficients[3];
        position->GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
        for (std::vector<double> &axis : coefficients) {
          for (int k = 0; k < m_numPositionCoefficients; k++) {
            axis[size_t(k)] += m_imageSolution(size_t(q));
            if (!shared) m_imageCorrections(size_t(q)) += m_imageSolution(size_t(q));
            q++;
          }
        }
        position->SetPolynomial(coefficients[0], coefficients[1], coefficients[2],
                                SpicePosition::Source(m_positionSource));
      }

      if (m_cmatrixSolveType != CmatrixNone) {
        SpiceRotation *rotation = camera->instrumentRotation();
        std::vector<double> coefficients[3];
        rotation->GetPolynomial(coefficients[0], coefficients[1], coefficients[2]);
        // Without twist the third angle's coefficients are written back as they were read, and the
        // solution has no elements for them.
        const int angles = m_solveTwist ? 3 : 2;
        for (int a = 0; a < angles; a++) {
          for (int k = 0; k < m_numPointingCoefficients; k++) {
            coefficients[a][size_t(k)] += m_imageSolution(size_t(q));
            if (!shared) m_imageCorrections(size_t(q)) += m_imageSolution(size_t(q));
            q++;
          }
        }
        rotation->SetPolynomial(coefficients[0], coefficients[1], coefficients[2],
                                SpiceRotation::Source(m_pointingSource));
      }
    }
  }


  // Brings coordinates in degrees back into range after a correction. Crossing a pole reflects the
  // latitude and turns the longitude by half a circle: latitude 91, longitude 200 becomes 89 and
  // 380, then 20. Latitude goes first because it can push the longitude out of range. Exactly 0
  // and 360 both stay as they are.
  void BundleAdjust::wrapPointCoordinates(double &latitude, double &longitude) {
    if (latitude < -90.0) {
      latitude = -180.0 - latitude;
      longitude += 180.0;
    }
    if (latitude > 90.0) {
      latitude = 180.0 - latitude;
      longitude += 180.0;
    }
    while (longitude > 360.0) longitude -= 360.0;
    while (longitude < 0.0) longitude += 360.0;
  }


  // Applies a correction of latitude and longitude in radians and radius in kilometers. The radius
  // is kept in meters here, so a third component of 0.002 raises the point by 2 meters.
  void BundleAdjust::movePoint(int netPointIndex, size_t p, const PointVector &correction) {
    ControlPoint *point = m_controlNet->GetPoint(netPointIndex);
    SurfacePoint surfacePoint = point->GetAdjustedSurfacePoint();
    double latitude = surfacePoint.GetLatitude().degrees();
    double longitude = surfacePoint.GetLongitude().degrees();
    const double radius = surfacePoint.GetLocalRadius().meters();

    latitude += correction(0) * DegreesPerRadian;
    longitude += correction(1) * DegreesPerRadian;
    wrapPointCoordinates(latitude, longitude);

    // The total keeps the raw correction in solver units, before any wrapping, because
    // constrainPoint compares it with the a priori position in those units.
    m_pointCorrections[p] += correction;
    surfacePoint.SetSphericalCoordinates(
        Latitude(latitude, Angle::Degrees, Latitude::PermitPastPole),
        Longitude(longitude, Angle::Degrees),
        Distance(correction(2) * 1000.0 + radius, Distance::Meters));
    point->SetAdjustedSurfacePoint(surfacePoint);
  }


  // Back substitution: each point's correction is its stored vector minus Q times the image
  // solution. The product is written over m_pointNic, so this can run only once per formation; a
  // second call would subtract again and move the points twice.
  void BundleAdjust::applyParameterCorrections_CHOLMOD() {
    applyImageCorrections();
    forEachSolvedPoint([&](int i, size_t p) {
      product_AV(-1.0, m_pointNic[p], m_pointQSparse[p], m_imageSolution);
      movePoint(i, p, m_pointNic[p]);
    });
  }


  // Linearizes the usable measures of a point and calls add with the image block after each one.
  // The work matrices are overwritten by the next measure, so add must consume them before it
  // returns. The result is false when the point has no usable measure.
  bool BundleAdjust::formPointMeasures(const ControlPoint &point,
                                       const std::function<void(int)> &add) {
    bool status = false;
    std::optional<PointGeometry> geometry;
    for (int j = 0; j < point.GetNumMeasures(); j++) {
      const ControlMeasure *measure = point.GetMeasure(j);
      if (measure->IsIgnored() || measure->IsRejected()) {
        continue;
      }
      // Derived only once a usable measure turns up, so a point without any never pays for it.
      if (!geometry) {
        geometry = pointGeometry(point);
      }
      const int image = imagePosition(*measure);
      const int block = imageBlockIndex(image);
      status = measurePartials(m_workCoeffImage, m_workCoeffPoint3D, m_workCoeffRhs, *measure,
                               point, *geometry, image);
      if (status) {
        // A measure supplies two observations, x and y.
        m_numObservations += 2;
        add(block);
      }
    }
    return status;
  }


  // Visits points that are neither ignored nor rejected. The slot advances for rejected points
  // too, so a point keeps its slot when its rejection changes between iterations. With points
  // good, ignored, rejected, good, the visits are (0, 0) and (3, 2).
  void BundleAdjust::forEachSolvedPoint(
      const std::function<void(int netIndex, size_t slot)> &visit) {
    size_t slot = 0;
    for (int i = 0; i < m_controlNet->GetNumPoints(); i++) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      if (point->IsIgnored()) {
        continue;
      }
      if (!point->IsRejected()) {
        visit(i, slot);
      }
      slot++;
    }
  }


  // Adds alpha * Q * x to v, taking from x only the n elements of each image block present in Q;
  // the other images do not affect the point.
  void BundleAdjust::product_AV(double alpha, PointVector &v, SparseBlockRowMatrix &Q,
                                const Vector &x) {
    const size_t n = size_t(m_numImagePartials);
    for (auto it = Q.begin(); it != Q.end(); ++it) {
      if (!it.value()) {
        continue;
      }
      const size_t start = size_t(it.key()) * n;
      const Block &q = *it.value();
      for (size_t i = 0; i < q.size1(); i++) {
        double sum = 0.0;
        for (size_t k = 0; k < n; k++) sum += q(i, k) * x(start + k);
        v(i) += alpha * sum;
      }
    }
  }


  // Fills m_normals with the inverse of the reduced normals by solving against each unit vector in
  // turn, using the factor of the last solveSystem_CHOLMOD. It holds a dense matrix of order
  // m_rank and does one solve per parameter, so the cost grows quickly with the number of images.
  bool BundleAdjust::cholmod_Inverse() {
    m_normals.resize(size_t(m_rank), true);
    cholmod_dense *b = cholmod_zeros(size_t(m_rank), 1, CHOLMOD_REAL, &m_cholmodCommon);
    if (!b) {
      raiseRecordedCholmodError();
    }
    double *bx = static_cast<double *>(b->x);
    for (int i = 0; i < m_rank; i++) {
      // The same right-hand side is reused: clearing the previous 1 and setting the next gives
      // unit vector i without zeroing the whole array.
      if (i > 0) bx[i - 1] = 0.0;
      bx[i] = 1.0;
      cholmod_dense *x = cholmod_solve(CHOLMOD_A, m_cholmodFactor, b, &m_cholmodCommon);
      if (!x) {
        cholmod_free_dense(&b, &m_cholmodCommon);
        raiseRecordedCholmodError();
      }
      const double *xx = static_cast<const double *>(x->x);
      // The inverse is symmetric, so column i is stored only down to the diagonal: column 2
      // supplies elements (0,2), (1,2) and (2,2).
      for (int j = 0; j <= i; j++) {
        m_normals(size_t(j), size_t(i)) = xx[j];
      }
      cholmod_free_dense(&x, &m_cholmodCommon);
    }
    cholmod_free_dense(&b, &m_cholmodCommon);
    return true;
  }
}
