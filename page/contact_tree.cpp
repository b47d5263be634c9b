#include "page/contact_tree.h"

#include "archive/archive.h"
#include "archive/statements.h"
#include "page/column_values.h"
#include "page/control_redraw.h"
#include "page/field_text.h"
#include "page/history_list.h"
#include "page/page_state.h"
#include "plugin/plugin_state.h"
#include "plugin/texts.h"

#include <cwchar>
#include <iterator>

std::vector<ContactEntry> contactEntries;

namespace {

constexpr int otherNetworkIcon = 3;

// The page generation the running fill adds to. A fill run from inside a
// host call of another one puts the outer one's back when it ends.
uint32_t filledPage = 0;

// False once the page the fill works for was closed or opened anew.
bool fillGoesOn() { return filledPage == pageGeneration; }

// The host's display name of the contact, or null when the host has no
// such contact, leaves the name unset, or closed the page meanwhile.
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
    if (handle == 0 || !fillGoesOn())
        return nullptr;
    ContactInfo info = {};
    info.size = sizeof info;
    hostFunctions->callService(hostNames::getContact, static_cast<WPARAM>(handle),
                               reinterpret_cast<LPARAM>(&info));
    return info.displayName;
}

// The tree's only item when the contacts could not be read: the text says
// why, no icon, and a parameter that names no entry, so that choosing it
// shows nothing.
void addBusyItem()
{
    TVINSERTSTRUCTW insert = {};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    insert.item.pszText = const_cast<wchar_t*>(texts::contactsArchiveBusy);
    insert.item.iImage = I_IMAGENONE;
    insert.item.iSelectedImage = I_IMAGENONE;
    insert.item.lParam = -1;
    SendMessageW(contactTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
}

}  // namespace

void fillContactTree()
{
    const uint32_t outerFill = filledPage;
    filledPage = pageGeneration;
    {
        const SuspendedRedraw redraw(contactTree);
        // The archive busy past the query's time-out (eight of the
        // plug-in's writers and the host's taking turns with the lock can
        // keep a reader out of it for a whole second): the failure is
        // logged, and the tree says why it is empty. No second try: the
        // reader has waited its whole budget already, and the window's
        // thread would wait as long again.
        int code = 0;
        runArchiveStatement(statements::selectContacts, {}, addContactRow, &code);
        if (isBusyCode(code) && fillGoesOn() &&
            SendMessageW(contactTree, TVM_GETCOUNT, 0, 0) == 0)
            addBusyItem();
    }
    filledPage = outerFill;
}

int addContactRow(void* /*context*/, int columnCount, char** columnValues, char** /*columnNames*/)
{
    // The rows left once the page is gone are passed over quietly.
    if (columnCount < 3 || !columnValues || !fillGoesOn())
        return 0;
    ContactEntry entry;
    utf8ToField(entry.contactId, contactIdCapacity, columnValues[0]);
    utf8ToField(entry.networkName, networkNameCapacity, columnValues[1]);
    entry.networkSid = readSid(columnValues[2]);
    // The host's text is copied at once; without one the id stands in.
    const wchar_t* displayName = hostDisplayName(entry);
    if (!fillGoesOn())
        return 0;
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
    // A copy: the host may close the page, and empty contactEntries, while
    // the history is read.
    wchar_t contactId[contactIdCapacity];
    copyToField(contactId, contactIdCapacity, contactEntries[static_cast<size_t>(index)].contactId);
    showContactHistory(contactId);
}

void clearContactEntries()
{
    contactEntries.clear();
    contactEntries.shrink_to_fit();
}
