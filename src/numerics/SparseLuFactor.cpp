/*
 * Turns a row-wise sparse matrix into SuperLU's column form, factors it and keeps the factors for
 * later solves. build_with drops the old factor first and stores the new one only after its error
 * checks, so a refused matrix leaves nothing held. solve combines the kept triangles with both
 * permutations, which belong to the same factorisation and must stay together. The SuperLU
 * matrices made from vectors here only point into them, so the vectors must outlive those
 * matrices.
 */
#include "SparseLuFactor.h"

#include <slu_ddefs.h>

#include "IException.h"
#include "IString.h"

namespace Tavi {
  /** The SuperLU objects of one factorisation, released together. */
  struct SparseLuFactor::Factor {
    int size = 0;
    std::vector<int> columnPermutation;
    std::vector<int> rowPermutation;
    SuperMatrix lower{};
    SuperMatrix upper{};
    // Guards the destructor: lower and upper own SuperLU storage only once dgstrf has built them,
    // and releasing the zeroed structs would follow null store pointers.
    bool built = false;

    ~Factor() {
      if (built) {
        Destroy_SuperNode_Matrix(&lower);
        Destroy_CompCol_Matrix(&upper);
      }
    }
  };


  namespace {
    /** A matrix in the compressed-column form SuperLU reads. */
    struct CompressedColumns {
      std::vector<double> values;
      std::vector<int> rowIndices;
      std::vector<int> columnStarts;
    };


    // Works in two passes, first counting the entries of each column, then placing them. Rows are
    // visited in ascending order, so the row indices within each column ascend too.
    CompressedColumns compressColumns(const SparseLuFactor::SparseMatrix &matrix) {
      int rows = static_cast<int>(gmm::mat_nrows(matrix));
      int columns = static_cast<int>(gmm::mat_ncols(matrix));

      CompressedColumns result;
      result.columnStarts.assign(columns + 1, 0);
      for (int row = 0; row < rows; row++) {
        const auto &entries = matrix.row(row);
        for (auto it = gmm::vect_const_begin(entries); it != gmm::vect_const_end(entries); ++it) {
          // Counted one place to the right, so that element 0 stays 0 and the running sums yield
          // starts rather than ends.
          result.columnStarts[it.index() + 1]++;
        }
      }
      // Columns holding 2, 0 and 1 entries read 0, 2, 0, 1 after counting and 0, 2, 2, 3 after
      // this loop. An empty column starts where the next one does, and the last element is the
      // total entry count.
      for (int column = 0; column < columns; column++) {
        result.columnStarts[column + 1] += result.columnStarts[column];
      }

      int count = result.columnStarts[columns];
      result.values.resize(count);
      result.rowIndices.resize(count);
      // Next free slot of each column; a separate copy, because columnStarts itself must reach
      // SuperLU unchanged.
      std::vector<int> next(result.columnStarts.begin(), result.columnStarts.end() - 1);
      for (int row = 0; row < rows; row++) {
        const auto &entries = matrix.row(row);
        for (auto it = gmm::vect_const_begin(entries); it != gmm::vect_const_end(entries); ++it) {
          int slot = next[it.index()]++;
          result.values[slot] = *it;
          result.rowIndices[slot] = row;
        }
      }
      return result;
    }


    // Any value other than the two transposed ones selects the plain system.
    trans_t superLuTranspose(int transpose) {
      switch (transpose) {
        case SparseLuFactor::Transposed:
          return TRANS;
        case SparseLuFactor::ConjugateTransposed:
          return CONJ;
        default:
          return NOTRANS;
      }
    }
  }


  SparseLuFactor::SparseLuFactor() = default;


  // Defaulted here, where Factor is a complete type, because unique_ptr needs that to delete it.
  SparseLuFactor::~SparseLuFactor() = default;


