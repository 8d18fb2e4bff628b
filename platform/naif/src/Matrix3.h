#ifndef Matrix3_h
#define Matrix3_h

namespace TaviNaif {

// A 3x3 matrix as the frame, ephemeris and pointing readers pass it between
// them: m[i][j] is row i, column j. The C interface's row-major arrays and
// the Fortran-style routines' column-major ones are converted at the edge.
struct Matrix3 {
  double m[3][3];

  static Matrix3 identity();
  static Matrix3 zero();
  // [angle]_axis, the frame rotation about axis 1, 2 or 3.
  static Matrix3 frameRotation(double angle, int axis);
  // The derivative of [angle]_axis with respect to the angle.
  static Matrix3 frameRotationDerivative(double angle, int axis);
  // The matrix that rotates vectors by angle about the unit vector axis.
  static Matrix3 vectorRotation(const double axis[3], double angle);
  // [w]x, with [w]x v = w x v.
  static Matrix3 cross(const double w[3]);
  // The rotation a quaternion (scalar first) stands for; it need not be a unit one.
  static Matrix3 ofQuaternion(const double q[4]);
  static Matrix3 fromRows(const double rows[3][3]);
  static Matrix3 fromColumnMajor(const double *columns);

  Matrix3 transposed() const;
  Matrix3 operator*(const Matrix3 &other) const;
  Matrix3 operator+(const Matrix3 &other) const;
  Matrix3 scaled(double factor) const;
  // The quaternion of a rotation, scalar first and non-negative.
  void quaternion(double q[4]) const;
  // The unit axis and the angle in [0, pi] of a rotation: it turns vectors
  // by the angle about the axis. The identity gives (0, 0, 1) and 0.
  void axisAndAngle(double axis[3], double &angle) const;
  void apply(const double in[3], double out[3]) const;
  void toRows(double rows[3][3]) const;
  void toColumnMajor(double *columns) const;
};

}

#endif
