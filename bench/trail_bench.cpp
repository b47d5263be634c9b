// What trail costs, against the least the same work can cost, in one run.
//
// Every figure is measured on archives this program makes:
//   export   trail's CSV export of every row, against sqlite3.exe (the
//            amalgamation's shell) writing the same eight columns with
//            ".mode csv"; both as child processes writing to a file.
//   report   trail's HTML report of archives of 10,000, 100,000 and
//            1,000,000 rows over 300 contacts, and of 100,000 contacts with
//            one change each: its size, and its time against trail's CSV
//            export of the same archive, each with its goal.
//   memory   the peak memory of an export of 100,000 rows and of ten times
//            as many: streaming keeps them level.
// Each time is the median of a few runs, the two programs taking turns:
// five where a run is cheap, fewer where it is not (each line says how
// many, and the fastest and slowest run beside the median).
//
//   trail_bench [--smoke] [--report-only] [--keep-reports FOLDER]
//
// --smoke runs every figure at tiny sizes (a check that the program works,
// not a measurement). --report-only measures the report alone.
// --keep-reports writes the reports into FOLDER instead of removing them,
// with reports.txt listing each one (file, archive, the seconds a browser
// may take to show it or "-"), for scripts/report-figures, which times
// Chromium on them. trail.exe and sqlite3.exe are taken from this
// program's folder. The archives live below the temporary folder and are
// removed at the end.
#include "bench/bench_timing.h"
#include "common/archive_file.h"
#include "host/child_process.h"
#include "common/file_system.h"
#include "common/program.h"
#include "common/sqlite_handles.h"
#include "common/text.h"
#include "plugin/texts.h"

#include <windows.h>

#include <psapi.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

namespace {

using host_support::utf8;

// ---------------------------------------------------------------------------
// Sizes

struct Sizes {
    int contacts;             // of every archive but the one with one change each
    int exportRows;           // rows of the export figure
    int exportSamples;        // runs of each program
    int reportRows[3];        // the archives of the report figures
    int oneChangeContacts;    // and the archive of as many contacts with one change each
    int reportSamples;        // the most runs of each program; fewer when a run is long
    int memoryRows;           // the smaller archive of the memory figure; the other has ten times
};

constexpr Sizes fullSizes = {300, 1000000, 5, {10000, 100000, 1000000}, 100000, 5, 100000};
// Few contacts: the browser shows these reports in a second or two.
constexpr Sizes smokeSizes = {20, 2000, 1, {200, 500, 2000}, 100, 1, 200};
constexpr int memoryGrowth = 10;

// The goals of the report. At 1,000,000 rows over 300 contacts it is at most
// 10 MB, takes at most 1.5 times trail's CSV export of the same rows, and a
// browser shows it within 5 s; an archive of 100,000 contacts with one change
// each gives less than 100 MB. A smaller archive of 300 contacts is held to
// the same size and browser time (its report has no reason to be larger or
// slower to show); the time against the export is a goal at 1,000,000 rows
// only, where the fixed cost of a run no longer counts.
constexpr double reportMostMB = 10;
constexpr double reportMostRatio = 1.5;
constexpr int browserMostSeconds = 5;
constexpr double oneChangeReportBelowMB = 100;

// ---------------------------------------------------------------------------
// Small helpers

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "trail_bench: %s\n", what.c_str());
    std::exit(1);
}

// The folder of this run's archives and outputs, with a trailing backslash.
std::wstring workFolder()
{
    static const std::wstring folder = host_support::makeTempFolder(L"presenceTrail-bench", L"trail");
    return folder;
}

int64_t fileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return int64_t{data.nFileSizeHigh} << 32 | data.nFileSizeLow;
}

// The lines of a file (CR LF or LF ends); -1 when it cannot be read.
int64_t lineCount(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    std::vector<char> buffer(1 << 20);
    int64_t lines = 0;
    DWORD read = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) &&
           read > 0)
        lines += std::count(buffer.begin(), buffer.begin() + read, '\n');
    CloseHandle(file);
    return lines;
}

