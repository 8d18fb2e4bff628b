#ifndef BundleAdjust_h
#define BundleAdjust_h

#include <ctime>
#include <functional>
#include <iosfwd>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QList>
#include <QString>

#include <boost/numeric/ublas/matrix.hpp>
#include <boost/numeric/ublas/matrix_sparse.hpp>
#include <boost/numeric/ublas/symmetric.hpp>
#include <boost/numeric/ublas/vector.hpp>

#include <suitesparse/cholmod.h>

#include "Distance.h"
#include "FramingImagePartials.h"
#include "SparseBlockMatrix.h"
#include "SparseBlockRowMatrix.h"
#include "Statistics.h"
#include "SurfacePoint.h"

namespace Tavi {
  class BasisFunction;
  class Camera;
  class ControlMeasure;
  class PvlGroup;
  class ControlNet;
  class ControlPoint;
  class LeastSquares;
  class MaximumLikelihoodWFunctions;
  class ObservationNumberList;
  class Progress;
  class SerialNumberList;
  class StatCumProbDistDynCalc;
  class SparseBlockColumnMatrix;
  class Table;

  /**
   * CHOLMOD's error handler: it must not throw through CHOLMOD's C frames,
   * so it records the first error (status below 0) of the calling thread,
   * and the adjustment raises it once the CHOLMOD call has returned.
   * Warnings (status above 0) are not errors and are not recorded.
   */
  void cholmod_error_handler(int status, const char *file, int line, const char *message);
  /**
   * Raises the error that the handler recorded on this thread, if any, and
   * clears the record: the group "SPARSE: " + message with File,
   * Line_Number and Status goes to the application log, and the error,
   * that text and ". (See print.prt for details)", is unclassified.
   */
  void raiseRecordedCholmodError();
  //! Forgets any error recorded on this thread.
  void clearRecordedCholmodError();

  /**
   * One bundle adjustment: a control network, the images it measures,
   * optionally images held fixed, every option of the solve, and the
   * bookkeeping that maps images and points to the columns of the normal
   * equations. It adjusts each image's pointing and spacecraft position
   * polynomials and the network's ground points by iterated least squares,
   * eliminating the points' unknowns so that only image parameters are
   * solved.
   *
   * The parameters of one image (one observation in observation mode) are
   * the position coefficients of X, Y and Z, constant term first, when
   * position is solved, then those of the first, second and (with twist)
   * third pointing angle when pointing is solved; a point's are latitude,
   * longitude and radius. Inside, focal-plane coordinates are millimeters,
   * point corrections radians and kilometers, pointing radians, position
   * kilometers; a weight of 1e50 holds a parameter fixed and a sigma of 0 or
   * less gives none.
   *
   * Ownership: the network and the image lists are the caller's, unless a
   * file-name constructor read them (cleanUp); the observation list, the
   * least-squares solver, the weight functions and the residual
   * distributions are the adjustment's. The CHOLMOD workspace is the
   * adjustment's from the per-solve set-up of the SPARSE method until it is
   * finished, at the next such set-up or at destruction; it is finished
   * only when it was started. One adjustment is used by one thread.
   */
  class BundleAdjust {
    public:
      // The enumerations are ints underneath: a value outside their names, which callers may
      // pass, is still a value of the type.
      enum DecompositionMethod : int {
        SPECIALK = 1,
        CHOLMOD = 2
      };

      enum CmatrixSolveType : int {
        CmatrixNone = 0,
        CmatrixAngles = 1,
        CmatrixAnglesVelocities = 2,
        CmatrixAnglesVelocitiesAccelerations = 3,
        CmatrixAllCoefficients = 4
      };

      enum SpacecraftPositionSolveType : int {
        PositionNone = 0,
        PositionOnly = 1,
        PositionVelocities = 2,
        PositionVelocitiesAccelerations = 3,
        PositionAllCoefficients = 4
      };

      //! Three values per point: latitude, longitude, radius.
      using PointVector = boost::numeric::ublas::bounded_vector<double, 3>;

      BundleAdjust(ControlNet &cnet, SerialNumberList &snlist, SerialNumberList &heldsnlist,
                   bool printSummary = true);
      //! The pointing-correction mode: the network is not validated.
      BundleAdjust(ControlNet &cnet, SerialNumberList &snlist, bool printSummary = true);
      //! Reads the network and both lists (every image of one target) and owns them.
      BundleAdjust(const QString &cnetFile, const QString &cubeList, const QString &heldList,
                   bool printSummary = true);
      //! Keeps a literal held-list name from choosing the print flag of the next constructor.
      BundleAdjust(const QString &cnetFile, const QString &cubeList, const char *heldList,
                   bool printSummary = true);
      //! Reads the network and the image list and owns them; no image is held.
      BundleAdjust(const QString &cnetFile, const QString &cubeList, bool printSummary = true);
      ~BundleAdjust();

