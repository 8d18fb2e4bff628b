#ifndef SelectedInverse_h
#define SelectedInverse_h

#include <cstddef>
#include <vector>

#include <suitesparse/cholmod.h>

namespace Tavi {
  /**
   * The entries of the inverse Z of a sparse symmetric positive definite
   * matrix at the places where its Cholesky factor L has entries, found
   * from the factor alone, last column first. From Z L = L^-T, for every
   * row i at or below the diagonal of column j,
   *
   *   Z(i, j) L(j, j) + sum over rows k > j of column j of L of Z(i, k) L(k, j)
   *     = 1 / L(j, j) when i = j, else 0
   *
   * (with L unit and L(j, j) read as 1 / d_j for a factor L D L^T), and
   * every pair of rows of one column of L is itself a place of L, so the
   * columns of Z on L's places need only the ones after them. This costs
   * about what the factorisation costs, where solving for whole columns of
   * the inverse costs the order times one solve: the difference between
   * error propagation linear in the images and quadratic.
   *
   * Every place of the matrix is a place of its factor, so every entry of
   * the inverse where the matrix has one can be read, by the matrix's own
   * (unpermuted) indices. The sums run in another order than those of a
   * solve for a whole column with the same factor, so the entries agree
   * with such solves to rounding, not to the bit.
   *
   * Ownership: the factor stays its owner's. The constructor turns a
   * supernodal factor into the simplicial form of the same values (a copy,
   * no arithmetic); the object then reads the factor's pattern, so the
   * factor must outlive it unchanged. It holds one value per place of the
   * factor and the inverse of the fill-reducing permutation.
   */
  class SelectedInverse {
    public:
      //! Raises CHOLMOD's recorded error when the factor cannot be put in simplicial form.
      SelectedInverse(cholmod_factor &factor, cholmod_common &common);

      //! The entry of the inverse at (row, column); an error where the factor has no place.
      double operator()(int row, int column) const;

    private:
      //! Fills m_values column by column from the last, as the class comment says.
      void invert(bool unitFactor);
      //! Copies Z at every pair of the rows into the window, at offset + their places.
      void gatherBelow(const int *below, int count, size_t offset, size_t size,
                       std::vector<int> &placeBelow, std::vector<double> &window) const;

      const cholmod_factor &m_factor;
      const int *m_columnStarts;
      const int *m_columnCounts;
      const int *m_rows;
      const double *m_factorValues;
      //! Z at the factor's places, where the factor keeps its own values.
      std::vector<double> m_values;
      //! The permuted index of each index of the matrix.
      std::vector<int> m_permuted;
  };
}

#endif
