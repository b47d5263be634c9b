#include "trail/core/formats.h"

#include "trail/core/dates.h"

#include "common/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace trail {

namespace {

// A writer's rows are assembled in one buffer and handed to the stream in
// pieces of this size or more.
constexpr size_t flushBytes = 1 << 16;

void appendInteger(std::string& out, int64_t value)
{
    char digits[24];
    size_t count = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        out.push_back('-');
    while (count)
        out.push_back(digits[--count]);
}

void appendUnsigned(std::string& out, uint64_t value)
{
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        out.push_back(digits[--count]);
}

// The time in UTC; nothing where it cannot be written.
void appendUtc(std::string& out, const Change& change)
{
    if (!change.time)
        return;
    char text[utcTextSize];
    out.append(text, writeUtcText(*change.time, text));
}

// The local time only where the page shows one.
void appendLocal(std::string& out, const Change& change)
{
    if (!change.time || !change.localOffset)
        return;
    char text[localTextSize];
    out.append(text, writeLocalText(*change.time, *change.localOffset, text));
}

class CsvWriter : public ChangeWriter {
public:
    CsvWriter(std::ostream& out, bool excel, bool collapsed)
        : out_(out), excel_(excel), collapsed_(collapsed), separator_(excel ? ';' : ',')
    {
        for (const char c : {separator_, '"', '\r', '\n'})
            quotes_[static_cast<unsigned char>(c)] = true;
    }

    void begin() override
    {
        if (excel_)
            buffer_ += "\xEF\xBB\xBF";
        bool first = true;
        for (const char* column : exportColumns) {
            if (!first)
                buffer_ += separator_;
            buffer_ += column;
            first = false;
        }
        if (collapsed_)
            for (const char* column : runColumns)
                (buffer_ += separator_) += column;
        buffer_ += "\r\n";
    }

    void write(const Change& change, const RunColumns* run) override
    {
        std::string& out = buffer_;
        field(change.contactId);
        out += separator_;
        field(change.network);
        out += separator_;
        appendInteger(out, change.sid);
        out += separator_;
        if (change.codeIsInteger)
            appendInteger(out, change.codeInteger);
        else
            field(change.codeText);
        out += separator_;
        field(statusText(change.statusCode));
        out += separator_;
        field(change.description);
        out += separator_;
        appendUtc(out, change);
        out += separator_;
        appendLocal(out, change);
        if (collapsed_) {
            const RunColumns single{1, &change, 0};
            if (!run)
                run = &single;
            const Change& last = run->last ? *run->last : change;
            out += separator_;
            appendUnsigned(out, run->reports);
            out += separator_;
            appendUtc(out, last);
            out += separator_;
            appendLocal(out, last);
            out += separator_;
            appendUnsigned(out, run->atLogin);
        }
        out += "\r\n";
        if (out.size() >= flushBytes)
            flush();
    }

    void end() override
    {
        flush();
        out_.flush();
    }

private:
    void flush()
    {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    // Quoted when it holds the separator, a quote or a line end; in Excel's
    // CSV a text that Excel would take for a formula is led by "'".
    void field(std::string_view text)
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
        std::string& out = buffer_;
        if (!quoted) {
            if (formula)
                out += '\'';
            out += text;
            return;
        }
        out += '"';
        if (formula)
            out += '\'';
        for (const char c : text) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }

    std::ostream& out_;
    bool excel_;
    bool collapsed_;
    char separator_;
    bool quotes_[256] = {};   // the bytes that make a field quoted
    std::string buffer_;
};

// A JSON string as nlohmann's dump writes it (UTF-8 as it is; quotes,
// backslashes and control characters escaped, the others as \u00xx).
void appendJsonString(std::string& out, std::string_view text)
{
    if (!host_support::isWellFormedUtf8(text)) {
        // Its replacement of what is not UTF-8 is the library's to make.
        out += nlohmann::ordered_json(std::string(text))
                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    static const char hex[] = "0123456789abcdef";
    out += '"';
    size_t plain = 0;   // the start of the bytes not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '\b': out += 'b'; break;
        case '\t': out += 't'; break;
        case '\n': out += 'n'; break;
        case '\f': out += 'f'; break;
        case '\r': out += 'r'; break;
        default:
            out += "u00";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out.append(text.data() + plain, text.size() - plain);
    out += '"';
}

class JsonWriter : public ChangeWriter {
public:
    // lines: one object a line (NDJSON), else one array.
    JsonWriter(std::ostream& out, bool lines, bool collapsed)
        : out_(out), lines_(lines), collapsed_(collapsed)
    {
    }

    void begin() override { firstRow_ = true; }

    void write(const Change& change, const RunColumns* run) override
    {
        std::string& out = buffer_;
        if (!lines_)
            out += firstRow_ ? "[\n" : ",\n";
        firstRow_ = false;
        out += "{\"";
        out += exportColumns[0];
        out += "\":";
        appendJsonString(out, change.contactId);
        member(1);
        appendJsonString(out, change.network);
        member(2);
        appendInteger(out, change.sid);
        member(3);
        if (change.codeIsInteger)
            appendInteger(out, change.codeInteger);
        else
            appendJsonString(out, change.codeText);
        member(4);
        appendJsonString(out, statusText(change.statusCode));
        member(5);
        appendJsonString(out, change.description);
        member(6);
        time(change, false);
        member(7);
        time(change, true);
        if (collapsed_) {
            const RunColumns single{1, &change, 0};
            if (!run)
                run = &single;
            const Change& last = run->last ? *run->last : change;
            runMember(0);
            appendUnsigned(out, run->reports);
            runMember(1);
            time(last, false);
            runMember(2);
            time(last, true);
            runMember(3);
            appendUnsigned(out, run->atLogin);
        }
        out += '}';
        if (lines_)
            out += '\n';
        if (out.size() >= flushBytes)
            flush();
    }

    void end() override
    {
        if (!lines_)
            buffer_ += firstRow_ ? "[]\n" : "\n]\n";
        flush();
        out_.flush();
    }

private:
    void member(size_t column) { (((buffer_ += ",\"") += exportColumns[column]) += "\":"); }
    void runMember(size_t column) { (((buffer_ += ",\"") += runColumns[column]) += "\":"); }

    // A time as a string, or null where it cannot be written.
    void time(const Change& change, bool local)
    {
        char text[localTextSize];
        size_t length = 0;
        if (change.time && (!local || change.localOffset))
            length = local ? writeLocalText(*change.time, *change.localOffset, text)
                           : writeUtcText(*change.time, text);
        if (length == 0) {
            buffer_ += "null";
            return;
        }
        buffer_ += '"';
        buffer_.append(text, length);
        buffer_ += '"';
    }

    void flush()
    {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

    std::ostream& out_;
    bool lines_;
    bool collapsed_;
    bool firstRow_ = true;
    std::string buffer_;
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

std::string padded(std::string_view text, size_t width)
{
    const size_t used = textWidth(text);
    std::string out(text);
    out.append(used < width ? width - used : 1, ' ');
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