      BundleAdjust(const BundleAdjust &) = delete;
      BundleAdjust &operator=(const BundleAdjust &) = delete;

      // Options with their checks.
      void SetSolveCmatrix(CmatrixSolveType type);
      void SetSolveSpacecraftPosition(SpacecraftPositionSolveType type);
      void SetObservationMode(bool observationMode);
      void SetSolutionMethod(QString method);
      void SetDecompositionMethod(DecompositionMethod method);

      // Plain options, unchecked.
      void SetSolveTwist(bool solve) { m_solveTwist = solve; }
      void SetSolveRadii(bool solve) { m_solveRadius = solve; }
      void SetUpdateCubes(bool update) { m_updateCubes = update; }
      void SetSolvePolyOverHermite(bool solve) { m_solvePolyOverHermite = solve; }
      void SetSolvePolyOverPointing(bool solve) { m_solvePolyOverPointing = solve; }
      void SetErrorPropagation(bool propagate) { m_errorPropagation = propagate; }
      /**
       * Whether the dense path (every method but CHOLMOD) factors its
       * reduced matrix a block of rows at a time, and inverts it for error
       * propagation a block of columns at a time, on by default: the same
       * factor and inverse to the bit as the ones taken element by element
       * and column by column (off, the reference of the differential
       * tests), read in an order the cache serves.
       */
      void SetBlockedDenseFactorization(bool blocked) { m_blockedDenseFactorization = blocked; }
      /**
       * Whether the CHOLMOD error propagation visits, for each block column
       * of the inverse, only the points measured in that column's image,
       * on by default; off, it visits every point for every column (the
       * reference of the differential tests). The results are the same to
       * the bit.
       */
      void SetErrorPropagationByImage(bool byImage) { m_errorPropagationByImage = byImage; }
      void SetOutlierRejection(bool reject) { m_outlierRejection = reject; }
      void SetRejectionMultiplier(double multiplier) { m_rejectionMultiplier = multiplier; }
      void SetPrintSummary(bool print) { m_printSummary = print; }
      void SetStandardOutput(bool output) { m_outputStandard = output; }
      void SetCsvOutput(bool output) { m_outputCsv = output; }
      void SetResidualOutput(bool output) { m_outputResiduals = output; }
      void SetMaxIterations(int maxIterations) { m_maxIterations = maxIterations; }
      void SetConvergenceThreshold(double threshold) { m_convergenceThreshold = threshold; }
      void SetCkDegree(int degree) { m_ckDegree = degree; }
      void SetCkSolveDegree(int degree) { m_ckSolveDegree = degree; }
      void SetSpkDegree(int degree) { m_spkDegree = degree; }
      void SetSpkSolveDegree(int degree) { m_spkSolveDegree = degree; }
      void SetPositionSource(int source) { m_positionSource = source; }
      void SetPointingSource(int source) { m_pointingSource = source; }
      void SetGlobalLatitudeAprioriSigma(double sigma) { m_globalLatitudeAprioriSigma = sigma; }
      void SetGlobalLongitudeAprioriSigma(double sigma) { m_globalLongitudeAprioriSigma = sigma; }
      void SetGlobalRadiusAprioriSigma(double sigma) { m_globalRadiusAprioriSigma = sigma; }
      void SetOutputFilePrefix(const QString &prefix) { m_outputFilePrefix = prefix; }
      //! The a priori sigma of one position coefficient (m, m/s, m/s/s ...); -1 for none.
      void SetSpacecraftPositionSigma(int coefficient, double sigma);
      //! The a priori sigma of one pointing coefficient (degrees, degrees/s ...); -1 for none.
      void SetCameraPointingSigma(int coefficient, double sigma);

