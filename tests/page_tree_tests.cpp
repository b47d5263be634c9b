// The contact tree on its own: a real tree control in a window of the
// test's, filled from an archive written by the test, with the stand-in
// host's table of contacts.
#include "page/contact_tree.h"

#include "page/history_list.h"
#include "page/page_state.h"
#include "plugin/plugin_state.h"
#include "tests/support/page_controls_fixture.h"
#include "tests/support/page_support.h"
#include "tests/support/test_support.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

using namespace testing_support;
using namespace page_support;

namespace {

std::vector<standin::HostCall> callsTo(const std::wstring& service)
{
    std::vector<standin::HostCall> calls;
    for (const standin::HostCall& call : standin::hostCalls()) {
        if (call.service == service)
            calls.push_back(call);
    }
    return calls;
}

// Gives each test the tree and list controls and a fresh profile. The tests fill the archive and
// the host's contact table, call fillContactTree, then compare the tree's items with
// contactEntries. An item's parameter is an index into contactEntries, and selecting an item uses
// it to fill the history list.
class ContactTree : public PageControls {
protected:
    void SetUp() override
    {
        PageControls::SetUp();
        useFreshProfile(L"tree");
    }

    // Selects the entry index as the tree's notification would name it.
    void select(LPARAM index)
    {
        // The handler gets a hand-made record, so indexes no real item carries can be tried. The
        // tree's own selection does not change.
        NMTREEVIEWW change = {};
        change.hdr.hwndFrom = contactTree;
        change.hdr.code = TVN_SELCHANGEDW;
        change.action = TVC_BYMOUSE;
        change.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
        change.itemNew.lParam = index;
        onContactSelected(&change);
    }

};

// Covers the way from archive to tree: one item per distinct contact, text from the host or else
// the contact id, icon from the archived network name, items sorted by text while the entries stay
// in id order.
TEST_F(ContactTree, ShowsEveryArchivedContactAlphabeticallyWithItsNetworksIcon)
{
    insertArchiveRows(database, {
        tableRow(L"5001", L"GG", "1", "1", L"", "1"),
        tableRow(L"5001", L"GG", "1", "1", L"", "1"),          // a second change: still one item
        tableRow(L"ewa@tlen.example", L"TLEN", "2", "1", L"", "1"),
        tableRow(L"jan@xmpp.example", L"XMPP", "3", "1", L"", "1"),
        tableRow(L"1002", L"gg", "4", "1", L"", "1"),
        tableRow(L"1003", L"GGX", "5", "1", L"", "1"),
        tableRow(L"1004", L"", "6", "1", L"", "1"),
        tableRow(L"1001", L"GG", "7", "1", L"", "1"),
        tableRow(L"7007", L"SMS", "8", "1", L"", "1"),
    });
    // Stores a real NULL as the network, unlike the empty text of 1004; the entry's networkName
    // must still come out as an empty string.
    execSql(database, "INSERT INTO wtw_desc VALUES ('1005', NULL, 9, 1, '', 1)");
    standin::setContacts({
        {L"5001", L"GG", 1, std::wstring(L"Zenon")},
        {L"ewa@tlen.example", L"TLEN", 2, std::wstring(L"Ewa")},
        {L"jan@xmpp.example", L"XMPP", 3, std::wstring(L"Jan")},
        {L"1002", L"gg", 4, std::wstring(L"Bogdan")},
        {L"1003", L"GGX", 5, std::wstring(L"Celina")},
        {L"1004", L"", 6, std::wstring(L"Dorota")},
        {L"1005", L"", 9, std::nullopt},          // found, but no display name
        // 1001 and 7007 are not known to the host.
    });

    fillContactTree();

    struct Expected {
        const wchar_t* text;
        int icon;
        const wchar_t* contactId;
    };
    // Sorted by the text shown, not by id: Bogdan has id 1002 but comes after 7007. 1001 is
    // unknown to the host and still gets icon 0, since the icon depends on the archived GG alone.
    const Expected expected[] = {
        {L"1001", 0, L"1001"},      {L"1005", 3, L"1005"},
        {L"7007", 3, L"7007"},      {L"Bogdan", 3, L"1002"},
        {L"Celina", 3, L"1003"},    {L"Dorota", 3, L"1004"},
        {L"Ewa", 1, L"ewa@tlen.example"}, {L"Jan", 2, L"jan@xmpp.example"},
        {L"Zenon", 0, L"5001"},
    };
    const std::vector<TreeItem> items = treeItems(contactTree);
    // Both sizes are asserted because the loop indexes expected by the item's position.
    ASSERT_EQ(items.size(), std::size(expected));
    ASSERT_EQ(contactEntries.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(utf8(expected[i].text));
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].image, expected[i].icon);
        // A tree control draws a separate image for the selected item; if the two differed, the
        // icon would change on selection.
        EXPECT_EQ(items[i].selectedImage, expected[i].icon);
        // The parameter is the index of the item's own entry.
        ASSERT_GE(items[i].param, 0);
        // The range is asserted first, as a wrong parameter would read outside the vector on the
        // next line.
        ASSERT_LT(static_cast<size_t>(items[i].param), contactEntries.size());
        // Position in the tree and position in contactEntries differ: Bogdan is the fourth item,
        // but its parameter leads to the entry for 1002, at index 1.
        const ContactEntry& entry = contactEntries[static_cast<size_t>(items[i].param)];
        EXPECT_EQ(std::wstring(entry.contactId), expected[i].contactId);
        EXPECT_EQ(std::wstring(entry.displayText), expected[i].text);
    }
    // The entries come in the query's contact id order.
    EXPECT_EQ(std::wstring(contactEntries[0].contactId), L"1001");
    EXPECT_EQ(std::wstring(contactEntries[4].contactId), L"1005");
    EXPECT_EQ(std::wstring(contactEntries[4].networkName), L"");
    EXPECT_EQ(std::wstring(contactEntries[8].contactId), L"jan@xmpp.example");
}

