// trail's collapse, statistics and HTML report over the fixture archive,
// with two logins of five contacts, their repeated reports and markup in a
// contact id and a description added to it.
//
// Run with --write-fixture-profile FOLDER (or --write-ten-weeks-profile
// FOLDER, an archive of ten weeks), the program only makes that profile
// (for the report's test in a browser) and ends.
#include "trail/tests/trail_fixture.h"

#include "trail/core/archive_reader.h"
#include "trail/core/dates.h"
#include "trail/report/html_text.h"
#include "trail/report/report.h"
#include "trail/report/texts_ahead.h"

#include "common/archive_file.h"
#include "common/contacts_file.h"
#include "common/file_system.h"
#include "common/program.h"
#include "common/text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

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

// The report's sections are written ahead on threads and taken in order.
TEST(TextsAhead, HandsTextsOnInOrderWithinTheirWindow)
{
    for (const unsigned threads : {0u, 1u, 4u}) {
        for (const size_t window : {1, 3}) {
            for (const size_t count : {0, 1, 40}) {
                SCOPED_TRACE(std::to_string(threads) + " threads, window " + std::to_string(window) +
                             ", " + std::to_string(count) + " texts");
                std::atomic<size_t> taken{0};
                std::atomic<size_t> farthest{0};   // the most a text was made ahead
                {
                    trail::TextsAhead texts(count, window, threads, [&](size_t i, std::string& text) {
                        const size_t ahead = i - taken.load();
                        size_t known = farthest.load();
                        while (ahead > known && !farthest.compare_exchange_weak(known, ahead)) {
                        }
                        if (i % 7 == 0)
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        text += "text " + std::to_string(i);
                    });
                    for (size_t i = 0; i < count; ++i) {
                        taken = i;
                        EXPECT_EQ(texts.take(i), "text " + std::to_string(i));
                    }
                }
                EXPECT_LT(farthest.load(), window);
            }
        }
    }
}

