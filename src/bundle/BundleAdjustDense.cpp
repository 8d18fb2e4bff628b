#include "BundleAdjust.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

#include <boost/numeric/ublas/matrix_proxy.hpp>

#include "ControlMeasure.h"
#include "ControlNet.h"
#include "ControlPoint.h"

namespace ublas = boost::numeric::ublas;

namespace Tavi {
  // The dense path forms the same reduced system as the sparse one, in one
  // packed upper triangle of order m_rank; its point couplings N12 are
  // zeroed only on the image rows the point touched.
  bool BundleAdjust::formNormalEquations_SPECIALK() {
    m_numObservations = 0;
    m_numConstrainedPointParameters = 0;
    prepareFormationStorage();
    m_workN12Dense.resize(size_t(m_rank), 3, false);
    m_workN12Dense.clear();
    m_reducedRhs.resize(size_t(m_rank), true);
    m_reducedRhs.clear();
    SparseVector n1Sparse{size_t(m_rank)};

    bool status = false;
    int goodPoints = 0;
    forEachSolvedPoint([&](int i, size_t p) {
      const ControlPoint *point = m_controlNet->GetPoint(i);
      m_workN22.clear();
      m_workN2.clear();
      for (int block : m_workTouchedBlocks) {
        for (int k = 0; k < m_numImagePartials; k++) {
          ublas::row(m_workN12Dense, size_t(block * m_numImagePartials + k)) =
              ublas::zero_vector<double>(3);
        }
      }
      m_workTouchedBlocks.clear();
      const bool formed = formPointMeasures(*point, [&](int block) {
        formNormals1_SPECIALK(m_workN22, m_workN12Dense, n1Sparse, m_workN2, m_workCoeffImage,
                              m_workCoeffPoint3D, m_workCoeffRhs, block);
      });
      status = formed || status;
      formNormals2_SPECIALK(m_workN22, m_workN12Dense, m_workN2, m_reducedRhs, int(p), i);
      goodPoints++;
    });
    formNormals3_SPECIALK(n1Sparse, m_reducedRhs);
    m_numUnknownParameters = m_rank + 3 * goodPoints;
    return status;
  }


  bool BundleAdjust::formNormals1_SPECIALK(SymmetricMatrix &N22, DenseMatrix &N12,
                                           SparseVector &n1Sparse, Vector &n2,
                                           DenseMatrix &coeff_image, DenseMatrix &coeff_point3D,
                                           Vector &coeff_RHS, int imageBlock) {
    const size_t n = size_t(m_numImagePartials);
    const size_t t = size_t(imageBlock) * n;
    m_workN11 = ublas::prod(ublas::trans(coeff_image), coeff_image);
    for (size_t i = 0; i < n; i++) {
      for (size_t j = i; j < n; j++) {
        m_normals(t + i, t + j) += m_workN11(i, j);
      }
    }
    m_workN12Image = ublas::prod(ublas::trans(coeff_image), coeff_point3D);
    ublas::subrange(N12, t, t + n, 0, 3) += m_workN12Image;
    if (std::find(m_workTouchedBlocks.begin(), m_workTouchedBlocks.end(), imageBlock) ==
        m_workTouchedBlocks.end()) {
      m_workTouchedBlocks.push_back(imageBlock);
    }
    m_workN1Image = ublas::prod(ublas::trans(coeff_image), coeff_RHS);
    for (size_t i = 0; i < n; i++) {
      n1Sparse(t + i) += m_workN1Image(i);
    }
    N22 += ublas::prod(ublas::trans(coeff_point3D), coeff_point3D);
    n2 += ublas::prod(ublas::trans(coeff_point3D), coeff_RHS);
    return true;
  }


  bool BundleAdjust::formNormals2_SPECIALK(SymmetricMatrix &N22, DenseMatrix &N12, Vector &n2,
                                           Vector &rhs, int pointNumber, int netPointIndex) {
    const size_t p = size_t(pointNumber);
    SparseMatrix &Q = m_pointQDense[p];
    Q.resize(3, size_t(m_rank), false);
    Q.clear();
    m_pointNic[p] = ublas::zero_vector<double>(3);

    constrainPoint(N22, n2, p);
    Invert_3x3(N22);
    storePointCovariance(N22, netPointIndex);

    // Q holds every column of the images that observed the point, in all
    // three rows, so that its first row gives the column set.
    std::vector<int> blocks = m_workTouchedBlocks;
    std::sort(blocks.begin(), blocks.end());
    const size_t n = size_t(m_numImagePartials);
    for (size_t r = 0; r < 3; r++) {
      for (int block : blocks) {
        for (size_t k = 0; k < n; k++) {
          const size_t column = size_t(block) * n + k;
          double value = 0.0;
          for (size_t m = 0; m < 3; m++) value += N22(r, m) * N12(column, m);
          Q.push_back(r, column, value);
        }
      }
    }
    m_pointNic[p] = ublas::prod(N22, n2);
    AmultAdd_CNZRows_SPECIALK(-1.0, N12, Q, m_normals);
    transA_NZ_multAdd_SPECIALK(-1.0, Q, n2, rhs);
    return true;
  }


