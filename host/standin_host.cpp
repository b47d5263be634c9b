/*
 * Plays the messenger's side of the plug-in interface inside one process. The plug-in gets a
 * function table whose callService, hookEvent and unhookEvent entries lead here; hostCallService
 * picks a serve function by name, and what was asked and answered is recorded for the getters.
 * Events travel the other way, from raiseProtocolEvent to the hooked handlers. All of this shares
 * one HostState behind one mutex, which is released before handlers, sinks or observers run.
 * LoadedPlugin owns the DLL and keeps the order load, start, stop, free.
 */
#include "host/standin_host.h"

#include "common/program.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <utility>

namespace standin {

using host_support::programDirectory;

namespace {

// One registered handler. The handle, not the handler address, identifies it, so the same function
// can be hooked twice and each hook removed separately.
struct Hook {
    EventHandler handler;
    LPARAM ownerData;
    uintptr_t handle;
};

// Everything the host remembers, guarded by mutex. The mutex is not recursive: code holding it
// must not call a function here that locks it again.
struct HostState {
    std::mutex mutex;
    std::vector<HostCall> calls;
    std::vector<LogLine> log;
    std::vector<HostContact> contacts;
    std::vector<Hook> hooks;
    // The next handle to give out. It starts above zero because hookEvent reports failure as 0,
    // and resetHost leaves it running, so a handle from before a reset cannot match a later hook.
    uintptr_t nextHookHandle = 0x1000;
    std::wstring profileDirectory;
    ProfileDirReply profileDirReply = ProfileDirReply::text;
    bool hookEventSucceeds = true;
    // There is a single slot for a page: a second registration replaces the first.
    ArchPageCallback archPage = nullptr;
    std::function<void(const LogLine&)> logSink;
    std::function<void(const HostCall&)> serviceObserver;
};

HostState& state()
{
    static HostState host;
    return host;
}

// The record's first four bytes are read as its size, so at least those must be readable. A claim
// of 40 copies 40 bytes, one of 5000 copies just the 4 size bytes, and a null record gives an
// empty vector.
std::vector<uint8_t> copyRecord(const void* record)
{
    if (!record)
        return {};
    uint32_t size = 0;
    std::memcpy(&size, record, sizeof size);
    if (size > 4096)    // not a record the host knows; keep its head only
        size = 4;
    const auto* bytes = static_cast<const uint8_t*>(record);
    return {bytes, bytes + size};
}

std::wstring copyText(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

void recordCall(HostCall call)
{
    // This runs on the thread that made the call, so the id recorded is the plug-in's calling
    // thread.
    call.threadId = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.push_back(std::move(call));
}

// A null record still adds a line, with level 0 and empty texts, so the call shows up in the log.
intptr_t serveLog(HostCall& call)
{
    const auto* record = reinterpret_cast<const LogRecord*>(call.wParam);
    call.record = copyRecord(record);
    LogLine line;
    if (record) {
        line.level = record->level;
        line.tag = copyText(record->tag);
        line.message = copyText(record->message);
    }
    call.texts = {line.tag, line.message};
    // The sink is copied under the lock and called after it is released. A sink that asks for
    // logLines() would otherwise block on the mutex its own thread holds.
    std::function<void(const LogLine&)> sink;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        state().log.push_back(line);
        sink = state().logSink;
    }
    if (sink)
        sink(line);
    return 0;
}

// Without a request, a buffer or any capacity it answers 0. Otherwise it answers 1 whatever the
// reply mode, so the caller sees success even when the buffer was left unfilled or unterminated.
intptr_t serveProfileDir(HostCall& call)
{
    auto* request = reinterpret_cast<ProfileDirRequest*>(call.wParam);
    call.record = copyRecord(request);
    if (!request || !request->buffer || request->capacity == 0)
        return 0;
    std::wstring directory;
    ProfileDirReply reply;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        directory = state().profileDirectory;
        reply = state().profileDirReply;
    }
    switch (reply) {
    case ProfileDirReply::text: {
        // One unit is kept for the terminator. With a capacity of 10 and a directory of 12
        // characters, 9 are copied and the terminator goes to index 9; texts records the shortened
        // path.
        const size_t length = std::min<size_t>(directory.size(), request->capacity - 1);
        std::wmemcpy(request->buffer, directory.c_str(), length);
        request->buffer[length] = L'\0';
        call.texts = {directory.substr(0, length)};
        break;
    }
    case ProfileDirReply::unfilled:
        break;
    case ProfileDirReply::unterminated:
        std::wmemset(request->buffer, L'x', request->capacity);
        break;
    }
    return 1;
}

// The host's handle of a contact is its index in the table plus one.
intptr_t serveFindContact(HostCall& call)
{
    const auto* data = reinterpret_cast<const ContactData*>(call.wParam);
    call.record = copyRecord(data);
    if (!data)
        return 0;
    // Id, network and sid must all match exactly, and the first of several equal contacts wins.
    // Since the index is raised by one, 0 is free to mean not found.
    const std::wstring id = copyText(data->contactId);
    const std::wstring network = copyText(data->networkName);
    call.texts = {id, network};
    std::lock_guard<std::mutex> lock(state().mutex);
    const std::vector<HostContact>& contacts = state().contacts;
    for (size_t i = 0; i < contacts.size(); ++i) {
        if (contacts[i].id == id && contacts[i].network == network &&
            contacts[i].sid == data->networkSid)
            return static_cast<intptr_t>(i + 1);
    }
    return 0;
}

intptr_t serveGetContact(HostCall& call)
{
    auto* info = reinterpret_cast<ContactInfo*>(call.lParam);
    // Copied before displayName is filled in, so the recorded bytes show what the plug-in passed
    // and not the answer.
    call.record = copyRecord(info);
    if (!info)
        return 0;
    std::lock_guard<std::mutex> lock(state().mutex);
    const std::vector<HostContact>& contacts = state().contacts;
    // Undoes the plus one of serveFindContact: handle 1 is index 0. Handle 0 wraps to a huge index
    // and is turned away by the check below.
    const size_t index = static_cast<size_t>(call.wParam) - 1;
    if (call.wParam == 0 || index >= contacts.size())
        return 0;
    // The text stays with the host, as the messenger's does.
    const std::optional<std::wstring>& name = contacts[index].displayName;
    // The pointer leads into the contact table and stays valid until setContacts or resetHost
    // replaces the contents. A contact without a name still answers 1, with a null pointer.
    info->displayName = name ? name->c_str() : nullptr;
    return 1;
}

intptr_t serveArchPage(HostCall& call, bool add)
{
    const auto* info = reinterpret_cast<const ArchPageInfo*>(call.lParam);
    call.record = copyRecord(info);
    if (!info)
        return 0;
    call.texts = {copyText(info->pageId), copyText(info->pageName)};
    std::lock_guard<std::mutex> lock(state().mutex);
    // Removal empties the slot without comparing page ids, yet it still needs a record: a null
    // lParam returns 0 above and leaves the page registered.
    state().archPage = add ? info->callback : nullptr;
    return 1;
}

// The entry behind callService. A service name it does not know, or a null one, is answered with 0
// and recorded like the others.
intptr_t hostCallService(const wchar_t* service, WPARAM wParam, LPARAM lParam)
{
    HostCall call;
    call.service = copyText(service);
    call.wParam = wParam;
    call.lParam = lParam;
    intptr_t result = 0;
    if (call.service == hostNames::log)
        result = serveLog(call);
    else if (call.service == hostNames::getProfileDir)
        result = serveProfileDir(call);
    else if (call.service == hostNames::findContact)
        result = serveFindContact(call);
    else if (call.service == hostNames::getContact)
        result = serveGetContact(call);
    else if (call.service == hostNames::addArchPage)
        result = serveArchPage(call, true);
    else if (call.service == hostNames::removeArchPages)
        result = serveArchPage(call, false);
    call.result = result;
    // The call is passed as a copy because the observer below still needs it. Recording comes
    // first, so an observer that looks at hostCalls() already finds this call there.
    recordCall(call);
    // Copied out so that it runs unlocked: an observer may open a page, and the page may call
    // straight back into the host.
    std::function<void(const HostCall&)> observer;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        observer = state().serviceObserver;
    }
    if (observer)
        observer(call);
    return result;
}

