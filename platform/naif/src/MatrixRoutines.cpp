// 3x3, 6x6 and general matrix arithmetic of the C interface (row-major),
// plus the by-address copy routine. Outputs may alias inputs.

#include <algorithm>
#include <cstring>
#include <vector>

#include "NaifToolkit.h"

namespace {

using Matrix = double[3][3];

// Each product is completed in a local matrix before it is copied out here. Writing straight into
// mout would overwrite elements still to be read when it is also an input. The local never
// overlaps the caller's array, so memcpy is allowed.
void store(const Matrix result, SpiceDouble mout[3][3]) {
  std::memcpy(mout, result, sizeof(Matrix));
}

}

extern "C" {

void mxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]) {
  Matrix result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result[i][j] = m1[i][0] * m2[0][j] + m1[i][1] * m2[1][j] + m1[i][2] * m2[2][j];
    }
  }
  store(result, mout);
}

void mxmt_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]) {
  Matrix result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // Swapping the indexes of m2 multiplies by its transpose without forming it; mtxm_c does the
      // same with m1.
      result[i][j] = m1[i][0] * m2[j][0] + m1[i][1] * m2[j][1] + m1[i][2] * m2[j][2];
    }
  }
  store(result, mout);
}

void mtxm_c(ConstSpiceDouble m1[3][3], ConstSpiceDouble m2[3][3], SpiceDouble mout[3][3]) {
  Matrix result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result[i][j] = m1[0][i] * m2[0][j] + m1[1][i] * m2[1][j] + m1[2][i] * m2[2][j];
    }
  }
  store(result, mout);
}

void mxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
  double result[3];
  for (int i = 0; i < 3; ++i) {
    result[i] = m[i][0] * vin[0] + m[i][1] * vin[1] + m[i][2] * vin[2];
  }
  std::copy(result, result + 3, vout);
}

// With a rotation matrix this undoes mxv_c, as the transpose is the inverse.
void mtxv_c(ConstSpiceDouble m[3][3], ConstSpiceDouble vin[3], SpiceDouble vout[3]) {
  double result[3];
  for (int i = 0; i < 3; ++i) {
    result[i] = m[0][i] * vin[0] + m[1][i] * vin[1] + m[2][i] * vin[2];
  }
  std::copy(result, result + 3, vout);
}

void mxvg_c(const void *m1, const void *v2, SpiceInt nr1, SpiceInt nc1r2, void *vout) {
  const double *m = static_cast<const double *>(m1);
  const double *v = static_cast<const double *>(v2);
  std::vector<double> result(static_cast<size_t>(std::max(nr1, 0)), 0.0);
  for (SpiceInt i = 0; i < nr1; ++i) {
    for (SpiceInt k = 0; k < nc1r2; ++k) {
      // A row of m1 is nc1r2 numbers long, so in a 2x3 matrix row 1 starts at index 3. The vector
      // must hold nc1r2 numbers and the output nr1.
      result[static_cast<size_t>(i)] += m[i * nc1r2 + k] * v[k];
    }
  }
  std::copy(result.begin(), result.end(), static_cast<double *>(vout));
}

void mxmg_c(const void *m1, const void *m2, SpiceInt nr1, SpiceInt nc1r2, SpiceInt nc2, void *mout) {
  const double *a = static_cast<const double *>(m1);
  const double *b = static_cast<const double *>(m2);
  std::vector<double> result(static_cast<size_t>(std::max(nr1 * nc2, 0)), 0.0);
  for (SpiceInt i = 0; i < nr1; ++i) {
    for (SpiceInt j = 0; j < nc2; ++j) {
      double sum = 0.0;
      for (SpiceInt k = 0; k < nc1r2; ++k) {
        // The two strides differ: rows of the first matrix have nc1r2 numbers, rows of the second
        // have nc2. With nc1r2 = 0 the sum stays 0 and the output is filled with zeros.
        sum += a[i * nc1r2 + k] * b[k * nc2 + j];
      }
      result[static_cast<size_t>(i * nc2 + j)] = sum;
    }
  }
  std::copy(result.begin(), result.end(), static_cast<double *>(mout));
}

void xpose_c(ConstSpiceDouble m1[3][3], SpiceDouble mout[3][3]) {
  Matrix result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result[i][j] = m1[j][i];
    }
  }
  store(result, mout);
}

void xpose6_c(ConstSpiceDouble m1[6][6], SpiceDouble mout[6][6]) {
  // Inherits from xposeg_c its separate buffer, so the matrix can be transposed in place.
  xposeg_c(m1, 6, 6, mout);
}

void xposeg_c(const void *matrix, SpiceInt nrow, SpiceInt ncol, void *xposem) {
  const double *m = static_cast<const double *>(matrix);
  std::vector<double> result(static_cast<size_t>(std::max(nrow * ncol, 0)));
  for (SpiceInt i = 0; i < nrow; ++i) {
    for (SpiceInt j = 0; j < ncol; ++j) {
      // Rows of the output are nrow long, not ncol. In a 2x3 matrix the element in row 0, column 2
      // moves from index 2 to index 2 * 2 + 0 = 4 of the 3x2 result.
      result[static_cast<size_t>(j * nrow + i)] = m[i * ncol + j];
    }
  }
  std::copy(result.begin(), result.end(), static_cast<double *>(xposem));
}

void ident_c(SpiceDouble matrix[3][3]) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      matrix[i][j] = i == j ? 1.0 : 0.0;
    }
  }
}

void mequ_c(ConstSpiceDouble m1[3][3], SpiceDouble mout[3][3]) {
  // Copies directly from the input with no local in between, so memmove is needed for the case
  // that both are the same or overlapping storage.
  std::memmove(mout, m1, sizeof(Matrix));
}

SpiceDouble det_c(ConstSpiceDouble m1[3][3]) {
  // Expands along the first row. The result is 1 for a rotation and 0, up to rounding, for a
  // singular matrix.
  return m1[0][0] * (m1[1][1] * m1[2][2] - m1[2][1] * m1[1][2]) -
         m1[0][1] * (m1[1][0] * m1[2][2] - m1[2][0] * m1[1][2]) +
         m1[0][2] * (m1[1][0] * m1[2][1] - m1[2][0] * m1[1][1]);
}

SpiceDouble trace_c(ConstSpiceDouble matrix[3][3]) {
  // For a rotation this is 1 plus twice the cosine of its angle, so a quarter turn gives 1.
  return matrix[0][0] + matrix[1][1] + matrix[2][2];
}

int moved_(SpiceDouble *arrfrm, SpiceInt *ndim, SpiceDouble *arrto) {
  // The count arrives by address and is in doubles, not bytes. Zero or less copies nothing; the
  // test also keeps a negative count from becoming a huge size in the cast.
  if (*ndim > 0) {
    std::memmove(arrto, arrfrm, static_cast<size_t>(*ndim) * sizeof(double));
  }
  return 0;
}

}