// The comparison is exact: another case, a trailing space, a longer name or a mere prefix all get
// the general icon 3, and so does a null pointer.
TEST_F(ContactTree, IconsByTheWholeNetworkName)
{
    struct Case {
        const wchar_t* network;
        int icon;
    };
    const Case cases[] = {
        {L"GG", 0},  {L"TLEN", 1}, {L"XMPP", 2},  {L"gg", 3},    {L"GGX", 3},
        {L"Tlen", 3}, {L"XMPP ", 3}, {L"G", 3},   {L"", 3},      {nullptr, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network ? utf8(c.network) : "null");
        EXPECT_EQ(networkIconIndex(c.network), c.icon);
    }
}

// Pins the bytes handed to the host. The find record is 56 bytes: its size at 0, two text pointers
// at 16 and 24, the signed sid at 32, and zeros elsewhere. A misplaced field or leftover memory in
// the gaps would show here.
TEST_F(ContactTree, AsksTheHostWithZeroedRecords)
{
    insertArchiveRows(database, {tableRow(L"ala@xmpp.example", L"XMPP", "-42", "1", L"", "1")});
    // The sid is negative so that a sign lost between archive and record would make the lookup
    // fail.
    standin::setContacts({{L"ala@xmpp.example", L"XMPP", -42, std::wstring(L"Ala")}});
    fillContactTree();

    const std::vector<standin::HostCall> finds = callsTo(L"WTW/CTL/FndContact");
    ASSERT_EQ(finds.size(), 1u);
    const std::vector<uint8_t>& contact = finds[0].record;
    ASSERT_EQ(contact.size(), 56u);
    EXPECT_EQ(readAt<uint32_t>(contact, 0), 56u);
    EXPECT_TRUE(allZero(contact, 4, 16));
    EXPECT_NE(readAt<uint64_t>(contact, 16), 0u);
    EXPECT_NE(readAt<uint64_t>(contact, 24), 0u);
    EXPECT_EQ(readAt<int32_t>(contact, 32), -42);
    EXPECT_TRUE(allZero(contact, 36, 56));
    EXPECT_EQ(finds[0].texts, (std::vector<std::wstring>{L"ala@xmpp.example", L"XMPP"}));
    EXPECT_EQ(finds[0].lParam, 0);

    const std::vector<standin::HostCall> gets = callsTo(L"WTW/CTL/GetContact");
    ASSERT_EQ(gets.size(), 1u);
    // The second call depends on the first: the handle found is passed on as wParam to fetch the
    // display name.
    EXPECT_EQ(gets[0].wParam, 1u) << "the handle FndContact gave";
    const std::vector<uint8_t>& info = gets[0].record;
    ASSERT_EQ(info.size(), 136u);
    EXPECT_EQ(readAt<uint32_t>(info, 0), 136u);
    EXPECT_TRUE(allZero(info, 4, 136)) << "everything but the size is zero on the call";
    EXPECT_EQ(treeTexts(contactTree), std::vector<std::wstring>{L"Ala"});
}

