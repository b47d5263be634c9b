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
#include "host/support/text.h"

#include <gtest/gtest.h>

#include <windows.h>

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

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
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
