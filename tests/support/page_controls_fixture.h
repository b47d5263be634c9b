// For the test programs that link the page's code in directly: the page's
// two controls made in a window of the test's, and the stand-in host's
// table set as the plug-in's own.
#pragma once

#include "page/contact_tree.h"
#include "page/page_state.h"
#include "plugin/plugin_state.h"
#include "tests/support/page_support.h"
#include "tests/support/test_support.h"

namespace page_support {

class PageControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        standin::resetHost();
        hostFunctions = standin::hostTable();
        contactTree = createContactTreeControl(window.hwnd());
        historyList = createHistoryListControl(window.hwnd());
        ASSERT_NE(contactTree, nullptr);
        ASSERT_NE(historyList, nullptr);
    }
    void TearDown() override
    {
        DestroyWindow(contactTree);
        DestroyWindow(historyList);
        contactTree = nullptr;
        historyList = nullptr;
        clearContactEntries();
        hostFunctions = nullptr;
        standin::resetHost();
    }

    // Gives the host a fresh profile whose archive has the table.
    void useFreshProfile(const std::wstring& name)
    {
        profile = testing_support::makeTempFolder(name);
        testing_support::createArchive(profile);
        database = testing_support::archivePath(profile);
        standin::setProfileDirectory(profile);
    }

    RecordingWindow window;
    std::wstring profile;       // set by useFreshProfile
    std::wstring database;
};

}  // namespace page_support
