// The host's archive window: a real top-level window with the list of the
// archive's pages on the left and the page area on the right. The page
// registered through "WTW/AddArchPage" is created in that area by its
// callback (create), follows the window's size (resize, on WM_SIZE) and is
// taken down when the window closes (close) or another page is chosen
// (destroy).
#pragma once

#include "plugin/host_api.h"

#include <string>
#include <vector>

namespace presence_host {

struct ArchivePage {
    std::wstring id;
    std::wstring name;
    ArchPageCallback callback = nullptr;
};

class ArchiveWindow {
public:
    explicit ArchiveWindow(std::vector<ArchivePage> pages);
    ~ArchiveWindow();
    ArchiveWindow(const ArchiveWindow&) = delete;
    ArchiveWindow& operator=(const ArchiveWindow&) = delete;

    // Creates the window with a client area of the given size and opens the
    // first page in it. The window is shown only when visible is true.
    bool open(int clientWidth, int clientHeight, bool visible);
    // Closes the page and destroys the window; nothing when not open.
    void close();
    // Runs the window's messages until it is closed; returns at once when
    // it is not open.
    void runUntilClosed();

    HWND window() const { return window_; }
    bool pageOpen() const { return openPage_ >= 0; }
    // The texts the page wrote into its event, read after each call.
    const std::wstring& pageName() const { return pageName_; }
    const std::wstring& pageTitle() const { return pageTitle_; }

    // The page's area in the window's client coordinates.
    RECT pageArea() const;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void layout();
    void openPage(int index);
    void closePage(int32_t action);
    void sendPageEvent(int32_t action);

    std::vector<ArchivePage> pages_;
    HWND window_ = nullptr;
    HWND pageList_ = nullptr;
    HWND titleLabel_ = nullptr;
    HFONT font_ = nullptr;
    HFONT titleFont_ = nullptr;
    int openPage_ = -1;
    std::wstring pageName_;
    std::wstring pageTitle_;
};

// Handles every waiting message of the thread, then returns.
void pumpMessages();

}  // namespace presence_host
