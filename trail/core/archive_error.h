// What can be wrong with an archive that trail reads. The program turns
// each kind into an exit code of its own and says it in the user's
// language; the core only reports it.
#pragma once

#include "trail/words/words.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace trail {

enum class ArchiveProblem {
    cannotOpen,      // SQLite cannot open the file at all
    notADatabase,    // the file is no SQLite database, or a damaged one
    noTable,         // no table wtw_desc
    otherColumns,    // wtw_desc, but not with the plug-in's six columns
    locked,          // still locked by a writer when the busy time-out ended
};

// What exactly is wrong, for the message.
enum class ArchiveFault {
    cannotOpen,       // SQLite's message says why
    notADatabase,
    readFailed,       // SQLite's message says why
    locked,
    noTable,
    view,             // wtw_desc is a view
    withoutRowid,     // wtw_desc is a table WITHOUT ROWID
    missingColumns,   // missingColumns of the six, columns those it has
    rowidColumn,      // a column of its own named rowid
};

struct ArchiveError : std::runtime_error {
    // what() is the message in English.
    ArchiveError(ArchiveProblem problem, ArchiveFault fault, std::string file,
                 std::string sqliteMessage = {}, std::vector<std::string> missingColumns = {},
                 std::vector<std::string> columns = {});
    ArchiveProblem problem;
    ArchiveFault fault;
    std::string file;            // as messages name it
    std::string sqliteMessage;
    std::vector<std::string> missingColumns;
    std::vector<std::string> columns;
};

// "file: what is wrong", in the words' language.
std::string archiveErrorText(const ArchiveError& error, const Words& words);

}  // namespace trail
