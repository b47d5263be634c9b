// Owners of SQLite's handles for the host side, the tests and the
// benchmarks (trail has its Database and Statement): a connection closed
// and a statement finalized when its owner goes. Over whichever SQLite the
// program links, the host's module or the static one.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>

namespace host_support {

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct SqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using SqliteConnection = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// Opens the database at a UTF-16 path with sqlite3_open16 (made when
// missing). The result code is in rc; a connection that failed to open is
// still returned, for its message, and closed with its owner.
inline SqliteConnection openSqlite(const std::wstring& path, int& rc)
{
    sqlite3* db = nullptr;
    rc = sqlite3_open16(path.c_str(), &db);
    return SqliteConnection(db);
}

// The same with the flags of sqlite3_open_v2 (the path given as UTF-8).
inline SqliteConnection openSqlite(const std::string& utf8Path, int flags, int& rc)
{
    sqlite3* db = nullptr;
    rc = sqlite3_open_v2(utf8Path.c_str(), &db, flags, nullptr);
    return SqliteConnection(db);
}

// A statement prepared on db; null with rc the error when it cannot be.
inline SqliteStatement prepareSqlite(sqlite3* db, const char* sql, int& rc)
{
    sqlite3_stmt* statement = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    return SqliteStatement(statement);
}

// The text of what went wrong on a connection: its message, or the result
// code's when there is no connection.
inline std::string sqliteMessage(sqlite3* db, int rc)
{
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

}  // namespace host_support
