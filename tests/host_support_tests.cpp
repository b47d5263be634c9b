// The host side's shared pieces on their own: text conversions, command
// lines, the contacts file and the making of an archive, as presence-host,
// the tests, the benchmarks and trail rely on them.
#include "common/archive_file.h"
#include "host/child_process.h"
#include "common/civil_date.h"
#include "host/command_line.h"
#include "common/contacts_file.h"
#include "common/text.h"
#include "tests/support/test_support.h"

#include <shellapi.h>

using namespace testing_support;

// Exercises helpers for text, command lines, child processes, dates, contacts and archives, mostly
// by walking a table of cases in a loop where SCOPED_TRACE names the case that failed. Tests that
// touch the disk take a folder from makeTempFolder and build, lock or block what they need in it.
// The child process tests run cmd.exe, and some hold it on a pipe, so that the test decides when
// it may end. Text such as "canary" put into an output argument beforehand shows whether a call
// left it alone.
TEST(HostText, ConvertsUtf8AndUtf16BothWaysAndTellsInvalidUtf8)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::wstring units;   // what wide() gives
        bool valid;           // what wideFromUtf8 answers
    };
    // The two strings with a NUL inside are built with an explicit length of 3, because a plain
    // literal would end at the NUL and the case would test only "a".
    const Case cases[] = {
        {"empty", "", L"", true},
        {"Polish letters", "Zażółć gęślą jaźń", L"Zażółć gęślą jaźń", true},
        {"outside the BMP", "\xF0\x9F\x98\x80!", L"\U0001F600!", true},
        {"a NUL inside", std::string("a\0b", 3), std::wstring(L"a\0b", 3), true},
        {"a lone continuation byte", "a\x80z", L"a\uFFFDz", false},
        {"a sequence cut at the end", "ab\xC5", L"ab\uFFFD", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(wide(c.bytes), c.units);
        std::wstring out = L"canary";
        EXPECT_EQ(host_support::wideFromUtf8(c.bytes, out), c.valid);
        // The two conversions treat bad bytes differently: for "a\x80z" wide() puts U+FFFD in the
        // middle, while wideFromUtf8 answers false and must leave its output as it was.
        EXPECT_EQ(out, c.valid ? c.units : L"canary");
        // Only valid bytes can make the round trip. The U+FFFD that stands for a stray 0x80 would
        // come back as the three bytes EF BF BD.
        if (c.valid) {
            EXPECT_EQ(utf8(c.units), c.bytes);
        }
    }
    // SQLite's texts arrive as zero-terminated pointers, null for NULL.
    EXPECT_EQ(wide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(wide("\xC5\x81ucja"), L"Łucja");
}

TEST(HostText, MeasuresOneWellFormedUtf8SequenceAtATime)
{
    struct Case {
        const char* name;
        std::string bytes;    // one sequence, or what stands for one
        // Counted in bytes. 0 means that no well-formed sequence starts here, which includes the
        // empty text.
        size_t length;        // what utf8SequenceLength answers
    };
    // The malformed cases sit on the edges of the encoding. F4 8F BF BF is U+10FFFF and is taken,
    // F4 90 80 80 would be U+110000 and is not. C0 BC and E0 80 BC would both decode to 3C, the
    // "<" that must be written as one byte.
    const Case cases[] = {
        {"ASCII", "a", 1},
        {"two bytes", "\xC5\xBC", 2},
        {"three bytes", "\xE2\x82\xAC", 3},
        {"four bytes", "\xF0\x9F\x98\x80", 4},
        {"the last code point", "\xF4\x8F\xBF\xBF", 4},
        {"an overlong form of <", "\xC0\xBC", 0},
        {"an overlong three-byte form", "\xE0\x80\xBC", 0},
        {"an overlong four-byte form", "\xF0\x80\x80\xBC", 0},
        {"a surrogate", "\xED\xA0\x80", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"a byte that starts nothing", "\xF5\x80\x80\x80", 0},
        {"a lone continuation byte", "\x80", 0},
        {"a cut sequence", "\xE2\x82", 0},
        {"a lead byte before ASCII", "\xC5z", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host_support::utf8SequenceLength(c.bytes), c.length);
        // The same rule over a whole text, behind the eight-byte ASCII run.
        const std::string text = "Zażółć 12345678" + c.bytes + "!";
        // In this table the length is either the whole of the bytes or 0, so equality means well
        // formed. The empty case passes as 0 == 0, and there the surrounding text stands alone.
        // The "!" behind the bytes puts a cut sequence such as E2 82 in the middle of the text
        // instead of at its end.
        EXPECT_EQ(host_support::isWellFormedUtf8(text), c.length == c.bytes.size());
        const host_support::ZeroCut cut = host_support::cutAtZero(text);
        // None of the cases holds a zero byte, so the cut has to reach the end of the text even
        // when the bytes on the way are malformed.
        EXPECT_EQ(cut.length, text.size());
        EXPECT_EQ(cut.wellFormed, c.length == c.bytes.size());
    }
}

TEST(HostText, CutsATextAtItsFirstZeroByteAndJudgesWhatIsLeft)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        // Bytes before the zero, not characters: "Zażółć gęślą jaźń" has 17 characters, nine of
        // them two bytes long, which makes 26.
        size_t length;
        bool wellFormed;
    };
    // The s suffix keeps what follows a \0 in the literal, which a conversion from a plain pointer
    // would drop. In "ab\xC5\0\xBC" the bytes C5 and BC would form a letter side by side. The zero
    // between them leaves a lone C5 at the end of the three bytes kept, so the text is not well
    // formed.
    const Case cases[] = {
        {"no zero", "Zażółć gęślą jaźń", 26, true},
        {"a zero in an ASCII run", "12345678\0abcdefgh"s, 8, true},
        {"a zero after eight bytes of ASCII", "abcdefgh12\0x"s, 10, true},
        {"a zero first", "\0abc"s, 0, true},
        {"invalid bytes after the zero count for nothing", "żółw\0\xC0\xBC"s, 7, true},
        {"invalid bytes before the zero", "\xC0\xBC ok\0"s, 5, false},
        {"a sequence cut by the zero", "ab\xC5\0\xBC"s, 3, false},
        {"empty", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const host_support::ZeroCut cut = host_support::cutAtZero(c.bytes);
        EXPECT_EQ(cut.length, c.length);
        EXPECT_EQ(cut.wellFormed, c.wellFormed);
        // cutAtZero finds the length and judges the text in one call, and its verdict must match
        // that of isWellFormedUtf8 on the kept part alone.
        EXPECT_EQ(cut.wellFormed, host_support::isWellFormedUtf8(c.bytes.substr(0, cut.length)));
    }
}