TEST_F(ContactTree, ContactTheHostLacksIsNeverLookedUpFurther)
{
    insertArchiveRows(database, {tableRow(L"3003", L"GG", "1", "1", L"", "1")});
    // Same id and network but sid 2 instead of 1, so the host does not find the contact. One
    // question is asked, and the id serves as the text.
    standin::setContacts({{L"3003", L"GG", 2, std::wstring(L"another sid")}});
    fillContactTree();
    EXPECT_EQ(callsTo(L"WTW/CTL/FndContact").size(), 1u);
    EXPECT_TRUE(callsTo(L"WTW/CTL/GetContact").empty());
    EXPECT_EQ(treeTexts(contactTree), std::vector<std::wstring>{L"3003"});
}

// The tree tells contacts apart by id, network and sid together, while the history is looked up by
// id alone. So 777 appears three times, and each of its items lists all three changes.
TEST_F(ContactTree, OneIdUnderTwoNetworksOrSidsShowsOneHistory)
{
    insertArchiveRows(database, {
        tableRow(L"777", L"GG", "1", "1", L"z GG", "10"),
        tableRow(L"777", L"XMPP", "2", "1", L"z XMPP", "20"),
        tableRow(L"777", L"GG", "3", "1", L"inny sid", "30"),
        tableRow(L"888", L"GG", "1", "1", L"ktoś inny", "40"),
    });
    fillContactTree();

    std::vector<TreeItem> items = treeItems(contactTree);
    ASSERT_EQ(items.size(), 4u);
    std::vector<int> iconsOf777;
    for (const TreeItem& item : items) {
        if (item.text == L"777")
            iconsOf777.push_back(item.image);
    }
    // The three items have the same text, so their order among themselves is not relied on; the
    // icons are compared sorted.
    std::sort(iconsOf777.begin(), iconsOf777.end());
    EXPECT_EQ(iconsOf777, (std::vector<int>{0, 0, 2}));

    for (const TreeItem& item : items) {
        if (item.text != L"777")
            continue;
        SCOPED_TRACE(item.param);
        // The three selections expect identical rows, so without clearing, a selection that did
        // nothing would pass on the rows of the one before.
        SendMessageW(historyList, LVM_DELETEALLITEMS, 0, 0);
        select(item.param);
        EXPECT_EQ(listColumn(historyList, history_column::description),
                  (std::vector<std::wstring>{L"inny sid", L"z XMPP", L"z GG"}));
    }
}

