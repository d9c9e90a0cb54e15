#include <gtest/gtest.h>
#include "core/variant_convert.h"
using namespace vareru;
TEST(Smoke, Builds) { EXPECT_EQ(toLong(Variant(2.5)), 2); }