      bool SolveTwist() const { return m_solveTwist; }
      bool SolveRadii() const { return m_solveRadius; }
      bool UpdateCubes() const { return m_updateCubes; }
      bool SolvePolyOverHermite() const { return m_solvePolyOverHermite; }
      bool SolvePolyOverPointing() const { return m_solvePolyOverPointing; }
      bool ObservationMode() const { return m_observationMode; }
      bool ErrorPropagation() const { return m_errorPropagation; }
      bool BlockedDenseFactorization() const { return m_blockedDenseFactorization; }
      bool ErrorPropagationByImage() const { return m_errorPropagationByImage; }
      bool OutlierRejection() const { return m_outlierRejection; }
      double RejectionMultiplier() const { return m_rejectionMultiplier; }
      bool PrintSummary() const { return m_printSummary; }
      bool StandardOutput() const { return m_outputStandard; }
      bool CsvOutput() const { return m_outputCsv; }
      bool ResidualOutput() const { return m_outputResiduals; }
      bool CleanUp() const { return m_cleanUp; }
      bool PointingfixMode() const { return m_pointingfixMode; }
      int MaxIterations() const { return m_maxIterations; }
      double ConvergenceThreshold() const { return m_convergenceThreshold; }
      int CkDegree() const { return m_ckDegree; }
      int CkSolveDegree() const { return m_ckSolveDegree; }
      int SpkDegree() const { return m_spkDegree; }
      int SpkSolveDegree() const { return m_spkSolveDegree; }
      int NumberPointingCoefficients() const { return m_numPointingCoefficients; }
      int NumberPositionCoefficients() const { return m_numPositionCoefficients; }
      int PositionSource() const { return m_positionSource; }
      int PointingSource() const { return m_pointingSource; }
      double GlobalLatitudeAprioriSigma() const { return m_globalLatitudeAprioriSigma; }
      double GlobalLongitudeAprioriSigma() const { return m_globalLongitudeAprioriSigma; }
      double GlobalRadiusAprioriSigma() const { return m_globalRadiusAprioriSigma; }
      const std::vector<double> &SpacecraftPositionSigmas() const { return m_positionSigmas; }
      const std::vector<double> &CameraPointingSigmas() const { return m_pointingSigmas; }
      QString OutputFilePrefix() const { return m_outputFilePrefix; }
      QString SolutionMethod() const { return m_solutionMethod; }
      DecompositionMethod GetDecompositionMethod() const { return m_decompositionMethod; }
      CmatrixSolveType GetCmatrixSolveType() const { return m_cmatrixSolveType; }
      SpacecraftPositionSolveType GetPositionSolveType() const { return m_positionSolveType; }
      QString NetworkFileName() const { return m_cnetFileName; }

      // Bookkeeping and results.
      int NumberImagePartials() const { return m_numImagePartials; }
      int NumberPointPartials() const { return m_numPointPartials; }
      int NumberImageParameters() const { return m_numImageParameters; }
      int NumberUnknownParameters() const { return m_numUnknownParameters; }
      int NumberConstrainedPointParameters() const { return m_numConstrainedPointParameters; }
      int NumberConstrainedImageParameters() const { return m_numConstrainedImageParameters; }
      int NumberRejectedObservations() const { return m_numRejectedObservations; }
      int NumberFixedPoints() const { return m_numFixedPoints; }
      int NumberIgnoredPoints() const { return m_numIgnoredPoints; }
      int NumberHeldImages() const { return m_numHeldImages; }
      int Rank() const { return m_rank; }
      int DegreesOfFreedom() const { return m_degreesOfFreedom; }
      int Iteration() const { return m_iteration; }
      double Sigma0() const { return m_sigma0; }
      double MaxResidual() const { return m_maxResidual; }
      double ElapsedTime() const { return m_elapsedTime; }
      double ErrorPropagationElapsedTime() const { return m_errorPropagationElapsedTime; }
      bool Converged() const { return m_converged; }
      bool Error() const { return m_error; }
      bool MaxIterationsReached() const { return m_maxIterationsReached; }
      QString IterationSummaryGroup() const { return m_iterationSummary; }
      double MetersToRadians() const { return m_metersToRadians; }
      double RadiansToMeters() const { return m_radiansToMeters; }
      const Distance *BodyRadii() const { return m_bodyRadii; }
      const std::vector<int> &PointIndexMap() const { return m_pointIndexMap; }
      const std::vector<int> &ImageIndexMap() const { return m_imageIndexMap; }
      const double *SpacecraftPositionWeights() const { return m_positionWeights; }
      const double *CameraPointingWeights() const { return m_pointingWeights; }
      const std::vector<double> &ImageParameterWeights() const { return m_imageParameterWeights; }
      const std::vector<double> &ParameterWeights() const { return m_parameterWeights; }
      const std::vector<PointVector> &PointWeights() const { return m_pointWeights; }
      const std::vector<PointVector> &PointAprioriSigmas() const { return m_pointAprioriSigmas; }
      const SparseBlockMatrix &SparseNormals() const { return m_sparseNormals; }
      //! Whether the CHOLMOD workspace is started and not yet finished.
      bool CholmodStarted() const { return m_cholmodStarted; }
      bool TierEnabled(int tier) const;
      int CurrentTier() const { return m_currentTier; }
      double TierQuantile(int tier) const;
      //! The weight function of a tier, or null.
      const MaximumLikelihoodWFunctions *WeightFunction(int tier) const;
      const StatCumProbDistDynCalc *R2ResidualDistribution() const;
      const StatCumProbDistDynCalc *ResidualDistribution() const;
      double MedianR2Residual() const { return m_medianR2Residual; }

      // Held images, validation and index maps.
      void CheckHeldList();
      bool IsHeld(int index);
      bool validateNetwork();
      /**
       * Refuses a solve that cannot run before it changes anything: an
       * image without a camera, or a decomposition method that the
       * solution method does not use.
       */
      void validateSolveSettings();
      void FillPointIndexMap();
      int Observations() const;
      int ImageIndex(int i) const;
      int PointIndex(int i) const;
      int BasisColumns();
      void ComputeNumberPartials();

