/*
 * Builds the temporary archives and files that trail's tests read, runs trail inside the test
 * process, and turns timelines into lines a test can compare. makeFixtureProfile joins fixtureRows
 * into one SQL script, has execSql run it on a new database and puts contacts.txt beside it;
 * runTrail can then be pointed at that folder and catches both output streams as text. timelineOf
 * needs no database: it sends plain changes through the report's own scan, walk and track steps,
 * and timelineRowText writes out the resulting rows.
 */
#include "trail/tests/trail_fixture.h"

#include "trail/report/report_data.h"
#include "trail/report/statistics.h"

#include "common/archive_file.h"
#include "common/file_system.h"
#include "common/text.h"

#include <sqlite3.h>
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <regex>
#include <sstream>

namespace trail_testing {

// 1765781880 is 2025-12-15 06:58:00 UTC, 1766145600 2025-12-19 12:00:00.
const std::vector<FixtureRow> fixtureRows = {
    // A login: three contacts within a second.
    {"'4213377'", "'GG'", "1", "1", "'Dzień dobry! Żółw śpi na biurku'", "1765781880"},
    {"'10203040'", "'GG'", "1", "3", "'W biurze, spotkania do 11:00'", "1765781880"},
    {"'ania@jabber.example.org'", "'XMPP'", "3", "1", "'Zażółć gęślą jaźń'", "1765781881"},
    // The same change reported twice.
    {"'4213377'", "'GG'", "1", "4", "'Zaraz wracam'", "1765786500"},
    {"'4213377'", "'GG'", "1", "4", "'Zaraz wracam'", "1765786500"},
    {"'10203040'", "'GG'", "1", "7", "''", "1765814400"},
    // Four days later.
    {"'4213377'", "'GG'", "1", "5", "'Jadę do klienta w ŁODZI'", "1766145600"},
    {"'ania@jabber.example.org'", "'XMPP'", "3", "6",
     "'=SUMA(A1); \"cytat\", przecinek' || char(13, 10) || 'druga linia'", "1766149200"},
    // Hostile rows.
    {"NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
    {"'intruz'", "'X'", "9", "2", "X'4142FF43'", "'1766150000.75'"},
    {"'intruz'", "'X'", "9", "'18446744073709551617'", "CAST(X'C581C3B364C5BA20C0' AS TEXT)",
     "'1e300'"},
    {"'intruz'", "'X'", "'99999999999'", "-1", "'przed rokiem 1970'", "-1"},
    {"'intruz'", "'X'", "9", "7", "'rok 5000'", "95617584000"},
};

std::string utf8(const std::wstring& text) { return host_support::utf8(text); }

void writeFile(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // ASSERT_NE leaves this function alone, which is why it has to return void; the caller runs on
    // with the failure recorded.
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << utf8(path);
    DWORD written = 0;
    // The length is passed as a DWORD, so bytes must stay below 4 GiB. A short write shows in the
    // comparison after the handle is closed.
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(written, bytes.size());
}

std::string readFile(const std::wstring& path)
{
    std::string bytes;
    host_support::readFile(path, bytes);
    return bytes;
}

std::wstring makeTempFolder(const std::wstring& name)
{
    return host_support::makeTempFolder(L"trail-tests", name);
}

void execSql(const std::wstring& database, const std::string& sql)
{
    sqlite3* db = nullptr;
    // SQLite can hand back a handle even when opening fails, so the close below runs on both
    // paths; closing a null handle does nothing.
    int rc = sqlite3_open16(database.c_str(), &db);
    char* error = nullptr;
    // Test files need no durability: no flush to the disk, which the
    // tests of the recorder beside these need for their commits.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, &error);
    // The statements run in turn up to the first that fails. A transaction left open by that is
    // rolled back when the database is closed.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // A failed open leaves error null, so the text then comes from the result code. EXPECT_EQ,
    // unlike an ASSERT, lets the cleanup below run.
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : sqlite3_errstr(rc)) << "\n" << sql;
    sqlite3_free(error);
    sqlite3_close(db);
}

FixtureProfile makeFixtureProfile(const std::wstring& name)
{
    FixtureProfile profile;
    profile.folder = makeTempFolder(name);
    // SQLite creates a missing file but not a missing folder, so this has to come before execSql.
    CreateDirectoryW(host_support::archiveFolder(profile.folder).c_str(), nullptr);
    profile.database = host_support::archivePath(profile.folder);
    // A UTF-8 database (one made through SQLite's UTF-16 interface would be
    // UTF-16), so that the invalid UTF-8 below reaches the reader as such.
    std::string sql = "PRAGMA encoding='UTF-8';" + std::string(host_support::archiveTableSql) +
                      ";BEGIN;";
    // The fields are pasted in as SQL expressions, not bound, which lets a row hold NULL, a blob,
    // a CAST or a concatenation. Texts must therefore bring their own quotes, and the order must
    // be that of the table's columns.
    for (const FixtureRow& row : fixtureRows)
        sql += std::string("INSERT INTO wtw_desc VALUES (") + row.contactId + "," + row.network +
               "," + row.sid + "," + row.statusCode + "," + row.description + "," + row.changeDate +
               ");";
    execSql(profile.database, sql + "COMMIT;");

    // Two ids share the name Ania Kowalczyk, and anna.k has no row in the archive; intruz has rows
    // but no line here.
    writeFile(profile.folder + L"contacts.txt",
              "# contact-id  network  sid  display name\n"
              "4213377                  GG    1  Łucja Żmijewska\n"
              "10203040                 GG    1  Kuba z pracy\n"
              "ania@jabber.example.org  XMPP  3  Ania Kowalczyk\n"
              "anna.k                   XMPP  3  Ania Kowalczyk\n");
    return profile;
}

TrailRun runTrail(const std::vector<std::string>& arguments, bool console)
{
    std::ostringstream out;
    std::ostringstream err;
    TrailRun run;
    // The qualified name picks the program's own entry point; unqualified, the call would look to
    // this wrapper.
    run.exitCode = trail::runTrail(arguments, trail::Streams{out, err, console});
    run.out = out.str();
    run.err = err.str();
    return run;
}

namespace {

std::string dayText(const trail::LocalDate& day)
{
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", day.year, day.month, day.day);
    return text;
}

std::string hoursText(double seconds)
{
    // Dividing by 360 gives tenths of an hour, and %g drops a trailing zero: 144000 seconds become
    // 40h, 5400 become 1.5h and 2700 become 0.8h.
    char text[32];
    std::snprintf(text, sizeof text, "%gh", std::round(seconds / 360) / 10);
    return text;
}

std::string shadeText(int shade)
{
    return shade == trail::unknownShade ? "?" : shade == trail::outsideShade ? "-" : std::to_string(shade);
}

}  // namespace

std::string timelineRowText(const trail::TimelineTrack& track, const trail::TimelineRow& row)
{
    using Kind = trail::TimelineRow::Kind;
    const std::string days = dayText(row.firstDay) + " - " + dayText(row.lastDay);
    std::string text;
    switch (row.kind) {
    case Kind::day: {
        static const char* const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        text = dayText(row.firstDay) + " " + weekdays[row.firstDay.weekday] + ":";
        const char* separator = " ";
        // The sum is taken in size_t and checked before any piece is read, so a row that points
        // past its track yields a text that fails the comparison instead of a read out of bounds.
        if (size_t{row.firstPiece} + row.pieceCount > track.pieces.size())
            return text + " pieces beyond the track's";
        for (uint32_t at = row.firstPiece; at < row.firstPiece + row.pieceCount; ++at) {
            const trail::TimelinePiece& piece = track.pieces[at];
            char clock[32];
            // Minutes count from the start of the day: 360 prints as 06:00, and a piece that
            // reaches the day's end has 1440, printed as 24:00.
            std::snprintf(clock, sizeof clock, "%02d:%02d-%02d:%02d", piece.fromMinute / 60,
                          piece.fromMinute % 60, piece.toMinute / 60, piece.toMinute % 60);
            text += separator + std::string(clock) + " " + shadeText(piece.shade);
            separator = ", ";
        }
        break;
    }
    case Kind::week: {
        // Each status's share of the known time, in whole percents.
        text = "week " + days + ": " + hoursText(row.knownSeconds) + ", " +
               hoursText(row.onlineSeconds) + " online:";
        const char* separator = " ";
        int reached = 0;
        // The modulo puts group 0 last. The values in reached are running totals, so a share is
        // the difference from the last group shown: totals of 75 for group 1 and 100 for group 7
        // print as 75% and 25%.
        for (int step = 1; step <= trail::statusGroups; ++step) {
            const int group = step % trail::statusGroups;
            if (row.groupsShown & (1u << group)) {
                text += separator + std::to_string(group) + " " +
                        std::to_string(row.reached[group] - reached) + "%";
                reached = row.reached[group];
                separator = ", ";
            }
        }
        break;
    }
    case Kind::same:
        text = "same " + days + ": " + std::to_string(row.group) + ", " + hoursText(row.knownSeconds) +
               " known";
        break;
    case Kind::unknown:
        text = "none " + days;
        break;
    }
    return text;
}

std::vector<std::string> timelineOf(const std::vector<PlainChange>& changes,
                                    const std::string& contact,
                                    const std::optional<std::pair<double, double>>& period)
{
    trail::SessionScan scan;
    // Sessions come from the changes of all contacts, so this pass must finish before one contact
    // is walked.
    for (const PlainChange& change : changes)
        trail::scanChange(scan, change.seconds, change.contact);
    trail::Period counted = trail::periodOf(trail::TimeQuestion{}, scan.sessions);
    if (period) {
        // A period given replaces the one for the whole archive, and its change limits are set to
        // the same two bounds. The frame below is built from the result, so this has to come
        // first.
        counted = trail::Period{period->first, period->second};
        counted.changesFrom = period->first;
        counted.changesUntil = period->second;
    }
    trail::LocalCalendar calendar;
    const trail::TimelineFrame frame = trail::timelineFrame(counted, scan.sessions, calendar);
    trail::TimelineTrack track;
    trail::ContactWalk walk;
    const auto visit = [&](const trail::StatusSpan& span) {
        trail::trackSpan(track, frame, calendar, span);
    };
    for (const PlainChange& change : changes)
        if (contact == change.contact)
            trail::walkChange(walk, scan.sessions, counted, change.seconds, change.status, "", visit);
    // Finishing the walk can still pass spans to visit, so the track is finished after it, and its
    // rows are read last.
    trail::finishWalk(walk, scan.sessions, counted, visit);
    trail::finishTrack(track, frame, calendar);

    std::vector<std::string> rows;
    for (const trail::TimelineRow& row : track.rows)
        rows.push_back(timelineRowText(track, row));
    return rows;
}

void UtcEnvironment::SetUp()
{
    // The C runtime takes up the new TZ at _tzset; the expected local times in the tests are UTC.
    _putenv_s("TZ", "UTC");
    _tzset();
}

}  // namespace trail_testing
