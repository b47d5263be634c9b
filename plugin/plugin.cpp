// The module entry, the plug-in information record and the load and
// unload sequences.
#include "plugin/exports.h"

#include "archive/recorder.h"
#include "page/page_frame.h"
#include "plugin/guard.h"
#include "plugin/plugin_state.h"
#include "plugin/texts.h"
#include "plugin/version.h"

HINSTANCE moduleHandle = nullptr;
const HostFunctions* hostFunctions = nullptr;
void* protocolEventHook = nullptr;

namespace {

constexpr uint64_t versionNumber(uint16_t major, uint16_t minor, uint16_t release, uint16_t build)
{
    return uint64_t{major} << 48 | uint64_t{minor} << 32 | uint64_t{release} << 16 | build;
}

const PluginInfo pluginInfo = {
    sizeof(PluginInfo),
    0,
    texts::pluginName,
    texts::description,
    texts::copyright,
    texts::author,
    texts::authorEmail,
    texts::authorWeb,
    texts::empty,
    versionNumber(PT_VERSION_MAJOR, PT_VERSION_MINOR, PT_VERSION_RELEASE, PT_VERSION_BUILD),
    versionNumber(0, 2, 0, 0),      // the oldest host the plug-in runs in
    5,
    {},
    texts::guid,
    {},
};

}  // namespace

// The emergency arena for exceptions that the statically linked libstdc++
// sets up when the module loads (some 73 KB); it is its own to free.
namespace __gnu_cxx {
void __freeres() noexcept;
}

// Keeps the module's handle: everything else waits for the host. When the
// host unloads the plug-in with FreeLibrary (reserved is null; not at
// process exit), the C++ runtime's emergency arena goes too: nothing else
// frees it, and each load and unload of the plug-in would leave one behind
// in the host's process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    moduleHandle = instance;
    if (reason == DLL_PROCESS_DETACH && !reserved)
        __gnu_cxx::__freeres();
    return TRUE;
}

extern "C" const PluginInfo* queryPlugInfo(DWORD_PTR /*unused*/) { return &pluginInfo; }

extern "C" int pluginLoad(DWORD_PTR /*unused*/, const HostFunctions* functions)
{
    guarded([&] {
        // First: every callback from here on finds the table set.
        hostFunctions = functions;
        // The page's image list and menu are complete before the page is
        // registered, and the page before the recorder is hooked.
        loadPageResources();
        registerArchPage();
        protocolEventHook = hostFunctions && hostFunctions->hookEvent
                                ? hostFunctions->hookEvent(hostNames::onProtocolEvent,
                                                           onProtocolEvent, 0)
                                : nullptr;
        return 0;
    });
    return 0;
}

extern "C" int pluginUnload(DWORD_PTR /*unused*/)
{
    guarded([&] {
        if (protocolEventHook && hostFunctions && hostFunctions->unhookEvent)
            hostFunctions->unhookEvent(protocolEventHook);
        protocolEventHook = nullptr;
        // The host frees the module once this returns: no call of its may
        // still be inside the recorder then. The last attempt at the kept
        // changes comes after the last change has arrived.
        waitForCallsInFlight();
        storeKeptChanges();
        closeOpenPage();
        releasePageResources();
        unregisterArchPage();
        return 0;
    });
    return 0;
}