TEST_F(ContactTree, SelectionThatNamesNoEntryIsIgnored)
{
    insertArchiveRows(database,
                      {tableRow(L"1", L"GG", "1", "1", L"a", "1"), tableRow(L"2", L"GG", "1", "1", L"b", "1")});
    fillContactTree();
    ASSERT_EQ(contactEntries.size(), 2u);
    // Puts b in the list first; it must still be there after each ignored selection.
    select(1);
    ASSERT_EQ(listColumn(historyList, history_column::description), std::vector<std::wstring>{L"b"});

    // Forgets the calls made by the fill and the valid selection, so the last check counts the
    // ignored ones alone.
    standin::clearRecords();
    // With two entries, 2 is the first index out of range. The extremes catch a narrowed index:
    // the low 32 bits of INTPTR_MIN are 0, which would select the first contact.
    for (LPARAM index :
         {LPARAM{-1}, LPARAM{2}, LPARAM{1000}, LPARAM{INTPTR_MIN}, LPARAM{INTPTR_MAX}}) {
        SCOPED_TRACE(index);
        select(index);
        EXPECT_EQ(listColumn(historyList, history_column::description), std::vector<std::wstring>{L"b"});
    }
    // No record at all is ignored the same way.
    onContactSelected(nullptr);
    EXPECT_EQ(listColumn(historyList, history_column::description), std::vector<std::wstring>{L"b"});
    EXPECT_TRUE(standin::hostCalls().empty()) << "no statement ran";
}

// How a sid text is read is the column readers' own test; here, that the
// value SQLite hands over reaches the entry and the host's record.
TEST_F(ContactTree, SidsReachTheEntryAndTheHostsRecord)
{
    struct Case {
        const char* sid;
        int32_t value;
    };
    // Text gives its leading number, NULL gives 0, and 9999999999, too large for 32 bits, stops at
    // INT32_MAX instead of wrapping around.
    const Case cases[] = {{"-5", -5}, {"'12abc'", 12}, {"NULL", 0}, {"9999999999", INT32_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sid);
        execSql(database, "DELETE FROM wtw_desc");
        insertArchiveRows(database, {tableRow(L"42", L"GG", c.sid, "1", L"", "1")});
        // Earlier cases also asked the host; clearing leaves this case's single call to be found.
        standin::clearRecords();
        fillContactTree();
        const std::vector<standin::HostCall> finds = callsTo(L"WTW/CTL/FndContact");
        ASSERT_EQ(finds.size(), 1u);
        EXPECT_EQ(readAt<int32_t>(finds[0].record, 32), c.value);
        // The entries are not cleared between cases and a fill appends, so the last one belongs to
        // this case.
        EXPECT_EQ(contactEntries.back().networkSid, c.value);
    }
}

