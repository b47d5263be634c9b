#include "trail/core/formats.h"

#include "trail/core/dates.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace trail {

namespace {

std::string utcOf(const Change& change) { return change.time ? utcText(*change.time) : std::string(); }

// The local time only where the page shows one.
std::string localOf(const Change& change)
{
    return change.time && !change.pageDate.empty() ? localText(*change.time) : std::string();
}

nlohmann::ordered_json textOrNull(const std::string& text)
{
    return text.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(text);
}

class CsvWriter : public ChangeWriter {
public:
    CsvWriter(std::ostream& out, bool excel, bool collapsed)
        : out_(out), excel_(excel), collapsed_(collapsed), separator_(excel ? ';' : ','),
          quoteTriggers_{separator_, '"', '\r', '\n'}
    {
    }

    void begin() override
    {
        if (excel_)
            out_ << "\xEF\xBB\xBF";
        bool first = true;
        for (const char* column : exportColumns) {
            if (!first)
                out_ << separator_;
            out_ << column;
            first = false;
        }
        if (collapsed_)
            for (const char* column : runColumns)
                out_ << separator_ << column;
        out_ << "\r\n";
    }

    void write(const Change& change, const RunColumns* run) override
    {
        field(change.contactId, true);
        out_ << separator_;
        field(change.network, true);
        out_ << separator_ << change.sid << separator_;
        if (change.codeIsInteger)
            out_ << change.codeInteger;
        else
            field(change.codeText, true);
        out_ << separator_;
        field(statusText(change.statusCode), true);
        out_ << separator_;
        field(change.description, true);
        out_ << separator_ << utcOf(change) << separator_ << localOf(change);
        if (collapsed_) {
            const RunColumns single{1, &change, 0};
            if (!run)
                run = &single;
            const Change& last = run->last ? *run->last : change;
            out_ << separator_ << run->reports << separator_ << utcOf(last) << separator_
                 << localOf(last) << separator_ << run->atLogin;
        }
        out_ << "\r\n";
    }

    void end() override { out_.flush(); }

private:
    void field(std::string_view text, bool isText)
    {
        const bool formula = excel_ && isText && !text.empty() &&
                             (text[0] == '=' || text[0] == '+' || text[0] == '-' ||
                              text[0] == '@' || text[0] == '\t' || text[0] == '\r');
        const bool quoted = text.find_first_of(quoteTriggers_) != std::string_view::npos;
        if (!quoted) {
            if (formula)
                out_ << '\'';
            out_ << text;
            return;
        }
        out_ << '"';
        if (formula)
            out_ << '\'';
        for (const char c : text) {
            if (c == '"')
                out_ << '"';
            out_ << c;
        }
        out_ << '"';
    }

    std::ostream& out_;
    bool excel_;
    bool collapsed_;
    char separator_;
    std::string quoteTriggers_;   // what makes a CSV field quoted
};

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
        // One object for every row: its members keep their places and storage.
        nlohmann::ordered_json& row = row_;
        row[exportColumns[0]] = change.contactId;
        row[exportColumns[1]] = change.network;
        row[exportColumns[2]] = change.sid;
        if (change.codeIsInteger)
            row[exportColumns[3]] = change.codeInteger;
        else
            row[exportColumns[3]] = change.codeText;
        row[exportColumns[4]] = statusText(change.statusCode);
        row[exportColumns[5]] = change.description;
        row[exportColumns[6]] = textOrNull(utcOf(change));
        row[exportColumns[7]] = textOrNull(localOf(change));
        if (collapsed_) {
            const RunColumns single{1, &change, 0};
            if (!run)
                run = &single;
            const Change& last = run->last ? *run->last : change;
            row[runColumns[0]] = run->reports;
            row[runColumns[1]] = textOrNull(utcOf(last));
            row[runColumns[2]] = textOrNull(localOf(last));
            row[runColumns[3]] = run->atLogin;
        }
        const std::string text = row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (lines_) {
            out_ << text << '\n';
            return;
        }
        out_ << (firstRow_ ? "[\n" : ",\n") << text;
        firstRow_ = false;
    }

    void end() override
    {
        if (!lines_)
            out_ << (firstRow_ ? "[]\n" : "\n]\n");
        out_.flush();
    }

private:
    std::ostream& out_;
    bool lines_;
    bool collapsed_;
    bool firstRow_ = true;
    nlohmann::ordered_json row_;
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
