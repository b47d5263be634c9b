// What the plug-in costs, against the least the same work can cost.
//
// Each figure is measured twice in one run, on the same archive: through
// the real plug-in DLL inside the stand-in host, and as a floor that does
// only the unavoidable part directly (SQLite's open, statement and close;
// the controls' inserts). The ratio of the two is the plug-in's overhead.
//
//   presence_bench [--smoke]
//
// --smoke runs every figure at tiny sizes (a check that the program works,
// not a measurement). The archives live below the temporary folder and are
// removed at the end.
#include "bench/bench_timing.h"
#include "archive/statements.h"
#include "host/standin_host.h"
#include "common/archive_file.h"
#include "common/file_system.h"
#include "host/page_controls.h"
#include "common/text.h"
#include "page/control_redraw.h"
#include "page/page_frame.h"
#include "plugin/texts.h"

#include <windows.h>

#include <commctrl.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

using namespace host_support;

namespace {

// ---------------------------------------------------------------------------
// Sizes

struct Sizes {
    int recorderSamples;      // status changes measured, each way
    int contacts;             // contacts in the page's archive
    int rows;                 // rows in the page's archive
    int selectedRows;         // rows of the one contact that is selected
    int growth;               // the factor of the growth figures
    int pageSamples;          // page fills and selections measured, each way
    int growthSamples;        // the same at the grown sizes
};

constexpr Sizes fullSizes = {400, 1000, 100000, 5000, 10, 7, 3};
constexpr Sizes smokeSizes = {5, 20, 400, 40, 2, 1, 1};

// ---------------------------------------------------------------------------
// Small helpers

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "presence_bench: %s\n", what.c_str());
    std::exit(1);
}

// A profile folder with an archive that holds the table; with a trailing
// backslash. Made anew on every call; removeTree takes it away again.
std::wstring makeProfile(const std::wstring& name)
{
    const std::wstring profile = makeTempFolder(L"presenceTrail-bench", name);
    std::string problem;
    if (!createArchive(profile, problem))
        fail(problem);
    return profile;
}

void printRatio(const char* figure, const std::string& detail, double plugin, double floor,
                double goal)
{
    std::printf("%-10s %-34s plug-in %9.3f ms   floor %9.3f ms   ratio %5.2f   (goal <= %.2f)\n",
                figure, detail.c_str(), plugin, floor, floor > 0 ? plugin / floor : 0.0, goal);
}

// ---------------------------------------------------------------------------
// The plug-in inside the stand-in host

// The plug-in in service over a fresh stand-in host; unloaded, freed and
// the host reset when the scope ends.
struct PluginInService {
    standin::LoadedPlugin module;

    explicit PluginInService(const std::wstring& profile)
    {
        standin::resetHost();
        standin::setProfileDirectory(profile);
        const std::wstring path = standin::defaultPluginPath();
        if (module.load(path) != standin::LoadResult::loaded)
            fail("cannot load " + utf8(path));
        module.start();
    }
    ~PluginInService()
    {
        module.free();
        standin::resetHost();
    }
};

// ---------------------------------------------------------------------------
// Recorder: one status change through the plug-in, against the same open,
// insert and close done directly.

