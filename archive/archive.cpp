#include "archive/archive.h"

#include "archive/host_log.h"
#include "archive/sqlite_api.h"
#include "archive/statements.h"
#include "archive/utf16_text.h"
#include "archive/writer_turn.h"
#include "plugin/plugin_state.h"
#include "plugin/texts.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

namespace {

// What one statement left behind once its connection is closed.
struct StatementOutcome {
    int openCode = sqliteCodes::ok;
    int statementCode = sqliteCodes::ok;
    std::string errorText;                  // UTF-8, from SQLite
    int columnCount = 0;
    std::vector<std::string> columnNames;
    std::vector<std::string> values;        // columnCount per row
    std::vector<char> isNull;               // one per value
    bool utf16 = false;                     // the database's texts are UTF-16
};

// SQLite reads a UTF-16 text that begins with U+FEFF or U+FFFE as one that
// begins with a byte order mark: it drops that character, or reads the rest
// byte-swapped. Such a text is bound behind a mark of the machine's own
// order, which SQLite removes, so the text itself arrives unchanged.
int bindText(sqlite3_stmt* stmt, int index, const wchar_t* text)
{
    constexpr wchar_t byteOrderMark = 0xFEFF;
    constexpr wchar_t swappedMark = 0xFFFE;
    if (text[0] != byteOrderMark && text[0] != swappedMark)
        return sqlite3_bind_text16(stmt, index, text, -1, sqliteTransient);
    try {
        const std::wstring marked = byteOrderMark + std::wstring(text);
        return sqlite3_bind_text16(stmt, index, marked.c_str(), -1, sqliteTransient);
    } catch (...) {
        return sqliteCodes::noMemory;
    }
}

// The text of a failed bind: its own. SQLite sets the connection's
// message in the bind that fails; a marked copy that the plug-in could not
// make gets SQLite's wording for that.
std::string bindFailureText(sqlite3* db, int code)
{
    return code == sqliteCodes::noMemory ? texts::outOfMemory : sqlite3_errmsg(db);
}

int bindValue(sqlite3_stmt* stmt, int index, const StatementValue& value)
{
    switch (value.kind) {
    case StatementValue::text:
        return bindText(stmt, index, value.textValue ? value.textValue : L"");
    case StatementValue::int32:
        return sqlite3_bind_int(stmt, index, static_cast<int32_t>(value.numberValue));
    case StatementValue::int64:
        return sqlite3_bind_int64(stmt, index, value.numberValue);
    }
    return sqliteCodes::ok;
}

// Whether the database keeps its texts in UTF-16 (the messenger's archive
// does): "UTF-16le" or "UTF-16be". Asked while the statement has a row, so
// the schema is read and the shared lock held: the answer never waits.
bool holdsUtf16(sqlite3* db)
{
    sqlite3_stmt* stmt = nullptr;
    bool utf16 = false;
    if (sqlite3_prepare_v2(db, statements::selectEncoding, -1, &stmt, nullptr) == sqliteCodes::ok &&
        sqlite3_step(stmt) == sqliteCodes::row) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        utf16 = name && std::strncmp(name, "UTF-16", 6) == 0;
    }
    sqlite3_finalize(stmt);
    return utf16;
}

