// presence-host: a stand-in messenger of this project. It loads
// presenceTrail.dll as the messenger does, keeps a profile with its
// archive database and contacts, replays status changes into the plug-in
// and shows the plug-in's archive page: as text (--dump), as a picture
// (--screenshot) or in a window to use.
#include "host/presence_host/archive_window.h"
#include "host/presence_host/exit_codes.h"
#include "host/presence_host/host_log.h"
#include "host/presence_host/options.h"
#include "host/presence_host/page_dump.h"
#include "host/presence_host/profile.h"
#include "host/presence_host/replay.h"
#include "host/presence_host/screenshot.h"
#include "host/standin_host.h"
#include "common/file_system.h"
#include "common/program.h"
#include "common/text.h"

#include <commctrl.h>

#include <memory>

using namespace host_support;

namespace presence_host {
namespace {

constexpr int windowClientWidth = 860;
constexpr int windowClientHeight = 500;

std::string versionText(uint64_t version)
{
    return std::to_string(version >> 48 & 0xffff) + "." + std::to_string(version >> 32 & 0xffff) +
           "." + std::to_string(version >> 16 & 0xffff) + "." + std::to_string(version & 0xffff);
}

std::string systemMessage(DWORD error)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER Windows allocates the text itself and stores its address
    // in text, hence the cast of a pointer to a pointer; the buffer has to go back through
    // LocalFree.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // When Windows has no text for the code, text stays null and length is 0. The message is then
    // empty and the function falls back to "error " and the number.
    std::wstring message(text ? text : L"", length);
    LocalFree(text);
    // System messages end in a full stop and a line break, which would break up the sentence that
    // loadPlugin puts the text into.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    return message.empty() ? "error " + std::to_string(error) : utf8(message);
}

void loadPlugin(const std::wstring& path, standin::LoadedPlugin& plugin)
{
    // Checked before loading, so that a wrong path is reported as such and not as a file Windows
    // cannot load.
    if (!isFile(path))
        throw HostFailure(exitDllMissing, "the plug-in " + utf8(path) + " does not exist");
    std::string missingExports;
    switch (plugin.load(path, &missingExports)) {
    case standin::LoadResult::loaded:
        return;
    case standin::LoadResult::missing: {
        // Read before anything else in this case, because building the message below could
        // overwrite the thread's last error.
        const DWORD error = GetLastError();
        throw HostFailure(exitDllMissing, utf8(path) + ": Windows cannot load it as a 64-bit DLL (" +
                                              systemMessage(error) + ")");
    }
    case standin::LoadResult::notAPlugin:
        throw HostFailure(exitNotAPlugin, utf8(path) + " is not a plug-in: it does not export " +
                                              missingExports);
    }
}

void printPluginInfo(const PluginInfo* info)
{
    if (!info) {
        writeError("plug-in: queryPlugInfo returned no record\n");
        return;
    }
    // A plug-in may leave a text of its record null; it is printed as "?".
    auto text = [](const wchar_t* value) { return value ? utf8(value) : std::string("?"); };
    writeError("plug-in: " + text(info->name) + " " + versionText(info->pluginVersion) + " \xE2\x80\x94 " +
               text(info->description) + "\n");
}

// The page the plug-in registered, with the id and name it gave.
std::vector<ArchivePage> registeredPages()
{
    std::vector<ArchivePage> pages;
    ArchPageCallback callback = standin::archPageCallback();
    // Without a callback the list stays empty. The window can still open, but run ends with
    // exitNoPage if a dump or picture was asked for.
    if (!callback)
        return pages;
    ArchivePage page{{}, {}, callback};
    for (const standin::HostCall& call : standin::hostCalls()) {
        if (call.service == hostNames::addArchPage && call.texts.size() == 2) {
            page.id = call.texts[0];
            page.name = call.texts[1];
        }
    }
    pages.push_back(page);
    return pages;
}

// Selects the contact for the picture: the one whose text is given, or
// the first.
void selectPictureContact(HWND pageParent, const std::optional<std::wstring>& contact)
{
    const PageControlHandles controls = requirePageControls(pageParent);
    const std::vector<TreeItem> items = treeItems(controls.tree);
    // chosen points into items, so the vector must not change before the selection below.
    const TreeItem* chosen = items.empty() ? nullptr : &items.front();
    if (contact) {
        chosen = nullptr;
        // The text must match exactly. The loop runs to the end, so of several items with the same
        // text the last is taken.
        for (const TreeItem& item : items)
            if (item.text == *contact)
                chosen = &item;
        if (!chosen)
            throw HostFailure(exitUsage, "the page shows no contact \"" + utf8(*contact) + "\"");
    }
    // An empty tree with no contact asked for is no failure: nothing is selected and the picture
    // shows the page as it is.
    if (chosen)
        selectTreeItem(controls.tree, chosen->handle);
    // A tree view without the focus greys its selection or hides it, so the focus goes there
    // before the picture is taken.
    SetFocus(controls.tree);
}

int run(const Options& options)
{
    const std::wstring dllPath =
        options.dll.empty() ? standin::defaultPluginPath() : fullPath(options.dll);
    // The default path is joined without a separator, so it relies on programDirectory() ending in
    // a backslash.
    const Profile profile = openProfile(
        options.profile.empty() ? host_support::programDirectory() + L"..\\demo-profile" : options.profile);

    // Contacts and replay file are read before the DLL is loaded, so malformed input ends the run
    // before plug-in code runs or the archive is created.
    bool contactsFound = false;
    const std::vector<standin::HostContact> contacts = readContacts(profile, contactsFound);
    const std::vector<ReplayChange> changes =
        options.replay.empty() ? std::vector<ReplayChange>()
                               : readReplay(fullPath(options.replay), utf8(options.replay));

    // However the run ends, the plug-in is unloaded (and its last lines
    // logged), then the host's log stops, then the log file goes.
    std::unique_ptr<HostLog> log;
    // Locals are destroyed in reverse order of declaration, which is what gives the order above:
    // plugin, then this guard, then log. Moving one of the three declarations would change it.
    struct LogSinkReset {
        ~LogSinkReset() { standin::setLogSink(nullptr); }
    } logSinkReset;
    standin::LoadedPlugin plugin;
    loadPlugin(dllPath, plugin);
    writeError("plug-in file: " + utf8(dllPath) + "\n");
    printPluginInfo(plugin->queryPlugInfo(0));

    // The archive is made after the DLL has loaded, so a bad DLL leaves the profile as it was, and
    // before plugin.start(), so the table is there when the plug-in starts.
    prepareArchive(profile);
    writeError("profile: " + utf8(profile.folder) + "\narchive: " + utf8(profile.database) + "\n");
    if (!contactsFound)
        writeError("no contacts.txt in the profile: the host knows no contacts, the page shows "
                   "contact ids\n");

    // The default needs no separator because openProfile ends the folder with a backslash.
    const std::wstring logPath =
        options.log.empty() ? profile.folder + logFileName : fullPath(options.log);
    log = std::make_unique<HostLog>(logPath);
    if (!log->hasFile())
        writeError("the log file " + utf8(logPath) + " cannot be opened: the log goes to the "
                   "console only\n");
    // Folder, contacts and log sink are all set before plugin.start(), so that they are in place
    // for whatever the plug-in does while starting.
    standin::setProfileDirectory(profile.folder);
    standin::setContacts(contacts);
    // The sink holds a reference to the local log, so it has to be reset before log is destroyed;
    // logSinkReset does that on exceptions too.
    standin::setLogSink([&log](const standin::LogLine& line) { log->write(line); });

    ExitCode result = exitOk;
    {
        plugin.start();

        if (!options.replay.empty()) {
            // Counted after the start and right before the replay, so rows written earlier do not
            // enter the difference.
            const int64_t before = archiveRowCount(profile);
            const ReplayCounts counts = raiseReplay(changes);
            const int64_t after = archiveRowCount(profile);
            writeError("replay: " + std::to_string(counts.statusChanges) + " status changes and " +
                       std::to_string(counts.otherEvents) + " other events raised; wtw_desc holds " +
                       std::to_string(after) + " rows (" + std::to_string(after - before) +
                       " new)\n");
            // Only status changes must add rows; other events are reported but not compared. With
            // 120 rows before and 5 status changes, 125 after passes, while 124 gives a difference
            // of 4 and the failure code.
            if (after - before != static_cast<int64_t>(counts.statusChanges)) {
                writeError("presence-host: the archive grew by " + std::to_string(after - before) +
                           " rows for " + std::to_string(counts.statusChanges) +
                           " status changes\n");
                // Kept as the result instead of thrown, so the dump, picture and window steps
                // still run and can show what was recorded.
                result = exitReplayNotRecorded;
            }
        }

        if (options.dump || !options.screenshot.empty() || options.window) {
            // The window object lives in this inner block and so ends before plugin does: the
            // page's callback is code in the DLL.
            ArchiveWindow archive(registeredPages());
            // A dump alone reads the controls of a hidden window; a picture or an interactive run
            // needs it shown.
            const bool visible = !options.screenshot.empty() || options.window;
            if (!archive.open(windowClientWidth, windowClientHeight, visible))
                throw HostFailure(exitNoPage, "cannot create the archive window");
            // With --window alone a missing page is accepted and the window opens without one.
            if ((options.dump || !options.screenshot.empty()) && !archive.pageOpen())
                throw HostFailure(exitNoPage, "the plug-in registered no archive page");
            if (options.dump)
                writeOut(dumpPage(archive.window(), archive.pageName(), archive.pageTitle()));
            if (!options.screenshot.empty()) {
                // A preceding dump leaves the last contact selected, so the contact for the
                // picture is chosen afresh here.
                selectPictureContact(archive.window(), options.contact);
                const std::wstring picture = fullPath(options.screenshot);
                saveClientPicture(archive.window(), picture);
                writeError("picture: " + utf8(picture) + "\n");
            }
            if (options.window) {
                // Under Wine's null driver (the tests' prefix) the window is
                // there but cannot be seen: say what the run waits for.
                writeError("the archive window is open: closing it ends the run\n");
                archive.runUntilClosed();
            }
        }
    }
    return result;
}

}  // namespace
}  // namespace presence_host

int wmain(int argc, wchar_t** argv)
{
    // Keeps Windows from showing an error box, for instance for a DLL it cannot load, which would
    // hold up an unattended run until someone clicks.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    // Registers the tree view and list view classes, which must exist before a page creates such
    // controls.
    InitCommonControlsEx(&controls);
    using namespace presence_host;
    try {
        const Options options = parseOptions(argc, argv);
        if (options.help) {
            writeOut(usageText);
            return exitOk;
        }
        return run(options);
    } catch (const HostFailure& failure) {
        writeError(std::string("presence-host: ") + failure.what() + "\n");
        if (failure.code == exitUsage)
            writeError("presence-host --help lists the options\n");
        return failure.code;
    } catch (const std::exception& failure) {
        writeError(std::string("presence-host: unexpected failure: ") + failure.what() + "\n");
        return exitUnexpected;
    }
}
