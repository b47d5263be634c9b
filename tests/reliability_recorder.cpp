// The recorder inside a busy host, and every test of locks on the archive:
// many threads raising changes while the host writes to the same archive
// file, locks held shorter and longer than the busy time-out, a host that
// never pauses, changes kept while the archive is busy, and archives that
// are broken in the ways real profiles break.
#include "archive/archive.h"
#include "archive/recorder.h"
#include "tests/support/page_support.h"
#include "tests/support/reliability_support.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>

using namespace testing_support;
using namespace std::chrono_literals;
using reliability::failureLines;
using testing_support::Watchdog;

namespace {

long long milliseconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
}

// The descriptions in the archive at path, in the order they were stored.
std::vector<std::wstring> storedDescriptions(const std::wstring& path)
{
    std::vector<std::wstring> texts;
    for (const StoredRow& row : readRows(path, "SELECT desc_text FROM wtw_desc ORDER BY rowid"))
        texts.push_back(row[0].text);
    return texts;
}

// A connection of the host's own on the archive that has run takeLock, the
// statements that begin its transaction and take the lock; null, with the
// failure recorded, when it could not. The caller ends the transaction and
// closes the connection.
sqlite3* holdLock(const std::wstring& database, const char* takeLock)
{
    sqlite3* holder = openDatabase(database);
    if (holder && sqlite3_exec(holder, takeLock, nullptr, nullptr, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << takeLock << ": " << sqlite3_errmsg(holder);
        closeDatabase(holder);
        return nullptr;
    }
    return holder;
}

// Wine maps the read-only attribute to the Unix file mode, which root
// (as under CI) may write regardless. Where the file still opens for
// writing, a handle that denies writing to everyone else keeps it
// read-only for SQLite all the same. Returns that handle, or
// INVALID_HANDLE_VALUE where the attribute holds by itself.
HANDLE keepReadOnlyForRoot(const std::wstring& file)
{
    HANDLE probe = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return INVALID_HANDLE_VALUE;
    CloseHandle(probe);
    return CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}
HANDLE readOnlyKeeper = INVALID_HANDLE_VALUE;

constexpr int threadCount = 8;
constexpr int changesPerThread = 200;
// Rows of contacts that no thread writes to, for the page to show.
constexpr int steadyContacts = 6;
constexpr int steadyRows = 20;

class RecorderUnderLoad : public PluginTest {
protected:
    void SetUp() override
    {
        PluginTest::SetUp();
        execSql(database, reliability::hostTableSql);
    }

    // Eight host threads raise their changes, while the host writes rows
    // of its own if hostWrites; whileRecording runs on this thread, again
    // and again, until they are done. Then one more change stores any
    // that were kept, and every change, and every host row, must be there
    // exactly once, each thread's in its order. Returns how many changes
    // found the archive busy at first.
    //
    // A writer spends one budget on its turn and on SQLite together: on a
    // machine loaded with other work, with commits slow, one of eight may
    // run out of it, and its change is kept and stored with the next. So
    // a few may be kept; without turns nearly all are (1,435 of 1,600).
    size_t recordFromEightThreads(const std::function<void()>& whileRecording, bool hostWrites)
    {
        std::unique_ptr<reliability::HostWriter> host;
        if (hostWrites)
            host = std::make_unique<reliability::HostWriter>(database, 3, 5ms);
        std::atomic<int> nonZeroResults{0};
        std::atomic<int> running{threadCount};
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([t, &nonZeroResults, &running] {
                for (int i = 0; i < changesPerThread; ++i) {
                    standin::StatusChangeEvent ev;
                    standin::makeStatusChange(ev, L"wątek-" + std::to_wstring(t), L"GG", t,
                                              i % 8 + 1, L"zmiana " + std::to_wstring(i) + L" 'ą\";",
                                              int64_t{1} << 33 | (t * 1000 + i));
                    if (standin::raiseStatusChange(ev) != 0)
                        ++nonZeroResults;
                }
                --running;
            });
        }
        while (running > 0)
            whileRecording();
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(nonZeroResults, 0);
        const std::vector<std::wstring> failures = failureLines();
        EXPECT_LE(failures.size(), size_t{threadCount * changesPerThread / 20})
            << "the plug-in's writers starve each other";
        for (const std::wstring& failure : failures)
            EXPECT_EQ(failure, L"sqlite3_exec error 5 database is locked");
        if (!failures.empty())
            std::printf("%zu of %d changes found the archive busy and were kept\n", failures.size(),
                        threadCount * changesPerThread);
        if (host) {
            const int64_t hostRows = host->stop();
            EXPECT_EQ(host->error(), "");
            EXPECT_GT(hostRows, 0) << "the host never got to write";
            EXPECT_EQ(reliability::checkHostMessages(database, hostRows), "");
        }
        record(L"ostatni", L"GG", 0, 1, L"po wszystkich", 1);
        EXPECT_EQ(failureLines(), failures) << "the last change found the archive busy";

        // Each change exactly once, every value as it was raised.
        std::map<std::pair<int, int>, int> seen;
        std::map<int, int> lastOfThread;
        const std::vector<StoredRow> rows = readRows(database);
        EXPECT_FALSE(rows.empty() || rows.back()[0].text != L"ostatni") << "the last change is last";
        for (const StoredRow& row : rows) {
            EXPECT_EQ(row.size(), 6u);
            if (row.size() != 6u)
                return failures.size();
            if (row[0].text.rfind(L"stały-", 0) == 0 || row[0].text == L"ostatni")
                continue;
            const int t = row[2].integer;
            const int64_t time = row[5].integer;
            EXPECT_EQ(time >> 33, 1) << "change_date " << time;
            if (time >> 33 != 1)
                return failures.size();
            const int i = static_cast<int>((time & 0xffffffff) - t * 1000);
            SCOPED_TRACE("thread " + std::to_string(t) + " change " + std::to_string(i));
            EXPECT_TRUE(t >= 0 && t < threadCount && i >= 0 && i < changesPerThread);
            if (!(t >= 0 && t < threadCount && i >= 0 && i < changesPerThread))
                return failures.size();
            EXPECT_TRUE(lastOfThread.count(t) == 0 || lastOfThread[t] < i)
                << "stored after change " << lastOfThread[t];
            lastOfThread[t] = i;
            EXPECT_EQ(row[0].text, L"wątek-" + std::to_wstring(t));
            EXPECT_EQ(row[1].text, L"GG");
            EXPECT_EQ(row[3].integer, i % 8 + 1);
            EXPECT_EQ(row[4].text, L"zmiana " + std::to_wstring(i) + L" 'ą\";");
            ++seen[{t, i}];
        }
        EXPECT_EQ(seen.size(), size_t{threadCount * changesPerThread});
        for (const auto& [change, count] : seen)
            EXPECT_EQ(count, 1) << "thread " << change.first << " change " << change.second;
        return failures.size();
    }
};