// The values of the row as UTF-8. A UTF-16 database's values are read as
// UTF-16 and converted here (utf16_text.h): SQLite's conversion would pair
// a lone surrogate with the character after it.
void collectRow(sqlite3* db, sqlite3_stmt* stmt, StatementOutcome& outcome)
{
    if (outcome.columnNames.empty()) {
        outcome.columnCount = sqlite3_column_count(stmt);
        for (int column = 0; column < outcome.columnCount; ++column) {
            const char* name = sqlite3_column_name(stmt, column);
            outcome.columnNames.emplace_back(name ? name : "");
        }
        outcome.utf16 = holdsUtf16(db);
    }
    for (int column = 0; column < outcome.columnCount; ++column) {
        if (outcome.utf16) {
            const auto* text = static_cast<const wchar_t*>(sqlite3_column_text16(stmt, column));
            outcome.values.emplace_back();
            utf8FromUtf16(text, outcome.values.back());
            outcome.isNull.push_back(text == nullptr);
            continue;
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        outcome.values.emplace_back(text ? text : "");
        outcome.isNull.push_back(text == nullptr);
    }
}

// Opens the database, runs the statement to its end and closes the
// database again; a lock of another connection is waited for up to
// busyTimeoutMs. Never throws: running out of memory while collecting rows
// ends the statement as SQLite would.
void runOnConnection(const wchar_t* path, const char* statement,
                     std::initializer_list<StatementValue> values, int busyTimeoutMs,
                     StatementOutcome& outcome)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    outcome.openCode = sqlite3_open16(path, &db);
    if (outcome.openCode == sqliteCodes::ok) {
        sqlite3_busy_timeout(db, busyTimeoutMs);
        // Each failure's text is taken right after the call that failed.
        int rc = sqlite3_prepare_v2(db, statement, -1, &stmt, nullptr);
        if (rc != sqliteCodes::ok)
            outcome.errorText = sqlite3_errmsg(db);
        int index = 1;
        for (const StatementValue& value : values) {
            if (rc != sqliteCodes::ok)
                break;
            rc = bindValue(stmt, index++, value);
            if (rc != sqliteCodes::ok)
                outcome.errorText = bindFailureText(db, rc);
        }
        try {
            while (rc == sqliteCodes::ok || rc == sqliteCodes::row) {
                rc = sqlite3_step(stmt);
                if (rc == sqliteCodes::row)
                    collectRow(db, stmt, outcome);
                else if (rc != sqliteCodes::done)
                    outcome.errorText = sqlite3_errmsg(db);
            }
        } catch (...) {
            // Keep the rows that were collected whole.
            const size_t columns = static_cast<size_t>(outcome.columnCount);
            const size_t kept = columns ? std::min(outcome.values.size(), outcome.isNull.size()) /
                                              columns * columns
                                        : 0;
            outcome.values.resize(kept);
            outcome.isNull.resize(kept);
            rc = sqliteCodes::noMemory;
            outcome.errorText = texts::outOfMemory;
        }
        outcome.statementCode = rc == sqliteCodes::done ? sqliteCodes::ok : rc;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

std::wstring wideFromUtf8(const std::string& text)
{
    int needed = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
    if (needed < 1)
        return {};
    std::wstring wide(static_cast<size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), needed);
    wide.resize(static_cast<size_t>(needed - 1));
    return wide;
}

void logStatementFailure(int code, const std::string& errorText)
{
    logMessage(hostFunctions, logLevel, texts::logTag, texts::logStatementFailed, code,
               wideFromUtf8(errorText).c_str());
}

// Hands the collected rows to the handler, one call per row. Returns false
// when the handler asked to stop.
bool deliverRows(StatementOutcome& outcome, RowHandler rowHandler)
{
    if (outcome.columnCount == 0)
        return true;
    const size_t columns = static_cast<size_t>(outcome.columnCount);
    std::vector<char*> names(columns);
    std::vector<char*> row(columns);
    for (size_t column = 0; column < columns; ++column)
        names[column] = outcome.columnNames[column].data();
    for (size_t first = 0; first < outcome.values.size(); first += columns) {
        for (size_t column = 0; column < columns; ++column)
            row[column] = outcome.isNull[first + column] ? nullptr
                                                         : outcome.values[first + column].data();
        if (rowHandler(nullptr, outcome.columnCount, row.data(), names.data()) != 0)
            return false;
    }
    return true;
}

// Logs what went wrong, if anything; returns false when the database did
// not open.
bool reportOutcome(const StatementOutcome& outcome)
{
    if (outcome.openCode != sqliteCodes::ok) {
        logMessage(hostFunctions, logLevel, texts::logTag, texts::logOpenFailed,
                   outcome.openCode);
        return false;
    }
    if (outcome.statementCode != sqliteCodes::ok)
        logStatementFailure(outcome.statementCode, outcome.errorText);
    return true;
}

void logUnusablePath()
{
    logMessage(hostFunctions, logLevel, texts::logTag, texts::logOpenFailed,
               sqliteCodes::cantOpen);
}

}  // namespace

