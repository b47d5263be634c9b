// Random and hostile input, from a fixed seed and in bounded counts: what
// the host hands the recorder, and what an archive hands back to the page.
// Nothing may crash, nothing outside the plug-in's own memory may change,
// and every documented result must hold.
#include "tests/support/reliability_support.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <climits>
#include <optional>
#include <random>

using namespace testing_support;
using namespace std::chrono_literals;
using reliability::Guarded;
using reliability::GuardedText;
using reliability::Watchdog;

namespace {

class BadInput : public PluginTest {};

// The texts of one column as SQLite hands them to the page: UTF-8.
std::vector<std::string> utf8Column(const std::wstring& database, const char* query)
{
    std::vector<std::string> texts;
    sqlite3* db = openDatabase(database);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, query, -1, &stmt, nullptr);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        texts.emplace_back(text ? text : "<null>");
    }
    sqlite3_finalize(stmt);
    closeDatabase(db);
    return texts;
}

// SQLite takes a UTF-16 text that begins with U+FEFF or U+FFFE for one that
// begins with a byte order mark: it would drop the first character, or read
// the rest byte-swapped. Archives of either encoding keep such texts.
TEST_F(BadInput, TextsThatBeginLikeAByteOrderMarkAreStoredExactly)
{
    const struct {
        const char* name;
        std::wstring text;
    } cases[] = {
        {"zero width no-break space first", L"\uFEFFopis"},
        {"reversed mark first", L"\uFFFEopis"},
        {"the mark alone", L"\uFEFF"},
        {"two marks", L"\uFEFF\uFFFEżółw"},
        {"a mark inside", L"o\uFEFFpis"},
    };
    for (const char* encoding : {"UTF-8", "UTF-16le"}) {
        DeleteFileW(database.c_str());
        execSql(database, std::string("PRAGMA encoding = '") + encoding + "'; " + archiveTableSql);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(encoding) + " archive, " + c.name);
            execSql(database, "DELETE FROM wtw_desc");
            record(c.text, c.text, 5, 2, c.text, 60);
            for (const char* column : {"contact_id", "contact_net", "desc_text"}) {
                const std::string query = std::string("SELECT ") + column + " FROM wtw_desc";
                EXPECT_EQ(utf8Column(database, query.c_str()), std::vector<std::string>{utf8(c.text)})
                    << column;
            }
        }
    }
}

}  // namespace
