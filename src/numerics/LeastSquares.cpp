/*
 * Turns weighted observations into basis function coefficients by one of three solvers, then keeps
 * the residuals for the getters. AddKnown stores the square root of each weight, so scaling a row
 * of the design matrix and its expected value by it minimises the weighted sum of squares. Dense
 * knowns wait in p_input until Solve builds the matrix, while sparse knowns go straight into
 * p_sparseA and leave p_input empty. The sparse route needs every row filled before Solve, and
 * SparseErrorPropagation works on the factor and sigma0 that such a solve leaves behind. Reset
 * starts the next round of knowns but keeps the running parameter corrections.
 */
#include "LeastSquares.h"

#include <cmath>
#include <cstdio>

#include <gmm/gmm.h>
#include <jama_qr.h>
#include <jama_svd.h>
#include <tnt_array2d_utils.h>

#include "BasisFunction.h"
#include "IException.h"
#include "IString.h"

namespace Tavi {
  namespace {
    const char *const NoInputMessage = "No solution available because no input data was provided";


    // Swaps rows and columns into a new array, so a 5 by 3 matrix U becomes 3 by 5 and can stand
    // on the left of the 5 by 1 right-hand side in SolveSVD.
    TNT::Array2D<double> transposeOf(const TNT::Array2D<double> &matrix) {
      TNT::Array2D<double> result(matrix.dim2(), matrix.dim1());
      for (int i = 0; i < matrix.dim1(); i++) {
        for (int j = 0; j < matrix.dim2(); j++) {
          result[j][i] = matrix[i][j];
        }
      }
      return result;
    }


    /**
     * JAMA's decompositions never end on a NaN, and an infinity makes the fit
     * NaN; a negative weight is a NaN square root. The known is named by its
     * 0-based index, as GetInput takes it.
     */
    void checkFinite(const TNT::Array2D<double> &design) {
      for (int i = 0; i < design.dim1(); i++) {
        for (int j = 0; j < design.dim2(); j++) {
          if (!std::isfinite(design[i][j])) {
            throw IException(IException::UnclassifiedError,
                             "Unable to solve least-squares, the weighted terms of known ["
                             + toString(i) + "] are not all finite numbers",
                             TAVI_FILEINFO);
          }
        }
      }
    }


    // Builds the exception but leaves the throw to the caller, so that TAVI_FILEINFO, which fills
    // both file and line, reports the place of the failed check and not this helper.
    IException indexOutOfBounds(int index, const char *file, int line) {
      return IException(IException::ProgrammerError,
                        "Index out of bounds [Given = " + toString(index) + "]", file, line);
    }
  }


  /**
   * A sparse solver is sized at once: its design matrix, normal matrix,
   * right-hand side and solution; the dimensions of a dense solver are
   * ignored.
   */
  LeastSquares::LeastSquares(BasisFunction &basis, bool sparse, int sparseRows,
                             int sparseCols, bool parameterWeights)
      : p_usesParameterWeights(parameterWeights), p_sparse(sparse), p_solved(false), p_currentFillRow(-1),
        p_sparseRows(0), p_sparseCols(0), p_constrainedParameters(0),
        p_degreesOfFreedom(0), p_sigma0(0.0), p_basis(basis) {
    // p_sparseRows stays 0 for a dense solver, which is how Solve recognises a SPARSE request it
    // has no matrix for.
    if (!p_sparse) {
      return;
    }
    if (sparseRows <= 0 || sparseCols <= 0) {
      throw IException(IException::ProgrammerError,
                       "If solving using sparse matrices, you must enter the number of rows/columns",
                       TAVI_FILEINFO);
    }

    p_sparseRows = sparseRows;
    p_sparseCols = sparseCols;
    gmm::resize(p_sparseA, sparseRows, sparseCols);
    gmm::resize(p_normals, sparseCols, sparseCols);
    gmm::resize(p_ATb, sparseCols, 1);
    p_xSparse.assign(sparseCols, 0.0);
    // Corrections and weights start at zero, so no parameter is constrained until
    // SetConstraintWeights supplies a weight above zero.
    if (p_usesParameterWeights) {
      p_epsilonsSparse.assign(sparseCols, 0.0);
      p_parameterWeights.assign(sparseCols, 0.0);
    }
  }


