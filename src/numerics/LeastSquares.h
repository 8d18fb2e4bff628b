#ifndef LeastSquares_h
#define LeastSquares_h

#include <gmm/gmm_matrix.h>

#include <vector>

#include "SparseLuFactor.h"

namespace Tavi {
  class BasisFunction;

  /**
   * Fits the coefficients of a basis function to weighted observations
   * ("knowns") by linear least squares and writes them into the basis
   * function, which then evaluates the fit by itself.
   *
   * The dense methods (SVD, QR) keep every known and build the design matrix
   * when solving. The sparse method builds its sparse design matrix row by
   * row as knowns arrive, solves the normal equations with a sparse LU factor
   * and can carry a priori parameter weights and running parameter
   * corrections across repeated solves, which the iterative adjustments use.
   *
   * The basis function is held by reference and must outlive the solver.
   */
  class LeastSquares {
    public:
      enum SolveMethod {
        SVD = 0,
        QRD = 1,
        SPARSE = 2
      };

      using SparseMatrix = gmm::row_matrix<gmm::rsvector<double> >;

      LeastSquares(BasisFunction &basis, bool sparse = false, int sparseRows = 0,
                   int sparseCols = 0, bool parameterWeights = false);
      ~LeastSquares();
      LeastSquares(const LeastSquares &) = delete;
      LeastSquares &operator=(const LeastSquares &) = delete;

      void AddKnown(const std::vector<double> &input, double expected, double weight = 1.0);

      std::vector<double> GetInput(int row) const;
      double GetExpected(int row) const;
      int Rows() const;

      int Solve(SolveMethod method = SVD);
      double Evaluate(const std::vector<double> &input);
      std::vector<double> Residuals() const;
      double Residual(int index) const;
      void Weight(int index, double weight);

      int DegreesOfFreedom() const;
      int KnownCount() const;
      double Sigma0() const;

      void Reset();
      bool SparseErrorPropagation();

      std::vector<double> &ParameterCorrections();
      void SetConstraintWeights(const std::vector<double> &weights);
      void SetConstrainedParameterCount(int count);
      SparseMatrix &CovarianceMatrix();

      void FillSparseA(const std::vector<double> &data);
      int SolveSVD();
      int SolveQRD();
      int SolveSparse();

    private:
      void checkSolved(const char *message) const;
      std::vector<double> weightedExpected() const;

      std::vector<double> p_xSparse;
      std::vector<double> p_epsilonsSparse;
      std::vector<double> p_parameterWeights;
      SparseMatrix p_sparseA;
      SparseMatrix p_normals;
      gmm::dense_matrix<double> p_ATb;
      SparseLuFactor p_SLU_Factor;

      bool p_usesParameterWeights;
      bool p_sparse;
      bool p_solved;
      int p_currentFillRow;
      int p_sparseRows;
      int p_sparseCols;
      int p_constrainedParameters;
      int p_degreesOfFreedom;
      double p_sigma0;

      std::vector<std::vector<double> > p_input;
      std::vector<double> p_expected;
      std::vector<double> p_sqrtWeight;
      std::vector<double> p_residuals;
      BasisFunction &p_basis;
  };
}

#endif
