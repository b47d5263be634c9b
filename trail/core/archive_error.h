// What can be wrong with an archive that trail reads. The program turns
// each kind into an exit code of its own; the core only reports it.
#pragma once

#include <stdexcept>
#include <string>

namespace trail {

enum class ArchiveProblem {
    cannotOpen,      // SQLite cannot open the file at all
    notADatabase,    // the file is no SQLite database, or a damaged one
    noTable,         // no table wtw_desc
    otherColumns,    // wtw_desc, but not with the plug-in's six columns
    locked,          // still locked by a writer when the busy time-out ended
};

struct ArchiveError : std::runtime_error {
    ArchiveError(ArchiveProblem problem, const std::string& message)
        : std::runtime_error(message), problem(problem)
    {
    }
    ArchiveProblem problem;
};

}  // namespace trail