  LeastSquares::~LeastSquares() = default;


  void LeastSquares::AddKnown(const std::vector<double> &data, double result, double weight) {
    // Both checks come before anything is stored, so a rejected known leaves the lists and the
    // fill row as they were.
    if (static_cast<int>(data.size()) != p_basis.VariableCount()) {
      QString msg = "Number of elements in data does not match basis ["
                    + p_basis.Name() + "] requirements";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }
    // Writing past the last row would corrupt the sparse design matrix.
    if (p_sparse && p_currentFillRow + 1 >= p_sparseRows) {
      QString msg = "Unable to add a known, all [" + toString(p_sparseRows)
                    + "] rows of the sparse matrix are filled";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }

    // Expected values and weight roots grow together, one entry per known, and share their index
    // with p_input or with the sparse row. The root must be stored before FillSparseA runs,
    // because that method reads it back by row number.
    p_expected.push_back(result);
    p_sqrtWeight.push_back(weight == 1.0 ? 1.0 : std::sqrt(weight));

    if (p_sparse) {
      FillSparseA(data);
    }
    else {
      p_input.push_back(data);
    }
  }


  /**
   * Writes the next row of the sparse design matrix: one weighted term per
   * variable, leaving zero products unstored.
   */
  void LeastSquares::FillSparseA(const std::vector<double> &data) {
    p_basis.Expand(data);
    // The row counter starts at -1, so the first known lands in row 0. With three sparse rows it
    // ends at 2, and AddKnown then refuses a fourth known.
    p_currentFillRow++;

    double sqrtWeight = p_sqrtWeight[p_currentFillRow];
    int count = p_basis.VariableCount();
    // Column i belongs to variable i, so the basis may not have more variables than the solver has
    // sparse columns. Leaving zeros out also lets SolveSparse tell a parameter that no known uses
    // from one that is used.
    for (int i = 0; i < count; i++) {
      double value = sqrtWeight * p_basis.Term(i);
      if (value != 0.0) {
        p_sparseA(p_currentFillRow, i) = value;
      }
    }
  }


  std::vector<double> LeastSquares::GetInput(int row) const {
    if (row < 0 || row >= Rows()) {
      throw indexOutOfBounds(row, TAVI_FILEINFO);
    }
    return p_input[row];
  }


  double LeastSquares::GetExpected(int row) const {
    if (row < 0 || row >= Rows()) {
      throw indexOutOfBounds(row, TAVI_FILEINFO);
    }
    return p_expected[row];
  }


  // Counts dense knowns only. A sparse solver reports 0 here, so GetInput and GetExpected reject
  // every index for it; KnownCount covers both kinds.
  int LeastSquares::Rows() const {
    return static_cast<int>(p_input.size());
  }


  /**
   * Solves by the given method. The sparse method returns the 1-based number
   * of the first parameter that no known uses (nothing is solved then), and
   * 0 otherwise.
   */
  int LeastSquares::Solve(SolveMethod method) {
    if (method == SPARSE) {
      // Clearing p_solved before the throw makes Evaluate and the residual getters refuse the
      // results of an earlier solve.
      if (p_sparseRows == 0) {
        p_solved = false;
        throw IException(IException::UnclassifiedError, NoInputMessage, TAVI_FILEINFO);
      }
      return SolveSparse();
    }

    // A sparse solver asked for a dense method also ends here, since its knowns never enter
    // p_input.
    if (Rows() == 0) {
      p_solved = false;
      throw IException(IException::UnclassifiedError, NoInputMessage, TAVI_FILEINFO);
    }
    if (method == SVD) {
      SolveSVD();
    }
    else if (method == QRD) {
      SolveQRD();
    }
    return 0;
  }


