// trail's subcommands as a user runs them, over the fixture archive: the
// output of each, the exports read back by parsers of their own, the bad
// input table, and the archive left exactly as it was.
#include "trail/tests/trail_fixture.h"

#include "trail/app/output.h"

#include "common/archive_file.h"
#include "host/child_process.h"
#include "common/file_system.h"
#include "common/program.h"
#include "common/text.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

namespace {

using trail_testing::makeFixtureProfile;
using trail_testing::makeTempFolder;
using trail_testing::readFile;
using trail_testing::runTrail;
using trail_testing::TrailRun;
using trail_testing::utf8;
using trail_testing::writeFile;

using Rows = std::vector<std::vector<std::string>>;

// Every row of the fixture as an export has it, in date order: the hostile
// rows recorded last are dated before the others (-1, and NULL as 0) and
// after them (the year 5000, and 1e300, which no calendar shows).
const Rows exportedRows = {
    {"intruz", "X", "2147483647", "-1", "Nieznany", "przed rokiem 1970", "1969-12-31T23:59:59Z", ""},
    {"", "", "0", "0", "Nieznany", "", "1970-01-01T00:00:00Z", "1970-01-01T00:00:00+00:00"},
    {"4213377", "GG", "1", "1", "Dostępny", "Dzień dobry! Żółw śpi na biurku",
     "2025-12-15T06:58:00Z", "2025-12-15T06:58:00+00:00"},
    {"10203040", "GG", "1", "3", "Jestem zajęty", "W biurze, spotkania do 11:00",
     "2025-12-15T06:58:00Z", "2025-12-15T06:58:00+00:00"},
    {"ania@jabber.example.org", "XMPP", "3", "1", "Dostępny", "Zażółć gęślą jaźń",
     "2025-12-15T06:58:01Z", "2025-12-15T06:58:01+00:00"},
    {"4213377", "GG", "1", "4", "Zaraz wracam", "Zaraz wracam", "2025-12-15T08:15:00Z",
     "2025-12-15T08:15:00+00:00"},
    {"4213377", "GG", "1", "4", "Zaraz wracam", "Zaraz wracam", "2025-12-15T08:15:00Z",
     "2025-12-15T08:15:00+00:00"},
    {"10203040", "GG", "1", "7", "Niedostępny", "", "2025-12-15T16:00:00Z",
     "2025-12-15T16:00:00+00:00"},
    {"4213377", "GG", "1", "5", "Wrócę później", "Jadę do klienta w ŁODZI",
     "2025-12-19T12:00:00Z", "2025-12-19T12:00:00+00:00"},
    {"ania@jabber.example.org", "XMPP", "3", "6", "Niewidoczny",
     "=SUMA(A1); \"cytat\", przecinek\r\ndruga linia", "2025-12-19T13:00:00Z",
     "2025-12-19T13:00:00+00:00"},
    {"intruz", "X", "9", "2", "Porozmawiajmy", "AB\xEF\xBF\xBD" "C", "2025-12-19T13:13:20Z",
     "2025-12-19T13:13:20+00:00"},
    {"intruz", "X", "9", "7", "Niedostępny", "rok 5000", "5000-01-01T00:00:00Z", ""},
    // 2^64 + 1 is stored as a floating-point number, and its code is that
    // number's text; its low four bits, as the page reads the text, are 1.
    {"intruz", "X", "9", "1.8446744073709552e+19", "Dostępny", "Łódź \xEF\xBF\xBD", "", ""},
};

// RFC 4180, strictly: fields separated by `separator`, records by CRLF,
// quoted fields with doubled quotes; a bare CR or LF outside quotes fails.
Rows parseCsv(const std::string& text, char separator)
{
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    size_t i = 0;
    bool fieldStarted = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' && !fieldStarted && field.empty()) {
            ++i;
            for (;;) {
                if (i >= text.size()) {
                    ADD_FAILURE() << "a quoted field without its end";
                    return rows;
                }
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            fieldStarted = true;
        } else if (c == separator) {
            row.push_back(field);
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            row.push_back(field);
            rows.push_back(row);
            row.clear();
            field.clear();
            fieldStarted = false;
            i += 2;
        } else if (c == '\r' || c == '\n' || c == '"') {
            ADD_FAILURE() << "a bare line end or quote at byte " << i;
            return rows;
        } else {
            field += c;
            fieldStarted = true;
            ++i;
        }
    }
    EXPECT_TRUE(row.empty() && field.empty()) << "the last record has no CRLF";
    return rows;
}

// A JSON value as the CSV has it: null is empty, numbers as decimal text.
std::string cell(const nlohmann::json& value)
{
    if (value.is_null())
        return "";
    if (value.is_string())
        return value.get<std::string>();
    return value.dump();
}

std::vector<std::string> jsonRow(const nlohmann::json& object)
{
    std::vector<std::string> row;
    for (const char* column : {"contact_id", "network", "sid", "status_code", "status",
                               "description", "time_utc", "time_local"})
        row.push_back(cell(object.at(column)));
    EXPECT_EQ(object.size(), 8u);
    return row;
}

// The names in a folder (given with a trailing backslash), sorted.
std::vector<std::string> filesIn(const std::wstring& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(utf8(name));
    } while (FindNextFileW(find, &found));
    FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

std::string upperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

class TrailCommands : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile = makeFixtureProfile(
            host_support::wide(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        folder = utf8(profile.folder);
    }

    TrailRun run(std::vector<std::string> arguments)
    {
        arguments.push_back("--profile");
        arguments.push_back(folder);
        return runTrail(arguments);
    }

    trail_testing::FixtureProfile profile;
    std::string folder;
};

