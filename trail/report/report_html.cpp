#include "trail/report/report_html.h"

#include "trail/report/calendar.h"
#include "trail/report/figures.h"
#include "trail/report/html_text.h"
#include "trail/report/report_words.h"
#include "trail/report/statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace trail {

namespace {

namespace words = report_words;

// Status colours by the page's names: 1 to 7, and 0 for every code the
// page calls "Nieznany". The online statuses are green, cyan and warm
// colours (busy red, away yellow, longer away orange); Niewidoczny violet,
// Niedostępny a dark grey and Nieznany brown, each far from the light
// hatching of unknown time and the lighter grey outside the period. The
// legend names each in text too.
constexpr const char* statusColours[8] = {"#8b5e34", "#2f9e44", "#1098ad", "#e03131",
                                          "#fab005", "#f76707", "#7048e8", "#495057"};
constexpr char hatchColour[] = "#adb5bd";
constexpr char outsideColour[] = "#f1f3f5";   // a band outside the period

int colourIndex(int slot) { return slot >= 1 && slot <= 7 ? slot : 0; }

constexpr char styles[] = R"(
:root { color-scheme: light; --ink: #212529; --muted: #6c757d; --line: #dee2e6; }
* { box-sizing: border-box; }
body { margin: 0; font: 15px/1.45 system-ui, "Segoe UI", Roboto, "Noto Sans", "Helvetica Neue", Arial, sans-serif;
       color: var(--ink); background: #f8f9fa; }
main { max-width: 1180px; margin: 0 auto; padding: 24px 28px 48px; background: #fff; min-height: 100vh; }
h1 { font-size: 26px; margin: 0 0 4px; }
h2 { font-size: 20px; margin: 36px 0 8px; padding-top: 12px; border-top: 2px solid var(--line); }
h3 { font-size: 15px; margin: 20px 0 6px; color: #343a40; }
.lead, .note, .ids { color: var(--muted); }
.ids { font-size: 14px; font-weight: normal; }
table { border-collapse: collapse; width: 100%; font-size: 14px; }
th, td { text-align: left; padding: 4px 8px; border-bottom: 1px solid var(--line); vertical-align: top; }
th { background: #f1f3f5; font-weight: 600; }
td.number, th.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
td.status { white-space: nowrap; }
td.date { white-space: nowrap; font-variant-numeric: tabular-nums; }
table.stats { width: auto; min-width: 420px; }
caption { text-align: left; font-weight: 600; padding: 4px 0; }
.swatch { display: inline-block; width: 12px; height: 12px; margin-right: 6px; vertical-align: -1px;
          border-radius: 2px; }
ul.legend li.group { font-weight: 600; }
ul.legend { list-style: none; padding: 0; margin: 6px 0 0; display: flex; flex-wrap: wrap; gap: 4px 16px;
            font-size: 13px; }
dl.facts { display: grid; grid-template-columns: max-content auto; gap: 2px 14px; margin: 10px 0; }
dl.facts dt { color: var(--muted); }
dl.facts dd { margin: 0; }
.timeline svg, .week svg { display: block; }
.timeline .gap { margin: 2px 0 4px 96px; font-size: 12px; color: var(--muted); font-style: italic; }
svg text { font: 11px system-ui, "Segoe UI", Roboto, Arial, sans-serif; fill: #495057; }
svg .grid { stroke: #fff; stroke-width: 1; }
svg .unknown { fill: url(#unknown-hatch); }
.login { display: inline-block; margin-left: 6px; padding: 0 6px; border-radius: 8px; font-size: 12px;
         background: #fff3bf; color: #5c3c00; white-space: nowrap; }
.repeats { white-space: nowrap; color: #343a40; }
a { color: #1864ab; }
)";

void text(std::ostream& out, std::string_view value) { writeHtmlText(out, value); }

// The page's name of a status, made once for every code's low four bits.
const std::string& statusLabel(int32_t statusCode)
{
    static const auto names = [] {
        std::array<std::string, statusSlots> all;
        for (int slot = 0; slot < statusSlots; ++slot)
            all[static_cast<size_t>(slot)] = statusText(slot);
        return all;
    }();
    return names[static_cast<size_t>(statusSlot(statusCode))];
}

// A coordinate with one decimal, "332.9": what the charts write most.
void number(std::ostream& out, double value)
{
    const long long tenths = std::llround(value * 10);
    const long long whole = (tenths < 0 ? -tenths : tenths) / 10;
    char buffer[32];
    char* end = buffer + sizeof buffer;
    char* at = end;
    *--at = static_cast<char>('0' + (tenths < 0 ? -tenths : tenths) % 10);
    *--at = '.';
    long long rest = whole;
    do {
        *--at = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    if (tenths < 0)
        *--at = '-';
    out.write(at, end - at);
}

std::string twoDigits(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// "dd.mm.yyyy" of a local moment, as the page writes dates.
std::string dayText(const LocalMoment& moment)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", moment.day, moment.month, moment.year);
    return buffer;
}

// "hh:mm" of a moment of the day [dayStart, dayEnd), "24:00" at its end.
// On a day of 24 hours the clock is the time since midnight; on the day of
// a clock change only local time knows it.
std::string clockText(double seconds, double dayStart, double dayEnd)
{
    if (seconds >= dayEnd)
        return "24:00";
    int hour = 0, minute = 0;
    if (dayEnd - dayStart == 86400) {
        const int since = static_cast<int>(seconds - dayStart) / 60;
        hour = since / 60;
        minute = since % 60;
    } else if (LocalMoment moment; seconds > dayStart && localMoment(seconds, moment)) {
        hour = moment.hour;
        minute = moment.minute;
    }
    return twoDigits(hour) + ":" + twoDigits(minute);
}

void statusCell(std::ostream& out, int32_t statusCode)
{
    out << "<td class=\"status\"><span class=\"swatch w" << colourIndex(statusSlot(statusCode))
        << "\"></span>";
    text(out, statusLabel(statusCode));
    out << "</td>";
}

// When the contact was last seen online, the same moment as in contacts
// and stats.
void lastSeen(std::ostream& out, const ContactTime& time, const Period& period)
{
    if (time.availableSeen)
        text(out, pageDateText(time.lastAvailable));
    else
        out << (isWholeArchive(period) ? words::never : words::neverInThePeriod);
}

void swatchItem(std::ostream& out, const std::string& swatchClass, std::string_view name,
                const char* meaning = "")
{
    out << "<li><span class=\"swatch " << swatchClass << "\"></span>";
    text(out, name);
    out << meaning << "</li>";
}

// Every colour of the timeline: the statuses online and not, unknown time
// and the band outside the period.
void legend(std::ostream& out)
{
    out << "<ul class=\"legend\"><li class=\"group\">" << words::onlineGroup << "</li>";
    for (const bool online : {true, false}) {
        if (!online)
            out << "<li class=\"group\">" << words::notOnlineGroup << "</li>";
        for (int slot = 1; slot <= 7; ++slot)
            if (isAvailableSlot(slot) == online)
                swatchItem(out, "w" + std::to_string(slot), statusLabel(slot));
    }
    swatchItem(out, "w0", statusLabel(0), words::unnamedStatus);
    swatchItem(out, "unknown", words::unknownTimeMeaning);
    swatchItem(out, "outside", words::outsideThePeriod);
    out << "</ul>\n";
}

}  // namespace

void writeReportStart(std::ostream& out, const ReportHead& head, size_t contacts)
{
    out << "<!DOCTYPE html>\n<html lang=\"" << words::language
        << "\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>"
        << words::title << ": ";
    text(out, head.archive);
    out << "</title>\n<style>" << styles;
    // The timeline's colours, by the page's names of the statuses; unknown
    // time; outside the period.
    for (int slot = 0; slot < 8; ++slot)
        out << "svg .s" << slot << " { fill: " << statusColours[slot] << "; }\n.w" << slot
            << " { background: " << statusColours[slot] << "; }\n";
    out << ".swatch.unknown { background: repeating-linear-gradient(45deg, #fff 0 2px, " << hatchColour
        << " 2px 4px); outline: 1px solid " << hatchColour << "; }\nsvg .band { fill: "
        << outsideColour << "; }\n.swatch.outside { background: " << outsideColour
        << "; outline: 1px solid #dee2e6; }\n";
    out << "</style>\n</head>\n<body>\n"
        // The hatching of unknown time, shared by every chart.
        << "<svg width=\"0\" height=\"0\" style=\"position:absolute\" aria-hidden=\"true\" focusable=\"false\">"
           "<defs><pattern id=\"unknown-hatch\" width=\"4\" height=\"4\" patternUnits=\"userSpaceOnUse\" "
           "patternTransform=\"rotate(45)\"><rect width=\"4\" height=\"4\" fill=\"#ffffff\"/>"
           "<rect width=\"2\" height=\"4\" fill=\""
        << hatchColour << "\"/></pattern></defs></svg>\n"
        << "<main>\n<h1>" << words::title << "</h1>\n<p class=\"lead\">";
    text(out, head.archive);
    out << "<br>" << contacts << words::contactsCounted(contacts) << head.changes
        << words::changesCounted(head.changes);
    if (head.period.end > head.period.start) {
        out << (isWholeArchive(head.period) ? words::wholeArchive : "") << words::from;
        text(out, pageDateText(head.period.start));
        out << words::to;
        text(out, pageDateText(head.period.end));
    }
    out << (head.collapsed ? words::collapsed : "") << ".</p>\n";
    char rules[sizeof words::rules + 64];
    std::snprintf(rules, sizeof rules, words::rules, head.rules.gapSeconds / 3600,
                  head.rules.burstContacts, head.rules.burstSeconds);
    out << "<p class=\"note\">" << rules << "</p>\n";
}

void writeOverview(std::ostream& out, const std::vector<ContactReport>& contacts,
                   const Period& period)
{
    out << "<h2 id=\"contacts\">" << words::contactsHeading
        << "</h2>\n<table class=\"overview\">\n<thead><tr><th>" << words::contact << "</th><th>"
        << words::network << "</th><th class=\"number\">" << words::changes << "</th><th>"
        << words::lastChange << "</th><th>" << words::lastStatus << "</th><th class=\"number\">"
        << words::online << "</th><th class=\"number\">" << words::unknownTime << "</th><th>"
        << words::lastSeenOnline << "</th></tr></thead>\n<tbody>\n";
    for (size_t index = 0; index < contacts.size(); ++index) {
        const ContactReport& contact = contacts[index];
        const ContactSummary& summary = contact.summary;
        out << "<tr><td><a href=\"#contact-" << index + 1 << "\">";
        text(out, shownName(summary));
        out << "</a></td><td>";
        text(out, summary.network);
        out << "</td><td class=\"number\">" << summary.changes << "</td><td class=\"date\">";
        text(out, summary.last.pageDate);
        out << "</td>";
        statusCell(out, summary.last.statusCode);
        out << "<td class=\"number\">";
        text(out, shareText(availableSeconds(contact.time), knownSeconds(contact.time)));
        out << "</td><td class=\"number\">";
        text(out, durationText(contact.time.unknownSeconds));
        out << "</td><td class=\"date\">";
        lastSeen(out, contact.time, period);
        out << "</td></tr>\n";
    }
    out << "</tbody>\n</table>\n<p class=\"note\">" << words::contactsNote << "</p>\n";
}

void writeContactStart(std::ostream& out, size_t index, const ContactReport& contact,
                       const Period& period)
{
    const ContactSummary& summary = contact.summary;
    const ContactTime& time = contact.time;
    out << "<section class=\"contact\" id=\"contact-" << index + 1 << "\" data-contact=\"";
    text(out, summary.contactId);
    out << "\">\n<h2>";
    text(out, shownName(summary));
    out << " <span class=\"ids\">";
    text(out, summary.contactId);
    out << " &middot; ";
    text(out, summary.network);
    out << " &middot; " << words::sid << summary.sid << "</span></h2>\n";

    const double known = knownSeconds(time);
    out << "<table class=\"stats\"><caption>" << words::timeInEachStatus
        << "</caption>\n<thead><tr><th>" << words::status << "</th><th class=\"number\">"
        << words::time << "</th><th class=\"number\">" << words::shareOfKnownTime
        << "</th></tr></thead>\n<tbody>\n";
    // The page's names: every code it calls "Nieznany" is one row.
    double seconds[8] = {};
    for (int slot = 0; slot < statusSlots; ++slot)
        seconds[colourIndex(slot)] += time.seconds[slot];
    for (int row = 1; row <= 8; ++row) {
        const int slot = row % 8;
        if (!(seconds[slot] > 0))
            continue;
        out << "<tr>";
        statusCell(out, slot);
        out << "<td class=\"number\">";
        text(out, durationText(seconds[slot]));
        out << "</td><td class=\"number\">";
        text(out, shareText(seconds[slot], known));
        out << "</td></tr>\n";
    }
    out << "<tr><td><span class=\"swatch unknown\"></span>" << words::unknownTimeRow
        << "</td><td class=\"number\">";
    text(out, durationText(time.unknownSeconds));
    out << "</td><td class=\"number\">" << words::notCounted
        << "</td></tr>\n</tbody></table>\n<dl class=\"facts\"><dt>" << words::changesInThePeriod
        << "</dt><dd>" << time.changes << " (";
    text(out, perDayText(time.changes, period.end - period.start));
    out << words::aDay << ")</dd><dt>" << words::online << "</dt><dd>";
    text(out, shareText(availableSeconds(time), known));
    out << words::ofTheKnownTime << " (";
    text(out, durationText(availableSeconds(time)));
    out << words::of;
    text(out, durationText(known));
    out << ")</dd><dt>" << words::lastSeenOnline << "</dt><dd>";
    lastSeen(out, time, period);
    out << "</dd><dt>" << words::firstAndLastChange << "</dt><dd>";
    text(out, summary.first.pageDate);
    out << " &ndash; ";
    text(out, summary.last.pageDate);
    out << "</dd></dl>\n";
}

// ---------------------------------------------------------------------------
// The timeline.

namespace {

constexpr double labelWidth = 96;
constexpr double plotWidth = 816;   // 34 px an hour
constexpr double bandHeight = 18;
constexpr double dayHeight = 22;

void writeHourAxis(std::ostream& out)
{
    out << "<svg class=\"hours\" width=\"" << labelWidth + plotWidth + 8 << "\" height=\"16\" "
           "aria-hidden=\"true\">";
    for (int hour = 0; hour <= 24; hour += 3) {
        out << "<text x=\"";
        number(out, labelWidth + plotWidth * hour / 24);
        out << "\" y=\"12\" text-anchor=\"" << (hour == 0 ? "start" : hour == 24 ? "end" : "middle")
            << "\">" << twoDigits(hour) << ":00</text>";
    }
    out << "</svg>\n";
}

void writeGap(std::ostream& out, uint64_t days)
{
    out << "<p class=\"gap\">" << days << words::daysWithoutKnownTime(days) << "</p>\n";
}

void writeBand(std::ostream& out, const TimelineState& timeline)
{
    const LocalMoment& day = *timeline.date;
    const double length = timeline.dayEnd - timeline.dayStart;
    out << "<svg class=\"day\" data-day=\"" << day.year << '-' << twoDigits(day.month) << '-'
        << twoDigits(day.day) << "\" width=\"" << labelWidth + plotWidth + 8 << "\" height=\""
        << dayHeight << "\" role=\"img\"><title>" << words::weekdayLong[day.weekday] << ' ' << dayText(day)
        << "</title><text x=\"0\" y=\"14\">" << words::weekdayShort[day.weekday] << ' '
        << twoDigits(day.day) << '.' << twoDigits(day.month) << "</text><rect class=\"band\" x=\""
        << labelWidth << "\" y=\"2\" width=\"" << plotWidth << "\" height=\"" << bandHeight
        << "\"/>";
    for (const TimelineState::Piece& piece : timeline.day) {
        const double x = labelWidth + plotWidth * (piece.start - timeline.dayStart) / length;
        const double width = std::max(0.5, plotWidth * (piece.end - piece.start) / length);
        if (piece.slot < 0)
            out << "<rect class=\"unknown\"";
        else
            out << "<rect class=\"s" << colourIndex(piece.slot) << '"';
        out << " x=\"";
        number(out, x);
        out << "\" y=\"2\" width=\"";
        number(out, width);
        out << "\" height=\"" << bandHeight << "\"><title>";
        if (piece.slot < 0)
            out << words::unknownTimeRow;
        else
            text(out, statusLabel(piece.slot));
        out << ", " << clockText(piece.start, timeline.dayStart, timeline.dayEnd) << "&ndash;"
            << clockText(piece.end, timeline.dayStart, timeline.dayEnd) << " (";
        text(out, durationText(piece.end - piece.start));
        out << ')';
        if (piece.slot >= 0 && !piece.description.empty()) {
            out << ": ";
            text(out, piece.description);
        }
        out << "</title></rect>";
    }
    // Lines at 06:00, 12:00 and 18:00 over the band.
    out << "<path class=\"grid\" d=\"";
    for (int hour = 6; hour < 24; hour += 6) {
        out << 'M';
        number(out, labelWidth + plotWidth * hour / 24);
        out << " 2v" << bandHeight;
    }
    out << "\"/></svg>\n";
}

void endDay(std::ostream& out, TimelineState& timeline)
{
    const bool known = std::any_of(timeline.day.begin(), timeline.day.end(),
                                   [](const TimelineState::Piece& piece) { return piece.slot >= 0; });
    if (known) {
        if (timeline.anyBand && timeline.gapDays > 0)
            writeGap(out, timeline.gapDays);
        writeBand(out, timeline);
        timeline.anyBand = true;
        timeline.gapDays = 0;
        ++timeline.bands;
    } else {
        ++timeline.gapDays;
    }
    timeline.day.clear();
    timeline.inDay = false;
}

void startDay(TimelineState& timeline, double at)
{
    const LocalDay& day = timeline.days->dayOf(at);
    timeline.date = &day.date;
    timeline.dayStart = day.start;
    timeline.dayEnd = day.end;
    timeline.inDay = true;
}

// Adds [start, end) in one status (slot -1: unknown) to the bands.
void addPiece(std::ostream& out, TimelineState& timeline, double start, double end, int slot,
              const std::string& description)
{
    while (start < end) {
        // A day whose last piece ended at its very end is over: the next
        // piece begins the next day (a first change at midnight draws no
        // band for the day before).
        if (timeline.inDay && start >= timeline.dayEnd)
            endDay(out, timeline);
        if (!timeline.inDay)
            startDay(timeline, start);
        const double pieceEnd = std::min(end, timeline.dayEnd);
        std::vector<TimelineState::Piece>& day = timeline.day;
        // A status reported again goes on in the same piece.
        if (!day.empty() && day.back().end == start && day.back().slot == slot &&
            (slot < 0 || day.back().description == description))
            day.back().end = pieceEnd;
        else
            day.push_back({start, pieceEnd, slot, description});
        if (end <= timeline.dayEnd)
            return;
        start = timeline.dayEnd;
        endDay(out, timeline);
        // Whole days of unknown time are counted, not walked through.
        if (slot < 0) {
            const double lastDay = timeline.days->dayOf(end).start;
            if (lastDay > start) {
                timeline.gapDays += static_cast<uint64_t>(std::llround((lastDay - start) / 86400));
                start = lastDay;
            }
        }
    }
}

// A span of the contact's walk into the bands, and into the hours of the
// week when they are counted.
void addSpan(std::ostream& out, TimelineState& timeline, const StatusSpan& span)
{
    addPiece(out, timeline, span.start, span.end, span.slot, std::string(span.description));
    if (timeline.week)
        countWeekHours(*timeline.week, *timeline.days, span);
}

}  // namespace

void beginTimeline(std::ostream& out, TimelineState& timeline, const MessengerSessions& sessions,
                   const Period& period, LocalCalendar& days)
{
    timeline = TimelineState{};
    timeline.sessions = &sessions;
    timeline.days = &days;
    timeline.period = period;
    out << "<h3>" << words::timeline << "</h3>\n<div class=\"timeline\" role=\"group\" aria-label=\""
        << words::timelineLabel << "\">\n";
    writeHourAxis(out);
}

void timelineChange(std::ostream& out, TimelineState& timeline, const Change& change)
{
    walkChange(timeline.walk, *timeline.sessions, timeline.period, change.seconds,
               change.statusCode, change.description,
               [&](const StatusSpan& span) { addSpan(out, timeline, span); });
}

void endTimeline(std::ostream& out, TimelineState& timeline)
{
    finishWalk(timeline.walk, *timeline.sessions, timeline.period,
               [&](const StatusSpan& span) { addSpan(out, timeline, span); });
    if (timeline.inDay)
        endDay(out, timeline);
    if (timeline.bands == 0)
        out << "<p class=\"gap\">" << words::noKnownTimeInThePeriod << "</p>\n";
    out << "</div>\n";
    legend(out);
}

// ---------------------------------------------------------------------------

void writeWeekChart(std::ostream& out, const WeekHours& week)
{
    constexpr double left = 40, top = 16, cellWidth = 32, cellHeight = 20, step = 22;
    out << "<h3>" << words::weekHeading
        << "</h3>\n<div class=\"week\"><svg class=\"week\" width=\"" << left + 24 * cellWidth + 4
        << "\" height=\"" << top + 7 * step << "\" role=\"img\" aria-label=\"" << words::weekLabel
        << "\"><title>" << words::weekLabel << "</title>";
    for (int hour = 0; hour < 24; hour += 3) {
        out << "<text x=\"";
        number(out, left + hour * cellWidth);
        out << "\" y=\"11\">" << twoDigits(hour) << "</text>";
    }
    for (int day = 0; day < 7; ++day) {
        out << "<text x=\"0\" y=\"";
        number(out, top + day * step + 14);
        out << "\">" << words::weekdayShort[day] << "</text>";
        for (int hour = 0; hour < 24; ++hour) {
            const double known = week.known[day][hour];
            const double available = week.available[day][hour];
            out << "<rect class=\"hour\" x=\"";
            number(out, left + hour * cellWidth);
            out << "\" y=\"";
            number(out, top + day * step);
            out << "\" width=\"" << cellWidth - 2 << "\" height=\"" << cellHeight << "\"";
            if (known > 0) {
                // From the band's grey to the green of "Dostępny".
                const double share = std::clamp(available / known, 0.0, 1.0);
                const auto mix = [&](int from, int to) {
                    return static_cast<int>(std::lround(from + (to - from) * share));
                };
                char fill[8];
                std::snprintf(fill, sizeof fill, "#%02x%02x%02x", mix(0xe9, 0x2f), mix(0xec, 0x9e),
                              mix(0xef, 0x44));
                out << " fill=\"" << fill << "\"";
            } else {
                out << " fill=\"url(#unknown-hatch)\"";
            }
            out << "><title>" << words::weekdayLong[day] << ' ' << twoDigits(hour) << ":00&ndash;"
                << twoDigits(hour + 1) << ":00, ";
            if (known > 0) {
                out << words::onlineInHour;
                text(out, shareText(available, known));
                out << words::of;
                text(out, durationText(known));
                out << words::known;
            } else {
                out << words::noKnownTime;
            }
            out << "</title></rect>";
        }
    }
    out << "</svg></div>\n<ul class=\"legend\"><li><span class=\"swatch\" style=\"background:#e9ecef\">"
           "</span>"
        << words::neverOnline
        << "</li><li><span class=\"swatch\" style=\"background:#8cc592\"></span>" << words::halfOfTheTime
        << "</li><li><span class=\"swatch\" style=\"background:#2f9e44\"></span>" << words::alwaysOnline
        << "</li><li><span class=\"swatch unknown\"></span>" << words::noKnownTime << "</li></ul>\n";
}

void beginHistory(std::ostream& out, bool collapsed)
{
    out << "<h3>" << words::history << "</h3>\n<table class=\"history\">\n<thead><tr><th>"
        << words::status << "</th><th>" << words::description << "</th><th>" << words::date
        << "</th>";
    if (collapsed)
        out << "<th>" << words::reports << "</th>";
    out << "</tr></thead>\n<tbody>\n";
}

void writeHistoryRow(std::ostream& out, const Change& change)
{
    out << "<tr>";
    statusCell(out, change.statusCode);
    out << "<td>";
    text(out, change.description);
    out << "</td><td class=\"date\">";
    text(out, change.pageDate);
    out << "</td></tr>\n";
}

void writeHistoryRow(std::ostream& out, const RepeatGroup& run)
{
    out << "<tr>";
    statusCell(out, run.first.statusCode);
    out << "<td>";
    text(out, run.first.description);
    out << "</td><td class=\"date\">";
    text(out, run.first.pageDate);
    out << "</td><td>";
    if (run.reports > 1) {
        out << "<span class=\"repeats\">&times;" << run.reports << words::lastReport;
        text(out, run.last.pageDate);
        out << "</span>";
    }
    if (run.atLogin > 0) {
        out << "<span class=\"login\" title=\"" << words::atLoginMeaning << "\">" << words::atLogin;
        if (run.atLogin > 1)
            out << " &times;" << run.atLogin;
        out << "</span>";
    }
    out << "</td></tr>\n";
}

void endHistory(std::ostream& out) { out << "</tbody>\n</table>\n"; }

void writeContactEnd(std::ostream& out) { out << "</section>\n"; }

void writeReportEnd(std::ostream& out)
{
    out << "<p class=\"note\">" << words::writtenBy << "</p>\n</main>\n</body>\n</html>\n";
}

}  // namespace trail