// The plug-in's own writers of one process take turns: without them they
// starve each other out of SQLite's lock, even with no one else writing.
TEST_F(RecorderUnderLoad, EveryChangeFromEightThreadsIsStoredOnce)
{
    Watchdog watchdog(240s, "eight recording threads");
    for (const bool hostWrites : {false, true}) {
        SCOPED_TRACE(hostWrites ? "beside the host's writes" : "alone");
        standin::clearRecords();
        execSql(database, "DELETE FROM wtw_desc; DELETE FROM host_messages");
        const size_t kept =
            recordFromEightThreads([] { std::this_thread::sleep_for(10ms); }, hostWrites);
        EXPECT_EQ(standin::logMessages().size(), size_t{threadCount * changesPerThread} + kept + 1);
    }
}

// The same, with the archive page open and its contacts being selected on
// this thread, the page window's, all the while; now and then the page is
// closed and opened anew, so that it lists the threads' contacts too.
//
// Eight writers and the host's taking turns with the lock on two cores can
// keep a page query out of the archive for its whole busy time-out: the
// query then fails with "sqlite3_exec error 5 database is locked" (mostly
// in sqlite3_prepare_v2, which needs the lock to read the schema, after
// some 1,050 ms), and the page shows nothing of it. Such a query is
// counted, not failed, when the log has its line, the list is empty, and
// a tree says why it is empty; the page is then opened anew.
TEST_F(RecorderUnderLoad, EveryChangeIsStoredWhileThePageShowsContacts)
{
    Watchdog watchdog(240s, "eight recording threads beside the open page");
    std::vector<page_support::TableRow> steady;
    for (int c = 0; c < steadyContacts; ++c) {
        for (int r = 0; r < steadyRows; ++r) {
            steady.push_back(page_support::tableRow(L"stały-" + std::to_wstring(c), L"GG", "1",
                                                    "1", L"", std::to_string(1700000000 + r)));
        }
    }
    page_support::insertArchiveRows(database, steady);
    const ArchPageCallback page = standin::archPageCallback();
    ASSERT_NE(page, nullptr);
    page_support::RecordingWindow window;
    auto pageAction = [&](int32_t action) { standin::sendPageAction(page, window.hwnd(), action); };
    // Whether the last fill logged a failure.
    bool fillFailed = false;
    auto openPage = [&] {
        const size_t before = failureLines().size();
        pageAction(archPageActions::create);
        fillFailed = failureLines().size() > before;
    };

    int selections = 0;
    int wrongCounts = 0;
    int wrongTrees = 0;
    int busySelections = 0;
    int busyFills = 0;
    openPage();
    recordFromEightThreads([&] {
        HWND tree = FindWindowExW(window.hwnd(), nullptr, WC_TREEVIEWW, L"ArchDescCntsTree");
        HWND list = FindWindowExW(window.hwnd(), nullptr, WC_LISTVIEWW, L"ArchDescList");
        const std::vector<page_support::TreeItem> items = page_support::treeItems(tree);
        const bool saysBusy = items.size() == 1 && items[0].param == -1 &&
                              items[0].text == L"Archiwum jest zajęte – otwórz stronę ponownie";
        if (saysBusy || items.size() < size_t{steadyContacts}) {
            if (saysBusy && fillFailed)
                ++busyFills;
            else
                ++wrongTrees;
            pageAction(archPageActions::destroy);
            openPage();
            return;
        }
        const page_support::TreeItem& item = items[static_cast<size_t>(selections) % items.size()];
        // Consecutive selections name different items: selecting the
        // selected item again would tell the page nothing.
        const size_t failuresBefore = failureLines().size();
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item.handle));
        const auto shown = SendMessageW(list, LVM_GETITEMCOUNT, 0, 0);
        const bool steadyContact = item.text.rfind(L"stały-", 0) == 0;
        if (steadyContact ? shown != steadyRows : shown < 1 || shown > changesPerThread) {
            if (shown == 0 && failureLines().size() > failuresBefore)
                ++busySelections;
            else
                ++wrongCounts;
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
        if (++selections % 10 == 0) {
            pageAction(archPageActions::destroy);
            openPage();
        }
    }, true);
    pageAction(archPageActions::destroy);
    std::printf("%d selections while the threads recorded; %d of them and %d fills of the tree "
                "found the archive busy past the time-out\n",
                selections, busySelections, busyFills);
    EXPECT_GE(selections, 5) << "the window's thread hardly got to the archive";
    EXPECT_EQ(wrongCounts, 0) << "of " << selections << " selections";
    EXPECT_EQ(wrongTrees, 0) << "trees short of the steady contacts, with nothing said";
    EXPECT_LE(busySelections + busyFills, selections / 10 + 1)
        << "the page's queries are kept out of the archive";
}