// The Linux machine's load averages over 1, 5 and 15 minutes, under Wine
// (its /proc through the drive Wine maps to the root); empty on Windows or
// when they cannot be read.
std::string loadAverage()
{
    std::string bytes;
    if (!host_support::runningUnderWine() || !host_support::readFile(L"Z:\\proc\\loadavg", bytes))
        return {};
    // "0.52 0.58 0.59 1/467 12345": the first three fields.
    size_t end = 0;
    for (int field = 0; field < 3 && end != std::string::npos; ++field)
        end = bytes.find(' ', end + (field > 0));
    return bytes.substr(0, end);
}

// 1234567 as "1,234,567".
std::string grouped(int64_t number)
{
    std::string digits = std::to_string(number);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<size_t>(at), ",");
    return digits;
}

// A median of samples with the fastest and the slowest: "812.4 ms [790.2-850.0]".
std::string timeText(const std::vector<double>& samples)
{
    char text[96];
    if (samples.size() < 2) {
        std::snprintf(text, sizeof text, "%.1f ms", median(samples));
    } else {
        const auto [fastest, slowest] = std::minmax_element(samples.begin(), samples.end());
        std::snprintf(text, sizeof text, "%.1f ms [%.1f-%.1f]", median(samples), *fastest,
                      *slowest);
    }
    return text;
}

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// ---------------------------------------------------------------------------
// The archives

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        fail(std::string(sql) + ": " + (error ? error : "?"));
}

// 0 to 29, spread evenly and without a pattern over the rows.
int jitter(int row)
{
    uint64_t x = static_cast<uint64_t>(row) * 0x9E3779B97F4A7C15u;
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 29;
    return static_cast<int>(x % 30);
}

// An archive of rows changes as the plug-in writes them: contacts on four
// networks (row i is contact i * 7919 modulo contacts, so with as many
// contacts as rows each has one change), every status, Polish descriptions
// of different lengths (some empty, some with the commas and quotes that CSV
// must quote), a change every 1 to 59 seconds, 30 on average, as a long
// contact list gives while the messenger runs. Made anew; returns its path.
std::wstring makeArchive(int rows, int contacts)
{
    const std::wstring path = workFolder() + L"archive-" + std::to_wstring(rows) + L"-" +
                              std::to_wstring(contacts) + L".sq3";
    DeleteFileW(path.c_str());
    int rc = SQLITE_OK;
    const host_support::SqliteConnection db = host_support::openSqlite(path, rc);
    if (rc != SQLITE_OK)
        fail("cannot create " + utf8(path));
    exec(db.get(), host_support::archiveTableSql);
    static const char* const networks[] = {"GG", "TLEN", "XMPP", "IRC"};
    static const char* const descriptions[] = {
        "",
        "Dzień dobry!",
        "Zaraz wracam, idę po kawę",
        "Jestem w pracy do 17:00; pilne sprawy: \"telefon\"",
        "Łódź, Kraków, Gdańsk — w trasie, odpiszę wieczorem",
        "Żółw też kiedyś dojdzie. Wrócę później.",
        "Na spotkaniu",
        "Ktoś zna przepis na żurek? Pytam dla znajomego, który twierdzi, że umie gotować, "
        "ale jego ostatni bigos przeszedł do legendy rodzinnej",
    };
    std::string problem;
    const bool filled = host_support::appendArchiveRows(path, rows, [&](int row) {
        // In 64 bits: row * 7919 leaves int from row 271,189 on.
        const int index = static_cast<int>(int64_t{row} * 7919 % contacts);
        char contact[48];
        if (index % 4 == 2)
            std::snprintf(contact, sizeof contact, "kontakt%03d@jabber.example.org", index);
        else
            std::snprintf(contact, sizeof contact, "%d", 4200000 + index * 131);
        const std::string description =
            row % 8 == 6 ? "Na spotkaniu nr " + std::to_string(row) : descriptions[row % 8];
        // 30 seconds a row and 0 to 29 more: 1 to 59 from one row to the next.
        const int64_t date = 1735689600 + int64_t{row} * 30 + jitter(row);
        return host_support::tableRow(contact, networks[index % 4], index % 4 + 1, row % 7 + 1,
                                      description, date);
    }, problem);
    if (!filled)
        fail(problem);
    return path;
}

