// trail.exe started from Explorer, and a path dropped on it, decided in
// this process over a desktop of the test's: whose console it is, the
// Documents folder, the opener and the wait for Enter are the test's, so
// that nothing waits and no browser opens. Then trail.exe itself in a
// console of its own, as Explorer starts it, where it says how to use it
// and waits until Enter is typed into that console. What only Windows
// shows: that Explorer gives a double-clicked trail.exe such a console,
// that a dropped path arrives as the one argument, that ShellExecuteW's
// "open" starts the default browser, and the window on the screen.
//
// Run with --type-enter PROCESS-ID, the program is the typist of that
// test: it joins the console of the process and types Enter until the
// process ends.
#include "trail/tests/trail_fixture.h"

#include "trail/app/explorer_start.h"

#include "common/archive_file.h"
#include "host/child_process.h"
#include "common/file_system.h"
#include "common/program.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

using trail::Language;
using trail_testing::readFile;
using trail_testing::utf8;

// Every file below a folder (with a trailing backslash), by its path from
// there, with its size.
void listFiles(const std::wstring& folder, const std::wstring& below,
               std::map<std::wstring, size_t>& files)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + below + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            listFiles(folder, below + name + L"\\", files);
        else
            files[below + name] = found.nFileSizeLow;
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

class ExplorerStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        const trail_testing::FixtureProfile fixture =
            trail_testing::makeFixtureProfile(L"explorer");
        root = trail_testing::makeTempFolder(L"explorer-start");
        for (const wchar_t* folder :
             {L"Profil Ani", L"Profil Ani\\.archive", L"Kopia 2025", L"Pusty", L"contacts"})
            CreateDirectoryW((root + folder).c_str(), nullptr);
        ASSERT_TRUE(CopyFileW(fixture.database.c_str(),
                              host_support::archivePath(root + L"Profil Ani\\").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW((fixture.folder + L"contacts.txt").c_str(),
                              (root + L"Profil Ani\\contacts.txt").c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(fixture.database.c_str(),
                              (root + L"Kopia 2025\\database.sq3").c_str(), FALSE));
        trail_testing::writeFile(root + L"notatki.txt", "Zwykły tekst, nie archiwum.\r\n");
        documents = root + L"Dokumenty\\";
        wchar_t current[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, current);
        startedIn = current;
    }
    void TearDown() override { SetCurrentDirectoryW(startedIn.c_str()); }

    std::wstring root;       // the user's folders
    std::wstring documents;  // the Documents folder of the test's desktop
    std::wstring startedIn;
};

// What the test's desktop was asked to do.
struct Asked {
    std::vector<std::wstring> opened;
    int waits = 0;
};

trail::Desktop testDesktop(Language language, bool ownsConsole,
                           std::optional<std::wstring> documents, bool opens, Asked& asked)
{
    trail::Desktop desktop;
    desktop.language = language;
    desktop.ownsConsole = [ownsConsole] { return ownsConsole; };
    desktop.documentsFolder = [documents] { return documents; };
    desktop.open = [opens, &asked](const std::wstring& file) {
        asked.opened.push_back(file);
        return opens;
    };
    desktop.waitForEnter = [&asked] { ++asked.waits; };
    desktop.today = [] { return trail::CalendarDay{2026, 1, 5}; };
    return desktop;
}

