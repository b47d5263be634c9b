/*
 * Finds the archive and contacts that the command line names, opens the archive and guards the
 * writing of output. sources() resolves the options once and keeps the result; openArchive,
 * contactId and a named output build on it, so whichever runs first does the search. An output
 * goes through openOutput, which refuses unusable targets before the work starts, and then through
 * writeOutput, which runs the work and commits or discards the file.
 */
#include "trail/app/context.h"

#include "trail/core/contacts.h"

#include "common/archive_file.h"
#include "common/file_system.h"
#include "common/text.h"

#include <CLI/CLI.hpp>

namespace trail {

namespace {

// An archive of this many rows or more gets a progress bar on a console.
constexpr int64_t progressRows = 100000;

// Reads the contacts file at path. A missing file is a Failure when required, as it is for
// --contacts, and otherwise gives an empty list, since a profile may have none. A file that is
// there but has a problem is a Failure in both cases.
std::vector<host_support::Contact> readContacts(const std::wstring& path, bool required,
                                                const Words& words)
{
    const std::string shown = host_support::utf8(path);
    const host_support::ContactsFile file = host_support::readContactsFile(path, shown);
    if (!file.found) {
        if (required)
            throw Failure{exitNoSuchFile, words(Text::noContactsFile, {shown})};
        return {};
    }
    if (file.problem) {
        const int line = file.problem->lineNumber;
        std::string message;
        switch (file.kind) {
        case host_support::ContactsProblem::none:
        case host_support::ContactsProblem::unreadable:
            message = words(Text::contactsFileUnreadable, {shown});
            break;
        case host_support::ContactsProblem::notFourFields:
            message = words(Text::contactsFileFields, {shown, line});
            break;
        case host_support::ContactsProblem::notUtf8:
            message = words(Text::contactsFileNotUtf8, {shown, line});
            break;
        case host_support::ContactsProblem::badSid:
            message = words(Text::contactsFileBadSid, {shown, line, file.badSid});
            break;
        }
        throw Failure{exitBadContactsFile, message};
    }
    return file.contacts;
}

Sources locateSources(const SourceOptions& options, const Words& words)
{
    Sources sources;
    std::optional<std::wstring> profile;
    // The order of choice is --archive, then --profile, then the current folder. profile is set
    // just where a folder was taken as a profile, and the contacts step at the end relies on that.
    if (!options.archive.empty()) {
        sources.database = host_support::fullPath(host_support::wide(options.archive));
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile,
                          words(Text::noArchive, {host_support::utf8(sources.database)})};
    } else if (!options.profile.empty()) {
        profile = host_support::withTrailingBackslash(
            host_support::fullPath(host_support::wide(options.profile)));
        if (!host_support::isFolder(*profile))
            throw Failure{exitNoSuchFile,
                          words(Text::noProfileFolder, {host_support::utf8(*profile)})};
        sources.database = host_support::archivePath(*profile);
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile,
                          words(Text::noArchiveInProfile, {host_support::utf8(sources.database)})};
    } else {
        const std::wstring here = host_support::withTrailingBackslash(host_support::fullPath(L"."));
        const std::wstring asProfile = host_support::archivePath(here);
        const std::wstring inFolder = here + host_support::archiveFileName;
        if (host_support::isFile(asProfile)) {
            profile = here;
            sources.database = asProfile;
        } else if (host_support::isFile(inFolder)) {
            sources.database = inFolder;
        } else {
            throw Failure{exitNoSuchFile,
                          words(Text::noArchiveHere,
                                {host_support::utf8(asProfile), host_support::utf8(inFolder)})};
        }
    }
    // --contacts replaces the profile's own file rather than adding to it. With a bare archive and
    // no --contacts, the list stays empty.
    if (!options.contacts.empty())
        sources.contacts =
            readContacts(host_support::fullPath(host_support::wide(options.contacts)), true, words);
    else if (profile)
        sources.contacts = readContacts(host_support::contactsPath(*profile), false, words);
    return sources;
}

}  // namespace

void addSourceOptions(CLI::App& app, SourceOptions& options, const Words& words)
{
    CLI::Option* profile =
        app.add_option("--profile", options.profile, words(Text::profileOptionHelp))
            ->type_name(words(Text::folderValue));
    app.add_option("--archive", options.archive, words(Text::archiveOptionHelp))
        ->type_name(words(Text::fileValue))
        ->excludes(profile);
    app.add_option("--contacts", options.contacts, words(Text::contactsOptionHelp))
        ->type_name(words(Text::fileValue));
}

