#include "trail/core/formats.h"

#include "trail/core/dates.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace trail {

ExportWriter::ExportWriter(std::ostream& out, ExportFormat format, bool excel, bool collapsed)
    : out_(out), format_(format), excel_(excel && format == ExportFormat::csv), collapsed_(collapsed),
      separator_(excel_ ? ';' : ','), quoteTriggers_{separator_, '"', '\r', '\n'}
{
}

void ExportWriter::begin()
{
    firstRow_ = true;
    if (format_ != ExportFormat::csv)
        return;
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

void ExportWriter::csvField(std::string_view text, bool isText)
{
    const bool formula = excel_ && isText && !text.empty() &&
                         (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@' ||
                          text[0] == '\t' || text[0] == '\r');
    const bool quoted =
        text.find_first_of(quoteTriggers_) != std::string_view::npos;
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

}  // namespace

void ExportWriter::write(const Change& change, const RunColumns* run)
{
    const RunColumns single{1, &change, 0};
    if (!run)
        run = &single;
    const Change& last = run->last ? *run->last : change;
    const std::string utc = utcOf(change);
    const std::string local = localOf(change);
    if (format_ == ExportFormat::csv) {
        csvField(change.contactId, true);
        out_ << separator_;
        csvField(change.network, true);
        out_ << separator_ << change.sid << separator_;
        if (change.codeIsInteger)
            out_ << change.codeInteger;
        else
            csvField(change.codeText, true);
        out_ << separator_;
        csvField(statusText(change.statusCode), true);
        out_ << separator_;
        csvField(change.description, true);
        out_ << separator_ << utc << separator_ << local;
        if (collapsed_)
            out_ << separator_ << run->reports << separator_ << utcOf(last) << separator_
                 << localOf(last) << separator_ << run->atLogin;
        out_ << "\r\n";
        return;
    }
    // One object for every row: its members keep their places and storage.
    nlohmann::ordered_json& row = jsonRow_;
    row[exportColumns[0]] = change.contactId;
    row[exportColumns[1]] = change.network;
    row[exportColumns[2]] = change.sid;
    if (change.codeIsInteger)
        row[exportColumns[3]] = change.codeInteger;
    else
        row[exportColumns[3]] = change.codeText;
    row[exportColumns[4]] = statusText(change.statusCode);
    row[exportColumns[5]] = change.description;
    row[exportColumns[6]] = textOrNull(utc);
    row[exportColumns[7]] = textOrNull(local);
    if (collapsed_) {
        row[runColumns[0]] = run->reports;
        row[runColumns[1]] = textOrNull(utcOf(last));
        row[runColumns[2]] = textOrNull(localOf(last));
        row[runColumns[3]] = run->atLogin;
    }
    const std::string text = row.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (format_ == ExportFormat::ndjson) {
        out_ << text << '\n';
        return;
    }
    out_ << (firstRow_ ? "[\n" : ",\n") << text;
    firstRow_ = false;
}

void ExportWriter::end()
{
    if (format_ == ExportFormat::json)
        out_ << (firstRow_ ? "[]\n" : "\n]\n");
    out_.flush();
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
