#include "trail/report/durations.h"

#include "trail/report/calendar.h"

#include <cmath>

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
    const auto count = scan.windowContacts.find(entry.contact);
    if (--count->second == 0)
        scan.windowContacts.erase(count);
    scan.window.pop_front();
}

}  // namespace

std::string contactKey(std::string_view contactId, std::string_view network, int32_t sid)
{
    std::string key;
    key.reserve(contactId.size() + network.size() + 14);
    key.append(contactId).push_back('\0');
    key.append(network).push_back('\0');
    key.append(std::to_string(sid));
    return key;
}

bool takesPart(const MessengerSessions& sessions, double time)
{
    return time <= sessions.notAfter && isRepresentableTime(time);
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
    MessengerSessions& sessions = scan.sessions;
    sessions.notAfter = scan.rules.notAfter;
    if (!takesPart(sessions, time))
        return;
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
    ++scan.windowContacts[contact];
    while (scan.window.front().time < sessions.last - rules.burstSeconds)
        leaveWindow(scan);
    if (static_cast<int>(scan.windowContacts.size()) < rules.burstContacts)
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

void addToHour(WeekHours& week, int weekday, int hour, double seconds, bool available)
{
    week.known[weekday][hour] += seconds;
    if (available)
        week.available[weekday][hour] += seconds;
}

// Spreads [start, end) over the local hours of the week. Local time is
// slow to compute: where the clock's offset from UTC is the same at both
// ends (no clock change between), the hours follow from the offset.
void countWeekHours(WeekHours& week, double start, double end, bool available)
{
    double offset = 0, endOffset = 0;
    if (!utcOffset(start, offset) || !utcOffset(end, endOffset))
        return;
    const bool steady = offset == endOffset && end - start < 180 * 86400.0;
    for (double at = start; at < end;) {
        if (!steady && !utcOffset(at, offset))
            return;
        const double wall = at + offset;
        const double next = std::min(end, at + (std::floor(wall / 3600) + 1) * 3600 - wall);
        if (!(next > at))
            return;
        int weekday = 0, hour = 0;
        dayAndHour(at, offset, weekday, hour);
        addToHour(week, weekday, hour, next - at, available);
        at = next;
    }
}

void seeAvailable(ContactTime& contact, double at)
{
    contact.lastAvailable = contact.availableSeen ? std::max(contact.lastAvailable, at) : at;
    contact.availableSeen = true;
}

// The contact held status `slot` over [start, end) (slot < 0: nothing is
// known of it); counted within the period, known where the messenger ran.
void countSpan(ContactTime& contact, const MessengerSessions& sessions, const Period& period,
               double start, double end, int slot)
{
    start = std::max(start, period.start);
    end = std::min(end, period.end);
    forEachPiece(sessions, start, end, [&](double from, double to, bool known) {
        if (!known || slot < 0) {
            contact.unknownSeconds += to - from;
            return;
        }
        contact.seconds[slot] += to - from;
        const bool available = isAvailableSlot(slot);
        if (available)
            seeAvailable(contact, to);
        if (contact.week)
            countWeekHours(*contact.week, from, to, available);
    });
}

}  // namespace

void addChange(ContactTime& contact, const MessengerSessions& sessions, const Period& period,
               double time, int32_t statusCode)
{
    if (!takesPart(sessions, time))
        return;
    if (holdsChange(period, time)) {
        ++contact.changes;
        if (isAvailableSlot(statusSlot(statusCode)))
            seeAvailable(contact, time);
    }
    if (contact.started) {
        time = std::max(time, contact.since);
        countSpan(contact, sessions, period, contact.since, time, contact.slot);
    } else {
        countSpan(contact, sessions, period, period.start, time, -1);
        contact.started = true;
    }
    contact.since = time;
    contact.slot = statusSlot(statusCode);
}

void finishContactTime(ContactTime& contact, const MessengerSessions& sessions,
                       const Period& period)
{
    if (contact.started)
        countSpan(contact, sessions, period, contact.since, period.end, contact.slot);
    else
        countSpan(contact, sessions, period, period.start, period.end, -1);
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