// Each start: where trail was started (double-clicked there, no
// arguments) or what was dropped on it (one path), whether the console is
// its own; what it wrote where, what it opened, whether it waited, and what
// it said, in which language.
TEST_F(ExplorerStart, DecideWhatToWriteOpenAndWaitFor)
{
    const std::string profileName = "presenceTrail - Profil Ani - 2026-01-05.html";
    const std::string backupName = "presenceTrail - Kopia 2025 - 2026-01-05.html";
    enum Start { doubleClicked, dropped };
    enum Console { own, shared };
    constexpr Language pl = Language::polish;
    constexpr Language en = Language::english;
    // What happened, and what the desktop did.
    enum : unsigned {
        opened = 1,          // the report was opened
        waited = 2,          // trail waited for Enter
        names = 4,           // the report names the contacts (the profile's contacts.txt)
        noDocuments = 8,     // the desktop has no Documents folder
        openFails = 16,      // nothing opens the report
        earlierReport = 32,  // a report of the same name is there
    };
    const struct {
        const char* name;
        Start start;
        const wchar_t* where;  // the folder double-clicked in, or the path dropped, below the root
        Console console;
        Language language;
        int exitCode;
        std::string report;  // its file in Documents; empty for none
        unsigned flags;
        std::vector<std::string> says;  // among what it printed
    } cases[] = {
        {"double-clicked in a profile", doubleClicked, L"Profil Ani", own, pl, 0, profileName,
         opened | names, {"Raport zapisany: ", profileName + "\n"}},
        {"double-clicked in the profile's .archive", doubleClicked, L"Profil Ani\\.archive", own, en,
         0, profileName, opened | names, {"Report written: "}},
        {"double-clicked in a folder with database.sq3", doubleClicked, L"Kopia 2025", own, en, 0,
         backupName, opened, {"Report written: "}},
        {"double-clicked elsewhere, Polish", doubleClicked, L"Pusty", own, pl, 1, "", waited,
         {"przeciągnij folder profilu komunikatora", "Pusty\n",
          "\nNaciśnij Enter, aby zamknąć to okno.\n"}},
        {"double-clicked elsewhere, English", doubleClicked, L"Pusty", own, en, 1, "", waited,
         {"drag the messenger's profile folder", "\nPress Enter to close this window.\n"}},
        {"no arguments in a profile from a command prompt", doubleClicked, L"Profil Ani", shared, pl,
         1, "", 0, {"trail: potrzebne jest polecenie: contacts, history"}},
        {"a profile dropped", dropped, L"Profil Ani", own, en, 0, profileName, opened | names,
         {"Report written: "}},
        {"a profile typed at a command prompt", dropped, L"Profil Ani", shared, pl, 0, profileName,
         names, {"Raport zapisany: ", "Z wiersza polecenia trail niczego nie otwiera"}},
        {"a profile's archive dropped", dropped, L"Profil Ani\\.archive\\database.sq3", own, pl, 0,
         profileName, opened | names, {"Raport zapisany: "}},
        {"an archive in a backup folder dropped", dropped, L"Kopia 2025\\database.sq3", own, en, 0,
         backupName, opened, {"Report written: "}},
        {"a folder without an archive dropped", dropped, L"Pusty", own, en, 2, "", waited,
         {"trail: the folder " + utf8(root) + "Pusty holds no archive (neither ",
          "Press Enter to close this window."}},
        {"a folder without an archive typed", dropped, L"Pusty", shared, pl, 2, "", 0,
         {"trail: w folderze " + utf8(root) + "Pusty nie ma archiwum"}},
        {"a file that is no archive dropped", dropped, L"notatki.txt", own, pl, 3, "", waited,
         {"notatki.txt: to nie baza SQLite\n", "Naciśnij Enter"}},
        {"no Documents folder", dropped, L"Profil Ani", own, pl, 10, "", waited | noDocuments,
         {"trail: nie ma folderu Dokumenty", "Naciśnij Enter"}},
        {"the report does not open", dropped, L"Profil Ani", own, en, 11, profileName,
         opened | waited | names | openFails,
         {"Report written: ", "trail: Windows did not open the report ", "Press Enter"}},
        {"a second report on the same day", dropped, L"Kopia 2025", shared, en, 0, backupName,
         earlierReport, {"Report written (it replaces today's earlier report of this archive): "}},
        {"the same in Polish", dropped, L"Kopia 2025", own, pl, 0, backupName,
         opened | earlierReport, {"Raport zapisany (zastąpił dzisiejszy raport tego archiwum): "}},
    };
    std::map<std::wstring, size_t> before;
    listFiles(root, L"", before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host_support::removeTree(documents);
        CreateDirectoryW(documents.c_str(), nullptr);
        const std::wstring earlier = documents + host_support::wide(c.report);
        if (c.flags & earlierReport)
            trail_testing::writeFile(earlier, "an earlier report");

        Asked asked;
        const trail::Desktop desktop =
            testDesktop(c.language, c.console == own,
                        c.flags & noDocuments ? std::nullopt : std::optional<std::wstring>(documents),
                        !(c.flags & openFails), asked);
        std::vector<std::string> arguments;
        if (c.start == doubleClicked) {
            ASSERT_TRUE(SetCurrentDirectoryW((root + c.where).c_str()));
        } else {
            ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
            arguments.push_back(utf8(root + c.where));
        }
        std::ostringstream out;
        std::ostringstream err;
        const int code = trail::runTrail(arguments, trail::Streams{out, err, false}, desktop);
        const std::string said = out.str() + err.str();
        EXPECT_EQ(code, c.exitCode) << said;

        std::map<std::wstring, size_t> written;
        listFiles(documents, L"", written);
        if (c.report.empty()) {
            EXPECT_TRUE(written.empty()) << utf8(written.begin()->first);
        } else {
            ASSERT_EQ(written.size(), 1u);
            EXPECT_EQ(utf8(written.begin()->first), c.report);
            const std::string html = readFile(documents + host_support::wide(c.report));
            EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);
            EXPECT_EQ(html.find("Łucja Żmijewska") != std::string::npos, (c.flags & names) != 0);
        }
        const std::vector<std::wstring> report = {documents + host_support::wide(c.report)};
        EXPECT_EQ(asked.opened, c.flags & opened ? report : std::vector<std::wstring>());
        EXPECT_EQ(asked.waits, c.flags & waited ? 1 : 0);
        for (const std::string& words : c.says)
            EXPECT_NE(said.find(words), std::string::npos) << "no \"" << words << "\" in:\n"
                                                           << said;
        if (!c.report.empty() && code == 0) {
            EXPECT_NE(said.find(utf8(documents) + c.report + "\n"), std::string::npos) << said;
        }

        // Nothing else was written: not into the profile, not beside the archive.
        std::map<std::wstring, size_t> after;
        listFiles(root, L"", after);
        for (auto it = after.begin(); it != after.end();)
            it = it->first.rfind(L"Dokumenty\\", 0) == 0 ? after.erase(it) : std::next(it);
        EXPECT_EQ(after, before);
    }
}

