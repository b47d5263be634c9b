/*
 * Converts zero-terminated UTF-16 to UTF-8 in two passes: the first adds up the bytes, the second
 * writes them into a string already resized to that sum. Both step through the text by the same
 * rule, so a change to how one reads a unit has to be made in the other, or the writes no longer
 * match the length.
 */
#include "archive/utf16_text.h"

namespace {

bool isHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at `at` (U+FFFD for a lone surrogate), and the units it
// takes.
unsigned codePointAt(const wchar_t* at, int& units)
{
    const auto unit = static_cast<unsigned>(at[0]);
    units = 1;
    // Reading at[1] is in bounds even for the last unit: the terminating zero stands there, and it
    // is no low half. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (isHigh(unit) && isLow(static_cast<unsigned>(at[1]))) {
        units = 2;
        return 0x10000 + ((unit - 0xD800) << 10) + (static_cast<unsigned>(at[1]) - 0xDC00);
    }
    return isHigh(unit) || isLow(unit) ? 0xFFFD : unit;
}

size_t utf8Length(unsigned code)
{
    return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
}

// The branches split at the limits utf8Length counts by. U+20AC falls in the third and becomes E2
// 82 AC.
char* appendCodePoint(char* to, unsigned code)
{
    if (code < 0x80) {
        *to++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *to++ = static_cast<char>(0xC0 | (code >> 6));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *to++ = static_cast<char>(0xE0 | (code >> 12));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *to++ = static_cast<char>(0xF0 | (code >> 18));
        *to++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *to++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *to++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return to;
}

}  // namespace

void utf8FromUtf16(const wchar_t* text, std::string& out)
{
    out.clear();
    if (!text)
        return;
    // The length first, then the bytes written in place: appended one by
    // one, each would store the string's length and its zero again.
    size_t length = 0;
    int units = 1;
    for (const wchar_t* at = text; *at; at += units) {
        if (static_cast<unsigned>(*at) < 0x80) {
            units = 1;
            ++length;
        } else {
            length += utf8Length(codePointAt(at, units));
        }
    }
    out.resize(length);
    char* to = out.data();
    for (const wchar_t* at = text; *at; at += units) {
        const auto unit = static_cast<unsigned>(*at);
        if (unit < 0x80) {
            units = 1;
            *to++ = static_cast<char>(unit);
        } else {
            to = appendCodePoint(to, codePointAt(at, units));
        }
    }
}
