#include "trail/report/report_data.h"

#include "trail/report/collapse.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace trail {

namespace {

double justBefore(double at) { return std::nextafter(at, -std::numeric_limits<double>::infinity()); }

// A description on one line: at most lineDescriptionLength characters (UTF-8, as the reader hands texts over), "…" in place of the
// rest.
std::string cutDescription(std::string_view text)
{
    std::string cut;
    size_t characters = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if ((byte & 0xC0) != 0x80 && characters++ == lineDescriptionLength) {
            cut.erase(cut.find_last_not_of(' ') + 1);
            return cut + "\xE2\x80\xA6";
        }
        cut += byte < 0x20 ? ' ' : text[at];
    }
    return cut;
}

// Minutes since midnight on the local clock, of a moment of the day.
int clockMinute(const LocalDay& day, double at)
{
    if (day.steady)
        return day.date.hour * 60 + day.date.minute + static_cast<int>((at - day.start) / 60);
    LocalMoment moment;
    return localMoment(at, moment) ? moment.hour * 60 + moment.minute : 0;
}

// ---------------------------------------------------------------------------
// Rows of the timeline, as its bands are done.

// A week band's statuses as it is drawn: the groups with known time, and
// the whole percent of the known time each reaches with those before it.
void shareWeek(TimelineRow& row, const TimelineBand& band)
{
    for (int group = 1; group < statusGroups; ++group)
        if (isAvailableSlot(group))
            row.onlineSeconds += band.groupSeconds[group];
    double reached = 0;
    for (int step = 1; step <= statusGroups; ++step) {
        const int group = step % statusGroups;
        if (!(band.groupSeconds[group] > 0))
            continue;
        row.groupsShown |= static_cast<uint8_t>(1u << group);
        reached += band.groupSeconds[group];
        row.reached[group] = static_cast<uint8_t>(std::lround(100 * reached / band.knownSeconds));
    }
}

// The row a band is shown as; a day band's pieces are in the track from
// firstPiece on.
TimelineRow rowOf(TimelineTrack& track, const TimelineBand& band, size_t firstPiece)
{
    TimelineRow row;
    row.kind = band.kind;
    row.firstDay = band.firstDay;
    row.lastDay = band.lastDay;
    row.knownSeconds = band.knownSeconds;
    row.sameSerial = band.sameSerial;
    row.group = static_cast<uint8_t>(band.group);
    row.bands = band.bands;
    if (band.kind == TimelineRow::Kind::week)
        shareWeek(row, band);
    if (band.kind == TimelineRow::Kind::day) {
        row.daySeconds = band.end - band.start;
        row.firstPiece = static_cast<uint32_t>(firstPiece);
        row.pieceCount = static_cast<uint32_t>(track.pieces.size() - firstPiece);
    }
    // Only a line of one status shows a description.
    if (band.sameSerial != 0 && !band.description.empty()) {
        track.descriptions.push_back(band.description);
        row.description = static_cast<uint32_t>(track.descriptions.size());
    }
    return row;
}

// A band done, into the track's rows: a row of its own, or a line it
// lengthens. Its pieces (in the track from firstPiece on) stay only with a
// day band of its own.
void addRow(TimelineTrack& track, const TimelineBand& band, size_t firstPiece)
{
    std::vector<TimelineRow>& rows = track.rows;
    if (!(band.knownSeconds > 0)) {
        track.pieces.resize(firstPiece);
        if (rows.empty())
            return;   // before the contact's first known time
        TimelineRow& last = rows.back();
        if (last.kind == TimelineRow::Kind::unknown) {
            last.lastDay = band.lastDay;
            last.bands += band.bands;
            return;
        }
        TimelineRow row;
        row.kind = TimelineRow::Kind::unknown;
        row.firstDay = band.firstDay;
        row.lastDay = band.lastDay;
        row.bands = band.bands;
        track.bytes += sizeof(TimelineRow);
        rows.push_back(row);
        return;
    }
    if (band.sameSerial != 0 && !rows.empty()) {
        TimelineRow& last = rows.back();
        if (last.kind != TimelineRow::Kind::unknown && last.sameSerial == band.sameSerial) {
            if (last.kind != TimelineRow::Kind::same) {
                // The last row's pieces are the track's last.
                if (last.kind == TimelineRow::Kind::day)
                    firstPiece = last.firstPiece;
                last.kind = TimelineRow::Kind::same;
                last.pieceCount = 0;
                last.bands = 1;
            }
            track.pieces.resize(firstPiece);
            last.lastDay = band.lastDay;
            last.knownSeconds += band.knownSeconds;
            last.bands += band.bands;
            return;
        }
    }
    rows.push_back(rowOf(track, band, firstPiece));
    track.bytes += sizeof(TimelineRow) + rows.back().pieceCount * sizeof(TimelinePiece) +
                   (rows.back().description != 0 ? band.description.size() : 0);
}

