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


  // Column j needs Z at every pair of its rows below the diagonal. The
  // columns are taken a chain at a time: consecutive columns each of whose
  // rows below the diagonal are the next column and that column's rows
  // (a supernode). All of a chain's columns need Z at the pairs of the
  // last one's rows, which are gathered once into a dense window beside the
  // chain's own columns; each column of the chain, last first, is then a
  // dense product with the window and goes into it for the columns before.
  void SelectedInverse::invert(bool unitFactor) {
    const int n = int(m_factor.n);
    m_values.assign(m_factor.nzmax, 0.0);
    std::vector<int> placeBelow(size_t(n), -1);
    std::vector<double> window;
    std::vector<double> sums;
    for (int last = n - 1; last >= 0;) {
      int first = last;
      while (first > 0 && m_columnCounts[first - 1] == m_columnCounts[first] + 1 &&
             m_rows[m_columnStarts[first - 1] + 1] == first) {
        first--;
      }
      // Window places: 0 to s - 1 the chain's columns, s + a the a-th row below it.
      const int s = last - first + 1;
      const int *below = m_rows + m_columnStarts[last] + 1;
      const int r = m_columnCounts[last] - 1;
      const size_t size = size_t(s + r);
      window.assign(size * size, 0.0);
      gatherBelow(below, r, size_t(s), size, placeBelow, window);

      for (int t = s - 1; t >= 0; t--) {
        const int begin = m_columnStarts[first + t] + 1;
        const size_t next = size_t(t) + 1;
        const size_t count = size - next;
        const double *column = m_factorValues + begin;
        sums.assign(count, 0.0);
        for (size_t f = 0; f < count; f++) {
          const double lf = column[f];
          const double *w = window.data() + (next + f) * size + next;
          for (size_t e = 0; e < count; e++) sums[e] += w[e] * lf;
        }
        // The factor's diagonal: d_j of a unit factor, L(j, j) of L L^T.
        const double pivot = m_factorValues[begin - 1];
        double diagonal = 1.0 / pivot;
        for (size_t e = 0; e < count; e++) {
          const double z = unitFactor ? -sums[e] : -sums[e] / pivot;
          m_values[size_t(begin) + e] = z;
          window[(next + e) * size + size_t(t)] = z;
          window[size_t(t) * size + next + e] = z;
          diagonal -= column[e] * z;
        }
        const double zjj = unitFactor ? diagonal : diagonal / pivot;
        m_values[size_t(begin) - 1] = zjj;
        window[size_t(t) * size + size_t(t)] = zjj;
      }
      last = first - 1;
    }
  }


  // Every pair of the rows is a place of the earlier row's column, so a
  // walk over those columns with each row's place at hand meets all pairs.
  void SelectedInverse::gatherBelow(const int *below, int count, size_t offset, size_t size,
                                    std::vector<int> &placeBelow,
                                    std::vector<double> &window) const {
    for (int a = 0; a < count; a++) placeBelow[size_t(below[a])] = a;
    for (int b = 0; b < count; b++) {
      const int k = below[b];
      const int start = m_columnStarts[k];
      const int end = start + m_columnCounts[k];
      const size_t wb = offset + size_t(b);
      window[wb * size + wb] = m_values[size_t(start)];
      for (int q = start + 1; q < end; q++) {
        const int a = placeBelow[size_t(m_rows[q])];
        if (a < 0) continue;
        const size_t wa = offset + size_t(a);
        window[wa * size + wb] = m_values[size_t(q)];
        window[wb * size + wa] = m_values[size_t(q)];
      }
    }
    for (int a = 0; a < count; a++) placeBelow[size_t(below[a])] = -1;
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
