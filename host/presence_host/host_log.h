// presence-host's log: every line the plug-in logs, to standard error and,
// in UTF-8 with the local time, to a file.
#pragma once

#include "host/standin_host.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace presence_host {

inline constexpr wchar_t logFileName[] = L"presence-host.log";

class HostLog {
public:
    explicit HostLog(const std::wstring& path);   // appends; no file if it cannot be opened
    ~HostLog();
    HostLog(const HostLog&) = delete;
    HostLog& operator=(const HostLog&) = delete;

    // Safe from any thread: the plug-in logs from the threads that raise
    // its events.
    void write(const standin::LogLine& line);
    bool hasFile() const { return file_ != nullptr; }

private:
    std::mutex mutex_;
    FILE* file_ = nullptr;
};

}  // namespace presence_host
