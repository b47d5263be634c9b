// Where trail writes: standard output (UTF-16 to a console, the UTF-8 bytes
// to a pipe or file), a file of the user's, and a progress bar on standard
// error when that is a console.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>

namespace trail {

// A std::streambuf over a function that takes UTF-8 text; it hands on whole
// UTF-8 sequences only, so that a console's conversion never sees half of
// a character.
class TextSinkBuffer : public std::streambuf {
public:
    // write returns false when the text could not be written.
    using Writer = bool (*)(void* context, const char* data, size_t size);
    TextSinkBuffer(Writer write, void* context);
    ~TextSinkBuffer() override;
    TextSinkBuffer(const TextSinkBuffer&) = delete;
    TextSinkBuffer& operator=(const TextSinkBuffer&) = delete;

    // Hands on everything held, a cut sequence at the end too (the text is
    // over); false when it could not be written.
    bool flushAll() { return flushWhole(true); }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool flushWhole(bool all);
    Writer write_;
    void* context_;
    char buffer_[1 << 16];
};

// Standard output or standard error as a stream.
std::ostream& standardOutput();
std::ostream& standardError();
// Whether standard error is a console (GetConsoleMode succeeds on it).
bool standardErrorIsConsole();

// Whether path names the archive database file or one of SQLite's files
// beside it (-journal, -wal, -shm): the same file however it is spelt
// (case, short names, links), or the same full path.
bool isArchiveFile(const std::wstring& path, const std::wstring& archive);

// What stands in the way of an output file at path, found before any work
// is done: nothing (also when there is no file yet), a folder of that
// name, a read-only file, a file another program holds open so that it
// cannot be replaced (as a spreadsheet holds the CSV it shows), or a file
// Windows does not let trail replace.
enum class OutputTarget { free, folder, readOnly, inUse, denied };
OutputTarget checkOutputTarget(const std::wstring& path);

// A file of the user's, written in a temporary file beside it and put in
// its place only when all is written: a command that fails leaves the
// file that was there (or none) as it was. The temporary file is in the
// same folder, so that the replace is one rename on one volume, named
// after the file and this process ("eksport.csv.trail-1234-0.tmp"), and
// marked for deletion while it is written, so that it goes however trail
// ends on the way (a failure, Ctrl+C, a closed console).
class OutputFile {
public:
    explicit OutputFile(const std::wstring& path);
    ~OutputFile();   // discards what was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool isOpen() const;
    std::ostream& stream() { return stream_; }
    const std::wstring& temporaryPath() const { return temporary_; }

    enum class Commit { done, notWritten, notReplaced };
    // Writes out everything, flushes it to the disk and renames the
    // temporary file over path. Unless done, the temporary file is removed
    // and path is as it was.
    Commit commit();
    // Closes and removes the temporary file; path is as it was.
    void discard();

private:
    static bool writeTo(void* context, const char* data, size_t size);
    bool markForDeletion(bool deletion);
    std::wstring path_;
    std::wstring temporary_;
    void* handle_;
    bool failed_ = false;
    bool marked_ = false;
    TextSinkBuffer buffer_;
    std::ostream stream_;
};

// "[#####.....]  42 %" on standard error, redrawn in place when the share
// grows by a percent; cleared at the end. Draws nothing unless enabled,
// which `enabled` says when there is first a share to show (what decides
// it may be known only once a read has begun).
class ProgressBar {
public:
    ProgressBar(std::ostream& err, std::function<bool()> enabled)
        : err_(err), decide_(std::move(enabled))
    {
    }
    ~ProgressBar() { finish(); }
    void show(double share);
    void finish();

private:
    std::ostream& err_;
    std::function<bool()> decide_;   // until asked
    bool enabled_ = false;
    int shown_ = -1;
};

}  // namespace trail