      // The per-solve set-up.
      bool Initialize();
      bool initializeCholMod();
      bool freeCholMod();

      // Weights and initial points.
      void SetSpaceCraftWeights();
      void ComputeImageParameterWeights();
      bool InitializePointWeights();
      bool SetParameterWeights();
      void InitializePoints();
      int Triangulation(bool approximate);
      bool ApproximatePoint_ClosestApproach(const ControlPoint &point, int index);
      bool TriangulatePoint(const ControlPoint &point);

      // Partials, reduced normal equations, solve and corrections. The work
      // storage of formation belongs to the object, so that adjustments on
      // different threads never share it.
      using DenseMatrix = boost::numeric::ublas::matrix<double>;
      using SymmetricMatrix =
          boost::numeric::ublas::symmetric_matrix<double, boost::numeric::ublas::upper>;
      using Vector = boost::numeric::ublas::vector<double>;
      using SparseVector = boost::numeric::ublas::compressed_vector<double>;

      bool ComputePartials_DC(DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                              Vector &coeff_RHS, const ControlMeasure &measure,
                              const ControlPoint &point);
      /**
       * The solve's set-up: the partial counts, every image's polynomials
       * fitted (images of one observation carrying the first one's), the
       * per-solve storage, weights and initial points; the iteration count
       * becomes 1.
       */
      void beginSolve();
      /**
       * One iteration after beginSolve: normal equations zeroed (from the
       * second iteration on), formed, solved and applied, residuals,
       * outlier rejection when on, degrees of freedom and sigma0. False
       * when the equations could not be formed or solved. The iteration
       * count is the caller's to advance.
       */
      bool solveIteration();
      bool formNormalEquations();
      bool solveSystem();
      bool applyParameterCorrections();
      bool errorPropagation();

      bool formNormalEquations_CHOLMOD();
      bool formNormals1_CHOLMOD(SymmetricMatrix &N22, SparseBlockColumnMatrix &N12,
                                SparseVector &imageRhs, Vector &n2, DenseMatrix &coeff_image,
                                DenseMatrix &coeff_point3D, Vector &coeff_RHS, int imageBlock);
      bool formNormals2_CHOLMOD(SymmetricMatrix &N22, SparseBlockColumnMatrix &N12, Vector &n2,
                                Vector &nj, int pointNumber, int netPointIndex);
      bool formNormals3_CHOLMOD(SparseVector &imageRhs, Vector &nj);
      static bool Invert_3x3(SymmetricMatrix &m);
      /**
       * Brings a corrected point's latitude and longitude (degrees) back into
       * range: a latitude past a pole is mirrored at it and the longitude
       * turned by 180 degrees, then the longitude is wrapped into 0 to 360.
       */
      static void wrapPointCoordinates(double &latitude, double &longitude);
      bool product_ATransB(SymmetricMatrix &N22, SparseBlockColumnMatrix &N12,
                           SparseBlockRowMatrix &Q);
      //! Subtracts N12 Q from the upper block triangle; only the factor -1 is accepted.
      void AmultAdd_CNZRows_CHOLMOD(double alpha, SparseBlockColumnMatrix &N12,
                                    SparseBlockRowMatrix &Q);
      void transA_NZ_multAdd_CHOLMOD(double alpha, SparseBlockRowMatrix &Q, Vector &n2,
                                     Vector &nj);
      bool loadCholmodTriplet();
      bool solveSystem_CHOLMOD();
      void applyParameterCorrections_CHOLMOD();
      void product_AV(double alpha, PointVector &v, SparseBlockRowMatrix &Q, const Vector &x);
      bool cholmod_Inverse();
      /**
       * Reads the entries of the inverse of the last reduced matrix that the
       * points and the image variances need from the last factor, through
       * its selected inverse (SelectedInverse), and hands them to
       * propagateErrorsFrom, in place of a solve for every column of the
       * inverse: about the factorisation's cost instead of the rank times a
       * solve. Its sums run in another order than the column solves', so the
       * outputs agree with theirs to rounding, not to the bit: a
       * differential test holds every image variance and every point's
       * covariance and sigmas to 1e-12 relative of the column solves' over
       * the tests' networks (and to 1e-11 over random grids). The factor is
       * left in simplicial form.
       */
      bool errorPropagation_CHOLMOD();
      /**
       * The CHOLMOD path's error propagation from entries of the inverse of
       * the reduced matrix, asked for by (row, column) of the reduced
       * matrix, block (j, i) for each block column i and each image block
       * j < i stored in that column, and block (i, i): the image variances,
       * every solved point's accumulator and its sigmas; the block normals
       * are emptied.
       */
      void propagateErrorsFrom(const std::function<double(int row, int column)> &inverseEntry);
      /**
       * Adds one point's share of a block column of the inverse to its
       * accumulator: every pair of the point's image blocks up to the
       * column, as errorPropagation_CHOLMOD describes.
       */
      void accumulateBlockColumn(int column, const SparseBlockColumnMatrix &local,
                                 const SparseBlockRowMatrix &Q, SymmetricMatrix &accumulator);

