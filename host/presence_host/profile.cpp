#include "host/presence_host/profile.h"

#include "host/presence_host/exit_codes.h"
#include "host/support/archive_file.h"
#include "host/support/contacts_file.h"
#include "host/support/file_system.h"
#include "host/support/text.h"

#include <sqlite3.h>

#include <windows.h>

using namespace host_support;

namespace {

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

}  // namespace

Profile openProfile(const std::wstring& givenFolder)
{
    const std::wstring found = fullPath(givenFolder);
    if (!isFolder(found))
        throw HostFailure(exitProfileMissing,
                          "the profile folder " + utf8(givenFolder) + " does not exist");
    const std::wstring folder = withTrailingBackslash(found);
    return {folder, archivePath(folder)};
}

void prepareArchive(const Profile& profile)
{
    if (isFile(profile.database) && hasArchiveTable(profile.database))
        return;
    std::string problem;
    if (!createArchive(profile.folder, problem))
        throw HostFailure(exitArchiveFailed, problem);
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
    const std::wstring path = contactsPath(profile.folder);
    const ContactsFile file = readContactsFile(path, utf8(path));
    if (file.problem)
        throw HostFailure(exitBadInput, file.problem->lineNumber
                                            ? file.problem->message() + "; the run stops"
                                            : file.problem->message());
    fileFound = file.found;
    std::vector<standin::HostContact> contacts;
    for (const Contact& contact : file.contacts)
        contacts.push_back({contact.id, contact.network, contact.sid, contact.displayName});
    return contacts;
}
