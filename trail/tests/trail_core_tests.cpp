// trail's core on its own: dates, the read-only URI, text matching, the
// batched reader and the export formats.
#include "trail/core/archive_reader.h"
#include "trail/core/contacts.h"
#include "trail/core/dates.h"
#include "trail/core/filter.h"
#include "trail/core/formats.h"
#include "trail/core/text_match.h"
#include "trail/report/calendar.h"
#include "trail/report/durations.h"
#include "trail/tests/trail_fixture.h"

#include "archive/utf16_text.h"
#include "common/archive_file.h"
#include "common/file_system.h"
#include "common/text.h"

#include <sqlite3.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using namespace trail;
using trail_testing::execSql;
using trail_testing::makeFixtureProfile;

// The rowids a read of the snapshot hands on, in its order: by date or
// newest first, in batches of batch rows, of every contact or of "a".
// The shares a read reports as it goes: never back, and to the whole.
struct ProgressSeen {
    double last = -1;
    std::function<void(double)> watch()
    {
        return [this](double share) {
            EXPECT_GE(share, last);
            last = share;
        };
    }
};

std::vector<int64_t> readRowids(Database& database, const Snapshot& snapshot, bool newestFirst,
                                int batch, bool onlyA,
                                const std::function<void(double)>& progress = {})
{
    ReadRequest request;
    request.snapshot = snapshot;
    request.order = newestFirst ? ReadOrder::newestFirst : ReadOrder::byDate;
    request.batchRows = batch;
    if (onlyA)
        request.contactId = "a";
    std::vector<int64_t> rowids;
    readChanges(
        database, request,
        [&](const Change& change) {
            rowids.push_back(change.rowid);
            // Whichever way it was read, the row's key hashed as a command would.
            EXPECT_EQ(change.contactHash, contactHash(change.contactId, change.network, change.sid));
        },
        progress);
    return rowids;
}

// Every change of the archive as it stands, in rowid order.
std::vector<Change> readEveryChange(Database& database)
{
    ReadRequest request;
    request.snapshot = takeSnapshot(database);
    std::vector<Change> changes;
    readChanges(database, request, [&](const Change& change) { changes.push_back(change); });
    std::sort(changes.begin(), changes.end(),
              [](const Change& a, const Change& b) { return a.rowid < b.rowid; });
    return changes;
}

