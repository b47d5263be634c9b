// trail in Polish and in English: the fixture's tables as each language
// writes them, the help, the command line's refusals, and the rules of the
// help's footer and the exit codes as the README and the user guides
// state them.
#include "trail/tests/trail_fixture.h"

#include "trail/app/failure.h"
#include "trail/app/help_format.h"

#include "common/file_system.h"
#include "common/text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <sstream>

namespace {

using trail_testing::runTrail;
using trail_testing::TrailRun;
using trail_testing::utf8;

// The tests of this suite share one profile, made before the first of them and used for reading
// only, so their order does not matter. A test that wrote to the archive would change what the
// others see.
class TrailLanguages : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the suite, not once a test, so the database is built a single time. Being
        // static, it can reach only static members, hence the static pointer.
        profile = new trail_testing::FixtureProfile(trail_testing::makeFixtureProfile(L"languages"));
    }
    // Frees the two stored paths; the folder and its files are not removed here.
    static void TearDownTestSuite() { delete profile; }

    static TrailRun run(const char* language, std::vector<std::string> arguments)
    {
        // The shared options go in front, before the subcommand, giving for example --lang pl
        // --profile FOLDER stats. The vector is taken by value, so the insertion leaves the test's
        // own table of cases as it was.
        arguments.insert(arguments.begin(), {"--lang", language, "--profile", utf8(profile->folder)});
        return runTrail(arguments);
    }

    static trail_testing::FixtureProfile* profile;
};
trail_testing::FixtureProfile* TrailLanguages::profile = nullptr;