// The archive of rows over contacts, made on first use and kept for the
// other figures of the run.
const std::wstring& archive(int rows, int contacts)
{
    static std::map<std::pair<int, int>, std::wstring> made;
    std::wstring& path = made[{rows, contacts}];
    if (path.empty())
        path = makeArchive(rows, contacts);
    return path;
}

// ---------------------------------------------------------------------------
// Child processes

// One run of a child program: how long it took, how it ended, its memory.
struct ChildRun {
    double ms = 0;
    DWORD exitCode = 0;
    size_t peakWorkingSet = 0;   // bytes; 0 when not watched
    size_t peakPagefile = 0;
};

// Runs program with arguments, standard input and output on NUL and
// standard error into a file; fails the benchmark unless it exits with 0.
// With watchMemory, its memory counters are read every few milliseconds
// while it runs and once more when it has ended.
ChildRun runChild(const std::wstring& program, const std::vector<std::wstring>& arguments,
                  bool watchMemory)
{
    const std::wstring errorPath = workFolder() + L"child-stderr.txt";
    ChildRun run;
    const double start = nowMs();
    const host_support::UniqueHandle child = host_support::startProgram(
        program, arguments, host_support::ChildConsole::inherited, errorPath);
    HANDLE process = child.get();
    if (!process)
        fail("cannot start " + utf8(program) + " (error " + std::to_string(GetLastError()) + ")");
    if (watchMemory) {
        // The peak only grows: the last reading while it runs is the peak
        // but for the last few milliseconds.
        PROCESS_MEMORY_COUNTERS counters = {};
        while (WaitForSingleObject(process, 5) == WAIT_TIMEOUT) {
            if (GetProcessMemoryInfo(process, &counters, sizeof counters)) {
                run.peakWorkingSet = std::max(run.peakWorkingSet, counters.PeakWorkingSetSize);
                run.peakPagefile = std::max(run.peakPagefile, counters.PeakPagefileUsage);
            }
        }
    } else {
        WaitForSingleObject(process, INFINITE);
    }
    run.ms = nowMs() - start;
    if (watchMemory) {
        // Windows keeps the counters of an ended process; Wine reports none
        // (or only some) once it has ended, and the readings taken while it
        // ran stand.
        PROCESS_MEMORY_COUNTERS counters = {};
        if (GetProcessMemoryInfo(process, &counters, sizeof counters)) {
            run.peakWorkingSet = std::max(run.peakWorkingSet, counters.PeakWorkingSetSize);
            run.peakPagefile = std::max(run.peakPagefile, counters.PeakPagefileUsage);
        }
    }
    run.exitCode = host_support::waitForExitCode(process);
    if (run.exitCode != 0) {
        std::string message;
        FILE* file = _wfopen(errorPath.c_str(), L"rb");
        if (file) {
            char buffer[512] = {};
            message.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, file));
            std::fclose(file);
        }
        fail(utf8(program) + " ended with " + std::to_string(run.exitCode) + ": " + message);
    }
    return run;
}

std::wstring trailProgram() { return host_support::programDirectory() + L"trail.exe"; }
std::wstring shellProgram() { return host_support::programDirectory() + L"sqlite3.exe"; }

ChildRun trailExport(const std::wstring& archive, const std::wstring& output, bool watchMemory)
{
    return runChild(trailProgram(), {L"--archive", archive, L"export", L"-o", output},
                    watchMemory);
}