      using SparseMatrix = boost::numeric::ublas::compressed_matrix<double>;
      bool formNormalEquations_SPECIALK();
      bool formNormals1_SPECIALK(SymmetricMatrix &N22, DenseMatrix &N12, SparseVector &n1Sparse,
                                 Vector &n2, DenseMatrix &coeff_image,
                                 DenseMatrix &coeff_point3D, Vector &coeff_RHS, int imageBlock);
      bool formNormals2_SPECIALK(SymmetricMatrix &N22, DenseMatrix &N12, Vector &n2,
                                 Vector &rhs, int pointNumber, int netPointIndex);
      bool formNormals3_SPECIALK(SparseVector &n1Sparse, Vector &rhs);
      void AmultAdd_CNZRows_SPECIALK(double alpha, DenseMatrix &A, SparseMatrix &B,
                                     SymmetricMatrix &T);
      void transA_NZ_multAdd_SPECIALK(double alpha, SparseMatrix &A, Vector &v, Vector &y);
      /**
       * T += alpha A B for A sparse (m x r) and B symmetric (order r), over
       * A's column set only; T is m x q.
       */
      static void ANZmultAdd(SparseMatrix &A, SymmetricMatrix &B, DenseMatrix &T, double alpha);
      /**
       * T += alpha A B^T for A dense (m x r) and B sparse (q x r), over B's
       * column set only; T is m x q.
       */
      static void AmulttransBNZ(DenseMatrix &A, SparseMatrix &B, DenseMatrix &T,
                                double alpha);
      bool CholeskyUT_NOSQR();
      /**
       * The same factorization and forward substitution, the sums of a
       * block of rows gathered while each row above them is read once:
       * for finite entries the factor, the right side and the pivot that
       * stops it with false are CholeskyUT_NOSQR's to the bit. It holds a
       * table of one block's sums (32 rows of the order plus
       * one) while it runs, and nothing after.
       */
      bool choleskyNoSquareRootsBlocked();
      bool CholeskyUT_NOSQR_BackSub(SymmetricMatrix &m, Vector &s, Vector &rhs);
      bool CholeskyUT_NOSQR_Inverse();
      /**
       * The same inverse from the factor, eight columns at a time side by
       * side, each row of the factor read once for the eight: for finite
       * entries the inverse is CholeskyUT_NOSQR_Inverse's to the bit. It
       * holds two tables of eight columns of the rank while it runs, beside
       * the copy of the factor both forms hold.
       */
      bool choleskyNoSquareRootsInverseBlocked();
      bool solveSystem_SPECIALK();
      bool applyParameterCorrections_SPECIALK();
      bool errorPropagation_SPECIALK();

      double ComputeResiduals();
      bool ComputeRejectionLimit();
      bool FlagOutliers();

      const Vector &ImageSolution() const { return m_imageSolution; }
      const Vector &ImageCorrections() const { return m_imageCorrections; }
      const std::vector<PointVector> &PointCorrections() const { return m_pointCorrections; }
      const Vector &ReducedRhs() const { return m_reducedRhs; }
      const SymmetricMatrix &Normals() const { return m_normals; }
      const std::vector<Vector> &ImageAdjustedSigmas() const { return m_imageAdjustedSigmas; }
      int NumberObservations() const { return m_numObservations; }
      double RejectionLimit() const { return m_rejectionLimit; }
      const cholmod_triplet *CholmodTriplet() const { return m_cholmodTriplet; }
      const cholmod_common &CholmodCommon() const { return m_cholmodCommon; }
      //! The factor of the last iteration after convergence, or null.
      const cholmod_factor *CholmodFactor() const { return m_cholmodFactor; }
      void SetIteration(int iteration) { m_iteration = iteration; }

      /**
       * The whole iterative solve: set-up, iterations until convergence,
       * failure or the iteration limit, error propagation after
       * convergence, statistics and reports. True unless it throws; the
       * caller reads Converged(), Error() and MaxIterationsReached().
       */
      bool SolveCholesky();
      void SpecialKIterationSummary();
      bool WrapUp();
      bool ComputeBundleStatistics();

      /**
       * The least-squares solve of the methods "SVD", "QRD" and
       * "OLDSPARSE": the largest residual of the last pass after
       * convergence; throws when it cannot solve or does not converge.
       */
      double Solve();
      void IterationSummary(double averageError, double sigmaXY, double sigmaHat, double sigmaX,
                            double sigmaY);
      void AddPartials(int pointIndex);
      void Update(BasisFunction &basis);
      void GetSparseParameterCorrections();
      void SetPostBundleSigmas();

