// The plug-in brought into and out of the host's process again and again:
// whatever one cycle takes from the process, it gives back.
#include "tests/support/reliability_support.h"
#include "tests/support/test_support.h"

#include <cstdio>

using namespace testing_support;
using namespace std::chrono_literals;
using reliability::ProcessCounters;
using reliability::Watchdog;

namespace {

constexpr int cycleCount = 200;
constexpr int warmUpCycles = 20;
// What the process may still grow by after the warm-up: heap pages that
// the allocator keeps, never a cycle's worth of leaks times 180.
constexpr size_t privateBytesAllowance = 256 * 1024;

void printCounters(const char* when, const ProcessCounters& counters)
{
    std::printf("%-22s GDI objects %4lu, USER objects %4lu, private bytes %9zu\n", when,
                counters.gdiObjects, counters.userObjects, counters.privateBytes);
}

TEST(Lifecycle, TwoHundredCyclesInOneProcessStopGrowingAfterTheFirst)
{
    Watchdog watchdog(200s, "load and unload cycles");
    standin::resetHost();
    const std::wstring profile = makeTempFolder(L"lifecycle");
    createArchive(profile);
    standin::setProfileDirectory(profile);

    ProcessCounters afterWarmUp;
    ProcessCounters halfway;
    for (int cycle = 0; cycle < cycleCount; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        standin::PluginModule plugin;
        ASSERT_EQ(standin::loadPluginModule(pluginPath(), plugin), standin::LoadResult::loaded);
        plugin.pluginLoad(0, standin::hostTable());

        standin::StatusChangeEvent ev;
        standin::makeStatusChange(ev, L"ala", L"GG", 1, cycle % 7 + 1,
                                  L"cykl " + std::to_wstring(cycle), 1700000000 + cycle);
        ASSERT_EQ(standin::raiseStatusChange(ev), 0);

        plugin.pluginUnload(0);
        ASSERT_EQ(standin::hookedHandlerCount(), 0u);
        standin::freePluginModule(plugin);
        standin::clearRecords();

        if (cycle + 1 == warmUpCycles)
            afterWarmUp = reliability::processCounters();
        if (cycle + 1 == (cycleCount + warmUpCycles) / 2)
            halfway = reliability::processCounters();
    }
    const ProcessCounters end = reliability::processCounters();
    printCounters("after the warm-up", afterWarmUp);
    printCounters("halfway", halfway);
    printCounters("after the last cycle", end);

    EXPECT_LE(end.gdiObjects, afterWarmUp.gdiObjects);
    EXPECT_LE(end.userObjects, afterWarmUp.userObjects);
    EXPECT_GT(end.privateBytes, 0u) << "the platform reports no private bytes";
    EXPECT_LE(end.privateBytes, afterWarmUp.privateBytes + privateBytesAllowance);
    EXPECT_EQ(readRows(archivePath(profile)).size(), size_t{cycleCount});
    standin::resetHost();
}

}  // namespace
