/*
 * Creates an SQLite archive under a profile directory and appends rows to it. createArchive makes
 * the folder and the table; appendArchiveRows needs the table wtw_desc to exist and writes its
 * rows in one transaction, so a failed insert keeps none of them. Both open and close their own
 * connection, and on failure return false with the reason in problem.
 */
#include "host/support/archive_file.h"

#include "host/support/file_system.h"
#include "host/support/text.h"

#include <sqlite3.h>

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
    // CreateDirectoryW makes only the last level, so the folders above it must exist already.
    if (!isFolder(folder) && !CreateDirectoryW(folder.c_str(), nullptr)) {
        problem = utf8(folder.substr(0, folder.size() - 1)) + ": cannot create the archive folder";
        return false;
    }
    const std::wstring database = archivePath(profileDirectory);
    sqlite3* db = nullptr;
    int rc = sqlite3_open16(database.c_str(), &db);
    char* error = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, archiveTableSql, nullptr, nullptr, &error);
    // A failed open leaves error null: the connection's message is used then, or the bare code's
    // when there is no connection.
    if (rc != SQLITE_OK)
        problem = utf8(database) + ": cannot create the archive table: " +
                  (error ? error : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

bool appendArchiveRows(const std::wstring& database, int count,
                       const std::function<ArchiveRow(int)>& rowAt, std::string& problem)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_open16(database.c_str(), &db);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db, "INSERT INTO wtw_desc VALUES (?,?,?,?,?,?)", -1, &stmt,
                                nullptr);
    for (int i = 0; rc == SQLITE_OK && i < count; ++i) {
        const ArchiveRow row = rowAt(i);
        // The bindings outlast row, since sqlite3_reset keeps them, so SQLite copies each text.
        sqlite3_bind_text(stmt, 1, row.contactId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, row.network.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, row.networkSid);
        sqlite3_bind_int(stmt, 4, row.statusCode);
        sqlite3_bind_text(stmt, 5, row.description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 6, row.changeDate);
        rc = sqlite3_step(stmt);
        // A finished insert gives SQLITE_DONE; the reset readies the statement for the next row
        // and brings rc back to SQLITE_OK, without which the loop ends.
        if (rc == SQLITE_DONE)
            rc = sqlite3_reset(stmt);
    }
    if (rc == SQLITE_OK) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Read while the failed step's message is still the connection's.
    if (rc != SQLITE_OK)
        problem = utf8(database) + ": cannot write the archive's rows: " +
                  (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Does nothing once the commit path has nulled stmt; after a failed step, sqlite3_close would
    // refuse while the statement lives.
    sqlite3_finalize(stmt);
    // Closing the connection rolls back a transaction that has not ended.
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

}  // namespace host_support
