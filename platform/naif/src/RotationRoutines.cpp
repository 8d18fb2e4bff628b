// Rotation matrices, quaternions, Euler angles and state transformations of
// the C interface. [a]_k is the frame rotation by a about axis k: it gives
// the coordinates of a fixed vector in axes turned by +a. Quaternions are
// scalar first and stand for the matrix that rotates vectors by their angle.

#include <cmath>
#include <cstring>
#include <string>

#include "Matrix3.h"
#include "NaifToolkit.h"
#include "RoutineGuard.h"

using namespace TaviNaif;

namespace {

using Matrix = double[3][3];

// The two axes after k in cyclic order.
int nextAxis(int k) {
  // Axes count from 0 in these helpers and from 1 in the C interface; axis 2 is followed by 0.
  return (k + 1) % 3;
}

int afterNextAxis(int k) {
  return (k + 2) % 3;
}

void frameRotation(double angle, int k, Matrix m) {
  Matrix3::frameRotation(angle, k + 1).toRows(m);
}

// Angles in (-pi, pi].
double normalized(double angle) {
  // The remainder lies in [-pi, pi], so only the lower end has to be moved: 3.5 pi becomes -0.5
  // pi, and -pi becomes pi.
  double result = std::remainder(angle, 2.0 * M_PI);
  return result <= -M_PI ? result + 2.0 * M_PI : result;
}

// The columns are scaled to unit length before the determinant is taken, so dtol judges only their
// directions and handedness, not their lengths. A reflection has determinant -1 and fails at small
// tolerances.
bool isRotation(const double m[3][3], double ntol, double dtol) {
  Matrix unit;
  for (int j = 0; j < 3; ++j) {
    double length = std::sqrt(m[0][j] * m[0][j] + m[1][j] * m[1][j] + m[2][j] * m[2][j]);
    // The test for zero matters when ntol is 1 or more, where a zero column would pass and then be
    // divided by.
    if (std::fabs(length - 1.0) > ntol || length == 0.0) {
      return false;
    }
    for (int i = 0; i < 3; ++i) {
      unit[i][j] = m[i][j] / length;
    }
  }
  return std::fabs(det_c(unit) - 1.0) <= dtol;
}

// The loose test the conversions apply before they trust a matrix.
bool requireRotation(const char *routine, const double m[3][3]) {
  // A column of length 1.05 still passes, so rounded input is accepted; failure is signalled here,
  // and callers just return.
  if (isRotation(m, 0.1, 0.1)) {
    return true;
  }
  signalFailure(routine, "SPICE(NOTAROTATION)",
                "The input matrix is not a rotation matrix: its columns are not unit vectors or its determinant is not 1.");
  return false;
}

// The angle by which the frame rotation about k turns the plane coordinates
// of u into those of v ([a]_k turns them by -a).
double turnAbout(int k, const double u[3], const double v[3]) {
  int p = nextAxis(k), q = afterNextAxis(k);
  // The difference of two arctangents can lie outside (-pi, pi], so eulerAngles normalizes it.
  return std::atan2(u[q], u[p]) - std::atan2(v[q], v[p]);
}

void column(const double m[3][3], int j, double out[3]) {
  for (int i = 0; i < 3; ++i) {
    out[i] = m[i][j];
  }
}

// The angle of a frame rotation about k from its matrix.
double angleOf(const double m[3][3], int k) {
  int p = nextAxis(k), q = afterNextAxis(k);
  // In [a]_k the element (p, p) is cos a and (p, q) is sin a.
  return std::atan2(m[p][q], m[p][p]);
}

// Splits r = [a3]_i [a2]_j [a1]_k, with axes from 0 and j different from i and k. The middle angle
// comes from one element of r. [a1]_k leaves axis k alone, so column k of r is column k of [a2]_j
// turned by [a3]_i alone, which gives a3; row i gives a1 in the same way.
void eulerAngles(const double r[3][3], int i, int j, int k, double &a3, double &a2, double &a1) {
  Matrix middle;
  double u[3], v[3], t[3], w[3];
  bool degenerate;
  if (i == k) {
    // With equal outer axes r[i][i] is cos a2, so a2 lies in [0, pi]. The clamp keeps an element
    // rounded to just above 1 from giving NaN.
    a2 = std::acos(std::max(-1.0, std::min(1.0, r[i][i])));
    degenerate = std::sin(a2) == 0.0;
  }
  else {
    // Element (i, k) of [a2]_j is sin a2 or -sin a2, depending on the cyclic order. For axes 3-2-1
    // (i = 2, j = 1, k = 0) the sign is plus, for 3-1-2 minus; a2 lies in [-pi/2, pi/2].
    double sign = (i == nextAxis(j) && k == afterNextAxis(j)) ? 1.0 : -1.0;
    a2 = std::asin(std::max(-1.0, std::min(1.0, sign * r[i][k])));
    degenerate = std::cos(a2) == 0.0;
  }
  frameRotation(a2, j, middle);
  column(r, k, v);
  // Rounding seldom makes the sine or cosine exactly zero: sin(acos(-1)) is about 1e-16. So the
  // length of the column across axis i is tested too, as its direction would be noise when it
  // vanishes.
  degenerate = degenerate || std::hypot(v[nextAxis(i)], v[afterNextAxis(i)]) < 1e-15;
  if (degenerate) {
    // The outer axes now line up and only a combination of a3 and a1 is determined. All of it goes
    // to a1, read from what remains of r once the middle rotation is taken off.
    a3 = 0.0;
    Matrix rest;
    mtxm_c(middle, r, rest);
    a1 = normalized(angleOf(rest, k));
    return;
  }
  column(middle, k, u);
  a3 = normalized(turnAbout(i, u, v));
  for (int n = 0; n < 3; ++n) {
    t[n] = middle[i][n];
    w[n] = r[i][n];
  }
  // A row is multiplied by [a1]_k from the right, which turns it the opposite way from a column,
  // hence the minus sign.
  a1 = normalized(-turnAbout(k, t, w));
}

}

