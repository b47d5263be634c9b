// How a run of trail ends: its exit code (the README's table lists them)
// and, when it fails, the one line on the error stream that says why.
#pragma once

#include "trail/core/archive_error.h"
#include "trail/words/catalogue.h"

#include <string>

namespace trail {

enum ExitCode : int {
    exitDone = 0,
    exitBadCommandLine = 1,   // unknown option or subcommand, a missing or bad value
    exitNoSuchFile = 2,       // no archive (or profile folder, or --contacts file) there
    exitNotADatabase = 3,     // not an SQLite database, damaged, or unreadable
    exitNoTable = 4,          // no table wtw_desc
    exitOtherColumns = 5,     // wtw_desc without the plug-in's six columns
    exitLocked = 6,           // locked by a writer past the busy time-out
    exitUnknownContact = 7,   // no changes of that contact (or a name of several contacts)
    exitMalformedDate = 8,    // a --since or --until that is no date
    exitBadContactsFile = 9,  // the contacts file cannot be read or has a malformed line
    exitCannotWrite = 10,     // the -o file cannot be made or written
    exitUnexpected = 11,      // anything else (out of memory, ...)
};

// Every exit code with its name in the help's footer (command_line.cpp
// builds the footer from it; a test holds the README's and the user
// guides' lists to it).
struct ExitCodeName {
    ExitCode code;
    Text name;
};
inline constexpr ExitCodeName exitCodeNames[] = {
    {exitDone, Text::exitCodeDoneName},
    {exitBadCommandLine, Text::exitCodeBadCommandLineName},
    {exitNoSuchFile, Text::exitCodeNoSuchFileName},
    {exitNotADatabase, Text::exitCodeNotADatabaseName},
    {exitNoTable, Text::exitCodeNoTableName},
    {exitOtherColumns, Text::exitCodeOtherColumnsName},
    {exitLocked, Text::exitCodeLockedName},
    {exitUnknownContact, Text::exitCodeUnknownContactName},
    {exitMalformedDate, Text::exitCodeMalformedDateName},
    {exitBadContactsFile, Text::exitCodeBadContactsFileName},
    {exitCannotWrite, Text::exitCodeCannotWriteName},
    {exitUnexpected, Text::exitCodeUnexpectedName},
};

// A failure that ends the run: its exit code and its line, in the user's
// language, without "trail: " before it.
struct Failure {
    int code;
    std::string message;
};

// The exit code of what is wrong with an archive.
inline int exitCodeOf(ArchiveProblem problem)
{
    switch (problem) {
    case ArchiveProblem::noTable:
        return exitNoTable;
    case ArchiveProblem::otherColumns:
        return exitOtherColumns;
    case ArchiveProblem::locked:
        return exitLocked;
    case ArchiveProblem::cannotOpen:
    case ArchiveProblem::notADatabase:
        break;
    }
    return exitNotADatabase;
}

}  // namespace trail
