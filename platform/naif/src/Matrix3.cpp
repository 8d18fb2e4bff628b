/*
 * Builds, combines and converts 3x3 matrices, mostly rotations. Factories return new matrices by
 * value and the arithmetic leaves its operands alone, so calls can be chained freely. Rotations
 * come from an axis and angle or from a quaternion, and axisAndAngle goes back through quaternion,
 * relying on its non-negative scalar part. Nothing checks that a matrix is a rotation; the two
 * extracting methods presume it.
 */
#include "Matrix3.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TaviNaif {

Matrix3 Matrix3::identity() {
  Matrix3 result = zero();
  for (int i = 0; i < 3; ++i) {
    result.m[i][i] = 1.0;
  }
  return result;
}

Matrix3 Matrix3::zero() {
  Matrix3 result;
  std::memset(result.m, 0, sizeof(result.m));
  return result;
}

Matrix3 Matrix3::frameRotation(double angle, int axis) {
  Matrix3 result = identity();
  // Wraps axes outside 1 to 3 around: 4 counts as 1, and 0 as 3. The added 3 is needed because %
  // keeps the sign of a negative operand. For axis 3, k is 2, p is 0 and q is 1.
  int k = ((axis - 1) % 3 + 3) % 3;
  int p = (k + 1) % 3, q = (k + 2) % 3;
  double c = std::cos(angle), s = std::sin(angle);
  result.m[p][p] = c;
  // The plus sign sits above the diagonal because the frame turns and not the vector: a quarter
  // turn about axis 3 takes (0, 1, 0) to (1, 0, 0).
  result.m[p][q] = s;
  result.m[q][p] = -s;
  result.m[q][q] = c;
  return result;
}

Matrix3 Matrix3::frameRotationDerivative(double angle, int axis) {
  // Starts from zero and not from the identity, since the 1 on the axis itself is constant and has
  // derivative 0.
  Matrix3 result = zero();
  int k = ((axis - 1) % 3 + 3) % 3;
  int p = (k + 1) % 3, q = (k + 2) % 3;
  double c = std::cos(angle), s = std::sin(angle);
  result.m[p][p] = -s;
  result.m[p][q] = c;
  result.m[q][p] = -c;
  result.m[q][q] = -s;
  return result;
}

Matrix3 Matrix3::vectorRotation(const double axis[3], double angle) {
  double length = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  // An axis of length zero has no direction and would divide by zero below, so it yields no
  // rotation. Other lengths are normalised, so the caller need not pass a unit vector.
  if (length == 0.0) {
    return identity();
  }
  double a[3] = {axis[0] / length, axis[1] / length, axis[2] / length};
  double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
  Matrix3 result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result.m[i][j] = t * a[i] * a[j] + (i == j ? c : 0.0);
    }
  }
  // The loop filled the symmetric part; these lines add the sine times the cross matrix of the
  // axis. A quarter turn about (0, 0, 1) takes (1, 0, 0) to (0, 1, 0), the opposite sense to
  // frameRotation.
  result.m[0][1] -= s * a[2];
  result.m[1][0] += s * a[2];
  result.m[0][2] += s * a[1];
  result.m[2][0] -= s * a[1];
  result.m[1][2] -= s * a[0];
  result.m[2][1] += s * a[0];
  return result;
}

Matrix3 Matrix3::cross(const double w[3]) {
  Matrix3 result = zero();
  result.m[0][1] = -w[2];
  result.m[0][2] = w[1];
  result.m[1][0] = w[2];
  result.m[1][2] = -w[0];
  result.m[2][0] = -w[1];
  result.m[2][1] = w[0];
  return result;
}

Matrix3 Matrix3::ofQuaternion(const double q[4]) {
  double l2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
  if (l2 == 0.0) {
    return identity();
  }
  // Dividing by the squared length removes the quaternion's scale. For (2, 0, 0, 2) the squared
  // length is 8 and s is 0.25, so m[0][0] is 1 - 0.25 * 4 = 0 and m[0][1] is -1, a quarter turn
  // about the third axis.
  double s = 2.0 / l2;
  double q0 = q[0], q1 = q[1], q2 = q[2], q3 = q[3];
  Matrix3 result = {{{1.0 - s * (q2 * q2 + q3 * q3), s * (q1 * q2 - q0 * q3), s * (q1 * q3 + q0 * q2)},
                     {s * (q1 * q2 + q0 * q3), 1.0 - s * (q1 * q1 + q3 * q3), s * (q2 * q3 - q0 * q1)},
                     {s * (q1 * q3 - q0 * q2), s * (q2 * q3 + q0 * q1), 1.0 - s * (q1 * q1 + q2 * q2)}}};
  return result;
}

Matrix3 Matrix3::fromRows(const double rows[3][3]) {
  Matrix3 result;
  std::memcpy(result.m, rows, sizeof(result.m));
  return result;
}

