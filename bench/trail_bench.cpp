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
#include "common/civil_date.h"
#include "common/file_system.h"
#include "common/program.h"
#include "common/sqlite_handles.h"
#include "common/text.h"
#include "host/child_process.h"
#include "plugin/texts.h"

#include <windows.h>

#include <psapi.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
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
    int reportRows[3];        // the archives of the report figures
    int oneChangeContacts;    // and the archive of as many contacts with one change each
    int reportSamples;        // the most runs of each program; fewer when a run is long
    int memoryRows;           // the smallest archive whose memory counts against the largest's
    int commandRows[3];       // the archives of the commands against their floors
};

constexpr Sizes fullSizes = {300, {10000, 100000, 1000000}, 100000, 5, 100000,
                             {10000, 100000, 1000000}};
// Few contacts: the browser shows these reports in a second or two.
constexpr Sizes smokeSizes = {20, {200, 500, 2000}, 100, 1, 200, {200, 1000, 2000}};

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

// The CPU time of the machine so far, from Linux's /proc/stat (under Wine
// only): all of it and what the host took for others (steal), in ticks.
struct CpuTicks {
    uint64_t total = 0;
    uint64_t stolen = 0;
};

CpuTicks cpuTicks()
{
    std::string bytes;
    CpuTicks ticks;
    if (!host_support::runningUnderWine() || !host_support::readFile(L"Z:\\proc\\stat", bytes) ||
        bytes.compare(0, 4, "cpu ") != 0)
        return ticks;
    // "cpu  user nice system idle iowait irq softirq steal guest ...": the
    // first eight numbers of the first line (guest time is within user).
    const char* at = bytes.c_str() + 4;
    for (int field = 0; field < 8; ++field) {
        char* end = nullptr;
        const uint64_t value = std::strtoull(at, &end, 10);
        if (end == at)
            return CpuTicks{};
        ticks.total += value;
        if (field == 7)
            ticks.stolen = value;
        at = end;
    }
    return ticks;
}

