// The profile's small text files (contacts, replay): UTF-8 lines of
// blank-separated fields, the last field taking the rest of the line.
// Blank lines and lines whose first non-blank character is '#' are
// comments.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host_support {

struct TextRecord {
    int lineNumber = 0;      // from 1
    std::string text;        // UTF-8, without its line end
};

// Every record line of the file, in order, after a byte order mark if
// there is one. False when the file cannot be read.
bool readTextRecords(const std::wstring& path, std::vector<TextRecord>& records);

// Splits the first `count` fields off a line and keeps the rest of the
// line, without its surrounding blanks, as `rest`. False when the line has
// fewer than `count` fields.
struct SplitLine {
    std::vector<std::string> fields;
    std::string rest;
};
bool splitFields(const std::string& line, size_t count, SplitLine& out);

// A decimal 32-bit signed integer, the whole text.
bool parseInt32(const std::string& text, int32_t& value);

// A time as seconds since 1970-01-01 00:00 UTC: either that number itself
// (an optional minus sign and digits) or a date and time with its offset
// from UTC, 2025-12-15T08:30:00Z or 2025-12-15T09:30:00+01:00 (up to 14
// hours, as far as the world's zones go).
bool parseTime(const std::string& text, int64_t& seconds);

// "file:line: what" for a message about one line.
std::string lineMessage(const std::string& shownName, int lineNumber, const std::string& what);

// What is wrong with a file: one of its lines, or the file as a whole
// (lineNumber 0).
struct FileProblem {
    std::string file;        // as messages name it
    int lineNumber = 0;
    std::string what;

    // "file:line: what", or "file: what" for the file as a whole.
    std::string message() const;
};

}  // namespace host_support