// ---------------------------------------------------------------------------
// Quarter hours of a day band.

void appendPiece(TimelineBand& band, double start, double end, int shade)
{
    std::vector<TimelineBand::Piece>& pieces = band.pieces;
    if (!pieces.empty() && pieces.back().end == start && pieces.back().shade == shade) {
        pieces.back().end = end;
        return;
    }
    pieces.push_back({start, end, shade});
}

// The quarter hour is done: it shows the colour that held longest in it,
// the first of those that held as long (statuses before unknown time,
// unknown time before outside the period).
void closeQuarter(TimelineTrack& track)
{
    if (!track.inQuarter)
        return;
    track.inQuarter = false;
    const double* longest = std::max_element(std::begin(track.quarter), std::end(track.quarter));
    if (*longest > 0)
        appendPiece(track.band, track.quarterStart, track.quarterEnd,
                    static_cast<int>(longest - std::begin(track.quarter)));
}

// [from, to) of the open day band in one colour.
void feedQuarters(TimelineTrack& track, double from, double to, int shade)
{
    TimelineBand& band = track.band;
    while (from < to) {
        if (track.inQuarter && from >= track.quarterEnd)
            closeQuarter(track);
        if (!track.inQuarter) {
            const double start =
                band.start + wholeBelow((from - band.start) / quarterHour) * quarterHour;
            const double end = std::min(start + quarterHour, band.end);
            if (from == start && to >= end) {
                // Whole quarters of one colour go on as one piece.
                const double whole =
                    to >= band.end
                        ? band.end
                        : band.start + wholeBelow((to - band.start) / quarterHour) * quarterHour;
                appendPiece(band, start, whole, shade);
                from = whole;
                continue;
            }
            track.inQuarter = true;
            track.quarterStart = start;
            track.quarterEnd = end;
            std::fill(std::begin(track.quarter), std::end(track.quarter), 0.0);
        }
        const double until = std::min(to, track.quarterEnd);
        track.quarter[shade] += until - from;
        from = until;
    }
}

// ---------------------------------------------------------------------------
// Bands.

void addToBand(TimelineTrack& track, double from, double to, int shade, uint32_t serial,
               std::string_view description)
{
    TimelineBand& band = track.band;
    if (shade < statusGroups) {
        // The band's known time in one status while it is; 0 once it is not.
        if (band.knownSeconds == 0) {
            band.sameSerial = serial;
            band.group = shade;
            band.description = cutDescription(description);
        } else if (band.sameSerial != serial) {
            band.sameSerial = 0;
        }
        band.knownSeconds += to - from;
        band.groupSeconds[shade] += to - from;
    }
    if (band.kind == TimelineRow::Kind::day)
        feedQuarters(track, from, to, shade);
}

// The part of a day band that no span of the walk covers: the frame's
// edges, outside the period or unknown within it.
void fillDay(TimelineTrack& track, const TimelineFrame& frame, double from, double to)
{
    const Period& period = frame.period;
    const auto piece = [&](double start, double end, int shade) {
        if (start < end)
            addToBand(track, start, end, shade, 0, {});
    };
    piece(from, std::min(to, period.start), outsideShade);
    piece(std::max(from, period.start), std::min(to, period.end), unknownShade);
    piece(std::max(from, period.end), to, outsideShade);
}

void openBand(TimelineTrack& track, const TimelineFrame& frame, LocalCalendar& calendar, double at)
{
    TimelineBand& band = track.band;
    std::vector<TimelineBand::Piece> pieces = std::move(band.pieces);   // their memory, again
    pieces.clear();
    band = TimelineBand{};
    band.pieces = std::move(pieces);
    track.open = true;
    track.inQuarter = false;
    if (at < frame.daysStart) {
        const LocalWeek week = calendar.weekOf(at);
        band.kind = TimelineRow::Kind::week;
        band.start = week.start;
        band.end = std::min(week.end, frame.daysStart);
    } else {
        const LocalDay& day = calendar.dayOf(at);
        band.kind = TimelineRow::Kind::day;
        band.start = day.start;
        band.end = day.end;
        if (at > day.start)
            fillDay(track, frame, day.start, at);
    }
    band.firstDay = dateOf(calendar.dayOf(band.start).date);
    band.lastDay = dateOf(calendar.dayOf(justBefore(band.end)).date);
}