  bool BundleAdjust::formNormals3_SPECIALK(SparseVector &n1Sparse, Vector &rhs) {
    m_numConstrainedImageParameters = 0;
    for (int j = 0; j < m_rank; j++) {
      const double w = imageParameterWeight(j);
      if (w > 0.0) {
        m_normals(size_t(j), size_t(j)) += w;
        rhs(size_t(j)) -= w * m_imageCorrections(size_t(j));
        m_numConstrainedImageParameters++;
      }
    }
    rhs += n1Sparse;
    return true;
  }


  std::vector<size_t> BundleAdjust::columnSet(const SparseMatrix &A) {
    std::vector<size_t> columns;
    if (A.size1() == 0) {
      return columns;
    }
    const auto row = A.begin1();
    for (auto it = row.begin(); it != row.end(); ++it) {
      columns.push_back(it.index2());
    }
    return columns;
  }


  void BundleAdjust::AmultAdd_CNZRows_SPECIALK(double alpha, DenseMatrix &A, SparseMatrix &B,
                                               SymmetricMatrix &T) {
    if (alpha == 0.0) {
      return;
    }
    const std::vector<size_t> K = columnSet(B);
    const size_t inner = A.size2();
    for (size_t u = 0; u < K.size(); u++) {
      for (size_t v = u; v < K.size(); v++) {
        double d = 0.0;
        for (size_t k = 0; k < inner; k++) {
          d += A(K[u], k) * B(k, K[v]);
        }
        T(K[u], K[v]) += alpha * d;
      }
    }
  }


  void BundleAdjust::transA_NZ_multAdd_SPECIALK(double alpha, SparseMatrix &A, Vector &v,
                                                Vector &y) {
    if (alpha == 0.0) {
      return;
    }
    for (size_t c : columnSet(A)) {
      double d = 0.0;
      for (size_t r = 0; r < A.size1(); r++) {
        d += A(r, c) * v(r);
      }
      y(c) += alpha * d;
    }
  }


  void BundleAdjust::ANZmultAdd(SparseMatrix &A, SymmetricMatrix &B, DenseMatrix &T,
                                double alpha) {
    if (alpha == 0.0) {
      return;
    }
    // Read through a const view: a sparse matrix's own access would store
    // the zeros it is asked for.
    const SparseMatrix &a = A;
    const std::vector<size_t> K = columnSet(a);
    for (size_t i = 0; i < a.size1(); i++) {
      for (size_t j = 0; j < T.size2(); j++) {
        double d = 0.0;
        for (size_t k : K) {
          d += a(i, k) * B(k, j);
        }
        T(i, j) += alpha * d;
      }
    }
  }


  void BundleAdjust::AmulttransBNZ(DenseMatrix &A, SparseMatrix &B, DenseMatrix &T,
                                   double alpha) {
    if (alpha == 0.0) {
      return;
    }
    const SparseMatrix &b = B;
    const std::vector<size_t> K = columnSet(b);
    for (size_t i = 0; i < A.size1(); i++) {
      for (size_t j = 0; j < T.size2(); j++) {
        double d = 0.0;
        for (size_t k : K) {
          d += A(i, k) * b(j, k);
        }
        T(i, j) += alpha * d;
      }
    }
  }


  bool BundleAdjust::CholeskyUT_NOSQR() {
    const int n = int(m_normals.size1());
    if (n <= 0) {
      return true;
    }
    SymmetricMatrix &N = m_normals;
    Vector &b = m_reducedRhs;
    for (int i = 0; i < n; i++) {
      const size_t si = size_t(i);
      double sum = 0.0;
      for (int k = 0; k < i; k++) {
        const double u = N(size_t(k), si);
        if (u == 0.0) continue;
        sum += u * u * N(size_t(k), size_t(k));
      }
      const double d = N(si, si) - sum;
      N(si, si) = d;
      if (std::fabs(d) < 1.0e-100) {
        return false;
      }
      const double r = 1.0 / d;
      for (int j = i + 1; j < n; j++) {
        const size_t sj = size_t(j);
        double s = 0.0;
        for (int k = 0; k < i; k++) {
          const double ukj = N(size_t(k), sj);
          if (ukj == 0.0) continue;
          const double uki = N(size_t(k), si);
          if (uki == 0.0) continue;
          s += ukj * uki * N(size_t(k), size_t(k));
        }
        N(si, sj) = (N(si, sj) - s) * r;
      }
      double s = 0.0;
      for (int k = 0; k < i; k++) {
        const double zk = b(size_t(k));
        if (zk == 0.0) continue;
        const double uki = N(size_t(k), si);
        if (uki == 0.0) continue;
        s += zk * uki * N(size_t(k), size_t(k));
      }
      b(si) = (b(si) - s) * r;
    }
    return true;
  }