TEST_F(TrailCommands, ShowTheArchiveAsThePageDoes)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* out;
    } cases[] = {
        {"contacts",
         {"contacts"},
         "contact                 network sid        name            changes first change        last change         last status   last seen online    last description\n"
         "                                0                          1       1970-01-01 00:00:00 1970-01-01 00:00:00 Nieznany      never\n"
         "10203040                GG      1          Kuba z pracy    2       2025-12-15 06:58:00 2025-12-15 16:00:00 Niedostępny   2025-12-15 16:00:00\n"
         "4213377                 GG      1          Łucja Żmijewska 4       2025-12-15 06:58:00 2025-12-19 12:00:00 Wrócę później 2025-12-19 13:13:20 Jadę do klienta w ŁODZI\n"
         "ania@jabber.example.org XMPP    3          Ania Kowalczyk  2       2025-12-15 06:58:01 2025-12-19 13:00:00 Niewidoczny   2025-12-19 13:00:00 =SUMA(A1); \"cytat\", przecinek  druga linia\n"
         "intruz                  X       9                          3       2025-12-19 13:13:20                     Dostępny      2025-12-19 13:13:20 Łódź \xEF\xBF\xBD\n"
         "intruz                  X       2147483647                 1                                               Nieznany      never               przed rokiem 1970\n"},
        {"history by name, newest first",
         {"history", "Łucja Żmijewska"},
         "date                 status         description\n"
         "2025-12-19 12:00:00  Wrócę później  Jadę do klienta w ŁODZI\n"
         "2025-12-15 08:15:00  Zaraz wracam   Zaraz wracam\n"
         "2025-12-15 08:15:00  Zaraz wracam   Zaraz wracam\n"
         "2025-12-15 06:58:00  Dostępny       Dzień dobry! Żółw śpi na biurku\n"},
        {"history by name, case and diacritics ignored",
         {"history", "lucja zmijewska", "--status", "1,Zaraz wracam"},
         "date                 status         description\n"
         "2025-12-15 08:15:00  Zaraz wracam   Zaraz wracam\n"
         "2025-12-15 08:15:00  Zaraz wracam   Zaraz wracam\n"
         "2025-12-15 06:58:00  Dostępny       Dzień dobry! Żółw śpi na biurku\n"},
        {"history by id, hostile rows",
         {"history", "intruz"},
         "date                 status         description\n"
         "                     Dostępny       Łódź \xEF\xBF\xBD\n"
         "                     Niedostępny    rok 5000\n"
         "2025-12-19 13:13:20  Porozmawiajmy  AB\xEF\xBF\xBD" "C\n"
         "                     Nieznany       przed rokiem 1970\n"},
        {"history in a period",
         {"history", "4213377", "--since", "2025-12-15 08:00", "--until", "2025-12-18"},
         "date                 status         description\n"
         "2025-12-15 08:15:00  Zaraz wracam   Zaraz wracam\n"
         "2025-12-15 08:15:00  Zaraz wracam   Zaraz wracam\n"},
        {"history, nothing left by the filters",
         {"history", "4213377", "--net", "XMPP"},
         "date                 status         description\n"},
        {"search",
         {"search", "LODZ"},
         "date                 contact                 network status         description\n"
         "                     intruz                  X       Dostępny       Łódź \xEF\xBF\xBD\n"
         "2025-12-19 12:00:00  Łucja Żmijewska         GG      Wrócę później  Jadę do klienta w ŁODZI\n"},
        {"search with filters",
         {"search", "zolw", "--since", "2025-12-15T07:58:00+01:00", "--net", "gg"},
         "date                 contact                 network status         description\n"
         "2025-12-15 06:58:00  Łucja Żmijewska         GG      Dostępny       Dzień dobry! Żółw śpi na biurku\n"},
        {"export of filtered rows",
         {"export", "--contact", "Kuba z pracy", "--status", "niedostepny"},
         "contact_id,network,sid,status_code,status,description,time_utc,time_local\r\n"
         "10203040,GG,1,7,Niedostępny,,2025-12-15T16:00:00Z,2025-12-15T16:00:00+00:00\r\n"},
        {"export as NDJSON, text filter",
         {"export", "--format", "ndjson", "--grep", "GESLA"},
         "{\"contact_id\":\"ania@jabber.example.org\",\"network\":\"XMPP\",\"sid\":3,"
         "\"status_code\":1,\"status\":\"Dostępny\",\"description\":\"Zażółć gęślą jaźń\","
         "\"time_utc\":\"2025-12-15T06:58:01Z\",\"time_local\":\"2025-12-15T06:58:01+00:00\"}\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrailRun result = run(c.arguments);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(TrailCommands, ExportEveryRowThatParsersReadBack)
{
    const TrailRun csv = run({"export"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    Rows header = {{"contact_id", "network", "sid", "status_code", "status", "description",
                    "time_utc", "time_local"}};
    Rows expected = header;
    expected.insert(expected.end(), exportedRows.begin(), exportedRows.end());
    EXPECT_EQ(parseCsv(csv.out, ','), expected);

    // For Excel: a byte order mark, semicolons, and the formula made text.
    const std::wstring file = profile.folder + L"eksport dla Excela.csv";
    const TrailRun excel = run({"export", "--excel", "-o", utf8(file)});
    ASSERT_EQ(excel.exitCode, 0) << excel.err;
    EXPECT_EQ(excel.out, "");
    const std::string bytes = readFile(file);
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    Rows forExcel = expected;
    forExcel[10][5] = "'" + forExcel[10][5];
    EXPECT_EQ(parseCsv(bytes.substr(3), ';'), forExcel);

    for (const char* format : {"json", "ndjson"}) {
        SCOPED_TRACE(format);
        const TrailRun json = run({"export", "--format", format});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        Rows rows;
        if (std::string(format) == "json") {
            for (const auto& object : nlohmann::json::parse(json.out))
                rows.push_back(jsonRow(object));
        } else {
            size_t start = 0;
            for (size_t end; (end = json.out.find('\n', start)) != std::string::npos; start = end + 1)
                rows.push_back(jsonRow(nlohmann::json::parse(json.out.substr(start, end - start))));
            EXPECT_EQ(start, json.out.size());
        }
        EXPECT_EQ(rows, exportedRows);
    }

    // An export with nothing to write is still valid JSON.
    const TrailRun none = run({"export", "--format", "json", "--grep", "nic takiego"});
    EXPECT_EQ(none.out, "[]\n");
}

// What contacts, stats and the report say of each contact: its changes
// and when it was last seen online, by contact id.
struct ContactFacts {
    std::string changes;
    std::string lastSeen;
    bool operator==(const ContactFacts& other) const
    {
        return changes == other.changes && lastSeen == other.lastSeen;
    }
};
using FactsById = std::map<std::string, ContactFacts>;

void PrintTo(const ContactFacts& facts, std::ostream* out)
{
    *out << facts.changes << " changes, last seen " << facts.lastSeen;
}

// The table's columns line up by characters, not bytes.
std::string column(const std::wstring& row, const std::wstring& header, const wchar_t* name,
                   size_t width)
{
    const size_t at = header.find(name);
    std::string value = at < row.size() ? utf8(row.substr(at, width)) : "";
    value.erase(value.find_last_not_of(' ') + 1);
    return value;
}

FactsById contactsFacts(const std::string& out)
{
    std::istringstream table(out);
    std::string line;
    std::getline(table, line);
    const std::wstring header = host_support::wide(line);
    FactsById facts;
    while (std::getline(table, line)) {
        const std::wstring row = host_support::wide(line);
        facts[line.substr(0, line.find(' '))] = {column(row, header, L"changes", 7),
                                                 column(row, header, L"last seen online", 19)};
    }
    return facts;
}

FactsById statsFacts(const std::string& out)
{
    FactsById facts;
    std::istringstream text(out);
    std::string line, id;
    while (std::getline(text, line)) {
        if (!line.empty() && line[0] != ' ' && line.find(" (") != std::string::npos)
            id = line.substr(line.find(" (") + 2, line.find(',') - line.find(" (") - 2);
        else if (line.rfind("  changes ", 0) == 0)
            facts[id].changes = line.substr(24, line.find(',') - 24);
        else if (line.rfind("  last seen online ", 0) == 0)
            facts[id].lastSeen = line.substr(24);
    }
    return facts;
}

// The text after `before`, from `at` on, up to one of `ends`; `at` moves
// past `before`.
std::string textAfter(const std::string& html, size_t& at, const std::string& before,
                      const char* ends = "<")
{
    at = html.find(before, at);
    if (at == std::string::npos)
        return "(missing)";
    at += before.size();
    return html.substr(at, html.find_first_of(ends, at) - at);
}

// A moment as the English tables write it, "2025-12-15 09:30:00", also
// where the text has it as the page does, "09:30:00 15.12.2025".
std::string inEnglishForm(const std::string& date)
{
    static const std::regex pageDate("(\\d\\d:\\d\\d:\\d\\d) (\\d\\d)\\.(\\d\\d)\\.(\\d{4})");
    return std::regex_replace(date, pageDate, "$4-$3-$2 $1");
}

// The report's overview and its sections, each by itself, its moments in
// the English form.
std::pair<FactsById, FactsById> reportFacts(const std::string& html)
{
    std::pair<FactsById, FactsById> facts;
    std::istringstream lines(html);
    const std::regex row("<tr><td>(?:<a href=#c\\d+>)?([^<]*)(?:</a>)?<td>[^<]*<td>(\\d+)<td>.*<td>([^<]*)");
    std::smatch found;
    for (std::string line; std::getline(lines, line);)
        if (std::regex_match(line, found, row))
            facts.first[found[1]] = {found[2], inEnglishForm(found[3])};
    for (size_t at = html.find("data-contact=\""); at != std::string::npos;
         at = html.find("data-contact=\"", at)) {
        const std::string id = textAfter(html, at, "data-contact=\"", "\"");
        ContactFacts& each = facts.second[id];
        each.changes = textAfter(html, at, "<dt>Changes in the period<dd>", " ");
        each.lastSeen = inEnglishForm(textAfter(html, at, "<dt>Last seen online<dd>"));
        if (at == std::string::npos)
            break;
    }
    return facts;
}

// "Last seen online" is one moment in contacts, stats and the report,
// over the whole archive: the end of the contact's last known time in an
// online status (1 to 5), or its last change to one if that is later, also a
// change that no known time follows (the archive's last, one in a login
// burst, one far from the rest); "never" where there is none. Every change
// of the archive is the period's. 1765785600 is 15.12.2025 08:00 UTC.
TEST(TrailLastSeenOnline, IsTheSameMomentInContactsStatsAndTheReport)
{
    const struct {
        const char* name;
        const char* rows;   // contact id, status, seconds after 15.12.2025 08:00
        FactsById facts;
    } cases[] = {
        {"offline in the same session", "('a',1,0),('a',6,5400),('b',7,7200)",
         {{"a", {"2", "2025-12-15 09:30:00"}}, {"b", {"1", "never"}}}},
        {"messenger closed while available, offline in the next session",
         "('a',1,0),('b',7,3600),('a',7,75600),('b',1,75610)",
         {{"a", {"2", "2025-12-15 09:00:00"}}, {"b", {"2", "2025-12-16 05:00:10"}}}},
        {"still available at the archive's end", "('a',1,0),('b',3,7200)",
         {{"a", {"1", "2025-12-15 10:00:00"}}, {"b", {"1", "2025-12-15 10:00:00"}}}},
        {"offline at a login after a short silence",
         "('a',2,0),('b',1,3600),('a',7,14400),('b',7,14401),('c',1,14402),('d',1,14403),"
         "('e',1,14404)",
         {{"a", {"2", "2025-12-15 09:00:00"}},
          {"b", {"2", "2025-12-15 09:00:00"}},
          {"c", {"1", "2025-12-15 12:00:02"}},
          {"d", {"1", "2025-12-15 12:00:03"}},
          {"e", {"1", "2025-12-15 12:00:04"}}}},
        {"available from its change right before a silence", "('b',7,-3600),('a',1,0),('b',1,72000)",
         {{"a", {"1", "2025-12-15 08:00:00"}}, {"b", {"2", "2025-12-16 04:00:00"}}}},
        {"never available", "('a',7,0),('b',1,3600)",
         {{"a", {"1", "never"}}, {"b", {"1", "2025-12-15 09:00:00"}}}},
        {"a lone change months after the rest", "('a',1,0),('b',3,3600),('a',7,7200),('m',1,14529600)",
         {{"a", {"2", "2025-12-15 10:00:00"}},
          {"b", {"1", "2025-12-15 10:00:00"}},
          {"m", {"1", "2026-06-01 12:00:00"}}}},
        {"nothing but a login burst", "('a',1,0),('b',1,2),('c',3,4),('d',1,6),('e',7,8)",
         {{"a", {"1", "2025-12-15 08:00:00"}},
          {"b", {"1", "2025-12-15 08:00:02"}},
          {"c", {"1", "2025-12-15 08:00:04"}},
          {"d", {"1", "2025-12-15 08:00:06"}},
          {"e", {"1", "never"}}}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = makeTempFolder(L"last-seen-" + std::to_wstring(index++));
        const std::string archive = utf8(folder) + "database.sq3";
        trail_testing::execSql(
            host_support::wide(archive),
            std::string(host_support::archiveTableSql) +
                ";CREATE TEMP TABLE changes (id, status, after);INSERT INTO changes VALUES " +
                c.rows +
                ";INSERT INTO wtw_desc SELECT id, 'GG', 1, status, '', 1765785600 + after "
                "FROM changes ORDER BY rowid;");

        const TrailRun contacts = runTrail({"--archive", archive, "contacts"});
        ASSERT_EQ(contacts.exitCode, 0) << contacts.err;
        EXPECT_EQ(contactsFacts(contacts.out), c.facts) << contacts.out;

        const TrailRun stats = runTrail({"--archive", archive, "stats"});
        ASSERT_EQ(stats.exitCode, 0) << stats.err;
        EXPECT_EQ(statsFacts(stats.out), c.facts) << stats.out;

        const std::string file = utf8(folder) + "report.html";
        const TrailRun report = runTrail({"--archive", archive, "report", "-o", file});
        ASSERT_EQ(report.exitCode, 0) << report.err;
        const auto [overview, sections] = reportFacts(readFile(host_support::wide(file)));
        EXPECT_EQ(overview, c.facts);
        EXPECT_EQ(sections, c.facts);
    }
}

// An archive of its own: the table made, then rows inserted with sql, on a
// database of the given encoding. Returns its path, UTF-8.
std::string makeArchive(const std::wstring& name, const std::string& rows,
                        const char* encoding = "UTF-16le", const char* table = nullptr)
{
    const std::wstring path = makeTempFolder(name) + L"database.sq3";
    trail_testing::execSql(path, std::string("PRAGMA encoding='") + encoding + "';" +
                                     (table ? table : host_support::archiveTableSql) + ";" + rows);
    return utf8(path);
}

// A clock set back: contact A's change at 10:00 recorded before those at
// 08:00 and, of B, 09:00. Every command reads the changes by date.
TEST(TrailDateOrder, EveryCommandReadsTheChangesByDate)
{
    const std::string archive = makeArchive(
        L"clock-set-back",
        "INSERT INTO wtw_desc VALUES ('A','GG',1,3,'dziesiąta',1765792800),"
        "('A','GG',1,1,'ósma',1765785600),('B','GG',1,1,'dziewiąta',1765789200),"
        "('A','GG',1,7,'jedenasta',1765796400)");
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        const char* out;
    } cases[] = {
        {"contacts",
         {"contacts"},
         "contact network sid name changes first change        last change         last status last seen online    last description\n"
         "A       GG      1        3       2025-12-15 08:00:00 2025-12-15 11:00:00 Niedostępny 2025-12-15 11:00:00 jedenasta\n"
         "B       GG      1        1       2025-12-15 09:00:00 2025-12-15 09:00:00 Dostępny    2025-12-15 11:00:00 dziewiąta\n"},
        {"history",
         {"history", "A"},
         "date                 status         description\n"
         "2025-12-15 11:00:00  Niedostępny    jedenasta\n"
         "2025-12-15 10:00:00  Jestem zajęty  dziesiąta\n"
         "2025-12-15 08:00:00  Dostępny       ósma\n"},
        {"search",
         {"search", "a"},
         "date                 contact                 network status         description\n"
         "2025-12-15 11:00:00  A                       GG      Niedostępny    jedenasta\n"
         "2025-12-15 10:00:00  A                       GG      Jestem zajęty  dziesiąta\n"
         "2025-12-15 09:00:00  B                       GG      Dostępny       dziewiąta\n"
         "2025-12-15 08:00:00  A                       GG      Dostępny       ósma\n"},
        {"export",
         {"export", "--format", "ndjson"},
         "{\"contact_id\":\"A\",\"network\":\"GG\",\"sid\":1,\"status_code\":1,\"status\":\"Dostępny\","
         "\"description\":\"ósma\",\"time_utc\":\"2025-12-15T08:00:00Z\",\"time_local\":\"2025-12-15T08:00:00+00:00\"}\n"
         "{\"contact_id\":\"B\",\"network\":\"GG\",\"sid\":1,\"status_code\":1,\"status\":\"Dostępny\","
         "\"description\":\"dziewiąta\",\"time_utc\":\"2025-12-15T09:00:00Z\",\"time_local\":\"2025-12-15T09:00:00+00:00\"}\n"
         "{\"contact_id\":\"A\",\"network\":\"GG\",\"sid\":1,\"status_code\":3,\"status\":\"Jestem zajęty\","
         "\"description\":\"dziesiąta\",\"time_utc\":\"2025-12-15T10:00:00Z\",\"time_local\":\"2025-12-15T10:00:00+00:00\"}\n"
         "{\"contact_id\":\"A\",\"network\":\"GG\",\"sid\":1,\"status_code\":7,\"status\":\"Niedostępny\","
         "\"description\":\"jedenasta\",\"time_utc\":\"2025-12-15T11:00:00Z\",\"time_local\":\"2025-12-15T11:00:00+00:00\"}\n"},
        {"stats",
         {"stats", "A"},
         "period: the whole archive, 2025-12-15 08:00:00 - 2025-12-15 11:00:00 (3 h 00 min)\n"
         "\n"
         "A (A, GG, sid 1)\n"
         "  Dostępny              2 h 00 min        66.7 %\n"
         "  Jestem zajęty         1 h 00 min        33.3 %\n"
         "  unknown time          0 min             not counted\n"
         "  changes               3, 24.00 a day\n"
         "  online                100.0 % of the known time\n"
         "  last seen online      2025-12-15 11:00:00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = {"--archive", archive};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const TrailRun result = runTrail(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.out);
    }

    // The report's history of A, newest first.
    const std::string report = archive + ".html";
    const TrailRun result = runTrail({"--archive", archive, "report", "-o", report});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string html = readFile(host_support::wide(report));
    const size_t history = html.find("<table class=h>");
    ASSERT_NE(history, std::string::npos);
    const std::string rows = html.substr(history, html.find("</table>", history) - history);
    const size_t at11 = rows.find("jedenasta"), at10 = rows.find("dziesiąta"), at8 = rows.find("ósma");
    EXPECT_TRUE(at11 < at10 && at10 < at8 && at8 != std::string::npos) << rows;
}

// status_code as stored, in every export format and either encoding: the
// integer whole (the status by its low four bits), anything else as its
// text. A run of --collapse is one code, not codes alike in their last
// digits.
TEST(TrailStatusCodes, AreExportedAsStored)
{
    const struct {
        const char* stored;   // SQL
        const char* code;     // as CSV has it
        bool integer;         // a JSON number, else a string
        const char* status;
    } cases[] = {
        {"65537", "65537", true, "Dostępny"},
        {"65537", "65537", true, "Dostępny"},
        {"5537", "5537", true, "Dostępny"},
        {"12345", "12345", true, "Nieznany"},
        {"2147483647", "2147483647", true, "Nieznany"},
        {"9223372036854775807", "9223372036854775807", true, "Nieznany"},
        {"-9223372036854775808", "-9223372036854775808", true, "Nieznany"},
        {"'away'", "away", false, "Nieznany"},
        {"1.5", "1.5", false, "Dostępny"},
        {"NULL", "0", true, "Nieznany"},
        {"7", "7", true, "Niedostępny"},
    };
    std::string rows = "INSERT INTO wtw_desc VALUES ";
    for (size_t i = 0; i < std::size(cases); ++i)
        rows += std::string(i ? "," : "") + "('a','GG',1," + cases[i].stored + ",'x'," +
                std::to_string(1765785600 + 60 * i) + ")";
    int index = 0;
    for (const char* encoding : {"UTF-8", "UTF-16le"}) {
        const std::string archive =
            makeArchive(L"status-codes-" + std::to_wstring(index++), rows, encoding);
        const TrailRun csv = runTrail({"--archive", archive, "export"});
        ASSERT_EQ(csv.exitCode, 0) << csv.err;
        const Rows exported = parseCsv(csv.out, ',');
        ASSERT_EQ(exported.size(), std::size(cases) + 1);
        const TrailRun json = runTrail({"--archive", archive, "export", "--format", "json"});
        ASSERT_EQ(json.exitCode, 0) << json.err;
        const nlohmann::json objects = nlohmann::json::parse(json.out);
        ASSERT_EQ(objects.size(), std::size(cases));
        for (size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(std::string(encoding) + ", " + cases[i].stored);
            EXPECT_EQ(exported[i + 1][3], cases[i].code);
            EXPECT_EQ(exported[i + 1][4], cases[i].status);
            const nlohmann::json& code = objects[i].at("status_code");
            EXPECT_EQ(code.is_number_integer(), cases[i].integer);
            EXPECT_EQ(cell(code), cases[i].code);
        }

        // The two reports of 65537 are one run, 5537 another.
        const TrailRun collapsed = runTrail({"--archive", archive, "export", "--collapse"});
        ASSERT_EQ(collapsed.exitCode, 0) << collapsed.err;
        const Rows runs = parseCsv(collapsed.out, ',');
        ASSERT_EQ(runs.size(), std::size(cases));
        EXPECT_EQ(runs[1][3], "65537");
        EXPECT_EQ(runs[1][8], "2");
        EXPECT_EQ(runs[2][3], "5537");
        EXPECT_EQ(runs[2][8], "1");
    }
}

// The plug-in's columns in any order, and others beside them: read by
// name, the same rows as from the messenger's table.
TEST(TrailArchiveTable, IsReadByTheNamesOfItsColumns)
{
    const std::string rows = "INSERT INTO wtw_desc(contact_id,contact_net,contact_net_sid,"
                             "status_code,desc_text,change_date) VALUES "
                             "('4213377','GG',1,1,'Dzień dobry',1765781880),"
                             "('ania','XMPP',3,7,'Do jutra',1765785600)";
    const std::string plain = makeArchive(L"columns-plain", rows);
    const std::string shuffled = makeArchive(
        L"columns-shuffled", rows, "UTF-16le",
        "CREATE TABLE wtw_desc (Change_Date INTEGER, notatka TEXT, desc_text TEXT, "
        "STATUS_CODE INTEGER, contact_net TEXT, contact_net_sid INTEGER, contact_id TEXT)");
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"export"}, {"contacts"}, {"history", "ania"}, {"stats"}}) {
        SCOPED_TRACE(arguments.front());
        std::vector<std::string> fromPlain = {"--archive", plain};
        std::vector<std::string> fromShuffled = {"--archive", shuffled};
        fromPlain.insert(fromPlain.end(), arguments.begin(), arguments.end());
        fromShuffled.insert(fromShuffled.end(), arguments.begin(), arguments.end());
        const TrailRun expected = runTrail(fromPlain);
        const TrailRun result = runTrail(fromShuffled);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, expected.out);
        EXPECT_NE(result.out, "");
    }
}

// A progress bar for an archive of 100,000 rows or more, however its
// rowids run.
TEST(TrailProgress, IsDrawnFor100000RowsOrMore)
{
    const struct {
        const char* name;
        int made;            // rows appended
        const char* thinned;   // which of them are deleted again
        bool drawn;
    } cases[] = {
        {"99,999 rows", 99999, "", false},
        {"100,000 rows", 100000, "", true},
        {"99,999 rows over 149,998 rowids", 149998, "DELETE FROM wtw_desc WHERE rowid % 3 = 0", false},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path =
            makeTempFolder(L"progress-" + std::to_wstring(index++)) + L"database.sq3";
        trail_testing::execSql(path, host_support::archiveTableSql);
        std::string problem;
        ASSERT_TRUE(host_support::appendArchiveRows(
            path, c.made,
            [](int row) {
                return host_support::tableRow("a", "GG", 1, 1, "", 1765781880 + row);
            },
            problem))
            << problem;
        if (*c.thinned)
            trail_testing::execSql(path, c.thinned);
        const TrailRun result =
            runTrail({"--archive", utf8(path), "export", "--grep", "nic takiego"}, true);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.err.find("] 100 %") != std::string::npos, c.drawn) << result.err;
    }
}

