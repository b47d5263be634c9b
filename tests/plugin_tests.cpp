// The plug-in frame as the messenger sees it: the information record, and
// the load and unload sequences through the host's table.
#include "tests/support/test_support.h"

#include <algorithm>
#include <cstring>

using namespace testing_support;

namespace {

// Fields are read by byte offset rather than through the plug-in's own struct, so the tests pin
// the binary layout itself. The copy through memcpy needs no aligned address, and T must be a
// trivially copyable type.
template <class T>
T readAt(const void* record, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof value);
    return value;
}

// A null pointer comes back as the visible text "<null>". Building a std::wstring from null is
// undefined, and returning an empty string would hide the difference from a pointer to empty text.
std::wstring textAt(const void* record, size_t offset)
{
    const auto* text = readAt<const wchar_t*>(record, offset);
    return text ? std::wstring(text) : std::wstring(L"<null>");
}

// Walks the whole 128-byte record; the last loop ends exactly at the size stored at offset 0. Text
// fields are eight bytes apart, so the layout holds for 64-bit pointers. A failed ASSERT here
// leaves only this helper, and the calling test goes on.
void expectPluginInfo(const void* info)
{
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(readAt<uint32_t>(info, 0), 128u);
    EXPECT_EQ(readAt<uint32_t>(info, 4), 0u);
    EXPECT_EQ(textAt(info, 8), L"presenceTrail");
    EXPECT_EQ(textAt(info, 16), L"Zapisywanie zmian statusu i opisu do archiwum");
    // These four texts must be present, but their wording is left open. Both checks are needed: a
    // null pointer reads as "<null>", which is not empty and would pass the first one alone.
    for (size_t offset : {24, 32, 40, 48}) {
        SCOPED_TRACE(offset);
        EXPECT_FALSE(textAt(info, offset).empty());
        EXPECT_NE(textAt(info, offset), L"<null>");
    }
    // The pointer must be set and lead to empty text; a null one would read as "<null>" and fail.
    EXPECT_EQ(textAt(info, 56), L"");
    // The version is packed as four 16-bit parts with the major number on top: 0x0002, 0, 0 and
    // 0x04b0, which is 1200.
    EXPECT_EQ(readAt<uint64_t>(info, 64), 0x0002'0000'0000'04b0ull);   // 2.0.0.1200
    EXPECT_EQ(readAt<uint64_t>(info, 72), 0x0000'0002'0000'0000ull);   // 0.2.0.0
    EXPECT_EQ(readAt<uint32_t>(info, 80), 5u);
    for (size_t offset = 84; offset < 96; offset += 4)
        EXPECT_EQ(readAt<uint32_t>(info, offset), 0u) << "offset " << offset;
    const std::wstring guid = textAt(info, 96);
    // 32 digits, four dashes and two braces make 38 characters. This has to be fatal, because the
    // checks below index up to 36.
    ASSERT_EQ(guid.size(), 38u) << utf8(guid);
    EXPECT_EQ(guid.front(), L'{');
    EXPECT_EQ(guid.back(), L'}');
    for (size_t i = 1; i < 37; ++i) {
        // With the brace at index 0, groups of 8, 4, 4, 4 and 12 digits put the dashes at 9, 14,
        // 19 and 24. Capital hex digits are refused.
        const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
        const wchar_t c = guid[i];
        EXPECT_TRUE(dash ? c == L'-' : (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))
            << "character " << i << " of " << utf8(guid);
    }
    for (size_t offset = 104; offset < 128; offset += 8)
        EXPECT_EQ(readAt<uint64_t>(info, offset), 0u) << "offset " << offset;
}

// Loads the DLL but leaves pluginLoad and pluginUnload to each test, so a test chooses their
// arguments and how often they run.
class PluginFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::resetHost();
        profile = makeTempFolder(L"frame");
        standin::setProfileDirectory(profile);
        ASSERT_EQ(plugin.load(pluginPath()), standin::LoadResult::loaded);
    }
    void TearDown() override
    {
        plugin.free();
        standin::resetHost();
    }

    standin::LoadedPlugin plugin;
    std::wstring profile;
};