  bool BundleAdjust::CholeskyUT_NOSQR_BackSub(SymmetricMatrix &m, Vector &s, Vector &rhs) {
    const int n = int(m.size1());
    if (n == 0) {
      return true;
    }
    s.resize(size_t(n), true);
    s(size_t(n - 1)) = rhs(size_t(n - 1));
    for (int i = n - 2; i >= 0; i--) {
      double sum = 0.0;
      for (int j = i + 1; j < n; j++) {
        const double mij = m(size_t(i), size_t(j));
        if (mij == 0.0) continue;
        const double sj = s(size_t(j));
        if (sj == 0.0) continue;
        sum += mij * sj;
      }
      s(size_t(i)) = rhs(size_t(i)) - sum;
    }
    return true;
  }


  bool BundleAdjust::CholeskyUT_NOSQR_Inverse() {
    const size_t n = size_t(m_rank);
    SymmetricMatrix F = m_normals;
    Vector e(n), s(n);
    for (size_t c = 0; c < n; c++) {
      e.clear();
      e(c) = 1.0;
      for (size_t j = 0; j < n; j++) {
        double sum = 0.0;
        for (size_t k = 0; k < j; k++) {
          const double ek = e(k);
          if (ek == 0.0) continue;
          const double ukj = F(k, j);
          if (ukj == 0.0) continue;
          const double dk = F(k, k);
          if (dk == 0.0) continue;
          sum += dk * ek * ukj;
        }
        e(j) = (1.0 / F(j, j)) * (e(j) - sum);
      }
      if (!CholeskyUT_NOSQR_BackSub(F, s, e)) {
        return false;
      }
      for (size_t j = 0; j <= c; j++) {
        m_normals(j, c) = s(j);
      }
    }
    return true;
  }


  namespace {
    //! Rows of the packed triangle whose sums are gathered together.
    constexpr int FactorBlockRows = 32;

    /**
     * The start of row i of an upper triangle of order n packed by rows
     * (the storage of the symmetric matrices here), shifted so that element
     * (i, j) is at start + j.
     */
    inline std::size_t shiftedRowStart(std::size_t i, std::size_t n) {
      return i * n - i * (i - 1) / 2 - i;
    }
  }


  // Each element is found as the element-by-element form finds it: N(i, j)
  // less the sum over the rows k above of U(k, j) U(k, i) D_k, added in the
  // order of k. The sums of a block's rows are kept in a table of their own
  // while every finished row above is read once for the whole block (the
  // element-by-element form reads a column of the packed triangle, one
  // element a row, for each element). The products that form skips for a
  // zero U(k, j) add nothing here: a sum that starts at +0 cannot become -0,
  // so adding a zero leaves it as it is, and for finite entries every sum,
  // and so the factor, the substituted right side and the pivot that stops
  // it, are the same to the bit.
  bool BundleAdjust::choleskyNoSquareRootsBlocked() {
    const int n = int(m_normals.size1());
    if (n <= 0) {
      return true;
    }
    double *a = &m_normals.data()[0];
    Vector &b = m_reducedRhs;
    const std::size_t order = std::size_t(n);
    const auto row = [a, order](int i) { return a + shiftedRowStart(std::size_t(i), order); };
    // A block row's sums: its columns, then its right side's at n.
    const std::size_t width = order + 1;
    std::vector<double> sums(std::size_t(FactorBlockRows) * width);

    for (int first = 0; first < n; first += FactorBlockRows) {
      const int end = std::min(n, first + FactorBlockRows);
      std::fill(sums.begin(), sums.end(), 0.0);
      // Row k's share of the sums of the block's rows from `from` on.
      const auto addShare = [&](int k, int from) {
        const double *rk = row(k);
        const double dk = rk[k];
        const double zk = b(std::size_t(k));
        for (int i = from; i < end; i++) {
          const double uki = rk[i];
          if (uki == 0.0) continue;
          double *sum = &sums[std::size_t(i - first) * width];
          for (int j = i; j < n; j++) sum[j] += rk[j] * uki * dk;
          if (zk != 0.0) sum[n] += zk * uki * dk;
        }
      };
      for (int k = 0; k < first; k++) addShare(k, first);
      for (int i = first; i < end; i++) {
        double *ri = row(i);
        const double *sum = &sums[std::size_t(i - first) * width];
        const double d = ri[i] - sum[i];
        ri[i] = d;
        if (std::fabs(d) < 1.0e-100) {
          return false;
        }
        const double r = 1.0 / d;
        for (int j = i + 1; j < n; j++) ri[j] = (ri[j] - sum[j]) * r;
        b(std::size_t(i)) = (b(std::size_t(i)) - sum[n]) * r;
        addShare(i, i + 1);
      }
    }
    return true;
  }