  /**
   * Dense solve through the singular value decomposition of the weighted
   * design matrix. Only singular values that are exactly zero are dropped.
   */
  int LeastSquares::SolveSVD() {
    int knowns = Rows();
    int coefficients = p_basis.CoefficientCount();

    TNT::Array2D<double> design(knowns, coefficients);
    for (int i = 0; i < knowns; i++) {
      p_basis.Expand(p_input[i]);
      for (int j = 0; j < coefficients; j++) {
        design[i][j] = p_sqrtWeight[i] * p_basis.Term(j);
      }
    }

    // The decomposition needs at least as many rows as columns; 2 knowns for 3 coefficients are
    // turned away here.
    if (knowns < coefficients) {
      QString msg = "Unable to solve least-squares using SVD method. No solution available. "
                    "Not enough knowns or knowns are co-linear ... [Unknowns = "
                    + toString(coefficients) + "] [Knowns = " + toString(knowns) + "]";
      throw IException(IException::UnclassifiedError, msg, TAVI_FILEINFO);
    }

    checkFinite(design);
    JAMA::SVD<double> svd(design);
    TNT::Array2D<double> U;
    TNT::Array2D<double> V;
    TNT::Array1D<double> singularValues;
    svd.getU(U);
    svd.getV(V);
    svd.getSingularValues(singularValues);

    // Inverts the diagonal of singular values. A zero keeps a zero inverse instead of dividing,
    // which drops that direction and gives the smallest coefficients among the equally good fits.
    TNT::Array2D<double> inverseSingular(coefficients, coefficients, 0.0);
    for (int j = 0; j < coefficients; j++) {
      if (singularValues[j] != 0.0) {
        inverseSingular[j][j] = 1.0 / singularValues[j];
      }
    }

    TNT::Array2D<double> b(knowns, 1);
    for (int i = 0; i < knowns; i++) {
      b[i][0] = p_expected[i] * p_sqrtWeight[i];
    }

    // Applies the pseudo-inverse V·S⁻¹·Uᵀ to b. With 5 knowns and 3 coefficients the sizes are
    // 3x3, 3x3, 3x5 and 5x1, giving a 3x1 solution.
    TNT::Array2D<double> solution =
        TNT::matmult(TNT::matmult(TNT::matmult(V, inverseSingular), transposeOf(U)), b);

    std::vector<double> coefs(solution.dim1());
    for (int j = 0; j < solution.dim1(); j++) {
      coefs[j] = solution[j][0];
    }
    // The basis must hold the new coefficients before the loop below, because the residuals come
    // from evaluating it.
    p_basis.SetCoefficients(coefs);

    // Each solve starts its residuals and sigma0 afresh, so that solving
    // twice without a reset gives the same results as solving once.
    p_residuals.clear();
    double sum = 0.0;
    for (int i = 0; i < knowns; i++) {
      // A residual is the fitted value minus the expected one, without the weight. The weight
      // enters only the sum: weight 4 and residual 0.5 add 2 * (0.25 * 2) = 1.
      double residual = p_basis.Evaluate(p_input[i]) - p_expected[i];
      p_residuals.push_back(residual);
      sum += p_sqrtWeight[i] * (residual * residual * p_sqrtWeight[i]);
    }

    p_degreesOfFreedom = coefficients - solution.dim1();
    if (p_degreesOfFreedom > 0) {
      sum /= p_degreesOfFreedom;
    }
    p_sigma0 = std::sqrt(sum);
    p_solved = true;
    return 0;
  }


