// Random and hostile events, from a fixed seed and in bounded counts, as
// a careless host could raise them to the recorder. Nothing may crash,
// nothing outside the plug-in's own memory may change, and every
// documented result must hold. (The page's row handlers get theirs in
// reliability_row_handlers.cpp.)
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
using testing_support::Watchdog;

namespace {

// Texts as a careless or hostile host could hand them over: invalid
// UTF-16, format directives, quotes, very long runs, digits and signs.
class TextSource {
public:
    explicit TextSource(uint32_t seed) : random(seed) {}

    std::wstring text()
    {
        const int lengthClass = pick(100);
        size_t length = lengthClass < 10   ? 0
                        : lengthClass < 70 ? pick(24) + 1
                        : lengthClass < 92 ? pick(600) + 24
                                           : pick(60000) + 2000;
        std::wstring text;
        while (text.size() < length)
            appendPiece(text);
        return text;
    }
    int32_t int32()
    {
        static const int32_t edges[] = {0, 1, -1, 7, 8, 15, 16, 17, INT32_MAX, INT32_MIN};
        return pick(3) ? edges[pick(std::size(edges))] : static_cast<int32_t>(random());
    }
    int64_t int64()
    {
        static const int64_t edges[] = {0, -1, int64_t{1} << 31, int64_t{1} << 32, INT64_MAX,
                                        INT64_MIN, 253402300800, -62135596801};
        return pick(3) ? edges[pick(std::size(edges))]
                       : static_cast<int64_t>(uint64_t{random()} << 32 | random());
    }
    bool chance(unsigned percent) { return pick(100) < percent; }
    size_t pick(size_t bound) { return static_cast<size_t>(random() % bound); }

private:
    void appendPiece(std::wstring& text)
    {
        static const wchar_t* const pieces[] = {
            L"'", L"\"", L";", L"\\", L"%s", L"%d%n", L"'); DROP TABLE wtw_desc; --",
            L"zażółć gęślą jaźń", L"ĄĆĘŁŃÓŚŹŻ", L" ", L"\t", L"\r\n", L"+", L"-",
            L"18446744073709551616", L"-9223372036854775809", L"0x7f", L"1e999", L"  -42abc",
            L"\U0001F600", L"\uFFFE", L"\uFFFF", L"\u200B", L"\x01",
        };
        switch (pick(8)) {
        case 0:  // a lone high surrogate
            text += static_cast<wchar_t>(0xD800 + pick(0x400));
            break;
        case 1:  // a lone low surrogate
            text += static_cast<wchar_t>(0xDC00 + pick(0x400));
            break;
        case 2:  // a pair in the wrong order
            text += static_cast<wchar_t>(0xDC00 + pick(0x400));
            text += static_cast<wchar_t>(0xD800 + pick(0x400));
            break;
        case 3:  // any code unit but the terminator
            text += static_cast<wchar_t>(pick(0xFFFF) + 1);
            break;
        case 4:
        case 5:
            text += static_cast<wchar_t>(L'a' + pick(26));
            break;
        default:
            text += pieces[pick(std::size(pieces))];
            break;
        }
    }