// The shell's query for trail's export columns: contact id, network, sid,
// status code, the page's status name (by the code's low four bits),
// description, the time in UTC and in local time with its offset, all as
// ISO 8601.
std::wstring shellExportQuery()
{
    std::wstring statusName = L"CASE status_code & 15";
    for (int code = 0; code < 16; ++code)
        statusName += L" WHEN " + std::to_wstring(code) + L" THEN '" + texts::statusNames[code] +
                      L"'";
    statusName += L" END";
    return L"SELECT contact_id, network, sid, status_code, status, description, time_utc, "
           L"time_local || CASE WHEN offset < 0 THEN '-' ELSE '+' END || "
           L"printf('%02d:%02d', abs(offset) / 3600, abs(offset) / 60 % 60) AS time_local "
           L"FROM (SELECT contact_id, contact_net AS network, contact_net_sid AS sid, "
           L"status_code, " + statusName + L" AS status, desc_text AS description, "
           L"strftime('%Y-%m-%dT%H:%M:%SZ', change_date, 'unixepoch') AS time_utc, "
           L"strftime('%Y-%m-%dT%H:%M:%S', change_date, 'unixepoch', 'localtime') AS time_local, "
           L"unixepoch(change_date, 'unixepoch', 'localtime') - change_date AS offset "
           L"FROM wtw_desc ORDER BY rowid)";
}

ChildRun shellExport(const std::wstring& archive, const std::wstring& output)
{
    // The shell names the output file in its dot-command with forward slashes.
    std::wstring target = output;
    std::replace(target.begin(), target.end(), L'\\', L'/');
    return runChild(shellProgram(),
                    {L"-readonly", L"-csv", L"-header", L"-cmd", L".output '" + target + L"'",
                     archive, shellExportQuery()},
                    false);
}

// ---------------------------------------------------------------------------
// The figures

void benchExport(const Sizes& sizes)
{
    const std::wstring& rows = archive(sizes.exportRows, sizes.contacts);
    const std::wstring trailOutput = workFolder() + L"trail.csv";
    const std::wstring shellOutput = workFolder() + L"shell.csv";
    std::vector<double> trail;
    std::vector<double> shell;
    for (int sample = 0; sample < sizes.exportSamples; ++sample) {
        trail.push_back(trailExport(rows, trailOutput, false).ms);
        shell.push_back(shellExport(rows, shellOutput).ms);
    }
    // The same rows on both sides: a header line and one line per row.
    const int64_t trailLines = lineCount(trailOutput);
    const int64_t shellLines = lineCount(shellOutput);
    if (trailLines != sizes.exportRows + 1 || shellLines != sizes.exportRows + 1)
        fail("the exports hold " + std::to_string(trailLines) + " and " +
             std::to_string(shellLines) + " lines, not " + std::to_string(sizes.exportRows + 1));
    const double ratio = median(trail) / median(shell);
    constexpr double goal = 1.20;
    std::printf("export   %s rows to CSV (of %zu)   trail %s   sqlite3 shell %s   ratio %.2f   "
                "goal <= %.2f: %s\n",
                grouped(sizes.exportRows).c_str(), trail.size(), timeText(trail).c_str(),
                timeText(shell).c_str(), ratio, goal, verdict(ratio <= goal));
    std::printf("         the files: trail %.1f MB, shell %.1f MB (the shell also quotes every "
                "text with a blank or a non-ASCII letter)\n",
                static_cast<double>(fileSize(trailOutput)) / 1e6,
                static_cast<double>(fileSize(shellOutput)) / 1e6);
    DeleteFileW(trailOutput.c_str());
    DeleteFileW(shellOutput.c_str());
}

// The folder --keep-reports names, with a trailing backslash; empty when
// the reports are removed.
std::wstring keptFolder;

// Where the time of a report against the export is a goal.
enum class RatioGoal { here, atTheLargest, none };

// One archive's report: what it is, and the goals it is held to.
struct ReportCase {
    int rows;
    int contacts;
    std::string label;          // "1,000,000 rows, 300 contacts"
    std::wstring name;          // of the kept report, without ".html"
    double sizeGoalMB;
    bool sizeBelow;             // the size must be below the goal, not at most
    RatioGoal ratioGoal;
    int browserSeconds;         // what a browser may take to show it; 0 for no goal
};

