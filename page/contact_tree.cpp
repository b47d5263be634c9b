#include "page/contact_tree.h"

#include "archive/archive.h"
#include "archive/statements.h"
#include "page/column_values.h"
#include "page/control_redraw.h"
#include "page/field_text.h"
#include "page/history_list.h"
#include "page/page_state.h"
#include "plugin/plugin_state.h"

#include <cwchar>
#include <iterator>

std::vector<ContactEntry> contactEntries;

namespace {

constexpr int otherNetworkIcon = 3;

// The host's display name of the contact, or null when the host has no
// such contact or leaves the name unset.
const wchar_t* hostDisplayName(const ContactEntry& entry)
{
    if (!hostFunctions || !hostFunctions->callService)
        return nullptr;
    ContactData contact = {};
    contact.size = sizeof contact;
    contact.contactId = entry.contactId;
    contact.networkName = entry.networkName;
    contact.networkSid = entry.networkSid;
    const intptr_t handle =
        hostFunctions->callService(hostNames::findContact, reinterpret_cast<WPARAM>(&contact), 0);
    if (handle == 0)
        return nullptr;
    ContactInfo info = {};
    info.size = sizeof info;
    hostFunctions->callService(hostNames::getContact, static_cast<WPARAM>(handle),
                               reinterpret_cast<LPARAM>(&info));
    return info.displayName;
}

}  // namespace

void fillContactTree()
{
    suspendRedraw(contactTree);
    runArchiveStatement(statements::selectContacts, {}, addContactRow);
    resumeRedraw(contactTree);
}

int addContactRow(void* /*context*/, int columnCount, char** columnValues, char** /*columnNames*/)
{
    if (columnCount < 3 || !columnValues)
        return 0;
    ContactEntry entry;
    utf8ToField(entry.contactId, contactIdCapacity, columnValues[0]);
    utf8ToField(entry.networkName, networkNameCapacity, columnValues[1]);
    entry.networkSid = readSid(columnValues[2]);
    // The host's text is copied at once; without one the id stands in.
    const wchar_t* displayName = hostDisplayName(entry);
    copyToField(entry.displayText, displayTextCapacity,
                displayName ? displayName : entry.contactId);

    try {
        contactEntries.push_back(entry);
    } catch (...) {
        return 0;   // no entry, so no item that could lead to one
    }
    const int icon = networkIconIndex(entry.networkName);
    TVINSERTSTRUCTW insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = contactEntries.back().displayText;
    insert.item.iImage = icon;
    insert.item.iSelectedImage = icon;
    insert.item.lParam = static_cast<LPARAM>(contactEntries.size() - 1);
    SendMessageW(contactTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    return 0;
}

int networkIconIndex(const wchar_t* networkName)
{
    static const wchar_t* const iconNetworks[] = {L"GG", L"TLEN", L"XMPP"};
    if (!networkName)
        return otherNetworkIcon;
    for (size_t i = 0; i < std::size(iconNetworks); ++i) {
        if (wcscmp(networkName, iconNetworks[i]) == 0)
            return static_cast<int>(i);
    }
    return otherNetworkIcon;
}

void onContactSelected(const NMTREEVIEWW* change)
{
    if (!change)
        return;
    const LPARAM index = change->itemNew.lParam;
    if (index < 0 || static_cast<size_t>(index) >= contactEntries.size())
        return;
    showContactHistory(contactEntries[static_cast<size_t>(index)].contactId);
}

void clearContactEntries()
{
    contactEntries.clear();
    contactEntries.shrink_to_fit();
}
