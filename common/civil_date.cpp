/*
 * Parses ISO 8601 dates and times strictly from left to right. The helpers share a position, at,
 * which moves only past what they accept, so the parser can try alternatives at the same place.
 * The result is gathered in a local value and copied to out only when the whole text has been
 * consumed, so a failure leaves out untouched.
 */
#include "common/civil_date.h"

namespace host_support {

namespace {

// Reads exactly `count` digits at text[at...]; false when they are not there.
bool readDigits(std::string_view text, size_t& at, size_t count, int& value)
{
    // The length is checked first, so the loop never reads past the end. On a non-digit, at stays
    // put although value may have changed.
    if (text.size() < at + count)
        return false;
    value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool expect(std::string_view text, size_t& at, char c)
{
    if (at < text.size() && text[at] == c) {
        ++at;
        return true;
    }
    return false;
}

}  // namespace

bool parseIsoDateTime(std::string_view text, int maxOffsetHours, IsoDateTime& out)
{
    IsoDateTime parsed;
    size_t at = 0;
    if (!readDigits(text, at, 4, parsed.year) || !expect(text, at, '-') ||
        !readDigits(text, at, 2, parsed.month) || !expect(text, at, '-') ||
        !readDigits(text, at, 2, parsed.day))
        return false;
    // The month is tested before daysInMonth is called, because that function indexes its table
    // with month - 1.
    if (parsed.month < 1 || parsed.month > 12 || parsed.day < 1 ||
        parsed.day > daysInMonth(parsed.year, parsed.month))
        return false;
    if (at < text.size()) {
        parsed.hasTime = true;
        parsed.separator = text[at];
        if (!expect(text, at, 'T') && !expect(text, at, ' '))
            return false;
        if (!readDigits(text, at, 2, parsed.hour) || !expect(text, at, ':') ||
            !readDigits(text, at, 2, parsed.minute))
            return false;
        if (expect(text, at, ':')) {
            if (!readDigits(text, at, 2, parsed.second))
                return false;
            parsed.hasSeconds = true;
        }
        if (parsed.hour > 23 || parsed.minute > 59 || parsed.second > 59)
            return false;
    }
    if (parsed.hasTime && at < text.size()) {
        parsed.hasOffset = true;
        if (!expect(text, at, 'Z')) {
            // The sign is read before expect moves past it.
            const bool east = text[at] == '+';
            if (!expect(text, at, '+') && !expect(text, at, '-'))
                return false;
            int hours = 0, minutes = 0;
            if (!readDigits(text, at, 2, hours) || !expect(text, at, ':') ||
                !readDigits(text, at, 2, minutes) || hours > maxOffsetHours || minutes > 59)
                return false;
            // "-05:30" gives (18000 + 1800) * -1 = -19800, and utcSeconds subtracts that, moving
            // the moment 19800 seconds later.
            parsed.offsetSeconds = (hours * 3600 + minutes * 60) * (east ? 1 : -1);
        }
    }
    if (at != text.size())
        return false;
    out = parsed;
    return true;
}

}  // namespace host_support