  /**
   * Factors a square matrix, replacing any factor held before. A singular or
   * non-square matrix is refused and leaves no factor.
   */
  void SparseLuFactor::build_with(const SparseMatrix &matrix, int ordering) {
    m_factor.reset();

    int size = static_cast<int>(gmm::mat_nrows(matrix));
    if (size == 0 || static_cast<int>(gmm::mat_ncols(matrix)) != size) {
      QString msg = "Unable to factor a sparse matrix of " + toString(size) + "x"
                    + toString(static_cast<int>(gmm::mat_ncols(matrix)))
                    + ", the matrix must be square and not empty";
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }

    CompressedColumns columns = compressColumns(matrix);
    SuperMatrix original;
    dCreate_CompCol_Matrix(&original, size, size, static_cast<int>(columns.values.size()),
                           columns.values.data(), columns.rowIndices.data(),
                           columns.columnStarts.data(), SLU_NC, SLU_D, SLU_GE);

    auto factor = std::make_unique<Factor>();
    factor->size = size;
    factor->columnPermutation.resize(size);
    factor->rowPermutation.resize(size);
    get_perm_c(ordering, &original, factor->columnPermutation.data());

    superlu_options_t options;
    set_default_options(&options);
    std::vector<int> eliminationTree(size);
    SuperMatrix permuted;
    // This can also rearrange the column permutation to follow the elimination tree, so the vector
    // kept for solving is the one left after this call.
    sp_preorder(&options, &original, factor->columnPermutation.data(),
                eliminationTree.data(), &permuted);

    SuperLUStat_t statistics;
    StatInit(&statistics);
    GlobalLU_t globalLu;
    int info = 0;
    // A null workspace of length 0 makes SuperLU allocate the factors itself, hence the release in
    // Factor. The call also fills rowPermutation with its pivoting order.
    dgstrf(&options, &permuted, sp_ienv(2), sp_ienv(1), eliminationTree.data(), nullptr, 0,
           factor->columnPermutation.data(), factor->rowPermutation.data(),
           &factor->lower, &factor->upper, &globalLu, &statistics, &info);
    StatFree(&statistics);
    Destroy_CompCol_Permuted(&permuted);
    // Frees only the small store struct; the arrays it points to belong to the vectors in columns.
    Destroy_SuperMatrix_Store(&original);

    // Beyond the matrix size the info code reports failed memory allocation,
    // and no factors were built to release.
    factor->built = info <= size;
    if (info > size) {
      throw IException(IException::UnclassifiedError,
                       "Unable to allocate dynamic memory for the sparse LU factor",
                       TAVI_FILEINFO);
    }
    if (info > 0) {
      // SuperLU has built the factors; they must be released with it.
      QString msg = "Unable to factor the sparse matrix, it is singular [Column = "
                    + toString(info) + "]";
      factor.reset();
      throw IException(IException::UnclassifiedError, msg, TAVI_FILEINFO);
    }
    m_factor = std::move(factor);
  }


  /** Solves with the kept factor; the solution is resized to the matrix size. */
  void SparseLuFactor::solve(std::vector<double> &solution, const std::vector<double> &rhs,
                             int transpose) {
    if (!m_factor) {
      throw IException(IException::ProgrammerError,
                       "Unable to solve, no sparse LU factor has been computed", TAVI_FILEINFO);
    }
    int size = m_factor->size;
    if (static_cast<int>(rhs.size()) < size) {
      QString msg = "Unable to solve, the right-hand side has " + toString(static_cast<int>(rhs.size()))
                    + " elements for a matrix of size " + toString(size);
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }

    // SuperLU overwrites the right-hand side with the solution, so it works on a copy. Elements
    // beyond the matrix size are ignored, and rhs may be the same vector as solution.
    std::vector<double> work(rhs.begin(), rhs.begin() + size);
    SuperMatrix column;
    dCreate_Dense_Matrix(&column, size, 1, work.data(), size, SLU_DN, SLU_D, SLU_GE);

    SuperLUStat_t statistics;
    StatInit(&statistics);
    int info = 0;
    dgstrs(superLuTranspose(transpose), &m_factor->lower, &m_factor->upper,
           m_factor->columnPermutation.data(), m_factor->rowPermutation.data(),
           &column, &statistics, &info);
    StatFree(&statistics);
    Destroy_SuperMatrix_Store(&column);

    solution.swap(work);
  }


  bool SparseLuFactor::isFactored() const {
    return static_cast<bool>(m_factor);
  }


  void SparseLuFactor::clear() {
    m_factor.reset();
  }
}
