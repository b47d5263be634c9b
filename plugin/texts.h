// Every text of the plug-in: what the user sees, what the host is told and
// the host log's patterns. The resource script includes this header too
// (RC_INVOKED), so the resources and the code share one spelling. The
// version is in plugin/version.h, made from the project's version.
//
// Each text is written once, as a narrow UTF-8 literal macro; the C++ side
// reads it as UTF-16 through L"" concatenation.
#pragma once

#define PT_TEXT_PLUGIN_NAME "presenceTrail"
#define PT_TEXT_DESCRIPTION "Zapisywanie zmian statusu i opisu do archiwum"
#define PT_TEXT_COPYRIGHT "Copyright (C) 2026 presenceTrail developers"
#define PT_TEXT_AUTHOR "presenceTrail developers"
#define PT_TEXT_AUTHOR_EMAIL "presencetrail@users.noreply.invalid"
#define PT_TEXT_AUTHOR_WEB "https://presencetrail.invalid/"
#define PT_TEXT_GUID "{5d0c9a4e-7b13-4f6a-9e2d-3c81b0a47f65}"

// Context menu of the history list (resource 109).
#define PT_TEXT_MENU_POPUP "Edit"
#define PT_TEXT_MENU_COPY "&Kopiuj"

// The archive page "Statusy".
#define PT_TEXT_PAGE_ID "WTW/ArchPage/presenceTrail"
#define PT_TEXT_PAGE_NAME "Statusy"
#define PT_TEXT_PAGE_TITLE "Zmiany statusów i opisów"
// Window names of the page's controls; other programs find them by these.
#define PT_TEXT_CONTACT_TREE_NAME "ArchDescCntsTree"
#define PT_TEXT_HISTORY_LIST_NAME "ArchDescList"
// The tree's only item when the archive stayed busy past the query's
// time-out: why it lists no contacts, and what to do.
#define PT_TEXT_CONTACTS_ARCHIVE_BUSY "Archiwum jest zajęte – otwórz stronę ponownie"
#define PT_TEXT_COLUMN_STATUS "Status"
#define PT_TEXT_COLUMN_DESCRIPTION "Opis"
#define PT_TEXT_COLUMN_DATE "Data"
// hour:minute:second day.month.year, local time
#define PT_TEXT_DATE_PATTERN "%.2d:%.2d:%.2d %.2d.%.2d.%.4d"

// Status names, by the low four bits of the host's status code.
#define PT_TEXT_STATUS_UNKNOWN "Nieznany"
#define PT_TEXT_STATUS_ONLINE "Dostępny"
#define PT_TEXT_STATUS_CHAT "Porozmawiajmy"
#define PT_TEXT_STATUS_BUSY "Jestem zajęty"
#define PT_TEXT_STATUS_AWAY "Zaraz wracam"
#define PT_TEXT_STATUS_EXTENDED_AWAY "Wrócę później"
#define PT_TEXT_STATUS_INVISIBLE "Niewidoczny"
#define PT_TEXT_STATUS_OFFLINE "Niedostępny"

#ifndef RC_INVOKED
#include <cstdint>

namespace texts {

inline constexpr wchar_t pluginName[] = L"" PT_TEXT_PLUGIN_NAME;
inline constexpr wchar_t description[] = L"" PT_TEXT_DESCRIPTION;
inline constexpr wchar_t copyright[] = L"" PT_TEXT_COPYRIGHT;
inline constexpr wchar_t author[] = L"" PT_TEXT_AUTHOR;
inline constexpr wchar_t authorEmail[] = L"" PT_TEXT_AUTHOR_EMAIL;
inline constexpr wchar_t authorWeb[] = L"" PT_TEXT_AUTHOR_WEB;
inline constexpr wchar_t guid[] = L"" PT_TEXT_GUID;
inline constexpr wchar_t empty[] = L"";

// The host log: every line has the tag "arch" (and level logLevel,
// archive/host_log.h).
inline constexpr wchar_t logTag[] = L"arch";
inline constexpr wchar_t logOpenFailed[] = L"sqlite3_open error %d";
inline constexpr wchar_t logStatementFailed[] = L"sqlite3_exec error %d %s";
inline constexpr wchar_t logStatusChange[] = L"%d %s";
// A change that found the archive busy, kept to be stored later, and
// dropped again: the oldest when too many wait, or one that the archive
// then refused for good (status code and description, as in its "%d %s"
// line).
inline constexpr wchar_t logKeptChangeDropped[] = L"dropped %d %s";
// Changes still waiting when the plug-in is unloaded: how many.
inline constexpr wchar_t logChangesNotStored[] = L"%d changes not stored";
// SQLite's own wording for a statement that a row handler stopped, for a
// database that stayed busy (a writer whose turn among the plug-in's
// writers did not come within its budget) and for memory that ran out.
inline constexpr char statementAborted[] = "query aborted";
inline constexpr char databaseBusy[] = "database is locked";
inline constexpr char outOfMemory[] = "out of memory";

// The archive page.
inline constexpr wchar_t pageId[] = L"" PT_TEXT_PAGE_ID;
inline constexpr wchar_t pageName[] = L"" PT_TEXT_PAGE_NAME;
inline constexpr wchar_t pageTitle[] = L"" PT_TEXT_PAGE_TITLE;
inline constexpr wchar_t contactTreeName[] = L"" PT_TEXT_CONTACT_TREE_NAME;
inline constexpr wchar_t historyListName[] = L"" PT_TEXT_HISTORY_LIST_NAME;
inline constexpr wchar_t contactsArchiveBusy[] = L"" PT_TEXT_CONTACTS_ARCHIVE_BUSY;
inline constexpr wchar_t columnStatus[] = L"" PT_TEXT_COLUMN_STATUS;
inline constexpr wchar_t columnDescription[] = L"" PT_TEXT_COLUMN_DESCRIPTION;
inline constexpr wchar_t columnDate[] = L"" PT_TEXT_COLUMN_DATE;
inline constexpr wchar_t datePattern[] = L"" PT_TEXT_DATE_PATTERN;

// Indexed by the status code's low four bits.
inline constexpr const wchar_t* statusNames[16] = {
    L"" PT_TEXT_STATUS_UNKNOWN,  L"" PT_TEXT_STATUS_ONLINE,
    L"" PT_TEXT_STATUS_CHAT,     L"" PT_TEXT_STATUS_BUSY,
    L"" PT_TEXT_STATUS_AWAY,     L"" PT_TEXT_STATUS_EXTENDED_AWAY,
    L"" PT_TEXT_STATUS_INVISIBLE, L"" PT_TEXT_STATUS_OFFLINE,
    L"" PT_TEXT_STATUS_UNKNOWN,  L"" PT_TEXT_STATUS_UNKNOWN,
    L"" PT_TEXT_STATUS_UNKNOWN,  L"" PT_TEXT_STATUS_UNKNOWN,
    L"" PT_TEXT_STATUS_UNKNOWN,  L"" PT_TEXT_STATUS_UNKNOWN,
    L"" PT_TEXT_STATUS_UNKNOWN,  L"" PT_TEXT_STATUS_UNKNOWN,
};

}  // namespace texts
#endif
