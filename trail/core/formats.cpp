#include "trail/core/formats.h"

#include "trail/core/dates.h"

#include "common/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string>

namespace trail {

namespace {

// A writer's rows, assembled in one buffer and handed to the stream in
// pieces of flushBytes or more. A row asks for room for the most it can
// take and is written into it through a pointer.
class RowBuffer {
public:
    explicit RowBuffer(std::ostream& out) : out_(out) { bytes_.resize(2 * flushBytes); }

    // Room for at least bytes at the buffer's end.
    char* room(size_t bytes)
    {
        if (bytes_.size() - used_ < bytes)
            bytes_.resize(used_ + std::max(bytes, bytes_.size()));
        return bytes_.data() + used_;
    }
    // What was written into room up to end is kept.
    void advance(const char* end) { used_ = static_cast<size_t>(end - bytes_.data()); }
    void append(std::string_view text)
    {
        char* at = room(text.size());
        std::memcpy(at, text.data(), text.size());
        advance(at + text.size());
    }
    // The end of a row: the buffer goes to the stream once it holds enough.
    void rowDone()
    {
        if (used_ >= flushBytes)
            flush();
    }
    void flush()
    {
        out_.write(bytes_.data(), static_cast<std::streamsize>(used_));
        used_ = 0;
    }
    void end()
    {
        flush();
        out_.flush();
    }

private:
    // A writer's rows are handed to the stream in pieces of this size or
    // more.
    static constexpr size_t flushBytes = 1 << 16;