TEST(HostCommandLine, EveryArgumentComesBackAsItWasGiven)
{
    // Each of these breaks a simpler way of quoting. An empty argument vanishes without quotes. A
    // final backslash inside quotes would escape the closing quote unless it is doubled. The two
    // backslashes before a quote need five in the command line, two for each of them and one for
    // the quote.
    const std::vector<std::wstring> arguments = {
        L"--dump",
        L"",
        L"two words",
        L"tab\tinside",
        L"say \"hi\"",
        L"C:\\folder with blanks\\",
        L"C:\\plain\\",
        L"back\\\\\"quote",
        L"zażółć",
    };
    const std::wstring line =
        host_support::commandLine(L"C:\\Program Files\\presence-host.exe", arguments);
    EXPECT_EQ(host_support::quotedArgument(L"--dump"), L"--dump");   // nothing to quote

    int count = 0;
    wchar_t** split = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(split, nullptr);
    // The array and its strings are one block from CommandLineToArgvW, so they are copied before
    // LocalFree releases it.
    std::vector<std::wstring> back(split, split + count);
    LocalFree(split);
    // Fatal on a mismatch, because the loop below reads back[i + 1]. The extra element is the
    // program's own path in front.
    ASSERT_EQ(back.size(), arguments.size() + 1) << utf8(line);
    EXPECT_EQ(back[0], L"C:\\Program Files\\presence-host.exe");
    for (size_t i = 0; i < arguments.size(); ++i) {
        SCOPED_TRACE(utf8(arguments[i]));
        EXPECT_EQ(back[i + 1], arguments[i]) << utf8(line);
    }
}

namespace {

// The system's command interpreter as a child that writes to both streams
// and ends with a code of its own.
std::wstring commandInterpreter()
{
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    // GetSystemDirectoryW gives no backslash at the end of a folder such as system32, so one is
    // added here. With the full path, the test doesn't depend on a search for cmd.exe.
    return std::wstring(system) + L"\\cmd.exe";
}

}  // namespace

