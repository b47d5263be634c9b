// The page window's messages as a sequence, in the manner of Wine's message
// tests: a spy procedure over the page's own records every message of
// interest (WM_NOTIFY, WM_COMMAND, WM_APP's range) that enters the page's
// procedure, in the order they arrive, nested ones included, and whether
// the page handled it or passed it on to the host window's own procedure.
// A test compares that with a table of what it expects, in order.
#pragma once

#include "tests/support/page_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace page_support {

enum class Routing { handled, passedOn };

struct RoutedMessage {
    UINT message = 0;
    UINT notifyCode = 0;    // WM_NOTIFY's code; 0 for other messages
    Routing routing = Routing::handled;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;     // what the page's procedure answered
};

struct ExpectedMessage {
    UINT message;
    UINT notifyCode;        // for WM_NOTIFY; 0 otherwise
    Routing routing;
};

// Subclasses host's window over whatever procedure it has now (the page's,
// once the page is open) for the spy's lifetime. One spy at a time.
class MessageSpy {
public:
    explicit MessageSpy(RecordingWindow& host);
    ~MessageSpy();
    MessageSpy(const MessageSpy&) = delete;
    MessageSpy& operator=(const MessageSpy&) = delete;

    const std::vector<RoutedMessage>& sequence() const { return routed; }
    void clear() { routed.clear(); }

private:
    static LRESULT CALLBACK spyProcedure(HWND, UINT, WPARAM, LPARAM);

    RecordingWindow& host;
    WNDPROC spied = nullptr;
    std::vector<RoutedMessage> routed;
};

// actual equals expected entry by entry (message, code and routing); on a
// difference, both sequences are listed by name with the first difference
// marked.
::testing::AssertionResult sequenceMatches(const std::vector<RoutedMessage>& actual,
                                           const std::vector<ExpectedMessage>& expected);

// The messages of actual whose WM_NOTIFY code is one of codes (other
// messages are kept), for sequences where a real control also sends
// notifications the test is not about.
std::vector<RoutedMessage> onlyCodes(const std::vector<RoutedMessage>& actual,
                                     const std::vector<UINT>& codes);

}  // namespace page_support