TEST(DateOption, ReadsLocalDatesAndTimesWithOffsets)
{
    // TZ=UTC: local time is UTC. 1765756800 is 2025-12-15 00:00 UTC.
    const struct {
        const char* text;
        int64_t start;
        int64_t end;
    } cases[] = {
        {"2025-12-15", 1765756800, 1765756800 + 86400},
        {"2025-12-15 08:30", 1765787400, 1765787400 + 60},
        {"2025-12-15T08:30", 1765787400, 1765787400 + 60},
        {"2025-12-15 08:30:15", 1765787415, 1765787416},
        {"2025-12-15T08:30:00Z", 1765787400, 1765787401},
        {"2025-12-15T09:30:00+01:00", 1765787400, 1765787401},
        {"2025-12-15T03:00-05:30", 1765787400, 1765787460},
        // Any offset that two digits of hours say, beyond the world's zones.
        {"2025-12-15T23:30:00+23:00", 1765758600, 1765758601},
        {"2024-02-29", 1709164800, 1709164800 + 86400},
        {"2025-12-31", 1767139200, 1767225600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto span = parseDateOption(c.text);
        ASSERT_TRUE(span.has_value());
        EXPECT_EQ(span->start, c.start);
        EXPECT_EQ(span->end, c.end);
    }
    for (const char* bad : {"", "2025", "2025-12", "15.12.2025", "2025-13-01", "2025-02-29",
                            "2025-12-32", "2025-12-15 24:00", "2025-12-15 08:60", "2025-12-15 8:30",
                            "2025-12-15T08:30:00+01", "2025-12-15T08:30:00 Z", "2025-12-15x",
                            "1969-12-31", "2025-12-15T08:30:00+24:00", "2025-12-15T08:30:00+01:60",
                            "2025-12-15Z", "+2025-12-15"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseDateOption(bad).has_value());
    }
}

TEST(DateText, WritesUtcAndLocalIso8601)
{
    EXPECT_EQ(utcText(1765781880), "2025-12-15T06:58:00Z");
    EXPECT_EQ(utcText(-1), "1969-12-31T23:59:59Z");
    EXPECT_EQ(utcText(95617584000), "5000-01-01T00:00:00Z");
    EXPECT_EQ(utcText(253402300800), "");   // year 10000
    EXPECT_EQ(localText(1765781880), "2025-12-15T06:58:00+00:00");
    EXPECT_EQ(localText(-1), "");
}

TEST(ReadOnlyUri, EscapesWhatWouldChangeTheName)
{
    const struct {
        const wchar_t* path;
        bool immutable;
        const char* uri;
    } cases[] = {
        {L"C:\\Users\\ala\\database.sq3", false, "file:///C:/Users/ala/database.sq3?mode=ro"},
        {L"C:\\100% pewne\\#1\\db?.sq3", false, "file:///C:/100%25%20pewne/%231/db%3F.sq3?mode=ro"},
        {L"D:\\Łódź\\a&b=c.sq3", false, "file:///D:/%C5%81%C3%B3d%C5%BA/a%26b%3Dc.sq3?mode=ro"},
        {L"\\\\serwer\\udział\\db.sq3", false, "file:////serwer/udzia%C5%82/db.sq3?mode=ro"},
        {L"E:\\kopia&immutable=0\\db.sq3", true,
         "file:///E:/kopia%26immutable%3D0/db.sq3?mode=ro&immutable=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        EXPECT_EQ(readOnlyUri(c.path, c.immutable), c.uri);
    }
}

TEST(ReadOnlyUri, OpensAnArchiveWhosePathHoldsUriCharacters)
{
    const std::wstring folder = trail_testing::makeTempFolder(L"uri");
    const std::wstring odd = folder + L"100% #pewne&mode=rw Łódź\\";
    ASSERT_TRUE(CreateDirectoryW(odd.c_str(), nullptr));
    const std::wstring path = odd + L"database.sq3";
    execSql(path, std::string(host_support::archiveTableSql) +
                      ";INSERT INTO wtw_desc VALUES ('a','GG',1,1,'x',0)");
    Database database(path);
    checkArchiveTable(database);
    EXPECT_FALSE(takeSnapshot(database).empty);
    // A writing statement is refused: the connection is read-only.
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(database.handle(), "DELETE FROM wtw_desc", nullptr, nullptr, &error),
              SQLITE_READONLY);
    sqlite3_free(error);
}

// In a UTF-8 database a value's bytes where they lie are those of its
// text, zero bytes and all; NULL alone has no pointer.
TEST(Statement, GivesEachValuesStoredBytesAsItsText)
{
    const std::wstring path = trail_testing::makeTempFolder(L"stored-bytes") + L"values.sq3";
    execSql(path, "PRAGMA encoding='UTF-8';CREATE TABLE t(v);INSERT INTO t VALUES (NULL),(''),('Żółw'),(x''),(x'00ff41'),"
                  "(42),(-1.5),(CAST('a' || char(0) || 'b' AS TEXT))");
    Database database(path);
    Statement values(database, "SELECT v, typeof(v) FROM t ORDER BY rowid");
    const std::vector<std::pair<bool, std::string>> expected = {
        {false, ""}, {true, ""}, {true, "Żółw"}, {true, ""}, {true, std::string("\0\xff" "A", 3)},
        {true, "42"}, {true, "-1.5"}, {true, std::string("a\0b", 3)}};
    for (const auto& [present, bytes] : expected) {
        ASSERT_TRUE(values.step());
        SCOPED_TRACE(values.text(1));
        const std::string_view view = values.storedBytes(0);
        EXPECT_EQ(view.data() != nullptr, present);
        EXPECT_EQ(std::string(view), bytes);
    }
}

// A connection's reads come from a window of the file read ahead: every
// read after another connection's commit sees what it wrote, in a
// rollback-journal archive and in a WAL one (its log checkpointed into the
// file or not), read forward and back through a table of many windows, its
// pages of 512 bytes to 64 KB (two to a window).
TEST(Database, ReadsWhatAnotherConnectionCommittedSinceItsLastRead)
{
    struct Case {
        const char* name;
        const char* journal;
        bool checkpoint;
        int pageSize;
    };
    // Some 800 KB: six windows.
    const int64_t rows = 6000;
    for (const Case& mode : {Case{"rollback journal", "DELETE", false, 4096},
                             Case{"WAL", "WAL", false, 4096},
                             Case{"WAL, checkpointed", "WAL", true, 4096},
                             Case{"pages of 512 bytes", "DELETE", false, 512},
                             Case{"pages of 64 KB", "DELETE", false, 65536}}) {
        SCOPED_TRACE(mode.name);
        const std::wstring path =
            trail_testing::makeTempFolder(L"read-ahead-" + host_support::wide(mode.journal) +
                                          (mode.checkpoint ? L"-checkpoint" : L"") + L"-" +
                                          std::to_wstring(mode.pageSize)) +
            L"database.sq3";
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open16(path.c_str(), &writer), SQLITE_OK);
        const auto write = [&](const std::string& sql) {
            ASSERT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(writer);
        };
        write("PRAGMA page_size=" + std::to_string(mode.pageSize) + ";PRAGMA journal_mode=" +
              mode.journal + ";PRAGMA wal_autocheckpoint=0;PRAGMA synchronous=OFF;" +
              host_support::archiveTableSql +
              ";WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" +
              std::to_string(rows) + ") "
              "INSERT INTO wtw_desc(contact_id,desc_text,change_date) "
              "SELECT 'a', printf('%.*c', 60 + i % 40, 'x'), i FROM n");

        Database database(path);
        Statement forward(database, "SELECT count(*), sum(change_date) FROM wtw_desc");
        Statement back(database, "SELECT change_date FROM wtw_desc ORDER BY rowid DESC");
        const auto expectRows = [&](int64_t count, int64_t sum, const char* when) {
            SCOPED_TRACE(when);
            ASSERT_TRUE(forward.step());
            EXPECT_EQ(forward.integer(0), count);
            EXPECT_EQ(forward.integer(1), sum);
            forward.reset();
            int64_t backCount = 0, backSum = 0;
            while (back.step()) {
                ++backCount;
                backSum += back.integer(0);
            }
            back.reset();
            EXPECT_EQ(backCount, count);
            EXPECT_EQ(backSum, sum);
        };
        const auto sumTo = [](int64_t n) { return n * (n + 1) / 2; };
        const int64_t sum = sumTo(rows);
        expectRows(rows, sum, "as written");
        // Every page changed in place, then half the rows gone from the middle.
        write("UPDATE wtw_desc SET change_date = change_date + 1");
        if (mode.checkpoint)
            write("PRAGMA wal_checkpoint(TRUNCATE)");
        expectRows(rows, sum + rows, "each date one later");
        write("DELETE FROM wtw_desc WHERE rowid BETWEEN " + std::to_string(rows / 4 + 1) + " AND " +
              std::to_string(rows * 3 / 4));
        if (mode.checkpoint)
            write("PRAGMA wal_checkpoint(TRUNCATE)");
        const int64_t gone = sumTo(rows * 3 / 4) - sumTo(rows / 4) + rows / 2;
        expectRows(rows / 2, sum + rows - gone, "half the rows gone");
        sqlite3_close(writer);
    }
}