TEST(HostChildProcess, GivesTheChildNulAndTheErrorFileAndReadsItsExitCode)
{
    const std::wstring folder = makeTempFolder(L"child");
    const auto hidden = host_support::ChildConsole::hidden;
    // cmd's echo prints blanks that stand before an & as well, so the & and the > follow the words
    // directly and the output is exactly "err" and a line end. The exit code 3 can't be mistaken
    // for an ordinary success.
    const std::vector<std::wstring> script = {L"/c", L"echo out& echo err>&2& exit 3"};
    const std::wstring errorFile = folder + L"stderr.txt";
    // Longer than the "err" line that the child writes, so a file that was opened without being
    // emptied would still show the tail of this text.
    writeFile(errorFile, "an earlier run's errors");

    host_support::UniqueHandle process =
        host_support::startProgram(commandInterpreter(), script, hidden, errorFile);
    ASSERT_NE(process, nullptr) << GetLastError();
    EXPECT_EQ(host_support::waitForExitCode(process.get()), 3u);
    EXPECT_EQ(readFile(errorFile), "err\r\n");   // made anew; standard output went to NUL

    // Without an error file, both streams go to NUL.
    process = host_support::startProgram(commandInterpreter(), script, hidden);
    ASSERT_NE(process, nullptr) << GetLastError();
    EXPECT_EQ(host_support::waitForExitCode(process.get()), 3u);
}