ArchivePath archiveDatabasePath()
{
    ArchivePath path = {};
    if (!hostFunctions || !hostFunctions->callService)
        return path;
    wchar_t directory[profileDirCapacity] = {};
    ProfileDirRequest request = {};
    request.size = sizeof request;
    request.buffer = directory;
    request.capacity = profileDirCapacity;
    hostFunctions->callService(hostNames::getProfileDir, reinterpret_cast<WPARAM>(&request), 0);

    // An empty directory would put the archive beside the host's working
    // folder, and an unterminated one cannot be read safely: no path.
    const size_t length = wcsnlen(directory, profileDirCapacity);
    if (length == 0 || length == profileDirCapacity)
        return path;
    static_assert(profileDirCapacity - 1 + std::size(archiveFileSuffix) <= archivePathCapacity);
    wmemcpy(path.text, directory, length);
    wmemcpy(path.text + length, archiveFileSuffix, std::size(archiveFileSuffix));
    path.valid = true;
    return path;
}

bool runArchiveStatement(const char* statement, std::initializer_list<StatementValue> values,
                         RowHandler rowHandler, int* statementCode)
{
    int unused = 0;
    int& code = statementCode ? *statementCode : unused;
    const ArchivePath path = archiveDatabasePath();
    if (!path.valid) {
        code = sqliteCodes::cantOpen;
        logUnusablePath();
        return false;
    }

    StatementOutcome outcome;
    runOnConnection(path.text, statement, values, archiveBusyTimeoutMs, outcome);
    code = outcome.openCode != sqliteCodes::ok ? outcome.openCode : outcome.statementCode;
    if (outcome.openCode == sqliteCodes::ok && rowHandler && !deliverRows(outcome, rowHandler)) {
        code = sqliteCodes::abort;
        logStatementFailure(sqliteCodes::abort, texts::statementAborted);
        return true;
    }
    return reportOutcome(outcome);
}

void logArchiveFailure(const ArchiveFailure& failure)
{
    if (failure.opening)
        logMessage(hostFunctions, logLevel, texts::logTag, texts::logOpenFailed, failure.code);
    else
        logStatementFailure(failure.code, failure.text);
}

bool isBusyCode(int code)
{
    const int primary = code & 0xff;
    return primary == sqliteCodes::busy || primary == sqliteCodes::locked;
}

namespace {

// Runs one statement without values or rows (BEGIN, COMMIT, ROLLBACK).
// Returns SQLite's code; a failure is added to failures with its text.
int runPlain(sqlite3* db, const char* statement, std::vector<ArchiveFailure>& failures)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, statement, -1, &stmt, nullptr);
    if (rc == sqliteCodes::ok) {
        rc = sqlite3_step(stmt);
        if (rc == sqliteCodes::done)
            rc = sqliteCodes::ok;
    }
    if (rc != sqliteCodes::ok)
        failures.push_back({false, rc, sqlite3_errmsg(db)});
    sqlite3_finalize(stmt);
    return rc;
}

// Binds the six values of row to the insert and steps it once. Returns
// SQLite's code; a failure is added to failures with its own text.
int insertRow(sqlite3* db, sqlite3_stmt* insert, const ChangeForArchive& row,
              std::vector<ArchiveFailure>& failures)
{
    const StatementValue values[] = {
        textValue(row.contactId.c_str()), textValue(row.networkName.c_str()),
        int32Value(row.networkSid),       int32Value(row.statusCode),
        textValue(row.description.c_str()), int64Value(row.changeDate),
    };
    int rc = sqliteCodes::ok;
    int index = 1;
    for (const StatementValue& value : values) {
        rc = bindValue(insert, index++, value);
        if (rc != sqliteCodes::ok) {
            failures.push_back({false, rc, bindFailureText(db, rc)});
            break;
        }
    }
    if (rc == sqliteCodes::ok) {
        rc = sqlite3_step(insert);
        if (rc == sqliteCodes::done)
            rc = sqliteCodes::ok;
        else
            failures.push_back({false, rc, sqlite3_errmsg(db)});
    }
    sqlite3_reset(insert);
    return rc;
}

}  // namespace

