// The test correlation sums its pairs in AVX registers where the processor
// has them and in plain code elsewhere; both must give the same sums, bit
// for bit, over every size of chip and any valid and invalid values.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// The sums are the plug-in's own, not exported: the plug-in's source is
// compiled here to reach both.
#include "TestAutoReg.cpp"

using namespace Tavi;
using namespace Tavi::Testing;

namespace {
  bool sameBits(double a, double b) {
    std::uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
  }
}

TEST(PearsonLanes, TheVectorSumsAreThePlainSums) {
  if (!hasAvx2) GTEST_SKIP() << "this processor takes the plain sums only";
  std::mt19937 random(11);
  std::uniform_real_distribution<double> value(-50.0, 250.0);
  std::uniform_int_distribution<int> kind(0, 9);
  const Ranges ranges{0.0, 200.0, -10.0, 240.0};
  for (int count = 1; count <= 70; count++) {
    for (int trial = 0; trial < 20; trial++) {
      std::vector<double> p(count), q(count);
      for (int i = 0; i < count; i++) {
        p[i] = kind(random) == 0 ? Null : value(random);
        q[i] = kind(random) == 0 ? His : value(random);
      }
      const Sums plain = sumsOf(p.data(), q.data(), count, ranges);
      const Sums vector = sumsOfAvx2(p.data(), q.data(), count, ranges);
      ASSERT_EQ(plain.n, vector.n) << count;
      for (int k = 0; k < 4; k++) {
        ASSERT_TRUE(sameBits(plain.p[k], vector.p[k])) << count << " lane " << k;
        ASSERT_TRUE(sameBits(plain.q[k], vector.q[k])) << count << " lane " << k;
        ASSERT_TRUE(sameBits(plain.pp[k], vector.pp[k])) << count << " lane " << k;
        ASSERT_TRUE(sameBits(plain.qq[k], vector.qq[k])) << count << " lane " << k;
        ASSERT_TRUE(sameBits(plain.pq[k], vector.pq[k])) << count << " lane " << k;
      }
    }
  }
}
