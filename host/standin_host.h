// A stand-in for the messenger, for the tests and for presence-host: the
// host's function table with the services and the event the plug-in uses,
// a record of every call the plug-in makes, and a loader that brings the
// plug-in DLL in as the messenger does.
//
// Table entries the plug-in has no business calling abort the process with
// a message naming the entry. Everything here may be called from any
// thread; the plug-in's callbacks are never called with a lock held.
#pragma once

#include "plugin/host_api.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace standin {

// One call the plug-in made into the host, with copies of what it passed:
// the record's bytes (as many as its size field claims, for the services
// that take a record) and the texts the record points to.
struct HostCall {
    std::wstring service;           // the service name, or "hookEvent" / "unhookEvent"
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    std::vector<uint8_t> record;
    std::vector<std::wstring> texts;
    intptr_t result = 0;            // what the host answered
    DWORD threadId = 0;
};

struct LogLine {
    int32_t level = 0;
    std::wstring tag;
    std::wstring message;
};

// A contact the host knows, for "WTW/CTL/FndContact" and "WTW/CTL/GetContact".
struct HostContact {
    std::wstring id;
    std::wstring network;
    int32_t sid = 0;
    std::optional<std::wstring> displayName;   // nullopt: the host leaves the pointer null
};

// How "WTW/Info/GetProfileDir" answers.
enum class ProfileDirReply {
    text,           // the configured directory, terminated
    unfilled,       // the buffer left as the plug-in gave it
    unterminated,   // the whole buffer filled with 'x', no terminator
};

// Forgets every call, log line, contact, hook and page, and restores the
// defaults: an empty profile directory answered as text, hookEvent giving
// a handle.
void resetHost();

const HostFunctions* hostTable();

void setProfileDirectory(const std::wstring& directory);
void setProfileDirReply(ProfileDirReply reply);
// false: hookEvent returns 0 and keeps no handler.
void setHookEventSucceeds(bool succeeds);
void setContacts(const std::vector<HostContact>& contacts);
// Called for every log line as it arrives (presence-host prints them).
void setLogSink(std::function<void(const LogLine&)> sink);
// Called after every service call has been answered and recorded, on the
// caller's thread: a test can act as the host would at that moment (for
// instance open the page the plug-in has just registered).
void setServiceObserver(std::function<void(const HostCall&)> observer);

std::vector<HostCall> hostCalls();
std::vector<std::wstring> calledServices();   // the service of each call, in order
std::vector<LogLine> logLines();
std::vector<std::wstring> logMessages();
void clearRecords();                          // calls and log lines only

// Raises "WTW/OnProtocolEvent" to every hooked handler; returns the last
// handler's result, 0 when none is hooked.
intptr_t raiseProtocolEvent(WPARAM event, LPARAM payload);
size_t hookedHandlerCount();

// The callback of the page registered through "WTW/AddArchPage", null
// when none is (or after "WTW/RemoveArchPages").
ArchPageCallback archPageCallback();

// Calls a page callback as the archive window does: a zeroed event with
// the action, the parent window and the page's area in it. Returns what
// the callback returns.
intptr_t sendPageAction(ArchPageCallback page, HWND parent, int32_t action, int32_t width = 800,
                        int32_t height = 600);

// A status change as the host raises it, with storage for its records.
struct StatusChangeEvent {
    ProtocolEvent event = {};
    ContactData contact = {};
    StatusChange change = {};
    std::wstring contactId;
    std::wstring networkName;
    std::wstring description;
};
// Fills ev (which must stay where it is while raised) for one change.
void makeStatusChange(StatusChangeEvent& ev, const std::wstring& contactId,
                      const std::wstring& networkName, int32_t sid, int32_t statusCode,
                      const std::wstring& description, int64_t time);
intptr_t raiseStatusChange(StatusChangeEvent& ev);

// The plug-in DLL's three exports.
struct PluginModule {
    const PluginInfo* (*queryPlugInfo)(DWORD_PTR) = nullptr;
    int (*pluginLoad)(DWORD_PTR, const HostFunctions*) = nullptr;
    int (*pluginUnload)(DWORD_PTR) = nullptr;
};
enum class LoadResult {
    loaded,
    missing,      // Windows cannot load the file as a DLL; GetLastError says why
    notAPlugin,   // it lacks one of the three exports; it is freed again
};

// The owner of the plug-in DLL, loaded with LoadLibraryW as the messenger
// loads it and freed with FreeLibrary when the owner goes. start() brings
// the plug-in into service with pluginLoad and this host's table; one that
// is still in service when the owner goes (or free() is called) is
// unloaded with pluginUnload first. A test that drives the exports itself
// calls them through ->, and the owner only frees the module.
class LoadedPlugin {
public:
    LoadedPlugin() = default;
    ~LoadedPlugin() { free(); }
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;

    // Loads the DLL (freeing the one held before) and resolves the three
    // exports. For notAPlugin, missingExports (when given) names the ones
    // it lacks: "pluginLoad, pluginUnload".
    LoadResult load(const std::wstring& path, std::string* missingExports = nullptr);
    // pluginLoad(0, hostTable()), once; its result.
    int start();
    // pluginUnload(0) of a started plug-in, once; its result (0 when it
    // was not in service).
    int stop();
    // stop(), then FreeLibrary: the module's code is gone.
    void free();

    HMODULE module() const { return module_; }
    const PluginModule* operator->() const { return &exports_; }

private:
    HMODULE module_ = nullptr;
    PluginModule exports_;
    bool started_ = false;
};

// presenceTrail.dll in the running program's folder.
std::wstring defaultPluginPath();

}  // namespace standin