// Another connection holds a lock on the archive for longer than the
// plug-in waits: the change fails after about the busy time-out, the
// host's thread gets back to its work, and the change waits for the next.
TEST_F(RecorderUnderLoad, LockHeldPastTheBusyTimeOutDefersThatChange)
{
    struct Case {
        const char* name;
        const char* takeLock;
        bool hostRow;   // the lock's holder writes a row of wtw_desc
    };
    const Case cases[] = {
        {"host writing (reserved lock)",
         "BEGIN IMMEDIATE; INSERT INTO wtw_desc VALUES ('host','GG',1,1,'host row',1)", true},
        {"host holding the file exclusively", "BEGIN EXCLUSIVE", false},
        {"host reading (shared lock)", "BEGIN; SELECT count(*) FROM wtw_desc", false},
    };
    const auto timeOut = std::chrono::milliseconds(archiveBusyTimeoutMs);
    Watchdog watchdog(60s, "changes against a held lock");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::clearRecords();
        execSql(database, "DELETE FROM wtw_desc; DELETE FROM host_messages");

        sqlite3* holder = holdLock(database, c.takeLock);
        ASSERT_NE(holder, nullptr);

        std::chrono::steady_clock::duration blocked{};
        intptr_t result = -1;
        std::thread hostThread([&] {
            const auto start = std::chrono::steady_clock::now();
            result = record(L"ala", L"GG", 1, 3, L"podczas blokady", 1000);
            blocked = std::chrono::steady_clock::now() - start;
        });
        hostThread.join();
        EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        closeDatabase(holder);

        EXPECT_EQ(result, 0);
        EXPECT_GE(blocked, timeOut * 9 / 10);
        EXPECT_LT(blocked, timeOut * 3)
            << "the host's thread was held far past the time-out; the lock is still held";
        EXPECT_EQ(standin::logMessages(),
                  (std::vector<std::wstring>{L"3 podczas blokady",
                                             L"sqlite3_exec error 5 database is locked"}));

        // The lock is gone: the failed change, kept, goes in before the next.
        EXPECT_EQ(record(L"ala", L"GG", 1, 1, L"po blokadzie", 1001), 0);
        std::vector<StoredRow> rows = readRows(database);
        ASSERT_EQ(rows.size(), c.hostRow ? 3u : 2u);
        if (c.hostRow) {
            EXPECT_EQ(rows[0][0].text, L"host") << "the host's row is intact";
            rows.erase(rows.begin());
        }
        EXPECT_EQ(rows[0][4].text, L"podczas blokady");
        EXPECT_EQ(rows[0][5].integer, 1000);
        EXPECT_EQ(rows[1][4].text, L"po blokadzie");
    }
}

// A lock shorter than the busy time-out is waited out: the change goes in
// once it is released, and nothing is logged but the change.
TEST_F(RecorderUnderLoad, LockShorterThanTheBusyTimeOutIsWaitedOut)
{
    Watchdog watchdog(30s, "a change against a short lock");
    sqlite3* holder = holdLock(database, "BEGIN IMMEDIATE; INSERT INTO wtw_desc VALUES "
                                         "('host','GG',1,1,'host row',1)");
    ASSERT_NE(holder, nullptr);
    std::thread releaser([holder] {
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        closeDatabase(holder);
    });
    record(L"waiting", L"GG", 1, 2, L"czeka", 100);
    releaser.join();
    EXPECT_EQ(standin::logMessages(), std::vector<std::wstring>{L"2 czeka"});
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), 2u) << "the host's row and the change";
    EXPECT_EQ(rows[1][0].text, L"waiting");
}

// A foreign lock held for three seconds meets eight host threads recording
// at once and the page opening on the window's thread. Each call waits at
// most one busy budget, counted from its own arrival, however many others
// wait beside it; each change that could not be stored says so in the log.
TEST_F(RecorderUnderLoad, EachCallWaitsOneBudgetHoweverManyWaitBesideIt)
{
    struct Case {
        const char* name;
        const char* takeLock;
        bool readersBlocked;
    };
    const Case cases[] = {
        {"host writing (reserved lock)", "BEGIN IMMEDIATE; INSERT INTO host_messages VALUES (1, 'x')",
         false},
        {"host holding the file exclusively", "BEGIN EXCLUSIVE", true},
    };
    constexpr auto lockHeld = 3s;
    constexpr auto longestCall = 2500ms;
    Watchdog watchdog(90s, "queued calls against a long lock");
    const ArchPageCallback page = standin::archPageCallback();
    ASSERT_NE(page, nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::clearRecords();
        execSql(database, "DELETE FROM wtw_desc; DELETE FROM host_messages");
        sqlite3* holder = holdLock(database, c.takeLock);
        ASSERT_NE(holder, nullptr);
        std::thread releaser([holder, lockHeld] {
            std::this_thread::sleep_for(lockHeld);
            EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            closeDatabase(holder);
        });

        std::vector<std::chrono::steady_clock::duration> recorded(threadCount);
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([this, t, &recorded] {
                const auto start = std::chrono::steady_clock::now();
                record(L"wątek-" + std::to_wstring(t), L"GG", t, 2, L"w kolejce", 5000 + t);
                recorded[static_cast<size_t>(t)] = std::chrono::steady_clock::now() - start;
            });
        }
        page_support::RecordingWindow window;
        const auto pageStart = std::chrono::steady_clock::now();
        standin::sendPageAction(page, window.hwnd(), archPageActions::create);
        const auto pageOpened = std::chrono::steady_clock::now() - pageStart;
        standin::sendPageAction(page, window.hwnd(), archPageActions::destroy);

        for (std::thread& thread : threads)
            thread.join();
        releaser.join();

        const auto slowest = *std::max_element(recorded.begin(), recorded.end());
        std::printf("%s: slowest of %d recorders %.2f s, page opened in %.2f s\n", c.name,
                    threadCount, std::chrono::duration<double>(slowest).count(),
                    std::chrono::duration<double>(pageOpened).count());
        for (int t = 0; t < threadCount; ++t)
            EXPECT_LT(recorded[static_cast<size_t>(t)], longestCall)
                << "thread " << t << ": " << milliseconds(recorded[static_cast<size_t>(t)]) << " ms";
        EXPECT_LT(pageOpened, longestCall) << milliseconds(pageOpened) << " ms";
        const size_t failures = threadCount + (c.readersBlocked ? 1 : 0);
        EXPECT_EQ(failureLines(),
                  std::vector<std::wstring>(failures, L"sqlite3_exec error 5 database is locked"));

        // The lock is gone: the next change stores the kept ones first.
        record(L"po blokadzie", L"GG", 0, 1, L"następny", 6000);
        const std::vector<StoredRow> rows =
            readRows(database, "SELECT contact_id FROM wtw_desc ORDER BY rowid");
        ASSERT_EQ(rows.size(), size_t{threadCount + 1});
        std::set<std::wstring> threadsStored;
        for (int t = 0; t < threadCount; ++t)
            threadsStored.insert(rows[static_cast<size_t>(t)][0].text);
        EXPECT_EQ(threadsStored.size(), size_t{threadCount});
        EXPECT_EQ(rows.back()[0].text, L"po blokadzie");
    }
}

