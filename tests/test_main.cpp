// Test entry point. Every test program points the per-user and machine registry stores, the
// documents folder and the library folder at a fresh temporary folder, so tests never touch
// the developer's own configuration.
#include <gtest/gtest.h>

#include "test_env.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  vareru::test::TempEnvironment env;
  return RUN_ALL_TESTS();
}