TEST(TextsAhead, ThrowsATextsFailureAndStopsWhenLeftEarly)
{
    for (const unsigned threads : {0u, 1u, 4u}) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        trail::TextsAhead texts(20, 4, threads, [](size_t i, std::string& text) {
            if (i == 7)
                throw std::runtime_error("seven");
            text = std::to_string(i);
        });
        size_t failedAt = 20;
        for (size_t i = 0; i < 20 && failedAt == 20; ++i) {
            try {
                EXPECT_EQ(texts.take(i), std::to_string(i));
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "seven");
                failedAt = i;
            }
        }
        // Made on threads, the failure may come before its turn, never after.
        EXPECT_LE(failedAt, 7u);
        if (threads == 0) {
            EXPECT_EQ(failedAt, 7u);
        }
    }
    // Left after two of a hundred texts, the threads stop.
    trail::TextsAhead texts(100, 8, 4, [](size_t i, std::string& text) { text = std::to_string(i); });
    EXPECT_EQ(texts.take(0), "0");
    EXPECT_EQ(texts.take(1), "1");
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
    EXPECT_NE(html.find("0 contacts, 0 changes; the archive shows the messenger running at no time."),
              std::string::npos);
    EXPECT_EQ(html.find("<section"), std::string::npos);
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
        std::vector<std::string> rows;
    } cases[] = {
        {"the contact's first change at midnight",
         {{midnight - 4 * hour, "b", 1}, {midnight, "a", 1}, {midnight + 3 * hour, "b", 7},
          {midnight + 6 * hour, "a", 7}},
         {"2025-12-15 Mon: 00:00-06:00 1, 06:00-24:00 -"}},
        {"a status from midnight after one up to it",
         {{midnight - 4 * hour, "a", 1}, {midnight, "a", 3}, {midnight + 2 * hour, "a", 7}},
         {"2025-12-14 Sun: 00:00-20:00 -, 20:00-24:00 1", "2025-12-15 Mon: 00:00-02:00 3, 02:00-24:00 -"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trail_testing::timelineOf(c.changes, "a"), c.rows);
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

    // By the legend's swatch class: the statuses s0 to s7, unknown time u
    // and outside the period o.
    std::map<std::string, std::string> colours;
    const std::string styles = html.substr(0, html.find("</style>"));
    const std::regex colour("\\.(s\\d|o)\\{background:(#[0-9a-f]{3})\\}");
    for (auto at = std::sregex_iterator(styles.begin(), styles.end(), colour); at != std::sregex_iterator(); ++at)
        colours[(*at)[1]] = (*at)[2];
    std::smatch found;
    ASSERT_TRUE(std::regex_search(
        styles, found, std::regex("\\.u\\{background:repeating-linear-gradient\\(45deg,#fff 0 2px,(#[0-9a-f]{3})")));
    colours["u"] = found[1];
    EXPECT_EQ(colours.size(), 10u);

    const size_t legendAt = html.find("<div class=lg>");
    const std::string legend = html.substr(legendAt, html.find("</div>", legendAt) - legendAt);
    // A digit of #rgb stands for two.
    const auto rgb = [](const std::string& colour, int part) {
        return 17 * std::stoi(colour.substr(1 + static_cast<size_t>(part), 1), nullptr, 16);
    };
    for (const auto& [name, colour] : colours) {
        SCOPED_TRACE(name + " " + colour);
        EXPECT_NE(legend.find("<span><i class=" + name + "></i>"), std::string::npos);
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

// The report as one string, written with a budget for the sections' data
// and the most changes the first pass keeps waiting.
std::string reportWith(const trail_testing::FixtureProfile& profile, size_t budget,
                       size_t mostWaiting = trail::ReportRequest{}.mostWaiting)
{
    trail::Database database(profile.database);
    const trail::Snapshot snapshot = trail::takeSnapshot(database);
    const host_support::ContactsFile known =
        host_support::readContactsFile(profile.folder + L"contacts.txt", "contacts.txt");
    trail::ReportRequest request;
    request.archiveName = "the fixture";
    request.collapse = true;
    request.sectionBudget = budget;
    request.mostWaiting = mostWaiting;
    std::ostringstream out;
    trail::writeReport(out, database, snapshot, known.contacts, request, {});
    return out.str();
}

TEST_F(TrailReport, WriteTheSameReportWhetherChangesAreKeptOrStreamed)
{
    const std::string kept = reportWith(*profile, size_t{32} << 20);
    // 1 makes each contact's section in a pass of its own and streams its
    // history; the others a few contacts in a pass.
    for (const size_t budget : {1, 10000, 20000}) {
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
    // The contact id in an attribute and in text, the description in the
    // history.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_EQ(html.find("<b>x</b>"), std::string::npos);
    EXPECT_EQ(html.find("<narada>"), std::string::npos);
    EXPECT_NE(html.find("data-contact=\"&lt;b&gt;x&lt;/b&gt;&quot; onmouseover=&quot;alert(1)\""),
              std::string::npos);
    EXPECT_NE(html.find("<h2>&lt;b&gt;x&lt;/b&gt;&quot; onmouseover=&quot;alert(1) <small>"),
              std::string::npos);
    EXPECT_NE(html.find("<td>&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39; &quot; ]]&gt;<td>"),
              std::string::npos);
    EXPECT_NE(html.find("Spotkanie &amp; &lt;narada&gt;"), std::string::npos);
    // Nothing from elsewhere: no script, style sheet, image or font to fetch.
    for (const char* fetch : {"<script", "<link", "<img", "src=", "@import", "url(http"})
        EXPECT_EQ(html.find(fetch), std::string::npos) << fetch;
}


// ---------------------------------------------------------------------------
// The report's data.

// Ten weeks from Monday 06.10.2025 00:00 UTC: Ala changes every three hours
// (Dostępny, Jestem zajęty, Niedostępny in turn, five descriptions), Celina
// once a day at 09:00 (Dostępny and Niewidoczny in turn), Bolek once, at the
// start. From Monday 27.10 to Wednesday 05.11 nobody changes: the messenger
// is not known to run, a whole week without known time.
constexpr int64_t tenWeeksStart = 1759708800;

trail_testing::FixtureProfile makeTenWeeksProfile(const std::wstring& name)
{
    trail_testing::FixtureProfile profile;
    profile.folder = trail_testing::makeTempFolder(name);
    CreateDirectoryW(host_support::archiveFolder(profile.folder).c_str(), nullptr);
    profile.database = host_support::archivePath(profile.folder);
    constexpr int64_t hour = 3600, day = 86400;
    const int64_t gapStart = tenWeeksStart + 21 * day, gapEnd = tenWeeksStart + 30 * day;
    std::string sql = std::string(host_support::archiveTableSql) + ";BEGIN;";
    const auto row = [&](const char* id, int status, const std::string& description, int64_t at) {
        if (at < gapStart || at >= gapEnd)
            sql += "INSERT INTO wtw_desc VALUES ('" + std::string(id) + "','GG',1," +
                   std::to_string(status) + ",'" + description + "'," + std::to_string(at) + ");";
    };
    row("bolek", 2, "Jestem", tenWeeksStart + 2 * hour);
    for (int64_t at = tenWeeksStart, i = 0; at < tenWeeksStart + 70 * day; at += 3 * hour, ++i) {
        static const int statuses[] = {1, 3, 7};
        row("ala", statuses[i % 3], "opis " + std::to_string(i % 5), at);
        if (at % day == 9 * hour)
            row("celina", (at - tenWeeksStart) / day % 2 ? 6 : 1, "", at);
    }
    trail_testing::execSql(profile.database, sql + "COMMIT;");
    trail_testing::writeFile(profile.folder + L"contacts.txt", "ala     GG  1  Ala Nowak\n"
                                                               "bolek   GG  1  Bolek Lis\n"
                                                               "celina  GG  1  Celina Wrona\n");
    return profile;
}

// The report drawn while the archive is read (every section in one pass,
// in the frame of the archive's latest change) is the one drawn by passes
// of their own once the archive is known (a budget of one byte), however
// the archive ends: where the messenger is known to run ends before its
// latest change after a login burst, after a lone change days later, or
// before a change dated years ahead, which takes no part.
TEST(TrailReportInOnePass, DrawsWhatLaterPassesDrawHoweverTheArchiveEnds)
{
    constexpr int64_t day = 86400;
    const int64_t last = tenWeeksStart + 70 * day;   // after the fixture's last change
    const struct {
        const char* name;
        std::vector<std::pair<std::string, int64_t>> rows;   // contact, date
    } endings[] = {
        {"as it is", {}},
        // The fixture's last change is on a Sunday: the burst falls in the
        // next week, then in the same week as the last ordinary changes.
        {"a login burst the next week",
         {{"b1", last + 20 * 3600}, {"b2", last + 20 * 3600 + 2}, {"b3", last + 20 * 3600 + 3},
          {"b4", last + 20 * 3600 + 5}, {"b5", last + 20 * 3600 + 8}, {"ala", last + 20 * 3600 + 9}}},
        {"a login burst the same week",
         {{"ala", last + 3600}, {"celina", last + 4 * 3600}, {"b1", last + 20 * 3600},
          {"b2", last + 20 * 3600 + 2}, {"b3", last + 20 * 3600 + 3}, {"b4", last + 20 * 3600 + 5},
          {"b5", last + 20 * 3600 + 8}, {"ala", last + 20 * 3600 + 9}}},
        {"a lone change", {{"zenon", last + 9 * day}}},
        {"a change dated years ahead", {{"zenon", std::time(nullptr) + 5 * 365 * day}}},
    };
    int case_ = 0;
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        const trail_testing::FixtureProfile profile =
            makeTenWeeksProfile(L"trail-report-ending-" + std::to_wstring(case_++));
        std::string sql = "BEGIN;";
        for (const auto& [contact, at] : ending.rows)
            sql += "INSERT INTO wtw_desc VALUES ('" + contact + "','GG',1,2,'koniec'," +
                   std::to_string(at) + ");";
        trail_testing::execSql(profile.database, sql + "COMMIT;");
        const std::string inOnePass = reportWith(profile, size_t{32} << 20);
        const std::string later = reportWith(profile, 1);
        const auto differs = std::mismatch(inOnePass.begin(), inOnePass.end(), later.begin(), later.end());
        const size_t at = static_cast<size_t>(differs.first - inOnePass.begin());
        EXPECT_EQ(inOnePass.size(), later.size());
        EXPECT_EQ(inOnePass.substr(at, 200), later.substr(at, 200)) << "from byte " << at;
    }
}

// An archive whose changes come so close together that its sessions are
// long in settling (two hours of one login burst: ten contacts changing
// every three seconds): where the first pass cannot keep every change
// waiting, whole for the sections or for their time, further passes make
// the same report.
TEST(TrailReportInOnePass, LeavesToFurtherPassesWhatItCannotKeepWaiting)
{
    const trail_testing::FixtureProfile profile = makeTenWeeksProfile(L"trail-report-burst");
    const int64_t burst = tenWeeksStart + 40 * 86400 + 12 * 3600;
    std::string sql = "BEGIN;";
    for (int i = 0; i < 2400; ++i)
        sql += "INSERT INTO wtw_desc VALUES ('k" + std::to_string(i % 10) + "','GG',1," +
               std::to_string(1 + i % 7) + ",'tłum'," + std::to_string(burst + 3 * i) + ");";
    trail_testing::execSql(profile.database, sql + "COMMIT;");
    const std::string kept = reportWith(profile, size_t{32} << 20);
    // 4000: the sections given up at 500 whole changes waiting, the time
    // counted in the pass; 64: both given up.
    for (const size_t mostWaiting : {4000, 64}) {
        SCOPED_TRACE(mostWaiting);
        const std::string report = reportWith(profile, size_t{32} << 20, mostWaiting);
        const auto differs = std::mismatch(report.begin(), report.end(), kept.begin(), kept.end());
        const size_t at = static_cast<size_t>(differs.first - report.begin());
        EXPECT_EQ(report.size(), kept.size());
        EXPECT_EQ(report.substr(at, 200), kept.substr(at, 200)) << "from byte " << at;
    }
    // stats' count, the same: with 64 changes waiting at most, the second
    // pass walks them.
    trail::Database database(profile.database);
    const trail::Snapshot snapshot = trail::takeSnapshot(database);
    const trail::CountedTime whole = trail::countInOnePass(database, snapshot, {}, {});
    const trail::CountedTime again = trail::countInOnePass(database, snapshot, {}, {}, 64);
    ASSERT_EQ(again.times.size(), whole.times.size());
    for (size_t i = 0; i < whole.times.size(); ++i) {
        SCOPED_TRACE(whole.summaries[i].contactId);
        const trail::ContactTime& a = whole.times[i];
        const trail::ContactTime& b = again.times[i];
        EXPECT_TRUE(std::equal(std::begin(a.seconds), std::end(a.seconds), std::begin(b.seconds)));
        EXPECT_EQ(a.unknownSeconds, b.unknownSeconds);
        EXPECT_EQ(a.changes, b.changes);
        EXPECT_EQ(a.availableSeen, b.availableSeen);
        EXPECT_EQ(a.lastAvailable, b.lastAvailable);
    }
}

// What the report's data says of each contact with a section, by its id:
// its timeline (trail_fixture.h), whether it has a chart of the hours of
// the week, and its history newest first ("2025-12-20 14:00:00 1 Wróciłam
// z Łodzi ×2 @1": the first report, the status, the description, with
// --collapse the reports and those at login) with the rows left out.
struct SectionFacts {
    std::vector<std::string> timeline;
    bool chart = false;
    std::vector<std::string> history;
    uint64_t leftOut = 0;
};

std::map<std::string, SectionFacts> reportData(const trail_testing::FixtureProfile& profile,
                                               const trail::ReportRequest& request,
                                               trail::WeekHours* firstChart = nullptr)
{
    trail::Database database(profile.database);
    const host_support::ContactsFile known =
        host_support::readContactsFile(profile.folder + L"contacts.txt", "contacts.txt");
    std::map<std::string, SectionFacts> facts;
    trail::ReportParts parts;
    parts.start = [](const trail::ReportHead&, const std::vector<trail::ContactReport>&,
                     const std::vector<bool>&) {};
    parts.section = [&](size_t, const trail::ContactReport& contact,
                        const trail::ContactSection& section, const trail::HistoryRows& history) {
        SectionFacts& each = facts[contact.summary.contactId];
        for (const trail::TimelineRow& row : section.timeline.rows)
            each.timeline.push_back(trail_testing::timelineRowText(section.timeline, row));
        each.chart = section.week && trail::weekChartShown(contact.time);
        if (each.chart && firstChart) {
            *firstChart = *section.week;
            firstChart = nullptr;
        }
        each.leftOut = history([&](const trail::HistoryRow& row) {
            std::string line = trail::localText(*row.first.time).substr(0, 19) + " " +
                               std::to_string(row.first.statusCode) + " " + row.first.description;
            line[10] = ' ';
            if (request.collapse)
                line += " x" + std::to_string(row.reports) + " @" + std::to_string(row.atLogin);
            each.history.push_back(line);
        });
    };
    parts.end = [] {};
    trail::makeReport(database, trail::takeSnapshot(database), known.contacts, request, parts, {});
    return facts;
}

TEST(TrailReportData, DrawsRecentDaysAndTheWeeksBeforeThemAtBoundedResolution)
{
    const trail_testing::FixtureProfile profile = makeTenWeeksProfile(L"ten-weeks");
    trail::ReportRequest request;
    const std::map<std::string, SectionFacts> facts = reportData(profile, request);
    ASSERT_EQ(facts.size(), 3u);

    // Whole weeks, then the last two weeks' days: Ala's known time shared
    // by her three statuses; the week the messenger did not run one line.
    const std::vector<std::string>& ala = facts.at("ala").timeline;
    ASSERT_EQ(ala.size(), 8u + 14u);
    EXPECT_EQ(ala[0], "week 2025-10-06 - 2025-10-12: 168h, 114h online: 1 34%, 3 34%, 7 32%");
    EXPECT_EQ(ala[3], "none 2025-10-27 - 2025-11-02");
    EXPECT_EQ(ala[4], "week 2025-11-03 - 2025-11-09: 120h, 81h online: 1 35%, 3 33%, 7 32%");
    EXPECT_EQ(ala[7], "week 2025-11-24 - 2025-11-30: 168h, 111h online: 1 34%, 3 32%, 7 34%");
    EXPECT_EQ(ala[8], "2025-12-01 Mon: 00:00-03:00 3, 03:00-06:00 7, 06:00-09:00 1, 09:00-12:00 3, "
                      "12:00-15:00 7, 15:00-18:00 1, 18:00-21:00 3, 21:00-24:00 7");
    // The period ends with the archive's last change, at 21:00.
    EXPECT_EQ(ala[21], "2025-12-14 Sun: 00:00-03:00 1, 03:00-06:00 3, 06:00-09:00 7, 09:00-12:00 1, "
                       "12:00-15:00 3, 15:00-18:00 7, 18:00-21:00 1, 21:00-24:00 -");
    EXPECT_TRUE(facts.at("ala").chart);

    // Bolek's one status is a line on each side of the week without known
    // time (known from his change to the silence's start, Sunday 21:00, and
    // from its end, Wednesday, to the last change); one status has no chart.
    EXPECT_EQ(facts.at("bolek").timeline,
              (std::vector<std::string>{"same 2025-10-06 - 2025-10-26: 2, 499h known",
                                        "none 2025-10-27 - 2025-11-02",
                                        "same 2025-11-03 - 2025-12-14: 2, 957h known"}));
    EXPECT_FALSE(facts.at("bolek").chart);

    // Celina online and not: a chart, whose cells hold the hours of the week.
    EXPECT_TRUE(facts.at("celina").chart);
    EXPECT_EQ(facts.at("celina").timeline.size(), 8u + 14u);
}

// A day band has at most a piece per quarter hour, whatever the changes:
// a contact that changes every minute for a week has as many bands and a
// section within tens of kilobytes (its statuses take turns in the
// quarters: a piece each, the most there can be), and its history keeps the
// newest rows.
TEST(TrailReportData, StaysBoundedHoweverOftenAContactChanges)
{
    const trail_testing::FixtureProfile profile = [] {
        trail_testing::FixtureProfile made;
        made.folder = trail_testing::makeTempFolder(L"flapping");
        CreateDirectoryW(host_support::archiveFolder(made.folder).c_str(), nullptr);
        made.database = host_support::archivePath(made.folder);
        trail_testing::execSql(
            made.database,
            std::string(host_support::archiveTableSql) +
                ";WITH RECURSIVE m(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM m WHERE i < 10079) "
                "INSERT INTO wtw_desc SELECT 'f', 'GG', 1, 1 + i % 2 * 6, 'opis ' || i, "
                "1765152000 + 60 * i FROM m");
        trail_testing::writeFile(made.folder + L"contacts.txt", "");
        return made;
    }();
    trail::ReportRequest request;
    const SectionFacts facts = reportData(profile, request).at("f");
    ASSERT_EQ(facts.timeline.size(), 7u);
    for (const std::string& day : facts.timeline) {
        const auto pieces = std::count(day.begin(), day.end(), ',') + 1;
        EXPECT_LE(pieces, 96) << day;
    }
    EXPECT_EQ(facts.history.size(), trail::defaultHistoryRows);
    EXPECT_EQ(facts.history.front(), "2025-12-14 23:59:00 7 opis 10079");
    EXPECT_EQ(facts.leftOut, 10080 - trail::defaultHistoryRows);

    trail::Database database(profile.database);
    std::ostringstream out;
    trail::writeReport(out, database, trail::takeSnapshot(database), {}, request, {});
    const std::string html = out.str();
    const size_t section = html.find("<section");
    ASSERT_NE(section, std::string::npos);
    EXPECT_LT(html.size() - section, 64000u) << "10,080 changes in one section";
    EXPECT_NE(html.find("10060 older rows left out; trail history f lists them all"), std::string::npos);
}

// The fixture's sections: the history's newest rows up to the limit, with
// the number left out, every row with the limit lifted; with --collapse in
// runs.
TEST_F(TrailReport, KeepTheNewestHistoryRowsUpToTheLimit)
{
    const struct {
        const char* name;
        bool collapse;
        size_t rows;
        std::vector<std::string> history;   // Łucja Żmijewska's
        uint64_t leftOut;
    } cases[] = {
        {"two rows", false, 2,
         {"2025-12-20 14:00:00 1 Wróciłam z Łodzi", "2025-12-20 12:00:00 1 Wróciłam z Łodzi"}, 5},
        {"two runs", true, 2,
         {"2025-12-20 12:00:00 1 Wróciłam z Łodzi x2 @1",
          "2025-12-19 12:00:00 5 Jadę do klienta w ŁODZI x2 @1"},
         2},
        {"the limit lifted", true, 0,
         {"2025-12-20 12:00:00 1 Wróciłam z Łodzi x2 @1",
          "2025-12-19 12:00:00 5 Jadę do klienta w ŁODZI x2 @1",
          "2025-12-15 08:15:00 4 Zaraz wracam x2 @0",
          "2025-12-15 06:58:00 1 Dzień dobry! Żółw śpi na biurku x1 @0"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trail::ReportRequest request;
        request.collapse = c.collapse;
        request.historyRows = c.rows;
        const auto facts = reportData(*profile, request);
        EXPECT_EQ(facts.at("4213377").history, c.history);
        EXPECT_EQ(facts.at("4213377").leftOut, c.leftOut);
    }
}

TEST_F(TrailReport, MakeASectionForEachContactWithAChangeInThePeriod)
{
    trail::ReportRequest request;
    trail::WeekHours chart;
    const auto facts = reportData(*profile, request, &chart);
    std::vector<std::string> ids;
    for (const auto& [id, each] : facts)
        ids.push_back(id);
    // Not the contact whose one row has a date no calendar shows.
    EXPECT_EQ(ids, (std::vector<std::string>{"", "10203040", "4213377",
                                            "<b>x</b>\" onmouseover=\"alert(1)",
                                            "ania@jabber.example.org", "intruz", "marek.wrobel",
                                            "zosia.c"}));
    EXPECT_EQ(facts.at("ania@jabber.example.org").timeline,
              (std::vector<std::string>{"2025-12-15 Mon: 00:00-07:00 -, 07:00-16:00 1, 16:00-24:00 ?",
                                        "none 2025-12-16 - 2025-12-18",
                                        "2025-12-19 Fri: 00:00-12:00 ?, 12:00-13:00 1, 13:00-13:15 6, "
                                        "13:15-24:00 ?",
                                        "2025-12-20 Sat: 00:00-07:00 ?, 07:00-12:00 1, 12:00-14:00 ?, "
                                        "14:00-18:00 1, 18:00-24:00 -"}));
    // Ania's hours of the week: Monday from 06:58:01 online, Friday from
    // 13:00 invisible until the archive's silence, at 13:13:20.75.
    EXPECT_FLOAT_EQ(chart.known[0][6], 119);
    EXPECT_FLOAT_EQ(chart.available[0][6], 119);
    EXPECT_FLOAT_EQ(chart.known[4][13], 800.75);
    EXPECT_FLOAT_EQ(chart.available[4][13], 0);
    EXPECT_FLOAT_EQ(chart.known[1][12], 0);
    // Kuba's status before a silence holds on the Saturday, one status in a
    // line: the two days are one, and the Monday's pieces stay as they were.
    EXPECT_EQ(facts.at("10203040").timeline,
              (std::vector<std::string>{"2025-12-15 Mon: 00:00-07:00 -, 07:00-16:00 3, 16:00-24:00 ?",
                                        "none 2025-12-16 - 2025-12-18",
                                        "same 2025-12-19 - 2025-12-20: 7, 10.2h known"}));
}

// ---------------------------------------------------------------------------
// The report's words in each language.

// The words of a report as a person reads them: its text and its titles
// (in brackets), a line per row of a table, band, paragraph or heading, the
// pieces of a line joined by " | ".
std::string reportWords(const std::string& html)
{
    static const std::set<std::string> blocks = {"tr", "div", "p", "h1", "h2", "h3", "dt",
                                                 "section", "table", "caption", "br", "title"};
    std::string words, line;
    bool apart = false;
    const auto add = [&](std::string piece) {
        for (const auto& [entity, character] :
             std::vector<std::pair<std::string, std::string>>{
                 {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}})
            for (size_t at; (at = piece.find(entity)) != std::string::npos;)
                piece.replace(at, entity.size(), character);
        piece = std::regex_replace(piece, std::regex("\\s+"), " ");
        piece = std::regex_replace(piece, std::regex("^ | $"), "");
        if (piece.empty())
            return;
        line += (line.empty() || !apart ? "" : " | ") + piece;
        apart = false;
    };
    const auto endLine = [&] {
        if (!line.empty())
            words += line + "\n";
        line.clear();
        apart = false;
    };
    const std::string body = html.substr(html.find("</style>") + 8);
    const std::regex tag("<(/?)([a-z0-9]+)([^>]*)>");
    const std::regex title(" title=\"([^\"]*)\"");
    size_t at = 0;
    for (auto found = std::sregex_iterator(body.begin(), body.end(), tag); found != std::sregex_iterator();
         ++found) {
        add(body.substr(at, static_cast<size_t>(found->position()) - at));
        at = static_cast<size_t>(found->position() + found->length());
        if (blocks.count((*found)[2]))
            endLine();
        apart = true;
        std::smatch attribute;
        const std::string attributes = (*found)[3];
        if (std::regex_search(attributes, attribute, title)) {
            add("[" + attribute[1].str() + "]");
            apart = true;
        }
    }
    endLine();
    return words;
}

TEST_F(TrailReport, SpeakPolishAndEnglish)
{
    for (const trail::Language language : {trail::Language::polish, trail::Language::english}) {
        const std::string code = trail::languageCode(language);
        SCOPED_TRACE(code);
        trail::Database database(profile->database);
        const host_support::ContactsFile known =
            host_support::readContactsFile(profile->folder + L"contacts.txt", "contacts.txt");
        trail::ReportRequest request;
        request.archiveName = "the fixture";
        request.collapse = true;
        request.historyRows = 3;
        request.language = language;
        std::ostringstream out;
        trail::writeReport(out, database, trail::takeSnapshot(database), known.contacts, request, {});
        const std::string words = reportWords(out.str());
        EXPECT_NE(out.str().find("<html lang=" + code + ">"), std::string::npos);

        const std::wstring expected = host_support::programDirectory() + L"expected\\report-" + host_support::wide(code);
        const std::string wanted = trail_testing::readFile(expected + L".txt");
        if (words != wanted)
            trail_testing::writeFile(expected + L".actual.txt", words);
        ASSERT_FALSE(wanted.empty()) << "no " << utf8(expected) << ".txt";
        EXPECT_EQ(words, wanted) << "the words written: " << utf8(expected) << ".actual.txt";
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const bool fixture = argc == 3 && std::string(argv[1]) == "--write-fixture-profile";
    if (fixture || (argc == 3 && std::string(argv[1]) == "--write-ten-weeks-profile")) {
        trail_testing::UtcEnvironment().SetUp();
        const trail_testing::FixtureProfile made =
            fixture ? makeReportProfile(L"browser") : makeTenWeeksProfile(L"browser-ten-weeks");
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
