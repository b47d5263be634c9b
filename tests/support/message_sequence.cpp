/*
 * Records the messages entering a window's procedure together with their routing, and compares
 * such a record with an expected list. MessageSpy installs its own procedure over the current one,
 * and that procedure reaches the spy through a pointer shared by the whole file. Routing is
 * inferred from outside: the message is forwarded, then the RecordingWindow's log is searched for
 * it. The spy therefore has to be created after the procedure it watches is in place, and the
 * window has to outlive it.
 */
#include "tests/support/message_sequence.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace page_support {

namespace {

// A window procedure gets no context argument, so it finds its spy here. The constructor sets the
// pointer and the destructor clears it, without any locking.
MessageSpy* activeSpy = nullptr;

bool ofInterest(UINT message)
{
    // This range has to match what RecordingWindow::windowProc logs. A message recorded here but
    // not logged there would be reported as handled even when it was passed on. Registered window
    // messages begin at 0xc000, just above the range.
    return message == WM_NOTIFY || message == WM_COMMAND ||
           (message >= WM_APP && message <= 0xbfff);
}

std::string messageName(UINT message)
{
    switch (message) {
    case WM_NOTIFY:
        return "WM_NOTIFY";
    case WM_COMMAND:
        return "WM_COMMAND";
    default:
        break;
    }
    char text[32];
    if (message >= WM_APP)
        std::snprintf(text, sizeof text, "WM_APP+%u", message - WM_APP);
    else
        std::snprintf(text, sizeof text, "message 0x%04x", message);
    return text;
}

std::string codeName(UINT code)
{
    struct Name {
        UINT code;
        const char* name;
    };
    // The A and W forms of a notification have different values, so both are listed and a failure
    // shows which one was sent.
    static const Name names[] = {
        {NM_CLICK, "NM_CLICK"},
        {NM_DBLCLK, "NM_DBLCLK"},
        {NM_RCLICK, "NM_RCLICK"},
        {NM_CUSTOMDRAW, "NM_CUSTOMDRAW"},
        {TVN_SELCHANGINGA, "TVN_SELCHANGINGA"},
        {TVN_SELCHANGINGW, "TVN_SELCHANGINGW"},
        {TVN_SELCHANGEDA, "TVN_SELCHANGEDA"},
        {TVN_SELCHANGEDW, "TVN_SELCHANGEDW"},
        {TVN_KEYDOWN, "TVN_KEYDOWN"},
        {LVN_GETINFOTIPA, "LVN_GETINFOTIPA"},
        {LVN_GETINFOTIPW, "LVN_GETINFOTIPW"},
        {LVN_ITEMCHANGING, "LVN_ITEMCHANGING"},
        {LVN_ITEMCHANGED, "LVN_ITEMCHANGED"},
        {LVN_INSERTITEM, "LVN_INSERTITEM"},
        {LVN_DELETEITEM, "LVN_DELETEITEM"},
        {LVN_DELETEALLITEMS, "LVN_DELETEALLITEMS"},
    };
    for (const Name& n : names) {
        if (n.code == code)
            return n.name;
    }
    // Notification codes are small negative numbers held in a UINT; the cast brings the sign back,
    // so NM_SETFOCUS, which the table lacks, reads "code -7".
    return "code " + std::to_string(static_cast<int>(code));
}

std::string describe(UINT message, UINT code, Routing routing)
{
    std::string text = messageName(message);
    if (message == WM_NOTIFY)
        text += " " + codeName(code);
    text += routing == Routing::handled ? ", handled" : ", passed on";
    return text;
}

}  // namespace

MessageSpy::MessageSpy(RecordingWindow& window) : host(window)
{
    // Set before the procedure is exchanged, so that spyProcedure finds its spy from the first
    // message on.
    activeSpy = this;
    spied = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&spyProcedure)));
}