// One argument that names a subcommand is that subcommand, also where a
// folder of that name is at hand; one that names nothing is the ordinary
// command line's, which says what is wrong.
TEST_F(ExplorerStart, LeaveOrdinaryCommandLinesAlone)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string says;
    } cases[] = {
        {"a subcommand beside a folder of its name", {"contacts"}, 2, "trail: no archive here"},
        {"a path that is not there", {"Nie ma takiego folderu"}, 1, "trail: "},
        {"an option", {"--help"}, 0, "Usage: trail"},
        {"a path with a subcommand", {utf8(root + L"Profil Ani"), "contacts"}, 1, "trail: "},
    };
    ASSERT_TRUE(SetCurrentDirectoryW(root.c_str()));
    for (const bool owns : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (owns ? ", its own console" : ""));
            Asked asked;
            const trail::Desktop desktop =
                testDesktop(Language::english, owns, documents, true, asked);
            std::ostringstream out;
            std::ostringstream err;
            EXPECT_EQ(trail::runTrail(c.arguments, trail::Streams{out, err, false}, desktop),
                      c.exitCode);
            EXPECT_NE((out.str() + err.str()).find(c.says), std::string::npos)
                << out.str() << err.str();
            EXPECT_FALSE(host_support::isFolder(documents));
            EXPECT_TRUE(asked.opened.empty());
            EXPECT_EQ(asked.waits, 0);
        }
    }
}

// report --open opens the file it wrote, from a command prompt too, and
// says so when nothing opened it.
TEST_F(ExplorerStart, ReportOpenOpensTheReport)
{
    const std::wstring file = root + L"raport.html";
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens ? "opened" : "not opened");
        Asked asked;
        const trail::Desktop desktop =
            testDesktop(Language::polish, false, documents, opens, asked);
        std::ostringstream out;
        std::ostringstream err;
        const int code = trail::runTrail(
            {"--profile", utf8(root + L"Profil Ani"), "report", "--open", "-o", utf8(file)},
            trail::Streams{out, err, false}, desktop);
        EXPECT_EQ(code, opens ? 0 : 11) << err.str();
        EXPECT_EQ(asked.opened, std::vector<std::wstring>{file});
        EXPECT_EQ(err.str(),
                  opens ? ""
                        : "trail: Windows nie otworzył raportu " + utf8(file) +
                              " (czy jakiś program otwiera pliki .html?); otwórz go sam\n");
        EXPECT_TRUE(host_support::isFile(file));
        EXPECT_EQ(asked.waits, 0);
    }
}