// Ids and display texts keep 63 units and network names 15, each plus a terminator. A cut that
// would fall inside a surrogate pair moves one unit back.
TEST_F(ContactTree, LongTextsAreCutToTheirFieldsWithoutSplittingAPair)
{
    const std::wstring emoji = L"\U0001F600";
    struct Case {
        const char* name;
        std::wstring id;
        std::wstring network;
        std::optional<std::wstring> displayName;
        std::wstring expectedId;
        std::wstring expectedNetwork;
        std::wstring expectedText;
    };
    // The longest id that fits. With 62 units before an emoji the total is 64, so the whole pair
    // goes and 62 remain; with 61 before it the total is 63 and the pair stays.
    const std::wstring id63(63, L'i');
    const std::wstring name63(63, L'n');
    const Case cases[] = {
        {"fits exactly", id63, std::wstring(15, L'N'), name63, id63, std::wstring(15, L'N'),
         name63},
        {"one unit over", id63 + L"j", std::wstring(16, L'N'), name63 + L"m", id63,
         std::wstring(15, L'N'), name63},
        {"far over", std::wstring(200, L'ł'), std::wstring(40, L'N'), std::wstring(500, L'ń'),
         std::wstring(63, L'ł'), std::wstring(15, L'N'), std::wstring(63, L'ń')},
        {"pair at the cut", std::wstring(62, L'i') + emoji, std::wstring(14, L'N') + emoji,
         std::wstring(62, L'n') + emoji, std::wstring(62, L'i'), std::wstring(14, L'N'),
         std::wstring(62, L'n')},
        {"pair just inside", std::wstring(61, L'i') + emoji + L"x", std::wstring(13, L'N') + emoji,
         std::wstring(61, L'n') + emoji, std::wstring(61, L'i') + emoji,
         std::wstring(13, L'N') + emoji, std::wstring(61, L'n') + emoji},
        {"id stands in for the name", std::wstring(70, L'q'), L"GG", std::nullopt,
         std::wstring(63, L'q'), L"GG", std::wstring(63, L'q')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        execSql(database, "DELETE FROM wtw_desc");
        // Deleting the root removes all items. Tree and entries are cleared together, because the
        // items' parameters are indexes into the entries and the checks below expect exactly one
        // of each.
        SendMessageW(contactTree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
        clearContactEntries();
        insertArchiveRows(database, {tableRow(c.id, c.network, "1", "1", L"", "1")});
        // The host knows the contact by the texts the plug-in can send.
        standin::setContacts({{c.expectedId, c.expectedNetwork, 1, c.displayName}});
        // The host is asked with the texts already cut, so a display name is found under the
        // shortened id and network.
        fillContactTree();

        ASSERT_EQ(contactEntries.size(), 1u);
        const ContactEntry& entry = contactEntries[0];
        EXPECT_EQ(std::wstring(entry.contactId), c.expectedId);
        EXPECT_EQ(std::wstring(entry.networkName), c.expectedNetwork);
        EXPECT_EQ(std::wstring(entry.displayText), c.expectedText);
        // Every field ends in zeros within its capacity.
        EXPECT_EQ(entry.contactId[contactIdCapacity - 1], L'\0');
        EXPECT_EQ(entry.networkName[networkNameCapacity - 1], L'\0');
        EXPECT_EQ(entry.displayText[displayTextCapacity - 1], L'\0');
        EXPECT_EQ(treeTexts(contactTree), std::vector<std::wstring>{c.expectedText});
    }
}

TEST_F(ContactTree, EmptyOrMissingArchiveLeavesTheTreeEmpty)
{
    // An archive without rows is a normal state: no items, no entries and nothing logged, unlike
    // the two failures that follow.
    fillContactTree();
    EXPECT_TRUE(treeItems(contactTree).empty());
    EXPECT_TRUE(contactEntries.empty());
    EXPECT_TRUE(standin::logMessages().empty());

    // The file still opens but the query fails, so the log names the missing table.
    execSql(database, "DROP TABLE wtw_desc");
    fillContactTree();
    EXPECT_TRUE(treeItems(contactTree).empty());
    EXPECT_EQ(standin::logMessages(),
              std::vector<std::wstring>{L"sqlite3_exec error 1 no such table: wtw_desc"});

    // Without this the first failure's line would still be in the log compared below.
    standin::clearRecords();
    // Here opening the database fails already, with SQLite's code 14 for a file it cannot open.
    standin::setProfileDirectory(profile + L"nowhere\\");
    fillContactTree();
    EXPECT_TRUE(treeItems(contactTree).empty());
    EXPECT_EQ(standin::logMessages(), std::vector<std::wstring>{L"sqlite3_open error 14"});
}

// A fill does not clear what is there. The second one must number its items 2 and 3; starting
// again at 0 would tie new items to old entries.
TEST_F(ContactTree, SecondFillAppendsEntriesWithTheirOwnIndexes)
{
    insertArchiveRows(database, {tableRow(L"1", L"GG", "1", "1", L"", "1"), tableRow(L"2", L"GG", "1", "1", L"", "1")});
    fillContactTree();
    fillContactTree();
    ASSERT_EQ(contactEntries.size(), 4u);
    std::vector<LPARAM> params;
    for (const TreeItem& item : treeItems(contactTree))
        params.push_back(item.param);
    // The tree orders by text, which puts the two items for 1 ahead of those for 2, so the
    // parameters do not come out in ascending order by themselves.
    std::sort(params.begin(), params.end());
    EXPECT_EQ(params, (std::vector<LPARAM>{0, 1, 2, 3}));
    clearContactEntries();
    EXPECT_TRUE(contactEntries.empty());
    // Clearing must give the memory back too; a plain clear() on the vector would empty it but
    // keep its capacity.
    EXPECT_EQ(contactEntries.capacity(), 0u);
}

}  // namespace
