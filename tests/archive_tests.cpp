#include "archive/archive.h"
#include "tests/support/test_support.h"
using namespace testing_support;
TEST(Archive, Smoke) { EXPECT_EQ(logMessageCapacity, 2048u); }