// The real trail.exe, no arguments, in a console of its own in a folder
// without an archive (its output into a pipe of the test's, so that the
// test sees when it waits): it says how to use it, and waits until Enter
// is typed into that console (consoleOfOurOwn and waitForEnter of
// desktop.cpp, under Wine).
TEST_F(ExplorerStart, WaitForEnterInAConsoleOfItsOwn)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE reading = nullptr;
    HANDLE writing = nullptr;
    ASSERT_TRUE(CreatePipe(&reading, &writing, &inherit, 0));
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    HANDLE nul = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_TRUE(SetCurrentDirectoryW((root + L"Pusty").c_str()));
    const host_support::UniqueHandle trail =
        host_support::startProgram(host_support::programDirectory() + L"trail.exe", {},
                                   host_support::ChildConsole::window, nul, writing, writing);
    CloseHandle(writing);
    CloseHandle(nul);
    ASSERT_NE(trail, nullptr) << "trail.exe did not start: " << GetLastError();

    // What it says, up to its request for Enter (or its end).
    std::string said;
    const auto read = [&] {
        char chunk[4096];
        DWORD got = 0;
        if (!ReadFile(reading, chunk, sizeof chunk, &got, nullptr) || got == 0)
            return false;
        said.append(chunk, got);
        return true;
    };
    while (said.find("Enter") == std::string::npos && read()) {
    }
    EXPECT_EQ(WaitForSingleObject(trail.get(), 1000), static_cast<DWORD>(WAIT_TIMEOUT))
        << "trail.exe did not wait for Enter:\n" << said;
    const host_support::UniqueHandle typist = host_support::startProgram(
        host_support::programDirectory() + L"trail_explorer_tests.exe",
        {L"--type-enter", std::to_wstring(GetProcessId(trail.get()))}, host_support::ChildConsole::hidden,
        root + L"typist.txt");
    ASSERT_NE(typist, nullptr);
    const DWORD typed = host_support::waitForExitCode(typist.get());
    if (WaitForSingleObject(trail.get(), 30000) != WAIT_OBJECT_0) {
        TerminateProcess(trail.get(), 99);
        ADD_FAILURE() << "trail.exe did not end after Enter";
    }
    while (read()) {
    }
    CloseHandle(reading);
    EXPECT_EQ(host_support::waitForExitCode(trail.get()), 1u) << said;
    EXPECT_EQ(typed, 0u) << readFile(root + L"typist.txt");
    for (const char* words : {"trail.exe", "Pusty", "Enter"})
        EXPECT_NE(said.find(words), std::string::npos) << "no \"" << words << "\" in:\n" << said;
}

// The typist: Enter typed into the console of the process until it ends;
// 0 when it did.
int typeEnter(DWORD process)
{
    HANDLE waiting = OpenProcess(SYNCHRONIZE, FALSE, process);
    FreeConsole();
    if (!waiting || !AttachConsole(process)) {
        fprintf(stderr, "cannot join the console of %lu: %lu\n", process, GetLastError());
        return 1;
    }
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    INPUT_RECORD enter[2] = {};
    for (int i = 0; i < 2; ++i) {
        enter[i].EventType = KEY_EVENT;
        enter[i].Event.KeyEvent.bKeyDown = i == 0;
        enter[i].Event.KeyEvent.wRepeatCount = 1;
        enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
        enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
    }
    // trail empties the console's input before it waits: Enter again
    // until it has ended.
    for (int i = 0; i < 100 && WaitForSingleObject(waiting, 200) == WAIT_TIMEOUT; ++i) {
        DWORD written = 0;
        WriteConsoleInputW(input, enter, 2, &written);
    }
    if (WaitForSingleObject(waiting, 0) == WAIT_OBJECT_0)
        return 0;
    fprintf(stderr, "Enter did not end the process\n");
    return 1;
}

TEST(ExplorerStartNames, ReportFileNames)
{
    const struct {
        const wchar_t* folder;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\Users\\Ala\\AppData\\Roaming\\Komunikator\\Profile\\ala\\", L"ala"},
        {L"D:\\Kopie\\Profil 2025", L"Profil 2025"},
        {L"D:/Kopie/Stary profil/", L"Stary profil"},
        {L"\\\\serwer\\kopie\\", L"kopie"},
        {L"E:\\", L"E"},
        {L"E:", L"E"},
        {L"D:\\Kopie\\a\x01"
         L"b",
         L"a_b"},
        {L"D:\\Kopie\\\"Ala\" <praca>?*|", L"_Ala_ _praca____"},
        {L"", L"archive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.folder));
        EXPECT_EQ(trail::archiveName(c.folder), c.name);
    }
    EXPECT_EQ(trail::reportFileName(L"Profil Ani", {2026, 1, 5}),
              L"presenceTrail - Profil Ani - 2026-01-05.html");
    EXPECT_EQ(trail::reportFileName(L"x", {987, 12, 31}), L"presenceTrail - x - 0987-12-31.html");
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"--type-enter")
        return typeEnter(static_cast<DWORD>(std::wcstoul(argv[2], nullptr, 10)));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new trail_testing::UtcEnvironment);
    return RUN_ALL_TESTS();
}