// The fixture's contacts (in English in ShowTheArchiveAsThePageDoes) and
// statistics: the headings, units and words of each language, a decimal
// comma and the page's dates in Polish, the columns as wide as their words.
TEST_F(TrailLanguages, WriteTheFixturesTablesAsEachLanguageDoes)
{
    // The stats follow from the fixture's dates. The period runs from the login at 06:58:00 to
    // 13:13:20 four days later; the rows dated -1, 1e300 or in the year 5000 do not stretch it.
    // The gap from 16:00 on the 15th to 12:00 on the 19th is the 3 d 20 h of unknown time, which
    // leaves 9 h 02 min and 1 h 13 min known. For Ania, 10 h 02 min of about 10 h 15 min is 97.8
    // %, and 2 changes over 4.26 days make 0.47 a day.
    const struct {
        const char* name;
        const char* language;
        // With --since 2025-12-16 the unknown time starts at that midnight and shrinks to 3 d 12
        // h. Kuba has no change inside the period, yet his earlier status still fills the 1 h 13
        // min after the gap, hence 100,0 % beside 0 changes.
        std::vector<std::string> arguments;
        // The whole output, compared byte for byte, so column padding counts. A raw string takes
        // no escapes, so the replacement character U+FFFD, written as its three UTF-8 bytes,
        // stands in an ordinary literal between two raw ones. The sid 99999999999 is expected as
        // 2147483647, the largest 32-bit signed number.
        const char* out;
    } cases[] = {
        {"contacts in Polish", "pl", {"contacts"},
         R"(kontakt                 sieć sid        nazwa           zmiany pierwsza zmiana     ostatnia zmiana     ostatni status ostatnio w sieci    ostatni opis
                             0                          1      00:00:00 01.01.1970 00:00:00 01.01.1970 Nieznany       nigdy
10203040                GG   1          Kuba z pracy    2      06:58:00 15.12.2025 16:00:00 15.12.2025 Niedostępny    16:00:00 15.12.2025
4213377                 GG   1          Łucja Żmijewska 4      06:58:00 15.12.2025 12:00:00 19.12.2025 Wrócę później  13:13:20 19.12.2025 Jadę do klienta w ŁODZI
ania@jabber.example.org XMPP 3          Ania Kowalczyk  2      06:58:01 15.12.2025 13:00:00 19.12.2025 Niewidoczny    13:00:00 19.12.2025 =SUMA(A1); "cytat", przecinek  druga linia
intruz                  X    9                          3      13:13:20 19.12.2025                     Dostępny       13:13:20 19.12.2025 Łódź )" "\xEF\xBF\xBD" R"(
intruz                  X    2147483647                 1                                              Nieznany       nigdy               przed rokiem 1970
)"},
        {"stats in English", "en", {"stats"},
         R"(period: the whole archive, 2025-12-15 06:58:00 - 2025-12-19 13:13:20 (4 d 6 h 15 min)

Ania Kowalczyk (ania@jabber.example.org, XMPP, sid 3)
  Dostępny              10 h 02 min       97.8 %
  Niewidoczny           13 min            2.2 %
  unknown time          3 d 20 h 00 min   not counted
  changes               2, 0.47 a day
  online                97.8 % of the known time
  last seen online      2025-12-19 13:00:00

Kuba z pracy (10203040, GG, sid 1)
  Jestem zajęty         9 h 02 min        88.1 %
  Niedostępny           1 h 13 min        11.9 %
  unknown time          3 d 20 h 00 min   not counted
  changes               2, 0.47 a day
  online                88.1 % of the known time
  last seen online      2025-12-15 16:00:00

Łucja Żmijewska (4213377, GG, sid 1)
  Dostępny              1 h 17 min        12.5 %
  Zaraz wracam          7 h 45 min        75.6 %
  Wrócę później         1 h 13 min        11.9 %
  unknown time          3 d 20 h 00 min   not counted
  changes               4, 0.94 a day
  online                100.0 % of the known time
  last seen online      2025-12-19 13:13:20

(no contact id) (, , sid 0)
  Nieznany              10 h 15 min       100.0 %
  unknown time          3 d 20 h 00 min   not counted
  changes               1, 0.23 a day
  online                0.0 % of the known time
  last seen online      never

intruz (intruz, X, sid 9)
  unknown time          4 d 6 h 15 min    not counted
  changes               1, 0.23 a day
  online                - of the known time
  last seen online      2025-12-19 13:13:20

intruz (intruz, X, sid 2147483647)
  unknown time          4 d 6 h 15 min    not counted
  changes               0, 0.00 a day
  online                - of the known time
  last seen online      never
)"},
        {"stats in Polish", "pl", {"stats"},
         R"(okres: całe archiwum, 06:58:00 15.12.2025 - 13:13:20 19.12.2025 (4 d 6 h 15 min)

Ania Kowalczyk (ania@jabber.example.org, XMPP, sid 3)
  Dostępny              10 h 02 min       97,8 %
  Niewidoczny           13 min            2,2 %
  czas nieznany         3 d 20 h 00 min   nie liczy się
  zmiany                2, 0,47 dziennie
  w sieci               97,8 % znanego czasu
  ostatnio w sieci      13:00:00 19.12.2025

Kuba z pracy (10203040, GG, sid 1)
  Jestem zajęty         9 h 02 min        88,1 %
  Niedostępny           1 h 13 min        11,9 %
  czas nieznany         3 d 20 h 00 min   nie liczy się
  zmiany                2, 0,47 dziennie
  w sieci               88,1 % znanego czasu
  ostatnio w sieci      16:00:00 15.12.2025

Łucja Żmijewska (4213377, GG, sid 1)
  Dostępny              1 h 17 min        12,5 %
  Zaraz wracam          7 h 45 min        75,6 %
  Wrócę później         1 h 13 min        11,9 %
  czas nieznany         3 d 20 h 00 min   nie liczy się
  zmiany                4, 0,94 dziennie
  w sieci               100,0 % znanego czasu
  ostatnio w sieci      13:13:20 19.12.2025

(bez identyfikatora) (, , sid 0)
  Nieznany              10 h 15 min       100,0 %
  czas nieznany         3 d 20 h 00 min   nie liczy się
  zmiany                1, 0,23 dziennie
  w sieci               0,0 % znanego czasu
  ostatnio w sieci      nigdy

intruz (intruz, X, sid 9)
  czas nieznany         4 d 6 h 15 min    nie liczy się
  zmiany                1, 0,23 dziennie
  w sieci               - znanego czasu
  ostatnio w sieci      13:13:20 19.12.2025

intruz (intruz, X, sid 2147483647)
  czas nieznany         4 d 6 h 15 min    nie liczy się
  zmiany                0, 0,00 dziennie
  w sieci               - znanego czasu
  ostatnio w sieci      nigdy
)"},
        {"stats of a period in Polish", "pl", {"stats", "Kuba z pracy", "--since", "2025-12-16"},
         R"(okres: 00:00:00 16.12.2025 - 13:13:20 19.12.2025 (3 d 13 h 13 min)

Kuba z pracy (10203040, GG, sid 1)
  Niedostępny           1 h 13 min        100,0 %
  czas nieznany         3 d 12 h 00 min   nie liczy się
  zmiany                0, 0,00 dziennie
  w sieci               0,0 % znanego czasu
  ostatnio w sieci      nigdy w tym okresie
)"},
        // The login of the three contacts is a burst of three.
        {"collapsed history in Polish", "pl",
         {"history", "4213377", "--collapse", "--burst-contacts", "3"},
         R"(data                 ostatnie zgłoszenie  status         zgłoszenia            opis
12:00:00 19.12.2025                       Wrócę później  1                     Jadę do klienta w ŁODZI
08:15:00 15.12.2025  08:15:00 15.12.2025  Zaraz wracam   2                     Zaraz wracam
06:58:00 15.12.2025                       Dostępny       1, 1 przy logowaniu   Dzień dobry! Żółw śpi na biurku
)"},
        {"search in Polish", "pl", {"search", "zolw"},
         R"(data                 kontakt                 sieć    status         opis
06:58:00 15.12.2025  Łucja Żmijewska         GG      Dostępny       Dzień dobry! Żółw śpi na biurku
)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The runs do not pose as a console, so no progress bar is expected and the error stream
        // has to stay empty.
        const TrailRun result = run(c.language, c.arguments);
        // A failure here prints the error stream, which holds trail's own reason for refusing.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

// The first lines of the help, its own words ("Usage", "Options") too, and
// every line of every command's help within a console window's width.
TEST_F(TrailLanguages, WriteTheHelpInEachLanguage)
{
    // Only the beginning of each help text is fixed here, so options further down can change
    // without touching this table. The Polish lines check the translated headings and placeholders
    // as well, such as KONTAKT for CONTACT.
    const struct {
        const char* language;
        std::vector<std::string> arguments;
        const char* begins;
    } cases[] = {
        {"en", {"--help"},
         "trail reads the status history that presenceTrail keeps in the messenger's\n"
         "archive (table wtw_desc), without changing anything: it opens the database\n"
         "read-only and reads it in short statements, so the messenger goes on recording\n"
         "while trail runs.\n"
         "Usage: trail [OPTIONS] SUBCOMMAND\n"
         "\n"
         "Options:\n"
         "  -h,--help                   Print this help message and exit\n"},
        {"pl", {"--help"},
         "trail czyta historię statusów, którą presenceTrail zapisuje w archiwum\n"
         "komunikatora (tabela wtw_desc), niczego nie zmieniając: otwiera bazę tylko do\n"
         "odczytu i czyta ją krótkimi zapytaniami, więc komunikator zapisuje dalej, kiedy\n"
         "trail działa.\n"
         "Użycie: trail [OPCJE] POLECENIE\n"
         "\n"
         "Opcje:\n"
         "  -h,--help                   wypisz tę pomoc i zakończ\n"},
        {"en", {"history", "--help"},
         "one contact's changes, newest first, as the page shows them\n"
         "Usage: trail history [OPTIONS] CONTACT\n"
         "\n"
         "Positionals:\n"
         "  CONTACT REQUIRED            a contact id, or a name from the contacts file\n"
         "\n"
         "Options:\n"
         "  -h,--help                   Print this help message and exit\n"
         "  --since DATE                changes from this date or time on\n"},
        {"pl", {"history", "--help"},
         "zmiany jednego kontaktu, od najnowszej, tak jak pokazuje je strona „Statusy”\n"
         "Użycie: trail history [OPCJE] KONTAKT\n"
         "\n"
         "Argumenty:\n"
         "  KONTAKT WYMAGANY            identyfikator kontaktu albo nazwa z pliku\n"
         "                              kontaktów\n"
         "\n"
         "Opcje:\n"
         "  -h,--help                   wypisz tę pomoc i zakończ\n"
         "  --since DATA                zmiany od tej daty lub godziny\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.arguments.front());
        const TrailRun help = run(c.language, c.arguments);
        EXPECT_EQ(help.exitCode, 0);
        // The output is cut to the expected length before comparing. An output shorter than that
        // is taken whole and fails as unequal; substr throws nothing from position 0.
        EXPECT_EQ(help.out.substr(0, std::string(c.begins).size()), c.begins);
    }

    // Two languages times seven help texts make 14 runs, the first of each language being the help
    // of trail itself. A new subcommand has to be added to this list for its help to be measured.
    for (const char* language : {"en", "pl"})
        for (const char* command :
             {"--help", "contacts", "history", "search", "export", "stats", "report"}) {
            SCOPED_TRACE(std::string(language) + " " + command);
            // The general help is asked for by --help alone, while a subcommand needs it as a
            // second argument: history becomes history --help.
            std::vector<std::string> arguments = {command};
            if (arguments.front() != "--help")
                arguments.push_back("--help");
            const TrailRun help = run(language, arguments);
            std::istringstream lines(help.out);
            for (std::string line; std::getline(lines, line);)
                EXPECT_LE(host_support::wide(line).size(), trail::helpWidth) << line;
        }
}

// CLI11's refusals and trail's own: one line in the chosen language that
// names what was typed and what was wrong, exit code 1, before any archive
// is looked for; and what is wrong with an archive, with the forms of a
// word that follows a number.
TEST(TrailLanguagesOfRefusals, SayWhatWasWrongInEachLanguage)
{
    // These cases name no usable archive: they are refused for their arguments alone. Each pairs
    // one mistake with the full sentence expected in both languages, without the \"trail: \"
    // prefix and the line end, which the loop adds.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string english;
        std::string polish;
    } cases[] = {
        {"an unknown option", {"contacts", "--profil", "P"},
         "\"--profil\" is no option of trail or of trail contacts (trail --help and trail "
         "contacts --help list them)",
         "„--profil” to nie opcja trail ani trail contacts (wymieniają je trail --help i trail "
         "contacts --help)"},
        {"a missing value", {"history", "a", "--since"},
         "--since needs a value (--since DATE)", "--since: brak wartości (--since DATA)"},
        {"a value CLI11 refused", {"export", "--format", "xml"},
         "--format: \"xml\" is not one of csv, json, ndjson",
         "--format: „xml” nie jest jedną z wartości csv, json, ndjson"},
        {"a value for a switch", {"export", "--excel=maybe"},
         "--excel takes no value, not \"maybe\"", "--excel nie przyjmuje wartości, a podano „maybe”"},
        {"a missing argument", {"history", "--net", "GG"},
         "history needs CONTACT (a contact id, or a name from the contacts file)",
         "history: brak argumentu KONTAKT (identyfikator kontaktu albo nazwa z pliku kontaktów)"},
        {"a missing required option", {"report", "--collapse"},
         "report needs -o FILE (the HTML file to write)",
         "report: brak opcji -o PLIK (plik HTML do zapisania)"},
        {"an argument too many", {"stats", "Ania", "Kuba"},
         "\"Kuba\" is one argument too many: trail stats does not take it (trail stats --help says "
         "what it takes)",
         "„Kuba” to zbędny argument: trail stats go nie przyjmuje (trail stats --help mówi, co "
         "przyjmuje)"},
        {"an option given twice", {"search", "x", "--since", "2025-12-01", "--since", "2025-12-02"},
         "--since is given more than once; give it once",
         "opcję --since podano więcej niż raz; podaj ją tylko raz"},
        {"options that do not go together", {"--profile", "P", "contacts", "--archive", "A"},
         "--profile and --archive do not go together: give one of them",
         "--profile i --archive nie idą w parze: podaj jedną z nich"},
        {"a mistyped subcommand", {"statz"},
         "\"statz\" is no subcommand; did you mean \"stats\"? The subcommands are contacts, "
         "history, search, export, stats, report",
         "„statz” to nie polecenie; czy chodziło o „stats”? Polecenia to contacts, history, "
         "search, export, stats, report"},
        {"no subcommand", {},
         "a subcommand is needed: contacts, history, search, export, stats, report (trail --help "
         "says what each does)",
         "potrzebne jest polecenie: contacts, history, search, export, stats, report (trail "
         "--help mówi, co robi każde)"},
        {"a number out of range", {"stats", "--gap-hours", "0,05"},
         "--gap-hours: \"0,05\" is not a number of hours (0.1 to 8760)",
         "--gap-hours: „0,05” to nie liczba godzin (od 0,1 do 8760)"},
        {"a date", {"history", "a", "--until", "jutro"},
         "--until: \"jutro\" is not a date (2025-12-15, 2025-12-15 08:30 or "
         "2025-12-15T08:30:00+01:00)",
         "--until: „jutro” to nie data (2025-12-15, 2025-12-15 08:30 albo "
         "2025-12-15T08:30:00+01:00)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const char* language : {"en", "pl"}) {
            SCOPED_TRACE(language);
            // The language goes first, so it stands before the mistake being tested. In the case
            // without a subcommand these two are the whole command line.
            std::vector<std::string> arguments = {"--lang", language};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            const TrailRun result = runTrail(arguments);
            // A date that cannot be read has an exit code of its own, 8; the other cases end with
            // 1. The name is turned into a std::string because == between two char pointers would
            // compare addresses, not text.
            EXPECT_EQ(result.exitCode, c.name == std::string("a date") ? 8 : 1);
            // Comparing the whole stream also proves that nothing follows the one line, such as a
            // usage text.
            EXPECT_EQ(result.err,
                      "trail: " + (std::string(language) == "en" ? c.english : c.polish) + "\n");
            // A refusal must leave standard output empty, so that a caller who redirects it gets
            // no stray text.
            EXPECT_EQ(result.out, "");
        }
    }

    // The table without one column of the plug-in's, and without two.
    const std::wstring folder = trail_testing::makeTempFolder(L"languages-columns");
    // The tables stay empty and their columns have no types: the names of the columns are enough
    // to bring about the refusal. One table lacks a single column and the other two, which calls
    // for the singular and the plural in both languages.
    trail_testing::execSql(folder + L"one.sq3",
                           "CREATE TABLE wtw_desc (contact_id, contact_net, contact_net_sid, "
                           "status_code, desc_text)");
    trail_testing::execSql(folder + L"two.sq3",
                           "CREATE TABLE wtw_desc (contact_id, contact_net, status_code, desc_text)");
    // The full list of columns in the order the message gives them; missing columns are expected
    // in this order too, so contact_net_sid comes before change_date.
    const std::string six =
        "contact_id, contact_net, contact_net_sid, status_code, desc_text, change_date";
    const struct {
        const wchar_t* file;
        std::string english;
        std::string polish;
    } archives[] = {
        {L"one.sq3",
         "the table wtw_desc lacks the column change_date of the plug-in's six (" + six +
             "); it has contact_id, contact_net, contact_net_sid, status_code, desc_text",
         "w tabeli wtw_desc brakuje kolumny change_date spośród sześciu kolumn wtyczki (" + six +
             "); są w niej contact_id, contact_net, contact_net_sid, status_code, desc_text"},
        {L"two.sq3",
         "the table wtw_desc lacks the columns contact_net_sid, change_date of the plug-in's six (" +
             six + "); it has contact_id, contact_net, status_code, desc_text",
         "w tabeli wtw_desc brakuje kolumn contact_net_sid, change_date spośród sześciu kolumn "
         "wtyczki (" + six + "); są w niej contact_id, contact_net, status_code, desc_text"},
    };
    for (const auto& c : archives) {
        SCOPED_TRACE(utf8(c.file));
        // The path is passed as UTF-8, as the arguments are, and the message is expected to repeat
        // it in the same form. The folder already ends in a backslash, so the file name can follow
        // directly.
        const std::string path = utf8(folder + c.file);
        for (const char* language : {"en", "pl"}) {
            const TrailRun result = runTrail({"--lang", language, "--archive", path, "contacts"});
            // An archive with the wrong columns ends with 5, apart from the codes for a faulty
            // command line above.
            EXPECT_EQ(result.exitCode, 5);
            EXPECT_EQ(result.err, "trail: " + path + ": " +
                                      (std::string(language) == "en" ? c.english : c.polish) + "\n");
        }
    }
}

// Whitespace of any kind and length as one blank, so that a text wrapped
// in a file compares with the same text on one line.
std::string oneSpaced(const std::string& text)
{
    // For example \" a\\r\\n  b\\n\" becomes \"a b \": blanks at the start are dropped, the run in
    // the middle shrinks to one, and a run at the end leaves one blank.
    std::string spaced;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        // Looking at the last character kept, not the last one read, is what joins a mixed run
        // such as a line end and an indent. The four characters tested are ASCII, so the bytes of
        // Polish letters pass through unchanged.
        if (blank && (spaced.empty() || spaced.back() == ' '))
            continue;
        spaced += blank ? ' ' : c;
    }
    return spaced;
}

// The rules of the help's footer (unknown time, login bursts, last seen
// online) stand word for word in the README and in the user guide of their
// language, which therefore keep in step with --help.
TEST(TrailLanguagesOfTheDocs, StateTheRulesAsTheHelpDoes)
{
    // The documents are looked for in a folder named by the environment. Without the variable the
    // test is skipped rather than failed, so the program can also run away from its sources.
    const char* sources = std::getenv("TRAIL_SOURCE_FOLDER");
    if (!sources)
        GTEST_SKIP() << "TRAIL_SOURCE_FOLDER does not name the sources";
    const std::wstring folder = host_support::withTrailingBackslash(host_support::wide(sources));
    // Each document is paired with the language whose wording it must repeat; the README counts as
    // English.
    const struct {
        const wchar_t* file;
        trail::Language language;
    } documents[] = {
        {L"README.md", trail::Language::english},
        {L"docs\\user-guide-en.txt", trail::Language::english},
        {L"docs\\user-guide-pl.txt", trail::Language::polish},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(utf8(document.file));
        std::string text;
        // An unreadable document ends the test here, and those after it are not looked at.
        ASSERT_TRUE(host_support::readFile(folder + document.file, text));
        const std::string spaced = oneSpaced(text);
        // The sentences come from the same table of words that trail uses, so a rule reworded
        // there fails this test until the documents follow.
        const trail::Words words(document.language);
        for (const trail::Text rule :
             {trail::Text::unknownTimeRule, trail::Text::loginBurstRule, trail::Text::lastSeenRule}) {
            const std::string sentences = oneSpaced(words(rule));
            // A search within the text, since the rules stand among other prose. EXPECT_NE lets
            // the loop go on, so one run reports all the rules that a document lacks.
            EXPECT_NE(spaced.find(sentences), std::string::npos) << "not in it: " << sentences;
        }
    }
}

// The exit codes the README's table of trail and each user guide's list
// give, in their order: those of failure.h's table, which --help's footer
// is built from.
TEST(TrailLanguagesOfTheDocs, ListTheExitCodesOfTheTable)
{
    const char* sources = std::getenv("TRAIL_SOURCE_FOLDER");
    if (!sources)
        GTEST_SKIP() << "TRAIL_SOURCE_FOLDER does not name the sources";
    const std::wstring folder = host_support::withTrailingBackslash(host_support::wide(sources));
    // The order of the table is kept, because the comparison at the end covers order and number as
    // well as the values.
    std::vector<int> table;
    for (const trail::ExitCodeName& entry : trail::exitCodeNames)
        table.push_back(entry.code);

    const struct {
        const wchar_t* file;
        // Has to equal the line in full: a word or a blank added to it in the document means the
        // list is not found.
        const char* heading;   // the line that opens the list
        // The whole line has to match. In the README a table row such as \"| 5 | text |\" yields
        // 5; in the guides a line with two leading spaces, the number, more spaces and then text
        // does.
        const char* item;      // a line of the list, the code its first group
    } documents[] = {
        {L"README.md", "Exit codes, with one line on standard error saying what was wrong, in",
         R"(^\| (\d+) \|.*)"},
        {L"docs\\user-guide-en.txt", "Exit codes", R"(^  (\d+) +\S.*)"},
        {L"docs\\user-guide-pl.txt", "Kody wyjścia", R"(^  (\d+) +\S.*)"},
    };
    for (const auto& document : documents) {
        SCOPED_TRACE(utf8(document.file));
        std::string text;
        ASSERT_TRUE(host_support::readFile(folder + document.file, text));
        std::istringstream lines(text);
        std::string line;
        bool found = false;
        // Stops just behind the heading, so the reading below goes on from the next line of the
        // same stream.
        while (!found && std::getline(lines, line))
            found = line == document.heading;
        // Without this check a missing heading would show up as an empty list of codes, which
        // hides the cause.
        ASSERT_TRUE(found) << "no line \"" << document.heading << "\"";
        // The list ends at the first line after it that is not one of it.
        const std::regex item(document.item);
        std::vector<int> codes;
        bool ended = false;
        // Lines between the heading and the first item, such as a blank line or a table's header,
        // are passed over, since the list cannot end while codes is empty. After the first item, a
        // line with at least four leading spaces continues the item above; another line that is no
        // item, a blank one included, ends the list. Numbers further down the document are thus
        // not taken for exit codes.
        while (!ended && std::getline(lines, line)) {
            std::smatch match;
            if (std::regex_match(line, match, item))
                codes.push_back(std::stoi(match[1].str()));
            else
                ended = !codes.empty() && line.rfind("    ", 0) != 0;
        }
        EXPECT_EQ(codes, table);
    }
}

}  // namespace

// A main of its own is needed to register UtcEnvironment. That has to happen before the tests run,
// and GoogleTest then owns the object and deletes it.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new trail_testing::UtcEnvironment);
    // The environment is set up in here before the first suite, so TZ is in force for all the
    // tests. The result is nonzero when a test failed, which is how a build script learns of it.
    return RUN_ALL_TESTS();
}