    std::ostream& out_;
    std::string bytes_;
    size_t used_ = 0;
};

// The most digits (and a sign) of a 64-bit number.
constexpr size_t integerRoom = 20;

char* writeUnsigned(char* at, uint64_t value)
{
    char digits[integerRoom];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        *at++ = digits[--count];
    return at;
}

char* writeInteger(char* at, int64_t value)
{
    if (value < 0)
        *at++ = '-';
    return writeUnsigned(at, value < 0 ? 0 - static_cast<uint64_t>(value)
                                       : static_cast<uint64_t>(value));
}

char* writeText(char* at, std::string_view text)
{
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The time in UTC; nothing where it cannot be written.
char* writeUtc(char* at, const Change& change)
{
    return change.time ? at + writeUtcText(*change.time, at) : at;
}

// The local time only where the page shows one.
char* writeLocal(char* at, const Change& change)
{
    if (!change.time || !change.localOffset)
        return at;
    return at + writeLocalText(*change.time, *change.localOffset, at);
}

// The room a row's times and numbers take at most, beside its texts.
constexpr size_t fixedRowRoom =
    4 * integerRoom + 2 * (utcTextSize + localTextSize) + 2 * 16 + 64;

class CsvWriter : public ChangeWriter {
public:
    CsvWriter(std::ostream& out, bool excel, bool collapsed)
        : buffer_(out), excel_(excel), collapsed_(collapsed), separator_(excel ? ';' : ',')
    {
        for (const char c : {separator_, '"', '\r', '\n'})
            quotes_[static_cast<unsigned char>(c)] = true;
    }

    void begin() override
    {
        std::string header;
        if (excel_)
            header += "\xEF\xBB\xBF";
        bool first = true;
        for (const char* column : exportColumns) {
            if (!first)
                header += separator_;
            header += column;
            first = false;
        }
        if (collapsed_)
            for (const char* column : runColumns)
                (header += separator_) += column;
        header += "\r\n";
        buffer_.append(header);
    }

    void write(const Change& change, const RunColumns* run) override
    {
        const std::string& status = statusText(change.statusCode);
        // A field takes at most twice its bytes and three more (quotes and
        // Excel's lead).
        const size_t texts = change.contactId.size() + change.network.size() +
                             change.codeText.size() + status.size() + change.description.size();
        char* at = buffer_.room(2 * texts + 5 * 3 + fixedRowRoom);
        at = field(at, change.contactId);
        *at++ = separator_;
        at = field(at, change.network);
        *at++ = separator_;
        at = writeInteger(at, change.sid);
        *at++ = separator_;
        at = change.codeIsInteger ? writeInteger(at, change.codeInteger) : field(at, change.codeText);
        *at++ = separator_;
        at = field(at, status);
        *at++ = separator_;
        at = field(at, change.description);
        *at++ = separator_;
        at = writeUtc(at, change);
        *at++ = separator_;
        at = writeLocal(at, change);
        if (collapsed_) {
            const RunColumns single{1, &change, 0};
            if (!run)
                run = &single;
            const Change& last = run->last ? *run->last : change;
            *at++ = separator_;
            at = writeUnsigned(at, run->reports);
            *at++ = separator_;
            at = writeUtc(at, last);
            *at++ = separator_;
            at = writeLocal(at, last);
            *at++ = separator_;
            at = writeUnsigned(at, run->atLogin);
        }
        *at++ = '\r';
        *at++ = '\n';
        buffer_.advance(at);
        buffer_.rowDone();
    }

    void end() override { buffer_.end(); }

private:
    // Quoted when it holds the separator, a quote or a line end; in Excel's
    // CSV a text that Excel would take for a formula is led by "'".
    char* field(char* at, std::string_view text) const
    {
        const bool formula = excel_ && !text.empty() &&
                             (text[0] == '=' || text[0] == '+' || text[0] == '-' ||
                              text[0] == '@' || text[0] == '\t' || text[0] == '\r');
        bool quoted = false;
        for (const char c : text)
            if (quotes_[static_cast<unsigned char>(c)]) {
                quoted = true;
                break;
            }
        if (!quoted) {
            if (formula)
                *at++ = '\'';
            return writeText(at, text);
        }
        *at++ = '"';
        if (formula)
            *at++ = '\'';
        for (const char c : text) {
            if (c == '"')
                *at++ = '"';
            *at++ = c;
        }
        *at++ = '"';
        return at;
    }

    RowBuffer buffer_;
    bool excel_;
    bool collapsed_;
    char separator_;
    bool quotes_[256] = {};   // the bytes that make a field quoted
};

// A JSON string as nlohmann's dump writes it (UTF-8 as it is; quotes,
// backslashes and control characters escaped, the others as \u00xx), at
// at, which has room for six times its bytes and two more; its end.
char* writeJsonString(char* at, std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    char* const start = at;
    *at++ = '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c >= 0x80) {
            const size_t length = host_support::utf8SequenceLength(
                std::string_view(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p)));
            if (length == 0) {
                // Its replacement of what is not UTF-8 is the library's to make.
                const std::string json =
                    nlohmann::ordered_json(std::string(text))
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                return writeText(start, json);
            }
            at = writeText(at, std::string_view(reinterpret_cast<const char*>(p), length));
            p += length;
            continue;
        }
        ++p;
        if (c >= 0x20 && c != '"' && c != '\\') {
            *at++ = static_cast<char>(c);
            continue;
        }
        *at++ = '\\';
        switch (c) {
        case '"': *at++ = '"'; break;
        case '\\': *at++ = '\\'; break;
        case '\b': *at++ = 'b'; break;
        case '\t': *at++ = 't'; break;
        case '\n': *at++ = 'n'; break;
        case '\f': *at++ = 'f'; break;
        case '\r': *at++ = 'r'; break;
        default:
            *at++ = 'u';
            *at++ = '0';
            *at++ = '0';
            *at++ = hex[c >> 4];
            *at++ = hex[c & 15];
        }
    }
    *at++ = '"';
    return at;
}

class JsonWriter : public ChangeWriter {
public:
    // lines: one object a line (NDJSON), else one array.
    JsonWriter(std::ostream& out, bool lines, bool collapsed)
        : buffer_(out), lines_(lines), collapsed_(collapsed)
    {
    }

    void begin() override { firstRow_ = true; }

