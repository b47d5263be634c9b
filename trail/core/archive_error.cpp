/*
 * Builds the message for an archive error from its fault and details, in whichever language the
 * words are given. The constructor and archiveErrorText both go through textOf, so what() in
 * English and the translated text cannot drift apart in content. The error keeps its details as
 * fields, which lets the message be made again in another language after it is caught.
 */
#include "trail/core/archive_error.h"

#include "trail/core/archive_reader.h"
#include "trail/core/database.h"

#include <iterator>

namespace trail {

namespace {

// Two names "a" and "b" give "a, b"; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

// A view of the details for one textOf call. It holds references, so it must not outlive the
// strings and lists it is made from; this lets the constructor use it before its own members
// exist.
struct Fields {
    ArchiveFault fault;
    const std::string& file;
    const std::string& sqliteMessage;
    const std::vector<std::string>& missingColumns;
    const std::vector<std::string>& columns;
};

std::string textOf(const Fields& error, const Words& words)
{
    switch (error.fault) {
    case ArchiveFault::cannotOpen:
        return words(Text::archiveCannotOpen, {error.file, error.sqliteMessage});
    case ArchiveFault::notADatabase:
        return words(Text::archiveNotADatabase, {error.file});
    case ArchiveFault::readFailed:
        return words(Text::archiveReadFailed, {error.file, error.sqliteMessage});
    case ArchiveFault::locked:
        return words(Text::archiveLocked, {error.file, busyTimeoutMs});
    case ArchiveFault::noTable:
        return words(Text::archiveNoTable, {error.file});
    case ArchiveFault::view:
        return words(Text::archiveView, {error.file});
    case ArchiveFault::withoutRowid:
        return words(Text::archiveWithoutRowid, {error.file});
    case ArchiveFault::missingColumns:
        // The three lists are the columns missing, the columns required and the columns the table
        // has, after the count of the missing ones.
        return words(Text::archiveMissingColumns,
                     {error.file, error.missingColumns.size(), joined(error.missingColumns),
                      joined(std::vector<std::string>(std::begin(archiveColumns),
                                                      std::end(archiveColumns))),
                      joined(error.columns)});
    case ArchiveFault::rowidColumn:
        return words(Text::archiveRowidColumn, {error.file});
    }
    // Reached only by a value outside the enumeration; the switch has no default, and the file's
    // name still says which archive is meant.
    return error.file;
}

}  // namespace

// The base class is initialised before the members, so textOf reads the parameters while they are
// still whole; the moves into the members come afterwards. Within the initialisers the names mean
// the parameters, not the members.
ArchiveError::ArchiveError(ArchiveProblem problem, ArchiveFault fault, std::string file,
                           std::string sqliteMessage, std::vector<std::string> missingColumns,
                           std::vector<std::string> columns)
    : std::runtime_error(textOf({fault, file, sqliteMessage, missingColumns, columns},
                                Words(Language::english))),
      problem(problem), fault(fault), file(std::move(file)), sqliteMessage(std::move(sqliteMessage)),
      missingColumns(std::move(missingColumns)), columns(std::move(columns))
{
}

std::string archiveErrorText(const ArchiveError& error, const Words& words)
{
    return textOf({error.fault, error.file, error.sqliteMessage, error.missingColumns, error.columns},
                  words);
}

}  // namespace trail
