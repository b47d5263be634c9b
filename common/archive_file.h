// The messenger's archive in a profile: the database file the plug-in
// derives from the profile directory, and the table wtw_desc as the host
// declares it. Making the archive is the host's job, never the plug-in's.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace host_support {

// The host's declaration of the archive table: the plug-in relies only on
// the six columns and their order.
inline constexpr char archiveTableSql[] =
    "CREATE TABLE wtw_desc (contact_id TEXT, contact_net TEXT, contact_net_sid INTEGER, "
    "status_code INTEGER, desc_text TEXT, change_date INTEGER)";

// What the plug-in appends to the host's profile directory, which ends in a
// backslash: <profile>.archive\database.sq3.
inline constexpr wchar_t archiveFolderSuffix[] = L".archive\\";
inline constexpr wchar_t archiveFileName[] = L"database.sq3";

std::wstring archiveFolder(const std::wstring& profileDirectory);   // with a trailing backslash
std::wstring archivePath(const std::wstring& profileDirectory);

// Makes the archive folder when it is missing, and in it the database with
// the table wtw_desc. False, with problem saying what failed and where,
// when the folder or the table cannot be made (also when the table is
// there already).
bool createArchive(const std::wstring& profileDirectory, std::string& problem);

// One row of wtw_desc, its texts in UTF-8.
struct ArchiveRow {
    std::string contactId;
    std::string network;
    int networkSid = 0;
    int statusCode = 0;
    std::string description;
    int64_t changeDate = 0;   // seconds since 1970-01-01 00:00 UTC
};

// Appends count rows to the table wtw_desc of the database, row i as
// rowAt(i) makes it, in one transaction, as an archive that has been in use
// for long holds them. False, with problem saying what failed, when the
// database cannot be opened or a row cannot be written; then none is.
bool appendArchiveRows(const std::wstring& database, int count,
                       const std::function<ArchiveRow(int)>& rowAt, std::string& problem);

}  // namespace host_support