const Sources& Context::sources()
{
    // A Failure thrown by locateSources leaves sources_ empty, so a later call searches again.
    // After a success, each call returns the same object.
    if (!sources_)
        sources_ = locateSources(sourceOptions, words);
    return *sources_;
}

std::unique_ptr<Database> Context::openArchive()
{
    auto database = std::make_unique<Database>(sources().database);
    checkArchiveTable(*database);
    const UnreadLog unread = database->unreadLog();
    // Unread log changes call for a note and not a failure: the database is still returned, and
    // the flush puts the note out before any long read begins.
    if (unread != UnreadLog::none)
        streams.err << "trail: "
                    << words(unread == UnreadLog::noSharedMemory ? Text::logWithoutSharedMemory
                                                                 : Text::logSharedMemoryUnusable,
                             {database->name()})
                    << '\n'
                    << std::flush;
    return database;
}

std::string Context::contactId(const std::string& argument)
{
    std::vector<std::string> ambiguous;
    const std::optional<std::string> id = contactIdNamed(argument, sources().contacts, ambiguous);
    // No id is taken to mean that several contacts share the name: one shared by the ids 12 and 34
    // is refused with the list "12, 34".
    if (!id) {
        std::string ids;
        for (const std::string& each : ambiguous)
            ids += (ids.empty() ? "" : ", ") + each;
        throw Failure{exitUnknownContact, words(Text::ambiguousName, {argument, ids})};
    }
    return *id;
}

Failure Context::unknownContact(const std::string& argument, const Database& database) const
{
    return Failure{exitUnknownContact, words(Text::unknownContact, {argument, database.name()})};
}

bool Context::wantsProgress(const Database& database, const Snapshot& snapshot) const
{
    // The order matters: the snapshot is settled here just for a console, so other runs skip that
    // step. Exactly 100,000 rows already get a bar.
    return streams.progress && settle(database, snapshot).rows >= progressRows;
}

// Whatever can be told of the file before the work is told here: that it
// is the archive or its journal (which would be read while it is
// replaced), a folder, read-only or held open by another program.
Output Context::openOutput(const std::string& name)
{
    Output output;
    output.name = name;
    output.stream = &streams.out;
    if (name.empty())
        return output;
    const std::wstring path = host_support::fullPath(host_support::wide(name));
    const std::string shown = host_support::utf8(path);
    const auto refuse = [&](Text message) {
        throw Failure{exitCannotWrite, words(message, {shown})};
    };
    // sources() can itself throw here, so a missing archive is reported before the output file is
    // touched.
    if (isArchiveFile(path, sources().database))
        refuse(Text::outputIsArchive);
    switch (checkOutputTarget(path)) {
    case OutputTarget::free:
        break;
    case OutputTarget::folder:
        refuse(Text::outputIsFolder);
        break;
    case OutputTarget::readOnly:
        refuse(Text::outputReadOnly);
        break;
    case OutputTarget::inUse:
        refuse(Text::outputInUse);
        break;
    case OutputTarget::denied:
        refuse(Text::outputCannotBeMade);
        break;
    }
    output.file = std::make_unique<OutputFile>(path);
    if (!output.file->isOpen())
        refuse(Text::outputCannotBeMade);
    // The pointer survives a move of Output, because the OutputFile it leads into keeps its place
    // on the heap.
    output.stream = &output.file->stream();
    return output;
}

void Context::writeOutput(Output& output, ProgressBar& progress, const std::function<void()>& write)
{
    try {
        write();
    } catch (...) {
        // The bar shares the error stream with messages, so it is finished before the exception
        // travels on to be reported. The catch takes every type of exception, so that a
        // half-written file is discarded whatever went wrong.
        progress.finish();
        if (output.file)
            output.file->discard();
        throw;
    }
    progress.finish();
    if (!output.file)
        return;
    switch (output.file->commit()) {
    case OutputFile::Commit::done:
        break;
    case OutputFile::Commit::notWritten:
        throw Failure{exitCannotWrite, words(Text::outputNotWritten, {output.name})};
    case OutputFile::Commit::notReplaced:
        throw Failure{exitCannotWrite, words(Text::outputNotReplaced, {output.name})};
    }
}

}  // namespace trail