// The host's own connection commits back to back, without a pause, while
// a hundred changes arrive one after another: SQLite's busy handler can
// miss every gap the host leaves. A change that finds the database busy is
// kept and stored before the next one, the last ones at unload: all of
// them end up in the table, once each and in the order of their times.
TEST_F(RecorderUnderLoad, AHostWritingBackToBackLosesNoChange)
{
    constexpr int changes = 100;
    constexpr int64_t firstTime = 1765000000;
    Watchdog watchdog(120s, "changes beside a host that writes back to back");
    int64_t hostRows = 0;
    {
        reliability::HostWriter host(database, 1, 0us);
        while (host.committedRows() < 10 && host.error().empty())
            std::this_thread::sleep_for(1ms);
        for (int i = 0; i < changes; ++i)
            EXPECT_EQ(record(L"ala", L"GG", 1, i % 7 + 1, L"zmiana " + std::to_wstring(i),
                             firstTime + i),
                      0);
        hostRows = host.stop();
        EXPECT_EQ(host.error(), "");
    }
    const size_t failedFirst = failureLines().size();
    plugin.stop();
    std::printf("%zu of %d changes found the database busy at first; host rows %lld\n",
                failedFirst, changes, static_cast<long long>(hostRows));

    const std::vector<StoredRow> rows =
        readRows(database, "SELECT desc_text, change_date FROM wtw_desc ORDER BY rowid");
    ASSERT_EQ(rows.size(), size_t{changes});
    for (int i = 0; i < changes; ++i) {
        SCOPED_TRACE("change " + std::to_string(i));
        EXPECT_EQ(rows[static_cast<size_t>(i)][0].text, L"zmiana " + std::to_wstring(i));
        EXPECT_EQ(rows[static_cast<size_t>(i)][1].integer, firstTime + i);
    }
    EXPECT_EQ(reliability::checkHostMessages(database, hostRows), "");
    for (const std::wstring& failure : failureLines())
        EXPECT_EQ(failure, L"sqlite3_exec error 5 database is locked");
}

// The archive stays locked: every change is kept, and the unload's last
// attempt says how many could not be stored. They are not written later.
TEST_F(RecorderUnderLoad, ChangesKeptUntilUnloadAreCountedThen)
{
    Watchdog watchdog(60s, "changes against a lock held for good");
    sqlite3* holder = holdLock(database, "BEGIN EXCLUSIVE");
    ASSERT_NE(holder, nullptr);
    record(L"ala", L"GG", 1, 2, L"pierwsza", 1);
    record(L"ala", L"GG", 1, 3, L"druga", 2);
    standin::clearRecords();
    const auto start = std::chrono::steady_clock::now();
    plugin.stop();
    const auto unloading = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(standin::logMessages(), std::vector<std::wstring>{L"2 changes not stored"});
    EXPECT_LT(unloading, 2500ms) << milliseconds(unloading) << " ms";
    EXPECT_EQ(standin::calledServices(),
              (std::vector<std::wstring>{L"unhookEvent", L"WTW/Log", L"WTW/RemoveArchPages"}))
        << "the kept changes know their archive: no profile directory asked for";
    EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    closeDatabase(holder);

    // Loaded again, the plug-in starts with nothing kept.
    plugin.start();
    record(L"ala", L"GG", 1, 4, L"trzecia", 3);
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][4].text, L"trzecia");
}

