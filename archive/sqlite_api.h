// The few SQLite functions the plug-in calls, declared here rather than
// taken from a header: inside the messenger they come from the host's own
// module "libSQ3.module", which may be an old SQLite 3, so only calls that
// every SQLite 3 release has are listed. libSQ3.def beside this file names
// the same functions for the import library.
#pragma once

#include <cstdint>

extern "C" {

struct sqlite3;
struct sqlite3_stmt;

using sqlite3_destructor_type = void (*)(void*);

int sqlite3_open16(const void* fileName, sqlite3** db);
int sqlite3_close(sqlite3* db);
int sqlite3_busy_timeout(sqlite3* db, int milliseconds);
int sqlite3_get_autocommit(sqlite3* db);
const char* sqlite3_errmsg(sqlite3* db);

int sqlite3_prepare_v2(sqlite3* db, const char* sql, int sqlBytes, sqlite3_stmt** stmt,
                       const char** tail);
int sqlite3_bind_text16(sqlite3_stmt* stmt, int index, const void* text, int bytes,
                        sqlite3_destructor_type destructor);
int sqlite3_bind_int(sqlite3_stmt* stmt, int index, int value);
int sqlite3_bind_int64(sqlite3_stmt* stmt, int index, int64_t value);
int sqlite3_step(sqlite3_stmt* stmt);
int sqlite3_reset(sqlite3_stmt* stmt);
int sqlite3_column_count(sqlite3_stmt* stmt);
const char* sqlite3_column_name(sqlite3_stmt* stmt, int column);
const unsigned char* sqlite3_column_text(sqlite3_stmt* stmt, int column);
// In the machine's byte order, zero-terminated.
const void* sqlite3_column_text16(sqlite3_stmt* stmt, int column);
int sqlite3_finalize(sqlite3_stmt* stmt);

}  // extern "C"

namespace sqliteCodes {
inline constexpr int ok = 0;
inline constexpr int abort = 4;
inline constexpr int busy = 5;
inline constexpr int locked = 6;
inline constexpr int noMemory = 7;
inline constexpr int cantOpen = 14;
inline constexpr int constraint = 19;
inline constexpr int row = 100;
inline constexpr int done = 101;
}  // namespace sqliteCodes

// SQLite copies a value bound with this destructor before the bind returns.
inline const sqlite3_destructor_type sqliteTransient =
    reinterpret_cast<sqlite3_destructor_type>(static_cast<intptr_t>(-1));
