// Figures of the archive page, measured under Wine with the DLL loaded into
// the stand-in host: opening the page over 1,000 archived contacts, and
// showing a contact with 5,000 recorded changes. Prints the figures; it
// fails only when the page shows other than what the archive holds.
//
//   scripts/wine-run build/wine-prefix build/bin/page_figures.exe [runs]
#include "archive/statements.h"
#include "bench/bench_timing.h"
#include "page/control_redraw.h"
#include "page/history_columns.h"
#include "page/page_frame.h"
#include "tests/support/page_support.h"
#include "tests/support/test_support.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace testing_support;
using namespace page_support;

namespace {

// The busy contact is one of these, so the loop that makes the others stops at 999.
constexpr int contactCount = 1000;
constexpr int busyContactRows = 5000;
const wchar_t busyContact[] = L"busy@xmpp.example";

// Creating what the work needs and checking its result stay outside the call, so that they don't
// count in the figure.
template <class Work>
double timed(Work&& work)
{
    const double start = nowMs();
    work();
    return nowMs() - start;
}

// times must hold at least one sample: minmax_element gives the end iterator for an empty vector,
// and both results are dereferenced.
void report(const char* what, const std::vector<double>& times)
{
    const auto [fastest, slowest] = std::minmax_element(times.begin(), times.end());
    std::printf("%-58s median %8.1f ms   min %8.1f   max %8.1f   (%zu runs)\n", what,
                median(times), *fastest, *slowest, times.size());
}

}  // namespace