// In a shared cache another connection's write transaction locks the
// tables at once, with no busy wait (SQLite's "database table is locked"):
// changes fail in an instant, as many as a test needs.
struct SharedCacheLock {
    explicit SharedCacheLock(const std::wstring& database)
    {
        EXPECT_EQ(sqlite3_enable_shared_cache(1), SQLITE_OK);
        holder = openDatabase(database);
        EXPECT_NE(holder, nullptr);
        EXPECT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE; INSERT INTO host_messages VALUES (1, 'x')",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    // Ends the lock; the plug-in's next connections are private again.
    void release()
    {
        if (!holder)
            return;
        EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        closeDatabase(holder);
        holder = nullptr;
        sqlite3_enable_shared_cache(0);
    }
    ~SharedCacheLock() { release(); }
    SharedCacheLock(const SharedCacheLock&) = delete;
    SharedCacheLock& operator=(const SharedCacheLock&) = delete;

    sqlite3* holder = nullptr;
};

// At most 10,000 changes wait; the 10,001st drops the oldest.
TEST_F(RecorderUnderLoad, BeyondTenThousandKeptChangesTheOldestIsDropped)
{
    constexpr int bound = 10000;
    Watchdog watchdog(120s, "ten thousand kept changes");
    SharedCacheLock lock(database);

    std::vector<std::wstring> firstFailure;
    for (int i = 0; i <= bound; ++i) {
        record(L"ala", L"GG", 1, i % 7 + 1, L"zmiana " + std::to_wstring(i), 1700000000 + i);
        if (i == 0)
            firstFailure = failureLines();
    }
    const std::vector<std::wstring> log = standin::logMessages();
    EXPECT_EQ(firstFailure, std::vector<std::wstring>{L"sqlite3_exec error 6 database table is locked"});
    EXPECT_EQ(failureLines().size(), size_t{bound + 1}) << "one line for each change's failure";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), L"dropped 1 zmiana 0") << "the oldest, once the 10,001st arrived";
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::wstring& line) { return line.rfind(L"dropped ", 0) == 0; }),
              1);

    lock.release();
    standin::clearRecords();
    record(L"ala", L"GG", 1, 1, L"po blokadzie", 1800000000);
    EXPECT_EQ(failureLines(), std::vector<std::wstring>{});

    const std::vector<StoredRow> rows =
        readRows(database, "SELECT desc_text, change_date FROM wtw_desc ORDER BY rowid");
    ASSERT_EQ(rows.size(), size_t{bound + 1});
    for (int i = 0; i < bound; ++i) {
        const StoredRow& row = rows[static_cast<size_t>(i)];
        if (row[1].integer != 1700000001 + i || row[0].text != L"zmiana " + std::to_wstring(i + 1)) {
            ADD_FAILURE() << "row " << i << ": " << utf8(row[0].text) << " at " << row[1].integer;
            break;
        }
    }
    EXPECT_EQ(rows.back()[0].text, L"po blokadzie");
}

// A kept change belongs to the archive of the profile directory of its
// moment, whatever the host names later; one that its archive then
// refuses for good is dropped with its own line.
TEST_F(RecorderUnderLoad, KeptChangesGoToTheArchiveOfTheirMoment)
{
    struct Case {
        const char* name;
        const char* afterTheLock;   // done to the first archive once its lock is gone
        std::vector<std::wstring> firstArchive;
        std::vector<std::wstring> log;   // after "2 druga"
    };
    const Case cases[] = {
        {"the first archive intact", "SELECT 1", {L"pierwsza"}, {}},
        {"the first archive without its table", "DROP TABLE wtw_desc", {},
         {L"sqlite3_exec error 1 no such table: wtw_desc", L"dropped 1 pierwsza"}},
    };
    Watchdog watchdog(60s, "kept changes and a profile directory that changes");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring first = makeTempFolder(L"first-profile");
        const std::wstring second = makeTempFolder(L"second-profile");
        createArchive(first);
        createArchive(second);
        standin::setProfileDirectory(first);

        sqlite3* holder = openDatabase(archivePath(first));
        ASSERT_NE(holder, nullptr);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        record(L"ala", L"GG", 1, 1, L"pierwsza", 1);
        EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        closeDatabase(holder);
        execSql(archivePath(first), c.afterTheLock);

        standin::setProfileDirectory(second);
        standin::clearRecords();
        record(L"ala", L"GG", 1, 2, L"druga", 2);
        std::vector<std::wstring> log{L"2 druga"};
        log.insert(log.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(standin::logMessages(), log);
        if (c.firstArchive.empty())
            EXPECT_TRUE(readRows(archivePath(first), "SELECT name FROM sqlite_master").empty());
        else
            EXPECT_EQ(storedDescriptions(archivePath(first)), c.firstArchive);
        EXPECT_EQ(storedDescriptions(archivePath(second)), std::vector<std::wstring>{L"druga"});
    }
}