// The report of the case's archive and trail's CSV export of the same
// archive, taking turns: five runs of each where a report takes under 5 s,
// three under 30 s, one beyond (one at --smoke).
void benchReport(const Sizes& sizes, const ReportCase& which)
{
    const std::wstring& rows = archive(which.rows, which.contacts);
    const std::wstring reportOutput =
        (keptFolder.empty() ? workFolder() : keptFolder) + which.name + L".html";
    const std::wstring csvOutput = workFolder() + L"trail.csv";
    std::vector<double> report;
    std::vector<double> csv;
    int samples = sizes.reportSamples;
    for (int sample = 0; sample < samples; ++sample) {
        report.push_back(
            runChild(trailProgram(), {L"--archive", rows, L"report", L"-o", reportOutput}, false)
                .ms);
        csv.push_back(trailExport(rows, csvOutput, false).ms);
        if (sample == 0)
            samples = std::min(samples, report[0] < 5000 ? 5 : report[0] < 30000 ? 3 : 1);
    }
    if (lineCount(csvOutput) != which.rows + 1)
        fail("the CSV export of " + which.label + " does not hold a line per row");

    const double reportMB = static_cast<double>(fileSize(reportOutput)) / 1e6;
    const bool sizeMet = which.sizeBelow ? reportMB < which.sizeGoalMB
                                         : reportMB <= which.sizeGoalMB;
    const std::string title = which.label + " (of " + std::to_string(report.size()) + ")";
    std::printf("report   %-42s size %9.1f MB   goal %s %.0f MB: %s   (its CSV %.1f MB)\n",
                title.c_str(), reportMB, which.sizeBelow ? "<" : "<=", which.sizeGoalMB,
                verdict(sizeMet), static_cast<double>(fileSize(csvOutput)) / 1e6);
    const double ratio = median(report) / median(csv);
    char goal[80];
    if (which.ratioGoal == RatioGoal::here)
        std::snprintf(goal, sizeof goal, "goal <= %.2f: %s", reportMostRatio,
                      verdict(ratio <= reportMostRatio));
    else if (which.ratioGoal == RatioGoal::atTheLargest)
        std::snprintf(goal, sizeof goal, "no goal here (<= %.2f at %s rows)", reportMostRatio,
                      grouped(sizes.reportRows[2]).c_str());
    else
        std::snprintf(goal, sizeof goal, "no goal");
    std::printf("report   %-42s time %s   its CSV export %s   ratio %.2f   %s\n", title.c_str(),
                timeText(report).c_str(), timeText(csv).c_str(), ratio, goal);
    std::fflush(stdout);
    DeleteFileW(csvOutput.c_str());

    if (keptFolder.empty()) {
        DeleteFileW(reportOutput.c_str());
        return;
    }
    // One line per kept report for the browser's figures: its file, its
    // archive and the seconds a browser may take to show it ("-": no goal).
    FILE* index = _wfopen((keptFolder + L"reports.txt").c_str(), L"ab");
    if (!index)
        fail("cannot write " + utf8(keptFolder) + "reports.txt");
    std::fprintf(index, "%s.html\t%s\t%s\n", utf8(which.name).c_str(), which.label.c_str(),
                 which.browserSeconds ? std::to_string(which.browserSeconds).c_str() : "-");
    std::fclose(index);
}

void benchReports(const Sizes& sizes)
{
    for (int rows : sizes.reportRows)
        benchReport(sizes, {rows, sizes.contacts,
                            grouped(rows) + " rows, " + grouped(sizes.contacts) + " contacts",
                            L"report-" + std::to_wstring(rows) + L"-rows", reportMostMB, false,
                            rows == sizes.reportRows[2] ? RatioGoal::here
                                                        : RatioGoal::atTheLargest,
                            browserMostSeconds});
    const int contacts = sizes.oneChangeContacts;
    benchReport(sizes, {contacts, contacts, grouped(contacts) + " contacts, one change each",
                        L"report-" + std::to_wstring(contacts) + L"-contacts",
                        oneChangeReportBelowMB, true, RatioGoal::none, 0});
}

double megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// This program as a child that touches megabytes of fresh memory and ends:
// what the memory figure reads for it shows whether the figure is real.
ChildRun touchingChild(int megabytesToTouch)
{
    return runChild(host_support::programPath(), {L"--touch", std::to_wstring(megabytesToTouch)}, true);
}

