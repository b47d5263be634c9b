/*
 * Turns the values of a Change into the texts shown for it and tells whether two rows store the
 * same status code.
 */
#include "trail/core/change.h"

#include "trail/core/dates.h"

#include "common/text.h"
#include "page/column_values.h"

#include <array>

namespace trail {

const std::string& statusText(int32_t statusCode)
{
    // Filled once, on the first call; statusSlot keeps the index within 0 to 15, so even -1 finds
    // a name, that of 15.
    static const auto names = [] {
        std::array<std::string, 16> all;
        for (int32_t code = 0; code < 16; ++code)
            all[static_cast<size_t>(code)] = host_support::utf8(statusName(code));
        return all;
    }();
    return names[static_cast<size_t>(statusSlot(statusCode))];
}

std::string storedCodeText(const Change& change)
{
    return change.codeIsInteger ? std::to_string(change.codeInteger) : change.codeText;
}

bool sameStoredCode(const Change& a, const Change& b)
{
    // The integer 5 and the text "5" differ here, though storedCodeText gives "5" for both.
    if (a.codeIsInteger != b.codeIsInteger)
        return false;
    return a.codeIsInteger ? a.codeInteger == b.codeInteger : a.codeText == b.codeText;
}

std::string pageDateText(const Change& change)
{
    if (!change.time || !change.localOffset)
        return {};
    // "2025-12-15T08:58:00+01:00": its parts in the page's order.
    char local[localTextSize];
    writeLocalText(*change.time, *change.localOffset, local);
    // Cut by position, the example above becomes "08:58:00 15.12.2025".
    const std::string_view iso(local, localTextSize);
    std::string text;
    text.reserve(dateTextLength);
    text.append(iso.substr(11, 8)).append(" ");
    text.append(iso.substr(8, 2)).append(".").append(iso.substr(5, 2)).append(".");
    text.append(iso.substr(0, 4));
    return text;
}

}  // namespace trail
