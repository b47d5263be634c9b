// What trail costs, against SQLite's own shell doing the same work.
//
// Every figure is measured in one run, on archives this program makes:
//   export   trail's CSV export of every row, against sqlite3.exe (the
//            amalgamation's shell) writing the same eight columns with
//            ".mode csv"; both as child processes writing to a file.
//   report   trail's HTML report of the same archive, against its CSV export.
//   memory   the peak memory of an export of 100,000 rows and of ten times
//            as many: streaming keeps them level.
// Each time is the median of a few runs, the two programs taking turns.
//
//   trail_bench [--smoke]
//
// --smoke runs every figure at tiny sizes (a check that the program works,
// not a measurement). trail.exe and sqlite3.exe are taken from this
// program's folder. The archives live below the temporary folder and are
// removed at the end.
#include "bench/bench_timing.h"
#include "host/support/archive_file.h"
#include "host/support/child_process.h"
#include "host/support/file_system.h"
#include "host/support/text.h"
#include "plugin/texts.h"

#include <windows.h>

#include <psapi.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using host_support::utf8;

// ---------------------------------------------------------------------------
// Sizes

struct Sizes {
    int exportRows;        // rows of the export figure
    int exportSamples;     // runs of each program
    int reportRows;        // rows of the report figure
    int reportSamples;
    int memoryRows;        // the smaller archive of the memory figure; the other has ten times
};

constexpr Sizes fullSizes = {1000000, 5, 100000, 5, 100000};
constexpr Sizes smokeSizes = {2000, 1, 500, 1, 200};
constexpr int memoryGrowth = 10;

// ---------------------------------------------------------------------------
// Small helpers

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "trail_bench: %s\n", what.c_str());
    std::exit(1);
}

std::wstring programDirectory()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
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

// ---------------------------------------------------------------------------
// The archives

void exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        fail(std::string(sql) + ": " + (error ? error : "?"));
}

// An archive of rows changes as the plug-in writes them: 300 contacts on
// four networks, every status, Polish descriptions of different lengths
// (some empty, some with the commas and quotes that CSV must quote), a
// change every few minutes. Made anew; returns its path.
std::wstring makeArchive(int rows)
{
    const std::wstring path = workFolder() + L"archive-" + std::to_wstring(rows) + L".sq3";
    DeleteFileW(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open16(path.c_str(), &db) != SQLITE_OK)
        fail("cannot create " + utf8(path));
    exec(db, host_support::archiveTableSql);
    sqlite3_close(db);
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
    constexpr int contacts = 300;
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
        return host_support::ArchiveRow{contact, networks[index % 4], index % 4 + 1, row % 7 + 1,
                                        description, 1735689600 + int64_t{row} * 157};
    }, problem);
    if (!filled)
        fail(problem);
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
    HANDLE process = host_support::startProgram(program, arguments,
                                                host_support::ChildConsole::inherited, errorPath);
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

std::wstring trailProgram() { return programDirectory() + L"trail.exe"; }
std::wstring shellProgram() { return programDirectory() + L"sqlite3.exe"; }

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

void printRatio(const char* figure, const std::string& detail, const char* measured,
                double time, const char* against, double floor, double goal)
{
    std::printf("%-8s %-28s %s %9.1f ms   %s %9.1f ms   ratio %5.2f   (goal <= %.2f)\n", figure,
                detail.c_str(), measured, time, against, floor, floor > 0 ? time / floor : 0.0,
                goal);
}

void benchExport(const Sizes& sizes)
{
    const std::wstring archive = makeArchive(sizes.exportRows);
    const std::wstring trailOutput = workFolder() + L"trail.csv";
    const std::wstring shellOutput = workFolder() + L"shell.csv";
    std::vector<double> trail;
    std::vector<double> shell;
    for (int sample = 0; sample < sizes.exportSamples; ++sample) {
        trail.push_back(trailExport(archive, trailOutput, false).ms);
        shell.push_back(shellExport(archive, shellOutput).ms);
    }
    // The same rows on both sides: a header line and one line per row.
    const int64_t trailLines = lineCount(trailOutput);
    const int64_t shellLines = lineCount(shellOutput);
    if (trailLines != sizes.exportRows + 1 || shellLines != sizes.exportRows + 1)
        fail("the exports hold " + std::to_string(trailLines) + " and " +
             std::to_string(shellLines) + " lines, not " + std::to_string(sizes.exportRows + 1));
    printRatio("export", std::to_string(sizes.exportRows) + " rows to CSV", "trail", median(trail),
               "sqlite3 shell", median(shell), 1.20);
    std::printf("         the files: trail %.1f MB, shell %.1f MB (the shell also quotes every "
                "text with a blank or a non-ASCII letter)\n",
                static_cast<double>(fileSize(trailOutput)) / 1e6,
                static_cast<double>(fileSize(shellOutput)) / 1e6);
    DeleteFileW(trailOutput.c_str());
    DeleteFileW(shellOutput.c_str());
    DeleteFileW(archive.c_str());
}