TEST(TextMatch, IgnoresCaseAndDiacriticsPolishIncluded)
{
    const struct {
        const char* needle;
        const char* text;
        bool found;
    } cases[] = {
        {"zolw", "Żółw", true},
        {"ZOLW", "mały żółw", true},
        {"LODZ", "Łódź", true},
        {"łódź", "LODZ", true},
        {"zazolc gesla jazn", "Zażółć gęślą jaźń", true},
        {"ŹDŹBŁO", "zdzblo", true},
        {"swiat", "Wesołych Świąt!", true},
        {"cafe", "Café", true},
        {"", "anything", true},
        {"kot", "Żółw", false},
        {"l", "Ł", true},
        // Case folding, not only lower case: the capital sharp s, ß as
        // "ss", the ligatures as their letters.
        {"straße", "STRAẞE", true},
        {"strasse", "Straße", true},
        {"STRASSE", "ulica straße 5", true},
        {"ß", "Strasse", true},
        {"strase", "Straße", false},
        {"encyklopaedia", "Encyklopædia", true},
        {"oeuvre", "Œuvre", true},
        {"film", "\xEF\xAC\x81lm", true},   // the ligature fi
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.needle) + " in " + c.text);
        EXPECT_EQ(TextMatcher(c.needle).matches(c.text), c.found);
    }
}

// Every row, in either order, with and without a contact, at any batch
// size, merged by runs or by keys sorted in memory: the fixture's rows in
// date order. Its hostile rows were recorded after the others, dated
// before them (-1 and NULL, which reads as 0) and after (the year 5000 and
// 1e300).
// Contacts numbered in the order first met, the same number for the same
// id, network and sid however many contacts come between, a new one for
// any byte of difference (ids that begin alike, a network or sid apart).
TEST(ContactNumbers, NumberEachContactOnceByItsIdNetworkAndSid)
{
    struct Key {
        std::string id, network;
        int32_t sid;
    };
    std::vector<Key> keys = {{"", "", 0},          {"a", "", 0},         {"", "a", 0},
                             {"a", "GG", 1},       {"a", "GG", 2},       {"a", "GG", -1},
                             {"a", "gg", 1},       {"ab", "GG", 1},      {"abcdefgh", "GG", 1},
                             {"abcdefghi", "GG", 1}, {"abcdefgh", "iGG", 1},
                             {"kontakt002@jabber.example.org", "XMPP", 3},
                             {"kontakt003@jabber.example.org", "XMPP", 3},
                             {"\xC5\x81\xC3\xB3" "d\xC5\xBA", "GG", 1}};
    for (int i = 0; i < 500; ++i)   // past any table's first size
        keys.push_back({std::to_string(4200000 + i * 131), i % 2 ? "GG" : "TLEN", i % 4});
    ContactNumbers numbers;
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(keys[i].id + "/" + keys[i].network + "/" + std::to_string(keys[i].sid));
            EXPECT_EQ(numbers.numberOf(keys[i].id, keys[i].network, keys[i].sid), i);
        }
    }
    ASSERT_EQ(numbers.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_TRUE(numbers.key(i) == (ContactKey{keys[i].id, keys[i].network, keys[i].sid}));
}

TEST(ReadChanges, ReadsEveryRowInBatchesOfAnySize)
{
    const auto profile = makeFixtureProfile(L"batches");
    Database database(profile.database);

    const struct {
        const char* name;
        ReadOrder order;
        std::optional<std::string> contact;
        std::vector<int64_t> rowids;
    } cases[] = {
        {"by date", ReadOrder::byDate, std::nullopt, {12, 9, 1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 11}},
        {"newest first", ReadOrder::newestFirst, std::nullopt,
         {11, 13, 10, 8, 7, 6, 5, 4, 3, 2, 1, 9, 12}},
        {"one contact", ReadOrder::byDate, std::string("4213377"), {1, 4, 5, 7}},
        {"one contact, newest first", ReadOrder::newestFirst, std::string("4213377"), {7, 5, 4, 1}},
        {"hostile contact", ReadOrder::byDate, std::string("intruz"), {12, 10, 13, 11}},
        {"no such contact", ReadOrder::newestFirst, std::string("nobody"), {}},
    };
    const struct {
        const char* name;
        MergeLimits limits;
    } ways[] = {{"merged", MergeLimits{}}, {"keys sorted", MergeLimits{0, 0}}};
    for (const auto& way : ways) {
        const Snapshot snapshot = takeSnapshot(database, way.limits);
        ASSERT_FALSE(snapshot.empty);
        EXPECT_EQ(snapshot.rows, 13);
        ASSERT_NE(snapshot.order, nullptr);
        EXPECT_EQ(snapshot.order->runs.size(), way.limits.runs > 0 ? 3u : 0u);
        for (const auto& c : cases) {
            for (const int batch : {1, 2, 3, 4, 100}) {
                SCOPED_TRACE(std::string(way.name) + ", " + c.name + ", batches of " +
                             std::to_string(batch));
                ReadRequest request;
                request.snapshot = snapshot;
                request.order = c.order;
                request.contactId = c.contact;
                request.batchRows = batch;
                std::vector<int64_t> rowids;
                ProgressSeen progress;
                readChanges(
                    database, request, [&](const Change& change) { rowids.push_back(change.rowid); },
                    progress.watch());
                EXPECT_EQ(rowids, c.rowids);
                EXPECT_DOUBLE_EQ(progress.last, 1.0);
            }
        }
    }
}

