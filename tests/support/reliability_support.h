// What the reliability tests share: the plug-in's failures in the host's
// log, the host's own writer on the archive file, guarded records with
// canaries, and the process's object and memory counters.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace reliability {

// The lines of the host's log in which the plug-in reported a failed
// SQLite call ("sqlite3_..."), in the order it logged them.
std::vector<std::wstring> failureLines();

// The host's own use of the archive file: a table of its own beside
// wtw_desc, written by a connection of its own in short transactions.
inline constexpr char hostTableSql[] =
    "CREATE TABLE host_messages (id INTEGER PRIMARY KEY, body TEXT NOT NULL)";
std::wstring hostMessageBody(int64_t id);

// Writes rows into host_messages on a thread of its own, each transaction
// holding the write lock only for a moment, until stop().
class HostWriter {
public:
    HostWriter(const std::wstring& databasePath, int rowsPerTransaction,
               std::chrono::microseconds pause);
    ~HostWriter();
    HostWriter(const HostWriter&) = delete;
    HostWriter& operator=(const HostWriter&) = delete;
    // Stops the thread; returns the number of rows committed.
    int64_t stop();
    // The number of rows committed so far.
    int64_t committedRows() const { return committed; }
    // The first SQLite error the writer met, empty if none.
    std::string error();

private:
    void run(std::wstring databasePath);

    int rowsPerTransaction;
    std::chrono::microseconds pause;
    std::atomic<bool> stopping{false};
    std::atomic<int64_t> committed{0};
    std::mutex errorMutex;
    std::string firstError;
    std::thread thread;
};

// Checks that host_messages holds exactly the rows 1..count, each with
// its own body; returns a description of the first difference, empty if
// they are intact.
std::string checkHostMessages(const std::wstring& databasePath, int64_t count);

// A record of the test's own with canary bytes on both sides. check()
// tells whether the canaries are untouched.
template <class T>
struct Guarded {
    static constexpr uint8_t pattern = 0xA5;
    uint8_t before[64];
    T value;
    uint8_t after[64];

    Guarded() { reset(); }
    void reset()
    {
        std::memset(before, pattern, sizeof before);
        std::memset(&value, 0, sizeof value);
        std::memset(after, pattern, sizeof after);
    }
    bool canariesIntact() const
    {
        for (size_t i = 0; i < sizeof before; ++i)
            if (before[i] != pattern || after[i] != pattern)
                return false;
        return true;
    }
};

// A zero-terminated UTF-16 text with canary code units on both sides.
class GuardedText {
public:
    static constexpr wchar_t canary = 0xBEEF;
    static constexpr size_t canaryUnits = 16;

    explicit GuardedText(const std::wstring& text);
    const wchar_t* c_str() const { return units.data() + canaryUnits; }
    // The text and its canaries are as they were made.
    bool intact() const;

private:
    std::wstring original;
    std::vector<wchar_t> units;
};

// A page of memory that faults on any access: the address of a payload
// that the plug-in must not touch.
void* noAccessPage();

// The process's user interface objects and private memory. The object
// counts are 0 where the platform does not report them.
struct ProcessCounters {
    DWORD gdiObjects = 0;
    DWORD userObjects = 0;
    size_t privateBytes = 0;
};
ProcessCounters processCounters();

}  // namespace reliability
