// The archive database.
//
// Every statement gets a connection of its own: runArchiveStatement asks
// the host for the profile directory, opens the database below it, runs
// one statement, closes the database and only then hands the result rows
// to the caller. The recorder's inserts go through insertArchiveRows: the
// rows kept from earlier and the new one on one connection. Failures go to
// the host log, never up to the caller.
#pragma once

#include "archive/writer_turn.h"
#include "plugin/host_api.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <vector>

inline constexpr size_t profileDirCapacity = 512;
inline constexpr size_t archivePathCapacity = 600;
inline constexpr wchar_t archiveFileSuffix[] = L".archive\\database.sq3";

// How long a statement waits for a lock held by another connection (the
// host's own archive lives in the same file) before it fails. A write
// spends this one budget on its turn among the plug-in's writers and on
// SQLite's lock together, counted from the moment its change arrived.
inline constexpr int archiveBusyTimeoutMs = 1000;

// The database path: the profile directory exactly as the host gives it,
// followed by archiveFileSuffix. valid is false when the host leaves the
// directory empty or unterminated within its 512 code units; text is then
// empty.
struct ArchivePath {
    bool valid;
    wchar_t text[archivePathCapacity];
};
ArchivePath archiveDatabasePath();

// One value bound to a statement parameter.
struct StatementValue {
    enum Kind : int32_t { text, int32, int64 };
    Kind kind;
    const wchar_t* textValue;   // for text; null binds the empty text
    int64_t numberValue;        // for int32 and int64
};
inline StatementValue textValue(const wchar_t* value) { return {StatementValue::text, value, 0}; }
inline StatementValue int32Value(int32_t value) { return {StatementValue::int32, nullptr, value}; }
inline StatementValue int64Value(int64_t value) { return {StatementValue::int64, nullptr, value}; }

// A row handler in the form of SQLite's exec callback: context (always
// null), the number of columns, the row's values as UTF-8 (null for NULL)
// and the column names. The texts live only during the call. Returns 0 to
// go on; anything else stops the rows, and the statement counts as failed.
// A UTF-16 database's texts arrive with each lone surrogate as U+FFFD
// (utf16_text.h), a UTF-8 database's as SQLite has them.
using RowHandler = int (*)(void* context, int columnCount, char** columnValues,
                           char** columnNames);

// Runs statement (UTF-8) with values bound in order. Rows are collected
// while the database is open and handed to rowHandler, in SQLite's order,
// after it is closed, so that no caller holds the database's lock while it
// works on a row. A reader takes no turn: it holds SQLite's shared lock
// only while the rows are collected, and waits for a foreign lock up to
// the busy time-out. Returns false when the database could not be opened
// ("sqlite3_open error %d" logged), true otherwise, also when the
// statement failed ("sqlite3_exec error %d %s" logged). statementCode,
// when given, receives SQLite's code of what failed: the open's, the
// statement's (isBusyCode when the lock did not come within the busy
// time-out), SQLITE_ABORT when the row handler stopped, and 0 when the
// statement ran to its end.
bool runArchiveStatement(const char* statement, std::initializer_list<StatementValue> values,
                         RowHandler rowHandler, int* statementCode = nullptr);

// A row of wtw_desc that the recorder has yet to store, with the archive
// it belongs to: the one of the profile directory at the moment its change
// arrived, and the number of its arrival among the writers (writer_turn.h),
// by which kept rows stay in order. The row owns its texts.
struct ChangeForArchive {
    std::wstring archivePath;
    std::wstring contactId;
    std::wstring networkName;
    int32_t networkSid = 0;
    int32_t statusCode = 0;
    std::wstring description;
    int64_t changeDate = 0;
    uint64_t sequence = 0;
};

// A failure to log once the writer's turn is over: "sqlite3_open error %d"
// when opening failed, "sqlite3_exec error %d %s" otherwise.
struct ArchiveFailure {
    bool opening = false;
    int code = 0;
    std::string text;   // SQLite's, UTF-8
};
void logArchiveFailure(const ArchiveFailure& failure);

// SQLITE_BUSY and SQLITE_LOCKED, extended codes included: another
// connection holds the lock the statement needs, now but not for good.
bool isBusyCode(int code);

// What inserting rows came to, one entry per row in stored and refused.
struct InsertOutcome {
    // The database stayed busy or locked until the deadline: no row was
    // stored, and busyFailure says so. The rows not refused may be tried
    // again.
    bool busy = false;
    ArchiveFailure busyFailure;
    std::vector<char> stored;
    // Refused by the table itself (a constraint, a trigger): such a row is
    // never stored, and its failure is among failures.
    std::vector<char> refused;
    std::vector<ArchiveFailure> failures;   // but the busy one, in the order they happened
};

// Inserts rows[first, end), which all belong to the archive of
// rows[first], on one connection and in one transaction: one lock and one
// journal for all of them, and either every row that SQLite takes is
// stored or, when the database stays busy, none is. A row that the table
// refuses is not stored, and costs only itself: when its refusal rolled
// the whole transaction back (a trigger's RAISE(ROLLBACK), a constraint
// ON CONFLICT ROLLBACK), the transaction begins again without it, so the
// others are stored once each, in their order. Another failure (a missing
// table, a full disk) stores none. The caller holds the writer's turn;
// SQLite's locks are waited for until deadline. Nothing is logged here:
// the caller logs the failures once its turn is over.
InsertOutcome insertArchiveRows(const std::deque<ChangeForArchive>& rows, size_t first, size_t end,
                                ArchiveClock deadline);
