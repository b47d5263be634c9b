// The left side of the page: every archived contact in the tree
// contactTree, under the host's display name and with its network's icon,
// in alphabetical order. Selecting one shows its history.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr size_t contactIdCapacity = 64;     // UTF-16 code units, terminator included
inline constexpr size_t displayTextCapacity = 64;
inline constexpr size_t networkNameCapacity = 16;

// One shown contact. Tree items carry the entry's index as their parameter.
struct ContactEntry {
    wchar_t contactId[contactIdCapacity];
    wchar_t displayText[displayTextCapacity];   // the item's text
    wchar_t networkName[networkNameCapacity];
    int32_t networkSid;
};

// Appended one per contact row while the tree is filled; emptied only as a
// whole, by the page's destroy action, so an index stays valid until then.
extern std::vector<ContactEntry> contactEntries;

// Adds one item per distinct contact id, network name and sid of wtw_desc.
// Neither the tree nor contactEntries is cleared first. Stops, adding
// nothing more, when the host closes the page or opens it anew from inside
// one of the fill's calls to it. When the archive stays busy past the
// query's time-out and the tree is empty, its only item says so
// (texts::contactsArchiveBusy, parameter -1, no icon).
void fillContactTree();

// The contact query's row handler: contact_id, contact_net,
// contact_net_sid. Appends the entry and its tree item. Returns 0.
int addContactRow(void* context, int columnCount, char** columnValues, char** columnNames);

// The image of a network in networkImages: "GG" 0, "TLEN" 1, "XMPP" 2,
// any other name 3. Compared whole and case-sensitively.
int networkIconIndex(const wchar_t* networkName);

// TVN_SELCHANGEDW: shows the history of the entry the new item names;
// a parameter that names no entry is ignored.
void onContactSelected(const NMTREEVIEWW* change);

// Empties contactEntries and gives its storage back.
void clearContactEntries();
