#include "SelectedInverse.h"

#include <algorithm>

#include <QString>

#include "BundleAdjust.h"
#include "IException.h"
#include "RowSums.h"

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
  // (a supernode). Every column of a chain needs Z at the pairs of the last
  // one's rows R, gathered once into a dense window beside the chain's own
  // columns, and its products with the chain's factor entries in R are
  // taken first, column by column of the chain. Each column of the chain,
  // last first, then adds what the chain's later columns give and goes into
  // the window.
  void SelectedInverse::invert(bool unitFactor) {
    const int n = int(m_factor.n);
    m_values.assign(m_factor.nzmax, 0.0);
    std::vector<int> placeBelow(size_t(n), -1);
    std::vector<double> window;
    std::vector<double> products;
    std::vector<double> sums;
    std::vector<const double *> inR;
    for (int last = n - 1; last >= 0;) {
      int first = last;
      while (first > 0 && m_columnCounts[first - 1] == m_columnCounts[first] + 1 &&
             m_rows[m_columnStarts[first - 1] + 1] == first) {
        first--;
      }
      // Window places: 0 to s - 1 the chain's columns, s + a the a-th row of R.
      const size_t s = size_t(last - first + 1);
      const int *below = m_rows + m_columnStarts[last] + 1;
      const size_t r = size_t(m_columnCounts[last] - 1);
      const size_t size = s + r;
      // Every place of the window is written before it is read: no clearing.
      if (window.size() < size * size) window.resize(size * size);
      gatherBelow(below, int(r), s, size, placeBelow, window);

      // products(a, t) = sum over b of Z(R_a, R_b) L(R_b, first + t).
      products.assign(s * r, 0.0);
      inR.resize(s);
      for (size_t t = 0; t < s; t++) {
        // Column first + t has the chain's s - 1 - t later columns, then R.
        inR[t] = m_factorValues + m_columnStarts[first + int(t)] + 1 + (s - 1 - t);
      }
      RowSums::addRowsTimesColumns(window.data() + s * size + s, size, inR.data(), s, r, r,
                                   products.data());

      for (size_t t = s; t-- > 0;) {
        const size_t begin = size_t(m_columnStarts[first + int(t)]) + 1;
        const size_t next = t + 1;
        const size_t inChain = s - next;
        const size_t count = inChain + r;
        const double *column = m_factorValues + begin;
        sums.assign(count, 0.0);
        // Rows of R take the product above; the chain's later columns give
        // to every row, R's rows to the chain's (the window is symmetric,
        // so each sum runs along rows of it).
        std::copy(products.begin() + std::ptrdiff_t(t * r),
                  products.begin() + std::ptrdiff_t((t + 1) * r),
                  sums.begin() + std::ptrdiff_t(inChain));
        RowSums::addRowsTimes(window.data() + next * size + next, size, column, inChain, count,
                              sums.data());
        RowSums::addRowsTimes(window.data() + s * size + next, size, column + inChain, r,
                              inChain, sums.data());
        // The factor's diagonal: d_j of a unit factor, L(j, j) of L L^T.
        const double pivot = m_factorValues[begin - 1];
        double diagonal = 1.0 / pivot;
        for (size_t e = 0; e < count; e++) {
          const double z = unitFactor ? -sums[e] : -sums[e] / pivot;
          m_values[begin + e] = z;
          window[(next + e) * size + t] = z;
          window[t * size + next + e] = z;
          diagonal -= column[e] * z;
        }
        const double zjj = unitFactor ? diagonal : diagonal / pivot;
        m_values[begin - 1] = zjj;
        window[t * size + t] = zjj;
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
