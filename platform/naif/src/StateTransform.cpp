/*
 * Builds, chains, inverts and applies 6x6 state transformations, storing only the rotation and its
 * derivative, since the other two blocks are the rotation again and zero.
 */
#include "StateTransform.h"

#include <cstring>

namespace TaviNaif {

StateTransform StateTransform::identity() {
  return constant(Matrix3::identity());
}

StateTransform StateTransform::constant(const Matrix3 &rotation) {
  return StateTransform{rotation, Matrix3::zero()};
}

StateTransform StateTransform::fromColumnMajor(const double *columns) {
  // Only the left three columns are read: derivative.m[1][2] comes from columns[16].
  StateTransform result;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result.rotation.m[i][j] = columns[i + 6 * j];
      result.derivative.m[i][j] = columns[(i + 3) + 6 * j];
    }
  }
  return result;
}

StateTransform StateTransform::then(const StateTransform &next) const {
  // The product rule for next.rotation * rotation; next stands on the left because it acts second.
  return StateTransform{next.rotation * rotation, next.derivative * rotation + next.rotation * derivative};
}

StateTransform StateTransform::inverse() const {
  // Holds only for an orthonormal rotation, whose transpose is its inverse.
  return StateTransform{rotation.transposed(), derivative.transposed()};
}

void StateTransform::apply(const double in[6], double out[6]) const {
  // Results are gathered in locals first, so in and out may be the same array.
  double position[3], velocity[3], turned[3];
  rotation.apply(in, position);
  derivative.apply(in, velocity);
  rotation.apply(in + 3, turned);
  for (int i = 0; i < 3; ++i) {
    out[i] = position[i];
    out[i + 3] = velocity[i] + turned[i];
  }
}

void StateTransform::toRows(double rows[6][6]) const {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      rows[i][j] = rotation.m[i][j];
      // Position does not depend on velocity.
      rows[i][j + 3] = 0.0;
      rows[i + 3][j] = derivative.m[i][j];
      rows[i + 3][j + 3] = rotation.m[i][j];
    }
  }
}

void StateTransform::toColumnMajor(double *columns) const {
  double rows[6][6];
  toRows(rows);
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      columns[i + 6 * j] = rows[i][j];
    }
  }
}

}
