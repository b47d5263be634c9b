/*
 * Copies text to a stream in runs: bytes that can stand are only stepped over, then written
 * together when one must be replaced or the text ends.
 */
#include "trail/report/html_text.h"

#include "common/text.h"

#include <cstdint>

namespace trail {

namespace {

constexpr char replacement[] = "\xEF\xBF\xBD";   // U+FFFD

}  // namespace

void writeHtmlText(std::ostream& out, std::string_view text)
{
    size_t plain = 0;   // start of the bytes not yet written
    size_t at = 0;
    // Call with `at` on the byte to replace: for "a<b" it writes "a", then the reference, and
    // leaves "b" for the last write.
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
        // Unsigned, as a signed char from 0x80 on would pass for a control character.
        const auto byte = static_cast<uint8_t>(c);
        if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F) {
            put(replacement, 1);
            continue;
        }
        const size_t length = host_support::utf8SequenceLength(text.substr(at));
        // Skipping one byte keeps the loop moving and lets valid text after it survive.
        if (length == 0) {
            put(replacement, 1);
            continue;
        }
        at += length;
    }
    out.write(text.data() + plain, static_cast<std::streamsize>(at - plain));
}

}  // namespace trail
