#include "trail/core/database.h"

#include "host/support/text.h"

#include <sqlite3.h>

namespace trail {

namespace {

bool isPlainUriByte(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '-' || c == '.' || c == '_' || c == '~' || c == '/' || c == ':';
}

ArchiveProblem problemOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ArchiveProblem::locked;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ArchiveProblem::cannotOpen;
    default:
        return ArchiveProblem::notADatabase;
    }
}

}  // namespace

std::string readOnlyUri(std::wstring_view path)
{
    std::string name = host_support::utf8(path);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // "file:///C:/dir/x" for a drive letter; a UNC path "//server/share/x"
    // keeps its two slashes after an empty authority: "file:////server/...".
    std::string uri = name.size() >= 2 && name[1] == ':' ? "file:///" : "file://";
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (isPlainUriByte(byte)) {
            uri += c;
        } else {
            uri += '%';
            uri += hex[byte >> 4];
            uri += hex[byte & 15];
        }
    }
    uri += "?mode=ro";
    return uri;
}

Database::Database(std::wstring_view path) : name_(host_support::utf8(path))
{
    const int rc = sqlite3_open_v2(readOnlyUri(path).c_str(), &db_,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw ArchiveError(problemOf(rc), name_ + ": cannot be opened (" + message + ")");
    }
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

Database::~Database() { sqlite3_close(db_); }

void Database::fail(int rc, const std::string& what) const
{
    const ArchiveProblem problem = problemOf(rc);
    std::string message = name_ + ": ";
    switch (problem) {
    case ArchiveProblem::locked:
        message += "still locked by another program after " + std::to_string(busyTimeoutMs) +
                   " ms; try again when the messenger is not writing";
        break;
    case ArchiveProblem::notADatabase:
        message += rc == SQLITE_NOTADB ? "not an SQLite database"
                                       : what + " failed: " + sqlite3_errmsg(db_);
        break;
    default:
        message += what + " failed: " + sqlite3_errmsg(db_);
        break;
    }
    throw ArchiveError(problem, message);
}

Statement::Statement(const Database& database, const char* sql) : database_(database)
{
    const int rc = sqlite3_prepare_v2(database.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        database.fail(rc, "reading the archive");
    }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }

void Statement::bind(int index, std::string_view text)
{
    // A null pointer would bind NULL, not the empty text.
    sqlite3_bind_text64(stmt_, index, text.empty() ? "" : text.data(), text.size(),
                        SQLITE_TRANSIENT, SQLITE_UTF8);
}

bool Statement::step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    sqlite3_reset(stmt_);
    database_.fail(rc, "reading the archive");
}

void Statement::reset() { sqlite3_reset(stmt_); }

const char* Statement::text(int column) const
{
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
}

const wchar_t* Statement::text16(int column) const
{
    return static_cast<const wchar_t*>(sqlite3_column_text16(stmt_, column));
}

int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

bool Statement::isInteger(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER;
}

}  // namespace trail
