#include <gtest/gtest.h>

#include "TestEnvironment.h"

// Every test binary starts here: the environment is in place before the first
// case, so a case that builds an exception or expands a "$" name reads the
// temporary preferences, never the developer's own.
int main(int argc, char **argv) {
  ::testing::InitGoogleTest(&argc, argv);
  Tavi::Testing::TestEnvironment environment;
  return RUN_ALL_TESTS();
}
