// The plug-in brought into and out of the host's process again and again,
// with its page opened, a contact shown and the page closed in each cycle
// (by the host, or by the unload when the host left it open): whatever one
// cycle takes from the process, it gives back.
#include "tests/support/page_support.h"
#include "tests/support/reliability_support.h"
#include "tests/support/test_support.h"

#include <cstdio>

using namespace testing_support;
using namespace std::chrono_literals;
using reliability::ProcessCounters;
using testing_support::Watchdog;

namespace {

constexpr int cycleCount = 200;
constexpr int warmUpCycles = 20;
// What the process may still grow by after the warm-up: heap pages that
// the allocator keeps, never a cycle's worth of leaks times 180.
constexpr size_t privateBytesAllowance = 256 * 1024;

// Platform difference: Wine's GetGuiResources answers 0 for every process,
// so the GDI and USER object counts are compared only where they are
// counted, on Windows. Private bytes are counted on both.
bool guiObjectsAreCounted() { return !host_support::runningUnderWine(); }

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
    // A second contact, found by the host under its display name.
    const page_support::TableRow other = page_support::tableRow(L"5001", L"GG", "1", "1", L"", "0");
    for (int i = 0; i < 3; ++i)
        page_support::insertArchiveRows(archivePath(profile), {other});
    standin::setContacts({{L"5001", L"GG", 1, std::wstring(L"Zenon")}});
    page_support::RecordingWindow window;

    ProcessCounters afterWarmUp;
    ProcessCounters halfway;
    for (int cycle = 0; cycle < cycleCount; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle));
        standin::LoadedPlugin plugin;
        ASSERT_EQ(plugin.load(pluginPath()), standin::LoadResult::loaded);
        plugin.start();

        standin::StatusChangeEvent ev;
        standin::makeStatusChange(ev, L"ala", L"GG", 1, cycle % 7 + 1,
                                  L"cykl " + std::to_wstring(cycle), 1700000000 + cycle);
        ASSERT_EQ(standin::raiseStatusChange(ev), 0);

        const ArchPageCallback page = standin::archPageCallback();
        ASSERT_NE(page, nullptr);
        standin::sendPageAction(page, window.hwnd(), archPageActions::create);
        HWND tree = FindWindowExW(window.hwnd(), nullptr, WC_TREEVIEWW, L"ArchDescCntsTree");
        HWND list = FindWindowExW(window.hwnd(), nullptr, WC_LISTVIEWW, L"ArchDescList");
        const std::vector<page_support::TreeItem> items = page_support::treeItems(tree);
        ASSERT_EQ(items.size(), 2u);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[0].handle));
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), items[0].text == L"ala" ? cycle + 1 : 3);
        // The page ends by either destroy action, or every third cycle with
        // the unload itself, as a host that skips the destroy would have it.
        const int ending = cycle % 3;
        if (ending != 2)
            standin::sendPageAction(page, window.hwnd(),
                                    ending ? archPageActions::destroy : archPageActions::close);

        plugin.stop();
        ASSERT_EQ(standin::hookedHandlerCount(), 0u);
        EXPECT_EQ(GetWindow(window.hwnd(), GW_CHILD), nullptr) << "a control outlived its page";
        EXPECT_EQ(page_support::RecordingWindow::ownProcedure(), window.procedure());
        plugin.free();
        standin::clearRecords();
        window.messages.clear();   // what the host's window passed on
        window.messages.shrink_to_fit();

        if (cycle + 1 == warmUpCycles)
            afterWarmUp = reliability::processCounters();
        if (cycle + 1 == (cycleCount + warmUpCycles) / 2)
            halfway = reliability::processCounters();
    }
    const ProcessCounters end = reliability::processCounters();
    printCounters("after the warm-up", afterWarmUp);
    printCounters("halfway", halfway);
    printCounters("after the last cycle", end);

    if (guiObjectsAreCounted()) {
        // The test's own window is one USER object at least.
        EXPECT_GT(afterWarmUp.userObjects, 0u) << "the platform counts no USER objects";
        EXPECT_LE(end.gdiObjects, afterWarmUp.gdiObjects);
        EXPECT_LE(end.userObjects, afterWarmUp.userObjects);
    } else {
        std::printf("GDI and USER objects: not counted under Wine, compared on Windows only\n");
        ::testing::Test::RecordProperty("gui_objects", "not counted under Wine");
    }
    EXPECT_GT(end.privateBytes, 0u) << "the platform reports no private bytes";
    EXPECT_LE(end.privateBytes, afterWarmUp.privateBytes + privateBytesAllowance);
    EXPECT_EQ(readRows(archivePath(profile)).size(), size_t{cycleCount} + 3);
    standin::resetHost();
}

}  // namespace
