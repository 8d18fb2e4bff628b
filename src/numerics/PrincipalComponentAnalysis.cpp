#include "PrincipalComponentAnalysis.h"

#include <algorithm>

#include <jama_eig.h>
#include <jama_lu.h>
#include <tnt_array2d_utils.h>

#include "IException.h"
#include "IString.h"
#include "MultivariateStatistics.h"
#include "SpecialPixel.h"

namespace Tavi {
  PrincipalComponentAnalysis::PrincipalComponentAnalysis(const int n)
      : p_hasTransform(false), p_dimensions(n) {
    int pairs = n * (n + 1) / 2;
    for (int k = 0; k < pairs; k++) {
      p_statistics.push_back(std::make_unique<MultivariateStatistics>());
    }
  }


  /** Takes a square transform as given and inverts it at once. */
  PrincipalComponentAnalysis::PrincipalComponentAnalysis(TNT::Array2D<double> transform)
      : p_hasTransform(false), p_dimensions(transform.dim1()) {
    if (transform.dim1() != transform.dim2()) {
      throw IException(IException::ProgrammerError, "Illegal transform matrix", TAVI_FILEINFO);
    }
    p_transform = transform.copy();
    ComputeInverse();
    p_hasTransform = true;
  }


  PrincipalComponentAnalysis::~PrincipalComponentAnalysis() = default;


  /**
   * Adds count samples of every band; the data holds the bands one after
   * the other, count values each.
   */
  void PrincipalComponentAnalysis::AddData(const double *data, const unsigned int count) {
    if (p_hasTransform) {
      throw IException(IException::ProgrammerError,
                       "Cannot add data to a PCA that has a defined transform matrix",
                       TAVI_FILEINFO);
    }
    for (int i = 0; i < p_dimensions; i++) {
      for (int j = 0; j <= i; j++) {
        pairStatistics(i, j).AddData(data + static_cast<size_t>(i) * count,
                                     data + static_cast<size_t>(j) * count, count);
      }
    }
  }


  /**
   * The eigenvectors of the band correlation matrix, ordered so that the
   * first column belongs to the largest eigenvalue.
   */
  void PrincipalComponentAnalysis::ComputeTransform() {
    if (p_hasTransform) {
      throw IException(IException::ProgrammerError, "This PCA already has a computed transform",
                       TAVI_FILEINFO);
    }

    int n = p_dimensions;
    TNT::Array2D<double> correlation(n, n);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) {
        correlation[i][j] = (j <= i) ? pairStatistics(i, j).Correlation()
                                     : pairStatistics(j, i).Correlation();
        checkCorrelation(correlation[i][j], i, j);
      }
    }

    // The correlation matrix is symmetric: ascending eigenvalues, the
    // eigenvectors in the columns of V.
    JAMA::Eigenvalue<double> eigen(correlation);
    TNT::Array2D<double> vectors;
    eigen.getV(vectors);

    p_transform = TNT::Array2D<double>(n, n);
    for (int i = 0; i < n; i++) {
      for (int j = 0; j < n; j++) {
        p_transform[i][j] = vectors[i][n - 1 - j];
      }
    }
    ComputeInverse();
    p_hasTransform = true;
  }


  TNT::Array2D<double> PrincipalComponentAnalysis::Transform(TNT::Array2D<double> data) {
    checkRow(data);
    return TNT::matmult(data, p_transform);
  }


  TNT::Array2D<double> PrincipalComponentAnalysis::Inverse(TNT::Array2D<double> data) {
    checkRow(data);
    return TNT::matmult(data, p_inverse);
  }


  TNT::Array2D<double> PrincipalComponentAnalysis::TransformMatrix() {
    return p_transform.copy();
  }


  int PrincipalComponentAnalysis::Dimensions() const {
    return p_dimensions;
  }


  void PrincipalComponentAnalysis::ComputeInverse() {
    JAMA::LU<double> lu(p_transform);
    if (lu.det() == 0.0) {
      throw IException(IException::ProgrammerError,
                       "Cannot take the inverse of the transform matrix", TAVI_FILEINFO);
    }
    TNT::Array2D<double> identity(p_dimensions, p_dimensions, 0.0);
    for (int i = 0; i < p_dimensions; i++) {
      identity[i][i] = 1.0;
    }
    TNT::Array2D<double> inverse = lu.solve(identity);
    if (inverse.dim1() != p_dimensions) {
      throw IException(IException::ProgrammerError,
                       "Cannot take the inverse of the transform matrix", TAVI_FILEINFO);
    }
    p_inverse = inverse;
  }


  MultivariateStatistics &PrincipalComponentAnalysis::pairStatistics(int i, int j) {
    return *p_statistics[static_cast<size_t>(i) * (i + 1) / 2 + j];
  }


  /**
   * A correlation is Null where a band has fewer than two valid values or
   * all of them equal. Taken as a matrix element it turns the whole
   * decomposition into NaN, which would pass for a transform.
   */
  void PrincipalComponentAnalysis::checkCorrelation(double correlation, int i, int j) {
    if (correlation != Null) return;
    QString msg = "Unable to compute the principal components, the correlation of bands ["
                  + toString(std::min(i, j) + 1) + "] and [" + toString(std::max(i, j) + 1)
                  + "] is undefined: each band needs two or more valid values that are not all "
                    "equal";
    throw IException(IException::UserError, msg, TAVI_FILEINFO);
  }


  void PrincipalComponentAnalysis::checkRow(const TNT::Array2D<double> &data) const {
    if (data.dim1() != 1 || data.dim2() != p_dimensions) {
      QString msg = "Transform input must be of dimension 1 x " + toString(p_dimensions);
      throw IException(IException::ProgrammerError, msg, TAVI_FILEINFO);
    }
  }
}
