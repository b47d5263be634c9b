/*
 * Formats a message into a fixed stack buffer and passes it to the host's log service, or does
 * nothing without one.
 */
#include "archive/host_log.h"

#include <cstdarg>
#include <cwchar>

void logMessage(const HostFunctions* host, int32_t level, const wchar_t* tag,
                const wchar_t* format, ...)
{
    if (!host || !host->callService)
        return;
    wchar_t message[logMessageCapacity] = {};
    va_list args;
    va_start(args, format);
    // Writes at most capacity - 1 units; the cleared last unit terminates.
    _vsnwprintf(message, logMessageCapacity - 1, format, args);
    va_end(args);

    LogRecord record = {};
    record.size = sizeof record;
    record.level = level;
    record.tag = tag;
    // Points into this function's stack frame, so the text is valid only until logMessage returns.
    record.message = message;
    host->callService(hostNames::log, reinterpret_cast<WPARAM>(&record), 0);
}
