// Built into each page test program: it runs with the common controls it
// was built for (PT_COMMON_CONTROLS_MAJOR), and controls made in it are
// that version's.
#include "tests/support/common_controls.h"
#include "tests/support/page_support.h"
#include "tests/support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>

namespace {

std::wstring lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

constexpr DWORD builtFor = PT_COMMON_CONTROLS_MAJOR;

TEST(CommonControls, ProgramRunsWithTheVersionItWasBuiltFor)
{
    const page_support::CommonControlsModule loaded = page_support::loadedCommonControls();
    const page_support::CommonControlsAssembly assembly = page_support::commonControlsAssembly();
    SCOPED_TRACE(testing::Message() << "comctl32 " << loaded.majorVersion << "."
                                    << loaded.minorVersion << " from "
                                    << testing::PrintToString(loaded.path));
    ASSERT_FALSE(loaded.path.empty());
    std::printf("comctl32 %lu.%lu from %s; side-by-side assembly: %s\n", loaded.majorVersion,
                loaded.minorVersion, testing_support::utf8(loaded.path).c_str(),
                assembly.identity.empty() ? "none" : testing_support::utf8(assembly.identity).c_str());

    // Version 6 is the side-by-side assembly's module; version 5 the
    // system folder's, with no assembly in between.
    EXPECT_EQ(assembly.majorVersion, builtFor == 6 ? 6u : 0u)
        << testing::PrintToString(assembly.identity);
    if (builtFor == 6) {
        EXPECT_EQ(assembly.identity.rfind(L"Microsoft.Windows.Common-Controls,", 0), 0u);
        ASSERT_FALSE(assembly.directory.empty());
        EXPECT_NE(lower(loaded.path).find(lower(assembly.directory)), std::wstring::npos)
            << "loaded from the assembly's folder";
    } else {
        EXPECT_EQ(lower(loaded.path).find(L"\\winsxs\\"), std::wstring::npos);
    }

    // Platform difference: Wine 8 ships one build of comctl32 for both
    // places, and it reports 5.81 from the side-by-side assembly as well.
    // Windows' version 6 reports 6.
    if (host_support::runningUnderWine())
        EXPECT_EQ(loaded.majorVersion, 5u) << "Wine's one comctl32";
    else
        EXPECT_EQ(loaded.majorVersion, builtFor);

    page_support::RecordingWindow window;
    const HWND controls[] = {page_support::createContactTreeControl(window.hwnd()),
                             page_support::createHistoryListControl(window.hwnd())};
    for (HWND control : controls) {
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(lower(page_support::commonControlsOf(control).path), lower(loaded.path));
        DestroyWindow(control);
    }
}

}  // namespace
