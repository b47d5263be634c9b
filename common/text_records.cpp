/*
 * Turns the bytes of a small text file into numbered records and takes a line apart into fields,
 * numbers and times. readTextRecords skips blank and comment lines but still counts them, so a
 * record's number fits lineMessage. A record's text can go to splitFields, and single fields to
 * parseInt32 or parseTime. Nothing is kept between calls.
 */
#include "common/text_records.h"

#include "common/civil_date.h"
#include "common/file_system.h"

#include <limits>

namespace host_support {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A count of 0 passes, so both parsers refuse an empty run of digits themselves.
bool allDigits(const std::string& text, size_t from, size_t count)
{
    if (from + count > text.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

}  // namespace

bool readTextRecords(const std::wstring& path, std::vector<TextRecord>& records)
{
    std::string bytes;
    if (!readFile(path, bytes))
        return false;
    // compare takes no more bytes than there are, so an empty or shorter file simply differs.
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);

    records.clear();
    size_t start = 0;
    // Counted in the loop header so that skipped lines count too: in "#x\n\nabc" the only record
    // has number 3.
    for (int number = 1; start < bytes.size(); ++number) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        // Otherwise an empty line ended by CRLF would hold a lone '\r' and become a record.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        records.push_back({number, line});
    }
    return true;
}

bool splitFields(const std::string& line, size_t count, SplitLine& out)
{
    out = SplitLine{};
    size_t at = 0;
    // "a  b c d " with count 2 gives a and b, then "c d" as rest. On failure out keeps the fields
    // found so far.
    while (out.fields.size() < count) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (at == line.size())
            return false;
        const size_t begin = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        out.fields.push_back(line.substr(begin, at - begin));
    }
    while (at < line.size() && isBlank(line[at]))
        ++at;
    size_t end = line.size();
    while (end > at && isBlank(line[end - 1]))
        --end;
    out.rest = line.substr(at, end - at);
    return true;
}

bool parseInt32(const std::string& text, int32_t& value)
{
    const size_t digitsFrom = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const size_t digits = text.size() - digitsFrom;
    // Ten digits cover the 32-bit range and cannot overflow the 64-bit magnitude; longer texts are
    // refused even when zero-padded.
    if (digits == 0 || digits > 10 || !allDigits(text, digitsFrom, digits))
        return false;
    int64_t magnitude = 0;
    for (size_t i = digitsFrom; i < text.size(); ++i)
        magnitude = magnitude * 10 + (text[i] - '0');
    const int64_t signedValue = text[0] == '-' ? -magnitude : magnitude;
    if (signedValue < std::numeric_limits<int32_t>::min() ||
        signedValue > std::numeric_limits<int32_t>::max())
        return false;
    value = static_cast<int32_t>(signedValue);
    return true;
}

bool parseTime(const std::string& text, int64_t& seconds)
{
    // Seconds since 1970, as the host's records carry them.
    const size_t digitsFrom = !text.empty() && text[0] == '-' ? 1 : 0;
    // Eighteen digits stay below the 64-bit limit of about 9.2e18. A longer number or a lone minus
    // falls through to the date form.
    if (text.size() > digitsFrom && text.size() - digitsFrom <= 18 &&
        allDigits(text, digitsFrom, text.size() - digitsFrom)) {
        int64_t value = 0;
        for (size_t i = digitsFrom; i < text.size(); ++i)
            value = value * 10 + (text[i] - '0');
        seconds = digitsFrom ? -value : value;
        return true;
    }

    // YYYY-MM-DDTHH:MM:SS followed by Z or by +HH:MM / -HH:MM, within the
    // offsets of the world's zones.
    IsoDateTime parsed;
    if (!parseIsoDateTime(text, 14, parsed) || parsed.separator != 'T' || !parsed.hasSeconds ||
        !parsed.hasOffset)
        return false;
    seconds = parsed.utcSeconds();
    return true;
}

std::string lineMessage(const std::string& shownName, int lineNumber, const std::string& what)
{
    return shownName + ":" + std::to_string(lineNumber) + ": " + what;
}

// Records are numbered from 1, which leaves 0 free for the whole file.
std::string FileProblem::message() const
{
    return lineNumber ? lineMessage(file, lineNumber, what) : file + ": " + what;
}

}  // namespace host_support
