#include "host/presence_host/replay.h"

#include "host/presence_host/exit_codes.h"
#include "host/standin_host.h"
#include "common/file_system.h"
#include "common/text.h"
#include "common/text_records.h"

#include <iterator>

using namespace host_support;

namespace presence_host {

namespace {

// Events the host raises besides status changes, each with a payload that
// is no StatusChange: all zero, so that a handler reading it as one would
// store a row of empty values, which the row count after the replay shows.
struct OtherEvent {
    int32_t eventType;
    int32_t eventSubtype;
};
constexpr OtherEvent otherEvents[] = {
    {protocolEvents::contactType, 1},                       // a contact event of another kind
    {1, protocolEvents::statusChangeSubtype},               // another source, the same subtype
    {protocolEvents::contactType, 4},
    {0, 0},
};

struct OtherPayload {
    uint8_t bytes[64];
};

}  // namespace

bool parseReplayLine(const std::string& text, ReplayChange& change, std::string& problem)
{
    // The first five fields are split off and line.rest becomes the description. The checks stop
    // at the first problem, so a false result can leave change partly filled and the caller should
    // discard it.
    SplitLine line;
    if (!splitFields(text, 5, line)) {
        problem = "expected: contact id, network, sid, status, time, description";
        return false;
    }
    if (!wideFromUtf8(line.fields[0], change.contactId) ||
        !wideFromUtf8(line.fields[1], change.network) ||
        !wideFromUtf8(line.rest, change.description)) {
        problem = "not UTF-8 text";
        return false;
    }
    if (!parseInt32(line.fields[2], change.sid)) {
        problem = "the sid \"" + line.fields[2] + "\" is not a 32-bit integer";
        return false;
    }
    if (!parseInt32(line.fields[3], change.statusCode)) {
        problem = "the status \"" + line.fields[3] + "\" is not a 32-bit integer";
        return false;
    }
    if (!parseTime(line.fields[4], change.time)) {
        problem = "the time \"" + line.fields[4] +
                  "\" is neither seconds since 1970 nor a date such as 2025-12-15T08:30:00Z";
        return false;
    }
    return true;
}

std::vector<ReplayChange> readReplay(const std::wstring& path, const std::string& shownName)
{
    if (!isFile(path))
        throw HostFailure(exitBadInput, shownName + ": no such replay file");
    std::vector<TextRecord> records;
    if (!readTextRecords(path, records))
        throw HostFailure(exitBadInput, shownName + ": cannot be read");
    // The list stays local until the last record has parsed, so a throw at any line hands the
    // caller nothing to raise.
    std::vector<ReplayChange> changes;
    for (const TextRecord& record : records) {
        ReplayChange change;
        std::string problem;
        if (!parseReplayLine(record.text, change, problem))
            throw HostFailure(exitBadInput, lineMessage(shownName, record.lineNumber, problem) +
                                                "; the run stops, nothing was replayed");
        // parseReplayLine sees just the text, so the line number has to be added here.
        change.lineNumber = record.lineNumber;
        changes.push_back(change);
    }
    return changes;
}

ReplayCounts raiseReplay(const std::vector<ReplayChange>& changes)
{
    ReplayCounts counts;
    for (const ReplayChange& change : changes) {
        // The counter doubles as the table index: with four entries, changes 1 to 4 use entries 0
        // to 3 and change 5 starts again at entry 0.
        const OtherEvent& other = otherEvents[counts.otherEvents % std::size(otherEvents)];
        ProtocolEvent event = {};
        event.eventType = other.eventType;
        event.eventSubtype = other.eventSubtype;
        OtherPayload payload = {};
        standin::raiseProtocolEvent(reinterpret_cast<WPARAM>(&event),
                                    reinterpret_cast<LPARAM>(&payload));
        ++counts.otherEvents;

        // The event's records point into its own strings, so it is built in place and lives until
        // raiseStatusChange has returned.
        standin::StatusChangeEvent ev;
        standin::makeStatusChange(ev, change.contactId, change.network, change.sid,
                                  change.statusCode, change.description, change.time);
        standin::raiseStatusChange(ev);
        ++counts.statusChanges;
    }
    return counts;
}

}  // namespace presence_host