void closeBand(TimelineTrack& track, LocalCalendar& calendar)
{
    const TimelineBand& band = track.band;
    const size_t firstPiece = track.pieces.size();
    if (band.kind == TimelineRow::Kind::day) {
        closeQuarter(track);
        const LocalDay& day = calendar.dayOf(band.start);
        for (const TimelineBand::Piece& piece : band.pieces) {
            TimelinePiece shown;
            shown.shade = static_cast<uint8_t>(piece.shade);
            shown.quarters = static_cast<uint8_t>(
                std::min(255L, std::lround((piece.end - piece.start) / quarterHour)));
            shown.fromMinute = static_cast<uint16_t>(clockMinute(day, piece.start));
            shown.toMinute = static_cast<uint16_t>(
                piece.end >= band.end ? 24 * 60 : clockMinute(day, piece.end));
            track.pieces.push_back(shown);
        }
    }
    track.open = false;
    addRow(track, band, firstPiece);
}

}  // namespace

TimelineFrame timelineFrame(const Period& period, const MessengerSessions& sessions,
                            LocalCalendar& calendar)
{
    return timelineFrame(period, knownSpan(sessions), calendar);
}

TimelineFrame timelineFrame(const Period& period, const TimeRange& known, LocalCalendar& calendar)
{
    TimelineFrame frame;
    frame.period = period;
    const double start = std::max(period.start, known.start);
    const double end = std::min(period.end, known.end);
    if (!(start < end) || !isRepresentableTime(start) || !isRepresentableTime(justBefore(end)))
        return frame;
    frame.start = start;
    frame.end = end;
    // The week that holds the end and the one before it.
    const LocalWeek last = calendar.weekOf(justBefore(end));
    const LocalWeek before = calendar.weekOf(justBefore(last.start));
    frame.daysStart = std::max(before.start, calendar.dayOf(start).start);
    return frame;
}

void trackSpan(TimelineTrack& track, const TimelineFrame& frame, LocalCalendar& calendar,
               const StatusSpan& span)
{
    double at = std::max(span.start, frame.start);
    const double end = std::min(span.end, frame.end);
    const int shade = shadeOf(span);
    while (at < end) {
        if (track.open && at >= track.band.end)
            closeBand(track, calendar);
        if (!track.open)
            openBand(track, frame, calendar, at);
        TimelineBand& band = track.band;
        if (band.kind == TimelineRow::Kind::week && shade == unknownShade && end > band.end) {
            // Whole weeks without known time are counted, not walked through.
            const double weeksEnd = std::min(calendar.weekOf(end).start, frame.daysStart);
            const double from = band.end;
            closeBand(track, calendar);
            at = from;
            if (weeksEnd > from) {
                TimelineBand weeks;
                weeks.kind = TimelineRow::Kind::week;
                weeks.start = from;
                weeks.end = weeksEnd;
                weeks.firstDay = dateOf(calendar.dayOf(from).date);
                weeks.lastDay = dateOf(calendar.dayOf(justBefore(weeksEnd)).date);
                weeks.bands = static_cast<int>(std::lround((weeksEnd - from) / (7 * 86400.0)));
                addRow(track, weeks, track.pieces.size());
                at = weeksEnd;
            }
            continue;
        }
        const double to = std::min(end, band.end);
        addToBand(track, at, to, shade, span.serial, span.description);
        at = to;
    }
    track.fedUntil = std::max(track.fedUntil, end);
}

void finishTrack(TimelineTrack& track, const TimelineFrame& frame, LocalCalendar& calendar)
{
    if (track.open) {
        if (track.band.kind == TimelineRow::Kind::day && track.fedUntil < track.band.end)
            fillDay(track, frame, std::max(track.fedUntil, track.band.start), track.band.end);
        closeBand(track, calendar);
    }
    while (!track.rows.empty() && track.rows.back().kind == TimelineRow::Kind::unknown)
        track.rows.pop_back();
}

const std::string& descriptionOf(const TimelineTrack& track, const TimelineRow& row)
{
    static const std::string none;
    return row.description != 0 ? track.descriptions[row.description - 1] : none;
}

// ---------------------------------------------------------------------------

namespace {

void addToHour(WeekHours& week, int weekday, int hour, double seconds, bool available)
{
    if (weekday < 0 || weekday > 6 || hour < 0 || hour > 23)
        return;
    week.known[weekday][hour] += static_cast<float>(seconds);
    if (available)
        week.available[weekday][hour] += static_cast<float>(seconds);
}

}  // namespace