// With neither --profile nor --archive: the current folder as a profile,
// then a database.sq3 in it.
TEST_F(TrailCommands, FindTheArchiveInTheCurrentFolder)
{
    wchar_t saved[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, saved);
    ASSERT_TRUE(SetCurrentDirectoryW(profile.folder.c_str()));
    const TrailRun asProfile = runTrail({"history", "Kuba z pracy"});
    ASSERT_TRUE(SetCurrentDirectoryW(host_support::archiveFolder(profile.folder).c_str()));
    const TrailRun asFile = runTrail({"history", "10203040"});
    SetCurrentDirectoryW(saved);

    const char* expected = "date                 status         description\n"
                           "2025-12-15 16:00:00  Niedostępny    \n"
                           "2025-12-15 06:58:00  Jestem zajęty  W biurze, spotkania do 11:00\n";
    EXPECT_EQ(asProfile.exitCode, 0) << asProfile.err;
    EXPECT_EQ(asProfile.out, expected);
    EXPECT_EQ(asFile.exitCode, 0) << asFile.err;
    EXPECT_EQ(asFile.out, expected);
}

// Every command leaves the archive as it was: not a byte changed, no
// journal made, and a read-only file is read as well.
TEST_F(TrailCommands, LeaveTheArchiveAsItIs)
{
    const std::string before = readFile(profile.database);
    ASSERT_TRUE(SetFileAttributesW(profile.database.c_str(), FILE_ATTRIBUTE_READONLY));
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"contacts"}, {"history", "4213377"}, {"search", "a"}, {"export"}}) {
        SCOPED_TRACE(arguments.front());
        const TrailRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 0) << result.err;
    }
    SetFileAttributesW(profile.database.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(readFile(profile.database), before);
    for (const wchar_t* suffix : {L"-journal", L"-wal", L"-shm"})
        EXPECT_EQ(GetFileAttributesW((profile.database + suffix).c_str()), INVALID_FILE_ATTRIBUTES);
}