InsertOutcome insertArchiveRows(const std::deque<ChangeForArchive>& rows, size_t first, size_t end,
                                ArchiveClock deadline)
{
    const size_t count = end - first;
    InsertOutcome outcome;
    outcome.stored.assign(count, false);
    outcome.refused.assign(count, false);
    sqlite3* db = nullptr;
    const int openCode = sqlite3_open16(rows[first].archivePath.c_str(), &db);
    if (openCode != sqliteCodes::ok) {
        outcome.failures.push_back({true, openCode, {}});
        sqlite3_close(db);
        return outcome;
    }
    sqlite3_busy_timeout(db, millisecondsUntil(deadline));

    // The write lock first, so that waiting for it is all the waiting
    // there is; then the rows, then one commit. A row whose refusal rolled
    // the transaction back ends the attempt: the next one leaves it out.
    // Each attempt refuses one row more, so there are at most count + 1.
    std::vector<ArchiveFailure> busyFailures;
    // A step's failures go with the busy one or with the others.
    auto note = [&](int code, const std::vector<ArchiveFailure>& found) {
        std::vector<ArchiveFailure>& into = isBusyCode(code) ? busyFailures : outcome.failures;
        into.insert(into.end(), found.begin(), found.end());
    };
    int rc = sqliteCodes::ok;
    bool again = true;
    while (again) {
        again = false;
        outcome.stored.assign(count, false);
        std::vector<ArchiveFailure> found;
        rc = runPlain(db, statements::beginWrite, found);
        note(rc, found);
        if (rc != sqliteCodes::ok)
            break;
        bool anyInserted = false;
        sqlite3_stmt* insert = nullptr;
        rc = sqlite3_prepare_v2(db, statements::insertStatusChange, -1, &insert, nullptr);
        if (rc != sqliteCodes::ok)
            note(rc, {{false, rc, sqlite3_errmsg(db)}});
        for (size_t row = first; rc == sqliteCodes::ok && row < end; ++row) {
            if (outcome.refused[row - first])
                continue;
            found.clear();
            const int rowCode = insertRow(db, insert, rows[row], found);
            note(rowCode, found);
            if (rowCode == sqliteCodes::ok) {
                outcome.stored[row - first] = true;
                anyInserted = true;
                continue;
            }
            const bool rolledBack = sqlite3_get_autocommit(db) != 0;
            if (isBusyCode(rowCode)) {
                rc = rowCode;
            } else if (!rolledBack) {
                // The statement alone was undone (a CHECK, a trigger's
                // RAISE(ABORT)): the row is refused, the others go on.
                outcome.refused[row - first] = true;
            } else if ((rowCode & 0xff) == sqliteCodes::constraint) {
                // The table refused the row and took the transaction with
                // it: it begins again without the row.
                outcome.refused[row - first] = true;
                again = true;
                break;
            } else {
                // An error that rolled the whole transaction back (a full
                // disk, an I/O error): the rows after it must not go in
                // one by one.
                rc = rowCode;
            }
        }
        sqlite3_finalize(insert);
        if (again)
            continue;
        if (rc == sqliteCodes::ok && anyInserted) {
            found.clear();
            rc = runPlain(db, statements::commitWrite, found);
            note(rc, found);
        }
        if (rc != sqliteCodes::ok || !anyInserted) {
            std::vector<ArchiveFailure> ignored;
            runPlain(db, statements::rollBackWrite, ignored);
        }
    }
    sqlite3_close(db);

    // Nothing is stored unless the commit was.
    if (rc != sqliteCodes::ok)
        outcome.stored.assign(count, false);
    outcome.busy = isBusyCode(rc);
    if (!busyFailures.empty())
        outcome.busyFailure = busyFailures.back();
    return outcome;
}
