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
    if (rc != SQLITE_OK)
        problem = utf8(database) + ": cannot create the archive table: " +
                  (error ? error : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

}  // namespace host_support
