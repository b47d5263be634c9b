/*
 * Lets a test write to the archive database from a second thread, check afterwards which rows
 * arrived, and see whether memory around a text was overwritten or process resources grew.
 * HostWriter::run inserts rows with ids counted up from 1 and a body computed from the id;
 * checkHostMessages computes the same body again, so the two need no shared record of what was
 * written. The writer thread reports through an atomic row count and an error text behind a mutex.
 * The count can rise until the thread is joined, so a test takes the final one from stop().
 */
#include "tests/support/reliability_support.h"

#include "common/sqlite_handles.h"
#include "tests/support/test_support.h"

#include <cstdio>
#include <cstdlib>

namespace reliability {

std::vector<std::wstring> failureLines()
{
    std::vector<std::wstring> failures;
    // With start position 0, rfind can match at the first character and nowhere else, so a line
    // that mentions the prefix further on is not counted.
    for (const std::wstring& line : standin::logMessages())
        if (line.rfind(L"sqlite3_", 0) == 0)
            failures.push_back(line);
    return failures;
}

std::wstring hostMessageBody(int64_t id)
{
    // Letters outside ASCII, quotes, a semicolon and a backslash make a body compare unequal when
    // a conversion or quoting has mangled it; the id keeps two rows' bodies apart.
    return L"wiadomość hosta nr " + std::to_wstring(id) + L" – 'ż\"; \\";
}

HostWriter::HostWriter(const std::wstring& databasePath, int rowsPerTransaction,
                       std::chrono::microseconds pause)
    : rowsPerTransaction(rowsPerTransaction), pause(pause)
{
    // The path is captured by value because the thread outlives the constructor's argument.
    // Starting the thread in the body means the members it uses are already initialised.
    thread = std::thread([this, databasePath] { run(databasePath); });
}

HostWriter::~HostWriter() { stop(); }

int64_t HostWriter::stop()
{
    // The writer looks at the flag between transactions, so one under way is finished and counted
    // before join returns. A second call finds the thread no longer joinable and just returns the
    // count, which lets the destructor follow an explicit stop().
    stopping = true;
    if (thread.joinable())
        thread.join();
    return committed;
}

std::string HostWriter::error()
{
    std::lock_guard<std::mutex> lock(errorMutex);
    return firstError;
}

void HostWriter::run(std::wstring databasePath)
{
    // The host keeps its connection open and waits patiently for the lock.
    int rc = SQLITE_OK;
    const host_support::SqliteConnection connection = host_support::openSqlite(databasePath, rc);
    sqlite3* db = connection.get();
    auto fail = [&](const char* step) {
        std::lock_guard<std::mutex> lock(errorMutex);
        if (firstError.empty())
            firstError = std::string(step) + ": " + host_support::sqliteMessage(db, rc);
    };
    if (rc != SQLITE_OK) {
        fail("open");
        return;
    }
    // A lock held by another connection is waited for up to 10 s before a call gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db, 10000);
    const host_support::SqliteStatement statement =
        host_support::prepareSqlite(db, "INSERT INTO host_messages (id, body) VALUES (?, ?)", rc);
    sqlite3_stmt* insert = statement.get();
    if (rc != SQLITE_OK)
        fail("prepare");
    int64_t next = 1;
    while (insert && !stopping) {
        // IMMEDIATE takes the write lock here, so waiting for another writer happens before the
        // first insert and not in the middle of the rows.
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail("begin");
            break;
        }
        bool ok = true;
        for (int i = 0; ok && i < rowsPerTransaction; ++i) {
            const std::wstring body = hostMessageBody(next + i);
            sqlite3_bind_int64(insert, 1, next + i);
            // SQLITE_TRANSIENT makes SQLite copy the text, since body is gone at the end of this
            // round.
            sqlite3_bind_text16(insert, 2, body.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(insert) == SQLITE_DONE;
            sqlite3_reset(insert);
        }
        if (!ok || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            // fail comes before the ROLLBACK, which would replace the connection's error message
            // with its own.
            fail(ok ? "commit" : "insert");
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            break;
        }
        next += rowsPerTransaction;
        // With 3 rows per transaction the first commit stores ids 1 to 3, next becomes 4 and
        // committed 3. The count moves after COMMIT, so it leaves out rows that may still be
        // rolled back.
        committed = next - 1;
        std::this_thread::sleep_for(pause);
    }
}

std::string checkHostMessages(const std::wstring& databasePath, int64_t count)
{
    const std::vector<testing_support::StoredRow> rows =
        testing_support::readRows(databasePath, "SELECT id, body FROM host_messages ORDER BY id");
    // The sizes are compared first, which keeps the index in the loop below within rows.
    if (static_cast<int64_t>(rows.size()) != count)
        return "host_messages holds " + std::to_string(rows.size()) + " rows, not " +
               std::to_string(count);
    for (int64_t i = 0; i < count; ++i) {
        const testing_support::StoredRow& row = rows[static_cast<size_t>(i)];
        if (row[0].integer != i + 1 || row[1].text != hostMessageBody(i + 1))
            return "host row " + std::to_string(i + 1) + " differs: " +
                   std::to_string(row[0].integer) + " " + testing_support::utf8(row[1].text);
    }
    return {};
}

GuardedText::GuardedText(const std::wstring& text) : original(text)
{
    // The units are 16 canaries, the text, its terminator and 16 canaries: for "ab" that is 35
    // units, and c_str() points at unit 16.
    units.assign(canaryUnits, canary);
    units.insert(units.end(), text.begin(), text.end());
    units.push_back(L'\0');
    units.insert(units.end(), canaryUnits, canary);
}

bool GuardedText::intact() const
{
    // Checks both ends in one loop: of 35 units, i = 0 looks at units 0 and 34, and i = 15 at
    // units 15 and 19.
    for (size_t i = 0; i < canaryUnits; ++i)
        if (units[i] != canary || units[units.size() - 1 - i] != canary)
            return false;
    return std::wstring(c_str()) == original;
}

void* noAccessPage()
{
    // The page is reserved once, on the first call; later calls return the same address, and it
    // stays allocated until the process ends.
    static void* page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
    return page;
}

ProcessCounters processCounters()
{
    ProcessCounters counters;
    counters.gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    counters.userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    // Committed private memory, region by region: Wine reports no
    // PrivateUsage, and the walk measures the same on either platform.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    auto* address = static_cast<uint8_t*>(system.lpMinimumApplicationAddress);
    MEMORY_BASIC_INFORMATION region;
    // VirtualQuery returns the number of bytes it filled in, so another size than the structure's
    // ends the walk.
    while (address < system.lpMaximumApplicationAddress &&
           VirtualQuery(address, &region, sizeof region) == sizeof region) {
        // Reserved address space has no memory behind it, and mapped files and program images have
        // other types; neither is added.
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            counters.privateBytes += region.RegionSize;
        address = static_cast<uint8_t*>(region.BaseAddress) + region.RegionSize;
    }
    return counters;
}

}  // namespace reliability