Matrix3 Matrix3::fromColumnMajor(const double *columns) {
  Matrix3 result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // The row index runs fastest in column-major order: row 0, column 1 is at index 3.
      // toColumnMajor uses the same formula.
      result.m[i][j] = columns[i + 3 * j];
    }
  }
  return result;
}

// For a rotation this is also its inverse.
Matrix3 Matrix3::transposed() const {
  Matrix3 result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result.m[i][j] = m[j][i];
    }
  }
  return result;
}

// The right factor acts first: applying a * b to a vector equals applying b and then a.
Matrix3 Matrix3::operator*(const Matrix3 &other) const {
  Matrix3 result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result.m[i][j] = m[i][0] * other.m[0][j] + m[i][1] * other.m[1][j] + m[i][2] * other.m[2][j];
    }
  }
  return result;
}

Matrix3 Matrix3::operator+(const Matrix3 &other) const {
  Matrix3 result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result.m[i][j] = m[i][j] + other.m[i][j];
    }
  }
  return result;
}

Matrix3 Matrix3::scaled(double factor) const {
  Matrix3 result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result.m[i][j] = m[i][j] * factor;
    }
  }
  return result;
}

// From the largest of the four squared components, for accuracy near turns
// of pi; the scalar part comes out non-negative.
void Matrix3::quaternion(double q[4]) const {
  const double (&r)[3][3] = m;
  double trace = r[0][0] + r[1][1] + r[2][2];
  // These are four times the squared components. For a rotation they add up to 4, so the largest
  // is at least 1, s is at least 0.5 and the division below is well conditioned. A half turn about
  // the third axis, diagonal (-1, -1, 1), gives 0, 0, 0 and 4, hence the quaternion (0, 0, 0, 1).
  double squares[4] = {1.0 + trace, 1.0 + r[0][0] - r[1][1] - r[2][2], 1.0 - r[0][0] + r[1][1] - r[2][2],
                       1.0 - r[0][0] - r[1][1] + r[2][2]};
  int largest = 0;
  for (int i = 1; i < 4; ++i) {
    if (squares[i] > squares[largest]) {
      largest = i;
    }
  }
  double s = 0.5 * std::sqrt(std::max(squares[largest], 0.0));
  double f = 0.25 / s;
  double result[4];
  switch (largest) {
    case 0:
      result[0] = s;
      result[1] = (r[2][1] - r[1][2]) * f;
      result[2] = (r[0][2] - r[2][0]) * f;
      result[3] = (r[1][0] - r[0][1]) * f;
      break;
    case 1:
      result[0] = (r[2][1] - r[1][2]) * f;
      result[1] = s;
      result[2] = (r[0][1] + r[1][0]) * f;
      result[3] = (r[0][2] + r[2][0]) * f;
      break;
    case 2:
      result[0] = (r[0][2] - r[2][0]) * f;
      result[1] = (r[0][1] + r[1][0]) * f;
      result[2] = s;
      result[3] = (r[1][2] + r[2][1]) * f;
      break;
    default:
      result[0] = (r[1][0] - r[0][1]) * f;
      result[1] = (r[0][2] + r[2][0]) * f;
      result[2] = (r[1][2] + r[2][1]) * f;
      result[3] = s;
  }
  // A quaternion and its negative stand for the same rotation, so flipping all four keeps the
  // meaning. axisAndAngle needs this sign to stay within pi.
  double sign = result[0] < 0.0 ? -1.0 : 1.0;
  for (int i = 0; i < 4; ++i) {
    q[i] = sign * result[i];
  }
}

// Through the quaternion, which is accurate near 0 and pi where the trace is not.
void Matrix3::axisAndAngle(double axis[3], double &angle) const {
  double q[4];
  quaternion(q);
  double length = std::sqrt(q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
  if (length == 0.0) {
    axis[0] = 0.0;
    axis[1] = 0.0;
    axis[2] = 1.0;
    angle = 0.0;
    return;
  }
  // With q[0] non-negative the arctangent lies in [0, pi/2] and the angle in [0, pi]. For (0, 0,
  // 0, 1) it is atan2(1, 0) doubled, which is pi.
  angle = 2.0 * std::atan2(length, q[0]);
  for (int i = 0; i < 3; ++i) {
    axis[i] = q[i + 1] / length;
  }
}

void Matrix3::apply(const double in[3], double out[3]) const {
  // Collected apart from out, so that a caller may pass the same array as in and out.
  double result[3];
  for (int i = 0; i < 3; ++i) {
    result[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2];
  }
  std::memcpy(out, result, sizeof(result));
}

void Matrix3::toRows(double rows[3][3]) const {
  std::memcpy(rows, m, sizeof(m));
}

void Matrix3::toColumnMajor(double *columns) const {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      columns[i + 3 * j] = m[i][j];
    }
  }
}

}
