// The process-wide store of finished cube memory: exact sizes, its budget,
// and arrays still shared elsewhere never handed out again.
#include <cstdlib>

#include <gtest/gtest.h>

#include "SpareMemory.h"

using namespace Tavi;

namespace {
  const int mebibyte = 1024 * 1024;

  class SpareMemoryTest : public ::testing::Test {
    protected:
      void SetUp() override {
        SpareMemory::releaseAll();
      }
      void TearDown() override {
        SpareMemory::releaseAll();
      }
  };
}

TEST_F(SpareMemoryTest, ArraysComeBackOnlyAtTheirOwnSize) {
  QByteArray bytes(4 * mebibyte, 'x');
  const char *data = bytes.constData();
  SpareMemory::keepBytes(std::move(bytes));
  EXPECT_EQ(SpareMemory::keptBytes(), 4 * mebibyte);

  EXPECT_TRUE(SpareMemory::takeBytes(2 * mebibyte).isNull());
  const QByteArray again = SpareMemory::takeBytes(4 * mebibyte);
  EXPECT_EQ(again.constData(), data);
  EXPECT_EQ(SpareMemory::keptBytes(), 0);
  EXPECT_TRUE(SpareMemory::takeBytes(4 * mebibyte).isNull());
}

TEST_F(SpareMemoryTest, SharedArraysAreNotKept) {
  QByteArray bytes(4 * mebibyte, 'x');
  const QByteArray stillInUse = bytes;
  SpareMemory::keepBytes(bytes);
  EXPECT_EQ(SpareMemory::keptBytes(), 0);
}

TEST_F(SpareMemoryTest, NothingIsKeptBeyondTheBudget) {
  const int blocks = int(SpareMemory::budgetBytes / (8 * mebibyte));
  for (int i = 0; i < blocks + 2; i++) {
    SpareMemory::keepBytes(QByteArray(8 * mebibyte, 'x'));
  }
  EXPECT_EQ(SpareMemory::keptBytes(), SpareMemory::budgetBytes);

  // A slab that does not fit is freed at once (the leak check would see it otherwise).
  char *slab = static_cast<char *>(std::aligned_alloc(64, 4 * mebibyte));
  SpareMemory::keepSlab(slab, 4 * mebibyte);
  EXPECT_EQ(SpareMemory::keptBytes(), SpareMemory::budgetBytes);
  EXPECT_EQ(SpareMemory::takeSlab(4 * mebibyte), nullptr);

  SpareMemory::releaseAll();
  slab = static_cast<char *>(std::aligned_alloc(64, 4 * mebibyte));
  SpareMemory::keepSlab(slab, 4 * mebibyte);
  EXPECT_EQ(SpareMemory::takeSlab(4 * mebibyte), slab);
  std::free(slab);
}
