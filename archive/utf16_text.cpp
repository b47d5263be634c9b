#include "archive/utf16_text.h"

namespace {

bool isHigh(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

void appendCodePoint(std::string& out, unsigned code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

void utf8FromUtf16(const wchar_t* text, std::string& out)
{
    out.clear();
    if (!text)
        return;
    for (const wchar_t* at = text; *at; ++at) {
        const auto unit = static_cast<unsigned>(*at);
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (isHigh(unit) && isLow(static_cast<unsigned>(at[1]))) {
            appendCodePoint(out, 0x10000 + ((unit - 0xD800) << 10) +
                                     (static_cast<unsigned>(at[1]) - 0xDC00));
            ++at;
        } else if (isHigh(unit) || isLow(unit)) {
            appendCodePoint(out, 0xFFFD);
        } else {
            appendCodePoint(out, unit);
        }
    }
}
