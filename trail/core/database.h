// A read-only SQLite connection and its prepared statements, each owned by
// one object that closes or finalizes it however the code leaves.
#pragma once

#include "trail/core/archive_error.h"

#include <cstdint>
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
std::string readOnlyUri(std::wstring_view path);

class Database {
public:
    // Opens the database at path (a full Windows path) read-only, never
    // creating it, with the busy time-out set. Throws ArchiveError.
    explicit Database(std::wstring_view path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    sqlite3* handle() const { return db_; }
    // What the file is called in messages.
    const std::string& name() const { return name_; }

    // Throws the ArchiveError that SQLite's result code rc stands for, with
    // SQLite's message after what.
    [[noreturn]] void fail(int rc, const std::string& what) const;

private:
    sqlite3* db_ = nullptr;
    std::string name_;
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
