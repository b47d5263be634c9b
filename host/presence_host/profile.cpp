/*
 * Prepares and reads the profile: its folder, archive database and contacts. openProfile yields
 * the paths the other functions use, and prepareArchive has to succeed before row counts mean
 * anything. Most failures become a HostFailure with a matching exit code, while archiveRowCount
 * reports its own as -1.
 */
#include "host/presence_host/profile.h"

#include "host/presence_host/exit_codes.h"
#include "common/archive_file.h"
#include "common/contacts_file.h"
#include "common/file_system.h"
#include "common/sqlite_handles.h"
#include "common/text.h"

#include <windows.h>

using namespace host_support;

namespace presence_host {

namespace {

// count(*) yields a row even when no table matches, so getting no row means that the query failed.
constexpr char findTableSql[] =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'wtw_desc'";

// 1 when the archive has the table, 0 when it has not; throws when the file
// is no database at all.
int hasArchiveTable(const std::wstring& database)
{
    int rc = SQLITE_OK;
    // Opened read-only, so that the check cannot create or alter a database.
    const SqliteConnection db = openSqlite(utf8(database), SQLITE_OPEN_READONLY, rc);
    int found = -1;
    if (rc == SQLITE_OK) {
        // Waits up to 2000 ms for a lock held by another connection before giving up.
        sqlite3_busy_timeout(db.get(), 2000);
        const SqliteStatement stmt = prepareSqlite(db.get(), findTableSql, rc);
        if (rc == SQLITE_OK && sqlite3_step(stmt.get()) == SQLITE_ROW)
            found = sqlite3_column_int(stmt.get(), 0) > 0 ? 1 : 0;
        else
            rc = sqlite3_errcode(db.get());
    }
    // found is still -1 only if opening, preparing or stepping failed; the message is taken while
    // the connection is open.
    const std::string message = found < 0 ? sqliteMessage(db.get(), rc) : std::string();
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
    // Other code appends file names directly to the folder, so the backslash is part of what a
    // Profile promises.
    const std::wstring folder = withTrailingBackslash(found);
    return {folder, archivePath(folder)};
}

void prepareArchive(const Profile& profile)
{
    // An archive that has the table is left alone. A missing file, or a database without the
    // table, goes on to createArchive.
    if (isFile(profile.database) && hasArchiveTable(profile.database))
        return;
    std::string problem;
    if (!createArchive(profile.folder, problem))
        throw HostFailure(exitArchiveFailed, problem);
}

// Opens a fresh connection for each count and so sees the rows committed by then; returns -1 when
// the table cannot be read.
int64_t archiveRowCount(const Profile& profile)
{
    int rc = SQLITE_OK;
    const SqliteConnection db = openSqlite(utf8(profile.database), SQLITE_OPEN_READONLY, rc);
    int64_t rows = -1;
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(db.get(), 2000);
        const SqliteStatement stmt = prepareSqlite(db.get(), "SELECT count(*) FROM wtw_desc", rc);
        if (rc == SQLITE_OK && sqlite3_step(stmt.get()) == SQLITE_ROW)
            rows = sqlite3_column_int64(stmt.get(), 0);
    }
    return rows;
}

std::vector<standin::HostContact> readContacts(const Profile& profile, bool& fileFound)
{
    const std::wstring path = contactsPath(profile.folder);
    const ContactsFile file = readContactsFile(path, utf8(path));
    // A missing file is passed on through fileFound, while a reported problem ends the run. The
    // added words appear only if the problem names a line.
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

}  // namespace presence_host