TEST(HostChildProcess, SaysWhyAProgramCannotStart)
{
    const std::wstring folder = makeTempFolder(L"child-fails");
    const auto hidden = host_support::ChildConsole::hidden;
    struct Case {
        const char* name;
        std::wstring program;
        std::wstring errorFile;
        DWORD error;
    } cases[] = {
        {"no such program", folder + L"missing.exe", L"", ERROR_FILE_NOT_FOUND},
        {"no folder for the error file", commandInterpreter(),
         folder + L"missing\\stderr.txt", ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A value that neither case expects, so a code left over from an earlier call can't pass
        // for the one startProgram sets.
        SetLastError(0xdeadbeef);
        EXPECT_EQ(host_support::startProgram(c.program, {L"/c", L"exit 0"}, hidden, c.errorFile),
                  nullptr);
        // The caller learns the reason only through the last error, so whatever startProgram
        // cleans up on its way out must not change it.
        EXPECT_EQ(GetLastError(), c.error);
    }
}

namespace {

// A pipe whose read end a child gets as its standard input: a program
// there waits for a line until the test closes the write end.
struct LineToWaitFor {
    LineToWaitFor()
    {
        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE read = nullptr, write = nullptr;
        // If the pipe can't be made, both members stay empty. The tests check ourEnd for that
        // before they start a child.
        if (CreatePipe(&read, &write, &inherit, 0)) {
            // Both ends are created inheritable, and the write end must not stay so. A child
            // holding a copy of it would keep its own input open, and closing ourEnd would no
            // longer end the wait.
            SetHandleInformation(write, HANDLE_FLAG_INHERIT, 0);
            childEnd.reset(read);
            ourEnd.reset(write);
        }
    }
    host_support::UniqueHandle childEnd;
    host_support::UniqueHandle ourEnd;
};

}  // namespace

TEST(HostChildProcess, RunReadsBothStreamsUntilTheProgramEndsThoughAProgramItStartedKeepsThemOpen)
{
    // The program cmd starts in the background shares its standard
    // handles, and waits for a line that comes only after the run.
    LineToWaitFor line;
    ASSERT_NE(line.ourEnd, nullptr);
    const host_support::ProgramRun run = host_support::runProgram(
        commandInterpreter(), {L"/c", L"start /b cmd /c set /p line=& echo out& echo err>&2& exit 3"},
        host_support::ChildConsole::hidden, line.childEnd.get(), 30000);
    // Ends the input of the cmd left in the background, so that it can finish. This has to come
    // after the run has returned, since the point is that the run does not need it.
    line.ourEnd.reset();
    EXPECT_TRUE(run.started) << run.error;
    // The background cmd still holds the write ends of both output pipes when the first one exits.
    // A run that read them up to their end would therefore go on until its limit of 30000 and then
    // end the program itself.
    EXPECT_FALSE(run.endedByUs) << "the run waited for the pipes to close";
    EXPECT_EQ(run.exitCode, 3u);
    EXPECT_EQ(run.output, "out\r\n");
    EXPECT_EQ(run.errors, "err\r\n");
}

TEST(HostChildProcess, RunEndsAProgramThatOutlivesItsTimeLimitAndSaysSo)
{
    LineToWaitFor line;
    ASSERT_NE(line.ourEnd, nullptr);
    // The limit leaves a first start of cmd in a fresh prefix on a loaded
    // machine the time to say its line; the program would wait for ever.
    const host_support::ProgramRun run =
        host_support::runProgram(commandInterpreter(), {L"/c", L"echo waiting& set /p line="},
                                 host_support::ChildConsole::hidden, line.childEnd.get(), 5000);
    EXPECT_TRUE(run.started) << run.error;
    EXPECT_TRUE(run.endedByUs);
    // The code reported for a program that the run itself had to end. endedByUs is what tells this
    // from a program that returned the same number.
    EXPECT_EQ(run.exitCode, 0xffffffffu);
    EXPECT_EQ(run.output, "waiting\r\n");   // what it said before it was ended

    // A program that never started leaves started false and its reason in the result's error
    // field. The same childEnd can be handed over again, because the run only borrows the handle
    // and the test keeps owning it.
    const host_support::ProgramRun missing = host_support::runProgram(
        makeTempFolder(L"run-fails") + L"missing.exe", {}, host_support::ChildConsole::hidden,
        line.childEnd.get(), 500);
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// Another pipe of the caller's, inheritable (as one that another thread is
// about to give to a program of its own), stays out of the child: its
// reader sees it closed as soon as the caller closes its write end.
TEST(HostChildProcess, GivesTheChildOnlyItsStandardHandles)
{
    LineToWaitFor line;
    ASSERT_NE(line.ourEnd, nullptr);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE otherRead = nullptr, otherWrite = nullptr;
    ASSERT_TRUE(CreatePipe(&otherRead, &otherWrite, &inherit, 0));
    const host_support::UniqueHandle other(otherRead);
    host_support::UniqueHandle otherEnd(otherWrite);
    // Made inheritable because it is passed on as the child's standard output and standard error.
    const host_support::UniqueHandle nul(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit,
                                                     OPEN_EXISTING, 0, nullptr));

    const host_support::UniqueHandle process = host_support::startProgram(
        commandInterpreter(), {L"/c", L"set /p line="}, host_support::ChildConsole::hidden,
        line.childEnd.get(), nul.get(), nul.get());
    ASSERT_NE(process, nullptr) << GetLastError();
    // This closes the test's only write end of the second pipe. If the child had been given a
    // copy, the pipe would still count as open, and the look below would succeed with nothing to
    // read.
    otherEnd.reset();
    DWORD available = 0;
    // PeekNamedPipe returns at once in either case, where a read would block on a pipe that is
    // still open and empty.
    EXPECT_FALSE(PeekNamedPipe(other.get(), nullptr, 0, nullptr, &available, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    // The child must still be running at this point. Had it ended, its handles would be closed
    // anyway and the broken pipe would prove nothing.
    EXPECT_EQ(WaitForSingleObject(process.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT))
        << "it ended before the look at the pipe";

    line.ourEnd.reset();
    EXPECT_EQ(WaitForSingleObject(process.get(), 30000), static_cast<DWORD>(WAIT_OBJECT_0));
}

// 29 February 2024 can be checked by hand: 54 years of 365 days are 19710, the leap days from 1972
// to 2020 add 13, and January and the 28 days before the date add 59, which gives 19782. Dates
// before the epoch count below zero, and a year 0 lies between the years -1 and 1.
TEST(HostCivilDate, CountsDaysFromTheEpochAcrossLeapYearsAndCenturies)
{
    struct Case {
        const char* name;
        int64_t year;
        int month, day;
        int64_t days;
    } cases[] = {
        {"the epoch", 1970, 1, 1, 0},
        {"the day before", 1969, 12, 31, -1},
        {"a leap day", 2024, 2, 29, 19782},
        {"after a leap day", 2024, 3, 1, 19783},
        {"a century that is a leap year", 2000, 2, 29, 11016},
        {"a century that is not", 2100, 3, 1, 47541},
        {"before the year 0", -1, 1, 1, -719893},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(host_support::daysFromCivil(c.year, c.month, c.day), c.days);
    }
}

TEST(HostContactsFile, ReadsContactsOrNamesTheLineThatIsWrong)
{
    struct Case {
        const char* name;
        std::optional<std::string> text;   // nullopt: no file
        std::vector<host_support::Contact> contacts;
        int problemLine;                   // -1: no problem
        std::string problem;
    };
    // Blanks and tabs in any number separate the first three fields, and the display name is the
    // rest of the line. It loses the blanks around it but keeps those inside, as in "Ania  Nowak".
    // The sid 2147483648 is one more than the largest 32-bit integer.
    const Case cases[] = {
        {"no file", std::nullopt, {}, -1, ""},
        {"comments, blank lines, a byte order mark and CRLF line ends",
         "\xEF\xBB\xBF# contact-id network sid name\r\n\r\n   \r\n"
         "4213377 GG 1 \xC5\x81ucja \xC5\xBBmijewska\r\n"
         "  ania@jabber.example.org\tXMPP  -3   Ania  Nowak  \t\n",
         {{L"4213377", L"GG", 1, L"Łucja Żmijewska"},
          {L"ania@jabber.example.org", L"XMPP", -3, L"Ania  Nowak"}},
         -1, ""},
        {"a line without its display name", "# c\n4213377 GG 1   \n", {}, 2,
         "expected: contact id, network, sid, display name"},
        {"a sid beyond 32 bits", "a GG 1 A\nb GG 2147483648 B\n", {}, 2,
         "the sid \"2147483648\" is not a 32-bit integer"},
        {"a name that is no UTF-8", "a GG 1 \xC5\n", {}, 1, "not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring profile = makeTempFolder(L"contacts");
        const std::wstring path = host_support::contactsPath(profile);
        EXPECT_EQ(path, profile + L"contacts.txt");
        if (c.text)
            writeFile(path, *c.text);

        // The second argument is the name that problems carry in their messages, here something
        // other than the path, so the checks below can tell the two apart.
        const host_support::ContactsFile file = host_support::readContactsFile(path, "kontakty");
        // A missing file is no problem: found is false, the list is empty and no problem is set.
        EXPECT_EQ(file.found, c.text.has_value());
        // One wrong line empties the whole list. In the case of the sid beyond 32 bits the first
        // line is good, yet no contact is expected.
        ASSERT_EQ(file.contacts.size(), c.contacts.size());
        for (size_t i = 0; i < c.contacts.size(); ++i) {
            EXPECT_EQ(file.contacts[i].id, c.contacts[i].id);
            EXPECT_EQ(file.contacts[i].network, c.contacts[i].network);
            EXPECT_EQ(file.contacts[i].sid, c.contacts[i].sid);
            EXPECT_EQ(file.contacts[i].displayName, c.contacts[i].displayName);
        }
        ASSERT_EQ(file.problem.has_value(), c.problemLine >= 0);
        if (file.problem) {
            EXPECT_EQ(file.problem->file, "kontakty");
            EXPECT_EQ(file.problem->lineNumber, c.problemLine);
            EXPECT_EQ(file.problem->what, c.problem);
            EXPECT_EQ(file.problem->message(),
                      "kontakty:" + std::to_string(c.problemLine) + ": " + c.problem);
        }
    }
}

TEST(HostContactsFile, AFileThatCannotBeReadIsAProblemOfTheWholeFile)
{
    const std::wstring profile = makeTempFolder(L"contacts-locked");
    const std::wstring path = host_support::contactsPath(profile);
    writeFile(path, "a GG 1 A\n");
    // Opened without sharing: nobody else may read it meanwhile.
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const host_support::ContactsFile file = host_support::readContactsFile(path, "kontakty");
    // Closed before the checks, since a fatal one would leave the test early with the file still
    // locked.
    CloseHandle(held);

    EXPECT_TRUE(file.found);
    EXPECT_TRUE(file.contacts.empty());
    ASSERT_TRUE(file.problem.has_value());
    EXPECT_EQ(file.problem->lineNumber, 0);
    EXPECT_EQ(file.problem->message(), "kontakty: cannot be read");
}

TEST(HostArchiveFile, MakesTheFolderTheDatabaseAndTheTableOnce)
{
    const std::wstring profile = makeTempFolder(L"archive");
    // No separator is put between the two parts, so a profile path has to end with its own
    // backslash.
    EXPECT_EQ(host_support::archiveFolder(profile), profile + L".archive\\");
    EXPECT_EQ(host_support::archivePath(profile), profile + L".archive\\database.sq3");

    std::string problem = "canary";
    ASSERT_TRUE(host_support::createArchive(profile, problem));
    // Success doesn't touch the problem text, so callers must go by the returned value and not by
    // whether the text is empty.
    EXPECT_EQ(problem, "canary");
    const std::vector<StoredRow> tables =
        readRows(host_support::archivePath(profile),
                 "SELECT name, sql FROM sqlite_master WHERE type = 'table'");
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0][0].text, L"wtw_desc");
    // sqlite_master keeps the text of the CREATE statement, so this one comparison covers the
    // table's columns and their types.
    EXPECT_EQ(utf8(tables[0][1].text), host_support::archiveTableSql);

    // The table is there already: the host makes it once.
    EXPECT_FALSE(host_support::createArchive(profile, problem));
    // rfind from position 0 asks whether the text starts with this prefix. The rest is SQLite's
    // own wording, of which only "already exists" is looked for.
    EXPECT_EQ(problem.rfind(utf8(host_support::archivePath(profile)) +
                                ": cannot create the archive table: ",
                            0),
              0u)
        << problem;
    EXPECT_NE(problem.find("already exists"), std::string::npos) << problem;
}

TEST(HostArchiveFile, NamesTheFolderItCannotMake)
{
    const std::wstring profile = makeTempFolder(L"archive-blocked");
    // A file and a folder can't share a name, so this file makes the creation of the folder fail.
    writeFile(profile + L".archive", "a file where the folder belongs");

    std::string problem;
    EXPECT_FALSE(host_support::createArchive(profile, problem));
    // The message names the folder without the final backslash that archiveFolder gives it.
    EXPECT_EQ(problem, utf8(profile) + ".archive: cannot create the archive folder");
    EXPECT_FALSE(pathExists(host_support::archivePath(profile)));
}

TEST(HostArchiveFile, AppendsRowsInOneTransactionOrNone)
{
    const std::wstring profile = makeTempFolder(L"archive-rows");
    std::string problem;
    ASSERT_TRUE(host_support::createArchive(profile, problem)) << problem;
    const std::wstring database = host_support::archivePath(profile);
    // appendArchiveRows asks for its rows by index, starting at 0. The status code is the index
    // plus one, so the row with index 2 is the one with code 3, which the trigger further down
    // refuses.
    const auto rowAt = [](int i) {
        return host_support::tableRow("kontakt-" + std::to_string(i), "XMPP", 3, i + 1,
                                      "opis żółwia " + std::to_string(i), 1700000000 + i);
    };

    ASSERT_TRUE(host_support::appendArchiveRows(database, 3, rowAt, problem)) << problem;
    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(utf8(rows[i][0].text), "kontakt-" + std::to_string(i));
        EXPECT_EQ(rows[i][1].text, L"XMPP");
        EXPECT_EQ(rows[i][2].integer, 3);
        EXPECT_EQ(rows[i][3].integer, i + 1);
        EXPECT_EQ(utf8(rows[i][4].text), "opis żółwia " + std::to_string(i));
        EXPECT_EQ(rows[i][5].integer, 1700000000 + i);
    }

    // A row the database refuses takes the rows before it along.
    execSql(database, "CREATE TRIGGER refuse BEFORE INSERT ON wtw_desc WHEN NEW.status_code = 3 "
                      "BEGIN SELECT RAISE(ABORT, 'kod 3'); END");
    // The rows with codes 1 and 2 go in before code 3 is refused. RAISE(ABORT) undoes only the
    // statement it interrupts, so taking back those two is up to the transaction around them. The
    // archive must still hold the 3 rows of the first call, not 5.
    EXPECT_FALSE(host_support::appendArchiveRows(database, 5, rowAt, problem));
    EXPECT_EQ(problem, utf8(database) + ": cannot write the archive's rows: kod 3");
    EXPECT_EQ(readRows(database).size(), 3u);
}