// Kept changes go in with the next one in one transaction; one that the
// table refuses costs only itself: it is dropped with its line, and the
// others, and the change at hand, go in once each, in order, also when
// its refusal rolled the whole transaction back.
TEST_F(RecorderUnderLoad, AKeptChangeTheTableRefusesCostsOnlyItself)
{
    const std::string columns =
        "contact_id TEXT, contact_net TEXT, contact_net_sid INTEGER, status_code INTEGER, ";
    struct Case {
        const char* name;
        std::string table;       // what wtw_desc becomes
        std::wstring refusal;    // the failure logged for each refused change
    };
    const Case cases[] = {
        {"a trigger that raises ROLLBACK",
         "CREATE TABLE wtw_desc (" + columns + "desc_text TEXT, change_date INTEGER);"
         "CREATE TRIGGER odmowa BEFORE INSERT ON wtw_desc WHEN NEW.desc_text = 'odrzucona' "
         "BEGIN SELECT RAISE(ROLLBACK, 'odrzucona przez wyzwalacz'); END",
         L"sqlite3_exec error 19 odrzucona przez wyzwalacz"},
        {"a trigger that raises ABORT",
         "CREATE TABLE wtw_desc (" + columns + "desc_text TEXT, change_date INTEGER);"
         "CREATE TRIGGER odmowa BEFORE INSERT ON wtw_desc WHEN NEW.desc_text = 'odrzucona' "
         "BEGIN SELECT RAISE(ABORT, 'odrzucona przez wyzwalacz'); END",
         L"sqlite3_exec error 19 odrzucona przez wyzwalacz"},
        {"a CHECK",
         "CREATE TABLE wtw_desc (" + columns +
             "desc_text TEXT CHECK (desc_text <> 'odrzucona'), change_date INTEGER)",
         L"sqlite3_exec error 19 CHECK constraint failed: desc_text <> 'odrzucona'"},
        {"a UNIQUE ON CONFLICT ROLLBACK",
         "CREATE TABLE wtw_desc (" + columns +
             "desc_text TEXT UNIQUE ON CONFLICT ROLLBACK, change_date INTEGER);"
             "INSERT INTO wtw_desc VALUES ('host','GG',1,1,'odrzucona',0)",
         L"sqlite3_exec error 19 UNIQUE constraint failed: wtw_desc.desc_text"},
    };
    Watchdog watchdog(60s, "kept changes that the table refuses");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(database, "DROP TABLE wtw_desc; DELETE FROM host_messages");
        execSql(database, c.table);
        {
            SharedCacheLock lock(database);
            record(L"ala", L"GG", 1, 1, L"pierwsza", 1);
            record(L"ala", L"GG", 1, 2, L"odrzucona", 2);
            record(L"ala", L"GG", 1, 3, L"trzecia", 3);
            record(L"ala", L"GG", 1, 4, L"odrzucona", 4);
            record(L"ala", L"GG", 1, 5, L"piąta", 5);
        }
        standin::clearRecords();
        record(L"ala", L"GG", 1, 6, L"szósta", 6);
        EXPECT_EQ(standin::logMessages(),
                  (std::vector<std::wstring>{L"6 szósta", c.refusal, c.refusal,
                                             L"dropped 2 odrzucona", L"dropped 4 odrzucona"}));
        std::vector<std::wstring> stored;
        for (const StoredRow& row :
             readRows(database, "SELECT desc_text FROM wtw_desc WHERE contact_id = 'ala' "
                                "ORDER BY rowid"))
            stored.push_back(row[0].text);
        EXPECT_EQ(stored, (std::vector<std::wstring>{L"pierwsza", L"trzecia", L"piąta",
                                                     L"szósta"}));

        // Nothing is left kept: the unload has nothing to say.
        standin::clearRecords();
        plugin.stop();
        EXPECT_EQ(standin::logMessages(), std::vector<std::wstring>{});
        plugin.start();
    }
}

// A kept change takes no more memory than its text: beyond 16 MB of kept
// text in all the oldest is dropped, however few are kept, and the unload
// gives the memory back. (The bound of 10,000 changes: above.)
TEST_F(RecorderUnderLoad, KeptChangesAreBoundedByTheirTextAndTheUnloadGivesTheMemoryBack)
{
    constexpr int changes = 40;
    constexpr size_t descriptionUnits = 512 * 1024;   // 1 MiB of UTF-16 each
    // Sixteen such descriptions are the whole bound; with their ids and
    // archive paths they are beyond it.
    constexpr int keptAtMost = static_cast<int>(keptTextCapacity / (descriptionUnits * 2)) - 1;
    constexpr size_t slack = 8 * 1024 * 1024;
    Watchdog watchdog(120s, "kept changes with long descriptions");
    auto description = [](int i) {
        std::wstring text = L"zmiana " + std::to_wstring(i) + L" ";
        text.resize(descriptionUnits, L'ż');
        return text;
    };
    const size_t before = reliability::processCounters().privateBytes;
    size_t whileKept = 0;
    {
        SharedCacheLock lock(database);
        for (int i = 0; i < changes; ++i)
            record(L"ala", L"GG", 1, 2, description(i), 1700000000 + i);
        whileKept = reliability::processCounters().privateBytes;
        std::vector<std::wstring> dropped;
        for (const std::wstring& line : standin::logMessages())
            if (line.rfind(L"dropped ", 0) == 0)
                dropped.push_back(line);
        EXPECT_EQ(dropped.size(), static_cast<size_t>(changes - keptAtMost));
        for (size_t i = 0; i < dropped.size(); ++i)
            EXPECT_EQ(dropped[i].rfind(L"dropped 2 zmiana " + std::to_wstring(i) + L" żżż", 0), 0u)
                << "the oldest first: " << utf8(dropped[i].substr(0, 30));
        standin::clearRecords();
        plugin.stop();
    }
    const size_t after = reliability::processCounters().privateBytes;
    EXPECT_EQ(standin::logMessages(),
              std::vector<std::wstring>{std::to_wstring(keptAtMost) + L" changes not stored"});
    std::printf("%d changes of 1 MiB kept: the process grew by %.1f MiB while they were kept, "
                "by %.1f MiB after the unload\n",
                changes, (static_cast<double>(whileKept) - static_cast<double>(before)) / 1048576,
                (static_cast<double>(after) - static_cast<double>(before)) / 1048576);
    EXPECT_LT(whileKept, before + keptTextCapacity + slack);
    EXPECT_LT(after, before + slack / 2);
}

