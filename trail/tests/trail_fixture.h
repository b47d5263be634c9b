// A small archive for trail's tests, made by the test in a profile folder
// of its own: three known contacts with Polish descriptions, a burst of
// changes at login, a repeated change, a gap of days, and hostile rows
// (NULLs, a blob, invalid UTF-8, numbers beyond 64 bits, dates that local
// time cannot represent).
#pragma once

#include "trail/app/command_line.h"
#include "trail/report/report_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace trail_testing {

// A fresh, empty folder below the temporary folder, with a trailing
// backslash.
std::wstring makeTempFolder(const std::wstring& name);

// Runs SQL on a database (made when missing); fails the test on an error.
void execSql(const std::wstring& database, const std::string& sql);

// The fixture's rows, as SQL values, in the order recorded.
struct FixtureRow {
    const char* contactId;
    const char* network;
    const char* sid;
    const char* statusCode;
    const char* description;
    const char* changeDate;
};
extern const std::vector<FixtureRow> fixtureRows;

// A profile folder with contacts.txt and .archive\database.sq3 holding the
// fixture's rows.
struct FixtureProfile {
    std::wstring folder;     // with a trailing backslash
    std::wstring database;
};
FixtureProfile makeFixtureProfile(const std::wstring& name);

// trail run in this process, as from the command line; with console, its
// error stream taken for a console (which gets a progress bar).
struct TrailRun {
    int exitCode = 0;
    std::string out;
    std::string err;
};
TrailRun runTrail(const std::vector<std::string>& arguments, bool console = false);

std::string utf8(const std::wstring& text);

// A file's bytes, written anew; and read back (empty when missing).
void writeFile(const std::wstring& path, const std::string& bytes);
std::string readFile(const std::wstring& path);

// The timeline of the report's data for one contact of plain changes (all
// contacts' changes, in the order recorded), over the whole archive or the
// period given: a line a row.
//   "2025-12-15 Mon: 00:00-06:00 1, 06:00-24:00 ?"   a day band's pieces (a
//                    status group, ? unknown, - outside the period)
//   "week 2025-12-01 - 2025-12-07: 40h, 30h online: 1 75%, 7 25%"   its known
//                    time, of it online, and each status group's share as
//                    the band is drawn
//   "same 2025-12-01 - 2025-12-14: 1, 120h known"
//   "none 2025-11-01 - 2025-11-30"
struct PlainChange {
    double seconds;
    const char* contact;
    int32_t status;
};
std::string timelineRowText(const trail::TimelineTrack& track, const trail::TimelineRow& row);
std::vector<std::string> timelineOf(const std::vector<PlainChange>& changes,
                                    const std::string& contact,
                                    const std::optional<std::pair<double, double>>& period = {});

// Sets TZ=UTC for the whole test program, so that local times are UTC.
class UtcEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

}  // namespace trail_testing