// An archive in date order is read ahead in chunks of a batch's rowids, by
// two connections at once: with rows removed here and there (chunks of
// fewer rows, or none) and at the end, every row comes once and in order,
// of every contact or of one, by date or newest first, and the progress
// climbs to the whole.
TEST(ReadChanges, ReadsAheadInChunksOfRowidsWhateverRowsAreGone)
{
    const std::wstring path = trail_testing::makeTempFolder(L"chunks") + L"database.sq3";
    std::string sql = std::string(host_support::archiveTableSql) + ";";
    for (int i = 1; i <= 40; ++i)
        sql += "INSERT INTO wtw_desc(contact_id,change_date) VALUES ('" + std::string(i % 2 ? "a" : "b") +
               "'," + std::to_string(1765781880 + i) + ");";
    sql += "DELETE FROM wtw_desc WHERE rowid BETWEEN 5 AND 9 OR rowid IN (20, 21) OR rowid > 36;";
    execSql(path, sql);
    std::vector<int64_t> every, ofA;
    for (int64_t i = 1; i <= 36; ++i) {
        if ((i >= 5 && i <= 9) || i == 20 || i == 21)
            continue;
        every.push_back(i);
        if (i % 2)
            ofA.push_back(i);
    }
    Database database(path);
    const Snapshot snapshot = takeSnapshot(database);
    ASSERT_FALSE(snapshot.order) << "one run, read ahead";
    for (const int batch : {1, 2, 3, 5, 7, 100}) {
        for (const bool newestFirst : {false, true}) {
            for (const bool onlyA : {false, true}) {
                SCOPED_TRACE("batches of " + std::to_string(batch) + (newestFirst ? ", newest first" : "") +
                             (onlyA ? ", of a" : ""));
                std::vector<int64_t> expected = onlyA ? ofA : every;
                if (newestFirst)
                    std::reverse(expected.begin(), expected.end());
                ProgressSeen progress;
                EXPECT_EQ(readRowids(database, snapshot, newestFirst, batch, onlyA, progress.watch()),
                          expected);
                EXPECT_DOUBLE_EQ(progress.last, 1.0);
            }
        }
    }
}

// A large archive is read while its light pass runs, as if its rowid
// order were its date order; the rows read meanwhile are handed on once
// the pass says so, else left for the read the settled snapshot asks for:
// the clock set back (runs to merge, or too many: keys sorted), rows gone
// so that chunks of rowids would be mostly empty. Either way every row
// comes once, in the order the settled snapshot gives, rows added since
// the snapshot began are not read, and the progress climbs to the whole.
TEST(ReadChanges, ReadsAheadOfTheLightPassWhatItSaysToRead)
{
    constexpr int rows = 60000;   // the light pass in parts (of 25,000 rowids at least)
    const struct {
        const char* name;
        const char* change;   // made to the archive in date order
        MergeLimits limits;
    } cases[] = {
        {"in date order", "", {}},
        {"the clock set back", "UPDATE wtw_desc SET change_date = 5 WHERE rowid = 40000", {}},
        {"the clock set back, keys sorted", "UPDATE wtw_desc SET change_date = 5 WHERE rowid = 40000",
         {0, 0}},
        {"most rows gone", "DELETE FROM wtw_desc WHERE rowid BETWEEN 10 AND 58000", {}},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path =
            trail_testing::makeTempFolder(L"ahead-of-pass-" + std::to_wstring(index++)) +
            L"database.sq3";
        execSql(path, std::string(host_support::archiveTableSql) +
                          ";WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                          std::to_string(rows) +
                          ") INSERT INTO wtw_desc(contact_id,change_date) SELECT "
                          "CASE i % 2 WHEN 1 THEN 'a' ELSE 'b' END, 1765781880 + i FROM n;" +
                          c.change);
        Database database(path);
        const Snapshot settled = takeSnapshot(database, c.limits);
        ASSERT_EQ(settled.order != nullptr, std::string(c.change).rfind("UPDATE", 0) == 0);
        // The messenger, writing while the pass reads.
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open16(path.c_str(), &writer), SQLITE_OK);
        sqlite3_busy_timeout(writer, 5000);
        const auto write = [&](const std::string& sql) {
            EXPECT_EQ(sqlite3_exec(writer, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        };
        for (const bool newestFirst : {false, true}) {
            for (const bool onlyA : {false, true}) {
                for (const int batch : {1000, 4096}) {
                    SCOPED_TRACE(std::string(newestFirst ? "newest first" : "by date") +
                                 (onlyA ? ", contact a" : "") + ", batches of " +
                                 std::to_string(batch));
                    const std::vector<int64_t> expected =
                        readRowids(database, settled, newestFirst, batch, onlyA);
                    ASSERT_FALSE(expected.empty());
                    const Snapshot begun = beginSnapshot(database, c.limits);
                    if (std::thread::hardware_concurrency() > 1) {
                        EXPECT_NE(begun.pending, nullptr);
                    }
                    EXPECT_EQ(rowsAtMost(begun), begun.pending ? settled.lastRowid - settled.firstRowid + 1
                                                               : settled.rows);
                    write("INSERT INTO wtw_desc(contact_id,change_date) VALUES ('a', 1)");
                    ProgressSeen progress;
                    EXPECT_EQ(readRowids(database, begun, newestFirst, batch, onlyA, progress.watch()),
                              expected);
                    EXPECT_DOUBLE_EQ(progress.last, 1.0);
                    const Snapshot after = settle(database, begun);
                    EXPECT_EQ(after.pending, nullptr);
                    EXPECT_EQ(after.rows, settled.rows);
                    EXPECT_EQ(after.latestSeconds, settled.latestSeconds);
                    EXPECT_EQ(after.order != nullptr, settled.order != nullptr);
                    EXPECT_EQ(after.lastRowid, settled.lastRowid);
                    write("DELETE FROM wtw_desc WHERE rowid > " + std::to_string(settled.lastRowid));
                }
            }
        }
        sqlite3_close(writer);
    }
}

// A WAL archive with changes in its -wal only (a messenger that ended
// without its last checkpoint): the second connection reads what the
// first does, the log's rows as well.
TEST(ReadChanges, ReadsTheLogOfAWalArchiveOnBothConnections)
{
    const std::wstring path = trail_testing::makeTempFolder(L"chunks-wal") + L"database.sq3";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open16(path.c_str(), &db), SQLITE_OK);
    std::string sql = "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;" +
                      std::string(host_support::archiveTableSql) + ";";
    for (int i = 1; i <= 20; ++i) {
        sql += "INSERT INTO wtw_desc(contact_id,change_date) VALUES ('a'," +
               std::to_string(1765781880 + i) + ");";
        if (i == 10)
            sql += "PRAGMA wal_checkpoint(TRUNCATE);";
    }
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close(db);
    std::string log;
    ASSERT_TRUE(host_support::readFile(path + L"-wal", log) && !log.empty());

    Database database(path);
    const Snapshot snapshot = takeSnapshot(database);
    ASSERT_FALSE(snapshot.order) << "one run, read ahead";
    std::vector<int64_t> every;
    for (int64_t i = 1; i <= 20; ++i)
        every.push_back(i);
    EXPECT_EQ(readRowids(database, snapshot, false, 3, false), every);
    std::reverse(every.begin(), every.end());
    EXPECT_EQ(readRowids(database, snapshot, true, 3, false), every);
}

