// Every text trail writes, in Polish and in English: the names here, the
// texts themselves side by side in catalogue.cpp, filled by Words (words.h).
//
// How to add a text:
//  1. Give it a name in `Text` below, in the group of the code that says it.
//  2. Write its entry at the same place in catalogue.cpp's table, Polish
//     first, then English: {Text::name, "po polsku", "in English"}. The
//     build refuses a table whose entries are not in the order of `Text`,
//     a text without one of its languages, and a text whose languages use
//     different placeholders.
//  3. Arguments are {1} to {9} (placeholders.h): the same in both
//     languages, in whatever order each language needs them. A word that
//     depends on a number takes the forms of its language, {1:zmiana|zmiany|zmian}
//     in Polish (one|few|many, and a fourth for fractions where it
//     differs: {1:dzień|dni|dni|dnia}), {1:change|changes} in English.
//  4. Say it with words(Text::name, {argument, ...}); numbers given as
//     arguments are written as the language writes them.
// Column names and values of CSV and JSON are for programs: they stay as
// they are in both languages and have no place here.
#pragma once

#include "trail/words/language.h"

#include <string_view>

namespace trail {

enum class Text : int {
    // --lang
    languageOptionHelp,
    languageMissing,
    languageRefused,

    // report --open, and a start from Explorer that opens the report
    openOptionHelp,
    cannotOpen,

    // A start from Explorer: no arguments, or one path dropped on trail.exe
    explorerUsage,
    pressEnter,
    reportWritten,
    reportReplaced,
    notOpenedFromPrompt,
    noDocumentsFolder,
    folderHoldsNoArchive,

    // Numbers, dates and durations (words.h)
    percentForm,
    dateForm,
    dateTimeForm,
    longDateForm,
    durationDays,
    durationHours,
    durationMinutes,
    durationSeconds,

    // Weekdays from Monday, and months: as a name, and in a date
    // ("15 grudnia"); each group in its order, words.h counts on it.
    monday,
    tuesday,
    wednesday,
    thursday,
    friday,
    saturday,
    sunday,
    mondayShort,
    tuesdayShort,
    wednesdayShort,
    thursdayShort,
    fridayShort,
    saturdayShort,
    sundayShort,
    january,
    february,
    march,
    april,
    may,
    june,
    july,
    august,
    september,
    october,
    november,
    december,
    januaryOfDate,
    februaryOfDate,
    marchOfDate,
    aprilOfDate,
    mayOfDate,
    juneOfDate,
    julyOfDate,
    augustOfDate,
    septemberOfDate,
    octoberOfDate,
    novemberOfDate,
    decemberOfDate,

    // The report
    reportTitle,
    reportCounts,
    reportWholeArchive,
    reportPeriod,
    reportNothingKnown,
    reportCollapsed,
    reportRules,
    reportTimelineBounds,
    reportHistoryBound,
    reportHistoryWhole,
    reportSections,
    reportContactsHeading,
    reportColumnContact,
    reportColumnNetwork,
    reportColumnChanges,
    reportColumnLastChange,
    reportColumnLastStatus,
    reportColumnOnline,
    reportColumnUnknown,
    reportColumnLastSeen,
    reportContactsNote,
    reportNever,
    reportNeverInPeriod,
    reportNoContactId,
    reportSid,
    reportTimeInEachStatus,
    reportColumnStatus,
    reportColumnTime,
    reportColumnShare,
    reportUnknownTime,
    reportNotCounted,
    reportChangesInPeriod,
    reportChangesValue,
    reportOnlineValue,
    reportFirstAndLast,
    reportOnlyChange,
    reportOneStatus,
    reportNoKnownTime,
    reportTimelineHeading,
    reportWeeksCaption,
    reportDaysCaption,
    reportWeekTitle,
    reportHours,
    reportPiece,
    reportPieceUnknown,
    reportPieceOutside,
    reportStatusDescribed,
    reportSameLine,
    reportUnknownLine,
    reportShortDate,
    reportDateRange,
    reportWeekChartHeading,
    reportWeekCell,
    reportWeekCellUnknown,
    reportAlwaysOnline,
    reportNeverOnline,
    reportHistoryHeading,
    reportColumnDescription,
    reportColumnDate,
    reportColumnReports,
    reportRepeats,
    reportAtLogin,
    reportAtLoginTimes,
    reportAtLoginMeaning,
    reportLeftOut,
    reportLegendOnline,
    reportLegendNotOnline,
    reportLegendUnnamed,
    reportLegendUnknown,
    reportLegendOutside,
    reportLegendWeek,
    reportLegendNeverOnline,
    reportLegendHalfOnline,
    reportLegendAlwaysOnline,
    reportWrittenBy,
    reportFullHistoryHelp,

    count_  // the number of texts; keep it last
};

// The text as written in the catalogue, placeholders and all.
std::string_view catalogueText(Text text, Language language);

}  // namespace trail
