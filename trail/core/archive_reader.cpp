#include "trail/core/archive_reader.h"

#include "host/support/text.h"
#include "page/column_values.h"

#include <array>
#include <cwchar>
#include <iterator>
#include <string_view>
#include <vector>

namespace trail {

namespace {

// ?1, ?2: the rowid range; ?3: the most rows (-1: all); ?4: the contact id
// or NULL for every contact.
constexpr char readRecorded[] =
    "SELECT rowid,contact_id,contact_net,contact_net_sid,status_code,desc_text,change_date "
    "FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 AND (?4 IS NULL OR contact_id=?4) "
    "ORDER BY rowid LIMIT ?3";
constexpr char readNewestFirst[] =
    "SELECT rowid,contact_id,contact_net,contact_net_sid,status_code,desc_text,change_date "
    "FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 AND (?4 IS NULL OR contact_id=?4) "
    "ORDER BY rowid DESC LIMIT ?3";
// The rowid ?3 rows into the range from its low or its high end: where a
// batch of one contact's rows ends, so that each statement looks at no more
// than a batch of rows however few of them are the contact's.
constexpr char batchEndRecorded[] =
    "SELECT rowid FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid LIMIT 1 OFFSET ?3";
constexpr char batchEndNewestFirst[] =
    "SELECT rowid FROM wtw_desc WHERE rowid BETWEEN ?1 AND ?2 ORDER BY rowid DESC LIMIT 1 "
    "OFFSET ?3";

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF): then the page's conversion gives it back as
// it is.
bool isWellFormedUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF;   // the second byte's range
        if (*p >= 0xC2 && *p <= 0xDF) {
            length = 2;
        } else if (*p >= 0xE0 && *p <= 0xEF) {
            length = 3;
            if (*p == 0xE0)
                low = 0xA0;
            if (*p == 0xED)
                high = 0x9F;
        } else if (*p >= 0xF0 && *p <= 0xF4) {
            length = 4;
            if (*p == 0xF0)
                low = 0x90;
            if (*p == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return false;
        p += length;
    }
    return true;
}

// A text as the page converts it: up to its zero byte (where the copy
// ended), invalid UTF-8 replaced by U+FFFD.
void readText(const std::string& value, std::string& out)
{
    if (isWellFormedUtf8(value))
        out = value;
    else
        out = host_support::utf8(host_support::wide(value));
}

// A row's values as SQLite handed them over, copied while the statement
// runs; converting them waits until it has ended.
struct RawRow {
    int64_t rowid = 0;
    std::array<std::string, 6> values;
    std::array<bool, 6> isNull{};

    const char* value(size_t column) const
    {
        return isNull[column] ? nullptr : values[column].c_str();
    }
};

void copyRow(const Statement& row, RawRow& raw)
{
    raw.rowid = row.integer(0);
    for (size_t column = 0; column < raw.values.size(); ++column) {
        // Up to the first zero byte, as the page's texts end there.
        const char* text = row.text(static_cast<int>(column) + 1);
        raw.isNull[column] = text == nullptr;
        raw.values[column].assign(text ? text : "");
    }
}

void readRow(const RawRow& row, Change& change)
{
    change.rowid = row.rowid;
    readText(row.values[0], change.contactId);
    readText(row.values[1], change.network);
    change.sid = readSid(row.value(2));
    change.statusCode = readStatusCode(row.value(3));
    readText(row.values[4], change.description);
    const char* date = row.value(5);
    change.seconds = readSeconds(date);
    // Also refuses NaN.
    if (change.seconds > -9.2e18 && change.seconds < 9.2e18)
        change.time = static_cast<int64_t>(change.seconds);
    else
        change.time.reset();
    wchar_t pageDate[dateTextLength + 1];
    formatChangeDate(date, pageDate);
    change.pageDate.assign(pageDate, pageDate + wcslen(pageDate));   // ASCII digits and signs
}

// Runs a batch end statement: the rowid found, or fallback when the range
// holds fewer rows.
int64_t batchEnd(Statement& statement, int64_t low, int64_t high, int offset, int64_t fallback)
{
    statement.bind(1, low);
    statement.bind(2, high);
    statement.bind(3, static_cast<int64_t>(offset));
    const int64_t end = statement.step() ? statement.integer(0) : fallback;
    statement.reset();
    return end;
}

// Reads the rows between low and high, at most limit (-1: all) of them,
// and hands them to visit once the statement has ended: while it runs it
// only copies bytes, so its shared lock lasts as short as it can, and
// however slow the consumer, it holds no lock. rows is reused from batch to
// batch. Returns the number of rows read.
int64_t readBatch(Statement& statement, int64_t low, int64_t high, int64_t limit,
                  std::vector<RawRow>& rows, Change& change,
                  const std::function<void(const Change&)>& visit)
{
    statement.bind(1, low);
    statement.bind(2, high);
    statement.bind(3, limit);
    size_t count = 0;
    while (statement.step()) {
        if (count == rows.size())
            rows.emplace_back();
        copyRow(statement, rows[count++]);
    }
    statement.reset();
    for (size_t i = 0; i < count; ++i) {
        readRow(rows[i], change);
        visit(change);
    }
    return static_cast<int64_t>(count);
}

// The share of [first, last] between from and to.
double share(int64_t from, int64_t to, int64_t first, int64_t last)
{
    if (last <= first)
        return 1;
    return static_cast<double>((static_cast<long double>(to) - from) /
                               (static_cast<long double>(last) - first));
}

}  // namespace

