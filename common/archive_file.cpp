/*
 * Creates a profile's archive database and fills it with rows. The paths are built by plain
 * concatenation onto the profile directory, and createArchive makes the folder first, then the
 * database and its table. appendArchiveRows only inserts, so the table has to exist before it
 * runs. Rows travel as TableRow values whose numbers are SQL literal texts, and the helpers in the
 * unnamed namespace decide for each number whether it is bound or written into the statement.
 */
#include "common/archive_file.h"

#include "common/file_system.h"
#include "common/sqlite_handles.h"
#include "common/text.h"

#include <windows.h>

#include <charconv>
#include <utility>

namespace host_support {

std::wstring archiveFolder(const std::wstring& profileDirectory)
{
    // No separator is added here: "C:\p\" gives "C:\p\.archive\", while "C:\p" would give
    // "C:\p.archive\".
    return profileDirectory + archiveFolderSuffix;
}

std::wstring archivePath(const std::wstring& profileDirectory)
{
    return archiveFolder(profileDirectory) + archiveFileName;
}

bool createArchive(const std::wstring& profileDirectory, std::string& problem)
{
    const std::wstring folder = archiveFolder(profileDirectory);
    // CreateDirectoryW makes only the last level, so the profile directory itself must exist. A
    // folder that is there already is accepted.
    if (!isFolder(folder) && !CreateDirectoryW(folder.c_str(), nullptr)) {
        problem = utf8(folder.substr(0, folder.size() - 1)) + ": cannot create the archive folder";
        return false;
    }
    const std::wstring database = archivePath(profileDirectory);
    int rc = SQLITE_OK;
    const SqliteConnection db = openSqlite(database, rc);
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.get(), archiveTableSql, nullptr, nullptr, &error);
    // After a failed open sqlite3_exec has not run and error is still null, so the message then
    // comes from the connection.
    if (rc != SQLITE_OK)
        problem = utf8(database) + ": cannot create the archive table: " +
                  (error ? error : sqliteMessage(db.get(), rc));
    // sqlite3_free ignores null, so one call serves success and failure alike.
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

TableRow tableRow(std::wstring contactId, std::wstring network, std::string sid,
                  std::string statusCode, std::optional<std::wstring> description,
                  std::string changeDate)
{
    return TableRow{std::move(contactId), std::move(network),     std::move(sid),
                    std::move(statusCode), std::move(description), std::move(changeDate)};
}

TableRow tableRow(const std::string& contactId, const std::string& network, int64_t sid,
                  int64_t statusCode, const std::string& description, int64_t changeDate)
{
    // std::to_string yields plain decimal integers, which plainInteger accepts, so all rows made
    // this way share one prepared statement. An empty description is stored as empty text, not as
    // NULL.
    return tableRow(wide(contactId), wide(network), std::to_string(sid),
                    std::to_string(statusCode), wide(description), std::to_string(changeDate));
}

namespace {

// A plain 64-bit integer literal is bound, so that rows of plain numbers
// share one statement; any other literal stands in the statement's text.
bool plainInteger(const std::string& literal, int64_t& value)
{
    const char* end = literal.data() + literal.size();
    const auto [last, error] = std::from_chars(literal.data(), end, value);
    // The whole text must be consumed: "1.5" stops at the point and "9223372036854775808" is out
    // of range, so both count as not plain.
    return !literal.empty() && error == std::errc() && last == end;
}

std::string numberSql(const std::string& literal, int parameter)
{
    int64_t value = 0;
    // With parameter 3, "42" becomes "?3" and "NULL" becomes "(NULL)". The literal goes in
    // verbatim, so it must be a valid SQL expression.
    return plainInteger(literal, value) ? "?" + std::to_string(parameter) : "(" + literal + ")";
}

void bindNumber(sqlite3_stmt* stmt, int parameter, const std::string& literal)
{
    int64_t value = 0;
    // The same test as in numberSql, so a value is bound exactly when the statement has that
    // parameter. The two must change together.
    if (plainInteger(literal, value))
        sqlite3_bind_int64(stmt, parameter, value);
}

void bindText(sqlite3_stmt* stmt, int parameter, const std::wstring& text)
{
    // SQLite wants the length in bytes, not characters. SQLITE_TRANSIENT makes it copy the text,
    // so the row may go before the statement does.
    sqlite3_bind_text16(stmt, parameter, text.c_str(),
                        static_cast<int>(text.size() * sizeof(wchar_t)), SQLITE_TRANSIENT);
}

}  // namespace

bool appendArchiveRows(const std::wstring& database, int count,
                       const std::function<TableRow(int)>& rowAt, std::string& problem)
{
    // Closing the connection rolls back a transaction that has not ended.
    int rc = SQLITE_OK;
    const SqliteConnection db = openSqlite(database, rc);
    // Declared after db and therefore destroyed before it: sqlite3_close refuses a connection that
    // still has unfinalized statements.
    SqliteStatement stmt;
    std::string stmtSql;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    for (int i = 0; rc == SQLITE_OK && i < count; ++i) {
        const TableRow row = rowAt(i);
        // The parameters are numbered explicitly, so the description stays ?5 even when a literal
        // takes the place of ?3 or ?4.
        const std::string sql = "INSERT INTO wtw_desc VALUES (?1,?2," + numberSql(row.sid, 3) +
                                "," + numberSql(row.statusCode, 4) + ",?5," +
                                numberSql(row.changeDate, 6) + ")";
        // The statement is prepared again only when its text changes: sids "1" and "2" both give
        // ?3, but "NULL" after them needs a new one.
        if (!stmt || sql != stmtSql) {
            stmt = prepareSqlite(db.get(), sql.c_str(), rc);
            stmtSql = sql;
            if (rc != SQLITE_OK)
                break;
        }
        bindText(stmt.get(), 1, row.contactId);
        bindText(stmt.get(), 2, row.network);
        bindNumber(stmt.get(), 3, row.sid);
        bindNumber(stmt.get(), 4, row.statusCode);
        // Bindings survive sqlite3_reset, so NULL is bound explicitly; otherwise the previous
        // row's description would be written again.
        if (row.description)
            bindText(stmt.get(), 5, *row.description);
        else
            sqlite3_bind_null(stmt.get(), 5);
        bindNumber(stmt.get(), 6, row.changeDate);
        rc = sqlite3_step(stmt.get());
        // A finished INSERT reports SQLITE_DONE, and the reset turns that into SQLITE_OK, which
        // the loop condition needs to go on. Any other code stays in rc and ends the loop.
        if (rc == SQLITE_DONE)
            rc = sqlite3_reset(stmt.get());
    }
    if (rc == SQLITE_OK) {
        stmt.reset();
        rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    // Read while the failed step's message is still the connection's.
    if (rc != SQLITE_OK)
        problem = utf8(database) + ": cannot write the archive's rows: " +
                  sqliteMessage(db.get(), rc);
    return rc == SQLITE_OK;
}

bool appendArchiveRows(const std::wstring& database, const std::vector<TableRow>& rows,
                       std::string& problem)
{
    return appendArchiveRows(
        database, static_cast<int>(rows.size()), [&rows](int i) { return rows[i]; }, problem);
}

}  // namespace host_support
