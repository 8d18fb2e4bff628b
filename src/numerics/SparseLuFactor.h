#ifndef SparseLuFactor_h
#define SparseLuFactor_h

#include <gmm/gmm_matrix.h>

#include <memory>
#include <vector>

namespace Tavi {
  /**
   * The sparse LU factor of a square GMM++ sparse-row matrix, computed by
   * SuperLU with a fill-reducing column ordering and kept, so that one
   * factorisation serves many right-hand sides (the least-squares solve and
   * then, column by column, its error propagation).
   *
   * GMM++'s own SuperLU binding does not build against the SuperLU release
   * we use, so this class talks to SuperLU's C interface directly.
   */
  class SparseLuFactor {
    public:
      using SparseMatrix = gmm::row_matrix<gmm::rsvector<double> >;

      /** Which system a solve answers: A·x = b or Aᵀ·x = b. */
      enum Transpose {
        NoTranspose = 0,
        Transposed = 1,
        ConjugateTransposed = 2
      };

      /** Column orderings, numbered as SuperLU's get_perm_c numbers them. */
      enum ColumnOrdering {
        NaturalOrdering = 0,
        MinimumDegreeAtA = 1,
        MinimumDegreeAtPlusA = 2,
        ColumnApproximateMinimumDegree = 3
      };

      SparseLuFactor();
      ~SparseLuFactor();
      SparseLuFactor(const SparseLuFactor &) = delete;
      SparseLuFactor &operator=(const SparseLuFactor &) = delete;

      void build_with(const SparseMatrix &matrix,
                      int ordering = ColumnApproximateMinimumDegree);
      void solve(std::vector<double> &solution, const std::vector<double> &rhs,
                 int transpose = NoTranspose);
      bool isFactored() const;
      void clear();

    private:
      struct Factor;
      std::unique_ptr<Factor> m_factor;
  };
}

#endif
