#include "trail/app/context.h"

#include "trail/app/messages.h"
#include "trail/core/contacts.h"

#include "host/support/archive_file.h"
#include "host/support/file_system.h"
#include "host/support/text.h"

#include <CLI/CLI.hpp>

namespace trail {

namespace {

// An archive of this many rows or more gets a progress bar on a console.
constexpr int64_t progressRows = 100000;

std::vector<host_support::Contact> readContacts(const std::wstring& path, bool required)
{
    const std::string shown = host_support::utf8(path);
    const host_support::ContactsFile file = host_support::readContactsFile(path, shown);
    if (!file.found) {
        if (required)
            throw Failure{exitNoSuchFile, "no contacts file " + shown};
        return {};
    }
    if (file.problem)
        throw Failure{exitBadContactsFile, file.problem->message()};
    return file.contacts;
}

Sources locateSources(const SourceOptions& options)
{
    Sources sources;
    std::optional<std::wstring> profile;
    if (!options.archive.empty()) {
        sources.database = host_support::fullPath(host_support::wide(options.archive));
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile, "no archive " + host_support::utf8(sources.database)};
    } else if (!options.profile.empty()) {
        profile = host_support::withTrailingBackslash(
            host_support::fullPath(host_support::wide(options.profile)));
        if (!host_support::isFolder(*profile))
            throw Failure{exitNoSuchFile, "no profile folder " + host_support::utf8(*profile)};
        sources.database = host_support::archivePath(*profile);
        if (!host_support::isFile(sources.database))
            throw Failure{exitNoSuchFile, "no archive in the profile: " +
                                              host_support::utf8(sources.database)};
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
            throw Failure{exitNoSuchFile, "no archive here: tried " + host_support::utf8(asProfile) +
                                              " and " + host_support::utf8(inFolder) +
                                              "; give --profile FOLDER or --archive FILE"};
        }
    }
    if (!options.contacts.empty())
        sources.contacts =
            readContacts(host_support::fullPath(host_support::wide(options.contacts)), true);
    else if (profile)
        sources.contacts = readContacts(host_support::contactsPath(*profile), false);
    return sources;
}

}  // namespace

void addSourceOptions(CLI::App& app, SourceOptions& options)
{
    auto* profile = app.add_option("--profile", options.profile,
                                   "the messenger's profile folder (the archive is "
                                   "FOLDER\\.archive\\database.sq3, the names in FOLDER\\contacts.txt)")
                        ->type_name("FOLDER");
    app.add_option("--archive", options.archive, "the archive database file itself")
        ->type_name("FILE")
        ->excludes(profile);
    app.add_option("--contacts", options.contacts,
                   "display names: lines of contact id, network, sid and name "
                   "(default: the profile's contacts.txt)")
        ->type_name("FILE");
}

const Sources& Context::sources()
{
    if (!sources_)
        sources_ = locateSources(sourceOptions);
    return *sources_;
}

std::unique_ptr<Database> Context::openArchive()
{
    auto database = std::make_unique<Database>(sources().database);
    checkArchiveTable(*database);
    const char* note = database->unreadLog() == UnreadLog::noSharedMemory ? messages::logWithoutSharedMemory
                       : database->unreadLog() == UnreadLog::sharedMemoryUnusable
                           ? messages::logSharedMemoryUnusable
                           : nullptr;
    if (note)
        streams.err << "trail: " << messages::fill(note, {database->name()}) << '\n' << std::flush;
    return database;
}

std::string Context::contactId(const std::string& argument)
{
    std::vector<std::string> ambiguous;
    const std::optional<std::string> id = contactIdNamed(argument, sources().contacts, ambiguous);
    if (!id) {
        std::string ids;
        for (const std::string& each : ambiguous)
            ids += (ids.empty() ? "" : ", ") + each;
        throw Failure{exitUnknownContact,
                      "\"" + argument + "\" is the name of several contacts (" + ids +
                          "): give the id"};
    }
    return *id;
}

Failure Context::unknownContact(const std::string& argument, const Database& database) const
{
    return Failure{exitUnknownContact,
                   "no changes of the contact \"" + argument + "\" in " + database.name()};
}

bool Context::wantsProgress(const Snapshot& snapshot) const
{
    return streams.progress && snapshot.rows >= progressRows;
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
    const auto refuse = [&](const char* message) {
        throw Failure{exitCannotWrite, messages::fill(message, {shown})};
    };
    if (isArchiveFile(path, sources().database))
        refuse(messages::outputIsArchive);
    switch (checkOutputTarget(path)) {
    case OutputTarget::free:
        break;
    case OutputTarget::folder:
        refuse(messages::outputIsFolder);
        break;
    case OutputTarget::readOnly:
        refuse(messages::outputReadOnly);
        break;
    case OutputTarget::inUse:
        refuse(messages::outputInUse);
        break;
    case OutputTarget::denied:
        refuse(messages::outputCannotBeMade);
        break;
    }
    output.file = std::make_unique<OutputFile>(path);
    if (!output.file->isOpen())
        refuse(messages::outputCannotBeMade);
    output.stream = &output.file->stream();
    return output;
}

void Context::writeOutput(Output& output, ProgressBar& progress, const std::function<void()>& write)
{
    try {
        write();
    } catch (...) {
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
        throw Failure{exitCannotWrite, messages::fill(messages::outputNotWritten, {output.name})};
    case OutputFile::Commit::notReplaced:
        throw Failure{exitCannotWrite, messages::fill(messages::outputNotReplaced, {output.name})};
    }
}

}  // namespace trail