int main(int argc, char** argv)
{
    // An argument that is no number reads as 0 and is raised to 1, so each loop below runs at
    // least once and its samples are not empty.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // One hour ahead of UTC with no summer time, whatever zone the machine is set to; _tzset makes
    // the C runtime take the new value up.
    _putenv_s("TZ", "CET-1");
    _tzset();

    const std::wstring profile = makeTempFolder(L"figures");
    createArchive(profile);
    const std::wstring database = archivePath(profile);

    // 1,000 contacts over the four kinds of network, each known to the host
    // by a display name; one of them with 5,000 changes.
    std::vector<TableRow> rows;
    std::vector<standin::HostContact> contacts;
    const wchar_t* networks[] = {L"GG", L"TLEN", L"XMPP", L"SMS"};
    // Each of these 999 contacts gets one row and an id of its own: 100000, 100037, 100074 and so
    // on.
    for (int i = 0; i < contactCount - 1; ++i) {
        const TableRow row = tableRow(
            std::to_wstring(100000 + i * 37), networks[i % 4], "1", std::to_string(1 + i % 7),
            L"Opis kontaktu " + std::to_wstring(i) + L": zażółć gęślą jaźń",
            std::to_string(1765980000 + i * 60));
        rows.push_back(row);
        // 7919 shares no factor with 1000, so the numbers don't repeat, and they come out of
        // order: 0, 919, 838, 757. Sorted insertion therefore gets names that are not sorted
        // already.
        contacts.push_back({row.contactId, row.network, 1,
                            L"Kontakt " + std::to_wstring((i * 7919) % contactCount)});
    }
    // These rows follow the 999 single ones, so change i of the busy contact is rows[999 + i]; the
    // bare list's floor finds its descriptions by that index.
    for (int i = 0; i < busyContactRows; ++i) {
        rows.push_back(tableRow(
            busyContact, L"XMPP", "1", std::to_string(1 + i % 7),
            L"Zmiana " + std::to_wstring(i) + L" — idę na kawę, wrócę za kwadrans",
            std::to_string(1700000000 + i * 3600)));
    }
    contacts.push_back({busyContact, L"XMPP", 1, std::wstring(L"Zajęta Zofia")});
    insertArchiveRows(database, rows);

    // The host has its profile folder and contacts before the plug-in is loaded and started, so
    // they are in place from its first call.
    standin::resetHost();
    standin::setProfileDirectory(profile);
    standin::setContacts(contacts);
    standin::LoadedPlugin plugin;
    if (plugin.load(pluginPath()) != standin::LoadResult::loaded) {
        std::fprintf(stderr, "cannot load %s\n", utf8(pluginPath()).c_str());
        return 2;
    }
    plugin.start();
    ArchPageCallback callback = standin::archPageCallback();

    int failures = 0;
    {
        // The inner scope destroys the window before the plug-in is stopped and freed.
        RecordingWindow window;
        ArchPageEvent event = {};
        event.parent = window.hwnd();
        event.width = 800;
        event.height = 600;
        // Looked up anew at each use, because every destroy and create action replaces the page's
        // controls and an old handle would be stale.
        auto tree = [&] { return host_support::findPageControls(window.hwnd()).tree; };
        auto list = [&] { return host_support::findPageControls(window.hwnd()).list; };

        std::vector<double> opening, closing;
        for (int run = 0; run < runs; ++run) {
            event.action = archPageActions::create;
            opening.push_back(timed([&] { callback(&event); }));
            // Counted after the clock has stopped. A wrong count is reported and the runs go on;
            // it shows in the exit code.
            const auto items = static_cast<int>(SendMessageW(tree(), TVM_GETCOUNT, 0, 0));
            if (items != contactCount) {
                std::fprintf(stderr, "the tree holds %d items, not %d\n", items, contactCount);
                ++failures;
            }
            // The last run leaves its page open for the selections below, so closing gets one
            // sample fewer than opening, and none when there is a single run.
            if (run + 1 < runs) {
                event.action = archPageActions::destroy;
                closing.push_back(timed([&] { callback(&event); }));
            }
        }

        // Select the busy contact, then another and back, so that every
        // run replaces a full list.
        HTREEITEM busy = nullptr, other = nullptr;
        // The other contact is the first item that is not the busy one; whichever it is, it has
        // one row.
        for (const TreeItem& item : treeItems(tree())) {
            if (item.text == L"Zajęta Zofia")
                busy = item.handle;
            else if (!other)
                other = item.handle;
        }
        std::vector<double> showing, replacing;
        for (int run = 0; run < runs; ++run) {
            // Found before the clock starts, so that searching the window for its controls is not
            // timed.
            const HWND pageTree = tree();
            showing.push_back(timed([&] { host_support::selectTreeItem(pageTree, busy); }));
            // Read straight after the selection returns, so this also checks that the page has
            // filled its list by then.
            const auto shown = static_cast<int>(SendMessageW(list(), LVM_GETITEMCOUNT, 0, 0));
            if (shown != busyContactRows) {
                std::fprintf(stderr, "the list holds %d rows, not %d\n", shown, busyContactRows);
                ++failures;
            }
            replacing.push_back(timed([&] { host_support::selectTreeItem(pageTree, other); }));
        }

        // The history query alone, straight on SQLite: the page adds the
        // conversions and the list control's work to it.
        std::vector<double> queryAlone;
        for (int run = 0; run < runs; ++run) {
            // Opening and closing the database are part of each sample.
            queryAlone.push_back(timed([&] {
                sqlite3* db = nullptr;
                sqlite3_open16(database.c_str(), &db);
                sqlite3_stmt* stmt = nullptr;
                sqlite3_prepare_v2(db, statements::selectContactHistory, -1, &stmt, nullptr);
                // SQLITE_STATIC makes no copy; busyContact is a constant of the whole program and
                // so outlives the statement.
                sqlite3_bind_text16(stmt, 1, busyContact, -1, SQLITE_STATIC);
                int count = 0;
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    // Column 1 is the description. Asking for its text makes SQLite fetch it, and
                    // convert it to UTF-8 if the archive is UTF-16; stepping alone would leave
                    // that out.
                    sqlite3_column_text(stmt, 1);
                    ++count;
                }
                // The statement goes first: sqlite3_close refuses a connection that still has one.
                sqlite3_finalize(stmt);
                sqlite3_close(db);
            }));
        }

        // Floors: the same control work done directly, on controls like the
        // page's in the same window, with redraw suspended as the page does.
        std::vector<double> treeAlone, listAlone;
        for (int run = 0; run < runs; ++run) {
            // A new tree for each run, created and destroyed outside the timing, so that every
            // sample starts from an empty control.
            HWND bareTree = createContactTreeControl(window.hwnd());
            treeAlone.push_back(timed([&] {
                suspendRedraw(bareTree);
                for (int i = 0; i < contactCount; ++i) {
                    // A copy of its own, because pszText takes a pointer to writable text; a
                    // contact without a display name would give an empty item.
                    std::wstring text = contacts[static_cast<size_t>(i)].displayName.value_or(L"");
                    TVINSERTSTRUCTW insert = {};
                    insert.hParent = TVI_ROOT;
                    insert.hInsertAfter = TVI_SORT;
                    // The image fields are sent too, though they stay 0 from the initialisation.
                    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
                    insert.item.pszText = text.data();
                    insert.item.lParam = i;
                    SendMessageW(bareTree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
                }
                resumeRedraw(bareTree);
            }));
            DestroyWindow(bareTree);
            HWND bareList = createHistoryListControl(window.hwnd());
            SendMessageW(bareList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, historyListExtendedStyles);
            listAlone.push_back(timed([&] {
                suspendRedraw(bareList);
                for (int i = 0; i < busyContactRows; ++i) {
                    wchar_t name[] = L"Dostępny";
                    // For i = 0 this is rows[999], the first busy row, and for i = 4999
                    // rows[5998], the last one.
                    std::wstring description =
                        *rows[static_cast<size_t>(contactCount - 1 + i)].description;
                    // The status name and date are fixed texts, so the floor holds no date
                    // conversion.
                    wchar_t date[] = L"12:00:00 01.07.2026";
                    LVITEMW item = {};
                    item.mask = LVIF_TEXT;
                    item.pszText = name;
                    // iItem stays 0, which asks for the top of the list; the index the control
                    // returns is where the other two columns are then set.
                    const auto row = static_cast<int>(SendMessageW(
                        bareList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
                    item.iSubItem = history_column::description;
                    item.pszText = description.data();
                    SendMessageW(bareList, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
                    item.iSubItem = history_column::date;
                    item.pszText = date;
                    SendMessageW(bareList, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
                }
                resumeRedraw(bareList);
            }));
            DestroyWindow(bareList);
        }

        std::printf("presenceTrail page figures (%d contacts, %d rows for one of them, %zu rows "
                    "in all)\n",
                    contactCount, busyContactRows, rows.size());
        report("opening the page over 1,000 contacts (create action)", opening);
        if (!closing.empty())
            report("closing it again (destroy action)", closing);
        report("showing a contact with 5,000 rows (tree selection)", showing);
        report("replacing them with a contact of one row", replacing);
        report("for comparison: the 5,000-row query alone, on SQLite", queryAlone);
        report("for comparison: 1,000 sorted inserts into a bare tree", treeAlone);
        report("for comparison: 5,000 rows inserted into a bare list", listAlone);

        // Closes the page left open by the last opening run, while its window and the plug-in
        // still exist.
        event.action = archPageActions::destroy;
        callback(&event);
    }
    plugin.stop();
    plugin.free();
    // 1 means that the page showed a wrong number of items or rows; a plug-in that did not load
    // has already returned 2.
    return failures == 0 ? 0 : 1;
}
