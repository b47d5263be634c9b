// trail beside the recording plug-in: while trail.exe exports a large
// archive in a process of its own, four host threads raise status changes
// through the real DLL into the same file. trail's short read-only
// statements must not cost the plug-in a single change, and the export must
// hold every row that was there when it began, each once.
#include "common/archive_file.h"
#include "host/child_process.h"
#include "tests/support/reliability_support.h"
#include "tests/support/test_support.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>

using namespace testing_support;
using namespace std::chrono_literals;
using reliability::failureLines;

namespace {

constexpr int archivedRows = 200000;
constexpr int threadCount = 4;
// Each thread records at least this many changes before the export starts
// and goes on until it has ended.
constexpr int changesBeforeExport = 5;

// The archive's earlier rows: "stały-<n % 50>", description "wiersz <n>",
// in one transaction, as a long-used profile holds them.
void fillArchive(const std::wstring& database)
{
    std::string problem;
    const bool filled = host_support::appendArchiveRows(database, archivedRows, [](int n) {
        return host_support::tableRow("stały-" + std::to_string(n % 50), "GG", 1, n % 7 + 1,
                                      "wiersz " + std::to_string(n), 1700000000 + n);
    }, problem);
    ASSERT_TRUE(filled) << problem;
}

class ExportBesideTheRecorder : public PluginTest {};

TEST_F(ExportBesideTheRecorder, EveryChangeIsStoredAndTheExportHoldsEveryEarlierRowOnce)
{
    Watchdog watchdog(200s, "four recording threads beside trail's export");
    fillArchive(database);
    const std::wstring exportFile = profile + L"export.ndjson";
    const std::wstring errorFile = profile + L"trail-stderr.txt";

    std::atomic<int> recorded{0};
    std::atomic<int> nonZeroResults{0};
    std::atomic<bool> exportEnded{false};
    std::atomic<int> perThread[threadCount] = {};   // changes each thread has recorded
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < changesBeforeExport || !exportEnded; ++i) {
                standin::StatusChangeEvent ev;
                standin::makeStatusChange(ev, L"wątek-" + std::to_wstring(t), L"XMPP", t,
                                          i % 7 + 1, L"zmiana " + std::to_wstring(i) + L" żółw",
                                          int64_t{1800000000} + t * 100000 + i);
                if (standin::raiseStatusChange(ev) != 0)
                    ++nonZeroResults;
                ++recorded;
                perThread[t] = i + 1;
            }
        });
    }
    while (recorded < threadCount * changesBeforeExport)
        std::this_thread::sleep_for(1ms);

    // What the archive holds of the threads' changes as the export begins.
    int storedBefore[threadCount];
    for (int t = 0; t < threadCount; ++t)
        storedBefore[t] = perThread[t];
    const int recordedBefore = recorded;
    const host_support::UniqueHandle trail = host_support::startProgram(
        host_support::programDirectory() + L"trail.exe",
        {L"--profile", profile, L"export", L"--format", L"ndjson", L"-o", exportFile},
        host_support::ChildConsole::hidden, errorFile);
    ASSERT_NE(trail, nullptr) << "cannot start trail.exe";
    const auto started = std::chrono::steady_clock::now();
    WaitForSingleObject(trail.get(), INFINITE);
    const auto exportTime = std::chrono::steady_clock::now() - started;
    const int recordedDuring = recorded - recordedBefore;
    exportEnded = true;
    for (std::thread& thread : threads)
        thread.join();
    const DWORD exitCode = host_support::waitForExitCode(trail.get());
    std::printf("the export took %lld ms; %d changes were recorded meanwhile\n",
                static_cast<long long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(exportTime).count()),
                recordedDuring);

    // The export ended well and quietly: standard error is no console, so
    // not even a progress bar.
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(readFile(errorFile), "");
    EXPECT_GE(recordedDuring, threadCount) << "the threads hardly recorded during the export";

    // Every change is stored once, none failed. On a loaded machine a
    // change may still find the archive busy past its budget between two of
    // trail's short statements; it is kept and stored with the next one.
    // An export holding the lock for long would make nearly every change
    // wait out its budget, far beyond the tenth allowed here.
    EXPECT_EQ(nonZeroResults, 0);
    // One change more, with the archive free, stores whatever was kept.
    standin::StatusChangeEvent last;
    standin::makeStatusChange(last, L"ostatni", L"GG", 0, 1, L"po wszystkich", 1);
    EXPECT_EQ(standin::raiseStatusChange(last), 0);
    const std::vector<std::wstring> failures = failureLines();
    for (const std::wstring& failure : failures)
        EXPECT_EQ(failure, L"sqlite3_exec error 5 database is locked");
    EXPECT_LE(failures.size(), static_cast<size_t>(recordedDuring / 10 + threadCount))
        << "trail's reading kept the recorder out of the archive";
    if (!failures.empty())
        std::printf("%zu changes found the archive busy and were kept\n", failures.size());
    std::map<int, std::set<int>> stored;
    int storedChanges = 0;
    for (const StoredRow& row : readRows(database, "SELECT contact_net_sid, change_date FROM "
                                                   "wtw_desc WHERE contact_net = 'XMPP'")) {
        stored[static_cast<int>(row[0].integer)].insert(
            static_cast<int>(row[1].integer - 1800000000 - row[0].integer * 100000));
        ++storedChanges;
    }
    int raised = 0;
    for (int t = 0; t < threadCount; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        raised += perThread[t];
        const std::set<int>& changes = stored[t];
        EXPECT_EQ(changes.size(), static_cast<size_t>(perThread[t]));
        if (!changes.empty()) {
            EXPECT_EQ(*changes.begin(), 0);
            EXPECT_EQ(*changes.rbegin(), perThread[t] - 1);
        }
    }
    EXPECT_EQ(storedChanges, raised) << "changes lost, or stored twice";

    // The export holds each earlier row once, with its values, and no
    // change of the threads twice.
    std::vector<int> seen(archivedRows, 0);
    std::map<int, std::set<int>> exportedChanges;
    int lines = 0;
    int wrongRows = 0;
    const std::string text = readFile(exportFile);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const nlohmann::json row = nlohmann::json::parse(text.substr(at, end - at), nullptr, false);
        at = end + 1;
        ++lines;
        if (!row.is_object()) {
            ++wrongRows;
            continue;
        }
        const std::string contact = row.value("contact_id", "");
        const std::string description = row.value("description", "");
        if (contact.rfind("wątek-", 0) == 0) {
            const int t = std::atoi(contact.c_str() + std::strlen("wątek-"));
            const int i = description.rfind("zmiana ", 0) == 0 ? std::atoi(description.c_str() + 7)
                                                                : -1;
            if (!exportedChanges[t].insert(i).second)
                ADD_FAILURE() << "exported twice: " << contact << " " << description;
            continue;
        }
        const int n = description.rfind("wiersz ", 0) == 0 ? std::atoi(description.c_str() + 7) : -1;
        if (n < 0 || n >= archivedRows || contact != "stały-" + std::to_string(n % 50) ||
            row.value("status_code", 0) != n % 7 + 1) {
            ++wrongRows;
            continue;
        }
        ++seen[static_cast<size_t>(n)];
    }
    EXPECT_EQ(wrongRows, 0) << "of " << lines << " lines";
    int missing = 0;
    int twice = 0;
    for (int count : seen) {
        missing += count == 0;
        twice += count > 1;
    }
    EXPECT_EQ(missing, 0) << "earlier rows missing from the export";
    EXPECT_EQ(twice, 0) << "earlier rows exported more than once";
    for (int t = 0; t < threadCount; ++t) {
        SCOPED_TRACE("thread " + std::to_string(t));
        const std::set<int>& exported = exportedChanges[t];
        for (int i = 0; i < storedBefore[t]; ++i)
            EXPECT_EQ(exported.count(i), 1u) << "change " << i << ", stored before the export began";
    }
}

}  // namespace