      // Reports in the current folder, each name optionally prefixed.
      bool Output();
      bool OutputHeader(std::ofstream &stream);
      bool OutputNoErrorPropagation();
      bool OutputWithErrorPropagation();
      bool OutputImagesCSV();
      bool OutputPointsCSV();
      bool OutputResiduals();

      const std::vector<Statistics> &ImageSampleResidualStats() const {
        return m_imageSampleResidualStats;
      }
      const std::vector<Statistics> &ImageLineResidualStats() const {
        return m_imageLineResidualStats;
      }
      const std::vector<Statistics> &ImageResidualStats() const { return m_imageResidualStats; }
      double RmsSigmaLatitude() const { return m_rmsSigmaLatitude; }
      double RmsSigmaLongitude() const { return m_rmsSigmaLongitude; }
      double RmsSigmaRadius() const { return m_rmsSigmaRadius; }
      double MinSigmaLatitude() const { return m_minSigmaLatitude; }
      double MaxSigmaLatitude() const { return m_maxSigmaLatitude; }
      double MinSigmaLongitude() const { return m_minSigmaLongitude; }
      double MaxSigmaLongitude() const { return m_maxSigmaLongitude; }
      double MinSigmaRadius() const { return m_minSigmaRadius; }
      double MaxSigmaRadius() const { return m_maxSigmaRadius; }
      QString MinSigmaLatitudePointId() const { return m_minSigmaLatitudePointId; }
      QString MaxSigmaLatitudePointId() const { return m_maxSigmaLatitudePointId; }
      QString MinSigmaLongitudePointId() const { return m_minSigmaLongitudePointId; }
      QString MaxSigmaLongitudePointId() const { return m_maxSigmaLongitudePointId; }
      QString MinSigmaRadiusPointId() const { return m_minSigmaRadiusPointId; }
      QString MaxSigmaRadiusPointId() const { return m_maxSigmaRadiusPointId; }
      const std::vector<double> &LeastSquaresCorrections() const {
        return m_leastSquaresCorrections;
      }

      //! Up to three tiers of maximum-likelihood weight functions, by model name.
      void maximumLikelihoodSetup(QList<QString> models, QList<double> quantiles);

      QString FileName(int index);
      Table SpVector(int index);
      Table Cmatrix(int index);

    private:
      void readFiles(const QString &cnetFile, const QString &cubeList, const QString *heldList,
                     Progress *progress);
      void construct(bool printSummary, bool pointingfixMode, bool cleanUp, Progress *progress);
      void Init(Progress *progress = nullptr);
      bool fixedPointsAreUnknowns() const;
      static double processorSeconds(std::clock_t start);
      static const char *pointStatusText(const ControlPoint &point);
      void giveBodyRadiiToPoints();
      /**
       * Fits every image's pointing and position polynomials; in
       * observation mode later images of an observation take the first
       * one's polynomials, base time and time scale.
       */
      void fitImagePolynomials();
      bool solveLoopStep();
      bool testConvergence(double previousSigma0);
      void retuneTier();
      void addTierKeywords(PvlGroup &group) const;
      void logIterationGroup(PvlGroup &group);
      QString reportName(const QString &base) const;
      //! The adjusted sigma of image parameter column u, local index k, of image i (report units).
      double imageAdjustedSigma(int image, int u, int k) const;
      //! Whether image i has the adjusted sigma of local index k.
      bool hasImageAdjustedSigma(int image, int u, int k) const;
      double imageCorrection(int u) const;
      /**
       * The coefficients the solve has per position axis and per pointing
       * angle: none when that quantity is not solved, whatever count the
       * construction left.
       */
      int solvedPositionCoefficients() const;
      int solvedPointingCoefficients() const;
      bool residualPercentilesAvailable() const;
      bool writeTextReport(bool withSigmas);
      /**
       * Writes a report file through the writer given, which fills the file
       * of the path handed to it and says whether every write succeeded;
       * false when the file cannot be made, an I/O error naming it when a
       * write fails.
       */
      bool writeReport(const QString &name, const std::function<bool(const QString &)> &write);
      void writeImageSection(std::ofstream &stream, bool withSigmas);
      void writePointSections(std::ofstream &stream, bool withSigmas);
      void requireSigmaIndex(const std::vector<double> &sigmas, int coefficient,
                             const char *name) const;

      bool m_solveTwist;
      bool m_solveRadius;
      bool m_updateCubes;
      bool m_solvePolyOverHermite;
      bool m_solvePolyOverPointing;
      bool m_observationMode;
      bool m_errorPropagation;
      bool m_blockedDenseFactorization;
      bool m_errorPropagationByImage;
      bool m_outlierRejection;
      double m_rejectionMultiplier;
      bool m_printSummary;
      bool m_outputStandard;
      bool m_outputCsv;
      bool m_outputResiduals;
      bool m_cleanUp;
      bool m_maxIterationsReached;
      bool m_pointingfixMode;