// Records the attempt even when it is refused. An event other than onProtocolEvent, or hooks
// switched off by setHookEventSucceeds, gives a null handle and stores no handler.
void* hostHookEvent(const wchar_t* event, EventHandler handler, LPARAM ownerData)
{
    HostCall call;
    call.service = L"hookEvent";
    call.wParam = reinterpret_cast<WPARAM>(handler);
    call.lParam = ownerData;
    call.texts = {copyText(event)};
    uintptr_t handle = 0;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        if (state().hookEventSucceeds && call.texts[0] == hostNames::onProtocolEvent) {
            // Handles count up: 0x1000 for the first hook, then 0x1001.
            handle = state().nextHookHandle++;
            state().hooks.push_back({handler, ownerData, handle});
        }
    }
    call.result = static_cast<intptr_t>(handle);
    recordCall(std::move(call));
    return reinterpret_cast<void*>(handle);
}

// An unknown handle removes nothing but is still recorded, and the answer is 0 in both cases.
// hookedHandlerCount shows whether a hook really went away.
intptr_t hostUnhookEvent(void* hook)
{
    HostCall call;
    call.service = L"unhookEvent";
    call.wParam = reinterpret_cast<WPARAM>(hook);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        std::vector<Hook>& hooks = state().hooks;
        for (size_t i = 0; i < hooks.size(); ++i) {
            if (hooks[i].handle == reinterpret_cast<uintptr_t>(hook)) {
                hooks.erase(hooks.begin() + static_cast<ptrdiff_t>(i));
                break;
            }
        }
    }
    recordCall(std::move(call));
    return 0;
}