// Rowids at both ends of 64 bits and far apart (a table edited by hand),
// in one run or in five (the dates falling): no batch bound overflows, no
// gap is walked, and the progress ends at the whole.
TEST(ReadChanges, ReadsRowidsAtTheEndsOf64Bits)
{
    const std::vector<int64_t> all = {INT64_MIN, -5, 0, 7, INT64_MAX};
    const std::vector<int64_t> ofA = {INT64_MIN, 0, INT64_MAX};
    for (const bool falling : {false, true}) {
        const std::wstring path =
            trail_testing::makeTempFolder(falling ? L"rowids-falling" : L"rowids") + L"database.sq3";
        execSql(path, std::string(host_support::archiveTableSql) +
                          ";INSERT INTO wtw_desc(rowid,contact_id,change_date) VALUES "
                          "(-9223372036854775808,'a',5),(-5,'b',4),(0,'a',3),(7,'b',2),"
                          "(9223372036854775807,'a',1)" +
                          (falling ? "" : ";UPDATE wtw_desc SET change_date=NULL"));
        Database database(path);
        for (const MergeLimits limits : {MergeLimits{}, MergeLimits{0, 0}}) {
            const Snapshot snapshot = takeSnapshot(database, limits);
            EXPECT_EQ(snapshot.firstRowid, INT64_MIN);
            EXPECT_EQ(snapshot.lastRowid, INT64_MAX);
            EXPECT_EQ(snapshot.order != nullptr, falling);
            for (const int batch : {1, 2, 4096}) {
                for (const bool newestFirst : {false, true}) {
                    for (const bool onlyA : {false, true}) {
                        SCOPED_TRACE(std::string(falling ? "falling dates" : "one run") +
                                     (limits.runs == 0 ? ", keys sorted" : "") + ", batch " +
                                     std::to_string(batch) + (newestFirst ? ", newest first" : "") +
                                     (onlyA ? ", one contact" : ""));
                        double lastShare = -1;
                        const std::vector<int64_t> rowids =
                            readRowids(database, snapshot, newestFirst, batch, onlyA,
                                       [&](double share) { lastShare = share; });
                        std::vector<int64_t> expected = onlyA ? ofA : all;
                        if (newestFirst != falling)
                            std::reverse(expected.begin(), expected.end());
                        EXPECT_EQ(rowids, expected);
                        EXPECT_DOUBLE_EQ(lastShare, 1.0);
                    }
                }
            }
        }
    }
}

// Rows are read as the page reads them, whatever they hold.
TEST(ReadChanges, ReadsHostileRowsAsThePageDoes)
{
    const auto profile = makeFixtureProfile(L"hostile");
    Database database(profile.database);
    const std::vector<Change> rows = readEveryChange(database);
    ASSERT_EQ(rows.size(), 13u);

    const Change& nulls = rows[8];
    EXPECT_EQ(nulls.contactId, "");
    EXPECT_EQ(nulls.network, "");
    EXPECT_EQ(nulls.sid, 0);
    EXPECT_EQ(nulls.statusCode, 0);
    EXPECT_EQ(nulls.description, "");
    EXPECT_EQ(nulls.time, 0);
    EXPECT_EQ(pageDateText(nulls), "00:00:00 01.01.1970");

    const Change& blob = rows[9];
    EXPECT_EQ(blob.description, "AB\xEF\xBF\xBD" "C");   // the invalid byte as U+FFFD
    EXPECT_EQ(blob.time, 1766150000);                        // the fraction cut off
    EXPECT_EQ(pageDateText(blob), "13:13:20 19.12.2025");

    const Change& huge = rows[10];
    EXPECT_EQ(statusText(huge.statusCode), "Dostępny");      // 2^64 + 1
    EXPECT_EQ(huge.description, "Łódź \xEF\xBF\xBD");
    EXPECT_FALSE(huge.time.has_value());
    EXPECT_EQ(pageDateText(huge), "");

    const Change& early = rows[11];
    EXPECT_EQ(early.sid, INT32_MAX);
    EXPECT_EQ(statusText(early.statusCode), "Nieznany");
    EXPECT_EQ(early.time, -1);
    EXPECT_EQ(pageDateText(early), "");

    EXPECT_EQ(rows[12].time, 95617584000);
    EXPECT_EQ(pageDateText(rows[12]), "");
}

// The reader's local offset of a change answers whether it takes part,
// as the calendar does of its seconds: a negative fraction of a second
// counts from the second before the one its time is cut to.
TEST(ReadChanges, GiveALocalOffsetThatSaysWhetherAChangeTakesPartInDurations)
{
    const std::wstring archive = trail_testing::makeTempFolder(L"takes_part") + L"archive.sq3";
    std::string sql = "CREATE TABLE wtw_desc (contact_id TEXT, contact_net TEXT, contact_net_sid "
                      "INTEGER, status_code INTEGER, desc_text TEXT, change_date INTEGER);";
    const char* const dates[] = {"0",  "0.25", "-0.5", "-1", "-1.5", "1765756800.75", "'1765756800'",
                                 "32535215999", "32535215999.5", "32535216000", "1e300",
                                 "-9.3e18", "NULL"};
    for (const char* date : dates)
        sql += std::string("INSERT INTO wtw_desc VALUES ('a', 'GG', 1, 2, '', ") + date + ");";
    trail_testing::execSql(archive, sql);

    Database database(archive);
    ReadRequest request;
    request.snapshot = takeSnapshot(database);
    std::vector<Change> changes;
    readChanges(database, request, [&](const Change& change) { changes.push_back(change); });
    ASSERT_EQ(changes.size(), std::size(dates));
    MessengerSessions sessions;
    sessions.notAfter = 1765756800;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.seconds);
        EXPECT_EQ(isRepresentableTime(change), isRepresentableTime(change.seconds));
        EXPECT_EQ(takesPart(sessions, change), takesPart(sessions, change.seconds));
        if (change.seconds == 1765756800.75 || change.seconds == -1.5 || change.seconds == 1e300) {
            EXPECT_EQ(isRepresentableTime(change), change.seconds > 0 && change.seconds < 1e300);
        }
    }
}

