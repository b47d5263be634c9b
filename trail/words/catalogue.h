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

    // The program's help: what trail is, its options, what its footer says
    programHelp,
    helpFooterArchive,
    helpFooterDates,
    helpFooterExitCodes,
    // each exit code's name in the footer, in the order of failure.h's exitCodeNames
    exitCodeDoneName,
    exitCodeBadCommandLineName,
    exitCodeNoSuchFileName,
    exitCodeNotADatabaseName,
    exitCodeNoTableName,
    exitCodeOtherColumnsName,
    exitCodeLockedName,
    exitCodeUnknownContactName,
    exitCodeMalformedDateName,
    exitCodeBadContactsFileName,
    exitCodeCannotWriteName,
    exitCodeUnexpectedName,
    helpFlagHelp,
    profileOptionHelp,
    archiveOptionHelp,
    contactsOptionHelp,

    // The values options take, as the help names them
    folderValue,
    fileValue,
    dateValue,
    statusValue,
    networkValue,
    textValue,
    hoursValue,
    countValue,
    secondsValue,
    contactValue,

    // CLI11's own words in the help (help_format.cpp)
    helpUsage,
    helpOptionsBadge,
    helpSubcommandBadge,
    helpSubcommandsBadge,
    helpOptions,
    helpPositionals,
    helpSubcommands,
    helpRequired,
    helpExcludes,
    helpNeeds,
    helpEnvironment,

    // A command line that CLI11 refused (parse_failure.cpp): what was typed, the
    // nearest subcommand, all of them, the option or subcommand concerned
    noSubcommand,
    unknownSubcommand,
    unknownSubcommandNear,
    unknownOption,
    unknownOptionOf,
    extraArgument,
    missingArgument,
    missingOption,
    missingValue,
    givenTwice,
    optionsExclude,
    flagValue,
    notOneOf,
    otherParseFailure,

    // Options whose values trail reads itself (options.cpp): the option, what
    // was typed, the least and the most it takes
    notHours,
    notContacts,
    notSeconds,
    notADate,
    notAStatus,
    emptyText,
    foldsToNothing,
    excelWithoutCsv,

    // The options several subcommands share (options.cpp)
    sinceOptionHelp,
    untilOptionHelp,
    statusOptionHelp,
    netOptionHelp,
    grepOptionHelp,
    gapHoursOptionHelp,
    burstContactsOptionHelp,
    burstSecondsOptionHelp,
    collapseOptionHelp,

    // The rules of the time trail counts: the footer of the help of contacts,
    // stats and report, and word for word in the README and the user guides
    unknownTimeRule,
    loginBurstRule,
    lastSeenRule,

    // The subcommands' help (*_command.cpp)
    contactsHelp,
    historyHelp,
    historyContactHelp,
    searchHelp,
    searchTextHelp,
    exportHelp,
    formatOptionHelp,
    excelOptionHelp,
    exportOutputHelp,
    exportContactHelp,
    exportCollapseMore,
    statsHelp,
    statsContactHelp,
    reportHelp,
    reportOutputHelp,

    // The archive and the contacts the command line names (context.cpp): paths
    noArchive,
    noProfileFolder,
    noArchiveInProfile,
    noArchiveHere,
    noContactsFile,
    contactsFileUnreadable,
    contactsFileFields,
    contactsFileNotUtf8,
    contactsFileBadSid,
    ambiguousName,
    unknownContact,
    logWithoutSharedMemory,
    logSharedMemoryUnusable,

    // What is wrong with an archive (core/archive_error.h): the file, then
    // SQLite's message, the columns missing, the plug-in's six, those there
    archiveCannotOpen,
    archiveNotADatabase,
    archiveReadFailed,
    archiveLocked,
    archiveNoTable,
    archiveView,
    archiveWithoutRowid,
    archiveMissingColumns,
    archiveRowidColumn,

    // The -o file (context.cpp): its full path
    outputIsArchive,
    outputIsFolder,
    outputReadOnly,
    outputInUse,
    outputCannotBeMade,
    outputNotWritten,
    outputNotReplaced,
    unexpectedFailure,
    unknownFailure,

    // The tables of contacts, history, search and stats (*_command.cpp)
    columnContact,
    columnNetwork,
    columnSid,
    columnName,
    columnChanges,
    columnFirstChange,
    columnLastChange,
    columnLastStatus,
    columnLastSeen,
    columnLastDescription,
    columnDate,
    columnLastReport,
    columnStatus,
    columnReports,
    columnDescription,
    reportsAtLogin,
    neverSeen,
    neverSeenInPeriod,
    statsWholeArchive,
    statsPeriod,
    statsWholeArchiveNothingKnown,
    statsNoPeriod,
    statsContact,
    noContactId,
    statsUnknownTime,
    statsNotCounted,
    statsPerDay,
    statsOnline,
    statsOfKnownTime,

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
