/*
 * Formats a plug-in log line once, echoes it to standard error and appends it with a local
 * timestamp to the file opened at construction.
 */
#include "host/presence_host/host_log.h"

#include "common/text.h"

#include <windows.h>

using host_support::utf8;

namespace presence_host {

HostLog::HostLog(const std::wstring& path) { file_ = _wfopen(path.c_str(), L"ab"); }

HostLog::~HostLog()
{
    if (file_)
        std::fclose(file_);
}

void HostLog::write(const standin::LogLine& line)
{
    const std::string text =
        std::to_string(line.level) + " " + utf8(line.tag) + ": " + utf8(line.message) + "\n";
    // One lock spans both outputs, so lines from several threads reach console and file in the
    // same order.
    std::lock_guard<std::mutex> lock(mutex_);
    host_support::writeError("log " + text);
    if (file_) {
        SYSTEMTIME now = {};
        GetLocalTime(&now);
        std::fprintf(file_, "%04u-%02u-%02u %02u:%02u:%02u %s", now.wYear, now.wMonth, now.wDay,
                     now.wHour, now.wMinute, now.wSecond, text.c_str());
        std::fflush(file_);
    }
}

}  // namespace presence_host