void insertDirectly(const std::wstring& database, const standin::StatusChangeEvent& ev)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_open16(database.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "INSERT INTO wtw_desc VALUES (?,?,?,?,?,?)", -1, &stmt, nullptr) ==
            SQLITE_OK) {
        sqlite3_bind_text16(stmt, 1, ev.contactId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text16(stmt, 2, ev.networkName.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(stmt, 3, ev.contact.networkSid);
        sqlite3_bind_int(stmt, 4, ev.change.statusCode);
        sqlite3_bind_text16(stmt, 5, ev.description.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(stmt, 6, ev.change.time);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(std::string("direct insert: ") + sqlite3_errmsg(db));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void benchRecorder(const Sizes& sizes)
{
    const std::wstring profile = makeProfile(L"recorder");
    const std::wstring database = archivePath(profile);
    std::vector<double> plugin;
    std::vector<double> floor;
    {
        PluginInService loaded(profile);
        for (int i = 0; i < sizes.recorderSamples; ++i) {
            standin::StatusChangeEvent ev;
            standin::makeStatusChange(ev, L"kontakt" + std::to_wstring(i % 50), L"GG", 1, i % 7 + 1,
                                      L"Opis zmiany numer " + std::to_wstring(i) + L", zażółć",
                                      1700000000 + i);
            // Alternating, so that both see the same file and the same disk.
            double start = nowMs();
            standin::raiseStatusChange(ev);
            plugin.push_back(nowMs() - start);
            start = nowMs();
            insertDirectly(database, ev);
            floor.push_back(nowMs() - start);
            if (i % 64 == 63)
                standin::clearRecords();   // the stand-in host's own record of calls
        }
    }
    printRatio("recorder", "one status change (median)", median(plugin), median(floor), 1.10);
    removeTree(profile);
}

// ---------------------------------------------------------------------------
// The page: fill and selection

// The archive of the page figures: contacts "kontakt0000".. with the rows
// spread evenly, and "kontakt0000" holding selectedRows of them.
void fillArchive(const std::wstring& database, int contacts, int rows, int selectedRows)
{
    static const char* const networks[] = {"GG", "TLEN", "XMPP", "IRC"};
    std::string problem;
    const bool filled = host_support::appendArchiveRows(database, rows, [&](int row) {
        // The selected contact's rows are spread through the table.
        const bool selected = row % (rows / selectedRows) == 0 && row / (rows / selectedRows) <
                                                                     selectedRows;
        const int index = selected ? 0 : 1 + row % (contacts - 1);
        char contact[32];
        char description[96];
        std::snprintf(contact, sizeof contact, "kontakt%04d", index);
        std::snprintf(description, sizeof description, "Opis %d: zajęty, wrócę później (%d)", row,
                      index);
        return host_support::tableRow(contact, networks[index % 4], index % 4 + 1, row % 7 + 1,
                                      description, 1600000000 + int64_t{row} * 37);
    }, problem);
    if (!filled)
        fail(problem);
}

// The host's window that holds the archive pages.
HWND createHostWindow()
{
    static const wchar_t className[] = L"presenceTrailBenchArchive";
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassW(&windowClass);
        registered = true;
    }
    return CreateWindowExW(0, className, L"Archiwum", WS_OVERLAPPEDWINDOW, 0, 0, 820, 620, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// What the floor inserts: the texts the page shows, worked out beforehand.
struct ContactItem {
    std::wstring text;
    int image;
};
struct HistoryItem {
    std::wstring status;
    std::wstring description;
    std::wstring date;
};

int networkImage(const std::wstring& network)
{
    return network == L"GG" ? 0 : network == L"TLEN" ? 1 : network == L"XMPP" ? 2 : 3;
}

std::vector<ContactItem> contactItems(const std::wstring& database)
{
    std::vector<ContactItem> items;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open16(database.c_str(), &db);
    sqlite3_prepare_v2(db, statements::selectContacts, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        items.push_back({wide(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
                         networkImage(wide(reinterpret_cast<const char*>(
                             sqlite3_column_text(stmt, 1))))});
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return items;
}

std::vector<HistoryItem> historyItems(const std::wstring& database, const char* contactId)
{
    std::vector<HistoryItem> items;
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open16(database.c_str(), &db);
    sqlite3_prepare_v2(db, statements::selectContactHistory, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, contactId, -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const int code = sqlite3_column_int(stmt, 0) & 15;
        const __time64_t time = sqlite3_column_int64(stmt, 2);
        tm local = {};
        wchar_t date[32] = {};
        if (_localtime64_s(&local, &time) == 0)
            std::swprintf(date, 32, texts::datePattern, local.tm_hour, local.tm_min,
                          local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
        items.push_back({texts::statusNames[code],
                         wide(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))), date});
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return items;
}

// The query part of a floor: open, run the statement with its value (none
// when value is null), read every column of every row as text, close.
// Returns the number of rows.
size_t floorQuery(const std::wstring& database, const char* statement, const char* value)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_open16(database.c_str(), &db);
    sqlite3_prepare_v2(db, statement, -1, &stmt, nullptr);
    if (value)
        sqlite3_bind_text(stmt, 1, value, -1, SQLITE_TRANSIENT);
    size_t rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int column = 0; column < sqlite3_column_count(stmt); ++column)
            sqlite3_column_text(stmt, column);
        ++rows;
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The floor of the page fill: the contact query alone, and the items
// inserted into a tree like the page's, with redraw suspended as the page
// does.
double floorFill(HWND parent, const std::wstring& database, const std::vector<ContactItem>& items)
{
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32, 4, 0);
    const double start = nowMs();
    const size_t rows = floorQuery(database, statements::selectContacts, nullptr);
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, L"floor",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS, 0, 0,
                                contactTreeWidth, 600, parent, nullptr, nullptr, nullptr);
    SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    suspendRedraw(tree);
    for (size_t i = 0; i < items.size(); ++i) {
        TVINSERTSTRUCTW insert = {};
        insert.hParent = TVI_ROOT;
        insert.hInsertAfter = TVI_SORT;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = const_cast<wchar_t*>(items[i].text.c_str());
        insert.item.iImage = items[i].image;
        insert.item.iSelectedImage = items[i].image;
        insert.item.lParam = static_cast<LPARAM>(i);
        SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert));
    }
    resumeRedraw(tree);
    const double elapsed = nowMs() - start;
    if (rows != items.size())
        fail("the contact query changed its rows");
    DestroyWindow(tree);
    ImageList_Destroy(images);
    return elapsed;
}

// The floor of the selection: the history query alone, and the same rows
// inserted at the top of a list like the page's.
double floorSelection(HWND list, const std::wstring& database, const char* contactId,
                      const std::vector<HistoryItem>& items)
{
    const double start = nowMs();
    suspendRedraw(list);
    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    const size_t rows = floorQuery(database, statements::selectContactHistory, contactId);
    for (const HistoryItem& item : items) {
        LVITEMW row = {};
        row.mask = LVIF_TEXT;
        row.pszText = const_cast<wchar_t*>(item.status.c_str());
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&row));
        row.iSubItem = history_column::description;
        row.pszText = const_cast<wchar_t*>(item.description.c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&row));
        row.iSubItem = history_column::date;
        row.pszText = const_cast<wchar_t*>(item.date.c_str());
        SendMessageW(list, LVM_SETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&row));
    }
    resumeRedraw(list);
    const double elapsed = nowMs() - start;
    if (rows != items.size())
        fail("the history query changed its rows");
    return elapsed;
}