    void write(const Change& change, const RunColumns* run) override
    {
        const std::string& status = statusText(change.statusCode);
        // A string takes at most six times its bytes (\u00xx) and its quotes;
        // the library's replacement of an invalid byte (U+FFFD) takes three.
        const size_t texts = change.contactId.size() + change.network.size() +
                             change.codeText.size() + status.size() + change.description.size();
        char* at = buffer_.room(6 * texts + 5 * 2 + fixedRowRoom + memberRoom);
        if (!lines_)
            at = writeText(at, firstRow_ ? "[\n" : ",\n");
        firstRow_ = false;
        at = writeText(at, "{\"");
        at = writeText(at, exportColumns[0]);
        at = writeText(at, "\":");
        at = writeJsonString(at, change.contactId);
        at = member(at, 1);
        at = writeJsonString(at, change.network);
        at = member(at, 2);
        at = writeInteger(at, change.sid);
        at = member(at, 3);
        at = change.codeIsInteger ? writeInteger(at, change.codeInteger)
                                  : writeJsonString(at, change.codeText);
        at = member(at, 4);
        at = writeJsonString(at, status);
        at = member(at, 5);
        at = writeJsonString(at, change.description);
        at = member(at, 6);
        at = time(at, change, false);
        at = member(at, 7);
        at = time(at, change, true);
        if (collapsed_) {
            const RunColumns single{1, &change, 0};
            if (!run)
                run = &single;
            const Change& last = run->last ? *run->last : change;
            at = runMember(at, 0);
            at = writeUnsigned(at, run->reports);
            at = runMember(at, 1);
            at = time(at, last, false);
            at = runMember(at, 2);
            at = time(at, last, true);
            at = runMember(at, 3);
            at = writeUnsigned(at, run->atLogin);
        }
        *at++ = '}';
        if (lines_)
            *at++ = '\n';
        buffer_.advance(at);
        buffer_.rowDone();
    }

    void end() override
    {
        if (!lines_)
            buffer_.append(firstRow_ ? "[]\n" : "\n]\n");
        buffer_.end();
    }

private:
    // The room the member names of a row take at most.
    static constexpr size_t memberRoom = 256;

    static char* member(char* at, size_t column)
    {
        at = writeText(at, ",\"");
        at = writeText(at, exportColumns[column]);
        return writeText(at, "\":");
    }
    static char* runMember(char* at, size_t column)
    {
        at = writeText(at, ",\"");
        at = writeText(at, runColumns[column]);
        return writeText(at, "\":");
    }

    // A time as a string, or null where it cannot be written.
    static char* time(char* at, const Change& change, bool local)
    {
        if (!change.time || (local && !change.localOffset))
            return writeText(at, "null");
        const size_t length = local ? writeLocalText(*change.time, *change.localOffset, at + 1)
                                    : writeUtcText(*change.time, at + 1);
        if (length == 0)
            return writeText(at, "null");
        *at = '"';
        at += 1 + length;
        *at++ = '"';
        return at;
    }

    RowBuffer buffer_;
    bool lines_;
    bool collapsed_;
    bool firstRow_ = true;
};

}  // namespace

std::unique_ptr<ChangeWriter> makeCsvWriter(std::ostream& out, bool collapsed)
{
    return std::make_unique<CsvWriter>(out, false, collapsed);
}

std::unique_ptr<ChangeWriter> makeExcelCsvWriter(std::ostream& out, bool collapsed)
{
    return std::make_unique<CsvWriter>(out, true, collapsed);
}

std::unique_ptr<ChangeWriter> makeJsonWriter(std::ostream& out, bool collapsed)
{
    return std::make_unique<JsonWriter>(out, false, collapsed);
}

std::unique_ptr<ChangeWriter> makeNdjsonWriter(std::ostream& out, bool collapsed)
{
    return std::make_unique<JsonWriter>(out, true, collapsed);
}

size_t textWidth(std::string_view text)
{
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

void appendPadded(std::string& line, std::string_view text, size_t width)
{
    const size_t used = textWidth(text);
    line.append(text);
    line.append(used < width ? width - used : 1, ' ');
}

std::string padded(std::string_view text, size_t width)
{
    std::string out;
    appendPadded(out, text, width);
    return out;
}

void writeTable(std::ostream& out, const std::vector<std::string>& headers,
                const std::vector<std::vector<std::string>>& rows)
{
    std::vector<size_t> widths(headers.size(), 0);
    auto measure = [&](const std::vector<std::string>& row) {
        for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
            widths[i] = std::max(widths[i], textWidth(row[i]));
    };
    measure(headers);
    for (const auto& row : rows)
        measure(row);
    auto line = [&](const std::vector<std::string>& row) {
        std::string text;
        for (size_t i = 0; i < row.size() && i < widths.size(); ++i)
            text += i + 1 < row.size() ? padded(row[i], widths[i] + 1) : row[i];
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        out << text << '\n';
    };
    line(headers);
    for (const auto& row : rows)
        line(row);
}

}  // namespace trail
