/*
 * Converts text between UTF-8 and UTF-16, checks UTF-8 for well-formedness and writes to the
 * standard streams. The conversions call Windows twice, first for the size and then for the text.
 * The checks rest on utf8SequenceLength, which measures one sequence, and isWellFormedUtf8 and
 * cutAtZero put faster paths for common bytes in front of it.
 */
#include "common/text.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace host_support {

std::string utf8(std::wstring_view text)
{
    // Windows treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // The length is passed explicitly, so zero bytes inside the text are converted too and no
    // terminator is counted.
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

std::wstring wide(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<size_t>(units > 0 ? units : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), units);
    return out;
}

std::wstring wide(const char* text) { return text ? wide(std::string_view(text)) : std::wstring(); }

bool wideFromUtf8(std::string_view text, std::wstring& out)
{
    // Windows returns 0 both for empty input and for an error, so the empty text, which is valid,
    // is handled before the call.
    if (text.empty()) {
        out.clear();
        return true;
    }
    const int size = static_cast<int>(text.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (units <= 0)
        return false;
    // out is first touched here, once the sizing call has proved the whole text valid.
    out.assign(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, out.data(), units);
    return true;
}

int utf8LeadLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

size_t utf8SequenceLength(std::string_view text)
{
    if (text.empty())
        return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const int length = utf8LeadLength(p[0]);
    if (length <= 1)
        return static_cast<size_t>(length);
    if (text.size() < static_cast<size_t>(length))
        return 0;
    // The second byte's range: what keeps out overlong forms, surrogates
    // and code points beyond U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // For example, ED A0 80 would encode the surrogate U+D800; its second byte 0xA0 is above the
    // limit of 0x9F, so it is refused.
    if (p[0] == 0xE0)
        low = 0xA0;
    else if (p[0] == 0xED)
        high = 0x9F;
    else if (p[0] == 0xF0)
        low = 0x90;
    else if (p[0] == 0xF4)
        high = 0x8F;
    if (p[1] < low || p[1] > high)
        return 0;
    // The lead and second byte have settled the range, so the remaining bytes need only the
    // continuation pattern 10xxxxxx.
    for (int i = 2; i < length; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return static_cast<size_t>(length);
}

bool isWellFormedUtf8(std::string_view text)
{
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        // Eight bytes of ASCII at a time.
        uint64_t eight = 0;
        // Every ASCII byte has its top bit clear, so one mask tests all eight. memcpy allows the
        // read at any alignment, and the length test keeps it inside the text.
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & 0x8080808080808080u) == 0)) {
            p += 8;
            continue;
        }
        const size_t length = utf8SequenceLength(std::string_view(p, static_cast<size_t>(end - p)));
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

ZeroCut cutAtZero(std::string_view text)
{
    constexpr uint64_t ones = 0x0101010101010101u;
    constexpr uint64_t highBits = 0x8080808080808080u;
    const auto* const start = reinterpret_cast<const unsigned char*>(text.data());
    const auto* p = start;
    const auto* const end = p + text.size();
    ZeroCut cut;
    while (p < end) {
        // Eight bytes of ASCII without a zero at a time.
        uint64_t eight = 0;
        // With all top bits clear, subtracting 1 from each byte sets one only if there is a zero:
        // 0x00 becomes 0xFF, while 0x01 to 0x7F become 0x00 to 0x7E without a borrow.
        if (end - p >= 8 && (std::memcpy(&eight, p, 8), (eight & highBits) == 0) &&
            ((eight - ones) & highBits) == 0) {
            p += 8;
            continue;
        }
        const unsigned char byte = *p;
        if (byte == 0)
            break;
        // Once the text is known to be ill-formed, only the zero byte still matters, so the rest
        // is scanned without measuring sequences.
        if (byte < 0x80 || !cut.wellFormed) {
            ++p;
            continue;
        }
        // Two bytes, as every Polish letter takes, without the general
        // measure; a sequence cut by a zero byte fails either way (the
        // zero is no continuation byte).
        if (byte >= 0xC2 && byte <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            p += 2;
            continue;
        }
        const size_t length = utf8SequenceLength(
            std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)));
        if (length == 0) {
            // The scan goes on after a bad byte because length must still reach the first zero.
            cut.wellFormed = false;
            ++p;
        } else {
            p += length;
        }
    }
    // p stands at the zero byte or, when there is none, at the end of the text.
    cut.length = static_cast<size_t>(p - start);
    return cut;
}

namespace {

void writeTo(DWORD which, std::string_view text)
{
    HANDLE handle = GetStdHandle(which);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || text.empty())
        return;
    DWORD mode = 0;
    DWORD written = 0;
    // GetConsoleMode succeeds only for a console, which is how one is told from a pipe or a file;
    // the mode itself is not used.
    if (GetConsoleMode(handle, &mode)) {
        const std::wstring units = wide(text);
        WriteConsoleW(handle, units.data(), static_cast<DWORD>(units.size()), &written, nullptr);
    } else {
        WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }
}

}  // namespace

void writeOut(std::string_view text) { writeTo(STD_OUTPUT_HANDLE, text); }
void writeError(std::string_view text) { writeTo(STD_ERROR_HANDLE, text); }

}  // namespace host_support