std::string statusText(int32_t statusCode)
{
    static const auto names = [] {
        std::array<std::string, 16> all;
        for (int32_t code = 0; code < 16; ++code)
            all[static_cast<size_t>(code)] = host_support::utf8(statusName(code));
        return all;
    }();
    return names[static_cast<uint32_t>(statusCode) & 15u];
}

void checkArchiveTable(const Database& database)
{
    Statement columns(database, "SELECT name FROM pragma_table_info('wtw_desc') ORDER BY cid");
    std::vector<std::string> found;
    while (columns.step())
        found.emplace_back(columns.text(0) ? columns.text(0) : "");
    columns.reset();
    if (found.empty())
        throw ArchiveError(ArchiveProblem::noTable,
                           database.name() + ": no table wtw_desc (is this the messenger's archive?)");
    bool same = found.size() == std::size(archiveColumns);
    for (size_t i = 0; same && i < found.size(); ++i)
        same = found[i] == archiveColumns[i];
    if (!same) {
        std::string have;
        for (const std::string& name : found)
            have += (have.empty() ? "" : ", ") + name;
        std::string want;
        for (const char* name : archiveColumns)
            want += (want.empty() ? "" : ", ") + std::string(name);
        throw ArchiveError(ArchiveProblem::otherColumns,
                           database.name() + ": the table wtw_desc has the columns " + have +
                               "; the plug-in's are " + want);
    }
}

Snapshot takeSnapshot(const Database& database)
{
    Statement bounds(database, "SELECT min(rowid),max(rowid) FROM wtw_desc");
    Snapshot snapshot;
    if (bounds.step() && !bounds.isNull(0)) {
        snapshot.empty = false;
        snapshot.firstRowid = bounds.integer(0);
        snapshot.lastRowid = bounds.integer(1);
    }
    bounds.reset();
    return snapshot;
}

void readChanges(const Database& database, const ReadRequest& request,
                 const std::function<void(const Change&)>& visit,
                 const std::function<void(double)>& progress)
{
    const Snapshot& snapshot = request.snapshot;
    if (snapshot.empty)
        return;
    const bool newestFirst = request.order == ReadOrder::newestFirst;
    const int batch = request.batchRows > 0 ? request.batchRows : 1;
    Statement read(database, newestFirst ? readNewestFirst : readRecorded);
    if (request.contactId)
        read.bind(4, *request.contactId);
    std::optional<Statement> end;
    if (request.contactId)
        end.emplace(database, newestFirst ? batchEndNewestFirst : batchEndRecorded);

    const int64_t first = snapshot.firstRowid;
    const int64_t last = snapshot.lastRowid;
    std::vector<RawRow> rows;
    Change change;
    // The range still to read is [low, high]; each batch takes rows off one
    // end, up to `reached`.
    int64_t low = first;
    int64_t high = last;
    for (;;) {
        int64_t reached = 0;
        if (end) {
            // As many rows of the table as a batch, whoever's they are.
            if (newestFirst) {
                reached = batchEnd(*end, low, high, batch - 1, low);
                readBatch(read, reached, high, -1, rows, change, visit);
            } else {
                reached = batchEnd(*end, low, high, batch - 1, high);
                readBatch(read, low, reached, -1, rows, change, visit);
            }
        } else {
            const int64_t count = readBatch(read, low, high, batch, rows, change, visit);
            if (count < batch)
                reached = newestFirst ? low : high;
            else
                reached = rows[static_cast<size_t>(count - 1)].rowid;
        }
        if (newestFirst) {
            if (progress)
                progress(share(reached, last, first, last));
            if (reached <= low)
                break;
            high = reached - 1;
        } else {
            if (progress)
                progress(share(first, reached, first, last));
            if (reached >= high)
                break;
            low = reached + 1;
        }
    }
}

}  // namespace trail