// Texts reach trail as the page's conversion leaves them: well-formed
// UTF-8 as it is, anything else through Windows' conversion (U+FFFD).
TEST(ReadChanges, ConvertsTextsAsWindowsDoes)
{
    const struct {
        const char* name;
        const char* hex;
    } cases[] = {
        {"ASCII", "6B6F74"},
        {"Polish", "C5BCC3B3C582C59B"},
        {"four bytes", "F09F9880"},
        {"highest code point", "F48FBFBF"},
        {"beyond U+10FFFF", "F4908080"},
        {"overlong two bytes", "C080"},
        {"overlong three bytes", "E08080"},
        {"surrogate", "EDA080"},
        {"cut short", "E282"},
        {"lone continuation", "80"},
        {"invalid lead", "F8888080"},
        {"invalid in the middle", "61FF62"},
    };
    const std::wstring folder = trail_testing::makeTempFolder(L"utf8");
    const std::wstring path = folder + L"database.sq3";
    std::string sql = "PRAGMA encoding='UTF-8';" + std::string(host_support::archiveTableSql) + ";";
    for (const auto& c : cases)
        sql += std::string("INSERT INTO wtw_desc VALUES ('a','GG',1,1,CAST(X'") + c.hex +
               "' AS TEXT),0);";
    execSql(path, sql);

    Database database(path);
    const std::vector<Change> rows = readEveryChange(database);
    ASSERT_EQ(rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string bytes;
        for (const char* h = cases[i].hex; h[0] && h[1]; h += 2)
            bytes += static_cast<char>(std::stoi(std::string(h, 2), nullptr, 16));
        EXPECT_EQ(rows[i].description, host_support::utf8(host_support::wide(bytes)));
    }
}

// Date order whatever the clock did: change_date as the page reads it,
// the rowid breaking ties, whether the runs are merged or every key sorted,
// in batches of any size, for every contact or one.
TEST(ReadChanges, ReadsInDateOrderWhateverTheClockDid)
{
    const struct {
        const char* name;
        const char* rows;   // (contact_id, change_date) in rowid order
        std::vector<int64_t> byDate;
        size_t runs;        // of dates that never decrease, in rowid order
        double latest;      // the date of the last row by date
    } cases[] = {
        {"a clock never set back", "('a',1),('b',2),('a',2),('a',9)", {1, 2, 3, 4}, 1, 9},
        {"the clock set back", "('a',36000),('a',28800),('b',32400),('a',39600)", {2, 3, 1, 4}, 2,
         39600},
        {"equal dates in rowid order", "('a',5),('b',5),('a',3),('b',5)", {3, 1, 2, 4}, 2, 5},
        {"set back twice, the runs overlapping",
         "('a',10),('b',20),('a',30),('b',15),('a',25),('b',5),('a',35)", {6, 1, 4, 2, 5, 3, 7}, 3,
         35},
        // Not SQLite's order (NULL, -1, 11, 11.5, then the texts).
        {"dates as the page reads them", "('a','12 s'),('b',11),('a',11.5),('b',NULL),('a','x'),('b','-1')",
         {6, 4, 5, 2, 3, 1}, 4, 12},
    };
    int index = 0;
    // Spread, the rowids lie a million apart: the light pass over the dates
    // is read in parts at once (of 1,500,000 rowids or so), a part's first
    // row starting a run or going on the run before.
    for (const auto& c : cases) {
        for (const int64_t spread : {1, 1000000}) {
            const std::wstring path =
                trail_testing::makeTempFolder(L"date-order-" + std::to_wstring(index++)) +
                L"database.sq3";
            execSql(path, std::string(host_support::archiveTableSql) +
                              ";INSERT INTO wtw_desc(contact_id,change_date) VALUES " + c.rows +
                              ";UPDATE wtw_desc SET rowid=rowid*" + std::to_string(spread));
            Database database(path);
            std::vector<int64_t> ofA;
            {
                Statement rowids(database, "SELECT rowid FROM wtw_desc WHERE contact_id='a'");
                while (rowids.step())
                    ofA.push_back(rowids.integer(0));
            }
            for (const MergeLimits limits : {MergeLimits{}, MergeLimits{0, 0}}) {
                const Snapshot snapshot = takeSnapshot(database, limits);
                const bool sorted = limits.runs == 0 && c.runs > 1;
                SCOPED_TRACE(std::string(c.name) + (sorted ? ", keys sorted" : "") +
                             (spread > 1 ? ", rowids spread" : ""));
                EXPECT_EQ(snapshot.rows, static_cast<int64_t>(c.byDate.size()));
                EXPECT_EQ(snapshot.latestSeconds, c.latest);
                if (c.runs == 1) {
                    EXPECT_EQ(snapshot.order, nullptr);
                } else {
                    ASSERT_NE(snapshot.order, nullptr);
                    EXPECT_EQ(snapshot.order->runs.size(), sorted ? 0 : c.runs);
                    EXPECT_EQ(snapshot.order->sorted.size(), sorted ? c.byDate.size() : 0);
                }
                for (const bool newestFirst : {false, true}) {
                    for (const bool onlyA : {false, true}) {
                        for (const int batch : {1, 2, 4096}) {
                            SCOPED_TRACE(std::string(newestFirst ? "newest first" : "by date") +
                                         (onlyA ? ", contact a" : "") + ", batches of " +
                                         std::to_string(batch));
                            std::vector<int64_t> expected;
                            for (const int64_t row : c.byDate)
                                if (!onlyA || std::count(ofA.begin(), ofA.end(), row * spread))
                                    expected.push_back(row * spread);
                            if (newestFirst)
                                std::reverse(expected.begin(), expected.end());
                            EXPECT_EQ(readRowids(database, snapshot, newestFirst, batch, onlyA),
                                      expected);
                        }
                    }
                }
            }
        }
    }
}