HWND createFloorList(HWND parent)
{
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, L"floor",
                                WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT, historyListLeft, 0,
                                600, 600, parent, nullptr, nullptr, nullptr);
    SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, historyListExtendedStyles);
    const wchar_t* const headers[] = {texts::columnStatus, texts::columnDescription,
                                      texts::columnDate};
    const int widths[] = {statusColumnWidth, descriptionColumnWidth, dateColumnWidth};
    for (int column = 0; column < 3; ++column) {
        LVCOLUMNW header = {};
        header.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
        header.cx = widths[column];
        header.pszText = const_cast<wchar_t*>(headers[column]);
        header.iSubItem = column;
        SendMessageW(list, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&header));
    }
    return list;
}

struct PageFigures {
    double fill;
    double fillFloor;
    double selection;
    double selectionFloor;
};

PageFigures measurePage(int contacts, int rows, int selectedRows, int samples)
{
    const std::wstring profile = makeProfile(L"page-" + std::to_wstring(rows));
    const std::wstring database = archivePath(profile);
    fillArchive(database, contacts, rows, selectedRows);
    const std::vector<ContactItem> contactTexts = contactItems(database);
    const std::vector<HistoryItem> historyTexts = historyItems(database, "kontakt0000");
    if (historyTexts.size() != static_cast<size_t>(selectedRows))
        fail("the selected contact has " + std::to_string(historyTexts.size()) + " rows");

    PageFigures figures = {};
    std::vector<double> fill, fillFloor, selection, selectionFloor;
    PluginInService loaded(profile);
    const ArchPageCallback page = standin::archPageCallback();
    HWND parent = createHostWindow();
    HWND list = createFloorList(parent);
    for (int sample = 0; sample < samples; ++sample) {
        double start = nowMs();
        standin::sendPageAction(page, parent, archPageActions::create);
        fill.push_back(nowMs() - start);

        const PageControlHandles controls = findPageControls(parent);
        HTREEITEM selected = findTreeItem(controls.tree, L"kontakt0000");
        if (!selected)
            fail("the page shows no kontakt0000");
        // The tree tells the page window of the new selection, as a click would.
        start = nowMs();
        selectTreeItem(controls.tree, selected);
        selection.push_back(nowMs() - start);
        if (SendMessageW(controls.list, LVM_GETITEMCOUNT, 0, 0) != selectedRows)
            fail("the page lists another number of rows");
        standin::sendPageAction(page, parent, archPageActions::destroy);
        standin::clearRecords();

        fillFloor.push_back(floorFill(parent, database, contactTexts));
        selectionFloor.push_back(floorSelection(list, database, "kontakt0000", historyTexts));
    }
    DestroyWindow(parent);
    figures.fill = median(fill);
    figures.fillFloor = median(fillFloor);
    figures.selection = median(selection);
    figures.selectionFloor = median(selectionFloor);
    removeTree(profile);
    return figures;
}

