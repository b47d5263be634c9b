#include "tests/support/test_support.h"
using namespace testing_support;
namespace {
class Recorder : public PluginTest {};
TEST_F(Recorder, Smoke)
{
    EXPECT_EQ(record(L"alice", L"GG", 1, 2, L"zażółć", 100), 0);
    auto rows = readRows(database);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(standin::logMessages(), (std::vector<std::wstring>{L"2 zażółć"}));
}
}
