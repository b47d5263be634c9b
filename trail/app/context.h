// What every subcommand of trail runs over: the streams, the archive and
// contacts the command line names, the output (standard output or a file
// of the user's) and the progress bar.
#pragma once

#include "trail/app/desktop.h"
#include "trail/app/failure.h"
#include "trail/app/output.h"
#include "trail/core/archive_reader.h"
#include "trail/core/database.h"
#include "trail/words/words.h"

#include "common/contacts_file.h"

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace trail {

struct Streams {
    std::ostream& out;   // what a command shows or exports (UTF-8)
    std::ostream& err;   // messages, and the progress bar
    bool progress;       // err is a console: a progress bar for long reads
};

// --profile, --archive and --contacts: trail's own options, which go before
// or after the subcommand.
struct SourceOptions {
    std::string profile;
    std::string archive;
    std::string contacts;
};
void addSourceOptions(CLI::App& app, SourceOptions& options, const Words& words);

// The archive to read and the contacts known by name.
struct Sources {
    std::wstring database;
    std::vector<host_support::Contact> contacts;
};

// Standard output, or a file of the user's written beside it and put in its
// place only when the command succeeds (output.h).
struct Output {
    std::string name;                    // as the user gave it; empty for standard output
    std::unique_ptr<OutputFile> file;    // null for standard output
    std::ostream* stream = nullptr;
};

class Context {
public:
    Context(const Streams& streams, const Words& words, const Desktop& desktop)
        : streams(streams), words(words), desktop(desktop)
    {
    }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    const Streams& streams;
    const Words& words;
    const Desktop& desktop;
    SourceOptions sourceOptions;   // bound to the command line

    // The archive and contacts the options name, found on first use;
    // Failure when they are not there.
    const Sources& sources();
    // The archive opened and checked, with a note on the error stream when
    // changes of its -wal could not be read. Throws ArchiveError.
    std::unique_ptr<Database> openArchive();
    // The contact id an argument names (a display name or an id); Failure
    // when a name is that of several contacts.
    std::string contactId(const std::string& argument);
    // A Failure for a contact without a change in the archive.
    Failure unknownContact(const std::string& argument, const Database& database) const;

    // Whether a read of this snapshot draws a progress bar: a console, and
    // an archive of 100,000 rows or more (settling the snapshot to know).
    bool wantsProgress(const Database& database, const Snapshot& snapshot) const;

    // The output named (standard output when name is empty); what can be
    // told of the file before the work is a Failure here.
    Output openOutput(const std::string& name);
    // Runs write into the output, then puts the file in its place; a
    // failure on the way (write's own too) leaves the user's file as it was.
    void writeOutput(Output& output, ProgressBar& progress, const std::function<void()>& write);

private:
    std::optional<Sources> sources_;
};

}  // namespace trail