// Every other entry of the table: the plug-in must never call it.
template <int Offset>
intptr_t forbiddenEntry()
{
    // The offset is a template argument, so each table slot has its own function and the message
    // can name the entry that was called.
    std::fprintf(stderr, "stand-in host: the plug-in called the host table entry at offset %d\n",
                 Offset);
    // abort need not flush open streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// Entries are 8 bytes wide, so 32 of them cover offsets 0 to 248.
constexpr int tableEntries = 32;

template <int... Index>
std::array<void*, tableEntries> makeEntries(std::integer_sequence<int, Index...>)
{
    // Expands to one function per index, with index 3 becoming forbiddenEntry<24>.
    return {reinterpret_cast<void*>(&forbiddenEntry<Index * 8>)...};
}

struct alignas(8) HostTable {
    std::array<void*, tableEntries> entries;
};

// Built once, on first use, and kept for the life of the program, so the pointer hostTable gives
// out stays valid.
HostTable& table()
{
    static HostTable host = [] {
        HostTable t{makeEntries(std::make_integer_sequence<int, tableEntries>())};
        // The member's byte offset divided by 8 is its slot: a member at offset 24 replaces entry
        // 3. This depends on HostFunctions being laid out in 8-byte pointers.
        t.entries[offsetof(HostFunctions, callService) / 8] =
            reinterpret_cast<void*>(&hostCallService);
        t.entries[offsetof(HostFunctions, hookEvent) / 8] = reinterpret_cast<void*>(&hostHookEvent);
        t.entries[offsetof(HostFunctions, unhookEvent) / 8] =
            reinterpret_cast<void*>(&hostUnhookEvent);
        return t;
    }();
    return host;
}

}  // namespace

// Dropping the hooks does not tell the plug-in: a handle it still holds simply matches nothing
// afterwards.
void resetHost()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    HostState& host = state();
    host.calls.clear();
    host.log.clear();
    host.contacts.clear();
    host.hooks.clear();
    host.profileDirectory.clear();
    host.profileDirReply = ProfileDirReply::text;
    host.hookEventSucceeds = true;
    host.archPage = nullptr;
    host.logSink = nullptr;
    host.serviceObserver = nullptr;
}

const HostFunctions* hostTable()
{
    return reinterpret_cast<const HostFunctions*>(table().entries.data());
}

void setProfileDirectory(const std::wstring& directory)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().profileDirectory = directory;
    // Setting a directory also returns to the normal reply, so a test that wants another reply
    // must call setProfileDirReply after this.
    state().profileDirReply = ProfileDirReply::text;
}

void setProfileDirReply(ProfileDirReply reply)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().profileDirReply = reply;
}

void setHookEventSucceeds(bool succeeds)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().hookEventSucceeds = succeeds;
}

void setContacts(const std::vector<HostContact>& contacts)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().contacts = contacts;
}

void setLogSink(std::function<void(const LogLine&)> sink)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().logSink = std::move(sink);
}

void setServiceObserver(std::function<void(const HostCall&)> observer)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().serviceObserver = std::move(observer);
}

// Returns a copy taken under the lock, so the caller can walk it while the plug-in goes on making
// calls.
std::vector<HostCall> hostCalls()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().calls;
}

std::vector<std::wstring> calledServices()
{
    std::vector<std::wstring> services;
    // hostCalls() takes the lock itself, so this function must not hold it.
    for (const HostCall& call : hostCalls())
        services.push_back(call.service);
    return services;
}

std::vector<LogLine> logLines()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().log;
}

std::vector<std::wstring> logMessages()
{
    std::vector<std::wstring> messages;
    for (const LogLine& line : logLines())
        messages.push_back(line.message);
    return messages;
}

void clearRecords()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().calls.clear();
    state().log.clear();
}

