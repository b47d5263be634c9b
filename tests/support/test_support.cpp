#include "tests/support/test_support.h"

#include "common/file_system.h"
#include "common/sqlite_handles.h"

#include <cstdio>

namespace testing_support {

std::wstring makeTempFolder(const std::wstring& name)
{
    return host_support::makeTempFolder(L"presenceTrail-tests", name);
}

bool pathExists(const std::wstring& path)
{
    // True for a folder as well as for a file.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string readFile(const std::wstring& path)
{
    std::string bytes;
    // A file that cannot be read and an empty one give the same result; pathExists tells a missing
    // file apart.
    return host_support::readFile(path, bytes) ? bytes : std::string();
}

void writeFile(const std::wstring& path, const std::string& bytes)
{
    // Share mode 0 makes the call fail while another handle has the file open for reading or
    // writing.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT_NE returns from this function, so nothing below runs on an invalid handle. The caller
    // goes on, with the test marked as failed.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << utf8(path);
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_TRUE(wrote && written == bytes.size()) << utf8(path);
}

sqlite3* openDatabase(const std::wstring& databasePath)
{
    int rc = SQLITE_OK;
    // db owns the connection until release() below, so the error path closes it on return, after
    // its message has been read.
    host_support::SqliteConnection db = host_support::openSqlite(databasePath, rc);
    if (rc != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << utf8(databasePath) << ": "
                      << host_support::sqliteMessage(db.get(), rc);
        return nullptr;
    }
    sqlite3_busy_timeout(db.get(), 5000);
    return db.release();
}

void closeDatabase(sqlite3* db) { sqlite3_close(db); }

void execSql(const std::wstring& databasePath, const std::string& sql)
{
    // Adopts the raw connection, which is then closed on each way out. Null means that
    // openDatabase has already reported the failure.
    const host_support::SqliteConnection db(openDatabase(databasePath));
    if (!db)
        return;
    char* error = nullptr;
    if (sqlite3_exec(db.get(), sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
        ADD_FAILURE() << sql << ": " << (error ? error : "?");
    // sqlite3_free takes null as well, so the success path needs no test.
    sqlite3_free(error);
}

void createArchive(const std::wstring& profile, bool withTable)
{
    std::string problem;
    if (withTable) {
        if (!host_support::createArchive(profile, problem))
            ADD_FAILURE() << problem;
        return;
    }
    CreateDirectoryW(archiveFolder(profile).c_str(), nullptr);
    // SQLite creates the file when something is first written to it; setting user_version leaves a
    // valid database without the table.
    execSql(archivePath(profile), "PRAGMA user_version = 1");
}

std::vector<StoredRow> readRows(const std::wstring& databasePath, const std::string& query)
{
    std::vector<StoredRow> rows;
    const host_support::SqliteConnection db(openDatabase(databasePath));
    if (!db)
        return rows;
    int rc = SQLITE_OK;
    const host_support::SqliteStatement stmt = host_support::prepareSqlite(db.get(), query.c_str(), rc);
    if (rc != SQLITE_OK)
        ADD_FAILURE() << query << ": " << sqlite3_errmsg(db.get());
    while (stmt && sqlite3_step(stmt.get()) == SQLITE_ROW) {
        StoredRow row;
        for (int column = 0; column < sqlite3_column_count(stmt.get()); ++column) {
            StoredValue value;
            // The type is read before the other two calls, because they may convert the value and
            // the type is undefined after a conversion.
            value.type = sqlite3_column_type(stmt.get(), column);
            value.integer = sqlite3_column_int64(stmt.get(), column);
            // SQL NULL gives a null pointer and leaves the text empty. An INTEGER 42 is stored as
            // integer 42 and text "42", a TEXT "abc" as integer 0 and text "abc".
            if (const void* text = sqlite3_column_text16(stmt.get(), column))
                value.text = static_cast<const wchar_t*>(text);
            row.push_back(value);
        }
        rows.push_back(row);
    }
    return rows;
}

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string what)
{
    thread = std::thread([this, limit, what = std::move(what)] {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wake-ups and a scope left before the wait began. The
        // result is false when the limit has passed with finished still unset.
        if (!done.wait_for(lock, limit, [this] { return finished; })) {
            std::fprintf(stderr, "watchdog: %s still running after %lld ms; ending the test\n",
                         what.c_str(), static_cast<long long>(limit.count()));
            // TerminateProcess skips the C runtime's clean-up, so the message is flushed first.
            std::fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
    });
}

Watchdog::~Watchdog()
{
    {
        // Setting the flag under the mutex keeps it from falling between the thread's check and
        // its wait, where the notification would be lost. The inner scope frees the mutex before
        // join, since the thread needs it to leave the wait.
        std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    done.notify_all();
    thread.join();
}

std::wstring pluginPath() { return standin::defaultPluginPath(); }

void PluginTest::SetUp()
{
    standin::resetHost();
    profile = makeTempFolder(L"profile");
    createArchive(profile);
    database = archivePath(profile);
    // Set before the load, so the host already knows the profile when the plug-in's code first
    // runs.
    standin::setProfileDirectory(profile);
    ASSERT_EQ(plugin.load(pluginPath()), standin::LoadResult::loaded);
    plugin.start();
    // Drops what loading and starting have recorded, so a test sees the records of its own steps.
    standin::clearRecords();
}

void PluginTest::TearDown()
{
    // GoogleTest calls TearDown after a fatal failure in SetUp too, so this can meet a plug-in
    // that did not load.
    plugin.free();
    standin::resetHost();
}

intptr_t PluginTest::record(const std::wstring& contactId, const std::wstring& network,
                            int32_t sid, int32_t statusCode, const std::wstring& description,
                            int64_t time)
{
    standin::StatusChangeEvent ev;
    standin::makeStatusChange(ev, contactId, network, sid, statusCode, description, time);
    return standin::raiseStatusChange(ev);
}

}  // namespace testing_support
