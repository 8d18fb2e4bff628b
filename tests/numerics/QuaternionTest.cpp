/*
 * Checks Quaternion against rotation matrices, Euler angles and direct vector rotation, which must
 * agree for the same rotation. The scalar part is the first of the four components. The failure
 * tests cover inputs of the wrong size and errors raised by the toolkit, after which the object
 * has to remain usable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "IException.h"
#include "ErrorExpectations.h"
#include "Quaternion.h"

using namespace Tavi;
using Tavi::Testing::expectFailure;

namespace {
  void expectNear(const std::vector<double> &actual, const std::vector<double> &expected) {
    // Stops here on a size mismatch, so the loop cannot read past the end of the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); i++) {
      EXPECT_NEAR(actual[i], expected[i], 1e-14) << i;
    }
  }

  /** The toolkit's frame rotation about the z axis, in row order. */
  std::vector<double> aboutZ(double angle) {
    double c = std::cos(angle);
    double s = std::sin(angle);
    return {c, s, 0, -s, c, 0, 0, 0, 1};
  }
}


TEST(Quaternion, IdentityLeavesVectorsAlone) {
  Quaternion identity(std::vector<double>{1, 0, 0, 0});
  expectNear(identity.ToMatrix(), {1, 0, 0, 0, 1, 0, 0, 0, 1});
  expectNear(identity.Qxv({1, 2, 3}), {1, 2, 3});
  // The default quaternion is all zeros, not the identity rotation.
  expectNear(Quaternion().GetQuaternion(), {0, 0, 0, 0});
}


TEST(Quaternion, MatrixRoundTripAndEulerAngles) {
  std::vector<double> rotation = aboutZ(0.5);
  Quaternion q(rotation);
  expectNear(q.ToMatrix(), rotation);
  // A quaternion holds the cosine of half the angle, here 0.5 / 2 = 0.25.
  EXPECT_NEAR(q[0], std::cos(0.25), 1e-14);
  expectNear(q.ToAngles(3, 2, 1), {0, 0, 0.5});

  // A unit quaternion times its conjugate is the identity.
  expectNear((q * q.Conjugate()).GetQuaternion(), {1, 0, 0, 0});
  // Multiplying quaternions chains their rotations, so the angles about the same axis add up to
  // 1.0.
  Quaternion twice = q * q;
  expectNear(twice.ToMatrix(), aboutZ(1.0));

  // Rotating a vector agrees with the rotation matrix of the same quaternion.
  std::vector<double> v = {1, 2, 3};
  std::vector<double> m = q.ToMatrix();
  // The matrix is stored row by row, so each component is one row times the vector.
  std::vector<double> byMatrix = {m[0] * 1 + m[1] * 2 + m[2] * 3, m[3] * 1 + m[4] * 2 + m[5] * 3,
                                  m[6] * 1 + m[7] * 2 + m[8] * 3};
  expectNear(q.Qxv(v), byMatrix);
}


TEST(Quaternion, PolishAndScale) {
  Quaternion q;
  Quaternion negative(std::vector<double>{-0.5, 0.5, 0.5, 0.5});
  // Polish() changes its argument, not q. A negative first component flips all four signs, which
  // leaves the rotation the same, since a quaternion and its negative describe one rotation.
  q.Polish(negative);
  expectNear(negative.GetQuaternion(), {0.5, -0.5, -0.5, -0.5});
  Quaternion positive(std::vector<double>{0.5, 0.5, 0.5, 0.5});
  q.Polish(positive);
  expectNear(positive.GetQuaternion(), {0.5, 0.5, 0.5, 0.5});

  Quaternion unit(std::vector<double>{-0.5, 0.5, 0.5, 0.5});
  // Scaling brings the result to the same sign form, even for a factor of 1.
  expectNear((unit * 1.0).GetQuaternion(), {0.5, -0.5, -0.5, -0.5});
  // Zeros stay zeros without an error, whereas scaling the identity to zero below is refused, as
  // it cannot be made a unit quaternion.
  expectNear((Quaternion() * 3.0).GetQuaternion(), {0, 0, 0, 0});

  Quaternion identity(std::vector<double>{1, 0, 0, 0});
  expectFailure([&] { identity * 0.0; }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unable to make quaternion a unit quaternion.");
}


TEST(Quaternion, RefusesWrongSizes) {
  expectFailure([] { Quaternion q(std::vector<double>{1, 2, 3}); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Input vector of unexpected size for matrix or quaternion.");
  Quaternion q(std::vector<double>{1, 0, 0, 0});
  expectFailure([&] { q.Qxv({1, 2}); }, IException::ProgrammerError,
                "**PROGRAMMER ERROR** Unexpected vector size -- 3 expected.");
}


TEST(Quaternion, ToolkitFailuresBecomeExceptions) {
  Quaternion q(std::vector<double>{1, 0, 0, 0});
  // Nine values are taken as a matrix, and the diagonal 1, 2, 1 stretches the y axis, so it is no
  // rotation. The failed call must leave the old quaternion in place.
  EXPECT_THROW(q.Set({1, 0, 0, 0, 2, 0, 0, 0, 1}), IException);
  expectNear(q.GetQuaternion(), {1, 0, 0, 0});
  // The middle axis repeats its neighbor, and such a sequence cannot describe every rotation, so
  // the toolkit rejects it.
  EXPECT_THROW(q.ToAngles(3, 3, 1), IException);
  // The toolkit's error state was cleared: the next call succeeds.
  expectNear(q.ToAngles(3, 1, 3), {0, 0, 0});
}