// Changes that arrive one after another while the archive is locked are
// stored in the order they arrived, however their waits end: whether the
// lock ends while some of them still wait, or only after all were kept.
TEST_F(RecorderUnderLoad, ChangesKeptWhileTheArchiveIsLockedAreStoredInTheOrderTheyArrived)
{
    constexpr int changes = 8;
    struct Case {
        const char* name;
        std::chrono::milliseconds lockHeld;   // from the first change's arrival
    };
    const Case cases[] = {
        {"the lock ends while they wait", 1300ms},
        {"the lock ends after all were kept", 0ms},
    };
    Watchdog watchdog(90s, "changes in the order of their arrival");
    auto profileDirRequests = [] {
        const std::vector<std::wstring> services = standin::calledServices();
        return std::count(services.begin(), services.end(), std::wstring(L"WTW/Info/GetProfileDir"));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(database, "DELETE FROM wtw_desc");
        standin::clearRecords();
        sqlite3* holder = holdLock(database, "BEGIN EXCLUSIVE");
        ASSERT_NE(holder, nullptr);
        const auto firstArrival = std::chrono::steady_clock::now();
        std::thread releaser;
        if (c.lockHeld.count() > 0)
            releaser = std::thread([&] {
                std::this_thread::sleep_for(c.lockHeld);
                EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            });
        // Each change arrives once the one before it has asked for the
        // profile directory, 100 ms later.
        std::vector<std::thread> threads;
        for (int i = 0; i < changes; ++i) {
            threads.emplace_back([this, i] {
                record(L"ala", L"GG", 1, 2, L"zmiana " + std::to_wstring(i), 100 + i);
            });
            while (profileDirRequests() < i + 1)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(100ms);
        }
        for (std::thread& thread : threads)
            thread.join();
        if (releaser.joinable())
            releaser.join();
        else
            EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        closeDatabase(holder);
        std::printf("%s: %zu of %d changes kept, the last back %.2f s after the first arrived\n",
                    c.name, failureLines().size(), changes,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - firstArrival)
                        .count());
        EXPECT_GE(failureLines().size(), 1u) << "no change met the lock";
        record(L"ala", L"GG", 1, 1, L"ostatnia", 200);

        std::vector<int64_t> order;
        for (const StoredRow& row :
             readRows(database, "SELECT change_date FROM wtw_desc ORDER BY rowid"))
            order.push_back(row[0].integer);
        std::vector<int64_t> arrival;
        for (int i = 0; i < changes; ++i)
            arrival.push_back(100 + i);
        arrival.push_back(200);
        EXPECT_EQ(order, arrival);
    }
}

// Two profiles: the archive of the first is locked, the second's is free.
// A change for the second is stored at once, whatever waits for the first.
TEST_F(RecorderUnderLoad, ALockOnOneProfilesArchiveHoldsBackNoOtherArchive)
{
    Watchdog watchdog(60s, "changes for two profiles' archives");
    const std::wstring other = makeTempFolder(L"other-profile");
    createArchive(other);
    sqlite3* holder = holdLock(database, "BEGIN EXCLUSIVE");
    ASSERT_NE(holder, nullptr);
    std::thread waiting([this] { record(L"ala", L"GG", 1, 2, L"zablokowana", 1); });
    while (standin::calledServices().size() < 2)   // the log line, the profile directory
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(100ms);
    standin::setProfileDirectory(other);
    const auto start = std::chrono::steady_clock::now();
    record(L"ola", L"GG", 1, 3, L"wolna", 2);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(storedDescriptions(archivePath(other)), std::vector<std::wstring>{L"wolna"})
        << "stored as soon as the call returned";
    waiting.join();
    std::printf("the free archive's change took %lld ms beside the locked one\n",
                milliseconds(took));
    EXPECT_EQ(failureLines(), std::vector<std::wstring>{L"sqlite3_exec error 5 database is locked"})
        << "only the locked archive's change was kept";
    EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    closeDatabase(holder);

    standin::setProfileDirectory(profile);
    record(L"ala", L"GG", 1, 4, L"po blokadzie", 3);
    EXPECT_EQ(storedDescriptions(database),
              (std::vector<std::wstring>{L"zablokowana", L"po blokadzie"}));
    EXPECT_EQ(storedDescriptions(archivePath(other)), std::vector<std::wstring>{L"wolna"});
}

// The host frees the module as soon as pluginUnload returns. Sixteen host
// threads inside the recorder, waiting for their turn at a locked archive,
// all come back with 0 before it does; its count of changes not stored is
// what is not in the archive.
TEST_F(RecorderUnderLoad, UnloadReturnsOnlyOnceNoCallIsInsideTheRecorder)
{
    constexpr int hostThreads = 16;
    struct Case {
        const char* name;
        std::chrono::milliseconds lockHeld;   // after the unload began; 0: past it
    };
    const Case cases[] = {
        {"the archive locked past the unload", 0ms},
        {"the lock ends during the unload", 300ms},
    };
    Watchdog watchdog(90s, "unload while the host's threads are inside the recorder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!plugin.module()) {
            ASSERT_EQ(plugin.load(pluginPath()), standin::LoadResult::loaded);
            plugin.start();
        }
        execSql(database, "DELETE FROM wtw_desc");
        standin::clearRecords();
        sqlite3* holder = holdLock(database, "BEGIN EXCLUSIVE");
        ASSERT_NE(holder, nullptr);
        std::vector<intptr_t> results(hostThreads, -1);
        std::vector<std::thread> threads;
        for (int t = 0; t < hostThreads; ++t)
            threads.emplace_back([this, t, &results] {
                results[static_cast<size_t>(t)] =
                    record(L"wątek-" + std::to_wstring(t), L"GG", t, 2, L"w locie", t);
            });
        while (standin::logMessages().size() < size_t{hostThreads})
            std::this_thread::sleep_for(1ms);
        std::thread releaser;
        if (c.lockHeld.count() > 0)
            releaser = std::thread([&] {
                std::this_thread::sleep_for(c.lockHeld);
                EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
            });
        const auto start = std::chrono::steady_clock::now();
        plugin.stop();
        const auto unloading = std::chrono::steady_clock::now() - start;
        plugin.free();
        for (std::thread& thread : threads)
            thread.join();
        if (releaser.joinable())
            releaser.join();
        else
            EXPECT_EQ(sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        closeDatabase(holder);

        EXPECT_EQ(results, std::vector<intptr_t>(hostThreads, 0));
        int notStored = 0;
        for (const std::wstring& line : standin::logMessages())
            if (line.find(L" changes not stored") != std::wstring::npos)
                notStored += std::stoi(line);
        const size_t stored = readRows(database).size();
        std::printf("%s: unload took %lld ms, %zu changes stored, %d counted not stored\n",
                    c.name, milliseconds(unloading), stored, notStored);
        EXPECT_EQ(stored + static_cast<size_t>(notStored), size_t{hostThreads});
        if (c.lockHeld.count() == 0) {
            EXPECT_EQ(notStored, hostThreads);
        }
    }
}