  /** Dense solve through the Householder QR decomposition. */
  int LeastSquares::SolveQRD() {
    int knowns = Rows();
    int coefficients = p_basis.CoefficientCount();

    TNT::Array2D<double> design(knowns, coefficients);
    TNT::Array1D<double> b(knowns);
    for (int i = 0; i < knowns; i++) {
      p_basis.Expand(p_input[i]);
      for (int j = 0; j < coefficients; j++) {
        design[i][j] = p_sqrtWeight[i] * p_basis.Term(j);
      }
      b[i] = p_expected[i] * p_sqrtWeight[i];
    }

    // The decomposition assumes at least as many rows as columns; with
    // fewer knowns R can never be of full rank.
    bool fullRank = false;
    TNT::Array1D<double> solution;
    if (knowns >= coefficients) {
      checkFinite(design);
      JAMA::QR<double> qr(design);
      fullRank = qr.isFullRank();
      // A rank-deficient R cannot be solved by back substitution, so the solution stays empty and
      // the throw below keeps it from reaching the basis.
      if (fullRank) {
        solution = qr.solve(b);
      }
    }
    if (!fullRank) {
      throw IException(IException::UnclassifiedError,
                       "Unable to solve-least squares using QR Decomposition. "
                       "The upper triangular R matrix is not full rank",
                       TAVI_FILEINFO);
    }

    std::vector<double> coefs(solution.dim1());
    for (int j = 0; j < solution.dim1(); j++) {
      coefs[j] = solution[j];
    }
    p_basis.SetCoefficients(coefs);

    p_residuals.clear();
    for (int i = 0; i < knowns; i++) {
      p_residuals.push_back(p_basis.Evaluate(p_input[i]) - p_expected[i]);
    }
    p_solved = true;
    return 0;
  }


  /**
   * Sparse solve of the normal equations AᵀA·x = Aᵀb, with the a priori
   * parameter weights added in constraint mode. Prints its summary to
   * standard output.
   */
  int LeastSquares::SolveSparse() {
    // Rebuilds the normal matrix from the design matrix on each solve, which also discards
    // constraint weights or a covariance left in p_normals by earlier calls.
    gmm::mult(gmm::transposed(p_sparseA), p_sparseA, p_normals);

    // A used parameter has at least its own sum of squares on the diagonal, while an unused one
    // has no stored entry at all. The test must precede the constraint weights, which would fill
    // the diagonal and hide an unused parameter.
    std::vector<bool> columnUsed(p_sparseCols, false);
    for (int row = 0; row < p_sparseCols; row++) {
      const auto &entries = p_normals.row(row);
      for (auto it = gmm::vect_const_begin(entries); it != gmm::vect_const_end(entries); ++it) {
        columnUsed[it.index()] = true;
      }
    }
    for (int column = 0; column < p_sparseCols; column++) {
      if (!columnUsed[column]) {
        // Adding 1 keeps 0 free to mean success: an unused first column returns 1. The
        // coefficients, corrections and factor are left untouched.
        return column + 1;
      }
    }

    // The right-hand side reads one expected value per row.
    if (KnownCount() != p_sparseRows) {
      QString msg = "Unable to solve the sparse system, [" + toString(KnownCount())
                    + "] knowns were added for [" + toString(p_sparseRows) + "] rows";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }

    std::vector<double> b = weightedExpected();
    gmm::mult(gmm::transposed(p_sparseA), b, gmm::mat_col(p_ATb, 0));

    // Constraints act on the finished normal equations, so they come after both products and
    // before the factorisation. With weight 4, diagonal 10 and a running correction of 0.5, the
    // diagonal becomes 14 and the right-hand side drops by 2, pulling the parameter back towards
    // its starting value.
    if (p_usesParameterWeights) {
      for (int j = 0; j < p_sparseCols; j++) {
        double weight = p_parameterWeights[j];
        if (weight > 0.0) {
          double diagonal = p_normals(j, j);
          p_normals(j, j) = diagonal + weight;
          p_ATb(j, 0) -= weight * p_epsilonsSparse[j];
        }
      }
    }

    p_SLU_Factor.build_with(p_normals, SparseLuFactor::ColumnApproximateMinimumDegree);
    // The normal matrix is real and symmetric, so the transposed system has the same solution as
    // the plain one. The factor stays in p_SLU_Factor for SparseErrorPropagation.
    p_SLU_Factor.solve(p_xSparse, p_ATb, SparseLuFactor::ConjugateTransposed);

    p_basis.SetCoefficients(p_xSparse);

    // The solution is a step on top of earlier ones, so the corrections add up over repeated
    // solves. After steps of 0.3 and 0.2 the running correction is 0.5.
    if (p_usesParameterWeights) {
      for (int j = 0; j < p_sparseCols; j++) {
        p_epsilonsSparse[j] += p_xSparse[j];
      }
    }

    p_residuals.assign(p_sparseRows, 0.0);
    gmm::mult(p_sparseA, p_xSparse, p_residuals);

    double sum = 0.0;
    for (int i = 0; i < p_sparseRows; i++) {
      // The product holds weighted fitted values, so the root is divided out before comparing,
      // which requires weights above zero. With weight 4, a product of 6 and an expected value of
      // 2.5, the residual is 6 / 2 - 2.5 = 0.5.
      p_residuals[i] = p_residuals[i] / p_sqrtWeight[i] - p_expected[i];
      sum += p_sqrtWeight[i] * (p_residuals[i] * p_residuals[i] * p_sqrtWeight[i]);
    }

    // Each constraint counts like an extra observation of its total correction, this step
    // included: weight 4 and a correction of 0.5 add 1.
    if (p_usesParameterWeights) {
      for (int j = 0; j < p_sparseCols; j++) {
        double weight = p_parameterWeights[j];
        if (weight > 0.0) {
          sum += weight * p_epsilonsSparse[j] * p_epsilonsSparse[j];
        }
      }
    }

    // Constrained parameters count as observations: 10 rows, 2 constraints and 8 parameters leave
    // 4 degrees of freedom.
    p_degreesOfFreedom = p_constrainedParameters + p_sparseRows - p_sparseCols;
    if (p_degreesOfFreedom > 0) {
      sum /= p_degreesOfFreedom;
    }
    else {
      std::printf("Observations: %d\nConstrained: %d\nParameters: %d\nDOF: %d\n",
                  p_sparseRows, p_constrainedParameters, p_sparseCols, p_degreesOfFreedom);
      // Without redundancy no variance can be estimated, so sigma0 becomes 1 and the covariance is
      // left unscaled.
      sum = 1.0;
    }

    p_sigma0 = std::sqrt(sum);
    std::printf("Sigma0 = %20.10lf\nNumber of Observations = %d\nNumber of Parameters = %d\n"
                "Number of Constrained Parameters = %d\nDOF = %d\n",
                p_sigma0, p_sparseRows, p_sparseCols, p_constrainedParameters,
                p_degreesOfFreedom);
    std::fflush(stdout);

    p_solved = true;
    return 0;
  }


