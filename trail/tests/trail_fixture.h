// A small archive for trail's tests, made by the test in a profile folder
// of its own: three known contacts with Polish descriptions, a burst of
// changes at login, a repeated change, a gap of days, and hostile rows
// (NULLs, a blob, invalid UTF-8, numbers beyond 64 bits, dates that local
// time cannot represent).
#pragma once

#include "trail/app/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

// The timeline the report draws for one contact of plain changes (all
// contacts' changes, in the order recorded), over the period by default:
// its bands' days ("2025-12-15") and its pieces' titles, and the HTML.
struct PlainChange {
    double seconds;
    const char* contact;
    int32_t status;
};
struct DrawnTimeline {
    std::vector<std::string> days;
    std::vector<std::string> pieces;
    std::string html;
};
DrawnTimeline drawTimeline(const std::vector<PlainChange>& changes, const std::string& contact);

// Sets TZ=UTC for the whole test program, so that local times are UTC.
class UtcEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

}  // namespace trail_testing
