#include "host/presence_host/profile.h"

#include "host/presence_host/exit_codes.h"
#include "host/presence_host/text.h"
#include "host/presence_host/text_records.h"

#include <sqlite3.h>

#include <windows.h>

namespace {

// The host's declaration of the archive table: the plug-in relies only on
// the six columns and their order.
constexpr char archiveTableSql[] =
    "CREATE TABLE wtw_desc (contact_id TEXT, contact_net TEXT, contact_net_sid INTEGER, "
    "status_code INTEGER, desc_text TEXT, change_date INTEGER)";
constexpr char findTableSql[] =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'wtw_desc'";

std::string sqliteMessage(sqlite3* db, int rc)
{
    return db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

// 1 when the archive has the table, 0 when it has not; throws when the file
// is no database at all.
int hasArchiveTable(const std::wstring& database)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(utf8(database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    int found = -1;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* stmt = nullptr;
        rc = sqlite3_prepare_v2(db, findTableSql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            found = sqlite3_column_int(stmt, 0) > 0 ? 1 : 0;
        else
            rc = sqlite3_errcode(db);
        sqlite3_finalize(stmt);
    }
    const std::string message = found < 0 ? sqliteMessage(db, rc) : std::string();
    sqlite3_close(db);
    if (found < 0)
        throw HostFailure(exitArchiveFailed,
                          utf8(database) + ": cannot read the archive database: " + message);
    return found;
}

void createArchiveTable(const std::wstring& database)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open16(database.c_str(), &db);
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, archiveTableSql, nullptr, nullptr, &error);
    const std::string message = error ? error : sqliteMessage(db, rc);
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw HostFailure(exitArchiveFailed,
                          utf8(database) + ": cannot create the archive table: " + message);
}

}  // namespace

Profile openProfile(const std::wstring& givenFolder)
{
    std::wstring folder = fullPath(givenFolder);
    if (!isFolder(folder))
        throw HostFailure(exitProfileMissing,
                          "the profile folder " + utf8(givenFolder) + " does not exist");
    if (folder.back() != L'\\' && folder.back() != L'/')
        folder += L'\\';
    return {folder, folder + L".archive\\database.sq3"};
}

void prepareArchive(const Profile& profile)
{
    if (isFile(profile.database) && hasArchiveTable(profile.database))
        return;
    const std::wstring archiveFolder = profile.folder + L".archive";
    if (!isFolder(archiveFolder) && !CreateDirectoryW(archiveFolder.c_str(), nullptr))
        throw HostFailure(exitArchiveFailed,
                          utf8(archiveFolder) + ": cannot create the archive folder");
    createArchiveTable(profile.database);
}

int64_t archiveRowCount(const Profile& profile)
{
    sqlite3* db = nullptr;
    int64_t rows = -1;
    if (sqlite3_open_v2(utf8(profile.database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM wtw_desc", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            rows = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return rows;
}

std::vector<standin::HostContact> readContacts(const Profile& profile, bool& fileFound)
{
    const std::wstring path = profile.folder + contactsFileName;
    fileFound = isFile(path);
    std::vector<standin::HostContact> contacts;
    if (!fileFound)
        return contacts;
    const std::string shown = utf8(path);
    for (const TextRecord& record : readTextRecords(path, shown)) {
        auto fail = [&](const std::string& what) {
            throw HostFailure(exitBadInput, lineMessage(shown, record.lineNumber, what) +
                                                "; the run stops");
        };
        SplitLine line;
        if (!splitFields(record.text, 3, line) || line.rest.empty())
            fail("expected: contact id, network, sid, display name");
        standin::HostContact contact;
        std::wstring name;
        if (!wideFromUtf8(line.fields[0], contact.id) ||
            !wideFromUtf8(line.fields[1], contact.network) || !wideFromUtf8(line.rest, name))
            fail("not UTF-8 text");
        if (!parseInt32(line.fields[2], contact.sid))
            fail("the sid \"" + line.fields[2] + "\" is not a 32-bit integer");
        contact.displayName = name;
        contacts.push_back(contact);
    }
    return contacts;
}

HostLog::HostLog(const std::wstring& path) { file_ = _wfopen(path.c_str(), L"ab"); }

HostLog::~HostLog()
{
    if (file_)
        std::fclose(file_);
}

void HostLog::write(const standin::LogLine& line)
{
    const std::string text =
        std::to_string(line.level) + " " + utf8(line.tag) + ": " + utf8(line.message) + "\n";
    std::lock_guard<std::mutex> lock(mutex_);
    writeError("log " + text);
    if (file_) {
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        std::fprintf(file_, "%04u-%02u-%02u %02u:%02u:%02u %s", now.wYear, now.wMonth, now.wDay,
                     now.wHour, now.wMinute, now.wSecond, text.c_str());
        std::fflush(file_);
    }
}