  /**
   * Turns the normal matrix into the parameter covariance sigma0²·N⁻¹,
   * solving the kept factor for one unit column at a time.
   */
  bool LeastSquares::SparseErrorPropagation() {
    // Needs the factor and the sigma0 of the same solve, so call it before Reset, which sets
    // sigma0 to zero. It overwrites p_xSparse and p_ATb as working space.
    if (!p_SLU_Factor.isFactored()) {
      throw IException(IException::ProgrammerError,
                       "Unable to propagate errors until a sparse solution has been computed",
                       TAVI_FILEINFO);
    }

    std::vector<double> unit(p_sparseCols, 0.0);
    std::fill(p_xSparse.begin(), p_xSparse.end(), 0.0);
    gmm::clear(p_ATb);

    for (int i = 0; i < p_sparseCols; i++) {
      // Moves the single 1 along by clearing the previous position, so each solve sees exactly one
      // unit column.
      if (i > 0) {
        unit[i - 1] = 0.0;
        p_ATb(i - 1, 0) = 0.0;
      }
      unit[i] = 1.0;
      p_ATb(i, 0) = 1.0;

      p_SLU_Factor.solve(p_xSparse, unit, SparseLuFactor::NoTranspose);

      // The solves read the factor and not p_normals, so its rows can be replaced along the way.
      // Column i of the inverse may be stored as row i because the inverse of a symmetric matrix
      // is symmetric.
      auto &row = p_normals.row(i);
      gmm::clear(row);
      for (int j = 0; j < p_sparseCols; j++) {
        if (p_xSparse[j] != 0.0) {
          row.w(j, p_xSparse[j]);
        }
      }
    }

    gmm::scale(p_normals, p_sigma0 * p_sigma0);
    return true;
  }


