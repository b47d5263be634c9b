// Writing changes out: the exports (CSV, JSON, NDJSON) and plain text
// tables, all into a std::ostream, one row at a time.
#pragma once

#include "trail/core/change.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace trail {

// The columns of an export, in order (CSV header, JSON member names).
inline constexpr const char* exportColumns[] = {"contact_id",  "network", "sid",
                                                 "status_code", "status",  "description",
                                                 "time_utc",    "time_local"};

// With --collapse, a row is a run of reports of one change (its first
// report), and these columns follow: how many reports, the last one's time
// in UTC and local time, and how many were made in a login burst.
inline constexpr const char* runColumns[] = {"reports", "last_time_utc", "last_time_local",
                                             "at_login"};
struct RunColumns {
    uint64_t reports = 1;
    const Change* last = nullptr;
    uint64_t atLogin = 0;
};

// Streams an export in one format: begin, each row, end. Nothing of a row
// is kept. A time that cannot be written is "" in CSV and null in JSON.
// The status code is written as stored: an integer as a number, anything
// else (a text, a real) as the page reads its text, a JSON string.
class ChangeWriter {
public:
    virtual ~ChangeWriter() = default;
    virtual void begin() = 0;
    // run: the run's columns, for a collapsed export.
    virtual void write(const Change& change, const RunColumns* run = nullptr) = 0;
    virtual void end() = 0;
};

// The writers of each format; collapsed adds the run's columns.
//   csv: RFC 4180, UTF-8, CRLF line ends, a header line; fields quoted when
//        they hold the separator, a quote or a line end.
//   excel csv: CSV as a Polish Excel opens it: a byte order mark, ';'
//        between fields, and a text field that Excel would take for a
//        formula (starting with = + - @, a tab or a carriage return) led
//        by "'".
//   json: one array of objects; ndjson: one object per line ("\n").
std::unique_ptr<ChangeWriter> makeCsvWriter(std::ostream& out, bool collapsed);
std::unique_ptr<ChangeWriter> makeExcelCsvWriter(std::ostream& out, bool collapsed);
std::unique_ptr<ChangeWriter> makeJsonWriter(std::ostream& out, bool collapsed);
std::unique_ptr<ChangeWriter> makeNdjsonWriter(std::ostream& out, bool collapsed);

// The width of a UTF-8 text in a fixed-width console: one per code point.
size_t textWidth(std::string_view text);
// text followed by blanks up to width (at least one blank when it is wider).
std::string padded(std::string_view text, size_t width);
// The same added to the end of line: for lines built one after another in
// the same storage.
void appendPadded(std::string& line, std::string_view text, size_t width);

// A table with aligned columns, its rows collected first: for the few rows
// of a summary. The last column is never padded.
void writeTable(std::ostream& out, const std::vector<std::string>& headers,
                const std::vector<std::vector<std::string>>& rows);

}  // namespace trail
