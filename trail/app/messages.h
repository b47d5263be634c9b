// The messages of trail's command line, each one plain string whose places
// %1, %2, ... take what the user typed (and what trail offers), so that a
// catalogue of other languages can hold each as it stands.
#pragma once

#include <initializer_list>
#include <string>

namespace trail::messages {

// Subcommands: what was typed, the nearest subcommand, all of them.
inline constexpr char noSubcommand[] =
    "a subcommand is needed: %1 (trail --help says what each does)";
inline constexpr char unknownSubcommand[] = "\"%1\" is no subcommand; the subcommands are %2";
inline constexpr char unknownSubcommandNear[] =
    "\"%1\" is no subcommand; did you mean \"%2\"? The subcommands are %3";
inline constexpr char unknownOption[] = "\"%1\" is no option of trail's (trail --help lists them)";

// Numbers: the option, what was typed, the least and the most it takes.
inline constexpr char notHours[] = "%1: \"%2\" is not a number of hours (%3 to %4)";
inline constexpr char notContacts[] = "%1: \"%2\" is not a whole number of contacts (%3 to %4)";
inline constexpr char notSeconds[] = "%1: \"%2\" is not a number of seconds (%3 to %4)";

// Options that do not go together, and texts that find everything.
inline constexpr char excelWithoutCsv[] =
    "--excel writes CSV for Excel and does not go with --format %1";
inline constexpr char emptyText[] = "%1: the text to find is empty (it would find every change)";
inline constexpr char foldsToNothing[] =
    "%1: \"%2\" is nothing to find once case and diacritics are set aside";

// An archive in WAL mode read without its -wal: the archive's file.
inline constexpr char logWithoutSharedMemory[] =
    "note: %1-wal may hold changes that are not shown: reading them would need %1-shm beside "
    "it, and trail makes no file; they are shown once the messenger has opened the archive";
inline constexpr char logSharedMemoryUnusable[] =
    "note: %1-wal may hold changes that are not shown: %1-shm beside it cannot be used; they "
    "are shown once the messenger has opened the archive";

// The -o file.
inline constexpr char outputIsArchive[] =
    "%1: is the archive itself (or its journal); write the output elsewhere";
inline constexpr char outputIsFolder[] = "%1: is a folder; give a file name";
inline constexpr char outputReadOnly[] = "%1: is read-only; trail does not replace it";
inline constexpr char outputInUse[] =
    "%1: is open in another program; close it there and run trail again";
inline constexpr char outputCannotBeMade[] = "%1: cannot be written";
inline constexpr char outputNotWritten[] =
    "%1: could not be written to the end; the file is as it was";
inline constexpr char outputNotReplaced[] =
    "%1: could not be replaced (is it open in another program?); the file is as it was";

// The text with each %N replaced by the Nth value.
std::string fill(const char* text, std::initializer_list<std::string> values);

}  // namespace trail::messages