void countWeekHours(WeekHours& week, LocalCalendar& calendar, const StatusSpan& span)
{
    if (span.slot == unknownSlot)
        return;
    const bool available = isAvailableSlot(span.slot);
    for (double at = span.start; at < span.end;) {
        const LocalDay& day = calendar.dayOf(at);
        const double to = std::min(span.end, day.end);
        // On a day of one offset the hours follow from it; on the day of a
        // clock change only local time knows them.
        double offset = day.offset;
        while (at < to) {
            if (!day.steady && !utcOffset(at, offset))
                return;
            const double wall = at + offset;
            const double next = std::min(to, at + (wholeBelow(wall / 3600) + 1) * 3600 - wall);
            if (!(next > at))
                return;
            int weekday = 0, hour = 0;
            dayAndHour(at, offset, weekday, hour);
            addToHour(week, weekday, hour, next - at, available);
            at = next;
        }
    }
}

bool weekChartShown(const ContactTime& time)
{
    const double available = availableSeconds(time);
    return available > 0 && knownSeconds(time) - available > 0;
}

namespace {

// A text's memory beyond its string: what the heap gives it, with the
// heap's own share.
size_t textBytes(const std::string& text) { return text.capacity() > 15 ? text.capacity() + 33 : 0; }

// A row's texts (a kept row has no contact id or network: copyShown); the
// rows themselves count by the vector's capacity.
size_t rowBytes(const HistoryRow& row)
{
    const Change& change = row.first;
    return textBytes(change.codeText) + textBytes(change.description);
}

// repeatsChange of two changes of one contact's section.
bool repeatsInSection(const Change& shown, const Change& change)
{
    return sameStoredCode(shown, change) && shown.description == change.description &&
           shown.sid == change.sid;
}

// A change of the period into the history; shown(kept) gives a row what
// the change shows.
template <class Shown>
void keepRow(History& history, const Change& change, bool atLogin, Shown shown)
{
    std::vector<HistoryRow>& rows = history.rows;
    const bool ring = history.limit > 0 && rows.size() == history.limit;
    if (history.collapse && !rows.empty()) {
        HistoryRow& newest = rows[ring && history.oldest > 0 ? history.oldest - 1 : rows.size() - 1];
        if (repeatsInSection(newest.first, change)) {
            newest.lastSeconds = change.seconds;
            ++newest.reports;
            if (atLogin)
                ++newest.atLogin;
            return;
        }
    }
    HistoryRow* row = nullptr;
    if (ring) {
        // The oldest row gives its place (and its texts' memory) to the new one.
        row = &rows[history.oldest];
        if (++history.oldest == rows.size())
            history.oldest = 0;
        history.bytes -= rowBytes(*row);
        ++history.leftOut;
    } else {
        const size_t capacity = rows.capacity();
        row = &rows.emplace_back();
        history.bytes += (rows.capacity() - capacity) * sizeof(HistoryRow);
    }
    shown(row->first);
    row->lastSeconds = change.seconds;
    row->reports = 1;
    row->atLogin = atLogin ? 1 : 0;
    history.bytes += rowBytes(*row);
}

}  // namespace

void copyShownValues(Change& kept, const Change& change)
{
    kept.rowid = change.rowid;
    kept.sid = change.sid;
    kept.statusCode = change.statusCode;
    kept.codeIsInteger = change.codeIsInteger;
    kept.codeInteger = change.codeInteger;
    kept.seconds = change.seconds;
    kept.time = change.time;
    kept.localOffset = change.localOffset;
}

void copyShown(Change& kept, const Change& change)
{
    copyShownValues(kept, change);
    kept.codeText = change.codeText;
    kept.description = change.description;
}

void keepChange(History& history, const Change& change, bool atLogin)
{
    keepRow(history, change, atLogin, [&](Change& kept) { copyShown(kept, change); });
}

void takeChange(History& history, Change& change, bool atLogin)
{
    keepRow(history, change, atLogin, [&](Change& kept) {
        copyShownValues(kept, change);
        kept.codeText.swap(change.codeText);
        kept.description.swap(change.description);
    });
}

void sectionSpan(ContactSection& section, const TimelineFrame& frame, LocalCalendar& calendar,
                 const StatusSpan& span)
{
    trackSpan(section.timeline, frame, calendar, span);
    if (section.week)
        countWeekHours(*section.week, calendar, span);
}

}  // namespace trail
