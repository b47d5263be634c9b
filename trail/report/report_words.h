// Every word of the HTML report, in one place; the report writes nothing
// in a language but these and the archive's own texts. The statuses keep
// the page's Polish names, the messenger's own. Texts with markup or a
// number to fill in say so.
#pragma once

#include <cstdint>

namespace trail::report_words {

// Being inline, each constant here is one object for the whole program, however many sources
// include the header. The value is a language code, not a text to read: a translation of the words
// below has to change it too.
inline constexpr char language[] = "en";
inline constexpr char title[] = "Status history";

// The head.
inline const char* contactsCounted(uint64_t count) { return count == 1 ? " contact, " : " contacts, "; }
// Only 1 takes the singular, so 0 gives " changes". The number is not in the result: the caller
// writes it first, and the leading space parts the two. The pointer is to a string literal, so it
// stays valid and is never freed.
inline const char* changesCounted(uint64_t count) { return count == 1 ? " change" : " changes"; }
inline constexpr char wholeArchive[] = " in the whole archive, its time counted";
// The spaces on both sides are part of the text: without them the words would run into the values
// they join.
inline constexpr char from[] = " from ";
inline constexpr char to[] = " to ";
inline constexpr char collapsed[] = "; repeated reports collapsed";
// printf: the gap in hours, the contacts and the seconds of a login burst.
inline constexpr char rules[] =
    "Time counts in a status only where the archive shows the messenger running: from one "
    "recorded change (of any contact) to the next, unless they are more than %.0f hours apart. "
    "A login burst (%d or more contacts changing within %.0f seconds) is the messenger "
    "connecting: from the last change before it to its end, the time is unknown. Unknown time "
    "is left out of every share.";

// The table of the contacts.
inline constexpr char contactsHeading[] = "Contacts";
inline constexpr char contact[] = "Contact";
inline constexpr char network[] = "Network";
inline constexpr char changes[] = "Changes";
inline constexpr char lastChange[] = "Last change";
inline constexpr char lastStatus[] = "Last status";
inline constexpr char online[] = "Online";
inline constexpr char unknownTime[] = "Unknown time";
inline constexpr char lastSeenOnline[] = "Last seen online";
// Markup: the measures of the table explained.
inline constexpr char contactsNote[] =
    "<strong>Online</strong>: the share of the known time in the statuses 1 to 5, from Dostępny to Wrócę "
    "później (not Niewidoczny or Niedostępny). <strong>Unknown time</strong>: where the archive does not "
    "show the messenger running; it is left out of every share. <strong>Last seen online</strong>: the "
    "end of the last known time online, or the last change to an online status if that is "
    "later.";
// Claims more than neverInThePeriod below, which speaks for the period alone; swapping them would
// change what the report asserts.
inline constexpr char never[] = "never";
inline constexpr char neverInThePeriod[] = "never in the period";

// A contact's section.
inline constexpr char sid[] = "sid ";
inline constexpr char timeInEachStatus[] = "Time in each status";
inline constexpr char status[] = "Status";
inline constexpr char time[] = "Time";
inline constexpr char shareOfKnownTime[] = "Share of the known time";
inline constexpr char unknownTimeRow[] = "unknown time";
// Has to agree with the rules and the contacts' note, which both leave unknown time out of every
// share.
inline constexpr char notCounted[] = "not counted";
inline constexpr char changesInThePeriod[] = "Changes in the period";
inline constexpr char aDay[] = " a day";
inline constexpr char ofTheKnownTime[] = " of the known time";
inline constexpr char of[] = " of ";
inline constexpr char firstAndLastChange[] = "First and last change";

// The timeline and its legend.
inline constexpr char timeline[] = "Timeline";
inline constexpr char timelineLabel[] = "Timeline, a band per day";
// The plural works as in changesCounted: 1 gives " day without known time", 0 and 2 give " days
// without known time", and the number goes before it.
inline const char* daysWithoutKnownTime(uint64_t days)
{
    return days == 1 ? " day without known time" : " days without known time";
}
inline constexpr char noKnownTimeInThePeriod[] = "No known time in the period.";
// The split into this group and the next has to match contactsNote, where the statuses 1 to 5 are
// online and Niewidoczny and Niedostępny are not.
inline constexpr char onlineGroup[] = "Online:";
inline constexpr char notOnlineGroup[] = "Not online:";
inline constexpr char unnamedStatus[] = " (a status code the messenger does not name)";
inline constexpr char unknownTimeMeaning[] = "unknown time (the messenger not known to be running)";
inline constexpr char outsideThePeriod[] = "outside the period";
// Index 0 is Monday, here and in weekdayLong, so the two must keep the same order. A C tm_wday
// counts from Sunday as 0 and needs (day + 6) % 7 first: Sunday 0 becomes 6, Monday 1 becomes 0.
// An index past 6 reads outside the array.
inline constexpr const char* weekdayShort[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
inline constexpr const char* weekdayLong[7] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                               "Friday", "Saturday", "Sunday"};

// The hours of the week.
inline constexpr char weekHeading[] = "When online, by hour of the week";
inline constexpr char weekLabel[] = "Share of the known time online, each hour of the week";
// Ends in a space because a value follows, while known begins with one because a value precedes
// it.
inline constexpr char onlineInHour[] = "online ";
inline constexpr char known[] = " known";
// Not the same as neverOnline: with 0 known seconds there is no share to give, while 0 online
// seconds of 3600 known ones are a share of 0.
inline constexpr char noKnownTime[] = "no known time";
inline constexpr char neverOnline[] = "never online";
inline constexpr char halfOfTheTime[] = "online half of the time";
inline constexpr char alwaysOnline[] = "always online";

// The history.
inline constexpr char history[] = "History";
inline constexpr char description[] = "Description";
inline constexpr char date[] = "Date";
inline constexpr char reports[] = "Reports";
// The comma and the spaces make this a continuation of text already written, not a label of its
// own.
inline constexpr char lastReport[] = ", last ";
inline constexpr char atLogin[] = "at login";
inline constexpr char atLoginMeaning[] = "reported when the messenger connected";

inline constexpr char writtenBy[] = "Written by trail, the reader of presenceTrail's archive.";

}  // namespace trail::report_words