// Bad input: its exit code, one line on the error stream, nothing on the
// output.
TEST_F(TrailCommands, RefuseBadInputWithOneLineAndItsExitCode)
{
    const std::wstring other = makeTempFolder(L"bad-input");
    const std::string otherFolder = utf8(other);
    const std::string archive = utf8(profile.database);
    writeFile(other + L"notes.sq3", "Zwykły tekst, nie baza danych.\r\n");
    trail_testing::execSql(other + L"empty.sq3", "CREATE TABLE other (x)");
    trail_testing::execSql(other + L"columns.sq3",
                           "CREATE TABLE wtw_desc (contact_id TEXT, contact_net TEXT, "
                           "status_code INTEGER, desc_text TEXT, change_date INTEGER)");
    trail_testing::execSql(other + L"view.sq3",
                           std::string(host_support::archiveTableSql) +
                               ";ALTER TABLE wtw_desc RENAME TO statusy;"
                               "CREATE VIEW wtw_desc AS SELECT * FROM statusy");
    trail_testing::execSql(other + L"without-rowid.sq3",
                           "CREATE TABLE wtw_desc (contact_id TEXT, contact_net TEXT, "
                           "contact_net_sid INTEGER, status_code INTEGER, desc_text TEXT, "
                           "change_date INTEGER, PRIMARY KEY (contact_id, change_date)) "
                           "WITHOUT ROWID");
    trail_testing::execSql(other + L"rowid-column.sq3",
                           "CREATE TABLE wtw_desc (rowid TEXT, contact_id TEXT, contact_net TEXT, "
                           "contact_net_sid INTEGER, status_code INTEGER, desc_text TEXT, "
                           "change_date INTEGER)");
    writeFile(other + L"contacts.txt", "4213377 GG 1 Łucja\nbad-line\n");

    const std::string dateForms = " (2025-12-15, 2025-12-15 08:30 or 2025-12-15T08:30:00+01:00)";
    const std::string elsewhere = " (or its journal); write the output elsewhere";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;   // the line, without its line end
    } cases[] = {
        {"unknown option", {"contacts", "--profil", folder}, 1,
         "trail: \"--profil\" is no option of trail or of trail contacts (trail --help and trail "
         "contacts --help list them)"},
        {"both profile and archive", {"contacts", "--profile", folder, "--archive", archive}, 1,
         "trail: --profile and --archive do not go together: give one of them"},
        {"history without a contact", {"history", "--profile", folder}, 1,
         "trail: history needs CONTACT (a contact id, or a name from the contacts file)"},
        {"bad format", {"export", "--format", "xml", "--profile", folder}, 1,
         "trail: --format: \"xml\" is not one of csv, json, ndjson"},
        {"bad status", {"history", "4213377", "--status", "online", "--profile", folder}, 1,
         "trail: --status: \"online\" is no status (a code 1 to 7 or a name)"},
        {"no archive file", {"contacts", "--archive", otherFolder + "brak.sq3"}, 2,
         "trail: no archive " + otherFolder + "brak.sq3"},
        {"no profile folder", {"contacts", "--profile", otherFolder + "brak"}, 2,
         "trail: no profile folder " + otherFolder + "brak\\"},
        {"a profile without an archive", {"contacts", "--profile", otherFolder}, 2,
         "trail: no archive in the profile: " + otherFolder + ".archive\\database.sq3"},
        {"no contacts file", {"contacts", "--profile", folder, "--contacts", otherFolder + "brak.txt"},
         2, "trail: no contacts file " + otherFolder + "brak.txt"},
        {"not a database", {"contacts", "--archive", otherFolder + "notes.sq3"}, 3,
         "trail: " + otherFolder + "notes.sq3: not an SQLite database"},
        {"no table", {"contacts", "--archive", otherFolder + "empty.sq3"}, 4,
         "trail: " + otherFolder + "empty.sq3: no table wtw_desc (is this the messenger's archive?)"},
        {"a missing column", {"export", "--archive", otherFolder + "columns.sq3"}, 5,
         "trail: " + otherFolder +
             "columns.sq3: the table wtw_desc lacks the column contact_net_sid of the plug-in's "
             "six (contact_id, contact_net, contact_net_sid, status_code, desc_text, "
             "change_date); it has contact_id, contact_net, status_code, desc_text, change_date"},
        {"a view", {"contacts", "--archive", otherFolder + "view.sq3"}, 4,
         "trail: " + otherFolder +
             "view.sq3: wtw_desc is a view, not the table the plug-in writes; trail reads only "
             "that table"},
        {"a table without rowids", {"export", "--archive", otherFolder + "without-rowid.sq3"}, 4,
         "trail: " + otherFolder +
             "without-rowid.sq3: wtw_desc is a table WITHOUT ROWID, not as the messenger makes "
             "it; trail reads the table by its rowids"},
        {"a column named rowid", {"history", "a", "--archive", otherFolder + "rowid-column.sq3"}, 5,
         "trail: " + otherFolder +
             "rowid-column.sq3: the table wtw_desc has a column of its own named rowid, which "
             "hides the rowids that trail reads it by"},
        {"unknown contact", {"history", "Nikt", "--profile", folder}, 7,
         "trail: no changes of the contact \"Nikt\" in " + archive},
        {"a name of two contacts", {"history", "Ania Kowalczyk", "--profile", folder}, 7,
         "trail: \"Ania Kowalczyk\" is the name of several contacts (ania@jabber.example.org, "
         "anna.k): give the id"},
        {"unknown contact to export", {"export", "--contact", "ktoś", "--profile", folder}, 7,
         "trail: no changes of the contact \"ktoś\" in " + archive},
        {"malformed date", {"history", "4213377", "--since", "15.12.2025", "--profile", folder}, 8,
         "trail: --since: \"15.12.2025\" is not a date" + dateForms},
        {"impossible date", {"search", "a", "--until", "2025-02-29", "--profile", folder}, 8,
         "trail: --until: \"2025-02-29\" is not a date" + dateForms},
        {"malformed contacts file",
         {"contacts", "--profile", folder, "--contacts", otherFolder + "contacts.txt"}, 9,
         "trail: " + otherFolder + "contacts.txt:2: expected: contact id, network, sid, display name"},
        {"output onto the archive", {"export", "-o", archive, "--profile", folder}, 10,
         "trail: " + archive + ": is the archive itself" + elsewhere},
        {"output onto the archive, spelt otherwise",
         {"export", "--format", "json", "-o", upperCase(archive), "--archive", archive}, 10,
         "trail: " + upperCase(archive) + ": is the archive itself" + elsewhere},
        {"output onto the journal", {"report", "-o", archive + "-journal", "--profile", folder}, 10,
         "trail: " + archive + "-journal: is the archive itself" + elsewhere},
        {"output onto a folder",
         {"export", "-o", otherFolder.substr(0, otherFolder.size() - 1), "--profile", folder}, 10,
         "trail: " + otherFolder.substr(0, otherFolder.size() - 1) + ": is a folder; give a file name"},
        {"output into no folder",
         {"export", "-o", otherFolder + "brak\\eksport.csv", "--profile", folder}, 10,
         "trail: " + otherFolder + "brak\\eksport.csv: cannot be written"},
    };
    const std::string before = readFile(profile.database);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrailRun result = runTrail(c.arguments);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(result.err, c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(readFile(profile.database), before) << "bad input changed the archive";
}

