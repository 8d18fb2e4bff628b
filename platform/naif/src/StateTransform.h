#ifndef StateTransform_h
#define StateTransform_h

#include "Matrix3.h"

namespace TaviNaif {

// The 6x6 transformation of states (position, velocity) between two frames,
// | R 0 ; R' R |, kept as its two blocks: R maps positions, R' is its time
// derivative. A transformation asked for without velocities carries a zero
// derivative.
struct StateTransform {
  Matrix3 rotation;
  Matrix3 derivative;

  static StateTransform identity();
  static StateTransform constant(const Matrix3 &rotation);
  // The columns of a state transformation given column by column (36 doubles).
  static StateTransform fromColumnMajor(const double *columns);

  // This transformation followed by next: X(next) X(this).
  StateTransform then(const StateTransform &next) const;
  // | R^T 0 ; R'^T R^T |, the inverse of a state transformation.
  StateTransform inverse() const;
  void apply(const double in[6], double out[6]) const;
  void toRows(double rows[6][6]) const;
  void toColumnMajor(double *columns) const;
};

}

#endif
