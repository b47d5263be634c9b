// Replay: status changes read from a text file and raised as the host
// raises them, through "WTW/OnProtocolEvent".
//
// One change per line, its fields separated by blanks:
//   contact-id  network  sid  status  time  description
// time is seconds since 1970 or a date such as 2025-12-15T08:30:00Z (or
// with an offset, +01:00); the description is the rest of the line, maybe
// empty. The whole file is read before anything is raised: a malformed
// line stops the run with nothing replayed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace presence_host {

struct ReplayChange {
    int lineNumber = 0;
    std::wstring contactId;
    std::wstring network;
    int32_t sid = 0;
    int32_t statusCode = 0;
    int64_t time = 0;
    std::wstring description;
};

// Throws HostFailure (exitBadInput) for a missing file or a malformed line,
// naming the file and the line.
std::vector<ReplayChange> readReplay(const std::wstring& path, const std::string& shownName);

// Parses one line; false with `problem` set when it is malformed.
bool parseReplayLine(const std::string& line, ReplayChange& change, std::string& problem);

struct ReplayCounts {
    size_t statusChanges = 0;
    size_t otherEvents = 0;
};

// Raises every change, in file order, each after one protocol event of
// another kind that the plug-in must leave alone.
ReplayCounts raiseReplay(const std::vector<ReplayChange>& changes);

}  // namespace presence_host
