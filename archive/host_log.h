// The host log: one line at a time through the host service "WTW/Log".
#pragma once

#include "plugin/host_api.h"

#include <cstddef>
#include <cstdint>

inline constexpr size_t logMessageCapacity = 2048;   // UTF-16 code units
// The level of every line the plug-in logs.
inline constexpr int32_t logLevel = 1;

// Writes one line to the host log through "WTW/Log". format is printf-style:
// %d takes an int32_t, %s a const wchar_t*. A message of 2048 code units or
// more is cut to its first 2047. Without a host table nothing is written.
void logMessage(const HostFunctions* host, int32_t level, const wchar_t* tag,
                const wchar_t* format, ...);
