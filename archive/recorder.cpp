#include "archive/recorder.h"

#include "archive/archive.h"
#include "archive/host_log.h"
#include "archive/statements.h"
#include "plugin/guard.h"
#include "plugin/plugin_state.h"
#include "plugin/texts.h"

namespace {

// The host may leave a text pointer null; such a text is stored and logged
// as the empty text.
const wchar_t* textOrEmpty(const wchar_t* text) { return text ? text : texts::empty; }

void recordStatusChange(const StatusChange& change)
{
    // The change's one budget for waiting starts as it arrives.
    const ArchiveClock deadline = archiveClockNow() + archiveBusyTimeoutMs;
    const ContactData* contact = change.contact;
    const wchar_t* contactId = contact ? textOrEmpty(contact->contactId) : texts::empty;
    const wchar_t* networkName = contact ? textOrEmpty(contact->networkName) : texts::empty;
    const int32_t networkSid = contact ? contact->networkSid : 0;
    const wchar_t* description = textOrEmpty(change.description);

    logMessage(hostFunctions, logLevel, texts::logTag, texts::logStatusChange,
               change.statusCode, description);
    runArchiveWrite(statements::insertStatusChange,
                    {textValue(contactId), textValue(networkName), int32Value(networkSid),
                     int32Value(change.statusCode), textValue(description),
                     int64Value(change.time)},
                    deadline);
}

}  // namespace

intptr_t onProtocolEvent(WPARAM wParam, LPARAM lParam, LPARAM /*ownerData*/)
{
    return guarded([&] {
        const auto* event = reinterpret_cast<const ProtocolEvent*>(wParam);
        if (!event || event->eventType != protocolEvents::contactType ||
            event->eventSubtype != protocolEvents::statusChangeSubtype)
            return 0;
        const auto* change = reinterpret_cast<const StatusChange*>(lParam);
        if (change)
            recordStatusChange(*change);
        return 0;
    });
}