// Archives broken in the ways a profile can be: each change gives its log
// line, and once the archive is sound again the next change is stored.
class BrokenArchive : public PluginTest {};

TEST_F(BrokenArchive, IsReportedAndTheNextGoodChangeIsStored)
{
    struct Case {
        const char* name;
        void (*breakArchive)(const std::wstring& database);
        void (*repairArchive)(const std::wstring& database);
        std::vector<std::wstring> log;     // after the line "7 zepsute"
        bool brokenChangeStored;
    };
    const Case cases[] = {
        {"garbage instead of a database",
         [](const std::wstring& file) {
             DeleteFileW(file.c_str());
             HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
             std::string garbage(8192, '\0');
             for (size_t i = 0; i < garbage.size(); ++i)
                 garbage[i] = static_cast<char>(i * 7919 % 251);
             DWORD written = 0;
             WriteFile(handle, garbage.data(), static_cast<DWORD>(garbage.size()), &written,
                       nullptr);
             CloseHandle(handle);
         },
         [](const std::wstring& file) {
             DeleteFileW(file.c_str());
             execSql(file, archiveTableSql);
         },
         {L"sqlite3_exec error 26 file is not a database"},
         false},
        {"read-only file",
         [](const std::wstring& file) {
             SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
             readOnlyKeeper = keepReadOnlyForRoot(file);
         },
         [](const std::wstring& file) {
             if (readOnlyKeeper != INVALID_HANDLE_VALUE)
                 CloseHandle(readOnlyKeeper);
             readOnlyKeeper = INVALID_HANDLE_VALUE;
             SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
         },
         {L"sqlite3_exec error 8 attempt to write a readonly database"},
         false},
        {"a folder where the file should be",
         [](const std::wstring& file) {
             DeleteFileW(file.c_str());
             CreateDirectoryW(file.c_str(), nullptr);
         },
         [](const std::wstring& file) {
             RemoveDirectoryW(file.c_str());
             execSql(file, archiveTableSql);
         },
         {L"sqlite3_open error 14"},
         false},
        {"wtw_desc declared with other column types",
         [](const std::wstring& file) {
             execSql(file, "DROP TABLE wtw_desc; CREATE TABLE wtw_desc (contact_id BLOB, "
                           "contact_net VARCHAR(8), contact_net_sid TEXT, status_code REAL, "
                           "desc_text CLOB, change_date NUMERIC)");
         },
         [](const std::wstring&) {},
         {},
         true},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(database, "DELETE FROM wtw_desc");
        c.breakArchive(database);
        standin::clearRecords();

        EXPECT_EQ(record(L"ola", L"XMPP", -2, 7, L"zepsute", 1700000000), 0);
        std::vector<std::wstring> log{L"7 zepsute"};
        log.insert(log.end(), c.log.begin(), c.log.end());
        EXPECT_EQ(standin::logMessages(), log);

        c.repairArchive(database);
        EXPECT_EQ(record(L"ola", L"XMPP", -2, 1, L"naprawione", 1700000001), 0);
        const std::vector<StoredRow> rows =
            readRows(database, "SELECT contact_id, contact_net, CAST(contact_net_sid AS INTEGER), "
                               "CAST(status_code AS INTEGER), desc_text, "
                               "CAST(change_date AS INTEGER) FROM wtw_desc ORDER BY rowid");
        ASSERT_EQ(rows.size(), c.brokenChangeStored ? 2u : 1u);
        const StoredRow& last = rows.back();
        EXPECT_EQ(last[0].text, L"ola");
        EXPECT_EQ(last[1].text, L"XMPP");
        EXPECT_EQ(last[2].integer, -2);
        EXPECT_EQ(last[3].integer, 1);
        EXPECT_EQ(last[4].text, L"naprawione");
        EXPECT_EQ(last[5].integer, 1700000001);
    }
}

// The profile directory is asked for anew by every statement: each change
// lands in the archive of the directory the host names at that moment.
TEST_F(BrokenArchive, EachChangeFollowsTheProfileDirectoryOfItsMoment)
{
    const std::wstring second = makeTempFolder(L"second-profile");
    createArchive(second);
    const std::wstring withoutArchive = makeTempFolder(L"no-archive");

    record(L"ala", L"GG", 1, 1, L"pierwszy", 1);
    standin::setProfileDirectory(second);
    record(L"ala", L"GG", 1, 2, L"drugi", 2);
    standin::setProfileDirectory(withoutArchive);
    record(L"ala", L"GG", 1, 3, L"trzeci", 3);
    standin::setProfileDirectory(profile);
    record(L"ala", L"GG", 1, 4, L"czwarty", 4);

    EXPECT_EQ(standin::logMessages(),
              (std::vector<std::wstring>{L"1 pierwszy", L"2 drugi", L"3 trzeci",
                                         L"sqlite3_open error 14", L"4 czwarty"}));
    EXPECT_EQ(storedDescriptions(database), (std::vector<std::wstring>{L"pierwszy", L"czwarty"}));
    EXPECT_EQ(storedDescriptions(archivePath(second)), std::vector<std::wstring>{L"drugi"});
    EXPECT_FALSE(pathExists(archiveFolder(withoutArchive)));
}

}  // namespace