      int m_iteration;
      int m_maxIterations;
      int m_numImagePartials;
      int m_numPointPartials;
      int m_numObservations;
      int m_numRejectedObservations;
      int m_numImageParameters;
      int m_numConstrainedPointParameters;
      int m_numConstrainedImageParameters;
      int m_degreesOfFreedom;
      int m_numFixedPoints;
      int m_numIgnoredPoints;
      int m_numHeldImages;
      int m_ckDegree;
      int m_ckSolveDegree;
      int m_numPointingCoefficients;
      int m_spkDegree;
      int m_spkSolveDegree;
      int m_numPositionCoefficients;
      int m_numUnknownParameters;
      int m_numBasisColumns;
      int m_positionSource;
      int m_pointingSource;

      std::vector<int> m_pointIndexMap;
      std::vector<int> m_imageIndexMap;

      double m_maxResidual;
      double m_convergenceThreshold;
      double m_elapsedTime;
      double m_errorPropagationElapsedTime;
      double m_sigma0;
      double m_rmsXResiduals;
      double m_rmsYResiduals;
      double m_rmsXYResiduals;
      double m_rmsSigmaLatitude;
      double m_rmsSigmaLongitude;
      double m_rmsSigmaRadius;
      double m_minSigmaLatitude;
      QString m_minSigmaLatitudePointId;
      double m_maxSigmaLatitude;
      QString m_maxSigmaLatitudePointId;
      double m_minSigmaLongitude;
      QString m_minSigmaLongitudePointId;
      double m_maxSigmaLongitude;
      QString m_maxSigmaLongitudePointId;
      double m_minSigmaRadius;
      QString m_minSigmaRadiusPointId;
      double m_maxSigmaRadius;
      QString m_maxSigmaRadiusPointId;
      double m_rejectionLimit;
      double m_globalLatitudeAprioriSigma;
      double m_globalLongitudeAprioriSigma;
      double m_globalRadiusAprioriSigma;

      std::vector<double> m_positionSigmas;
      std::vector<double> m_pointingSigmas;
      double m_positionWeights[3];
      double m_pointingWeights[3];
      std::vector<double> m_imageParameterWeights;
      //! Per parameter block (image, or observation), whether it belongs to a held image.
      std::vector<bool> m_heldImageBlocks;

      double m_radiansToMeters;
      double m_metersToRadians;
      Distance m_bodyRadii[3];

      std::vector<double> m_leastSquaresCorrections;
      std::vector<double> m_parameterWeights;
      std::vector<double> m_leastSquaresSampleWork;
      std::vector<double> m_leastSquaresLineWork;
      //! The weight of every row of the last pass of the least-squares solve, in order.
      std::vector<double> m_leastSquaresRowWeights;

      QString m_cnetFileName;
      QString m_solutionMethod;
      QString m_outputFilePrefix;

      std::unique_ptr<LeastSquares> m_leastSquares;
      ControlNet *m_controlNet;
      SerialNumberList *m_serialNumberList;
      SerialNumberList *m_heldSerialNumberList;
      std::unique_ptr<ObservationNumberList> m_observationNumberList;
      //! What the file-name constructors read; the three pointers above then point into these.
      std::unique_ptr<ControlNet> m_ownedControlNet;
      std::unique_ptr<SerialNumberList> m_ownedSerialNumberList;
      std::unique_ptr<SerialNumberList> m_ownedHeldSerialNumberList;

      Statistics m_statsX;
      Statistics m_statsY;
      Statistics m_statsRx;
      Statistics m_statsRy;
      Statistics m_statsRxy;
      std::vector<Statistics> m_imageSampleResidualStats;
      std::vector<Statistics> m_imageLineResidualStats;
      std::vector<Statistics> m_imageResidualStats;

      DecompositionMethod m_decompositionMethod;
      CmatrixSolveType m_cmatrixSolveType;
      SpacecraftPositionSolveType m_positionSolveType;

      int m_rank;
      bool m_converged;
      bool m_error;

      boost::numeric::ublas::symmetric_matrix<double, boost::numeric::ublas::upper> m_normals;
      boost::numeric::ublas::vector<double> m_reducedRhs;
      std::vector<boost::numeric::ublas::compressed_matrix<double>> m_pointQDense;
      std::vector<SparseBlockRowMatrix> m_pointQSparse;
      std::vector<PointVector> m_pointNic;
      boost::numeric::ublas::vector<double> m_imageCorrections;
      boost::numeric::ublas::vector<double> m_imageSolution;
      std::vector<PointVector> m_pointCorrections;
      std::vector<PointVector> m_pointAprioriSigmas;
      std::vector<PointVector> m_pointWeights;
      std::vector<boost::numeric::ublas::vector<double>> m_imageAdjustedSigmas;
      QString m_iterationSummary;

