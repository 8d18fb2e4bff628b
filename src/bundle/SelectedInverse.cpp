#include "SelectedInverse.h"

#include <algorithm>

#include <QString>

#include "BundleAdjust.h"
#include "IException.h"

namespace Tavi {
  SelectedInverse::SelectedInverse(cholmod_factor &factor, cholmod_common &common)
      : m_factor(factor) {
    if (factor.is_super &&
        !cholmod_change_factor(CHOLMOD_REAL, factor.is_ll, false, true, true, &factor, &common)) {
      raiseRecordedCholmodError();
      throw IException(IException::UnclassifiedError,
                       "SPARSE: the factor could not be put in simplicial form", TAVI_FILEINFO);
    }
    m_columnStarts = static_cast<const int *>(factor.p);
    m_columnCounts = static_cast<const int *>(factor.nz);
    m_rows = static_cast<const int *>(factor.i);
    m_factorValues = static_cast<const double *>(factor.x);

    const int n = int(factor.n);
    const int *permutation = static_cast<const int *>(factor.Perm);
    m_permuted.resize(size_t(n));
    for (int k = 0; k < n; k++) m_permuted[size_t(permutation ? permutation[k] : k)] = k;
    invert(!factor.is_ll);
  }


  // Column j needs Z at every pair of its rows below the diagonal. Each
  // such pair (a below b) is a place of column b, so walking the columns
  // of the rows of j, with each row's place in j at hand, meets every pair
  // once; the pair gives its share to both rows' sums.
  void SelectedInverse::invert(bool unitFactor) {
    const int n = int(m_factor.n);
    m_values.assign(m_factor.nzmax, 0.0);
    std::vector<int> placeInColumn(size_t(n), -1);
    std::vector<double> sums;
    for (int j = n - 1; j >= 0; j--) {
      const int first = m_columnStarts[j] + 1;
      const int count = m_columnCounts[j] - 1;
      const double *factorColumn = m_factorValues + first;
      sums.assign(size_t(count), 0.0);
      for (int a = 0; a < count; a++) placeInColumn[size_t(m_rows[first + a])] = a;
      for (int b = 0; b < count; b++) {
        const int k = m_rows[first + b];
        const double lkj = factorColumn[b];
        const int start = m_columnStarts[k];
        const int end = start + m_columnCounts[k];
        sums[size_t(b)] += m_values[size_t(start)] * lkj;
        for (int q = start + 1; q < end; q++) {
          const int a = placeInColumn[size_t(m_rows[q])];
          if (a < 0) continue;
          const double z = m_values[size_t(q)];
          sums[size_t(a)] += z * lkj;
          sums[size_t(b)] += z * factorColumn[a];
        }
      }
      for (int a = 0; a < count; a++) placeInColumn[size_t(m_rows[first + a])] = -1;

      // The factor's diagonal: d_j of a unit factor, L(j, j) of L L^T.
      const double pivot = m_factorValues[m_columnStarts[j]];
      double diagonal = 1.0 / pivot;
      for (int a = 0; a < count; a++) {
        const double z = unitFactor ? -sums[size_t(a)] : -sums[size_t(a)] / pivot;
        m_values[size_t(first + a)] = z;
        diagonal -= factorColumn[a] * z;
      }
      m_values[size_t(first - 1)] = unitFactor ? diagonal : diagonal / pivot;
    }
  }


  double SelectedInverse::operator()(int row, int column) const {
    const int r = m_permuted.at(size_t(row));
    const int c = m_permuted.at(size_t(column));
    const int j = std::min(r, c);
    const int i = std::max(r, c);
    const int *begin = m_rows + m_columnStarts[j];
    const int *end = begin + m_columnCounts[j];
    const int *place = std::lower_bound(begin, end, i);
    if (place == end || *place != i) {
      throw IException(IException::ProgrammerError,
                       "The factor has no entry at row [" + QString::number(row) +
                           "], column [" + QString::number(column) + "] of the matrix",
                       TAVI_FILEINFO);
    }
    return m_values[size_t(place - m_rows)];
  }
}