  double LeastSquares::Evaluate(const std::vector<double> &data) {
    if (!p_solved) {
      throw IException(IException::ProgrammerError,
                       "Unable to evaluate until a solution has been computed", TAVI_FILEINFO);
    }
    return p_basis.Evaluate(data);
  }


  std::vector<double> LeastSquares::Residuals() const {
    checkSolved("Unable to return residuals until a solution has been computed");
    return p_residuals;
  }


  double LeastSquares::Residual(int index) const {
    checkSolved("Unable to return residuals until a solution has been computed");
    if (index < 0 || index >= static_cast<int>(p_residuals.size())) {
      throw indexOutOfBounds(index, TAVI_FILEINFO);
    }
    return p_residuals[index];
  }


  /** Replaces the weight of a known; a sparse row already written keeps its weight. */
  void LeastSquares::Weight(int index, double weight) {
    if (index < 0 || index >= static_cast<int>(p_sqrtWeight.size())) {
      throw indexOutOfBounds(index, TAVI_FILEINFO);
    }
    // Dense solves read this root while building their matrix, so a new weight takes effect at the
    // next Solve.
    p_sqrtWeight[index] = (weight == 1.0) ? 1.0 : std::sqrt(weight);
  }


  int LeastSquares::DegreesOfFreedom() const {
    return p_degreesOfFreedom;
  }


  int LeastSquares::KnownCount() const {
    return static_cast<int>(p_expected.size());
  }


  double LeastSquares::Sigma0() const {
    return p_sigma0;
  }


  /**
   * Forgets the knowns and the solution. The construction settings, the
   * parameter corrections, the constraint weights and the degrees of
   * freedom survive, as the iterative adjustments need.
   */
  void LeastSquares::Reset() {
    // Clearing empties the matrices but keeps their dimensions, so the same number of knowns can
    // be added again from row 0.
    if (p_sparse) {
      gmm::clear(p_sparseA);
      gmm::clear(p_ATb);
      gmm::clear(p_normals);
      p_currentFillRow = -1;
    }
    else {
      p_input.clear();
    }
    p_sigma0 = 0.0;
    p_residuals.clear();
    p_expected.clear();
    p_sqrtWeight.clear();
    p_solved = false;
  }


  // Hands out the live vector, so writing to it changes the corrections the next constrained solve
  // starts from. It is empty unless the solver was built sparse with parameter weights.
  std::vector<double> &LeastSquares::ParameterCorrections() {
    return p_epsilonsSparse;
  }


  // Takes one weight per sparse column, used as given and not as a square root. Zero or negative
  // entries leave their parameter free, and the weights are read only in constraint mode.
  void LeastSquares::SetConstraintWeights(const std::vector<double> &weights) {
    if (static_cast<int>(weights.size()) != p_sparseCols) {
      QString msg = "Unable to set the constraint weights, [" + toString(static_cast<int>(weights.size()))
                    + "] weights were given for [" + toString(p_sparseCols) + "] parameters";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }
    p_parameterWeights = weights;
  }


  // The count feeds the degrees of freedom and is not derived from the weights, so the caller must
  // keep the two in step.
  void LeastSquares::SetConstrainedParameterCount(int count) {
    p_constrainedParameters = count;
  }


  // Refers to the live p_normals, which holds the normal matrix after a sparse solve and the
  // covariance only after SparseErrorPropagation.
  LeastSquares::SparseMatrix &LeastSquares::CovarianceMatrix() {
    return p_normals;
  }


  void LeastSquares::checkSolved(const char *message) const {
    if (!p_solved) {
      throw IException(IException::ProgrammerError, message, TAVI_FILEINFO);
    }
  }


  // Scales each expected value like its row in the design matrix: 3 with weight 4 becomes 6. Needs
  // one known per sparse row, which SolveSparse checks beforehand.
  std::vector<double> LeastSquares::weightedExpected() const {
    std::vector<double> b(p_sparseRows);
    for (int i = 0; i < p_sparseRows; i++) {
      b[i] = p_expected[i] * p_sqrtWeight[i];
    }
    return b;
  }
}
