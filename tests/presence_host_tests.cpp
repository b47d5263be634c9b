// presence-host as its users run it: a child process with a command line,
// its standard output and error, its exit code, and the profile it leaves.
#include "host/presence_host/archive_window.h"
#include "host/presence_host/replay.h"
#include "host/child_process.h"
#include "host/command_line.h"
#include "common/text_records.h"
#include "tests/support/test_support.h"

#include <cwchar>

using namespace testing_support;
using namespace presence_host;

namespace {

// The exit code starts at a value no test expects, so a program that never started cannot pass for
// one that ended with 0.
struct HostRun {
    DWORD exitCode = 0xdeadbeef;
    std::string out;    // UTF-8, as presence-host writes to a pipe
    std::string err;
};

// Runs presence-host.exe from the program's folder with the arguments and
// the C runtime's time zone set to tz. A run that has not ended after a
// minute (a second at most as a rule, far more than a loaded machine
// needs) is ended, and the test fails saying so.
HostRun runHost(const std::vector<std::wstring>& args, const wchar_t* tz = L"UTC")
{
    const DWORD timeLimitMs = 60000;
    // This changes the test process's own environment, which the child inherits, and the value
    // stays set afterwards. Since each call sets it again, a run under another zone does not carry
    // over into the next.
    SetEnvironmentVariableW(L"TZ", tz);
    const std::wstring program = host_support::programDirectory() + L"presence-host.exe";
    const host_support::ProgramRun ran =
        host_support::runProgram(program, args, host_support::ChildConsole::hidden,
                                 GetStdHandle(STD_INPUT_HANDLE), timeLimitMs);
    // ADD_FAILURE records the failure without leaving the function, so the caller still gets a
    // result, with the marker exit code in place of a real one.
    if (!ran.started)
        ADD_FAILURE() << "cannot start " << utf8(host_support::commandLine(program, args))
                      << " (error " << ran.error << ")";
    if (ran.endedByUs)
        ADD_FAILURE() << utf8(host_support::commandLine(program, args)) << " had not ended after "
                      << timeLimitMs / 1000 << " s and was ended; its standard error so far:\n"
                      << ran.errors;
    HostRun run;
    if (ran.started)
        run.exitCode = ran.exitCode;
    run.out = ran.output;
    run.err = ran.errors;
    return run;
}

// Ends in a backslash, so callers append a file name directly.
std::wstring sampleProfile() { return host_support::programDirectory() + L"..\\demo-profile\\"; }

// A fresh profile folder with a copy of the sample profile's contacts.
std::wstring copyOfSampleProfile(const std::wstring& name)
{
    const std::wstring profile = makeTempFolder(name);
    CopyFileW((sampleProfile() + L"contacts.txt").c_str(), (profile + L"contacts.txt").c_str(), FALSE);
    return profile;
}

// Counts the lines that begin with prefix, including a last line without a newline. For "a\nab\nb"
// and the prefix "a" the result is 2: the starts at 0 and 2 match, the one at 5 does not.
int countLines(const std::string& text, const std::string& prefix)
{
    int count = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0)
            ++count;
        at = end + 1;
    }
    return count;
}

}  // namespace

