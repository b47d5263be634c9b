/*
 * Writes the report as one HTML page to a stream, in the order the caller calls: writeReportStart
 * opens the page and its style sheet, writeOverview lists the contacts, then come the contacts'
 * sections, and writeReportEnd adds the legend and closes the page. A section runs from
 * writeContactStart to writeContactEnd with timeline, week chart and history between. Nothing is
 * kept from one call to the next, so the caller has to pair the calls that open and close an
 * element. The parts are tied together by the class names of the style sheet and by the contact's
 * index, which makes both link and anchor.
 */
#include "trail/report/report_html.h"

#include "trail/report/calendar.h"
#include "trail/report/html_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace trail {

namespace {

// Status colours by the page's names: 1 to 7, and 0 for every code the
// page calls "Nieznany". The online statuses are green, cyan and warm
// colours (busy red, away yellow, longer away orange); Niewidoczny violet,
// Niedostępny a dark grey and Nieznany brown, each far from the light
// hatching of unknown time and the lighter grey outside the period. The
// legend names each in words too. Three digits each, since the week bands
// write them hundreds of thousands of times.
constexpr const char* statusColours[statusGroups] = {"#853", "#394", "#19a", "#e33",
                                                     "#fb0", "#f60", "#74e", "#455"};
// The stripe of the hatching: writeReportStart alternates it with white, two pixels each, in the
// rule for class u.
constexpr char hatchColour[] = "#abb";
constexpr char outsideColour[] = "#eee";
// The hours of the week in tenths online, from the band's grey (never) to
// the green of Dostępny (always).
constexpr int weekShades = 11;
// Red, green and blue apart, so that writeReportStart can mix the steps between the two ends
// channel by channel.
constexpr int neverOnlineColour[3] = {0xe6, 0xe9, 0xec};
constexpr int alwaysOnlineColour[3] = {0x33, 0x99, 0x44};

// The rows of each table of the contacts.
constexpr size_t overviewRows = 500;

// The width of a day band of 24 hours, in pixels; the most quarter hours a
// day has (25 hours when the clock goes back).
constexpr int dayWidth = 816;
// Both the number of f classes written into the style sheet and the cap writeDayBand puts on a
// piece, so a piece cannot name a width that has no rule. 25 hours of 4 quarters give 100.
constexpr int mostQuarters = 100;

// Class names: s0 to s7 the status groups, u unknown time, o outside the
// period, f1 to f100 a piece's quarter hours, q0 to q10 the shades of the
// hours of the week; c.. the columns of the table of the contacts.
constexpr char styles[] =
    ":root{color-scheme:light}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0;font:15px/1.45 system-ui,\"Segoe UI\",Roboto,\"Noto Sans\",Arial,sans-serif;"
    "color:#212529;background:#f8f9fa}\n"
    "main{max-width:1180px;margin:0 auto;padding:24px 28px 0;background:#fff}\n"
    "h1{font-size:26px;margin:0 0 4px}\n"
    "h2{font-size:20px;margin:32px 0 8px;padding-top:12px;border-top:2px solid #dee2e6}\n"
    "h2 small{font-size:14px;font-weight:400;color:#6c757d}\n"
    "h3{font-size:15px;margin:18px 0 6px;color:#343a40}\n"
    ".lead,.note,.tl p{color:#6c757d}\n"
    "table{border-collapse:collapse;font-size:14px}\n"
    "th,td{text-align:left;padding:3px 8px;border-bottom:1px solid #dee2e6;vertical-align:top}\n"
    "th{background:#f1f3f5;font-weight:600}\n"
    "caption{text-align:left;font-weight:600;padding:4px 0}\n"
    // The table of the contacts in tables of overviewRows rows, lined up by
    // fixed columns; the browser lays out only those in sight, as it does
    // the sections (their height a guess until then).
    ".ov{table-layout:fixed;width:100%}\n"
    ".ov td{overflow-wrap:anywhere}\n"
    ".ov td:nth-child(3),.ov td:nth-child(6),.ov td:nth-child(7){text-align:right;"
    "white-space:nowrap}\n"
    ".cn{width:22%}.cw{width:8%}.cm{width:7%}.cd{width:16%}.cs{width:13%}.cu{width:11%}\n"
    ".ch{content-visibility:auto;contain-intrinsic-size:auto 13000px}\n"
    ".sg{content-visibility:auto;contain-intrinsic-size:auto 300000px}\n"
    "section{content-visibility:auto;contain-intrinsic-size:auto 1600px}\n"
    "section.k{contain-intrinsic-size:auto 320px}\n"
    ".n{text-align:right;white-space:nowrap;font-variant-numeric:tabular-nums}\n"
    "td>i,.lg i{display:inline-block;width:12px;height:12px;margin-right:6px;"
    "vertical-align:-1px;border-radius:2px}\n"
    "dl{display:grid;grid-template-columns:max-content auto;gap:2px 14px;margin:10px 0}\n"
    "dt{color:#6c757d}\n"
    "dd{margin:0}\n"
    ".tl p{margin:2px 0 2px 96px;font-size:12px;font-style:italic}\n"
    ".tl p.r{margin:10px 0 2px;font-style:normal}\n"
    ".tl div{display:flex;align-items:center;height:19px}\n"
    ".tl b{flex:0 0 96px;font-size:12px;font-weight:400;color:#495057;white-space:nowrap}\n"
    ".tl div>i{display:flex;flex:0 0 816px;height:16px}\n"
    ".tl div>i>i{height:100%}\n"
    ".tl s{text-decoration:none;font-size:12px;color:#6c757d;margin-left:8px}\n"
    ".tl .ax{height:14px}\n"
    ".tl .ax i{display:grid;grid-template-columns:repeat(8,1fr);font:11px system-ui,Arial,"
    "sans-serif;color:#495057}\n"
    ".tl .ax u{text-decoration:none;border-left:1px solid #ced4da;padding-left:2px}\n"
    "table.wk td{width:30px;height:18px;padding:0;border:1px solid #fff}\n"
    "table.wk th{background:none;font-weight:400;font-size:11px;padding:0 4px;border:0}\n"
    ".h td:last-child{white-space:nowrap}\n"
    ".lg{position:sticky;bottom:0;background:#fff;border-top:1px solid #dee2e6;"
    "padding:6px 0 8px;font-size:12px;display:flex;flex-wrap:wrap;gap:2px 14px}\n"
    ".lg strong{font-weight:600}\n"
    ".login{margin-left:6px;padding:0 6px;border-radius:8px;font-size:12px;background:#fff3bf;"
    "color:#5c3c00;white-space:nowrap}\n"
    "a{color:#1864ab}\n";

// The way names, ids, descriptions and other values from the archive get onto the page, inside
// elements as well as inside quoted attributes, so the escaping has to do for both. Texts of Words
// that are streamed directly go out as they are.
void text(std::ostream& out, std::string_view value) { writeHtmlText(out, value); }

// Pads to two digits, 7 to "07". Longer values are not cut: 100 stays "100".
std::string twoDigits(int value)
{
    // The usual case, built without a format call, since clock times and dates are written for a
    // great many pieces and rows.
    if (value >= 0 && value < 100)
        return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// "08:15" of minutes since midnight.
std::string clockText(int minutes)
{
    // 1440, the end of a piece that reaches the next midnight, becomes "24:00" and not "00:00".
    return twoDigits(minutes / 60) + ":" + twoDigits(minutes % 60);
}

// The cast drops the fraction of a second and does not round, so 59.9 stays 59 and a second of 60
// cannot arise from it.
CivilTime civil(const LocalMoment& moment)
{
    CivilTime time;
    time.year = moment.year;
    time.month = moment.month;
    time.day = moment.day;
    time.hour = moment.hour;
    time.minute = moment.minute;
    time.second = static_cast<int>(moment.second);
    return time;
}

// A moment as the language writes it; empty where local time cannot
// represent it (as the page shows it).
std::string dateTimeText(const Words& words, double seconds)
{
    LocalMoment moment;
    return localMoment(seconds, moment) ? words.dateTime(civil(moment)) : std::string();
}

// The clock fields keep the defaults of CivilTime, so the result is fit only for texts that show a
// date.
CivilTime civil(const LocalDate& date)
{
    CivilTime time;
    time.year = date.year;
    time.month = date.month;
    time.day = date.day;
    return time;
}

// Year, month and day are handed over in this order, the year unpadded. A text need not use them
// all, as "15.12" shows.
std::string shortDate(const Words& words, const LocalDate& day)
{
    const CivilTime time = civil(day);
    return words(Text::reportShortDate,
                 {std::to_string(time.year), twoDigits(time.month), twoDigits(time.day)});
}

// "15.12–21.12" of a row's days, with whole dates "15.12.2025–21.12.2025".
std::string daysText(const Words& words, const TimelineRow& row, bool whole)
{
    const auto day = [&](const LocalDate& date) {
        return whole ? words.date(civil(date)) : shortDate(words, date);
    };
    // A row that covers a single day gets one date and no range.
    if (row.firstDay.year == row.lastDay.year && row.firstDay.month == row.lastDay.month &&
        row.firstDay.day == row.lastDay.day)
        return day(row.lastDay);
    return words(Text::reportDateRange, {day(row.firstDay), day(row.lastDay)});
}

// "152 h", "2,5 h" below ten hours, "12 min" below one.
std::string hoursText(const Words& words, double seconds)
{
    // The limit is tested on rounded minutes, so that no text says 60 minutes: 3569 seconds round
    // to 59 and stay with words.duration, 3570 round to 60 and are given in hours.
    if (std::lround(seconds / 60) < 60)
        return words.duration(seconds);
    // One decimal or none is chosen by the unrounded hours: 9.5 gets one, 10 and more get none.
    const double hours = seconds / 3600;
    return words(Text::reportHours, {Argument::decimal(hours, hours < 10 ? 1 : 0)});
}

// A figure as the language writes it, with as few decimals as it needs (up
// to two): 12, 1,5, 0,25.
Argument plainNumber(double value)
{
    // Tries whether the value is whole, then whether ten times the value is, and settles for two
    // decimals otherwise. 0.25 fails both tests (2.5 is not whole); a third decimal, as in 0.125,
    // is rounded away.
    const int decimals = value == std::floor(value)               ? 0
                         : value * 10 == std::floor(value * 10) ? 1
                                                                  : 2;
    return Argument::decimal(value, decimals);
}

// The page's name of a status (statusText keeps them made).
const std::string& statusLabel(int slot) { return statusText(slot); }

// A status with its description, as lines say it.
std::string statusWithDescription(const Words& words, int group, const std::string& description)
{
    if (description.empty())
        return statusLabel(group);
    return words(Text::reportStatusDescribed, {statusLabel(group), description});
}

// A cell that starts with a status's swatch: <td><i class=s1></i>Dostępny
void statusCell(std::ostream& out, int32_t statusCode)
{
    // The colour goes by the group and the name by the slot, so codes that share group 0 share its
    // swatch. The cell is left open, as in cell(), and the caller may add to it.
    out << "<td><i class=s" << statusGroup(statusSlot(statusCode)) << "></i>";
    text(out, statusLabel(statusSlot(statusCode)));
}

// Writes the start tag only: HTML ends a cell by itself at the next cell, the next row or the end
// of the table. That keeps a large report smaller and lets a caller write more into the cell. The
// tag goes out as given, the value through text().
void cell(std::ostream& out, const char* tag, std::string_view value, bool number = false)
{
    out << '<' << tag << (number ? " class=n>" : ">");
    text(out, value);
}

// A plain "never" is claimed only when the period is the whole archive. For a shorter period the
// text limits itself to that period, since the contact may have been online outside it.
std::string lastSeenText(const ContactTime& time, const Period& period, const Words& words)
{
    if (time.availableSeen)
        return dateTimeText(words, time.lastAvailable);
    return words(isWholeArchive(period) ? Text::reportNever : Text::reportNeverInPeriod);
}

// In how many of the page's statuses the contact has known time.
int knownGroups(const ContactTime& time)
{
    // Marks groups, not slots, so known time in slot 3 and in two slots above 7 counts as 2: group
    // 3 and group 0. A result below 2 leaves out the table of statuses and the week chart, and
    // gives the section its short height guess.
    bool known[statusGroups] = {};
    for (int slot = 0; slot < statusSlots; ++slot)
        if (time.seconds[slot] > 0)
            known[statusGroup(slot)] = true;
    return static_cast<int>(std::count(std::begin(known), std::end(known), true));
}

// Falls back from the display name to the id and then to a fixed text, so that the heading and the
// link to the section have something to show.
std::string nameOf(const ContactSummary& summary, const Words& words)
{
    if (!summary.displayName.empty())
        return summary.displayName;
    return summary.contactId.empty() ? words(Text::reportNoContactId) : summary.contactId;
}

}  // namespace

// ---------------------------------------------------------------------------
// The head, the contacts and the legend.

void writeReportStart(std::ostream& out, const ReportHead& head, const Words& words)
{
    // Leaves the main element open for all that follows; writeReportEnd closes it. The attribute
    // values without quotes, such as the language code, must be free of spaces.
    out << "<!DOCTYPE html>\n<html lang=" << languageCode(words.language())
        << ">\n<head>\n<meta charset=utf-8>\n"
           "<meta name=viewport content=\"width=device-width,initial-scale=1\">\n<title>";
    text(out, words(Text::reportTitle) + ": " + head.archive);
    out << "</title>\n<style>\n" << styles;
    // The rules come from the same array the week bands' gradients use, so a status has one colour
    // in swatches, day bands and week bands.
    for (int group = 0; group < statusGroups; ++group)
        out << ".s" << group << "{background:" << statusColours[group] << "}\n";
    out << ".u{background:repeating-linear-gradient(45deg,#fff 0 2px," << hatchColour
        << " 2px 4px)}\n.o{background:" << outsideColour << "}\n";
    // As flex factors these numbers share out the width of the day's track. Pieces of 32, 8 and 56
    // quarters in a day of 96 get 272, 68 and 476 of the 816 pixels, 8.5 for a quarter hour.
    for (int quarters = 1; quarters <= mostQuarters; ++quarters)
        out << ".f" << quarters << "{flex:" << quarters << "}";
    out << '\n';
    for (int shade = 0; shade < weekShades; ++shade) {
        // A straight mix in whole numbers, multiplied before it is divided so that the steps are
        // not lost. Shade 5 is 230 - 89 = 141 red, 233 - 40 = 193 green and 236 - 84 = 152 blue,
        // written #8dc198.
        const auto mix = [&](int part) {
            return neverOnlineColour[part] +
                   (alwaysOnlineColour[part] - neverOnlineColour[part]) * shade / (weekShades - 1);
        };
        // Room for the hash, six digits and the final zero. Each mix lies between two channel
        // values, so two hex digits hold it.
        char colour[8];
        std::snprintf(colour, sizeof colour, "#%02x%02x%02x", mix(0), mix(1), mix(2));
        out << ".q" << shade << "{background:" << colour << "}";
    }
    out << "\n</style>\n</head>\n<body>\n<main>\n<h1>" << words(Text::reportTitle)
        << "</h1>\n<p class=lead>";
    text(out, head.archive);
    out << "<br>";
    std::string summary = words(Text::reportCounts, {head.contacts, head.changes});
    // Three outcomes: a period with some length is given by its bounds, an empty whole archive
    // says that nothing is known, and an empty period the user chose adds nothing to the counts.
    const bool whole = isWholeArchive(head.period);
    const std::string from = dateTimeText(words, head.period.start);
    const std::string to = dateTimeText(words, head.period.end);
    if (head.period.end > head.period.start)
        summary += "; " + words(whole ? Text::reportWholeArchive : Text::reportPeriod, {from, to});
    else if (whole)
        summary += "; " + words(Text::reportNothingKnown);
    if (head.collapsed)
        summary += "; " + words(Text::reportCollapsed);
    text(out, summary + ".");
    out << "</p>\n<p class=note>";
    // The gap is kept in seconds and told in hours: 5400 would be shown as 1.5.
    text(out, words(Text::reportRules, {plainNumber(head.rules.gapSeconds / 3600),
                                        head.rules.burstContacts,
                                        plainNumber(head.rules.burstSeconds)}));
    out << "</p>\n<p class=note>";
    text(out, words(Text::reportTimelineBounds) + " " +
                  (head.historyLimit > 0 ? words(Text::reportHistoryBound, {head.historyLimit})
                                         : words(Text::reportHistoryWhole)) +
                  " " + words(Text::reportSections));
    out << "</p>\n";
}

// Rows are in the order of contacts, and a row's index has to be the one its section gets in
// writeContactStart, since the link is made from it.
void writeOverview(std::ostream& out, const std::vector<ContactReport>& contacts,
                   const std::vector<bool>& sectioned, const Period& period, const Words& words)
{
    out << "<h2 id=contacts>" << words(Text::reportContactsHeading) << "</h2>\n";
    // Repeated in each table, because the tables are laid out apart and would not line up
    // otherwise. There must be one column for each cell of a row; the widths of the eight add up
    // to 100%.
    constexpr char columns[] = "<colgroup><col class=cn><col class=cw><col class=cm><col class=cd>"
                               "<col class=cs><col class=cm><col class=cu><col class=cd></colgroup>";
    for (size_t index = 0; index < contacts.size(); ++index) {
        // Row 0 opens the first table, and row 500 closes it and opens the second. Each table has
        // its own block, so the browser can put off the layout of those out of sight.
        if (index % overviewRows == 0) {
            if (index > 0)
                out << "</table></div>\n";
            out << "<div class=ch><table class=ov>" << columns;
            // The headings stand over the first table only; the later ones continue it.
            if (index == 0) {
                out << "\n<thead><tr>";
                cell(out, "th", words(Text::reportColumnContact));
                cell(out, "th", words(Text::reportColumnNetwork));
                cell(out, "th", words(Text::reportColumnChanges), true);
                cell(out, "th", words(Text::reportColumnLastChange));
                cell(out, "th", words(Text::reportColumnLastStatus));
                cell(out, "th", words(Text::reportColumnOnline), true);
                cell(out, "th", words(Text::reportColumnUnknown), true);
                cell(out, "th", words(Text::reportColumnLastSeen));
                out << "</thead>";
            }
            out << '\n';
        }
        const ContactSummary& summary = contacts[index].summary;
        const ContactTime& time = contacts[index].time;
        out << "<tr><td>";
        // A contact gets a link only if it has a section, as the link would lead nowhere
        // otherwise. An index past the end of sectioned counts as having none.
        if (index < sectioned.size() && sectioned[index]) {
            out << "<a href=#c" << index + 1 << '>';
            text(out, nameOf(summary, words));
            out << "</a>";
        } else {
            text(out, nameOf(summary, words));
        }
        cell(out, "td", summary.network);
        // This cell and the two for online and unknown time carry no number class: the style sheet
        // aligns columns 3, 6 and 7 of this table by their position. Moving a column means
        // changing that rule too.
        cell(out, "td", std::to_string(summary.changes));
        cell(out, "td", dateTimeText(words, summary.last.seconds));
        statusCell(out, summary.last.statusCode);
        // The share is of the known time, not of the period; the unknown time has the next column
        // to itself.
        cell(out, "td", words.percent(availableSeconds(time), knownSeconds(time)));
        cell(out, "td", words.duration(time.unknownSeconds));
        cell(out, "td", lastSeenText(time, period, words));
        out << '\n';
    }
    // Without contacts no table was opened, so there is none to close.
    if (!contacts.empty())
        out << "</table></div>\n";
    out << "<p class=note>";
    text(out, words(Text::reportContactsNote));
    out << "</p>\n";
}

namespace {

// Two passes over groups 1 to 7, first the online ones and then the others, each under its
// heading. For these numbers the group is also the slot, so it can be passed to isAvailableSlot
// and statusLabel.
void writeLegend(std::ostream& out, const Words& words)
{
    // The class name goes out without quotes, so it has to be a single word.
    const auto swatch = [&](const std::string& cls, const std::string& name) {
        out << "<span><i class=" << cls << "></i>";
        text(out, name);
        out << "</span>";
    };
    out << "<div class=lg><strong>" << words(Text::reportLegendOnline) << "</strong>";
    for (const bool online : {true, false}) {
        if (!online)
            out << "<strong>" << words(Text::reportLegendNotOnline) << "</strong>";
        for (int group = 1; group < statusGroups; ++group)
            if (isAvailableSlot(group) == online)
                swatch("s" + std::to_string(group), statusLabel(group));
    }
    // Group 0 stands for several codes, so it is left out of the loop and gets a wording of its
    // own.
    swatch("s0", words(Text::reportLegendUnnamed, {statusLabel(0)}));
    swatch("u", words(Text::reportLegendUnknown));
    swatch("o", words(Text::reportLegendOutside));
    out << "<strong>" << words(Text::reportLegendWeek) << "</strong>";
    // The two ends and the middle of the scale of weekShades steps; these names must follow if the
    // number of steps changes.
    swatch("q0", words(Text::reportLegendNeverOnline));
    swatch("q5", words(Text::reportLegendHalfOnline));
    swatch("q10", words(Text::reportLegendAlwaysOnline));
    out << "</div>\n";
}

}  // namespace

// ---------------------------------------------------------------------------
// A contact's section.

void writeContactStart(std::ostream& out, size_t index, const ContactReport& contact,
                       const Period& period, const Words& words)
{
    // Opens the section, which writeContactEnd closes. The id is index + 1, the same number
    // writeOverview links to.
    const ContactSummary& summary = contact.summary;
    const ContactTime& time = contact.time;
    // A section without a chart is short: the browser's guess of its
    // height says so.
    out << "<section id=c" << index + 1 << (knownGroups(time) < 2 ? " class=k" : "")
        << " data-contact=\"";
    text(out, summary.contactId);
    out << "\">\n<h2>";
    text(out, nameOf(summary, words));
    // The id where the name is not the id, the network, the sid.
    std::string ids;
    // The id is blanked when there is no display name, because the heading then shows the id
    // already. Blank parts are skipped, so the dot stands only between two parts that are shown.
    for (const std::string& part :
         {summary.displayName.empty() ? std::string() : summary.contactId, summary.network,
          words(Text::reportSid, {summary.sid})})
        if (!part.empty())
            ids += (ids.empty() ? "" : " · ") + part;
    out << " <small>";
    text(out, ids);
    out << "</small></h2>\n";

    // By the page's names: every code it calls "Nieznany" is one row.
    double seconds[statusGroups] = {};
    // Adds up the slots that share a group; without this the unnamed codes would need a row each
    // under the same name.
    for (int slot = 0; slot < statusSlots; ++slot)
        seconds[statusGroup(slot)] += time.seconds[slot];
    const double known = knownSeconds(time);
    const int groupsKnown = knownGroups(time);
    if (groupsKnown > 1) {
        out << "<table class=st><caption>" << words(Text::reportTimeInEachStatus)
            << "</caption>\n<tr>";
        cell(out, "th", words(Text::reportColumnStatus));
        cell(out, "th", words(Text::reportColumnTime), true);
        cell(out, "th", words(Text::reportColumnShare), true);
        // Counts 1 to 8 and takes the remainder by 8, which gives the groups 1 to 7 and then 0,
        // the order of the legend.
        for (int row = 1; row <= statusGroups; ++row) {
            const int group = row % statusGroups;
            if (!(seconds[group] > 0))
                continue;
            out << "\n<tr>";
            // The group is passed as a status code, so this relies on statusSlot leading 0 to 7
            // back to the same group.
            statusCell(out, group);
            cell(out, "td", words.duration(seconds[group]), true);
            cell(out, "td", words.percent(seconds[group], known), true);
        }
        // Unknown time takes no part in the shares above, which are of the known time, so its last
        // cell says so in words.
        out << "\n<tr><td><i class=u></i>";
        text(out, words(Text::reportUnknownTime));
        cell(out, "td", words.duration(time.unknownSeconds), true);
        cell(out, "td", words(Text::reportNotCounted), true);
        out << "\n</table>\n";
    }

    // Days of 86400 seconds, not calendar days: 45 changes in 30 of them make 1.5 a day. An empty
    // period has no average and shows a dash, which also avoids a division by zero.
    const double days = (period.end - period.start) / 86400;
    out << "<dl><dt>" << words(Text::reportChangesInPeriod) << "<dd>";
    text(out, words(Text::reportChangesValue,
                    {time.changes, days > 0 ? words.decimal(static_cast<double>(time.changes) / days, 2)
                                            : std::string("-")}));
    if (groupsKnown > 1) {
        out << "<dt>" << words(Text::reportColumnOnline) << "<dd>";
        text(out, words(Text::reportOnlineValue, {words.percent(availableSeconds(time), known),
                                                  words.duration(availableSeconds(time)),
                                                  words.duration(known)}));
    } else {
        // One status, or none, needs no table.
        out << "<dt>" << words(Text::reportColumnTime) << "<dd>";
        // At most one group has time here, so the first one found is the one. With none, the
        // search ends at statusGroups, which is no valid group; the choice below then takes its
        // first branch and does not use it.
        const int group = static_cast<int>(
            std::find_if(std::begin(seconds), std::end(seconds), [](double s) { return s > 0; }) -
            std::begin(seconds));
        text(out, groupsKnown == 0
                      ? words(Text::reportNoKnownTime)
                      : words(Text::reportOneStatus, {statusLabel(group), words.duration(known),
                                                      words.duration(time.unknownSeconds)}));
    }
    out << "<dt>" << words(Text::reportColumnLastSeen) << "<dd>";
    text(out, lastSeenText(time, period, words));
    // A date that the calendar cannot show is left out.
    const std::string first = dateTimeText(words, summary.first.seconds);
    const std::string last = dateTimeText(words, summary.last.seconds);
    // The range needs two changes and two dates that can be shown. Otherwise the one date there is
    // stands alone, the first before the last.
    const bool both = summary.changes > 1 && !first.empty() && !last.empty();
    out << "<dt>" << words(summary.changes > 1 ? Text::reportFirstAndLast : Text::reportOnlyChange)
        << "<dd>";
    text(out, both ? first + " – " + last : first.empty() ? last : first);
    out << "</dl>\n";
}

namespace {

// A week band: each status group's share of the week's known time, as
// the hard stops of one gradient at whole percents (the sum rounded, so
// that no error adds up); its title in words, the known time beside.
void writeWeekBand(std::ostream& out, const TimelineRow& row, const Words& words)
{
    out << "<div title=\"";
    text(out, words(Text::reportWeekTitle, {daysText(words, row, true),
                                            words.percent(row.onlineSeconds, row.knownSeconds, 0)}));
    out << "\"><b>";
    text(out, daysText(words, row, false));
    out << "</b><i style=\"background:";
    // The order has to be the one in which row.reached was summed up, or the stops would not rise
    // from left to right.
    int groups[statusGroups];   // in the legend's order: 1 to 7, then 0
    size_t count = 0;
    for (int step = 1; step <= statusGroups; ++step)
        if (row.groupsShown & (1u << (step % statusGroups)))
            groups[count++] = step % statusGroups;
    // A week in one status needs no stops, so the plain colour is written.
    if (count == 1) {
        out << statusColours[groups[0]];
    } else {
        // A stop at 0 is moved up by CSS to the end of the one before, which makes a hard edge
        // without repeating the figure. Groups 1, 3 and 7 reaching 33 and 50 give "#394 0 33%,#e33
        // 0 50%,#455 0"; the last has no end and fills the rest, whatever the rounding.
        out << "linear-gradient(90deg";
        for (size_t i = 0; i < count; ++i) {
            out << ',' << statusColours[groups[i]] << " 0";
            // Without the conversion to int, the uint8_t would be written as a character and not
            // as a number.
            if (i + 1 < count)
                out << ' ' << int{row.reached[groups[i]]} << '%';
        }
        out << ')';
    }
    out << "\"></i><s>";
    // Bands are equally wide whatever is known of their weeks, so this tells how much time the
    // shares stand for.
    text(out, hoursText(words, row.knownSeconds));
    out << "</s></div>\n";
}

// A piece's title, into `title`.
void pieceTitle(std::string& title, const TimelinePiece& piece, const Words& words)
{
    // The caller hands in the same string for all pieces of a day, so its memory is used again.
    // words.append adds to what is there, hence the clear before it.
    const std::string from = clockText(piece.fromMinute);
    const std::string to = clockText(piece.toMinute);
    title.clear();
    if (piece.shade == unknownShade)
        words.append(title, Text::reportPieceUnknown, {from, to});
    else if (piece.shade == outsideShade)
        words.append(title, Text::reportPieceOutside, {from, to});
    else
        words.append(title, Text::reportPiece, {from, to, statusLabel(piece.shade)});
}

// A day band: a piece per stretch of quarter hours, as long as its day (23
// or 25 hours when the clock changes).
void writeDayBand(std::ostream& out, const TimelineTrack& track, const TimelineRow& row,
                  const Words& words)
{
    // The row holds only the place of its pieces, so it has to come with the track it was made in.
    const CivilTime day = civil(row.firstDay);
    out << "<div title=\"";
    text(out, std::string(words.weekday(row.firstDay.weekday)) + " " + words.date(day));
    out << "\"><b>";
    text(out, std::string(words.weekdayShort(row.firstDay.weekday)) + " " + shortDate(words, row.firstDay));
    out << "</b><i";
    // The track's width follows the day's length, so a quarter hour is as wide as on other days:
    // 23 hours take 782 pixels and 25 take 850. The tolerance keeps rounding errors in the seconds
    // from adding a style to ordinary days.
    const double hours = row.daySeconds / 3600;
    if (std::fabs(hours - 24) > 0.01)
        out << " style=flex-basis:" << std::lround(dayWidth * hours / 24) << "px";
    out << '>';
    std::string title;
    for (uint32_t at = row.firstPiece; at < row.firstPiece + row.pieceCount; ++at) {
        const TimelinePiece& piece = track.pieces[at];
        // A short piece at the day's edge can round to 0 quarters, and there is no class f0;
        // raised to 1 it stays visible.
        const int quarters = std::max(1, std::min(mostQuarters, int{piece.quarters}));
        out << "<i class=\"";
        if (piece.shade == unknownShade)
            out << 'u';
        else if (piece.shade == outsideShade)
            out << 'o';
        else
            out << 's' << int{piece.shade};
        out << " f" << quarters << "\" title=\"";
        pieceTitle(title, piece, words);
        text(out, title);
        out << "\"></i>";
    }
    out << "</i></div>\n";
}

void writeLine(std::ostream& out, const std::string& line)
{
    out << "<p>";
    text(out, line);
    out << "</p>\n";
}

}  // namespace

void writeTimeline(std::ostream& out, const TimelineTrack& track, const Words& words)
{
    // Rows come in the track's order. Captions are written just before the first week band and the
    // first day band; the one-line rows need none, as they name their dates themselves.
    const std::vector<TimelineRow>& rows = track.rows;
    out << "<h3>" << words(Text::reportTimelineHeading) << "</h3>\n<div class=tl>\n";
    if (rows.empty())
        writeLine(out, words(Text::reportNoKnownTime));
    // Each resolution says so where its bands begin.
    bool weeks = false;
    bool days = false;
    for (const TimelineRow& row : rows) {
        if (row.kind == TimelineRow::Kind::week && !weeks) {
            weeks = true;
            out << "<p class=r>" << words(Text::reportWeeksCaption) << "</p>\n";
        } else if (row.kind == TimelineRow::Kind::day && !days) {
            // The scale of hours is written once, above the first day band. Its empty label takes
            // up the 96 pixels of the bands' dates, so its eight columns of 3 hours, 102 pixels
            // each, stand over the tracks.
            days = true;
            out << "<p class=r>" << words(Text::reportDaysCaption)
                << "</p>\n<div class=ax><b></b><i>";
            for (int hour = 0; hour < 24; hour += 3)
                out << "<u>" << twoDigits(hour) << "</u>";
            out << "</i></div>\n";
        }
        switch (row.kind) {
        case TimelineRow::Kind::week:
            writeWeekBand(out, row, words);
            break;
        case TimelineRow::Kind::day:
            writeDayBand(out, track, row, words);
            break;
        case TimelineRow::Kind::same:
            writeLine(out, words(Text::reportSameLine,
                                 {daysText(words, row, true),
                                  statusWithDescription(words, row.group, descriptionOf(track, row)),
                                  hoursText(words, row.knownSeconds)}));
            break;
        case TimelineRow::Kind::unknown:
            writeLine(out, words(Text::reportUnknownLine, {daysText(words, row, true)}));
            break;
        }
    }
    out << "</div>\n";
}

// Has three outcomes: nothing when fewer than two statuses have known time, since the section
// already says it in one line; a sentence when the hours would all look alike; the chart
// otherwise.
void writeWeekChart(std::ostream& out, const WeekHours* week, const ContactTime& time,
                    const Words& words)
{
    // All known time in one status says it all.
    if (knownGroups(time) < 2)
        return;
    out << "<h3>" << words(Text::reportWeekChartHeading) << "</h3>\n";
    if (!week || !weekChartShown(time)) {
        // Where weekChartShown finds nothing to tell, the known time is all online or all not, so
        // any online time means it was online throughout.
        out << "<p>" << words(availableSeconds(time) > 0 ? Text::reportAlwaysOnline : Text::reportNeverOnline)
            << "</p>\n";
        return;
    }
    out << "<table class=wk><tr><th>";
    // After the empty corner cell, eight headings of three columns each cover the 24 hours.
    for (int hour = 0; hour < 24; hour += 3)
        out << "<th colspan=3>" << twoDigits(hour);
    std::string title;
    for (int day = 0; day < 7; ++day) {
        const std::string weekday(words.weekdayShort(day));
        out << "\n<tr><th>";
        text(out, weekday);
        for (int hour = 0; hour < 24; ++hour) {
            const double hourKnown = week->known[day][hour];
            const double online = week->available[day][hour];
            const std::string from = twoDigits(hour), to = twoDigits(hour + 1);
            title.clear();
            // An hour without known time is hatched, not shown as never online; the test also
            // keeps the division below from a zero.
            if (hourKnown > 0) {
                // The share rounded to tenths: 800 of 1800 seconds is 0.44 and gives q4. q0 thus
                // takes in shares just under 5% and q10 those from 95%. The clamp keeps the class
                // within q0 to q10 should the float sums put online a little above known.
                const int shade = static_cast<int>(
                    std::lround(std::clamp(online / hourKnown, 0.0, 1.0) * (weekShades - 1)));
                out << "<td class=q" << shade << " title=\"";
                words.append(title, Text::reportWeekCell,
                             {weekday, from, to, words.percent(online, hourKnown, 0),
                              hoursText(words, hourKnown)});
            } else {
                out << "<td class=u title=\"";
                words.append(title, Text::reportWeekCellUnknown, {weekday, from, to});
            }
            text(out, title);
            out << "\">";
        }
    }
    out << "\n</table>\n";
}

// ---------------------------------------------------------------------------
// The history.

void beginHistory(std::ostream& out, bool collapsed, const Words& words)
{
    // Leaves the table open for the rows; endHistory closes it. The flag collapsed must be the
    // same here and in writeHistoryRow, or the rows would not match the columns.
    out << "<h3>" << words(Text::reportHistoryHeading) << "</h3>\n<table class=h>\n<tr>";
    cell(out, "th", words(Text::reportColumnStatus));
    cell(out, "th", words(Text::reportColumnDescription));
    cell(out, "th", words(Text::reportColumnDate));
    if (collapsed)
        cell(out, "th", words(Text::reportColumnReports));
    out << '\n';
}

void writeHistoryRow(std::ostream& out, const HistoryRow& row, bool collapsed, const Words& words)
{
    out << "<tr>";
    statusCell(out, row.first.statusCode);
    cell(out, "td", row.first.description);
    cell(out, "td", dateTimeText(words, row.first.seconds));
    // The cell is written even when it stays empty, as for a single report outside a login burst,
    // so that the row keeps its four columns.
    if (collapsed) {
        out << "<td>";
        if (row.reports > 1)
            text(out, words(Text::reportRepeats, {row.reports, dateTimeText(words, row.lastSeconds)}));
        if (row.atLogin > 0) {
            out << "<span class=login title=\"" << words(Text::reportAtLoginMeaning) << "\">";
            // One report needs no figure; from two on, the label says how many of the run were
            // made at a login.
            text(out, row.atLogin > 1 ? words(Text::reportAtLoginTimes, {row.atLogin})
                                      : words(Text::reportAtLogin));
            out << "</span>";
        }
    }
    out << '\n';
}

// The note with the number of rows left out and the given command appears only if something was
// left out, so a complete history ends with its table.
void endHistory(std::ostream& out, uint64_t leftOut, const std::string& command, const Words& words)
{
    out << "</table>\n";
    if (leftOut > 0) {
        out << "<p class=note>";
        text(out, words(Text::reportLeftOut, {leftOut, command}));
        out << "</p>\n";
    }
}

void writeContactEnd(std::ostream& out) { out << "</section>\n"; }

// Wraps several sections in one block that the browser can skip as a whole while it is out of
// sight, with a height guess of its own. The group must be ended before writeReportEnd, or the
// legend would land inside it.
void beginSectionGroup(std::ostream& out) { out << "<div class=sg>\n"; }

void endSectionGroup(std::ostream& out) { out << "</div>\n"; }

void writeReportEnd(std::ostream& out, const Words& words)
{
    // The legend comes last inside main on purpose: its sticky style holds it at the bottom edge
    // of the window while the content before it is scrolled.
    writeLegend(out, words);
    out << "<p class=note>" << words(Text::reportWrittenBy) << "</p>\n</main>\n</body>\n</html>\n";
}

}  // namespace trail