// A command line that is wrong in a way a person slips into: the line
// names what was typed and what trail takes instead, exit code 1, before
// the archive is even looked for.
TEST(TrailCommandLine, NamesWhatWasTypedAndWhatItTakes)
{
    const std::string archive = "Z:\\nie\\ma\\takiego\\archiwum.sq3";
    const std::string all = "contacts, history, search, export, stats, report";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {"two letters swapped", {"--archive", archive, "contatcs"},
         "\"contatcs\" is no subcommand; did you mean \"contacts\"? The subcommands are " + all},
        {"capital and Polish spelling", {"Raport", "-o", "r.html", "--archive", archive},
         "\"Raport\" is no subcommand; did you mean \"report\"? The subcommands are " + all},
        {"two slips", {"eksport", "--archive", archive},
         "\"eksport\" is no subcommand; did you mean \"export\"? The subcommands are " + all},
        {"one letter short", {"stat", "--archive", archive},
         "\"stat\" is no subcommand; did you mean \"stats\"? The subcommands are " + all},
        {"nothing close", {"chart", "--archive", archive},
         "\"chart\" is no subcommand; the subcommands are " + all},
        {"another language", {"kontakty", "--archive", archive},
         "\"kontakty\" is no subcommand; the subcommands are " + all},
        {"an unknown option before it", {"--profil", "P"},
         "\"--profil\" is no option of trail's (trail --help lists them)"},
        {"no subcommand", {"--archive", archive},
         "a subcommand is needed: " + all + " (trail --help says what each does)"},
        {"hours not a number", {"stats", "--gap-hours", "abc", "--archive", archive},
         "--gap-hours: \"abc\" is not a number of hours (0.1 to 8760)"},
        {"hours not a number at all", {"report", "-o", "r.html", "--gap-hours", "nan", "--archive", archive},
         "--gap-hours: \"nan\" is not a number of hours (0.1 to 8760)"},
        {"hours with a unit", {"contacts", "--gap-hours", "12h", "--archive", archive},
         "--gap-hours: \"12h\" is not a number of hours (0.1 to 8760)"},
        {"hours out of range", {"history", "x", "--collapse", "--gap-hours", "0,05", "--archive", archive},
         "--gap-hours: \"0,05\" is not a number of hours (0.1 to 8760)"},
        {"contacts not whole", {"stats", "--burst-contacts", "2.5", "--archive", archive},
         "--burst-contacts: \"2.5\" is not a whole number of contacts (2 to 1000000)"},
        {"contacts too few", {"export", "--collapse", "--burst-contacts", "1", "--archive", archive},
         "--burst-contacts: \"1\" is not a whole number of contacts (2 to 1000000)"},
        {"contacts beyond 64 bits", {"stats", "--burst-contacts", "99999999999999999999999", "--archive", archive},
         "--burst-contacts: \"99999999999999999999999\" is not a whole number of contacts (2 to 1000000)"},
        {"seconds out of range", {"stats", "--burst-seconds", "0", "--archive", archive},
         "--burst-seconds: \"0\" is not a number of seconds (1 to 86400)"},
        {"seconds empty", {"stats", "--burst-seconds", "", "--archive", archive},
         "--burst-seconds: \"\" is not a number of seconds (1 to 86400)"},
        {"excel with json", {"export", "--excel", "--format", "json", "--archive", archive},
         "--excel writes CSV for Excel and does not go with --format json"},
        {"excel with ndjson", {"export", "--format", "ndjson", "--excel", "--archive", archive},
         "--excel writes CSV for Excel and does not go with --format ndjson"},
        {"empty search", {"search", "", "--archive", archive},
         "search: the text to find is empty (it would find every change)"},
        {"empty grep", {"history", "x", "--grep", "", "--archive", archive},
         "--grep: the text to find is empty (it would find every change)"},
        {"a search of a lone accent", {"search", "\xCC\x81", "--archive", archive},
         "search: \"\xCC\x81\" is nothing to find once case and diacritics are set aside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TrailRun result = runTrail(c.arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, "trail: " + c.message + "\n");
        EXPECT_EQ(result.out, "");
    }
}

