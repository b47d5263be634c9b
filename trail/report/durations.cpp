#include "trail/report/durations.h"

#include "trail/report/calendar.h"

namespace trail {

namespace {

// Adds a span to a sorted list of disjoint spans, merging what it touches.
// Spans arrive near the list's end, so the search starts there.
void addUnknown(std::vector<TimeRange>& spans, TimeRange span)
{
    if (!(span.start < span.end))
        return;
    size_t at = spans.size();
    while (at > 0 && spans[at - 1].end >= span.start)
        --at;   // spans[at..] touch the new span or lie after it
    size_t last = at;
    while (last < spans.size() && spans[last].start <= span.end) {
        span.start = std::min(span.start, spans[last].start);
        span.end = std::max(span.end, spans[last].end);
        ++last;
    }
    spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(at),
                spans.begin() + static_cast<std::ptrdiff_t>(last));
    spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(at), span);
}

void leaveWindow(SessionScan& scan)
{
    const SessionScan::WindowEntry& entry = scan.window.front();
    if (!scan.anyBeforeWindow || entry.time > scan.lastBeforeWindow)
        scan.lastBeforeWindow = entry.time;
    scan.anyBeforeWindow = true;
    if (--scan.windowCounts[entry.contact] == 0)
        --scan.windowContacts;
    scan.window.pop_front();
}

void scanTakingPart(SessionScan& scan, double time, size_t contact);

}  // namespace


bool takesPart(const MessengerSessions& sessions, double time)
{
    return time <= sessions.notAfter && isRepresentableTime(time);
}

bool takesPart(const MessengerSessions& sessions, const Change& change)
{
    return change.seconds <= sessions.notAfter && isRepresentableTime(change);
}

TimeRange knownSpan(const MessengerSessions& sessions)
{
    if (!sessions.any)
        return {};
    TimeRange span{sessions.first, sessions.last};
    const std::vector<TimeRange>& unknown = sessions.unknown;
    if (!unknown.empty() && unknown.front().start <= span.start)
        span.start = unknown.front().end;
    if (!unknown.empty() && unknown.back().end >= span.end)
        span.end = unknown.back().start;
    if (span.end < span.start)
        span.end = span.start;
    return span;
}

void scanChange(SessionScan& scan, double time, const std::string& contact)
{
    const size_t number = scan.named.emplace(contact, scan.named.size()).first->second;
    scanChange(scan, time, number);
}

double settledUntil(const SessionScan& scan)
{
    const MessengerSessions& sessions = scan.sessions;
    // A later gap starts at the last change or after it; a later burst's
    // unknown time at the last change before its window, which is one that
    // has left the window by now or is in it.
    double from = scan.window.empty() ? sessions.last : scan.window.front().time;
    if (scan.anyBeforeWindow)
        from = std::min(from, scan.lastBeforeWindow);
    // What begins there joins an unknown span that reaches it.
    const std::vector<TimeRange>& unknown = sessions.unknown;
    for (size_t i = unknown.size(); i > 0 && unknown[i - 1].end >= from; --i)
        from = std::min(from, unknown[i - 1].start);
    return from;
}

void scanChange(SessionScan& scan, double time, size_t contact)
{
    scan.sessions.notAfter = scan.rules.notAfter;
    if (takesPart(scan.sessions, time))
        scanTakingPart(scan, time, contact);
}

void scanChange(SessionScan& scan, const Change& change, size_t contact)
{
    scan.sessions.notAfter = scan.rules.notAfter;
    if (takesPart(scan.sessions, change))
        scanTakingPart(scan, change.seconds, contact);
}

namespace {

void scanTakingPart(SessionScan& scan, double time, size_t contact)
{
    MessengerSessions& sessions = scan.sessions;
    const DurationRules& rules = scan.rules;
    if (!sessions.any) {
        sessions.any = true;
        sessions.first = sessions.last = time;
    } else if (time > sessions.last) {
        if (time - sessions.last > rules.gapSeconds)
            addUnknown(sessions.unknown, {sessions.last, time});
        sessions.last = time;
    } else if (time < sessions.first) {
        // Recorded after later changes: the clock was put right, or the
        // row is not the plug-in's. It extends the archive backwards.
        if (sessions.first - time > rules.gapSeconds)
            addUnknown(sessions.unknown, {time, sessions.first});
        sessions.first = time;
    }

    // The window holds the changes of the last burstSeconds; an older one
    // recorded late has no part in it.
    if (time < sessions.last - rules.burstSeconds)
        return;
    scan.window.push_back({time, contact});
    if (contact >= scan.windowCounts.size())
        scan.windowCounts.resize(contact + 1);
    if (scan.windowCounts[contact]++ == 0)
        ++scan.windowContacts;
    while (scan.window.front().time < sessions.last - rules.burstSeconds)
        leaveWindow(scan);
    if (scan.windowContacts < rules.burstContacts)
        return;

    if (!sessions.bursts.empty() && sessions.bursts.back().end >= scan.window.front().time) {
        TimeRange& burst = sessions.bursts.back();
        burst.end = std::max(burst.end, sessions.last);
        addUnknown(sessions.unknown, {burst.start, burst.end});
        return;
    }
    double start = sessions.last;
    for (const SessionScan::WindowEntry& entry : scan.window)
        start = std::min(start, entry.time);
    sessions.bursts.push_back({start, sessions.last});
    // Unknown from the last change before the burst to its end: until a
    // contact's report in the burst, its status is still the old session's.
    const double from =
        scan.anyBeforeWindow && scan.lastBeforeWindow < start ? scan.lastBeforeWindow : start;
    addUnknown(sessions.unknown, {from, sessions.last});
}

}  // namespace

bool inLoginBurst(const MessengerSessions& sessions, double time)
{
    size_t lo = 0, hi = sessions.bursts.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (sessions.bursts[mid].end < time)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < sessions.bursts.size() && sessions.bursts[lo].start <= time;
}

namespace {

void seeAvailable(ContactTime& contact, double at)
{
    contact.lastAvailable = contact.availableSeen ? std::max(contact.lastAvailable, at) : at;
    contact.availableSeen = true;
}

}  // namespace

void noteChange(ContactTime& contact, const Period& period, double time, int32_t statusCode)
{
    if (!holdsChange(period, time))
        return;
    ++contact.changes;
    if (isAvailableSlot(statusSlot(statusCode)))
        seeAvailable(contact, time);
}

void countSpan(ContactTime& contact, const StatusSpan& span)
{
    const double length = span.end - span.start;
    if (span.slot == unknownSlot) {
        contact.unknownSeconds += length;
        return;
    }
    contact.seconds[span.slot] += length;
    if (isAvailableSlot(span.slot))
        seeAvailable(contact, span.end);
}

double knownSeconds(const ContactTime& contact)
{
    double total = 0;
    for (double seconds : contact.seconds)
        total += seconds;
    return total;
}

double availableSeconds(const ContactTime& contact)
{
    double total = 0;
    for (int slot = 0; slot < statusSlots; ++slot)
        if (isAvailableSlot(slot))
            total += contact.seconds[slot];
    return total;
}

}  // namespace trail
