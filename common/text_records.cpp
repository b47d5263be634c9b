#include "common/text_records.h"

#include "common/civil_date.h"
#include "common/file_system.h"

#include <limits>

namespace host_support {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool allDigits(const std::string& text, size_t from, size_t count)
{
    if (from + count > text.size())
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

int digitsAt(const std::string& text, size_t from, size_t count)
{
    int value = 0;
    for (size_t i = from; i < from + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

int daysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

bool readTextRecords(const std::wstring& path, std::vector<TextRecord>& records)
{
    std::string bytes;
    if (!readFile(path, bytes))
        return false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);

    records.clear();
    size_t start = 0;
    for (int number = 1; start < bytes.size(); ++number) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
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
    if (text.size() > digitsFrom && text.size() - digitsFrom <= 18 &&
        allDigits(text, digitsFrom, text.size() - digitsFrom)) {
        int64_t value = 0;
        for (size_t i = digitsFrom; i < text.size(); ++i)
            value = value * 10 + (text[i] - '0');
        seconds = digitsFrom ? -value : value;
        return true;
    }

    // YYYY-MM-DDTHH:MM:SS followed by Z or by +HH:MM / -HH:MM.
    if (text.size() < 20 || !allDigits(text, 0, 4) || text[4] != '-' || !allDigits(text, 5, 2) ||
        text[7] != '-' || !allDigits(text, 8, 2) || text[10] != 'T' || !allDigits(text, 11, 2) ||
        text[13] != ':' || !allDigits(text, 14, 2) || text[16] != ':' || !allDigits(text, 17, 2))
        return false;
    const int year = digitsAt(text, 0, 4);
    const int month = digitsAt(text, 5, 2);
    const int day = digitsAt(text, 8, 2);
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 ||
        minute > 59 || second > 59)
        return false;

    int offsetMinutes = 0;
    if (text.size() == 20 && text[19] == 'Z') {
        offsetMinutes = 0;
    } else if (text.size() == 25 && (text[19] == '+' || text[19] == '-') &&
               allDigits(text, 20, 2) && text[22] == ':' && allDigits(text, 23, 2)) {
        const int offsetHours = digitsAt(text, 20, 2);
        const int offsetRest = digitsAt(text, 23, 2);
        if (offsetHours > 14 || offsetRest > 59)
            return false;
        offsetMinutes = (offsetHours * 60 + offsetRest) * (text[19] == '-' ? -1 : 1);
    } else {
        return false;
    }
    seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second -
              int64_t{offsetMinutes} * 60;
    return true;
}

std::string lineMessage(const std::string& shownName, int lineNumber, const std::string& what)
{
    return shownName + ":" + std::to_string(lineNumber) + ": " + what;
}

std::string FileProblem::message() const
{
    return lineNumber ? lineMessage(file, lineNumber, what) : file + ": " + what;
}

}  // namespace host_support
