// The messenger's archive in a profile: the database file the plug-in
// derives from the profile directory, and the table wtw_desc as the host
// declares it. Making the archive is the host's job, never the plug-in's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// One row written straight into wtw_desc, as the host's archive holds it
// (the recorder's own record is the plug-in's). The numbers are SQL
// literals, so that a row may hold what the recorder never writes
// ("NULL", "'abc'", "1.5", "9223372036854775808").
struct TableRow {
    std::wstring contactId;
    std::wstring network = L"GG";
    std::string sid = "1";
    std::string statusCode = "1";
    std::optional<std::wstring> description = std::wstring();   // nullopt: NULL
    std::string changeDate = "0";   // seconds since 1970-01-01 00:00 UTC
};

// The one way to spell a row: its six values in the table's order.
TableRow tableRow(std::wstring contactId, std::wstring network, std::string sid,
                  std::string statusCode, std::optional<std::wstring> description,
                  std::string changeDate);
// The same of UTF-8 texts and integers, for rows made by the thousand.
TableRow tableRow(const std::string& contactId, const std::string& network, int64_t sid,
                  int64_t statusCode, const std::string& description, int64_t changeDate);

// Appends count rows to the table wtw_desc of the database, row i as
// rowAt(i) makes it, in one transaction, as an archive that has been in use
// for long holds them. False, with problem saying what failed, when the
// database cannot be opened or a row cannot be written; then none is.
bool appendArchiveRows(const std::wstring& database, int count,
                       const std::function<TableRow(int)>& rowAt, std::string& problem);
bool appendArchiveRows(const std::wstring& database, const std::vector<TableRow>& rows,
                       std::string& problem);

}  // namespace host_support
