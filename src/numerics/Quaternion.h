#ifndef Quaternion_h
#define Quaternion_h

#include <vector>

namespace Tavi {
  /**
   * A rotation quaternion in the navigation toolkit's convention, scalar
   * part first: (q0, q1, q2, q3). It converts to and from 3x3 rotation
   * matrices and Euler angles, multiplies and rotates vectors; the
   * navigation rotation code keeps its pointing caches with it.
   */
  class Quaternion {
    public:
      Quaternion();
      explicit Quaternion(const std::vector<double> rotation);
      Quaternion(const Quaternion &quat);
      ~Quaternion();

      void Set(std::vector<double> rotation);
      std::vector<double> ToMatrix() const;
      std::vector<double> ToAngles(int axis3, int axis2, int axis1) const;

      Quaternion &operator*=(const Quaternion &quat);
      Quaternion operator*(const Quaternion &quat) const;
      Quaternion operator*(const double &scalar) const;
      Quaternion &operator=(const Quaternion &quat);

      Quaternion Conjugate() const;
      std::vector<double> Qxv(const std::vector<double> &vin) const;
      void Polish(Quaternion &quat) const;

      std::vector<double> GetQuaternion() const;
      double &operator[](int index);
      double operator[](int index) const;

    private:
      std::vector<double> p_quaternion;
  };
}

#endif