// "; the host took 3 % of the CPUs' time" between two readings, where
// both were had.
std::string stolenText(const CpuTicks& from, const CpuTicks& to)
{
    if (from.total == 0 || to.total <= from.total)
        return {};
    char text[96];
    std::snprintf(text, sizeof text, "; the host took %.0f %% of the CPUs' time (steal)",
                  100.0 * static_cast<double>(to.stolen - from.stolen) /
                      static_cast<double>(to.total - from.total));
    return text;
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

double megabytes(size_t bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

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
// The floor programs: this program run as a child with --floor, doing the
// least a command's work can cost on this machine. Each opens the archive
// read-only over the same static SQLite as trail, maps the whole file for
// its one statement (a scan so read costs what one through trail's
// read-ahead costs, trail/core/read_ahead_vfs.h), steps
// "SELECT rowid,* FROM wtw_desc" and
//   scan  reads every column of every row and writes nothing;
//   csv   writes the CSV of trail's export, formatted straight into a 1 MB
//         buffer written whole with WriteFile;
//   json  writes the JSON of trail's JSON export the same way;
//         both flush the file to the disk at the end, as trail does.
// The benchmark checks that csv and json write trail's bytes before it
// times them, so a floor cannot drift into doing less than trail.
// They are written apart from trail's code on purpose (their digits and
// dates too): a floor that called trail's formatters would time them, not
// the least the work can cost.

// As much of the file as SQLite maps.
constexpr int64_t floorMmapBytes = 2147418112;

// The status names of the page as UTF-8, by the code's low four bits.
const std::string& floorStatusName(int64_t code)
{
    static const auto names = [] {
        std::vector<std::string> all;
        for (const wchar_t* name : texts::statusNames)
            all.push_back(utf8(name));
        return all;
    }();
    return names[static_cast<size_t>(static_cast<uint64_t>(code) & 15u)];
}

class FloorOutput {
public:
    explicit FloorOutput(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)),
          buffer_(new char[capacity])
    {
        if (file_ == INVALID_HANDLE_VALUE)
            fail("the floor cannot write " + utf8(path));
    }
    ~FloorOutput()
    {
        flush();
        // On the disk before it is done, as trail's export puts its file in
        // place only then.
        FlushFileBuffers(file_);
        CloseHandle(file_);
        delete[] buffer_;
    }
    FloorOutput(const FloorOutput&) = delete;
    FloorOutput& operator=(const FloorOutput&) = delete;

    // Room for at least `bytes` more.
    char* room(size_t bytes)
    {
        if (used_ + bytes > capacity)
            flush();
        return buffer_ + used_;
    }
    void advance(char* to) { used_ = static_cast<size_t>(to - buffer_); }
    void append(const char* text, size_t length)
    {
        if (length > capacity / 2) {
            flush();
            write(text, length);
            return;
        }
        char* at = room(length);
        std::memcpy(at, text, length);
        advance(at + length);
    }
    void append(const std::string& text) { append(text.data(), text.size()); }

private:
    static constexpr size_t capacity = 1 << 20;
    void write(const char* bytes, size_t length)
    {
        DWORD written = 0;
        if (!WriteFile(file_, bytes, static_cast<DWORD>(length), &written, nullptr) ||
            written != length)
            fail("the floor's write failed");
    }
    void flush()
    {
        if (used_)
            write(buffer_, used_);
        used_ = 0;
    }
    HANDLE file_;
    char* buffer_;
    size_t used_ = 0;
};

char* floorDigits(char* at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

char* floorInteger(char* at, int64_t value)
{
    char digits[24];
    int count = 0;
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        *at++ = '-';
    while (count)
        *at++ = digits[--count];
    return at;
}

// "2025-01-01T00:00:00" of a calendar time.
char* floorIso(char* at, int year, int month, int day, int hour, int minute, int second)
{
    at = floorDigits(at, year, 4);
    *at++ = '-';
    at = floorDigits(at, month, 2);
    *at++ = '-';
    at = floorDigits(at, day, 2);
    *at++ = 'T';
    at = floorDigits(at, hour, 2);
    *at++ = ':';
    at = floorDigits(at, minute, 2);
    *at++ = ':';
    return floorDigits(at, second, 2);
}

// The row's time in UTC and in local time with its offset, as trail writes
// them (the archive's times are all within the years the floor is run on).
struct FloorTimes {
    char utc[24];
    size_t utcLength;
    char local[32];
    size_t localLength;
};

void floorTimes(int64_t time, FloorTimes& times)
{
    int64_t days = time / 86400, rest = time % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const int day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    const int month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    const int year = static_cast<int>(yearOfEra + era * 400 + (month <= 2));
    char* at = floorIso(times.utc, year, month, day, static_cast<int>(rest / 3600),
                        static_cast<int>(rest / 60 % 60), static_cast<int>(rest % 60));
    *at++ = 'Z';
    times.utcLength = static_cast<size_t>(at - times.utc);

    const __time64_t value = time;
    tm local = {};
    if (_localtime64_s(&local, &value) != 0)
        fail("the floor's archive holds a time without a local time");
    const int64_t wall = host_support::daysFromCivil(local.tm_year + 1900, local.tm_mon + 1,
                                                     local.tm_mday) * 86400 +
                         local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const int64_t offset = wall - time;
    const int64_t magnitude = offset < 0 ? -offset : offset;
    at = floorIso(times.local, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec);
    *at++ = offset < 0 ? '-' : '+';
    at = floorDigits(at, static_cast<int>(magnitude / 3600), 2);
    *at++ = ':';
    at = floorDigits(at, static_cast<int>(magnitude / 60 % 60), 2);
    times.localLength = static_cast<size_t>(at - times.local);
}

void floorCsvField(FloorOutput& out, const char* text, int length)
{
    bool quoted = false;
    for (int i = 0; i < length && !quoted; ++i)
        quoted = text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n';
    if (!quoted) {
        out.append(text, static_cast<size_t>(length));
        return;
    }
    char* at = out.room(static_cast<size_t>(length) * 2 + 2);
    *at++ = '"';
    for (int i = 0; i < length; ++i) {
        if (text[i] == '"')
            *at++ = '"';
        *at++ = text[i];
    }
    *at++ = '"';
    out.advance(at);
}

// A JSON string as trail writes it: quotes, backslashes and control
// characters escaped, everything else as it is.
void floorJsonString(FloorOutput& out, const char* text, int length)
{
    char* at = out.room(static_cast<size_t>(length) * 6 + 2);
    *at++ = '"';
    static const char hex[] = "0123456789abcdef";
    for (int i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            *at++ = '\\';
            *at++ = static_cast<char>(c);
        } else if (c < 0x20) {
            *at++ = '\\';
            switch (c) {
            case '\b': *at++ = 'b'; break;
            case '\t': *at++ = 't'; break;
            case '\n': *at++ = 'n'; break;
            case '\f': *at++ = 'f'; break;
            case '\r': *at++ = 'r'; break;
            default:
                *at++ = 'u';
                *at++ = '0';
                *at++ = '0';
                *at++ = hex[c >> 4];
                *at++ = hex[c & 15];
            }
        } else {
            *at++ = static_cast<char>(c);
        }
    }
    *at++ = '"';
    out.advance(at);
}

int runFloor(const std::wstring& kind, const std::wstring& archivePath, const std::wstring& output)
{
    const bool scan = kind == L"scan", csv = kind == L"csv", json = kind == L"json";
    if (!scan && !csv && !json)
        fail("no floor " + utf8(kind));
    int rc = SQLITE_OK;
    const host_support::SqliteConnection db = host_support::openSqlite(
        utf8(archivePath), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, rc);
    if (rc != SQLITE_OK)
        fail("the floor cannot open " + utf8(archivePath));
    exec(db.get(), ("PRAGMA mmap_size=" + std::to_string(floorMmapBytes)).c_str());
    const host_support::SqliteStatement statement =
        host_support::prepareSqlite(db.get(), "SELECT rowid,* FROM wtw_desc", rc);
    if (rc != SQLITE_OK)
        fail("the floor cannot read wtw_desc");
    sqlite3_stmt* const rows = statement.get();
    std::unique_ptr<FloorOutput> out;
    if (!scan)
        out = std::make_unique<FloorOutput>(output);
    if (csv)
        out->append(std::string(
            "contact_id,network,sid,status_code,status,description,time_utc,time_local\r\n"));
    // The columns: rowid, contact_id, contact_net, contact_net_sid,
    // status_code, desc_text, change_date.
    uint64_t bytes = 0;
    bool first = true;
    FloorTimes times;
    while (sqlite3_step(rows) == SQLITE_ROW) {
        if (scan) {
            bytes += static_cast<uint64_t>(sqlite3_column_int64(rows, 0));
            for (int column : {1, 2, 5}) {
                const unsigned char* text = sqlite3_column_text(rows, column);
                bytes += text ? static_cast<uint64_t>(sqlite3_column_bytes(rows, column)) : 0;
            }
            for (int column : {3, 4, 6})
                bytes += static_cast<uint64_t>(sqlite3_column_int64(rows, column));
            continue;
        }
        const auto* contact = reinterpret_cast<const char*>(sqlite3_column_text(rows, 1));
        const int contactLength = sqlite3_column_bytes(rows, 1);
        const auto* network = reinterpret_cast<const char*>(sqlite3_column_text(rows, 2));
        const int networkLength = sqlite3_column_bytes(rows, 2);
        const int64_t sid = std::clamp<int64_t>(sqlite3_column_int64(rows, 3), INT32_MIN, INT32_MAX);
        const int64_t code = sqlite3_column_int64(rows, 4);
        const auto* description = reinterpret_cast<const char*>(sqlite3_column_text(rows, 5));
        const int descriptionLength = sqlite3_column_bytes(rows, 5);
        floorTimes(sqlite3_column_int64(rows, 6), times);
        const std::string& status = floorStatusName(code);
        if (csv) {
            floorCsvField(*out, contact, contactLength);
            char* at = out->room(64);
            *at++ = ',';
            out->advance(at);
            floorCsvField(*out, network, networkLength);
            at = out->room(64);
            *at++ = ',';
            at = floorInteger(at, sid);
            *at++ = ',';
            at = floorInteger(at, code);
            *at++ = ',';
            out->advance(at);
            floorCsvField(*out, status.data(), static_cast<int>(status.size()));
            out->append(",", 1);
            floorCsvField(*out, description, descriptionLength);
            at = out->room(80);
            *at++ = ',';
            std::memcpy(at, times.utc, times.utcLength);
            at += times.utcLength;
            *at++ = ',';
            std::memcpy(at, times.local, times.localLength);
            at += times.localLength;
            *at++ = '\r';
            *at++ = '\n';
            out->advance(at);
            continue;
        }
        out->append(first ? "[\n{\"contact_id\":" : ",\n{\"contact_id\":", 16);
        first = false;
        floorJsonString(*out, contact, contactLength);
        out->append(",\"network\":", 11);
        floorJsonString(*out, network, networkLength);
        char* at = out->room(96);
        std::memcpy(at, ",\"sid\":", 7);
        at = floorInteger(at + 7, sid);
        std::memcpy(at, ",\"status_code\":", 15);
        at = floorInteger(at + 15, code);
        std::memcpy(at, ",\"status\":", 10);
        out->advance(at + 10);
        floorJsonString(*out, status.data(), static_cast<int>(status.size()));
        out->append(",\"description\":", 15);
        floorJsonString(*out, description, descriptionLength);
        at = out->room(96);
        std::memcpy(at, ",\"time_utc\":\"", 13);
        at += 13;
        std::memcpy(at, times.utc, times.utcLength);
        at += times.utcLength;
        std::memcpy(at, "\",\"time_local\":\"", 16);
        at += 16;
        std::memcpy(at, times.local, times.localLength);
        at += times.localLength;
        *at++ = '"';
        *at++ = '}';
        out->advance(at);
    }
    if (json)
        out->append(first ? std::string("[]\n") : std::string("\n]\n"));
    // What the scan read, so that no read is left out as unused.
    return bytes == 1 ? 2 : 0;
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
    double start = 0;
    host_support::UniqueHandle child;
    // Wine now and then fails to start a process on a busy machine
    // (ERROR_INTERNAL_ERROR, while the test suite runs beside): a start is
    // tried again, twice at most, and timed from the one that worked.
    for (int attempt = 0; attempt < 3 && !child; ++attempt) {
        if (attempt > 0)
            Sleep(50);
        start = nowMs();
        child = host_support::startProgram(program, arguments, host_support::ChildConsole::inherited,
                                           errorPath);
    }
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

// The check that the memory figures are real (they are in benchCommands).
void benchMemoryCheck()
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

}


// ---------------------------------------------------------------------------
// The commands against their floors

// The floor programs as children.
ChildRun floorRun(const wchar_t* kind, const std::wstring& archive, const std::wstring& output)
{
    std::vector<std::wstring> arguments = {L"--floor", kind, archive};
    if (!output.empty())
        arguments.push_back(output);
    // Watched as trail is, so that both runs bear the same readings.
    return runChild(host_support::programPath(), arguments, true);
}

enum class Floor { scan, csv, json };
const wchar_t* floorName(Floor floor)
{
    return floor == Floor::scan ? L"scan" : floor == Floor::csv ? L"csv" : L"json";
}
const char* floorLabel(Floor floor)
{
    return floor == Floor::scan ? "(a) the scan" : floor == Floor::csv ? "(e) the CSV" : "(j) the JSON";
}

// A command of trail and the floor it is held to.
struct CommandCase {
    const char* name;
    std::vector<std::wstring> arguments;   // after --archive; OUTPUT stands for the output file
    Floor floor;
    double goal;
    int goalFromRows;   // the ratio is a goal from these rows on (below: printed only)
};

std::vector<CommandCase> commandCases(const Sizes& sizes)
{
    const int middle = sizes.commandRows[1], largest = sizes.commandRows[2];
    return {
        {"export CSV", {L"export", L"-o", L"OUTPUT"}, Floor::csv, 1.3, middle},
        {"export JSON", {L"export", L"--format", L"json", L"-o", L"OUTPUT"}, Floor::json, 1.3,
         middle},
        {"export NDJSON", {L"export", L"--format", L"ndjson", L"-o", L"OUTPUT"}, Floor::json, 1.3,
         middle},
        {"contacts", {L"contacts"}, Floor::scan, 2.0, middle},
        {"stats", {L"stats"}, Floor::scan, 2.0, middle},
        {"search zolw", {L"search", L"zolw"}, Floor::scan, 1.5, middle},
        {"report -o", {L"report", L"-o", L"OUTPUT"}, Floor::scan, 2.5, largest},
    };
}

// What the command figures take from the command line.
struct CommandOptions {
    std::vector<int> rows;   // the archives' sizes; none: the Sizes' three
    int rounds = 5;
    std::string only;        // the commands whose names start so; empty: all
    std::wstring before;     // another trail.exe timed beside (main's, say)
};

ChildRun trailCommand(const std::wstring& program, const CommandCase& command,
                      const std::wstring& archive, const std::wstring& output)
{
    std::vector<std::wstring> arguments = {L"--archive", archive};
    for (const std::wstring& each : command.arguments)
        arguments.push_back(each == L"OUTPUT" ? output : each);
    return runChild(program, arguments, true);
}

bool sameFile(const std::wstring& a, const std::wstring& b)
{
    std::string x, y;
    return host_support::readFile(a, x) && host_support::readFile(b, y) && x == y;
}

// How far the rounds lie apart: (slowest - fastest) / median.
double spread(const std::vector<double>& samples)
{
    if (samples.size() < 2 || median(samples) <= 0)
        return 0;
    const auto [fastest, slowest] = std::minmax_element(samples.begin(), samples.end());
    return (*slowest - *fastest) / median(samples);
}

// Every command of trail against its floor, at each size, the programs
// taking turns in every round; the floors' byte identity checked first.
// Each trail run's memory is watched: the peak of a command at 100,000
// rows against the one at the largest size.
void benchCommands(const Sizes& sizes, const CommandOptions& options)
{
    std::vector<CommandCase> commands;
    for (const CommandCase& command : commandCases(sizes))
        if (options.only.empty() || std::string(command.name).rfind(options.only, 0) == 0)
            commands.push_back(command);
    const std::vector<int> rowCounts =
        options.rows.empty()
            ? std::vector<int>(std::begin(sizes.commandRows), std::end(sizes.commandRows))
            : options.rows;
    const bool before = !options.before.empty();
    std::map<std::pair<std::string, int>, size_t> peaks;   // by command and rows
    std::printf("commands each round runs each command's floor, then the command: a command's "
                "ratio is the median of its rounds' ratios\n");
    for (const int rows : rowCounts) {
        const std::wstring& path = archive(rows, sizes.contacts);
        const std::wstring trailOutput = workFolder() + L"command-output";
        const std::wstring floorOutput = workFolder() + L"floor-output";
        for (const Floor floor : {Floor::csv, Floor::json}) {
            floorRun(floorName(floor), path, floorOutput);
            const CommandCase exportCase = {
                "", {L"export", L"--format", floor == Floor::csv ? L"csv" : L"json", L"-o", L"OUTPUT"},
                floor, 0, 0};
            trailCommand(trailProgram(), exportCase, path, trailOutput);
            if (!sameFile(floorOutput, trailOutput))
                fail("the floor " + utf8(floorName(floor)) + " of " + grouped(rows) +
                     " rows does not write trail's bytes");
        }
        std::printf("floors   %s rows: (e) and (j) write trail's CSV and JSON export byte for byte\n",
                    grouped(rows).c_str());
        std::fflush(stdout);
        std::map<Floor, std::vector<double>> floors;
        std::vector<std::vector<double>> trail(commands.size()), old(commands.size());
        // Each command's run against a run of its floor just before it: the
        // machine's load moves less between the two than between rounds.
        std::vector<std::vector<double>> paired(commands.size()), oldPaired(commands.size());
        std::vector<double> shell;
        const int rounds = std::max(1, options.rounds);
        const CpuTicks ticksBefore = cpuTicks();
        const auto runFloor = [&](Floor floor) {
            const double ms =
                floorRun(floorName(floor), path, floor == Floor::scan ? L"" : floorOutput).ms;
            floors[floor].push_back(ms);
            return ms;
        };
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < commands.size(); ++i) {
                const double floorMs = runFloor(commands[i].floor);
                const ChildRun run = trailCommand(trailProgram(), commands[i], path, trailOutput);
                trail[i].push_back(run.ms);
                paired[i].push_back(run.ms / floorMs);
                size_t& peak = peaks[{commands[i].name, rows}];
                peak = std::max(peak, run.peakWorkingSet);
                if (before) {
                    old[i].push_back(
                        trailCommand(options.before, commands[i], path, trailOutput).ms);
                    oldPaired[i].push_back(old[i].back() / floorMs);
                }
            }
            // An outside reference, slow: three runs are enough, and none
            // when only some commands are timed.
            if (round < 3 && options.only.empty())
                shell.push_back(shellExport(path, floorOutput).ms);
        }
        DeleteFileW(trailOutput.c_str());
        DeleteFileW(floorOutput.c_str());
        const std::string load = loadAverage();
        const std::string stolen = stolenText(ticksBefore, cpuTicks());
        // Each floor that ran: its median, fastest and slowest of its runs
        // (one before each of its commands in each round), and their spread.
        std::string ran;
        for (const Floor floor : {Floor::scan, Floor::csv, Floor::json}) {
            const std::vector<double>& runs = floors[floor];
            if (runs.empty())
                continue;
            char text[160];
            std::snprintf(text, sizeof text, "%s%s %s of %zu, spread %.0f %%", ran.empty() ? "" : "; ",
                          floorLabel(floor), timeText(runs).c_str(), runs.size(),
                          100 * spread(runs));
            ran += text;
        }
        std::printf("floors   %s rows (%d rounds): %s%s%s%s\n", grouped(rows).c_str(), rounds,
                    ran.c_str(), load.empty() ? "" : "; load average ", load.c_str(),
                    stolen.c_str());
        if (!shell.empty())
            std::printf("shell    %s rows: the sqlite3 shell's CSV of the same columns %s "
                        "(an outside reference, no goal)\n",
                        grouped(rows).c_str(), timeText(shell).c_str());
        for (size_t i = 0; i < commands.size(); ++i) {
            const CommandCase& command = commands[i];
            const double ratio = median(paired[i]);
            char goal[96];
            if (rows >= command.goalFromRows)
                std::snprintf(goal, sizeof goal, "ratio %.2f (goal <= %.1f): %s", ratio,
                              command.goal, verdict(ratio <= command.goal));
            else
                std::snprintf(goal, sizeof goal, "ratio %.2f (a check: no goal at %s rows)", ratio,
                              grouped(rows).c_str());
            std::printf("command  %-13s %9s rows   trail %-28s against %-12s   %s\n", command.name,
                        grouped(rows).c_str(), timeText(trail[i]).c_str(),
                        floorLabel(command.floor), goal);
            if (before)
                std::printf("         %-13s %9s        before %-27s ratio %.2f, now %.2f times "
                            "as fast\n",
                            "", "", timeText(old[i]).c_str(), median(oldPaired[i]),
                            median(old[i]) / median(trail[i]));
        }
        std::fflush(stdout);
    }
    // Memory: level from the smallest size of at least memoryRows to the largest.
    int small = 0, large = 0;
    for (const int rows : rowCounts) {
        if (rows >= sizes.memoryRows && (small == 0 || rows < small))
            small = rows;
        large = std::max(large, rows);
    }
    if (small == 0 || small == large)
        return;
    for (const CommandCase& command : commands) {
        const size_t a = peaks[{command.name, small}], b = peaks[{command.name, large}];
        const double ratio = a ? static_cast<double>(b) / static_cast<double>(a) : 0;
        std::printf("memory   %-13s peak working set %6.1f MB at %s rows, %6.1f MB at %s: "
                    "%.2fx (goal <= 1.10): %s\n",
                    command.name, megabytes(a), grouped(small).c_str(), megabytes(b),
                    grouped(large).c_str(), ratio, verdict(ratio <= 1.10));
    }
}

}  // namespace

