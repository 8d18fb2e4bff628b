#include "Quaternion.h"

#include <cmath>

#include "IException.h"
#include "NaifStatus.h"
#include "NaifToolkit.h"

namespace Tavi {
  Quaternion::Quaternion() : p_quaternion(4, 0.0) {
  }


  Quaternion::Quaternion(const std::vector<double> rotation) : p_quaternion(4, 0.0) {
    Set(rotation);
  }


  Quaternion::Quaternion(const Quaternion &quat) = default;


  Quaternion::~Quaternion() = default;


  /**
   * Nine values are a rotation matrix in row order, converted by the
   * toolkit; four values are the components themselves.
   */
  void Quaternion::Set(std::vector<double> rotation) {
    if (rotation.size() == 9) {
      double matrix[3][3];
      for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
          matrix[i][j] = rotation[3 * i + j];
        }
      }
      double q[4];
      NaifStatus::CheckErrors(true);
      m2q_c(matrix, q);
      NaifStatus::CheckErrors(true);
      p_quaternion.assign(q, q + 4);
    }
    else if (rotation.size() == 4) {
      p_quaternion = rotation;
    }
    else {
      throw IException(IException::ProgrammerError,
                       "Input vector of unexpected size for matrix or quaternion", TAVI_FILEINFO);
    }
  }


  /** The rotation matrix in row order. */
  std::vector<double> Quaternion::ToMatrix() const {
    double matrix[3][3];
    q2m_c(p_quaternion.data(), matrix);
    std::vector<double> result;
    result.reserve(9);
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        result.push_back(matrix[i][j]);
      }
    }
    return result;
  }


  /**
   * Euler angles in radians such that the matrix is [angle3] about axis3
   * times [angle2] about axis2 times [angle1] about axis1 (1 = x, 2 = y,
   * 3 = z). The result is ordered (angle1, angle2, angle3).
   */
  std::vector<double> Quaternion::ToAngles(int axis3, int axis2, int axis1) const {
    std::vector<double> rotation = ToMatrix();
    double matrix[3][3];
    for (int i = 0; i < 3; i++) {
      for (int j = 0; j < 3; j++) {
        matrix[i][j] = rotation[3 * i + j];
      }
    }
    double angle1;
    double angle2;
    double angle3;
    NaifStatus::CheckErrors(true);
    m2eul_c(matrix, axis3, axis2, axis1, &angle3, &angle2, &angle1);
    NaifStatus::CheckErrors(true);
    return {angle1, angle2, angle3};
  }


  Quaternion &Quaternion::operator*=(const Quaternion &quat) {
    double product[4];
    qxq_c(p_quaternion.data(), quat.p_quaternion.data(), product);
    p_quaternion.assign(product, product + 4);
    return *this;
  }


  Quaternion Quaternion::operator*(const Quaternion &quat) const {
    Quaternion product(*this);
    product *= quat;
    return product;
  }


  /**
   * The unit quaternion whose scalar part was multiplied by the scale
   * before renormalising, polished to a non-negative scalar part.
   */
  Quaternion Quaternion::operator*(const double &scalar) const {
    Quaternion result(*this);
    double q0 = result.p_quaternion[0];
    double t = (scalar * scalar - 1.0) * q0 * q0 + 1.0;
    if (!(t > 0.0)) {
      throw IException(IException::ProgrammerError, "Unable to make quaternion a unit quaternion",
                       TAVI_FILEINFO);
    }
    double root = std::sqrt(t);
    result.p_quaternion[0] = q0 * scalar / root;
    for (int i = 1; i < 4; i++) {
      result.p_quaternion[i] /= root;
    }
    Polish(result);
    return result;
  }


  Quaternion &Quaternion::operator=(const Quaternion &quat) {
    p_quaternion = quat.p_quaternion;
    return *this;
  }


  Quaternion Quaternion::Conjugate() const {
    Quaternion conjugate(*this);
    for (int i = 1; i < 4; i++) {
      conjugate.p_quaternion[i] = -conjugate.p_quaternion[i];
    }
    return conjugate;
  }


  /** The vector rotated by this quaternion: q·(0, v)·q*. */
  std::vector<double> Quaternion::Qxv(const std::vector<double> &vin) const {
    if (vin.size() != 3) {
      throw IException(IException::ProgrammerError, "Unexpected vector size -- 3 expected",
                       TAVI_FILEINFO);
    }
    Quaternion pure(std::vector<double>{0.0, vin[0], vin[1], vin[2]});
    Quaternion rotated(*this);
    rotated *= pure;
    rotated *= Conjugate();
    return {rotated.p_quaternion[1], rotated.p_quaternion[2], rotated.p_quaternion[3]};
  }


  /** Negates the given quaternion when its scalar part is negative. */
  void Quaternion::Polish(Quaternion &quat) const {
    if (quat.p_quaternion[0] < 0.0) {
      for (double &component : quat.p_quaternion) {
        component = -component;
      }
    }
  }


  std::vector<double> Quaternion::GetQuaternion() const {
    return p_quaternion;
  }


  double &Quaternion::operator[](int index) {
    return p_quaternion[index];
  }


  double Quaternion::operator[](int index) const {
    return p_quaternion[index];
  }
}
