#include "trail/core/database.h"

#include "trail/core/read_ahead_vfs.h"

#include "common/text.h"

#include <sqlite3.h>
#include <windows.h>

#include <cstring>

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

// The size of a file, -1 when there is none.
int64_t fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    return static_cast<int64_t>((uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

// Whether the file's header says the database is in WAL mode: an SQLite
// header with 2, write-ahead logging, as its read version (byte 19).
// Anything else, an unreadable file too, is left to SQLite to judge.
bool inWalMode(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    unsigned char header[20] = {};
    DWORD read = 0;
    const bool whole = ReadFile(file, header, sizeof header, &read, nullptr) && read == sizeof header;
    CloseHandle(file);
    return whole && std::memcmp(header, "SQLite format 3", 16) == 0 && header[19] == 2;
}

// A -wal no longer than its header holds no change.
constexpr int64_t logHeaderSize = 32;

// Whether a first read that failed failed for the shared memory: the -shm
// cannot be opened, mapped, locked or, read-only, trusted. Locks and
// damage are the archive's own failures.
bool sharedMemoryFailed(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_NOMEM:
        return false;
    default:
        return true;
    }
}

}  // namespace

std::string readOnlyUri(std::wstring_view path, bool immutable)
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
    uri += immutable ? "?mode=ro&immutable=1" : "?mode=ro";
    return uri;
}

Database::Database(std::wstring_view path) : path_(path), name_(host_support::utf8(path))
{
    const std::wstring file(path);
    if (!inWalMode(file)) {
        open(path, false);
        return;
    }
    // In WAL mode SQLite makes a missing -wal or -shm as it reads, and a
    // -shm is made anew when it opens one read-only (it opens it with
    // OPEN_ALWAYS). So the log is read only where both are there.
    const int64_t log = fileSize(file + L"-wal");
    const bool sharedMemory = fileSize(file + L"-shm") >= 0;
    if (log >= 0 && sharedMemory) {
        open(path, false);
        // The log and the shared memory are opened by the first read.
        const int rc = sqlite3_exec(db_, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            return;
        if (!sharedMemoryFailed(rc)) {
            try {
                fail(rc);
            } catch (...) {
                close();
                throw;
            }
        }
        close();
        unreadLog_ = UnreadLog::sharedMemoryUnusable;
    } else if (log > logHeaderSize) {
        unreadLog_ = UnreadLog::noSharedMemory;
    }
    open(path, true);
}

Database::Database(Like, const Database& like)
    : path_(like.path_), name_(like.name_), unreadLog_(like.unreadLog_)
{
    open(path_, like.immutable_);
}

std::unique_ptr<Database> Database::another() const
{
    return std::unique_ptr<Database>(new Database(Like{}, *this));
}

void Database::open(std::wstring_view path, bool immutable)
{
    immutable_ = immutable;
    // No mutex: trail uses a connection from one thread only.
    const int rc = sqlite3_open_v2(readOnlyUri(path, immutable).c_str(), &db_,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                   readAheadVfs());
    if (rc != SQLITE_OK) {
        const std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        close();
        throw ArchiveError(problemOf(rc), ArchiveFault::cannotOpen, name_, message);
    }
    // The last connection to a WAL archive checkpoints it as it closes and
    // removes its -wal and -shm. A read-only one cannot take the lock for
    // that; trail's says so besides, whatever SQLite's rules become.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Pages come from the read-ahead window (read_ahead_vfs.h) and are read
    // once each: the cache needs little more than a statement's way down
    // the table (SQLite's default keeps 2 MB a connection). The pragma reads
    // the schema; before the busy time-out is set, a locked archive leaves
    // the default at once rather than make the first read wait twice.
    sqlite3_exec(db_, "PRAGMA cache_size=-256", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db_, busyTimeoutMs);
}

void Database::close()
{
    sqlite3_close(db_);
    db_ = nullptr;
}

Database::~Database() { close(); }

void Database::fail(int rc) const
{
    const ArchiveProblem problem = problemOf(rc);
    const ArchiveFault fault = problem == ArchiveProblem::locked ? ArchiveFault::locked
                               : rc == SQLITE_NOTADB             ? ArchiveFault::notADatabase
                                                                 : ArchiveFault::readFailed;
    throw ArchiveError(problem, fault, name_,
                       fault == ArchiveFault::readFailed ? sqlite3_errmsg(db_) : std::string());
}

Statement::Statement(const Database& database, const char* sql) : database_(database)
{
    const int rc = sqlite3_prepare_v2(database.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        database.fail(rc);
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
    database_.fail(rc);
}

void Statement::reset() { sqlite3_reset(stmt_); }

const char* Statement::text(int column) const
{
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
}

size_t Statement::textBytes(int column) const
{
    return static_cast<size_t>(sqlite3_column_bytes(stmt_, column));
}

std::string_view Statement::storedBytes(int column) const
{
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        // A blob's bytes are a text's own; an empty one has no pointer.
        const void* bytes = sqlite3_column_blob(stmt_, column);
        const size_t size = textBytes(column);
        return bytes ? std::string_view(static_cast<const char*>(bytes), size) : std::string_view("", 0);
    }
    default:   // a number, as SQLite writes it
        return {text(column), textBytes(column)};
    }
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
