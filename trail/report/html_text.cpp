#include "trail/report/html_text.h"

#include <cstdint>

namespace trail {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";   // U+FFFD

// The length of the valid UTF-8 sequence at text[0], 0 when it is none
// (overlong forms, surrogates and code points beyond U+10FFFF included).
size_t sequenceLength(std::string_view text)
{
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    size_t length;
    uint32_t codePoint;
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < least[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

void writeHtmlText(std::ostream& out, std::string_view text)
{
    size_t plain = 0;   // start of the bytes not yet written
    size_t at = 0;
    const auto put = [&](const char* instead, size_t skip) {
        out.write(text.data() + plain, static_cast<std::streamsize>(at - plain));
        out << instead;
        at += skip;
        plain = at;
    };
    while (at < text.size()) {
        const char c = text[at];
        switch (c) {
        case '&': put("&amp;", 1); continue;
        case '<': put("&lt;", 1); continue;
        case '>': put("&gt;", 1); continue;
        case '"': put("&quot;", 1); continue;
        case '\'': put("&#39;", 1); continue;
        default: break;
        }
        const auto byte = static_cast<uint8_t>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            put(replacement, 1);
            continue;
        }
        const size_t length = sequenceLength(text.substr(at));
        if (length == 0) {
            put(replacement, 1);
            continue;
        }
        at += length;
    }
    out.write(text.data() + plain, static_cast<std::streamsize>(at - plain));
}

}  // namespace trail