  namespace {
    //! Columns of the inverse found together, each row of the factor read once for all of them.
    constexpr int InverseBlockColumns = 8;
  }


  // Each column is found as the column-by-column form finds it: the forward
  // substitution gives e(j) = (e(j) - sum) / D_j with the sum over the rows
  // k above of D_k e(k) U(k, j), added in the order of k (here each finished
  // e(k) adds its share to the sums of the rows below, which keeps that
  // order), and the back substitution gives s(i) = e(i) less the sum over
  // j > i of U(i, j) s(j), added in the order of j. The columns of a block
  // sit side by side, so that a row of the factor is read once for all of
  // them and each column's sum runs beside the others. As in the factor,
  // the zero products that form skips add nothing to a sum that starts at
  // +0, so for finite entries every column is the same to the bit.
  bool BundleAdjust::choleskyNoSquareRootsInverseBlocked() {
    const int n = m_rank;
    if (n <= 0) {
      return true;
    }
    const SymmetricMatrix F = m_normals;
    const double *f = &F.data()[0];
    const std::size_t order = std::size_t(n);
    const auto row = [f, order](int i) { return f + shiftedRowStart(std::size_t(i), order); };
    constexpr std::size_t B = InverseBlockColumns;
    // Element (j, c) of a block's columns at j * B + c: first the right
    // side, then the substituted values in its place.
    std::vector<double> values(order * B), sums(order * B);
    double scale[B], total[B];

    for (int first = 0; first < n; first += int(B)) {
      const int count = std::min(int(B), n - first);
      std::fill(values.begin(), values.end(), 0.0);
      std::fill(sums.begin(), sums.end(), 0.0);
      for (int c = 0; c < count; c++) values[std::size_t(first + c) * B + std::size_t(c)] = 1.0;

      for (int j = 0; j < n; j++) {
        const double *fj = row(j);
        const double d = fj[j];
        const double reciprocal = 1.0 / d;
        double *ej = &values[std::size_t(j) * B];
        const double *sj = &sums[std::size_t(j) * B];
        bool adds = false;
        for (std::size_t c = 0; c < B; c++) {
          ej[c] = reciprocal * (ej[c] - sj[c]);
          scale[c] = d * ej[c];
          adds = adds || scale[c] != 0.0;
        }
        if (!adds) continue;
        for (int l = j + 1; l < n; l++) {
          double *sl = &sums[std::size_t(l) * B];
          const double u = fj[l];
          for (std::size_t c = 0; c < B; c++) sl[c] += scale[c] * u;
        }
      }

      for (int i = n - 2; i >= 0; i--) {
        const double *fi = row(i);
        std::fill(total, total + B, 0.0);
        for (int j = i + 1; j < n; j++) {
          const double u = fi[j];
          const double *sj = &values[std::size_t(j) * B];
          for (std::size_t c = 0; c < B; c++) total[c] += u * sj[c];
        }
        double *si = &values[std::size_t(i) * B];
        for (std::size_t c = 0; c < B; c++) si[c] = si[c] - total[c];
      }

      for (int c = 0; c < count; c++) {
        const std::size_t column = std::size_t(first + c);
        for (std::size_t j = 0; j <= column; j++) {
          m_normals(j, column) = values[j * B + std::size_t(c)];
        }
      }
    }
    return true;
  }


  bool BundleAdjust::solveSystem_SPECIALK() {
    if (!(m_blockedDenseFactorization ? choleskyNoSquareRootsBlocked() : CholeskyUT_NOSQR())) {
      return false;
    }
    m_imageSolution.resize(size_t(m_rank), true);
    return CholeskyUT_NOSQR_BackSub(m_normals, m_imageSolution, m_reducedRhs);
  }


  bool BundleAdjust::applyParameterCorrections_SPECIALK() {
    applyImageCorrections();
    forEachSolvedPoint([&](int i, size_t p) {
      m_pointNic[p] -= ublas::prod(m_pointQDense[p], m_imageSolution);
      movePoint(i, p, m_pointNic[p]);
    });
    return true;
  }
}
