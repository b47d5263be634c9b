// The right side of the page: the chosen contact's status changes in the
// list historyList, newest first, in the columns status name, description
// and local date; a row's description as its info tip, and the context
// menu's "&Kopiuj", which copies it to the clipboard.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "page/history_columns.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t descriptionCapacity = 1024;   // UTF-16 code units, terminator included

// Replaces the list's rows with every recorded change of contactId, which
// is read after the host has been called: it must not live in anything the
// page's actions free (pass a copy of an entry's id, not the entry's own).
// Shows nothing when the host closes the page or opens it anew meanwhile;
// a contact shown from inside the host's call keeps the list to itself.
void showContactHistory(const wchar_t* contactId);

// The history query's row handler: status_code, desc_text, change_date.
// Inserts the row at the top of the list. Returns 0.
int addHistoryRow(void* context, int columnCount, char** columnValues, char** columnNames);

// Writes the description of row tip->iItem into the tip's buffer, cut to
// tip->cchTextMax code units with the terminator; leaves the buffer alone
// when the row cannot be read.
void fillDescriptionTip(NMLVGETINFOTIPW* tip);

// Shows the popup of historyMenu at the cursor, owned by owner, which
// receives the chosen command as WM_COMMAND.
void showHistoryMenu(HWND owner);

// Puts the description of the row at the list's selection mark on the
// clipboard as Unicode text, with owner (the page's parent window) as the
// clipboard's owner: Windows leaves a clipboard opened for no window
// without an owner once it is emptied, and then refuses SetClipboardData.
void copySelectedDescription(HWND owner);
