/*
 * Turns dates, descriptions and status names into text that fits a console table, and measures how
 * wide columns must be. Dates come from plain seconds through localMoment, or from a change
 * through its stored offset, and both end in the same dateTime wording. A date that cannot be
 * given becomes an empty string, not an error.
 */
#include "trail/app/tables.h"

#include "trail/core/dates.h"
#include "trail/core/formats.h"
#include "trail/report/calendar.h"

#include <algorithm>

namespace trail {

std::string dateText(const Words& words, double seconds)
{
    LocalMoment moment;
    if (!localMoment(seconds, moment))
        return {};
    return words.dateTime({moment.year, moment.month, moment.day, moment.hour, moment.minute,
                           static_cast<int>(moment.second)});
}

std::string dateText(const Words& words, const Change& change)
{
    // The page's date is the local time of the seconds cut toward zero,
    // which the reader's offset gives without asking the C runtime again.
    if (!change.localOffset || !change.time)
        return {};
    char local[localTextSize];   // "2025-12-15T08:58:00+01:00"
    writeLocalText(*change.time, *change.localOffset, local);
    // Reads digits at fixed places of the layout shown above: number(5, 2) takes '1' and '2' and
    // gives 12. The offset at the end of the text is not read.
    const auto number = [&](size_t at, size_t digits) {
        int value = 0;
        for (size_t i = at; i < at + digits; ++i)
            value = value * 10 + (local[i] - '0');
        return value;
    };
    return words.dateTime(
        {number(0, 4), number(5, 2), number(8, 2), number(11, 2), number(14, 2), number(17, 2)});
}

namespace {

// Without the cast, bytes of multi-byte UTF-8 characters would be negative where char is signed,
// and would be blanked as if below 0x20.
char onOneLine(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? ' ' : c; }

}  // namespace

std::string oneLine(std::string text)
{
    for (char& c : text)
        c = onOneLine(c);
    return text;
}

void appendOneLine(std::string& line, std::string_view text)
{
    // Only the added part is cleaned; what the line already held stays as it is.
    const size_t start = line.size();
    line.append(text);
    for (size_t i = start; i < line.size(); ++i)
        line[i] = onOneLine(line[i]);
}

size_t columnWidth(std::initializer_list<std::string_view> texts)
{
    size_t widest = 0;
    for (const std::string_view text : texts)
        widest = std::max(widest, textWidth(text));
    return widest + 2;
}

std::string_view widestStatus()
{
    // Worked out on the first call and kept for the program's life, so the view returned stays
    // valid.
    static const std::string widest = [] {
        std::string found;
        for (int32_t code = 0; code < 16; ++code) {
            const std::string name = statusText(code);
            if (textWidth(name) > textWidth(found))
                found = name;
        }
        return found;
    }();
    return widest;
}

}  // namespace trail
