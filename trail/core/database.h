// A read-only SQLite connection and its prepared statements, each owned by
// one object that closes or finalizes it however the code leaves.
#pragma once

#include "trail/core/archive_error.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace trail {

// How long a statement waits for a writer's lock before it gives up.
inline constexpr int busyTimeoutMs = 1000;

// The URI that opens path (a full Windows path) read-only: "file:///C:/..."
// with every byte that could end or change the name ('%', '?', '#', and
// anything outside the plain characters of a path) percent-encoded.
// Immutable, SQLite reads the file as it is on the disk: no locks, no
// write-ahead log, no shared memory, nothing made beside it.
std::string readOnlyUri(std::wstring_view path, bool immutable = false);

// The changes of a write-ahead log that trail could not read: those still
// in the -wal file of an archive in WAL mode, when reading them would need
// a -shm file that is not there (SQLite would make it) or cannot be used.
enum class UnreadLog {
    none,
    noSharedMemory,         // a -wal without its -shm
    sharedMemoryUnusable,   // a -shm that SQLite cannot open or map
};

class Database {
public:
    // Opens the database at path (a full Windows path) read-only, never
    // creating it, with the busy time-out set, and never making a file
    // beside it nor removing one: an archive in WAL mode is read through
    // its -wal and -shm where both are there (the -shm read-only where it
    // cannot be written, as SQLite does then), and as the file is on the
    // disk (immutable) where either is missing or the -shm cannot be used.
    // Never checkpoints. Throws ArchiveError.
    explicit Database(std::wstring_view path);
    // Another connection to the same file, opened as this one was (through
    // the -wal and -shm, or as the file is on the disk), for a read on
    // another thread beside this one's. Throws ArchiveError.
    std::unique_ptr<Database> another() const;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    // What the file is called in messages.
    const std::string& name() const { return name_; }
    // The -wal's changes that could not be read, if any (and may be
    // missing from what is read).
    UnreadLog unreadLog() const { return unreadLog_; }

    // Throws the ArchiveError that SQLite's result code rc, met reading the
    // archive, stands for, with SQLite's message where it says more.
    [[noreturn]] void fail(int rc) const;

private:
    struct Like {};
    Database(Like, const Database& like);
    void open(std::wstring_view path, bool immutable);
    void close();
    sqlite3* db_ = nullptr;
    std::wstring path_;
    bool immutable_ = false;
    std::string name_;
    UnreadLog unreadLog_ = UnreadLog::none;
};

class Statement {
public:
    // Prepares sql on database; throws ArchiveError.
    Statement(const Database& database, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, int64_t value);
    void bind(int index, std::string_view text);   // copied by SQLite

    // Steps to the next row: true for a row, false at the end. Throws
    // ArchiveError.
    bool step();
    // Ends the statement's read, so that its lock goes, and keeps the
    // bindings for the next run.
    void reset();

    // A column of the current row as SQLite's text, as the page reads it:
    // zero-terminated UTF-8 (numbers as decimal text), null for NULL. Valid
    // until the next step or reset.
    const char* text(int column) const;
    // The length in bytes of the text that text(column) gave, which may
    // hold zero bytes.
    size_t textBytes(int column) const;
    // The value's bytes as the file keeps them, without the zero that
    // SQLite ends a text with by copying it: a text or blob where it lies
    // (a text in the database's encoding: in a UTF-8 database what
    // text(column) gives), a number as text(column) writes it; a null
    // data() for NULL. Valid as text(column) is.
    std::string_view storedBytes(int column) const;
    // The same as zero-terminated UTF-16 in the machine's order, as a
    // UTF-16 database keeps it; null for NULL.
    const wchar_t* text16(int column) const;
    int64_t integer(int column) const;
    bool isNull(int column) const;
    bool isInteger(int column) const;   // SQLite holds an integer there

private:
    const Database& database_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace trail
