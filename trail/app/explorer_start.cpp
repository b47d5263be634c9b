/*
 * Turns a start with no arguments, or with a single path, into a report in the Documents folder.
 * startFromExplorer looks for an archive in the current folder or at that path and describes it as
 * an ArchiveSource; writeToDocuments builds a report command line from it and runs that through
 * runTrail. A result of nullopt hands the arguments back to the ordinary command line, while a
 * number is the exit code of a start dealt with here. When the console is trail's own, a finished
 * report is opened, and a failure waits for Enter so that its message can be read.
 */
#include "trail/app/explorer_start.h"

#include "trail/app/failure.h"

#include "common/archive_file.h"
#include "common/file_system.h"
#include "common/text.h"

#include <windows.h>

namespace trail {

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

std::wstring withoutSeparators(std::wstring path)
{
    while (!path.empty() && isSeparator(path.back()))
        path.pop_back();
    return path;
}

// The folder that holds a file or folder (the path without its last name).
std::wstring parentOf(const std::wstring& path)
{
    const std::wstring trimmed = withoutSeparators(path);
    const size_t separator = trimmed.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : trimmed.substr(0, separator + 1);
}

// The archive a report is made of: a profile (whose contacts.txt names the
// contacts) or an archive file on its own.
struct ArchiveSource {
    std::wstring profile;  // with a trailing backslash; empty for a file on its own
    std::wstring database;
    std::wstring name;  // for the report's file name
};

// An archive file: the profile's own when it is the profile's
// .archive\database.sq3.
ArchiveSource sourceOfFile(const std::wstring& file)
{
    ArchiveSource source;
    source.database = file;
    const std::wstring folder = parentOf(file);
    const std::wstring profile = parentOf(folder);
    const std::wstring profilesArchive =
        profile.empty() ? std::wstring() : host_support::archivePath(profile);
    // The comparison ignores case, since Windows paths that differ just in case normally name the
    // same file.
    if (!profile.empty() &&
        CompareStringOrdinal(profilesArchive.c_str(), static_cast<int>(profilesArchive.size()),
                             file.c_str(), static_cast<int>(file.size()), TRUE) == CSTR_EQUAL) {
        source.profile = profile;
        source.name = archiveName(profile);
    } else {
        source.name = archiveName(folder);
    }
    return source;
}

// The archive in a folder: the folder as a profile, or its database.sq3.
std::optional<ArchiveSource> sourceInFolder(const std::wstring& folder)
{
    const std::wstring profile = host_support::withTrailingBackslash(folder);
    if (host_support::isFile(host_support::archivePath(profile))) {
        ArchiveSource source;
        source.profile = profile;
        source.database = host_support::archivePath(profile);
        source.name = archiveName(profile);
        return source;
    }
    const std::wstring file = profile + host_support::archiveFileName;
    // A profile can still be recognised here: when the folder given is the .archive folder itself,
    // the first test fails and sourceOfFile leads back to the profile above it.
    if (host_support::isFile(file))
        return sourceOfFile(file);
    return std::nullopt;
}

void flush(const Streams& streams)
{
    streams.out.flush();
    streams.err.flush();
}

// A message said, the window waits for Enter when it is trail's own.
int ending(int code, bool ownConsole, const Words& words, const Streams& streams,
           const Desktop& desktop)
{
    if (ownConsole) {
        streams.err << '\n' << words(Text::pressEnter) << '\n';
        // Without this flush the message and the prompt could still sit in a buffer while trail
        // waits for the key.
        flush(streams);
        desktop.waitForEnter();
    }
    flush(streams);
    return code;
}

// The report of the archive into the Documents folder, through trail's own
// report command; opened when the console is trail's own.
int writeToDocuments(const ArchiveSource& source, bool ownConsole, const Words& words,
                     const Streams& streams, const Desktop& desktop)
{
    const std::optional<std::wstring> documents = desktop.documentsFolder();
    if (!documents) {
        streams.err << "trail: " << words(Text::noDocumentsFolder) << '\n';
        return ending(exitCannotWrite, ownConsole, words, streams, desktop);
    }
    const std::wstring file = host_support::withTrailingBackslash(*documents) +
                              reportFileName(source.name, desktop.today());
    // Asked before the report runs, since after a success the file exists in either case. The name
    // holds the day, so a second report for the same archive name on one day replaces the first.
    const bool replaces = host_support::isFile(file);

    // The language already chosen is passed on, rather than left for runTrail to settle again.
    std::vector<std::string> arguments = {"--lang", languageCode(words.language())};
    if (!source.profile.empty())
        arguments.insert(arguments.end(), {"--profile", host_support::utf8(source.profile)});
    else
        arguments.insert(arguments.end(), {"--archive", host_support::utf8(source.database)});
    arguments.insert(arguments.end(), {"report", "-o", host_support::utf8(file)});
    const int code = runTrail(arguments, streams, desktop);
    if (code != exitDone)
        return ending(code, ownConsole, words, streams, desktop);

    streams.out << words(replaces ? Text::reportReplaced : Text::reportWritten,
                         {host_support::utf8(file)})
                << '\n';
    if (!ownConsole) {
        streams.out << words(Text::notOpenedFromPrompt) << '\n';
        flush(streams);
        return exitDone;
    }
    flush(streams);
    // A report that can't be opened stays in the folder, but the start ends with an error code and
    // waits for Enter. After a successful opening nothing waits, and the window may close.
    if (!openReport(file, words, streams, desktop))
        return ending(exitUnexpected, ownConsole, words, streams, desktop);
    return exitDone;
}

}  // namespace