MessageSpy::~MessageSpy()
{
    // The page may have put its predecessor back meanwhile; then the spy is
    // gone already.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(host.hwnd(), GWLP_WNDPROC)) == &spyProcedure)
        SetWindowLongPtrW(host.hwnd(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spied));
    activeSpy = nullptr;
}

LRESULT CALLBACK MessageSpy::spyProcedure(HWND window, UINT message, WPARAM wParam,
                                          LPARAM lParam)
{
    MessageSpy* spy = activeSpy;
    // Reached when something still forwards to this procedure after the spy has ended; the
    // procedure it covered is no longer known here.
    if (!spy)
        return DefWindowProcW(window, message, wParam, lParam);
    if (!ofInterest(message))
        return CallWindowProcW(spy->spied, window, message, wParam, lParam);

    RoutedMessage entry;
    entry.message = message;
    entry.wParam = wParam;
    entry.lParam = lParam;
    if (message == WM_NOTIFY && lParam)
        entry.notifyCode = reinterpret_cast<const NMHDR*>(lParam)->code;
    // Entered first, so that messages sent meanwhile follow it.
    const size_t index = spy->routed.size();
    spy->routed.push_back(entry);
    // Limits the search below to what the host logs during this call. With 3 messages before and 5
    // after, entries 3 and 4 are examined, so an equal message from earlier does not count. The
    // host's log must not be shortened in the meantime.
    const size_t arrivedBefore = spy->host.messages.size();

    const LRESULT result = CallWindowProcW(spy->spied, window, message, wParam, lParam);

    // Passed on when this very message reached the host's own procedure
    // during the call.
    const auto& arrived = spy->host.messages;
    const bool passedOn =
        std::any_of(arrived.begin() + static_cast<std::ptrdiff_t>(arrivedBefore), arrived.end(),
                    [&](const RecordedMessage& m) {
                        return m.message == message && m.wParam == wParam && m.lParam == lParam;
                    });
    spy->routed[index].routing = passedOn ? Routing::passedOn : Routing::handled;
    spy->routed[index].result = result;
    return result;
}

::testing::AssertionResult sequenceMatches(const std::vector<RoutedMessage>& actual,
                                           const std::vector<ExpectedMessage>& expected)
{
    // Ends at the first unequal entry or at the end of the shorter sequence. If two actual entries
    // match the first two of three expected ones, it is 2, and the mark appears in the expected
    // list alone. Parameters and results are not compared.
    size_t differsAt = 0;
    while (differsAt < actual.size() && differsAt < expected.size()) {
        const RoutedMessage& a = actual[differsAt];
        const ExpectedMessage& e = expected[differsAt];
        if (a.message != e.message || a.routing != e.routing ||
            (e.message == WM_NOTIFY && a.notifyCode != e.notifyCode))
            break;
        ++differsAt;
    }
    if (differsAt == actual.size() && differsAt == expected.size())
        return ::testing::AssertionSuccess();

    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "the sequences differ at entry " << differsAt << "\n  expected:";
    for (size_t i = 0; i < expected.size(); ++i)
        failure << "\n    " << (i == differsAt ? "> " : "  ") << i << " "
                << describe(expected[i].message, expected[i].notifyCode, expected[i].routing);
    failure << "\n  actual:";
    for (size_t i = 0; i < actual.size(); ++i)
        failure << "\n    " << (i == differsAt ? "> " : "  ") << i << " "
                << describe(actual[i].message, actual[i].notifyCode, actual[i].routing);
    return failure;
}

std::vector<RoutedMessage> onlyCodes(const std::vector<RoutedMessage>& actual,
                                     const std::vector<UINT>& codes)
{
    std::vector<RoutedMessage> kept;
    for (const RoutedMessage& m : actual) {
        // With an empty codes, every WM_NOTIFY is dropped and the other messages stay, in their
        // order.
        if (m.message != WM_NOTIFY ||
            std::find(codes.begin(), codes.end(), m.notifyCode) != codes.end())
            kept.push_back(m);
    }
    return kept;
}

}  // namespace page_support