// The duration options take what people type: a decimal comma as well as
// a point, and the same durations either way.
TEST_F(TrailCommands, TakeNumbersWithADecimalCommaOrPoint)
{
    const TrailRun comma = run({"stats", "--gap-hours", "1,5", "--burst-seconds", "2,5"});
    const TrailRun point = run({"stats", "--gap-hours", "1.5", "--burst-seconds", "2.5"});
    const TrailRun other = run({"stats", "--gap-hours", "12"});
    ASSERT_EQ(comma.exitCode, 0) << comma.err;
    ASSERT_EQ(point.exitCode, 0) << point.err;
    EXPECT_EQ(comma.out, point.out);
    EXPECT_NE(comma.out, other.out) << "the gap of an hour and a half changed nothing";
}

// An -o file the user already has: a command that fails keeps it as it
// was, however it fails, and leaves nothing beside it; one that succeeds
// replaces it whole.
TEST_F(TrailCommands, KeepTheUsersFileUnlessTheCommandSucceeds)
{
    const std::wstring other = makeTempFolder(L"kept-output-sources");
    const std::string otherFolder = utf8(other);
    writeFile(other + L"notes.sq3", "Zwykły tekst, nie baza danych.\r\n");
    trail_testing::execSql(other + L"empty.sq3", "CREATE TABLE other (x)");
    trail_testing::execSql(other + L"columns.sq3", "CREATE TABLE wtw_desc (contact_id TEXT)");
    writeFile(other + L"contacts.txt", "bad-line\n");
    const std::string kept = "dane sprzed tygodnia\r\n";

    // The file held open by a program that shares it for reading only, as
    // a spreadsheet holds the CSV it shows, or read-only.
    enum Obstacle { none, heldOpen, readOnly };
    const struct {
        const char* name;
        std::vector<std::string> arguments;   // the -o file follows
        int exitCode;
        Obstacle file;
    } cases[] = {
        {"unknown contact", {"export", "--contact", "Nikt Taki", "--profile", folder}, 7, none},
        {"unknown contact, collapsed", {"export", "--collapse", "--contact", "nikt", "--profile", folder}, 7, none},
        {"malformed date", {"export", "--since", "wczoraj", "--profile", folder}, 8, none},
        {"malformed date in a report", {"report", "--until", "2025-13-01", "--profile", folder}, 8, none},
        {"not a database", {"export", "--archive", otherFolder + "notes.sq3"}, 3, none},
        {"no table", {"report", "--archive", otherFolder + "empty.sq3"}, 4, none},
        {"other columns", {"export", "--format", "ndjson", "--archive", otherFolder + "columns.sq3"}, 5, none},
        {"malformed contacts file",
         {"report", "--profile", folder, "--contacts", otherFolder + "contacts.txt"}, 9, none},
        {"a bad number", {"report", "--gap-hours", "dużo", "--profile", folder}, 1, none},
        {"the file open in a spreadsheet", {"export", "--profile", folder}, 10, heldOpen},
        {"the file read-only", {"report", "--profile", folder}, 10, readOnly},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring outputFolder = makeTempFolder(L"kept-output-" + std::to_wstring(index++));
        const std::wstring output = outputFolder + L"keep.csv";
        writeFile(output, kept);
        if (c.file == readOnly)
            SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_READONLY);
        HANDLE holder = c.file == heldOpen ? CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                   : INVALID_HANDLE_VALUE;
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("-o");
        arguments.push_back(utf8(output));
        const TrailRun result = runTrail(arguments);
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        SetFileAttributesW(output.c_str(), FILE_ATTRIBUTE_NORMAL);

        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(readFile(output), kept);
        EXPECT_EQ(filesIn(outputFolder), std::vector<std::string>{"keep.csv"});
    }

    // A run that succeeds replaces the file whole, a longer one too, with
    // what it would have written to standard output.
    const std::wstring outputFolder = makeTempFolder(L"replaced-output");
    const std::wstring output = outputFolder + L"keep.csv";
    writeFile(output, std::string(200000, 'x'));
    const TrailRun toFile = run({"export", "-o", utf8(output)});
    const TrailRun toScreen = run({"export"});
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    EXPECT_EQ(toFile.err, "");
    EXPECT_EQ(readFile(output), toScreen.out);
    EXPECT_EQ(filesIn(outputFolder), std::vector<std::string>{"keep.csv"});

    // The same file as the output of two runs one after the other.
    const TrailRun report = run({"report", "-o", utf8(output)});
    ASSERT_EQ(report.exitCode, 0) << report.err;
    EXPECT_EQ(readFile(output).rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_EQ(filesIn(outputFolder), std::vector<std::string>{"keep.csv"});
}

// The output is written beside the file and takes its place only at the
// end: until then the file is as it was; a rename that cannot be made, or
// a run given up, leaves it so and removes what was written.
TEST(OutputFile, TakesThePlaceOfTheFileOnlyWhenCommitted)
{
    const std::wstring folder = makeTempFolder(L"output-file");
    const std::wstring path = folder + L"raport.html";
    writeFile(path, "stary raport");
    {
        trail::OutputFile file(path);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.temporaryPath().rfind(path + L".trail-", 0), 0u) << utf8(file.temporaryPath());
        file.stream() << std::string(100000, 'n') << std::flush;
        EXPECT_EQ(readFile(path), "stary raport");
        // Taken by a program that does not share it for deletion just
        // before the rename.
        HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        EXPECT_EQ(file.commit(), trail::OutputFile::Commit::notReplaced);
        CloseHandle(holder);
    }
    EXPECT_EQ(readFile(path), "stary raport");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"raport.html"});

    {
        trail::OutputFile file(path);
        file.stream() << "porzucony";
        file.discard();
    }
    {
        trail::OutputFile dropped(path);   // given up without a word: the destructor
        dropped.stream() << "porzucony";
    }
    EXPECT_EQ(readFile(path), "stary raport");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"raport.html"});

    // Two files in the making beside one path get names of their own.
    trail::OutputFile first(path);
    trail::OutputFile second(path);
    ASSERT_TRUE(first.isOpen() && second.isOpen());
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    first.stream() << "pierwszy";
    second.stream() << "drugi";
    EXPECT_EQ(first.commit(), trail::OutputFile::Commit::done);
    EXPECT_EQ(second.commit(), trail::OutputFile::Commit::done);
    EXPECT_EQ(readFile(path), "drugi");
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"raport.html"});
}

