// The archive page as text, read back from its real controls
// (host/page_controls.h).
#pragma once

#include "host/page_controls.h"

#include <string>

namespace presence_host {

// The page's two controls in the window; throws HostFailure (exitNoPage)
// when the page made either of them under another name or not at all.
host_support::PageControlHandles requirePageControls(HWND pageParent);

// The dump of the page, UTF-8: the page's texts, the columns, the tree and,
// selecting each contact in turn, its rows in the list.
std::string dumpPage(HWND pageParent, const std::wstring& pageName, const std::wstring& pageTitle);

}  // namespace presence_host