// A UTF-16 archive, as the messenger makes them: in every text a lone
// surrogate reads as U+FFFD and the character after it stays, in either
// byte order; the numbers beside them read as ever.
TEST(ReadChanges, ReadsALoneSurrogateOfAUtf16ArchiveAsAReplacementCharacter)
{
    const struct {
        const char* name;
        std::wstring text;
        std::string utf8;
    } cases[] = {
        {"lone high", L"A\xD800" L"B", "A\xEF\xBF\xBD" "B"},
        {"lone low", L"A\xDC00" L"B", "A\xEF\xBF\xBD" "B"},
        {"high at the end", L"A\xD800", "A\xEF\xBF\xBD"},
        {"high before a pair", L"\xD800\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {"Polish", L"Żółw", "Żółw"},
    };
    int index = 0;
    for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
        const std::wstring path =
            trail_testing::makeTempFolder(L"utf16-" + std::to_wstring(index++)) + L"database.sq3";
        execSql(path, std::string("PRAGMA encoding='") + encoding + "';" +
                          host_support::archiveTableSql);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open16(path.c_str(), &db), SQLITE_OK);
        for (const auto& c : cases) {
            sqlite3_stmt* insert = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO wtw_desc VALUES (?1,?1,7,?1,?1,1765781880)",
                                         -1, &insert, nullptr),
                      SQLITE_OK);
            sqlite3_bind_text16(insert, 1, c.text.data(),
                                static_cast<int>(c.text.size() * sizeof(wchar_t)), SQLITE_TRANSIENT);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_finalize(insert);
        }
        sqlite3_close(db);

        Database database(path);
        EXPECT_TRUE(takeSnapshot(database).utf16);
        const std::vector<Change> rows = readEveryChange(database);
        ASSERT_EQ(rows.size(), std::size(cases));
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(encoding) + ", " + cases[i].name);
            EXPECT_EQ(rows[i].contactId, cases[i].utf8);
            EXPECT_EQ(rows[i].network, cases[i].utf8);
            EXPECT_EQ(rows[i].description, cases[i].utf8);
            EXPECT_FALSE(rows[i].codeIsInteger);
            EXPECT_EQ(rows[i].codeText, cases[i].utf8);
            EXPECT_EQ(rows[i].sid, 7);
            EXPECT_EQ(rows[i].time, 1765781880);
        }
    }
}

// Every value of a UTF-16 archive, in either byte order, reads as the
// UTF-16 that SQLite hands over for it, converted: a text or blob up to its
// first zero unit (an odd byte at the end a unit of its own), a real as
// its text.
TEST(ReadChanges, ReadsAUtf16ArchivesValuesAsSqliteHandsThemOver)
{
    const char* const values[] = {
        "'Żółw i kot'", "''", "NULL", "x''", "x'4100'", "x'410042'", "x'41000000420043'",
        "x'3dd800de2100'", "x'00d8'", "x'41'", "char(65, 0, 66)", "char(128512, 55296)",
        "1.5", "-0.0", "CAST(x'4100420043' AS TEXT)",
    };
    int index = 0;
    for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
        const std::wstring path =
            trail_testing::makeTempFolder(L"utf16-values-" + std::to_wstring(index++)) + L"database.sq3";
        std::string sql = std::string("PRAGMA encoding='") + encoding + "';" + host_support::archiveTableSql + ";";
        for (const char* value : values)
            sql += std::string("INSERT INTO wtw_desc VALUES ('a','GG',1,1,") + value + ",1765781880);";
        execSql(path, sql);

        // What SQLite hands over: the UTF-16 of each value, converted.
        std::vector<std::string> expected;
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open16(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* select = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT desc_text FROM wtw_desc ORDER BY rowid", -1,
                                     &select, nullptr),
                  SQLITE_OK);
        while (sqlite3_step(select) == SQLITE_ROW) {
            expected.emplace_back();
            utf8FromUtf16(static_cast<const wchar_t*>(sqlite3_column_text16(select, 0)),
                          expected.back());
        }
        sqlite3_finalize(select);
        sqlite3_close(db);

        Database database(path);
        EXPECT_TRUE(takeSnapshot(database).utf16);
        const std::vector<Change> rows = readEveryChange(database);
        ASSERT_EQ(rows.size(), std::size(values));
        for (size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(std::string(encoding) + ", " + values[i]);
            EXPECT_EQ(rows[i].description, expected[i]);
            EXPECT_EQ(rows[i].contactId, "a");
        }
    }
}

// The batch's statement has ended before its rows are handed on: the
// messenger can insert while trail works on them (a lock held across the
// visits would keep the insert made inside one waiting until it gives
// up), and what it inserts after the snapshot is not read.
TEST(ReadChanges, HoldsNoLockWhileRowsAreHandledAndReadsItsSnapshotOnly)
{
    const auto profile = makeFixtureProfile(L"snapshot");
    Database database(profile.database);
    ReadRequest request;
    request.snapshot = takeSnapshot(database);
    request.batchRows = 4;

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open16(profile.database.c_str(), &writer), SQLITE_OK);
    // Long enough for the next batch's statement, read meanwhile, to end.
    sqlite3_busy_timeout(writer, 5000);
    int read = 0;
    int inserted = 0;
    readChanges(database, request, [&](const Change&) {
        ++read;
        if (sqlite3_exec(writer, "INSERT INTO wtw_desc VALUES ('nowy','GG',1,1,'w trakcie',0)",
                         nullptr, nullptr, nullptr) == SQLITE_OK)
            ++inserted;
    });
    sqlite3_close(writer);
    EXPECT_EQ(read, 13);
    EXPECT_EQ(inserted, 13);
    EXPECT_EQ(takeSnapshot(database).lastRowid, 26);
}