    std::mt19937 random;
};

// A known fault of SQLite itself, in reading rather than storing: in a
// UTF-16 archive (the test archives are made so), a text long enough to
// spill onto overflow pages that begins with U+FEFF or U+FFFE is read back
// as one that begins with a byte order mark, whoever reads it.
bool sqliteMisreadsLongUtf16Text(const std::wstring& text)
{
    return text.size() > 1000 && (text[0] == 0xFEFF || text[0] == 0xFFFE);
}

// One event of the random run, as the host raised it.
struct RaisedChange {
    std::optional<std::wstring> contactId;     // nullopt: a null pointer
    std::optional<std::wstring> networkName;
    std::optional<std::wstring> description;
    bool withContact = true;
    int32_t sid = 0;
    int32_t statusCode = 0;
    int64_t time = 0;
};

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

TEST_F(BadInput, RandomEventsNeitherCrashNorTouchTheHostsRecords)
{
    constexpr int eventCount = 400;
    Watchdog watchdog(180s, "random protocol events");
    TextSource source(20260518);
    std::vector<RaisedChange> stored;

    for (int n = 0; n < eventCount; ++n) {
        SCOPED_TRACE("event " + std::to_string(n));
        const bool statusChange = !source.chance(20);
        Guarded<ProtocolEvent> event;
        event.value.eventType = statusChange || source.chance(50) ? 3 : source.int32();
        event.value.eventSubtype = statusChange || (event.value.eventType != 3 && source.chance(50))
                                       ? 2
                                       : source.int32();
        if (!statusChange && event.value.eventType == 3 && event.value.eventSubtype == 2)
            event.value.eventSubtype = 0;

        RaisedChange raised;
        raised.withContact = !source.chance(5);
        if (!source.chance(5))
            raised.contactId = source.text();
        if (!source.chance(5))
            raised.networkName = source.pick(4) ? source.text().substr(0, 20) : L"GG";
        if (!source.chance(5))
            raised.description = source.text();
        raised.sid = source.int32();
        raised.statusCode = source.int32();
        raised.time = source.int64();

        const GuardedText contactId(raised.contactId.value_or(L""));
        const GuardedText networkName(raised.networkName.value_or(L""));
        const GuardedText description(raised.description.value_or(L""));
        Guarded<ContactData> contact;
        contact.value.size = sizeof(ContactData);
        contact.value.contactId = raised.contactId ? contactId.c_str() : nullptr;
        contact.value.networkName = raised.networkName ? networkName.c_str() : nullptr;
        contact.value.networkSid = raised.sid;
        Guarded<StatusChange> change;
        change.value.contact = raised.withContact ? &contact.value : nullptr;
        change.value.statusCode = raised.statusCode;
        change.value.description = raised.description ? description.c_str() : nullptr;
        change.value.time = raised.time;
        const ProtocolEvent eventBefore = event.value;
        const ContactData contactBefore = contact.value;
        const StatusChange changeBefore = change.value;

        // A payload the recorder must not touch faults on any access.
        const bool nullPayload = statusChange && source.chance(2);
        const LPARAM payload = !statusChange ? reinterpret_cast<LPARAM>(reliability::noAccessPage())
                               : nullPayload ? 0
                                             : reinterpret_cast<LPARAM>(&change.value);
        standin::clearRecords();
        EXPECT_EQ(standin::raiseProtocolEvent(reinterpret_cast<WPARAM>(&event.value), payload), 0);

        EXPECT_TRUE(event.canariesIntact() && contact.canariesIntact() && change.canariesIntact());
        EXPECT_TRUE(contactId.intact() && networkName.intact() && description.intact());
        EXPECT_EQ(std::memcmp(&eventBefore, &event.value, sizeof eventBefore), 0);
        EXPECT_EQ(std::memcmp(&contactBefore, &contact.value, sizeof contactBefore), 0);
        EXPECT_EQ(std::memcmp(&changeBefore, &change.value, sizeof changeBefore), 0);

        const std::vector<std::wstring> log = standin::logMessages();
        if (!statusChange) {
            EXPECT_TRUE(log.empty()) << "logged for an event of another kind";
            continue;
        }
        if (nullPayload) {
            EXPECT_TRUE(standin::hostCalls().empty()) << "a status change without its payload";
            continue;
        }
        // The line comes first and whole up to 2047 code units; nothing fails.
        const std::wstring line = (std::to_wstring(raised.statusCode) + L" " +
                                   raised.description.value_or(L""))
                                      .substr(0, 2047);
        ASSERT_EQ(log.size(), 1u) << (log.size() > 1 ? utf8(log[1]) : "");
        EXPECT_TRUE(log[0] == line) << "log line of " << log[0].size() << " units";
        stored.push_back(raised);
    }

    const std::vector<StoredRow> rows = readRows(database);
    ASSERT_EQ(rows.size(), stored.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("stored change " + std::to_string(i));
        const RaisedChange& raised = stored[i];
        const StoredRow& row = rows[i];
        const bool contact = raised.withContact;
        auto expectText = [](const StoredValue& value, const std::wstring& given, const char* name) {
            EXPECT_EQ(value.type, 3) << name << " is not stored as text";
            if (sqliteMisreadsLongUtf16Text(given))
                return;
            // Exactly as given, lone surrogates included: SQLite keeps them.
            EXPECT_TRUE(value.text == given)
                << name << ": " << value.text.size() << " units stored of " << given.size();
        };
        expectText(row[0], contact ? raised.contactId.value_or(L"") : L"", "contact_id");
        expectText(row[1], contact ? raised.networkName.value_or(L"") : L"", "contact_net");
        EXPECT_EQ(row[2].integer, contact ? raised.sid : 0);
        EXPECT_EQ(row[3].integer, raised.statusCode);
        expectText(row[4], raised.description.value_or(L""), "desc_text");
        EXPECT_EQ(row[5].integer, raised.time);
    }
}

}  // namespace