std::wstring archiveName(const std::wstring& folder)
{
    std::wstring name = withoutSeparators(folder);
    const size_t separator = name.find_last_of(L"\\/");
    if (separator != std::wstring::npos)
        name.erase(0, separator + 1);
    if (!name.empty() && name.back() == L':')  // a drive, "E:"
        name.pop_back();
    // Control characters and those Windows forbids in file names become underscores, one for one.
    // A path of separators alone has left nothing by now and falls back to a fixed name.
    for (wchar_t& c : name)
        if (c < 0x20 || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos)
            c = L'_';
    return name.empty() ? L"archive" : name;
}

std::wstring reportFileName(const std::wstring& name, const CalendarDay& day)
{
    // Pads with zeros on the left: 7 at width 2 gives 07. A value longer than the width is kept
    // whole, and the test before the subtraction keeps the unsigned difference from wrapping
    // round.
    const auto digits = [](int value, size_t width) {
        std::wstring text = std::to_wstring(value);
        return std::wstring(text.size() < width ? width - text.size() : 0, L'0') + text;
    };
    return L"presenceTrail - " + name + L" - " + digits(day.year, 4) + L'-' + digits(day.month, 2) +
           L'-' + digits(day.day, 2) + L".html";
}

bool openReport(const std::wstring& file, const Words& words, const Streams& streams,
                const Desktop& desktop)
{
    if (desktop.open(file))
        return true;
    streams.err << "trail: " << words(Text::cannotOpen, {host_support::utf8(file)}) << '\n';
    return false;
}

std::optional<int> startFromExplorer(const std::vector<std::string>& arguments,
                                     const std::function<bool(const std::string&)>& isSubcommand,
                                     const Words& words, const Streams& streams,
                                     const Desktop& desktop)
{
    if (arguments.empty()) {
        if (!desktop.ownsConsole())
            return std::nullopt;
        const std::wstring here = host_support::fullPath(L".");
        if (const std::optional<ArchiveSource> source = sourceInFolder(here))
            return writeToDocuments(*source, true, words, streams, desktop);
        streams.out << words(Text::explorerUsage, {host_support::utf8(here)});
        return ending(exitBadCommandLine, true, words, streams, desktop);
    }

    // A subcommand's name wins over a file or folder of that name; written as .\contacts, a folder
    // called contacts is still reached as a path.
    if (arguments.size() != 1 || arguments[0].empty() || arguments[0][0] == '-' ||
        isSubcommand(arguments[0]))
        return std::nullopt;
    const std::wstring path = host_support::fullPath(host_support::wide(arguments[0]));
    const bool ownConsole = desktop.ownsConsole();
    if (host_support::isFile(path))
        return writeToDocuments(sourceOfFile(path), ownConsole, words, streams, desktop);
    if (!host_support::isFolder(path))
        return std::nullopt;  // no path: the ordinary command line says what is wrong
    if (const std::optional<ArchiveSource> source = sourceInFolder(path))
        return writeToDocuments(*source, ownConsole, words, streams, desktop);
    const std::wstring profile = host_support::withTrailingBackslash(path);
    // The folder exists but holds no archive in either place, so the message names both paths that
    // were tried.
    streams.err << "trail: "
                << words(Text::folderHoldsNoArchive,
                         {host_support::utf8(withoutSeparators(path)),
                          host_support::utf8(host_support::archivePath(profile)),
                          host_support::utf8(profile + host_support::archiveFileName)})
                << '\n';
    return ending(exitNoSuchFile, ownConsole, words, streams, desktop);
}

}  // namespace trail