extern "C" {

void rotate_c(SpiceDouble angle, SpiceInt iaxis, SpiceDouble mout[3][3]) {
  // Any integer is wrapped to 0, 1 or 2, negative ones too: axis 4 acts as 1, axis 0 as 3 and axis
  // -1 as 2.
  int k = ((iaxis - 1) % 3 + 3) % 3;
  frameRotation(angle, k, mout);
}

void rotmat_c(ConstSpiceDouble m1[3][3], SpiceDouble angle, SpiceInt iaxis, SpiceDouble mout[3][3]) {
  Matrix rotation;
  rotate_c(angle, iaxis, rotation);
  // The new rotation stands on the left, so it acts after m1.
  mxm_c(rotation, m1, mout);
}

// Column j is the basis vector j turned about the axis. This turns vectors, not axes, so for a
// coordinate axis the result is the transpose of what rotate_c gives for the same angle.
void axisar_c(ConstSpiceDouble axis[3], SpiceDouble angle, SpiceDouble r[3][3]) {
  Matrix result;
  for (int j = 0; j < 3; ++j) {
    double basis[3] = {0.0, 0.0, 0.0};
    basis[j] = 1.0;
    double turned[3];
    vrotv_c(basis, axis, angle, turned);
    for (int i = 0; i < 3; ++i) {
      result[i][j] = turned[i];
    }
  }
  std::memcpy(r, result, sizeof(Matrix));
}

void raxisa_c(ConstSpiceDouble matrix[3][3], SpiceDouble axis[3], SpiceDouble *angle) {
  // On failure axis and angle are left as they were.
  if (mustReturn() || !requireRotation("raxisa_c", matrix)) {
    return;
  }
  Matrix3::fromRows(matrix).axisAndAngle(axis, *angle);
}

void m2q_c(ConstSpiceDouble r[3][3], SpiceDouble q[4]) {
  if (mustReturn() || !requireRotation("m2q_c", r)) {
    return;
  }
  Matrix3::fromRows(r).quaternion(q);
}

void q2m_c(ConstSpiceDouble q[4], SpiceDouble r[3][3]) {
  Matrix3::ofQuaternion(q).toRows(r);
}

// The Hamilton product: qout stands for the matrix of q1 times that of q2, so q2 acts first. For
// example (0,1,0,0) times (0,0,1,0) is (0,0,0,1).
void qxq_c(ConstSpiceDouble q1[4], ConstSpiceDouble q2[4], SpiceDouble qout[4]) {
  double result[4];
  result[0] = q1[0] * q2[0] - q1[1] * q2[1] - q1[2] * q2[2] - q1[3] * q2[3];
  result[1] = q1[0] * q2[1] + q2[0] * q1[1] + q1[2] * q2[3] - q1[3] * q2[2];
  result[2] = q1[0] * q2[2] + q2[0] * q1[2] + q1[3] * q2[1] - q1[1] * q2[3];
  result[3] = q1[0] * q2[3] + q2[0] * q1[3] + q1[1] * q2[2] - q1[2] * q2[1];
  // Copied only at the end, so qout may be the same array as q1 or q2.
  std::memcpy(qout, result, sizeof(result));
}

// Forms [angle3] [angle2] [angle1], so the rotation by angle1 acts first on a vector. Neighbouring
// axes may be equal here, unlike in m2eul_c.
void eul2m_c(SpiceDouble angle3, SpiceDouble angle2, SpiceDouble angle1, SpiceInt axis3, SpiceInt axis2,
             SpiceInt axis1, SpiceDouble r[3][3]) {
  if (mustReturn()) {
    return;
  }
  // Checked here because rotate_c would silently wrap a wrong axis number to a valid one.
  for (SpiceInt axis : {axis3, axis2, axis1}) {
    if (axis < 1 || axis > 3) {
      signalFailure("eul2m_c", "SPICE(BADAXISNUMBERS)",
                    "The Euler axes must be 1, 2 or 3; " + std::to_string(axis) + " was given.");
      return;
    }
  }
  Matrix first, second, third, partial;
  rotate_c(angle1, axis1, first);
  rotate_c(angle2, axis2, second);
  rotate_c(angle3, axis3, third);
  mxm_c(second, first, partial);
  mxm_c(third, partial, r);
}

void m2eul_c(ConstSpiceDouble r[3][3], SpiceInt axis3, SpiceInt axis2, SpiceInt axis1, SpiceDouble *angle3,
             SpiceDouble *angle2, SpiceDouble *angle1) {
  if (mustReturn()) {
    return;
  }
  for (SpiceInt axis : {axis3, axis2, axis1}) {
    if (axis < 1 || axis > 3) {
      signalFailure("m2eul_c", "SPICE(INPUTOUTOFRANGE)",
                    "The Euler axes must be 1, 2 or 3; " + std::to_string(axis) + " was given.");
      return;
    }
  }
  // With two neighbouring axes equal, their rotations merge into one and the remaining two angles
  // cannot reach every rotation.
  if (axis2 == axis3 || axis2 == axis1) {
    signalFailure("m2eul_c", "SPICE(BADAXISNUMBERS)",
                  "The middle Euler axis must differ from the other two; the axes were " + std::to_string(axis3) +
                      ", " + std::to_string(axis2) + ", " + std::to_string(axis1) + ".");
    return;
  }
  if (!requireRotation("m2eul_c", r)) {
    return;
  }
  double a3 = 0.0, a2 = 0.0, a1 = 0.0;
  eulerAngles(r, axis3 - 1, axis2 - 1, axis1 - 1, a3, a2, a1);
  *angle3 = a3;
  *angle2 = a2;
  *angle1 = a1;
}

// The rows of mout are the axes of the new frame, so it takes vectors into that frame. Axis indexa
// points along axdef, and axis indexp lies in the plane of both vectors on the side of plndef.
void twovec_c(ConstSpiceDouble axdef[3], SpiceInt indexa, ConstSpiceDouble plndef[3], SpiceInt indexp,
              SpiceDouble mout[3][3]) {
  if (mustReturn()) {
    return;
  }
  if (indexa < 1 || indexa > 3 || indexp < 1 || indexp > 3) {
    signalFailure("twovec_c", "SPICE(BADINDEX)",
                  "The axis indices must be 1, 2 or 3; " + std::to_string(indexa) + " and " +
                      std::to_string(indexp) + " were given.");
    return;
  }
  if (indexa == indexp) {
    signalFailure("twovec_c", "SPICE(UNDEFINEDFRAME)",
                  "The two axis indices are both " + std::to_string(indexa) + ", which defines no frame.");
    return;
  }
  double across[3];
  // This product serves only to detect parallel or zero vectors, for which ucrss_c gives the zero
  // vector.
  ucrss_c(axdef, plndef, across);
  if (vzerog_c(across, 3)) {
    signalFailure("twovec_c", "SPICE(DEPENDENTVECTORS)",
                  "The vectors that define the frame are parallel or zero.");
    return;
  }
  // The three indices from 0 add up to 3, which yields the remaining axis: a = 0 and p = 2 leave t
  // = 1.
  int a = indexa - 1, p = indexp - 1, t = 3 - a - p;
  double axes[3][3];
  vhat_c(axdef, axes[a]);
  // The order of the factors follows the cyclic order, so the frame is right-handed either way.
  // The second product drops the part of plndef along axdef: with axdef (2,0,0) as axis 1 and
  // plndef (1,3,0) as axis 2, axis 2 becomes (0,1,0).
  if (p == nextAxis(a)) {
    ucrss_c(axes[a], plndef, axes[t]);
    ucrss_c(axes[t], axes[a], axes[p]);
  }
  else {
    ucrss_c(plndef, axes[a], axes[t]);
    ucrss_c(axes[a], axes[t], axes[p]);
  }
  std::memcpy(mout, axes, sizeof(axes));
}

SpiceBoolean isrot_c(ConstSpiceDouble m[3][3], SpiceDouble ntol, SpiceDouble dtol) {
  if (mustReturn()) {
    return SPICEFALSE;
  }
  // False also comes back for a negative tolerance, so a caller must look at the error state to
  // tell the cases apart.
  if (ntol < 0.0 || dtol < 0.0) {
    signalFailure("isrot_c", "SPICE(VALUEOUTOFRANGE)", "The tolerances of the rotation test must not be negative.");
    return SPICEFALSE;
  }
  return isRotation(m, ntol, dtol) ? SPICETRUE : SPICEFALSE;
}

// av is the angular velocity of the second frame relative to the first,
// in the first frame's axes: d(rot)/dt = -rot [av]x.
void rav2xf_c(ConstSpiceDouble rot[3][3], ConstSpiceDouble av[3], SpiceDouble xform[6][6]) {
  // omega times a vector is the cross product of av with it.
  Matrix omega = {{0.0, -av[2], av[1]}, {av[2], 0.0, -av[0]}, {-av[1], av[0], 0.0}};
  Matrix derivative;
  mxm_c(rot, omega, derivative);
  double result[6][6] = {};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result[i][j] = rot[i][j];
      result[i + 3][j + 3] = rot[i][j];
      // The lower left block is the time derivative of rot; the upper right block stays zero.
      result[i + 3][j] = -derivative[i][j];
    }
  }
  std::memcpy(xform, result, sizeof(result));
}

