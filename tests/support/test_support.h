// What the tests share: temporary profiles with an archive database, a
// direct look into that database, the plug-in loaded into the stand-in
// host, and (from the host's support library) text conversions.
#pragma once

#include "host/standin_host.h"
#include "common/archive_file.h"
#include "common/program.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace testing_support {

using host_support::utf8;
using host_support::wide;

// A fresh, empty folder below the temporary folder; with a trailing backslash.
std::wstring makeTempFolder(const std::wstring& name);
bool pathExists(const std::wstring& path);
// Writes the bytes as the whole file, made anew.
void writeFile(const std::wstring& path, const std::string& bytes);
// The whole file's bytes; empty when it cannot be read.
std::string readFile(const std::wstring& path);

// The archive the plug-in derives from a profile directory that ends in a
// backslash: <profile>.archive\database.sq3.
using host_support::archiveFolder;
using host_support::archivePath;
using host_support::archiveTableSql;

// One value read back from wtw_desc, with SQLite's type of it.
struct StoredValue {
    int type = 0;               // SQLITE_INTEGER 1, SQLITE_TEXT 3, SQLITE_NULL 5, ...
    int64_t integer = 0;
    std::wstring text;
};
using StoredRow = std::vector<StoredValue>;

// Creates the archive folder and database; with the table unless told not to.
void createArchive(const std::wstring& profile, bool withTable = true);
void execSql(const std::wstring& databasePath, const std::string& sql);
std::vector<StoredRow> readRows(const std::wstring& databasePath,
                                const std::string& query = "SELECT * FROM wtw_desc ORDER BY rowid");
// A connection with a busy time-out of 5 s, for a test that holds it across
// its steps (a lock, a transaction); null, and the test failed, when it
// cannot be opened. Closed with closeDatabase, or owned by a
// host_support::SqliteConnection.
sqlite3* openDatabase(const std::wstring& databasePath);
void closeDatabase(sqlite3* db);

// A test with the plug-in DLL loaded from the program's folder into the
// stand-in host and brought into service with pluginLoad, over a fresh
// profile whose archive has the table. TearDown unloads it again, unless
// the test has (plugin.stop()), and frees it.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Records one status change through the hooked handler.
    intptr_t record(const std::wstring& contactId, const std::wstring& network, int32_t sid,
                    int32_t statusCode, const std::wstring& description, int64_t time);

    standin::LoadedPlugin plugin;
    std::wstring profile;       // ends in a backslash
    std::wstring database;
};

std::wstring pluginPath();

// Ends the whole process with a message when the scope is still not left
// after limit: a hang (a modal loop nobody closes, a lock never released)
// fails the test program at once instead of waiting for ctest's time-out.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::string what);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::thread thread;
};

}  // namespace testing_support
