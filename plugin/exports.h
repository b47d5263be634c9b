// The three functions the messenger calls by name (presenceTrail.def).
#pragma once

#include "plugin/host_api.h"

extern "C" {

// Returns the plug-in's static information record; the same address on
// every call, whether or not the plug-in is loaded.
const PluginInfo* queryPlugInfo(DWORD_PTR unused);

// Brings the plug-in into service inside the host; functions is the host's
// function table, kept until pluginUnload returns. Returns 0.
int pluginLoad(DWORD_PTR unused, const HostFunctions* functions);

// Takes the plug-in out of service again. Returns 0.
int pluginUnload(DWORD_PTR unused);

}  // extern "C"
