// One row of wtw_desc as trail shows it: the values read as the page reads
// them (texts as UTF-8 with invalid sequences replaced by U+FFFD and cut at
// a zero byte, numbers from their decimal text), so that trail and the page
// never disagree about a row.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace trail {

struct Change {
    int64_t rowid = 0;
    std::string contactId;
    std::string network;
    int32_t sid = 0;            // clamped to 32 bits
    // The page's reading of status_code: the number itself for codes of up
    // to four digits, its last four digits beyond (which keep its low four
    // bits, all that names the status).
    int32_t statusCode = 0;
    std::string description;
    double seconds = 0;         // change_date as the page reads it
    // The seconds truncated toward zero, when they fit in 64 bits.
    std::optional<int64_t> time;
    // The page's date text, local "hh:mm:ss dd.mm.yyyy"; empty where local
    // time cannot represent the time (the page shows nothing then).
    std::string pageDate;
};

// The page's name of the status, UTF-8.
std::string statusText(int32_t statusCode);

}  // namespace trail