// trail.exe ended from outside while it exports (Ctrl+C, a closed console
// window, the task manager): the file it was writing goes with it, and the
// user's file is as it was.
TEST(OutputFile, GoesWithAProgramEndedOnTheWay)
{
    const std::wstring folder = makeTempFolder(L"ended-export");
    const std::wstring archive = folder + L"database.sq3";
    trail_testing::execSql(archive, host_support::archiveTableSql);
    std::string problem;
    ASSERT_TRUE(host_support::appendArchiveRows(archive, 50000, [](int n) {
        return host_support::tableRow("kontakt-" + std::to_string(n % 300), "GG", 1, n % 7 + 1,
                                      "opis numer " + std::to_string(n), 1700000000 + n);
    }, problem)) << problem;
    const std::wstring outputFolder = folder + L"wyniki\\";
    ASSERT_TRUE(CreateDirectoryW(outputFolder.c_str(), nullptr));
    const std::wstring output = outputFolder + L"eksport.csv";
    writeFile(output, "poprzedni eksport");

    const host_support::UniqueHandle trail =
        host_support::startProgram(host_support::programDirectory() + L"trail.exe",
                                   {L"--archive", archive, L"export", L"-o", output},
                                   host_support::ChildConsole::hidden);
    ASSERT_NE(trail, nullptr);
    // Ended as soon as its file in the making is there.
    bool seen = false;
    while (!seen && WaitForSingleObject(trail.get(), 1) == WAIT_TIMEOUT)
        seen = filesIn(outputFolder).size() > 1;
    TerminateProcess(trail.get(), 3);
    EXPECT_EQ(host_support::waitForExitCode(trail.get()), 3u) << "the export ended before it was stopped";
    EXPECT_TRUE(seen);
    // The system deletes the marked file as it closes the ended program's
    // handles; give it a moment.
    for (int i = 0; i < 500 && filesIn(outputFolder).size() > 1; ++i)
        Sleep(10);
    EXPECT_EQ(filesIn(outputFolder), std::vector<std::string>{"eksport.csv"});
    EXPECT_EQ(readFile(output), "poprzedni eksport");
}

// A writer that keeps its lock past the busy time-out: trail gives up
// after it with its own exit code and leaves the output file as it was.
TEST_F(TrailCommands, GiveUpOnAnArchiveLockedPastTheTimeOut)
{
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open16(profile.database.c_str(), &writer), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const std::wstring output = profile.folder + L"eksport.csv";
    writeFile(output, "poprzedni eksport");
    const DWORD start = GetTickCount();
    const TrailRun result = run({"export", "-o", utf8(output)});
    const DWORD waited = GetTickCount() - start;
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);

    EXPECT_EQ(result.exitCode, 6);
    EXPECT_EQ(result.err, "trail: " + utf8(profile.database) +
                              ": still locked by another program after 1000 ms; try again when "
                              "the messenger is not writing\n");
    EXPECT_GE(waited, 900u);
    EXPECT_EQ(readFile(output), "poprzedni eksport");
}

// ---------------------------------------------------------------------------
// An archive in WAL mode, as the messenger may run its own.

// Two changes in the database file and, where leaveLog, a third only in
// its -wal, with the -wal and -shm left beside it as a messenger that ends
// without its last checkpoint leaves them; otherwise the connection ends
// as usual, all in the file and neither beside it. SQLite's message when
// it cannot be made.
std::string makeWalArchive(const std::wstring& database, bool leaveLog)
{
    sqlite3* db = nullptr;
    char* error = nullptr;
    int rc = sqlite3_open16(database.c_str(), &db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db,
                          ("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" +
                           std::string(host_support::archiveTableSql) +
                           ";INSERT INTO wtw_desc VALUES ('ala','GG',1,1,'w bazie 1',1765781880),"
                           "('ala','GG',1,2,'w bazie 2',1765781890);"
                           "PRAGMA wal_checkpoint(TRUNCATE);"
                           "INSERT INTO wtw_desc VALUES ('ala','GG',1,3,'w dzienniku',1765781900);")
                              .c_str(),
                          nullptr, nullptr, &error);
    const std::string problem = rc == SQLITE_OK ? "" : error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    if (leaveLog)
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    return problem;
}

// For the test of a read-only folder, which a program without the rights
// to write cannot show under Wine: the archives it reads, each in a folder
// of its own below folder, named as the case.
int writeWalArchives(const std::wstring& folder)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* name : {L"both", L"log-only", L"neither"}) {
        const std::wstring place = folder + L"\\" + name + L"\\";
        CreateDirectoryW(place.c_str(), nullptr);
        const std::wstring database = place + L"database.sq3";
        const std::string problem = makeWalArchive(database, std::wstring(name) != L"neither");
        if (std::wstring(name) == L"log-only")
            DeleteFileW((database + L"-shm").c_str());
        if (!problem.empty()) {
            std::fprintf(stderr, "%s: %s\n", utf8(database).c_str(), problem.c_str());
            return 1;
        }
    }
    return 0;
}

// The descriptions an NDJSON export holds, in order.
std::vector<std::string> exportedDescriptions(const std::string& ndjson)
{
    std::vector<std::string> descriptions;
    std::istringstream lines(ndjson);
    for (std::string line; std::getline(lines, line);)
        descriptions.push_back(nlohmann::json::parse(line).at("description").get<std::string>());
    return descriptions;
}

// Every file beside the archive, and the bytes of the archive and its log.
struct ArchiveFiles {
    std::vector<std::string> names;
    std::string database;
    std::string log;
    bool operator==(const ArchiveFiles& other) const
    {
        return names == other.names && database == other.database && log == other.log;
    }
};
ArchiveFiles archiveFiles(const std::wstring& folder, const std::wstring& database)
{
    return {filesIn(folder), readFile(database), readFile(database + L"-wal")};
}

// A WAL archive is read whatever lies beside it, and trail makes and
// removes no file there and leaves the database and its log as they were
// (the -shm is shared memory, which SQLite's readers may write): the log
// is read through the -shm where both are there; where either is missing,
// or the -shm cannot be used, the file is read as it is (changes only in
// the -wal are then missed, and trail says so).
TEST(TrailWalArchive, IsReadWithoutMakingOrRemovingAFileBesideIt)
{
    const std::vector<std::string> all = {"w bazie 1", "w bazie 2", "w dzienniku"};
    const std::vector<std::string> inFile = {"w bazie 1", "w bazie 2"};
    enum Beside { both, logOnly, sharedMemoryOnly, neither, sharedMemoryHeld };
    const struct {
        const char* name;
        Beside beside;
        std::vector<std::string> descriptions;
        const char* note;   // how the line on the error stream begins, or none
    } cases[] = {
        {"-wal and -shm", both, all, nullptr},
        {"only -wal", logOnly, inFile, "-wal may hold changes that are not shown: reading them would need "},
        {"only -shm", sharedMemoryOnly, all, nullptr},
        {"neither", neither, all, nullptr},
        {"a -shm another program holds unshared", sharedMemoryHeld, inFile,
         "-wal may hold changes that are not shown: "},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring folder = makeTempFolder(L"wal-" + std::to_wstring(index++));
        const std::wstring database = folder + L"database.sq3";
        ASSERT_EQ(makeWalArchive(database, c.beside != neither && c.beside != sharedMemoryOnly), "");
        if (c.beside == logOnly) {
            ASSERT_TRUE(DeleteFileW((database + L"-shm").c_str()));
        }
        if (c.beside == sharedMemoryOnly)
            writeFile(database + L"-shm", std::string(32768, '\0'));
        const std::vector<std::string> expectedNames =
            c.beside == logOnly ? std::vector<std::string>{"database.sq3", "database.sq3-wal"}
            : c.beside == sharedMemoryOnly
                ? std::vector<std::string>{"database.sq3", "database.sq3-shm"}
            : c.beside == neither ? std::vector<std::string>{"database.sq3"}
                                  : std::vector<std::string>{"database.sq3", "database.sq3-shm",
                                                             "database.sq3-wal"};
        const ArchiveFiles before = archiveFiles(folder, database);
        ASSERT_EQ(before.names, expectedNames);
        HANDLE holder = c.beside == sharedMemoryHeld
                            ? CreateFileW((database + L"-shm").c_str(), GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                            : INVALID_HANDLE_VALUE;

        const TrailRun result = runTrail({"--archive", utf8(database), "export", "--format", "ndjson"});
        const TrailRun contacts = runTrail({"--archive", utf8(database), "contacts"});
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);

        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(exportedDescriptions(result.out), c.descriptions);
        EXPECT_EQ(contacts.exitCode, 0) << contacts.err;
        if (c.note) {
            const std::string line = "trail: note: " + utf8(database) + c.note;
            EXPECT_EQ(result.err.substr(0, line.size()), line) << result.err;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        } else {
            EXPECT_EQ(result.err, "");
        }
        EXPECT_TRUE(archiveFiles(folder, database) == before)
            << "beside the archive now: " << ::testing::PrintToString(filesIn(folder));
    }
}