// Runs trail on archive with arguments; false when it does not know them
// (exit code 1, a bad command line).
bool trailKnows(const std::wstring& archive, const std::vector<std::wstring>& arguments)
{
    std::vector<std::wstring> all = {L"--archive", archive};
    all.insert(all.end(), arguments.begin(), arguments.end());
    HANDLE process =
        host_support::startProgram(trailProgram(), all, host_support::ChildConsole::inherited);
    const DWORD exitCode = process ? host_support::waitForExitCode(process) : 1;
    return exitCode != 1;
}

void benchReport(const Sizes& sizes)
{
    const std::wstring archive = makeArchive(sizes.reportRows);
    const std::wstring reportOutput = workFolder() + L"report.html";
    if (!trailKnows(archive, {L"report", L"-o", reportOutput})) {
        std::printf("report   this build of trail has no report\n");
        DeleteFileW(archive.c_str());
        return;
    }
    const std::wstring csvOutput = workFolder() + L"trail.csv";
    std::vector<double> report;
    std::vector<double> csv;
    for (int sample = 0; sample < sizes.reportSamples; ++sample) {
        report.push_back(
            runChild(trailProgram(), {L"--archive", archive, L"report", L"-o", reportOutput}, false)
                .ms);
        csv.push_back(trailExport(archive, csvOutput, false).ms);
    }
    printRatio("report", std::to_string(sizes.reportRows) + " rows to HTML", "trail", median(report),
               "its CSV export", median(csv), 3.00);
    std::printf("         the files: report %.1f MB, CSV %.1f MB\n",
                static_cast<double>(fileSize(reportOutput)) / 1e6,
                static_cast<double>(fileSize(csvOutput)) / 1e6);
    DeleteFileW(reportOutput.c_str());
    DeleteFileW(csvOutput.c_str());
    DeleteFileW(archive.c_str());
}

// Wine's ntdll exports its version; Windows' does not.
bool runningUnderWine()
{
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

double megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

// This program as a child that touches megabytes of fresh memory and ends:
// what the memory figure reads for it shows whether the figure is real.
ChildRun touchingChild(int megabytesToTouch)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return runChild(self, {L"--touch", std::to_wstring(megabytesToTouch)}, true);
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
                runningUnderWine()
                    ? "\n         (Wine keeps no counters of an ended process: each peak is the "
                      "highest read while it ran, every 5 ms)"
                    : "");

    const int rows[] = {sizes.memoryRows, sizes.memoryRows * memoryGrowth};
    ChildRun runs[2];
    for (int i = 0; i < 2; ++i) {
        const std::wstring archive = makeArchive(rows[i]);
        const std::wstring output = workFolder() + L"memory.csv";
        runs[i] = trailExport(archive, output, true);
        DeleteFileW(output.c_str());
        DeleteFileW(archive.c_str());
        std::printf("memory   export of %-9d rows    peak working set %7.1f MB   peak page file "
                    "%7.1f MB\n",
                    rows[i], megabytes(runs[i].peakWorkingSet), megabytes(runs[i].peakPagefile));
    }
    auto ratio = [](size_t larger, size_t smaller) {
        return smaller ? static_cast<double>(larger) / static_cast<double>(smaller) : 0.0;
    };
    std::printf("memory   %dx the rows: working set %.2fx, page file %.2fx   (goal <= 1.10)\n",
                memoryGrowth, ratio(runs[1].peakWorkingSet, runs[0].peakWorkingSet),
                ratio(runs[1].peakPagefile, runs[0].peakPagefile));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--touch") == 0)
        return touchMemory(std::atoi(argv[2]));
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const Sizes& sizes = smoke ? smokeSizes : fullSizes;
    std::printf("trail benchmark%s: each figure against the same work done another way\n",
                smoke ? " (smoke run, tiny sizes)" : "");
    std::fflush(stdout);
    benchExport(sizes);
    std::fflush(stdout);
    benchReport(sizes);
    std::fflush(stdout);
    benchMemory(sizes);
    host_support::removeTree(workFolder());
    return 0;
}