TEST_F(PluginFrame, InformationRecordIsCompleteAndStaysAtOneAddress)
{
    const PluginInfo* before = plugin->queryPlugInfo(0);
    expectPluginInfo(before);
    EXPECT_EQ(plugin->pluginLoad(0, standin::hostTable()), 0);
    EXPECT_EQ(plugin->queryPlugInfo(0x1234), before);
    EXPECT_EQ(plugin->pluginUnload(0), 0);
    EXPECT_EQ(plugin->queryPlugInfo(0), before);
    expectPluginInfo(before);
    // queryPlugInfo asks nothing of the host: only the load's and the
    // unload's calls are recorded.
    const std::vector<std::wstring> services = standin::calledServices();
    EXPECT_EQ(std::count(services.begin(), services.end(), L"hookEvent"), 1);
    EXPECT_EQ(std::count(services.begin(), services.end(), L"unhookEvent"), 1);
}

TEST_F(PluginFrame, LoadHooksTheProtocolEventAndUnloadUnhooksIt)
{
    // Whatever the first argument holds, the load runs the same way.
    EXPECT_EQ(plugin->pluginLoad(0xdeadbeef, standin::hostTable()), 0);
    std::vector<standin::HostCall> calls = standin::hostCalls();
    // The archive page is registered before the event is hooked. The check is fatal because
    // calls[1] below exists only if both calls were made.
    ASSERT_EQ(standin::calledServices(),
              (std::vector<std::wstring>{L"WTW/AddArchPage", L"hookEvent"}));
    EXPECT_EQ(calls[1].texts[0], L"WTW/OnProtocolEvent");
    EXPECT_EQ(calls[1].lParam, 0) << "owner data";
    EXPECT_EQ(standin::hookedHandlerCount(), 1u);

    // Drops the load's calls, so the next comparison sees the unload alone. It undoes the load
    // backwards: first the hook, then the page.
    standin::clearRecords();
    EXPECT_EQ(plugin->pluginUnload(0), 0);
    ASSERT_EQ(standin::calledServices(),
              (std::vector<std::wstring>{L"unhookEvent", L"WTW/RemoveArchPages"}));
    EXPECT_EQ(standin::hookedHandlerCount(), 0u);
}

TEST_F(PluginFrame, FailedHookIsNeverUnhooked)
{
    // The host refuses the hook, yet the load still returns 0. The unload must then leave out
    // unhookEvent while still removing the page.
    standin::setHookEventSucceeds(false);
    EXPECT_EQ(plugin->pluginLoad(0, standin::hostTable()), 0);
    EXPECT_EQ(standin::calledServices(),
              (std::vector<std::wstring>{L"WTW/AddArchPage", L"hookEvent"}));
    standin::clearRecords();
    EXPECT_EQ(plugin->pluginUnload(0), 0);
    EXPECT_EQ(standin::calledServices(), std::vector<std::wstring>{L"WTW/RemoveArchPages"});
}

TEST_F(PluginFrame, LoadUnloadLoadUnloadUsesEachCyclesOwnHook)
{
    std::vector<intptr_t> handles;
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        // Without this, indexes 1 and 2 below would still point at the first cycle's calls during
        // the second.
        standin::clearRecords();
        plugin->pluginLoad(0, standin::hostTable());
        plugin->pluginUnload(0);
        const std::vector<standin::HostCall> calls = standin::hostCalls();
        ASSERT_EQ(standin::calledServices(),
                  (std::vector<std::wstring>{L"WTW/AddArchPage", L"hookEvent", L"unhookEvent",
                                             L"WTW/RemoveArchPages"}));
        EXPECT_NE(calls[1].result, 0);
        // The handle that hookEvent returned must come back as the first parameter of unhookEvent.
        EXPECT_EQ(static_cast<intptr_t>(calls[2].wParam), calls[1].result);
        EXPECT_EQ(standin::hookedHandlerCount(), 0u);
        handles.push_back(calls[1].result);
    }
    // Distinct handles give the loop its force: a plug-in that kept the first cycle's handle would
    // have failed the comparison in the second.
    EXPECT_NE(handles[0], handles[1]);
}

}  // namespace