// The writer of the tests below: a program that holds the archive open in
// WAL mode, with a change committed to the log only and a transaction of
// its own open, until its standard input gives it a line; then it commits.
int holdArchive(const std::wstring& database)
{
    sqlite3* db = nullptr;
    if (sqlite3_open16(database.c_str(), &db) != SQLITE_OK)
        return 2;
    const auto exec = [&](const char* sql) {
        return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (!exec("PRAGMA wal_autocheckpoint=0") ||
        !exec("INSERT INTO wtw_desc VALUES ('ala','GG',1,4,'od piszącego',1765781910)") ||
        !exec("BEGIN IMMEDIATE") ||
        !exec("INSERT INTO wtw_desc VALUES ('ala','GG',1,5,'jeszcze nie zatwierdzony',1765781920)"))
        return 3;
    std::printf("ready\n");
    std::fflush(stdout);
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 4;
    const bool committed = exec("COMMIT");
    sqlite3_close(db);
    std::printf(committed ? "committed\n" : "not committed\n");
    std::fflush(stdout);
    return committed ? 0 : 5;
}

std::string readLine(HANDLE pipe)
{
    std::string line;
    char c = 0;
    DWORD read = 0;
    while (ReadFile(pipe, &c, 1, &read, nullptr) && read == 1 && c != '\n')
        if (c != '\r')
            line += c;
    return line;
}

// holdArchive in a program of its own, talked to through its standard
// input and output; ended however the test ends.
struct ArchiveHolder {
    explicit ArchiveHolder(const std::wstring& database)
    {
        SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
        HANDLE inputRead = nullptr, inputWrite = nullptr, outputRead = nullptr, outputWrite = nullptr;
        if (!CreatePipe(&inputRead, &inputWrite, &inherited, 0))
            return;
        const host_support::UniqueHandle childInput(inputRead);
        input.reset(inputWrite);
        if (!CreatePipe(&outputRead, &outputWrite, &inherited, 0))
            return;
        const host_support::UniqueHandle childOutput(outputWrite);
        output.reset(outputRead);
        SetHandleInformation(input.get(), HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output.get(), HANDLE_FLAG_INHERIT, 0);
        process = host_support::startProgram(host_support::programPath(), {L"--hold-archive", database},
                                             host_support::ChildConsole::hidden, inputRead,
                                             outputWrite, outputWrite);
    }
    ~ArchiveHolder()
    {
        if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(process.get(), 9);
    }
    // Gives it its line; what it answers.
    std::string release()
    {
        DWORD written = 0;
        WriteFile(input.get(), "\n", 1, &written, nullptr);
        return readLine(output.get());
    }
    DWORD exitCode()
    {
        WaitForSingleObject(process.get(), 30000);
        DWORD code = 0xffffffff;
        GetExitCodeProcess(process.get(), &code);
        return code;
    }
    host_support::UniqueHandle input;
    host_support::UniqueHandle output;
    host_support::UniqueHandle process;
};

// The messenger writing its WAL archive meanwhile, in a program of its own:
// trail reads what is committed, the log's changes too, without waiting for
// the writer's open transaction, and the writer commits it afterwards as if
// trail had not been there.
TEST(TrailWalArchive, IsReadBesideAWriterThatHoldsItOpen)
{
    const std::wstring folder = makeTempFolder(L"wal-writer");
    const std::wstring database = folder + L"database.sq3";
    ASSERT_EQ(makeWalArchive(database, false), "");

    ArchiveHolder writer(database);
    ASSERT_NE(writer.process, nullptr);
    ASSERT_EQ(readLine(writer.output.get()), "ready");
    const std::vector<std::string> besideWhileOpen = filesIn(folder);

    const TrailRun result = runTrail({"--archive", utf8(database), "export", "--format", "ndjson"});
    const std::vector<std::string> besideAfter = filesIn(folder);

    const std::string answer = writer.release();
    EXPECT_EQ(writer.exitCode(), 0u);

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(exportedDescriptions(result.out),
              (std::vector<std::string>{"w bazie 1", "w bazie 2", "w dzienniku", "od piszącego"}));
    EXPECT_EQ(besideWhileOpen,
              (std::vector<std::string>{"database.sq3", "database.sq3-shm", "database.sq3-wal"}));
    EXPECT_EQ(besideAfter, besideWhileOpen);
    EXPECT_EQ(answer, "committed");
}

// The output stream hands the console only whole UTF-8 sequences, however
// the text falls on its buffer's end, and a file gets every byte.
// ż, a😀, € over and over: sequences of two, four and three bytes.
std::string mixedUtf8Text()
{
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += i % 3 == 0 ? "ż" : i % 3 == 1 ? "a\xF0\x9F\x98\x80" : "\xE2\x82\xAC";
    return text;
}

TEST(Output, TheConsoleSinkGetsWholeUtf8SequencesAndEveryByte)
{
    const std::string text = mixedUtf8Text();
    struct Chunks {
        std::vector<std::string> all;
    } chunks;
    {
        trail::TextSinkBuffer buffer(
            [](void* context, const char* data, size_t size) {
                static_cast<Chunks*>(context)->all.emplace_back(data, size);
                return true;
            },
            &chunks);
        std::ostream out(&buffer);
        // In pieces of odd sizes, so that sequences are cut everywhere.
        for (size_t at = 0; at < text.size(); at += 7)
            out.write(text.data() + at, static_cast<std::streamsize>(std::min<size_t>(7, text.size() - at)));
        out.flush();
    }
    ASSERT_GT(chunks.all.size(), 2u);
    std::string joined;
    for (const std::string& chunk : chunks.all) {
        std::wstring units;
        EXPECT_TRUE(host_support::wideFromUtf8(chunk, units)) << "a chunk of " << chunk.size();
        joined += chunk;
    }
    EXPECT_EQ(joined, text);
}

TEST(Output, AFileGetsEveryByteEvenACutSequenceAtTheEnd)
{
    const std::string text = mixedUtf8Text();
    const std::wstring path = makeTempFolder(L"output") + L"wynik.txt";
    {
        trail::OutputFile file(path);
        ASSERT_TRUE(file.isOpen());
        file.stream() << text << "\xC5";   // ends in a cut sequence: written all the same
        EXPECT_EQ(file.commit(), trail::OutputFile::Commit::done);
    }
    EXPECT_EQ(readFile(path), text + "\xC5");
}

// A progress bar redraws in place as the share grows and clears itself;
// where the console is not a terminal it draws nothing. Whether it draws is
// asked once, when there is first a share to show (a snapshot's rows are
// known only once its read has begun).
TEST(Output, AProgressBarRedrawsInPlaceAndClearsItself)
{
    std::ostringstream err;
    {
        int asked = 0;
        trail::ProgressBar bar(err, [&] { return ++asked > 0; });
        EXPECT_EQ(asked, 0);
        bar.show(0.0);
        bar.show(0.004);   // still 0 %: nothing drawn again
        bar.show(0.5);
        EXPECT_EQ(asked, 1);
    }
    const std::string empty(40, '.');
    EXPECT_EQ(err.str(), "\r[" + empty + "] 0 %\r[" + std::string(20, '#') + std::string(20, '.') +
                             "] 50 %\r" + std::string(60, ' ') + "\r");
    std::ostringstream quiet;
    {
        trail::ProgressBar bar(quiet, [] { return false; });
        bar.show(0.5);
    }
    EXPECT_EQ(quiet.str(), "");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--hold-archive")
        return holdArchive(host_support::wide(argv[2]));
    if (argc == 3 && std::string(argv[1]) == "--write-wal-archives")
        return writeWalArchives(host_support::fullPath(host_support::wide(argv[2])));
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new trail_testing::UtcEnvironment);
    return RUN_ALL_TESTS();
}