// The next batch is read while the visitor works: a visitor that fails
// ends the read there, and a lock that outlasts the busy time-out reaches
// the visitor's side as the archive's error, after the rows read before
// it. Either way the connection serves the next read.
TEST(ReadChanges, EndsAReadAheadWhereTheVisitorOrTheArchiveFails)
{
    const std::wstring path = trail_testing::makeTempFolder(L"read-ahead") + L"database.sq3";
    std::string rows;
    for (int i = 1; i <= 13; ++i)
        rows += (i > 1 ? "," : "") + std::string("('a',") + std::to_string(1765781880 + i) + ")";
    execSql(path, std::string(host_support::archiveTableSql) +
                      ";INSERT INTO wtw_desc(contact_id,change_date) VALUES " + rows);
    Database database(path);
    ReadRequest request;
    request.snapshot = takeSnapshot(database);
    ASSERT_FALSE(request.snapshot.order) << "one run, read ahead";
    request.batchRows = 2;

    int visited = 0;
    EXPECT_THROW(readChanges(database, request,
                             [&](const Change&) {
                                 if (++visited == 3)
                                     throw std::runtime_error("the visitor's own failure");
                             }),
                 std::runtime_error);
    EXPECT_EQ(visited, 3);

    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open16(path.c_str(), &writer), SQLITE_OK);
    // It waits for the statement that reads ahead, if one runs.
    sqlite3_busy_timeout(writer, 5000);
    visited = 0;
    bool locked = false;
    try {
        readChanges(database, request, [&](const Change&) {
            // From here on no statement of the reader can start.
            if (++visited == 1) {
                ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                          SQLITE_OK);
            }
        });
    } catch (const ArchiveError& error) {
        locked = error.problem == ArchiveProblem::locked;
    }
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    EXPECT_TRUE(locked);
    // The first batch and at most the two read ahead of the lock.
    EXPECT_GE(visited, 2);
    EXPECT_LE(visited, 6);
    EXPECT_EQ(readEveryChange(database).size(), 13u);
}

TEST(Filter, KeepsTheChangesItNames)
{
    const auto profile = makeFixtureProfile(L"filter");
    Database database(profile.database);
    const std::vector<Change> rows = readEveryChange(database);

    auto statuses = [](const char* value) {
        std::vector<int32_t> codes;
        std::string bad;
        EXPECT_TRUE(addStatuses(value, codes, bad)) << bad;
        return codes;
    };
    const struct {
        const char* name;
        Filter filter;
        std::vector<int64_t> rowids;
    } cases[] = {
        {"nothing", Filter{}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"since a day", Filter{parseDateOption("2025-12-19")->start, {}, {}, {}, {}},
         {7, 8, 10}},   // not 13: local time cannot show the year 5000
        {"until a day", Filter{{}, parseDateOption("2025-12-15")->end, {}, {}, {}},
         {1, 2, 3, 4, 5, 6, 9}},
        {"one minute", Filter{parseDateOption("2025-12-15 06:58")->start,
                              parseDateOption("2025-12-15 06:58")->end, {}, {}, {}},
         {1, 2, 3}},
        {"statuses by code and name",
         Filter{{}, {}, statuses("4, niedostępny"), {}, {}},
         {4, 5, 6, 13}},
        {"unknown status", Filter{{}, {}, statuses("Nieznany"), {}, {}}, {9, 12}},
        {"network, case ignored", Filter{{}, {}, {}, {"xmpp", "x"}, {}}, {3, 8, 10, 11, 12, 13}},
        {"text", Filter{{}, {}, {}, {}, TextMatcher("lodz")}, {7, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> kept;
        for (const Change& change : rows)
            if (c.filter.accepts(change))
                kept.push_back(change.rowid);
        EXPECT_EQ(kept, c.rowids);
    }

    std::vector<int32_t> codes;
    std::string bad;
    for (const char* value : {"8", "0", "online", "1,,x", ""}) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(addStatuses(value, codes, bad));
    }
}

TEST(ChangeWriters, QuoteCsvFieldsAndGuardExcelFormulas)
{
    Change change;
    change.contactId = "=1+1";
    change.network = "GG";
    change.sid = -5;
    change.statusCode = 3;
    change.codeInteger = 3;
    change.description = "a \"b\", c;\r\nd";
    change.time = 1765781880;
    change.localOffset = 0;   // the page shows 06:58:00 15.12.2025
    const struct {
        const char* name;
        bool excel;
        const char* expected;
    } cases[] = {
        {"csv", false,
         "contact_id,network,sid,status_code,status,description,time_utc,time_local\r\n"
         "=1+1,GG,-5,3,Jestem zajęty,\"a \"\"b\"\", c;\r\nd\",2025-12-15T06:58:00Z,"
         "2025-12-15T06:58:00+00:00\r\n"},
        {"excel", true,
         "\xEF\xBB\xBF"
         "contact_id;network;sid;status_code;status;description;time_utc;time_local\r\n"
         "'=1+1;GG;-5;3;Jestem zajęty;\"a \"\"b\"\", c;\r\nd\";2025-12-15T06:58:00Z;"
         "2025-12-15T06:58:00+00:00\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        const auto writer = c.excel ? makeExcelCsvWriter(out, false) : makeCsvWriter(out, false);
        writer->begin();
        writer->write(change);
        writer->end();
        EXPECT_EQ(out.str(), c.expected);
    }

    // A row without a time the page can show has no local time; JSON says null.
    change.time = -1;
    change.localOffset.reset();
    std::ostringstream json;
    const auto writer = makeNdjsonWriter(json, false);
    writer->begin();
    writer->write(change);
    writer->end();
    EXPECT_EQ(json.str(),
              "{\"contact_id\":\"=1+1\",\"network\":\"GG\",\"sid\":-5,\"status_code\":3,"
              "\"status\":\"Jestem zajęty\",\"description\":\"a \\\"b\\\", c;\\r\\nd\","
              "\"time_utc\":\"1969-12-31T23:59:59Z\",\"time_local\":null}\n");
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new trail_testing::UtcEnvironment);
    return RUN_ALL_TESTS();
}