intptr_t raiseProtocolEvent(WPARAM event, LPARAM payload)
{
    // Handlers run from a snapshot taken under the lock, so they may call services, hook or unhook
    // meanwhile. A hook added during the loop waits for the next event, and one removed during it
    // is still called if its turn had not come.
    std::vector<Hook> hooks;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        hooks = state().hooks;
    }
    intptr_t result = 0;
    for (const Hook& hook : hooks)
        result = hook.handler(event, payload, hook.ownerData);
    return result;
}

size_t hookedHandlerCount()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().hooks.size();
}

ArchPageCallback archPageCallback()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().archPage;
}

intptr_t sendPageAction(ArchPageCallback page, HWND parent, int32_t action, int32_t width,
                        int32_t height)
{
    // The event lives on this stack frame, so a page callback must not keep the pointer after it
    // returns.
    ArchPageEvent event = {};
    event.action = action;
    event.parent = parent;
    event.width = width;
    event.height = height;
    return page(&event);
}

void makeStatusChange(StatusChangeEvent& ev, const std::wstring& contactId,
                      const std::wstring& networkName, int32_t sid, int32_t statusCode,
                      const std::wstring& description, int64_t time)
{
    // Starts from a clean event so that reusing ev leaves nothing from the previous change.
    ev = StatusChangeEvent{};
    ev.contactId = contactId;
    ev.networkName = networkName;
    ev.description = description;
    ev.event.eventType = protocolEvents::contactType;
    ev.event.eventSubtype = protocolEvents::statusChangeSubtype;
    ev.contact.size = sizeof(ContactData);
    // The pointers refer to ev's own strings, which is why those are assigned first. Changing a
    // string or copying ev afterwards would leave pointers to the old storage.
    ev.contact.contactId = ev.contactId.c_str();
    ev.contact.networkName = ev.networkName.c_str();
    ev.contact.networkSid = sid;
    ev.change.contact = &ev.contact;
    ev.change.statusCode = statusCode;
    ev.change.description = ev.description.c_str();
    ev.change.time = time;
}

intptr_t raiseStatusChange(StatusChangeEvent& ev)
{
    return raiseProtocolEvent(reinterpret_cast<WPARAM>(&ev.event),
                              reinterpret_cast<LPARAM>(&ev.change));
}

namespace {

// One export of the module as the function type it is stored as; notes its
// name in missing when the module lacks it.
template <class Function>
void resolveExport(HMODULE module, const char* name, Function& function, std::string& missing)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!function)
        missing += (missing.empty() ? "" : ", ") + std::string(name);
}

}  // namespace

LoadResult LoadedPlugin::load(const std::wstring& path, std::string* missingExports)
{
    // The old module goes first, so a failed load leaves the owner empty instead of holding the
    // previous plug-in.
    free();
    module_ = LoadLibraryW(path.c_str());
    // Nothing is called between the failed load and this return, which keeps GetLastError
    // meaningful for the caller.
    if (!module_)
        return LoadResult::missing;
    std::string missing;
    resolveExport(module_, "queryPlugInfo", exports_.queryPlugInfo, missing);
    resolveExport(module_, "pluginLoad", exports_.pluginLoad, missing);
    resolveExport(module_, "pluginUnload", exports_.pluginUnload, missing);
    // All three exports are looked up before deciding, so the message can list every missing one.
    // missingExports is written only in this case.
    if (!missing.empty()) {
        free();
        if (missingExports)
            *missingExports = missing;
        return LoadResult::notAPlugin;
    }
    return LoadResult::loaded;
}

int LoadedPlugin::start()
{
    if (started_ || !exports_.pluginLoad)
        return 0;
    // Set before the call and kept whatever pluginLoad returns, so stop() will call pluginUnload
    // even after a nonzero or zero result alike. A 0 from start() can also mean that it was
    // already started or that no module is loaded.
    started_ = true;
    return exports_.pluginLoad(0, hostTable());
}

int LoadedPlugin::stop()
{
    if (!started_)
        return 0;
    // Cleared before the call, so a second stop(), even one made during pluginUnload, does
    // nothing.
    started_ = false;
    return exports_.pluginUnload(0);
}

void LoadedPlugin::free()
{
    // pluginUnload is code inside the DLL, so it has to run before FreeLibrary.
    stop();
    if (module_)
        FreeLibrary(module_);
    module_ = nullptr;
    // Clearing the exports makes a later start() return 0 instead of calling into unloaded code,
    // and free() can be repeated without effect.
    exports_ = PluginModule{};
}

// No separator is added, so this relies on programDirectory() ending with one.
std::wstring defaultPluginPath() { return programDirectory() + L"presenceTrail.dll"; }

}  // namespace standin
