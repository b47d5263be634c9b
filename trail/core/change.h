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
    // The page's reading of status_code, for the status it names and
    // nothing else: the number itself for codes of up to four digits, its
    // last four digits beyond (which keep its low four bits, all that names
    // the status).
    int32_t statusCode = 0;
    // status_code as stored, for showing the code: the integer (a NULL
    // reads as 0), or, where it holds anything else (a text, a real, a
    // blob), that value's text as the page reads texts.
    bool codeIsInteger = true;
    int64_t codeInteger = 0;
    std::string codeText;       // when it is no integer
    std::string description;
    double seconds = 0;         // change_date as the page reads it
    // The seconds truncated toward zero, when they fit in 64 bits.
    std::optional<int64_t> time;
    // The local clock's distance from UTC at `time`, in seconds, where the
    // page shows a date (its local "hh:mm:ss dd.mm.yyyy"); nothing where
    // local time cannot represent the time (the page shows no date then).
    std::optional<int64_t> localOffset;
    // The hash of its id, network and sid by which ContactNumbers finds its
    // number (contactHash), made by the reader beside the texts: a command's
    // thread need not hash them again. 0: not made (or the hash is 0).
    uint64_t contactHash = 0;
};

// The page's date text of the change, local "hh:mm:ss dd.mm.yyyy"; empty
// where the page shows none.
std::string pageDateText(const Change& change);

// The status a code names, as the page reads it: by the code's low four
// bits, 0 to 15.
inline int statusSlot(int32_t statusCode)
{
    return static_cast<int>(static_cast<uint32_t>(statusCode) & 15u);
}

// The page's name of the status, UTF-8.
const std::string& statusText(int32_t statusCode);

// status_code as stored, as text: "65537", "1.8446744073709552e+19".
std::string storedCodeText(const Change& change);
// Whether two changes store the same status_code.
bool sameStoredCode(const Change& a, const Change& b);

}  // namespace trail
