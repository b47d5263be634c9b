#include "common/archive_file.h"

#include "common/file_system.h"
#include "common/sqlite_handles.h"
#include "common/text.h"

#include <windows.h>

namespace host_support {

std::wstring archiveFolder(const std::wstring& profileDirectory)
{
    return profileDirectory + archiveFolderSuffix;
}

std::wstring archivePath(const std::wstring& profileDirectory)
{
    return archiveFolder(profileDirectory) + archiveFileName;
}

bool createArchive(const std::wstring& profileDirectory, std::string& problem)
{
    const std::wstring folder = archiveFolder(profileDirectory);
    if (!isFolder(folder) && !CreateDirectoryW(folder.c_str(), nullptr)) {
        problem = utf8(folder.substr(0, folder.size() - 1)) + ": cannot create the archive folder";
        return false;
    }
    const std::wstring database = archivePath(profileDirectory);
    int rc = SQLITE_OK;
    const SqliteConnection db = openSqlite(database, rc);
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.get(), archiveTableSql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK)
        problem = utf8(database) + ": cannot create the archive table: " +
                  (error ? error : sqliteMessage(db.get(), rc));
    sqlite3_free(error);
    return rc == SQLITE_OK;
}

bool appendArchiveRows(const std::wstring& database, int count,
                       const std::function<ArchiveRow(int)>& rowAt, std::string& problem)
{
    // Closing the connection rolls back a transaction that has not ended.
    int rc = SQLITE_OK;
    const SqliteConnection db = openSqlite(database, rc);
    SqliteStatement stmt;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        stmt = prepareSqlite(db.get(), "INSERT INTO wtw_desc VALUES (?,?,?,?,?,?)", rc);
    for (int i = 0; rc == SQLITE_OK && i < count; ++i) {
        const ArchiveRow row = rowAt(i);
        sqlite3_bind_text(stmt.get(), 1, row.contactId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt.get(), 2, row.network.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt.get(), 3, row.networkSid);
        sqlite3_bind_int(stmt.get(), 4, row.statusCode);
        sqlite3_bind_text(stmt.get(), 5, row.description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt.get(), 6, row.changeDate);
        rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE)
            rc = sqlite3_reset(stmt.get());
    }
    if (rc == SQLITE_OK) {
        stmt.reset();
        rc = sqlite3_exec(db.get(), "COMMIT", nullptr, nullptr, nullptr);
    }
    // Read while the failed step's message is still the connection's.
    if (rc != SQLITE_OK)
        problem = utf8(database) + ": cannot write the archive's rows: " +
                  sqliteMessage(db.get(), rc);
    return rc == SQLITE_OK;
}

}  // namespace host_support
