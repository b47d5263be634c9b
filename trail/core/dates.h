// Dates as trail's options take them and as its exports write them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trail {

// The time a date option names, from its start up to (not including) its
// end: a date is the whole local day, a time without seconds the whole
// minute, a time with seconds that second. Around a clock change a local
// time the clock shows twice starts at its first occurrence and ends with
// its last (--since takes the one, --until the other, and adjacent ranges
// meet); one the clock skips is the moment the clock jumps to, and lasts
// nothing.
struct TimeSpan {
    int64_t start = 0;   // seconds since 1970-01-01 00:00 UTC
    int64_t end = 0;
};

// "2025-12-15", "2025-12-15 08:30", "2025-12-15 08:30:15" in local time
// ('T' may stand for the blank), or a time with its offset from UTC:
// "2025-12-15T08:30:00Z", "2025-12-15T08:30+01:00", "2025-12-15 08:30:00-05:30".
// Nothing for a malformed or impossible date (2025-02-30, 24:00).
std::optional<TimeSpan> parseDateOption(std::string_view text);

// The local clock's distance from UTC at the moment, in seconds (3600 in
// CET); nothing where the C runtime's local time cannot represent it.
std::optional<int64_t> localOffset(int64_t time);
// The same for times that mostly come in order (or in reverse order),
// asked of the C runtime about twice an hour of them: an offset found at a
// moment and again an hour from it holds between the two, as no two clock
// changes come within an hour (nor, as local times are found, within a day).
struct LocalOffsets {
    int64_t from = 1;   // [from, to]: the moments known to have `offset`
    int64_t to = 0;
    int64_t offset = 0;
    std::optional<int64_t> of(int64_t time);
};

// "2025-12-15T07:58:00Z"; empty for a time outside the years 1 to 9999.
std::string utcText(int64_t time);
// The same written at out, which has room for utcTextSize; returns its
// length (0 for a time outside the years 1 to 9999).
inline constexpr size_t utcTextSize = 20;
size_t writeUtcText(int64_t time, char* out);
// Local time with its offset written at out, which has room for
// localTextSize, given the local clock's distance from UTC at the moment
// (localOffset); returns its length.
inline constexpr size_t localTextSize = 25;
size_t writeLocalText(int64_t time, int64_t offset, char* out);
// Local time with its offset, "2025-12-15T08:58:00+01:00"; empty where the
// C runtime's local time cannot represent the time (as on the page).
std::string localText(int64_t time);

}  // namespace trail