int touchMemory(int megabytesToTouch)
{
    const size_t bytes = static_cast<size_t>(megabytesToTouch) << 20;
    auto* memory = static_cast<volatile char*>(std::malloc(bytes));
    if (!memory)
        return 1;
    for (size_t at = 0; at < bytes; at += 4096)
        memory[at] = 1;
    Sleep(100);   // long enough to be read while it runs
    std::free(const_cast<char*>(memory));
    return 0;
}

void benchMemory(const Sizes& sizes)
{
    const ChildRun idle = touchingChild(0);
    const ChildRun touching = touchingChild(64);
    std::printf("memory   check: a child touching 64 MB peaks %.1f MB above one touching none "
                "(working set; %.1f MB above in the page file)%s\n",
                megabytes(touching.peakWorkingSet - std::min(touching.peakWorkingSet,
                                                             idle.peakWorkingSet)),
                megabytes(touching.peakPagefile - std::min(touching.peakPagefile,
                                                           idle.peakPagefile)),
                host_support::runningUnderWine()
                    ? "\n         (Wine keeps no counters of an ended process: each peak is the "
                      "highest read while it ran, every 5 ms)"
                    : "");

    const int rows[] = {sizes.memoryRows, sizes.memoryRows * memoryGrowth};
    ChildRun runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::wstring output = workFolder() + L"memory.csv";
        runs[i] = trailExport(archive(rows[i], sizes.contacts), output, true);
        DeleteFileW(output.c_str());
        std::printf("memory   export of %9s rows    peak working set %7.1f MB   peak page file "
                    "%7.1f MB\n",
                    grouped(rows[i]).c_str(), megabytes(runs[i].peakWorkingSet),
                    megabytes(runs[i].peakPagefile));
    }
    auto ratio = [](size_t larger, size_t smaller) {
        return smaller ? static_cast<double>(larger) / static_cast<double>(smaller) : 0.0;
    };
    const double workingSet = ratio(runs[1].peakWorkingSet, runs[0].peakWorkingSet);
    constexpr double goal = 1.10;
    std::printf("memory   %dx the rows: working set %.2fx, page file %.2fx   goal <= %.2f "
                "(working set): %s\n",
                memoryGrowth, workingSet, ratio(runs[1].peakPagefile, runs[0].peakPagefile), goal,
                verdict(workingSet <= goal));
}

}  // namespace

int usage()
{
    std::fprintf(stderr, "usage: trail_bench [--smoke] [--report-only] [--keep-reports FOLDER]\n");
    return 1;
}

// wmain (linked with -municode): the folder may have any name.
int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"--touch") == 0)
        return touchMemory(_wtoi(argv[2]));
    bool smoke = false;
    bool reportOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::wcscmp(argv[i], L"--smoke") == 0) {
            smoke = true;
        } else if (std::wcscmp(argv[i], L"--report-only") == 0) {
            reportOnly = true;
        } else if (std::wcscmp(argv[i], L"--keep-reports") == 0 && i + 1 < argc) {
            keptFolder = host_support::fullPath(argv[++i]);
            if (keptFolder.back() != L'\\')
                keptFolder += L'\\';
            CreateDirectoryW(keptFolder.c_str(), nullptr);
            if (!host_support::isFolder(keptFolder))
                fail("cannot make the folder " + utf8(keptFolder));
            DeleteFileW((keptFolder + L"reports.txt").c_str());
        } else {
            return usage();
        }
    }
    const Sizes& sizes = smoke ? smokeSizes : fullSizes;
    std::printf("trail benchmark%s: each figure against the same work done another way\n",
                smoke ? " (smoke run, tiny sizes)" : "");
    const std::string loadAtStart = loadAverage();
    if (!loadAtStart.empty())
        std::printf("machine  load average %s (1, 5, 15 minutes) at the start\n",
                    loadAtStart.c_str());
    std::fflush(stdout);
    if (!reportOnly) {
        benchExport(sizes);
        std::fflush(stdout);
    }
    benchReports(sizes);
    if (!reportOnly)
        benchMemory(sizes);
    const std::string loadAtEnd = loadAverage();
    if (!loadAtEnd.empty())
        std::printf("machine  load average %s at the end\n", loadAtEnd.c_str());
    host_support::removeTree(workFolder());
    return 0;
}