TEST(PresenceHostReplay, RecordsEveryChangeOfTheSampleOnceAndIgnoresTheOtherEvents)
{
    const std::wstring profile = copyOfSampleProfile(L"host-replay");
    // The replay file is read from the sample folder itself, while the archive and the log go to
    // the copy, so the sample stays as it was for the other tests.
    const HostRun run = runHost({L"--profile", profile, L"--replay", sampleProfile() + L"replay.txt"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_EQ(run.out, "");
    // The three escaped bytes are an em dash in UTF-8, the encoding in which the host writes to a
    // pipe.
    EXPECT_NE(run.err.find("plug-in: presenceTrail 2.0.0.1200 \xE2\x80\x94 "
                           "Zapisywanie zmian statusu i opisu do archiwum\n"),
              std::string::npos)
        << run.err;
    // 74 events are raised in all, but only the 37 status changes may become rows. The two counts
    // in brackets and before them agree because the archive started without rows.
    EXPECT_NE(run.err.find("replay: 37 status changes and 37 other events raised; wtw_desc holds "
                           "37 rows (37 new)\n"),
              std::string::npos)
        << run.err;

    const std::vector<StoredRow> rows = readRows(archivePath(profile));
    // Fatal, since the checks below read rows[4] and rows[5].
    ASSERT_EQ(rows.size(), 37u);
    // The line given with an offset from UTC: 09:15 at +01:00.
    const StoredRow& offsetLine = rows[5];
    // The columns come in the order contact id, network, sid, status code, description and time.
    // Text and integer columns are read through different members of the stored value.
    EXPECT_EQ(offsetLine[0].text, L"4213377");
    EXPECT_EQ(offsetLine[1].text, L"GG");
    EXPECT_EQ(offsetLine[2].integer, 1);
    EXPECT_EQ(offsetLine[3].integer, 4);
    EXPECT_EQ(offsetLine[4].text, L"Zaraz wracam, idę po pączki");
    EXPECT_EQ(offsetLine[5].integer, 1765786500);   // 2025-12-15T08:15:00Z
    // An empty description stays the empty text.
    EXPECT_EQ(rows[4][4].type, 3);
    EXPECT_EQ(rows[4][4].text, L"");

    // The host log: on the console and in the profile's log file.
    EXPECT_EQ(countLines(run.err, "log 1 arch: "), 37);
    const std::string logFile = readFile(profile + L"presence-host.log");
    // The search starts at the space before the level, so whatever the log file puts in front of
    // it on the line is left open.
    EXPECT_NE(logFile.find(" 1 arch: 4 Zaraz wracam, idę po pączki\n"), std::string::npos) << logFile;

    // A second replay appends: the archive only ever grows.
    const HostRun again = runHost({L"--profile", profile, L"--replay", sampleProfile() + L"replay.txt"});
    EXPECT_EQ(again.exitCode, 0u) << again.err;
    // Twice 37: replaying the same changes neither replaces the earlier rows nor skips them as
    // duplicates.
    EXPECT_EQ(readRows(archivePath(profile)).size(), 74u);
}

TEST(PresenceHostReplay, MakesTheArchiveTableOnlyWhereItIsMissing)
{
    const std::wstring profile = copyOfSampleProfile(L"host-existing");
    createArchive(profile, false);   // a database without the table
    const HostRun run = runHost({L"--profile", profile, L"--replay", sampleProfile() + L"replay.txt"});
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // The recorder itself only logs an error when the table is missing, so 37 rows show that the
    // host made the table before it raised the events.
    EXPECT_EQ(readRows(archivePath(profile)).size(), 37u);

    // A database that has the table keeps its own declaration and rows.
    const std::wstring own = copyOfSampleProfile(L"host-own-table");
    // SQLite creates a missing database file but not a missing folder, so the folder has to come
    // first.
    CreateDirectoryW(archiveFolder(own).c_str(), nullptr);
    // The declaration is given in a form of its own, with NOT NULL on one column. SQLite keeps the
    // text of a CREATE TABLE in sqlite_master, so a table dropped and made again in another form
    // would show there.
    const std::string declaration =
        "CREATE TABLE wtw_desc (contact_id TEXT NOT NULL, contact_net, contact_net_sid, "
        "status_code, desc_text, change_date)";
    execSql(archivePath(own), declaration + ";INSERT INTO wtw_desc VALUES ('old', 'GG', 1, 1, 'było', 0)");
    const HostRun ownRun = runHost({L"--profile", own, L"--replay", sampleProfile() + L"replay.txt"});
    ASSERT_EQ(ownRun.exitCode, 0u) << ownRun.err;
    const std::vector<StoredRow> rows = readRows(archivePath(own));
    // The one row that was there before and the 37 replayed ones. The old row must still come
    // first.
    ASSERT_EQ(rows.size(), 38u);
    EXPECT_EQ(rows[0][4].text, L"było");
    const std::vector<StoredRow> tables =
        readRows(archivePath(own), "SELECT sql FROM sqlite_master WHERE name = 'wtw_desc'");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(utf8(tables[0][0].text), declaration);
}

TEST(PresenceHostReplay, SaysSoWhenTheArchiveDoesNotGrowByOneRowPerChange)
{
    // A table of seven columns refuses the plug-in's six values.
    const std::wstring profile = copyOfSampleProfile(L"host-refused");
    CreateDirectoryW(archiveFolder(profile).c_str(), nullptr);
    // The table exists under the right name, so the host leaves it alone, and the mismatch appears
    // only when the plug-in inserts. The plug-in's INSERT gives values without enough of them for
    // the seven columns.
    execSql(archivePath(profile), "CREATE TABLE wtw_desc (a, b, c, d, e, f, g)");
    const HostRun run = runHost({L"--profile", profile, L"--replay", sampleProfile() + L"replay.txt"});
    // The failure is found by counting rows after the events were raised, not through the events'
    // results: the plug-in logs the SQLite error, and the host then reports 0 rows against 37
    // changes.
    EXPECT_EQ(run.exitCode, 9u);
    EXPECT_NE(run.err.find("log 1 arch: sqlite3_exec error 1 table wtw_desc has 7 columns but 6 "
                           "values were supplied\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("presence-host: the archive grew by 0 rows for 37 status changes\n"),
              std::string::npos)
        << run.err;
}

// Each case starts the program once in the same folder and checks the exit code, the end of
// standard error, an empty standard output and that no archive folder appeared.
TEST(PresenceHostBadInput, GivesItsMessageAndExitCodeAndChangesNothing)
{
    const std::wstring folder = makeTempFolder(L"host-bad");
    const std::wstring replay = folder + L"replay.txt";
    const std::wstring dll = standin::defaultPluginPath();
    const std::string replayShown = utf8(replay);
    const std::string stops = "; the run stops, nothing was replayed\n";
    // A valid line placed ahead of the faulty one in most replay cases. If the host replayed line
    // by line instead of checking the whole file first, this line would already have left an
    // archive behind.
    const std::string goodLine = "4213377 GG 1 1 2025-12-15T06:58:00Z Dzień dobry\n";

    // An empty replayText or contactsText means that the file is absent, so a case cannot ask for
    // a file that exists but is empty.
    struct Case {
        const char* name;
        std::vector<std::wstring> args;
        std::string replayText;        // written to replay.txt when not empty
        std::string contactsText;      // written to contacts.txt when not empty
        DWORD exitCode;
        std::string message;           // the whole of standard error's last line
    };
    // Line numbers in the messages count from 1 and include comments and blank lines: a comment, a
    // good line and a short line put the fault at 3. The sid 4294967296 is 2 to the power of 32,
    // one more than 32 bits hold. 2025 is no leap year, so its 29 February is refused. The byte F1
    // followed by a space is not valid UTF-8.
    const std::vector<Case> cases = {
        {"unknown option", {L"--bogus"}, "", "", 1,
         "presence-host: unknown option --bogus\npresence-host --help lists the options\n"},
        {"option without its value", {L"--replay"}, "", "", 1,
         "presence-host: --replay needs a value\npresence-host --help lists the options\n"},
        {"missing DLL", {L"--dll", folder + L"nowhere.dll", L"--dump"}, "", "", 2,
         "presence-host: the plug-in " + utf8(folder) + "nowhere.dll does not exist\n"},
        {"DLL without the three exports",
         {L"--dll", host_support::programDirectory() + L"libSQ3.module", L"--dump"}, "", "", 3,
         "presence-host: " + utf8(host_support::programDirectory()) +
             "libSQ3.module is not a plug-in: it does not export queryPlugInfo, pluginLoad, "
             "pluginUnload\n"},
        {"missing profile folder", {L"--profile", folder + L"no-profile", L"--dump"}, "", "", 4,
         "presence-host: the profile folder " + utf8(folder) + "no-profile does not exist\n"},
        {"missing replay file", {L"--replay", folder + L"none.txt"}, "", "", 5,
         "presence-host: " + utf8(folder) + "none.txt: no such replay file\n"},
        {"replay line without its time", {L"--replay", replay},
         "# a comment\n" + goodLine + "4213377 GG 1 1\n", "", 5,
         "presence-host: " + replayShown +
             ":3: expected: contact id, network, sid, status, time, description" + stops},
        {"replay sid beyond 32 bits", {L"--replay", replay},
         goodLine + "\n4213377 GG 4294967296 1 2025-12-15T06:58:00Z x\n", "", 5,
         "presence-host: " + replayShown + ":3: the sid \"4294967296\" is not a 32-bit integer" +
             stops},
        {"replay status not a number", {L"--replay", replay},
         goodLine + goodLine + "4213377 GG 1 Dostępny 2025-12-15T06:58:00Z x\n", "", 5,
         "presence-host: " + replayShown + ":3: the status \"Dostępny\" is not a 32-bit integer" +
             stops},
        {"replay date that does not exist", {L"--replay", replay},
         goodLine + goodLine + "4213377 GG 1 1 2025-02-29T10:00:00Z x\n", "", 5,
         "presence-host: " + replayShown +
             ":3: the time \"2025-02-29T10:00:00Z\" is neither seconds since 1970 nor a date "
             "such as 2025-12-15T08:30:00Z" + stops},
        {"replay description not UTF-8", {L"--replay", replay},
         goodLine + goodLine + "4213377 GG 1 1 0 Dzie\xF1 dobry\n", "", 5,
         "presence-host: " + replayShown + ":3: not UTF-8 text" + stops},
        {"contacts line without a display name", {L"--replay", replay}, goodLine,
         "# id network sid name\n4213377 GG 1\n", 5,
         "presence-host: " + utf8(folder) + "contacts.txt:2: expected: contact id, network, sid, "
         "display name; the run stops\n"},
    };

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is shared by all cases, so input written for the previous one must go first;
        // otherwise a leftover contacts.txt could stop a run for the wrong reason. A failed delete
        // just means there was no file.
        DeleteFileW(replay.c_str());
        DeleteFileW((folder + L"contacts.txt").c_str());
        if (!c.replayText.empty())
            writeFile(replay, c.replayText);
        if (!c.contactsText.empty())
            writeFile(folder + L"contacts.txt", c.contactsText);
        // The common profile comes first and the case's own arguments after it. The case of the
        // missing profile folder therefore passes --profile twice and expects the second value to
        // count.
        std::vector<std::wstring> args = {L"--profile", folder};
        args.insert(args.end(), c.args.begin(), c.args.end());

        const HostRun run = runHost(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        // Protects the subtraction below: with a shorter output the unsigned difference would wrap
        // round and substr would throw instead of reporting a plain failure.
        ASSERT_GE(run.err.size(), c.message.size()) << run.err;
        // Only the end of standard error is compared, so the host may write other lines before its
        // final message.
        EXPECT_EQ(run.err.substr(run.err.size() - c.message.size()), c.message) << run.err;
        EXPECT_EQ(run.out, "");
        // Bad input is found before the plug-in is loaded: nothing recorded,
        // not even an archive made.
        EXPECT_FALSE(pathExists(archiveFolder(folder)));
    }
}

TEST(PresenceHostDump, ShowsTheReplayedSampleAsTheExpectedText)
{
    const std::wstring profile = copyOfSampleProfile(L"host-dump");
    // The dump has nothing to show until the profile has an archive, so a replay fills it first.
    // Both runs are separate processes and share only the files in the profile.
    const HostRun replay = runHost({L"--profile", profile, L"--replay", sampleProfile() + L"replay.txt"});
    ASSERT_EQ(replay.exitCode, 0u) << replay.err;

    // The dates are local times of the plug-in's C runtime, which reads TZ
    // as a rule: the expected text holds them for UTC, whatever the zone of
    // the machine.
    const HostRun dump = runHost({L"--profile", profile, L"--dump"}, L"UTC");
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    const std::string expected = readFile(host_support::programDirectory() + L"presence_host_dump.expected");
    // An empty expected text would also match an empty dump, so the comparison below means
    // something only after this check.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(dump.out, expected);

    // One hour east of UTC, every date moves by that hour.
    const HostRun east = runHost({L"--profile", profile, L"--dump"}, L"CET-1");
    ASSERT_EQ(east.exitCode, 0u) << east.err;
    // Makes sure that the line exists in the UTC text, so the shifted line below is compared with
    // a known starting point.
    EXPECT_NE(expected.find("| Dzień dobry! Kawa już gotowa | 06:58:00 15.12.2025\n"), std::string::npos);
    EXPECT_NE(east.out.find("| Dzień dobry! Kawa już gotowa | 07:58:00 15.12.2025\n"), std::string::npos)
        << east.out;
    // Contacts and changes are both indented by two spaces. Equal counts show that the other zone
    // moved the times without losing or adding entries.
    EXPECT_EQ(countLines(east.out, "  "), countLines(expected, "  "));
}

TEST(PresenceHostDump, ReadsAnotherProfileWithoutChangingItsArchive)
{
    // A user's profile: an archive the messenger made, no contacts file.
    const std::wstring profile = makeTempFolder(L"host-user");
    createArchive(profile);
    // Doubled apostrophes are SQL's way of writing one inside a text, so the stored description
    // reads 'przeszkadzać' in single ones. The three times are one hour apart, beginning at
    // 22:13:20 UTC on 14 November 2023.
    execSql(archivePath(profile),
            "INSERT INTO wtw_desc VALUES ('friend@example.org', 'XMPP', 3, 3, "
            "'W pracy, nie ''przeszkadzać''', 1700000000);"
            "INSERT INTO wtw_desc VALUES ('friend@example.org', 'XMPP', 3, 1, '', 1700003600);"
            "INSERT INTO wtw_desc VALUES ('777', 'GG', 1, 7, 'Zaraz', 1700007200)");
    const std::string before = readFile(archivePath(profile));

    const HostRun dump = runHost({L"--profile", profile, L"--dump"});
    ASSERT_EQ(dump.exitCode, 0u) << dump.err;
    // With no contacts file, the contacts come from the archive and show their ids as names.
    // Within a contact the newest change stands first: 1700003600, or 23:13:20, comes before
    // 1700000000, or 22:13:20. The third change, 7200 seconds after the first, falls past midnight
    // on the 15th. An empty description leaves its column blank, and a single change is counted in
    // the singular.
    EXPECT_EQ(dump.out,
              "page: Statusy \xE2\x80\x94 Zmiany statusów i opisów\n"
              "columns: Status 100 | Opis 200 | Data 150\n"
              "contacts: 2\n"
              "  777 (icon 0)\n"
              "  friend@example.org (icon 2)\n"
              "\n"
              "777 (icon 0): 1 change\n"
              "  Niedostępny | Zaraz | 00:13:20 15.11.2023\n"
              "\n"
              "friend@example.org (icon 2): 2 changes\n"
              "  Dostępny |  | 23:13:20 14.11.2023\n"
              "  Jestem zajęty | W pracy, nie 'przeszkadzać' | 22:13:20 14.11.2023\n");
    EXPECT_NE(dump.err.find("no contacts.txt in the profile"), std::string::npos) << dump.err;

    // Not a byte of the archive changed, and nothing joined it.
    EXPECT_EQ(readFile(archivePath(profile)), before);
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // Lists the folder to catch extra files such as an SQLite journal. If it cannot be listed,
    // names stays empty and the comparison below fails.
    HANDLE find = FindFirstFileW((archiveFolder(profile) + L"*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        // FindFirstFileW has already delivered the first entry, so the body runs once before
        // FindNextFileW is asked for more.
        do {
            // Leaves out the entries "." and "..", along with any other name that starts with a
            // dot.
            if (found.cFileName[0] != L'.')
                names.emplace_back(found.cFileName);
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    EXPECT_EQ(names, std::vector<std::wstring>{L"database.sq3"});
}

namespace {

// The archive window's side of the page protocol, with pages that only
// record what the host asks of them.
struct PageCall {
    int page;
    int32_t action;
    HWND parent;
    RECT area;
};
// Global because a page is a plain function that receives nothing but the event, with no place for
// a pointer to the test. A test has to clear it before opening a window.
std::vector<PageCall> pageCalls;

// Each value of Page gives a separate function with the same signature, so the record can tell
// which page was called although the event carries no number for it.
template <int Page>
intptr_t recordingPage(ArchPageEvent* event)
{
    // Position and size are turned into edges, so that x 166 with width 686 is kept as left 166
    // and right 852, ready to compare with a RECT. The values are copied here, so the record does
    // not depend on the event after the call.
    pageCalls.push_back({Page, event->action, event->parent,
                         {event->x, event->y, event->x + event->width, event->y + event->height}});
    wcscpy(event->pageName, Page == 0 ? L"Pierwsza" : L"Druga");
    // This title appears nowhere in the list given to the window, so when pageTitle() returns it,
    // it must have travelled back through the event.
    wcscpy(event->pageTitle, L"Tytuł strony");
    return 0;
}

// RECT has no comparison operator, so its edges are checked one by one. The checks are not fatal,
// and every field that differs is reported.
void expectCall(const PageCall& call, int page, int32_t action, HWND parent, RECT area)
{
    EXPECT_EQ(call.page, page);
    EXPECT_EQ(call.action, action);
    EXPECT_EQ(call.parent, parent);
    EXPECT_EQ(call.area.left, area.left);
    EXPECT_EQ(call.area.top, area.top);
    EXPECT_EQ(call.area.right, area.right);
    EXPECT_EQ(call.area.bottom, area.bottom);
}

}  // namespace

TEST(PresenceHostArchiveWindow, CreatesResizesSwitchesAndClosesItsPages)
{
    pageCalls.clear();
    // Two pages are the fewest that allow a switch. Each entry holds a service name, the name for
    // the list and the function to call.
    ArchiveWindow archive({{L"WTW/ArchPage/one", L"Pierwsza", recordingPage<0>},
                           {L"WTW/ArchPage/two", L"Druga", recordingPage<1>}});
    ASSERT_TRUE(archive.open(860, 500, false));
    const HWND window = archive.window();

    // The first page opens in the area right of the page list.
    ASSERT_EQ(pageCalls.size(), 1u);
    // For a client area of 860 by 500 the page starts at 166, 36 and ends eight pixels short of
    // the right and bottom edges, at 852 and 492. The page's parent is the archive window itself.
    expectCall(pageCalls[0], 0, archPageActions::create, window, {166, 36, 852, 492});
    EXPECT_EQ(archive.pageName(), L"Pierwsza");
    EXPECT_EQ(archive.pageTitle(), L"Tytuł strony");
    const HWND pageList = FindWindowExW(window, nullptr, L"LISTBOX", nullptr);
    ASSERT_NE(pageList, nullptr);
    EXPECT_EQ(SendMessageW(pageList, LB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(pageList, LB_GETCURSEL, 0, 0), 0);

    // Every WM_SIZE resizes the open page to the new area.
    RECT frame = {0, 0, 700, 400};
    // SetWindowPos takes the outer size, while the page area follows from the client area. The
    // wanted 700 by 400 is therefore enlarged by the borders and caption of the window's own
    // style; FALSE says that it has no menu.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)), FALSE, 0);
    // WM_SIZE arrives before this call returns, so the page's resize can be checked at once
    // without a message loop.
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(pageCalls.size(), 2u);
    // Left and top stay where they were; the right and bottom edges follow the new client size,
    // 700 - 8 and 400 - 8.
    expectCall(pageCalls[1], 0, archPageActions::resize, window, {166, 36, 692, 392});

    // Choosing the other page destroys the first and creates the second.
    SendMessageW(pageList, LB_SETCURSEL, 1, 0);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(pageList));
    // The order matters as well as the number: the old page must be gone before the new one is
    // created in the same area.
    ASSERT_EQ(pageCalls.size(), 4u);
    expectCall(pageCalls[2], 0, archPageActions::destroy, window, {166, 36, 692, 392});
    expectCall(pageCalls[3], 1, archPageActions::create, window, {166, 36, 692, 392});
    EXPECT_EQ(archive.pageName(), L"Druga");

    // Closing the window closes the open page once, before the window goes.
    SendMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(pageCalls.size(), 5u);
    expectCall(pageCalls[4], 1, archPageActions::close, window, {166, 36, 692, 392});
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(archive.window(), nullptr);
    EXPECT_FALSE(archive.pageOpen());
    // Closing again after the window has gone must do nothing; the count stays at five, so no page
    // is told twice.
    archive.close();
    EXPECT_EQ(pageCalls.size(), 5u);
}

// An empty page list is no error: the window still opens, and a static text takes the place of a
// page.
TEST(PresenceHostArchiveWindow, OpensWithoutPagesAndSaysSo)
{
    ArchiveWindow archive({});
    ASSERT_TRUE(archive.open(600, 300, false));
    EXPECT_FALSE(archive.pageOpen());
    wchar_t text[64] = {};
    // Reads the first STATIC child directly under the archive window, so the message has to be the
    // first such control.
    GetWindowTextW(FindWindowExW(archive.window(), nullptr, L"STATIC", nullptr), text, 64);
    EXPECT_STREQ(text, L"Brak stron archiwum");
}

TEST(PresenceHostReplayFormat, ReadsTimesAsUtcSecondsWithTheirOffset)
{
    struct Case {
        const char* text;
        bool valid;
        int64_t seconds;
    };
    // The first four times are the same instant. An offset is subtracted from the local time:
    // 09:30 at +01:00 and 22:30 at +14:00 give 08:30, as does 03:00 at -05:30. At +15:00 the sum
    // would also fit, but the offset is out of range. Plain seconds may be negative, and 2 to the
    // power of 31 must pass although it exceeds a signed 32-bit number.
    const Case cases[] = {
        {"2025-12-15T08:30:00Z", true, 1765787400},
        {"2025-12-15T09:30:00+01:00", true, 1765787400},
        {"2025-12-15T03:00:00-05:30", true, 1765787400},
        {"2025-12-15T22:30:00+14:00", true, 1765787400},   // the farthest zone
        {"2025-12-15T23:30:00+15:00", false, 0},
        {"2025-12-15T08:30Z", false, 0},
        {"1765787400", true, 1765787400},
        {"-1", true, -1},
        {"0", true, 0},
        {"2038-01-19T03:14:08Z", true, int64_t{1} << 31},
        {"2024-02-29T23:59:59Z", true, 1709251199},
        {"1969-12-31T23:59:59Z", true, -1},
        {"2025-02-29T00:00:00Z", false, 0},
        {"2025-12-15T24:00:00Z", false, 0},
        {"2025-12-15T08:60:00Z", false, 0},
        {"2025-12-15T08:30:00", false, 0},
        {"2025-12-15 08:30:00Z", false, 0},
        {"2025-12-15T08:30:00+1:00", false, 0},
        {"17657874.5", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A starting value that no case expects, so a parser that returns true without storing a
        // result is caught.
        int64_t seconds = 12345;
        EXPECT_EQ(host_support::parseTime(c.text, seconds), c.valid);
        // For a refused text only the return value is fixed; what the parser leaves in seconds is
        // open.
        if (c.valid) {
            EXPECT_EQ(seconds, c.seconds);
        }
    }
}

TEST(PresenceHostReplayFormat, TakesTheRestOfTheLineAsTheDescription)
{
    ReplayChange change;
    std::string problem;
    // The first five fields may be separated by any mix of spaces and tabs, and blanks before the
    // line do not count. The description loses the blanks at both ends but keeps its quotes, the #
    // and the backslash, none of which has a special meaning there.
    ASSERT_TRUE(parseReplayLine("  ola@example.org\tXMPP  -3 -1 0   Opis: \"a\" # b\\c  \t",
                                change, problem))
        << problem;
    EXPECT_EQ(change.contactId, L"ola@example.org");
    EXPECT_EQ(change.network, L"XMPP");
    EXPECT_EQ(change.sid, -3);
    EXPECT_EQ(change.statusCode, -1);
    EXPECT_EQ(change.time, 0);
    EXPECT_EQ(change.description, L"Opis: \"a\" # b\\c");

    // A line may end after the time. The same object is parsed into again, so the description left
    // by the first line must be replaced with empty text.
    ASSERT_TRUE(parseReplayLine("4213377 GG 1 7 0", change, problem)) << problem;
    EXPECT_EQ(change.description, L"");
}
