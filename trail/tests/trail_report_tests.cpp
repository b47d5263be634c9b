// trail's collapse, statistics and HTML report over the fixture archive,
// with two logins of five contacts, their repeated reports and markup in a
// contact id and a description added to it.
//
// Run with --write-fixture-profile FOLDER, the program only makes that
// profile (for the report's test in a browser) and ends.
#include "trail/tests/trail_fixture.h"

#include "trail/core/archive_reader.h"
#include "trail/report/html_text.h"
#include "trail/report/report.h"

#include "host/support/archive_file.h"
#include "host/support/contacts_file.h"
#include "host/support/file_system.h"
#include "host/support/text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <sstream>

namespace {

using trail_testing::runTrail;
using trail_testing::TrailRun;
using trail_testing::utf8;

// Saturday 20.12.2025: a login at 07:00 after a silence of the archive, a
// second one at 14:00 two hours after the last change (the messenger
// restarted), and changes in between. 1766188800 is 20.12.2025 00:00 UTC.
constexpr char loginRows[] =
    "INSERT INTO wtw_desc VALUES"
    "('4213377','GG',1,5,'Jadę do klienta w ŁODZI',1766214000),"
    "('10203040','GG',1,7,'',1766214003),"
    "('ania@jabber.example.org','XMPP',3,1,'Zażółć gęślą jaźń',1766214006),"
    "('marek.wrobel','TLEN',2,1,'Jestem, zdrowy jak ryba',1766214010),"
    "('zosia.c','TLEN',2,2,'Kto na kawę? Piszcie śmiało',1766214015),"
    "('zosia.c','TLEN',2,7,'Do jutra',1766223600),"
    "('<b>x</b>\" onmouseover=\"alert(1)','IRC',4,1,"
    "'<script>alert(\"x\")</script> & '' \" ]]>',1766224800),"
    "('marek.wrobel','TLEN',2,3,'Spotkanie & <narada>',1766228400),"
    "('4213377','GG',1,1,'Wróciłam z Łodzi',1766232000),"
    "('4213377','GG',1,1,'Wróciłam z Łodzi',1766239200),"
    "('10203040','GG',1,7,'',1766239202),"
    "('ania@jabber.example.org','XMPP',3,1,'Zażółć gęślą jaźń',1766239204),"
    "('marek.wrobel','TLEN',2,3,'Spotkanie & <narada>',1766239206),"
    "('zosia.c','TLEN',2,7,'Do jutra',1766239208),"
    "('marek.wrobel','TLEN',2,7,'',1766253600);";

trail_testing::FixtureProfile makeReportProfile(const std::wstring& name)
{
    trail_testing::FixtureProfile profile = trail_testing::makeFixtureProfile(name);
    trail_testing::execSql(profile.database, loginRows);
    const std::wstring contacts = profile.folder + L"contacts.txt";
    trail_testing::writeFile(contacts, trail_testing::readFile(contacts) +
                                           "marek.wrobel             TLEN  2  Marek Wróbel\n"
                                           "zosia.c                  TLEN  2  Zofia Ćwiklińska\n");
    return profile;
}

TEST(HtmlText, EscapesWhatCouldEndATextOrAnAttribute)
{
    const struct {
        const char* name;
        std::string text;
        const char* html;
    } cases[] = {
        {"Polish letters stay", "Zażółć gęślą jaźń", "Zażółć gęślą jaźń"},
        {"markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;"},
        {"both quotes and ampersands", "\"a\" & 'b' &amp;", "&quot;a&quot; &amp; &#39;b&#39; &amp;amp;"},
        {"line ends and tabs stay", "a\tb\r\nc", "a\tb\r\nc"},
        {"control characters", std::string("a\x01" "b\x7f" "c\0d", 7), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD" "d"},
        {"invalid UTF-8", "A\xC5" "B\xFF" "C\xED\xA0\x80", "A\xEF\xBF\xBD" "B\xEF\xBF\xBD" "C\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong form of <", "\xC0\xBC", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a sequence cut at the end", "ab\xE2\x82", "ab\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"four bytes", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        trail::writeHtmlText(out, c.text);
        EXPECT_EQ(out.str(), c.html);
    }
}

// The fixture with the logins, made once for the tests of this file.
class TrailReport : public ::testing::Test {
protected:
    static void SetUpTestSuite() { profile = new trail_testing::FixtureProfile(makeReportProfile(L"report")); }
    static void TearDownTestSuite() { delete profile; }

    static TrailRun trail(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {"--profile", utf8(profile->folder)});
        return runTrail(arguments);
    }

    static trail_testing::FixtureProfile* profile;
};
trail_testing::FixtureProfile* TrailReport::profile = nullptr;

TEST_F(TrailReport, CollapseRepeatedReportsIntoRunsWithTheirCountsAndLogins)
{
    const TrailRun history = trail({"history", "Łucja Żmijewska", "--collapse"});
    EXPECT_EQ(history.exitCode, 0) << history.err;
    EXPECT_EQ(history.out,
              "date                 last report          status         reports         description\n"
              "2025-12-20 12:00:00  2025-12-20 14:00:00  Dostępny       2, 1 at login   Wróciłam z Łodzi\n"
              "2025-12-19 12:00:00  2025-12-20 07:00:00  Wrócę później  2, 1 at login   Jadę do klienta w ŁODZI\n"
              "2025-12-15 08:15:00  2025-12-15 08:15:00  Zaraz wracam   2               Zaraz wracam\n"
              "2025-12-15 06:58:00                       Dostępny       1               Dzień dobry! Żółw śpi na biurku\n");

    // A run ends with its contact's next change, or with the archive.
    const TrailRun csv = trail({"export", "--collapse", "--contact", "10203040"});
    EXPECT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "contact_id,network,sid,status_code,status,description,time_utc,time_local,reports,"
              "last_time_utc,last_time_local,at_login\r\n"
              "10203040,GG,1,3,Jestem zajęty,\"W biurze, spotkania do 11:00\",2025-12-15T06:58:00Z,"
              "2025-12-15T06:58:00+00:00,1,2025-12-15T06:58:00Z,2025-12-15T06:58:00+00:00,0\r\n"
              "10203040,GG,1,7,Niedostępny,,2025-12-15T16:00:00Z,2025-12-15T16:00:00+00:00,3,"
              "2025-12-20T14:00:02Z,2025-12-20T14:00:02+00:00,2\r\n");

    // Every row of the archive is in exactly one run, and a run is one
    // contact's unchanged status and description.
    const TrailRun json = trail({"export", "--collapse", "--format", "json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json runs = nlohmann::json::parse(json.out);
    uint64_t reports = 0, atLogin = 0;
    for (const nlohmann::json& run : runs) {
        reports += run["reports"].get<uint64_t>();
        atLogin += run["at_login"].get<uint64_t>();
    }
    EXPECT_EQ(runs.size(), 20u);
    EXPECT_EQ(reports, trail_testing::fixtureRows.size() + 15);
    EXPECT_EQ(atLogin, 10u);   // both logins' five reports
}

TEST_F(TrailReport, CountTimeInEachStatusWithUnknownTimeApart)
{
    const TrailRun all = trail({"stats"});
    EXPECT_EQ(all.exitCode, 0) << all.err;
    EXPECT_EQ(all.out, R"(period: the whole archive, 2025-12-15 06:58:00 - 2025-12-20 18:00:00 (5 d 11 h 02 min)

Ania Kowalczyk (ania@jabber.example.org, XMPP, sid 3)
  Dostępny              19 h 02 min       98.8 %
  Niewidoczny           13 min            1.2 %
  unknown time          4 d 15 h 47 min   not counted
  changes               4, 0.73 a day
  online                98.8 % of the known time
  last seen online      2025-12-20 18:00:00

Kuba z pracy (10203040, GG, sid 1)
  Jestem zajęty         9 h 02 min        46.9 %
  Niedostępny           10 h 13 min       53.1 %
  unknown time          4 d 15 h 47 min   not counted
  changes               4, 0.73 a day
  online                46.9 % of the known time
  last seen online      2025-12-15 16:00:00

Łucja Żmijewska (4213377, GG, sid 1)
  Dostępny              5 h 17 min        27.4 %
  Zaraz wracam          7 h 45 min        40.3 %
  Wrócę później         6 h 13 min        32.3 %
  unknown time          4 d 15 h 47 min   not counted
  changes               7, 1.28 a day
  online                100.0 % of the known time
  last seen online      2025-12-20 18:00:00

Marek Wróbel (marek.wrobel, TLEN, sid 2)
  Dostępny              4 h 00 min        44.4 %
  Jestem zajęty         5 h 00 min        55.6 %
  unknown time          5 d 2 h 02 min    not counted
  changes               4, 0.73 a day
  online                100.0 % of the known time
  last seen online      2025-12-20 18:00:00

Zofia Ćwiklińska (zosia.c, TLEN, sid 2)
  Porozmawiajmy         2 h 40 min        29.6 %
  Niedostępny           6 h 20 min        70.4 %
  unknown time          5 d 2 h 02 min    not counted
  changes               3, 0.55 a day
  online                29.6 % of the known time
  last seen online      2025-12-20 09:40:00

(no contact id) (, , sid 0)
  Nieznany              19 h 15 min       100.0 %
  unknown time          4 d 15 h 47 min   not counted
  changes               1, 0.18 a day
  online                0.0 % of the known time
  last seen online      never

<b>x</b>" onmouseover="alert(1) (<b>x</b>" onmouseover="alert(1), IRC, sid 4)
  Dostępny              6 h 00 min        100.0 %
  unknown time          5 d 5 h 02 min    not counted
  changes               1, 0.18 a day
  online                100.0 % of the known time
  last seen online      2025-12-20 18:00:00

intruz (intruz, X, sid 9)
  Porozmawiajmy         9 h 00 min        100.0 %
  unknown time          5 d 2 h 02 min    not counted
  changes               1, 0.18 a day
  online                100.0 % of the known time
  last seen online      2025-12-20 18:00:00

intruz (intruz, X, sid 2147483647)
  unknown time          5 d 11 h 02 min   not counted
  changes               0, 0.00 a day
  online                - of the known time
  last seen online      never
)");

    // A period of the user's, and rules of the user's: without the second
    // login as a burst, the two hours before it are Zofia's offline time.
    const struct {
        std::vector<std::string> arguments;
        const char* out;
    } cases[] = {
        {{"stats", "Kuba z pracy", "--since", "2025-12-20"},
         "period: 2025-12-20 00:00:00 - 2025-12-20 18:00:00 (18 h 00 min)\n\n"
         "Kuba z pracy (10203040, GG, sid 1)\n"
         "  Niedostępny           9 h 00 min        100.0 %\n"
         "  unknown time          9 h 00 min        not counted\n"
         "  changes               2, 2.67 a day\n"
         "  online                0.0 % of the known time\n"
         "  last seen online      never in the period\n"},
        {{"stats", "zosia.c", "--burst-contacts", "6"},
         "period: the whole archive, 2025-12-15 06:58:00 - 2025-12-20 18:00:00 (5 d 11 h 02 min)\n\n"
         "Zofia Ćwiklińska (zosia.c, TLEN, sid 2)\n"
         "  Porozmawiajmy         2 h 40 min        24.2 %\n"
         "  Niedostępny           8 h 20 min        75.8 %\n"
         "  unknown time          5 d 0 h 02 min    not counted\n"
         "  changes               3, 0.55 a day\n"
         "  online                24.2 % of the known time\n"
         "  last seen online      2025-12-20 09:40:00\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[1]);
        const TrailRun run = trail(c.arguments);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, c.out);
    }
}

// An archive without a change shows no period and no contact, and still a
// whole report.
TEST(TrailReportOfNothing, SaysSo)
{
    const std::wstring folder = trail_testing::makeTempFolder(L"empty");
    CreateDirectoryW(host_support::archiveFolder(folder).c_str(), nullptr);
    trail_testing::execSql(host_support::archivePath(folder), host_support::archiveTableSql);
    const std::string profile = utf8(folder);

    const TrailRun stats = runTrail({"--profile", profile, "stats"});
    EXPECT_EQ(stats.exitCode, 0) << stats.err;
    EXPECT_EQ(stats.out, "period: the whole archive, in which the messenger is known to run at no time\n");

    const TrailRun report = runTrail({"--profile", profile, "report", "-o", utf8(folder + L"r.html")});
    EXPECT_EQ(report.exitCode, 0) << report.err;
    const std::string html = trail_testing::readFile(folder + L"r.html");
    EXPECT_NE(html.find("0 contacts, 0 changes."), std::string::npos);
    EXPECT_NE(html.find("</html>"), std::string::npos);
}

// A local day's band holds the time of that day alone: a status that
// begins at midnight begins the next day's band, and the day before gets
// no band of its own for the unknown time before it.
TEST(TrailReportTimeline, BeginsEachDayAtItsMidnight)
{
    constexpr double midnight = 1765756800;   // 15.12.2025 00:00 UTC
    constexpr double hour = 3600;
    const struct {
        const char* name;
        std::vector<trail_testing::PlainChange> changes;
        std::vector<std::string> days;
        std::vector<std::string> pieces;
    } cases[] = {
        {"the contact's first change at midnight",
         {{midnight - 4 * hour, "b", 1}, {midnight, "a", 1}, {midnight + 3 * hour, "b", 7},
          {midnight + 6 * hour, "a", 7}},
         {"2025-12-15"},
         {"Dostępny, 00:00–06:00 (6 h 00 min)"}},
        {"a status from midnight after one up to it",
         {{midnight - 4 * hour, "a", 1}, {midnight, "a", 3}, {midnight + 2 * hour, "a", 7}},
         {"2025-12-14", "2025-12-15"},
         {"Dostępny, 20:00–24:00 (4 h 00 min)", "Jestem zajęty, 00:00–02:00 (2 h 00 min)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const trail_testing::DrawnTimeline drawn = trail_testing::drawTimeline(c.changes, "a");
        EXPECT_EQ(drawn.days, c.days) << drawn.html;
        EXPECT_EQ(drawn.pieces, c.pieces);
    }
}

// Every colour of a timeline is in its legend, and the colours stand far
// enough apart to be told from each other at a glance: the statuses, the
// hatching of unknown time and the grey outside the period.
TEST_F(TrailReport, ExplainEveryColourOfTheTimelineAndKeepThemApart)
{
    const std::wstring file = profile->folder + L"colours.html";
    const TrailRun run = trail({"report", "-o", utf8(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string html = trail_testing::readFile(file);

    std::map<std::string, std::string> colours;   // by the legend's swatch class
    const std::regex status("\\.(w\\d) \\{ background: (#[0-9a-f]{6}); \\}");
    for (auto at = std::sregex_iterator(html.begin(), html.end(), status); at != std::sregex_iterator(); ++at)
        colours[(*at)[1]] = (*at)[2];
    std::smatch found;
    const std::string styles = html.substr(0, html.find("</style>"));
    ASSERT_TRUE(std::regex_search(styles, found, std::regex("swatch\\.unknown \\{ background: "
                                                            "repeating-linear-gradient\\(45deg, #fff 0 2px, (#[0-9a-f]{6})")));
    colours["unknown"] = found[1];
    ASSERT_TRUE(std::regex_search(styles, found, std::regex("svg \\.band \\{ fill: (#[0-9a-f]{6}); \\}")));
    colours["outside"] = found[1];
    EXPECT_EQ(colours.size(), 10u);

    const size_t legendAt = html.find("<ul class=\"legend\">");
    const std::string legend = html.substr(legendAt, html.find("</ul>", legendAt) - legendAt);
    const auto rgb = [](const std::string& colour, int part) {
        return std::stoi(colour.substr(1 + 2 * part, 2), nullptr, 16);
    };
    for (const auto& [name, colour] : colours) {
        SCOPED_TRACE(name + " " + colour);
        EXPECT_NE(legend.find("<span class=\"swatch " + name + "\"></span>"), std::string::npos);
        for (const auto& [other, otherColour] : colours) {
            if (!(name < other))
                continue;
            double distance = 0;
            for (int part = 0; part < 3; ++part)
                distance += std::pow(rgb(colour, part) - rgb(otherColour, part), 2);
            EXPECT_GE(std::sqrt(distance), 60) << "too close to " << other << " " << otherColour;
        }
    }
}

// The report as one string, written with a budget of kept changes.
std::string reportWith(const trail_testing::FixtureProfile& profile, int64_t rowBudget)
{
    trail::Database database(profile.database);
    const trail::Snapshot snapshot = trail::takeSnapshot(database);
    const host_support::ContactsFile known =
        host_support::readContactsFile(profile.folder + L"contacts.txt", "contacts.txt");
    trail::ReportRequest request;
    request.archiveName = "the fixture";
    request.collapse = true;
    request.rowBudget = rowBudget;
    std::ostringstream out;
    trail::writeReport(out, database, snapshot, known.contacts, request, {});
    return out.str();
}

TEST_F(TrailReport, WriteTheSameReportWhetherChangesAreKeptOrStreamed)
{
    const std::string kept = reportWith(*profile, 50000);
    // 2 keeps a few contacts' changes at a time and streams those with more.
    for (const int64_t budget : {1, 2, 4}) {
        SCOPED_TRACE(budget);
        const std::string report = reportWith(*profile, budget);
        const auto differs = std::mismatch(report.begin(), report.end(), kept.begin(), kept.end());
        const size_t at = static_cast<size_t>(differs.first - report.begin());
        EXPECT_EQ(report.size(), kept.size());
        EXPECT_EQ(report.substr(at, 200), kept.substr(at, 200)) << "from byte " << at;
    }
}

TEST_F(TrailReport, EscapeEveryTextOfTheArchive)
{
    const std::wstring file = profile->folder + L"report.html";
    const TrailRun run = trail({"report", "-o", utf8(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string html = trail_testing::readFile(file);
    // The contact id in an attribute and in text, the description in text
    // and in a chart's title.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("<narada>"), std::string::npos);
    EXPECT_NE(html.find("data-contact=\"&lt;b&gt;x&lt;/b&gt;&quot; onmouseover=&quot;alert(1)\""),
              std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39; &quot; ]]&gt;"),
              std::string::npos);
    EXPECT_NE(html.find("Spotkanie &amp; &lt;narada&gt;"), std::string::npos);
    // Nothing from elsewhere: no script, style sheet, image or font to fetch.
    for (const char* fetch : {"<script", "<link", "<img", "src=", "@import", "url(http"})
        EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "--write-fixture-profile") {
        trail_testing::UtcEnvironment().SetUp();
        const trail_testing::FixtureProfile made = makeReportProfile(L"browser");
        const std::wstring folder = host_support::fullPath(host_support::wide(argv[2])) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        CreateDirectoryW(host_support::archiveFolder(folder).c_str(), nullptr);
        const bool copied =
            CopyFileW(made.database.c_str(), host_support::archivePath(folder).c_str(), FALSE) &&
            CopyFileW((made.folder + L"contacts.txt").c_str(), (folder + L"contacts.txt").c_str(),
                      FALSE);
        return copied ? 0 : 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new trail_testing::UtcEnvironment);
    return RUN_ALL_TESTS();
}
