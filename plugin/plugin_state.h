// Module-level values of the plug-in frame, kept for the module's lifetime.
#pragma once

#include "plugin/host_api.h"

extern HINSTANCE moduleHandle;               // set by DllMain
extern const HostFunctions* hostFunctions;   // set by pluginLoad
extern void* protocolEventHook;              // from hookEvent, 0 if none