int usage()
{
    std::fprintf(stderr,
                 "usage: trail_bench [--smoke] [--report-only | --commands-only] "
                 "[--keep-reports FOLDER]\n"
                 "                   [--rows N]... [--rounds N] [--only COMMAND] [--before TRAIL]\n");
    return 1;
}

// wmain (linked with -municode): the folder may have any name.
int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wcscmp(argv[1], L"--touch") == 0)
        return touchMemory(_wtoi(argv[2]));
    if ((argc == 4 || argc == 5) && std::wcscmp(argv[1], L"--floor") == 0)
        return runFloor(argv[2], argv[3], argc == 5 ? argv[4] : L"");
    bool smoke = false;
    bool reportOnly = false;
    bool commandsOnly = false;
    CommandOptions commandOptions;
    for (int i = 1; i < argc; ++i) {
        const bool valued = i + 1 < argc;
        if (std::wcscmp(argv[i], L"--smoke") == 0) {
            smoke = true;
        } else if (std::wcscmp(argv[i], L"--report-only") == 0) {
            reportOnly = true;
        } else if (std::wcscmp(argv[i], L"--commands-only") == 0) {
            commandsOnly = true;
        } else if (std::wcscmp(argv[i], L"--rows") == 0 && valued) {
            commandOptions.rows.push_back(_wtoi(argv[++i]));
        } else if (std::wcscmp(argv[i], L"--rounds") == 0 && valued) {
            commandOptions.rounds = _wtoi(argv[++i]);
        } else if (std::wcscmp(argv[i], L"--only") == 0 && valued) {
            commandOptions.only = utf8(argv[++i]);
        } else if (std::wcscmp(argv[i], L"--before") == 0 && valued) {
            commandOptions.before = host_support::fullPath(argv[++i]);
        } else if (std::wcscmp(argv[i], L"--keep-reports") == 0 && valued) {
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
    if (smoke)
        commandOptions.rounds = 1;
    std::printf("trail benchmark%s: each figure against the same work done another way\n",
                smoke ? " (smoke run, tiny sizes)" : "");
    const std::string loadAtStart = loadAverage();
    if (!loadAtStart.empty())
        std::printf("machine  load average %s (1, 5, 15 minutes) at the start\n",
                    loadAtStart.c_str());
    std::fflush(stdout);
    if (!reportOnly) {
        benchMemoryCheck();
        benchCommands(sizes, commandOptions);
        std::fflush(stdout);
    }
    if (!commandsOnly)
        benchReports(sizes);
    const std::string loadAtEnd = loadAverage();
    if (!loadAtEnd.empty())
        std::printf("machine  load average %s at the end\n", loadAtEnd.c_str());
    host_support::removeTree(workFolder());
    return 0;
}