void xf2rav_c(ConstSpiceDouble xform[6][6], SpiceDouble rot[3][3], SpiceDouble av[3]) {
  Matrix r, derivative, omega;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[i][j] = xform[i][j];
      derivative[i][j] = xform[i + 3][j];
    }
  }
  // The transpose of the rotation times its derivative is -[av]x. Element (2, 1) of [av]x is
  // av[0], so each component is read from one element with its sign changed.
  mtxm_c(r, derivative, omega);
  double result[3] = {-omega[2][1], -omega[0][2], -omega[1][0]};
  std::memcpy(rot, r, sizeof(Matrix));
  std::memcpy(av, result, sizeof(result));
}

// Takes its arguments by pointer and fills a column-major matrix, as Fortran-style callers expect;
// the axis counts from 1.
int drotat_(SpiceDouble *angle, SpiceInt *iaxis, SpiceDouble *dmout) {
  Matrix3::frameRotationDerivative(*angle, *iaxis).toColumnMajor(dmout);
  return 0;
}

int invstm_(SpiceDouble *mat, SpiceDouble *invmat) {
  double result[36] = {};
  // Columns are stored one after another: element (3, 0) is at 3 and element (0, 3) at 18.
  auto at = [](int row, int col) { return row + 6 * col; };
  // No general inversion is needed. With blocks R, 0, D, R, where D is the derivative of R,
  // differentiating R R^T = 1 shows that the inverse has blocks R^T, 0, D^T, R^T. This holds only
  // for a true state transformation.
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      result[at(i, j)] = mat[at(j, i)];
      result[at(i + 3, j + 3)] = mat[at(j + 3, i + 3)];
      result[at(i + 3, j)] = mat[at(j + 3, i)];
    }
  }
  // The result is built apart, so invmat may be the same array as mat.
  std::memcpy(invmat, result, sizeof(result));
  return 0;
}

}