      cholmod_common m_cholmodCommon;
      bool m_cholmodStarted;
      cholmod_factor *m_cholmodFactor;
      cholmod_sparse *m_cholmodNormal;
      SparseBlockMatrix m_sparseNormals;
      cholmod_triplet *m_cholmodTriplet;

      /**
       * Visits every point that is neither ignored nor rejected, in network
       * order, with its network index and its point slot (ignored points
       * take no slot, rejected ones take theirs).
       */
      void forEachSolvedPoint(const std::function<void(int netIndex, size_t slot)> &visit);
      /**
       * Takes the partials of every measure of the point that is neither
       * ignored nor rejected into the work arrays and hands each one's
       * image block to add; the result is that of the last partials taken,
       * false when none was.
       */
      bool formPointMeasures(const ControlPoint &point, const std::function<void(int)> &add);
      //! The block index (image, or observation in observation mode) of an image's position.
      int imageBlockIndex(int position) const;
      //! A point's adjusted ground position, body-fixed, and its derivatives by its coordinates.
      struct PointGeometry {
        SurfacePoint surface;
        double body[3];                   //!< km
        std::vector<double> partials[3];  //!< by latitude, longitude, radius
      };
      static PointGeometry pointGeometry(const ControlPoint &point);
      /**
       * ComputePartials_DC for a point whose geometry is taken, and the
       * measure's image position (-1 when unknown): framing images with the
       * plain ground map through the image's shared terms, every other
       * camera through its ground map.
       */
      bool measurePartials(DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                           Vector &coeff_RHS, const ControlMeasure &measure,
                           const ControlPoint &point, const PointGeometry &geometry, int image);
      void framingGeometryPartials(DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                                   double *computedX, double *computedY, Camera &camera,
                                   const ControlMeasure &measure, const ControlPoint &point,
                                   const PointGeometry &geometry, int image);
      void groundMapGeometryPartials(DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                                     double *computedX, double *computedY, Camera &camera,
                                     const ControlMeasure &measure, const ControlPoint &point,
                                     const PointGeometry &geometry);
      [[noreturn]] static void unmappedMeasure(const ControlMeasure &measure,
                                               const ControlPoint &point);
      FramingImagePartials::Columns framingColumns() const;
      void prepareFormationStorage();
      void constrainPoint(SymmetricMatrix &N22, Vector &n2, size_t p);
      //! Marks the parameter blocks of held images for imageParameterWeight.
      void markHeldImageBlocks();
      /**
       * The weight of a parameter column in the reduced normal equations:
       * the image parameters' own, or, for a held image, the weight that
       * holds a parameter fixed.
       */
      double imageParameterWeight(int column) const;
      void storePointCovariance(const SymmetricMatrix &covariance, int netPointIndex);
      void applyImageCorrections();
      void movePoint(int netPointIndex, size_t p, const PointVector &correction);
      static std::vector<size_t> columnSet(const SparseMatrix &A);
      //! Sets a point's sigmas in meters from its stored covariance plus K, scaled by sigma0².
      void setPointSigmas(int netPointIndex, const SymmetricMatrix &K);
      using Block = SparseBlockMap::Block;
      /**
       * block -= imagePoint q, each element's sum from zero over the inner
       * index in order, as the matrix product gives it.
       */
      static void subtractProduct(Block &block, const Block &imagePoint, const Block &q);
      //! A block of the reduced normal matrix, made (zero) when absent.
      SparseBlockMatrix::Block &normalsBlock(int column, int row);
      /**
       * The position of a measure's image in the image list: through its
       * camera when that is one image's alone and the image has the
       * measure's serial number, else looked up by the serial number.
       */
      int imagePosition(const ControlMeasure &measure) const;

      // Formation's work storage (one measure's products and one point's terms).
      DenseMatrix m_workCoeffImage;
      DenseMatrix m_workCoeffPoint3D;
      Vector m_workCoeffRhs;
      SymmetricMatrix m_workN22;
      Vector m_workN2;
      DenseMatrix m_workN12Dense;
      std::vector<int> m_workTouchedBlocks;
      SymmetricMatrix m_workN11;
      DenseMatrix m_workN12Image;
      Vector m_workN1Image;
      //! Per image position: the terms its measures share, made afresh at every formation.
      std::vector<FramingImagePartials> m_framingPartials;
      //! The image list's position and serial number of each image's camera, made at every formation.
      struct ImageOfCamera {
        int position;
        QString serialNumber;
      };
      std::unordered_map<const Camera *, ImageOfCamera> m_cameraImages;

      std::unique_ptr<MaximumLikelihoodWFunctions> m_weightFunctions[3];
      std::unique_ptr<StatCumProbDistDynCalc> m_r2ResidualDistribution;
      std::unique_ptr<StatCumProbDistDynCalc> m_residualDistribution;
      bool m_tierEnabled[3];
      int m_currentTier;
      double m_tierQuantiles[3];
      double m_medianR2Residual;
  };
}

#endif