bool pageRegistered()
{
    const std::wstring profile = makeProfile(L"probe");
    bool registered;
    {
        PluginInService loaded(profile);
        registered = standin::archPageCallback() != nullptr;
    }
    removeTree(profile);
    return registered;
}

void benchPage(const Sizes& sizes)
{
    if (!pageRegistered()) {
        std::printf("page       this build of the plug-in registers no archive page\n");
        return;
    }
    const PageFigures base =
        measurePage(sizes.contacts, sizes.rows, sizes.selectedRows, sizes.pageSamples);
    printRatio("page fill",
               std::to_string(sizes.contacts) + " contacts, " + std::to_string(sizes.rows) +
                   " rows",
               base.fill, base.fillFloor, 1.25);
    printRatio("selection",
               std::to_string(sizes.selectedRows) + " of " + std::to_string(sizes.rows) + " rows",
               base.selection, base.selectionFloor, 1.25);

    const PageFigures grown = measurePage(sizes.contacts, sizes.rows * sizes.growth,
                                          sizes.selectedRows * sizes.growth, sizes.growthSamples);
    printRatio("page fill",
               std::to_string(sizes.contacts) + " contacts, " +
                   std::to_string(sizes.rows * sizes.growth) + " rows",
               grown.fill, grown.fillFloor, 1.25);
    printRatio("selection",
               std::to_string(sizes.selectedRows * sizes.growth) + " of " +
                   std::to_string(sizes.rows * sizes.growth) + " rows",
               grown.selection, grown.selectionFloor, 1.25);
    std::printf("growth     %dx the rows: page fill costs %.2fx (floor %.2fx), selection %.2fx "
                "(floor %.2fx); linear is %dx\n",
                sizes.growth, grown.fill / base.fill, grown.fillFloor / base.fillFloor,
                grown.selection / base.selection, grown.selectionFloor / base.selectionFloor,
                sizes.growth);
}

}  // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const Sizes& sizes = smoke ? smokeSizes : fullSizes;
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    std::printf("presenceTrail benchmark%s: each figure through the plug-in and as its floor\n",
                smoke ? " (smoke run, tiny sizes)" : "");
    benchRecorder(sizes);
    benchPage(sizes);
    return 0;
}
