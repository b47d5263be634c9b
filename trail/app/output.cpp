#include "trail/app/output.h"

#include "common/text.h"

#include <windows.h>

#include <algorithm>
#include <atomic>

namespace trail {

namespace {

// The length of the longest prefix of data[0, size) that ends at a UTF-8
// sequence boundary (a lead byte whose sequence is cut is left over).
size_t wholeSequences(const char* data, size_t size)
{
    size_t start = size;
    for (size_t back = 0; back < 4 && start > 0; ++back) {
        const auto byte = static_cast<unsigned char>(data[start - 1]);
        if ((byte & 0xC0) != 0x80) {
            // A lead byte (or ASCII) at start - 1: is its sequence whole?
            // A byte that starts no sequence goes out alone.
            const size_t length = static_cast<size_t>(std::max(1, host_support::utf8LeadLength(byte)));
            return size - (start - 1) >= length ? size : start - 1;
        }
        --start;
    }
    return size;   // no lead byte near the end: not UTF-8 to keep together
}

bool writeStandard(void* context, const char* data, size_t size)
{
    const std::string_view text(data, size);
    if (context == reinterpret_cast<void*>(STD_OUTPUT_HANDLE))
        host_support::writeOut(text);
    else
        host_support::writeError(text);
    return true;
}

}  // namespace

TextSinkBuffer::TextSinkBuffer(Writer write, void* context) : write_(write), context_(context)
{
    setp(buffer_, buffer_ + sizeof buffer_);
}

TextSinkBuffer::~TextSinkBuffer() { flushWhole(true); }

bool TextSinkBuffer::flushWhole(bool all)
{
    const size_t used = static_cast<size_t>(pptr() - pbase());
    if (used == 0)
        return true;
    const size_t whole = all ? used : wholeSequences(pbase(), used);
    const bool written = write_(context_, pbase(), whole);
    // The cut sequence's first bytes move to the front.
    std::copy(pbase() + whole, pptr(), buffer_);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(used - whole));
    return written;
}

TextSinkBuffer::int_type TextSinkBuffer::overflow(int_type c)
{
    if (!flushWhole(false))
        return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    if (pptr() == epptr())   // a buffer of one cut sequence cannot happen; be safe
        flushWhole(true);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int TextSinkBuffer::sync() { return flushWhole(false) ? 0 : -1; }

std::ostream& standardOutput()
{
    static TextSinkBuffer buffer(writeStandard, reinterpret_cast<void*>(STD_OUTPUT_HANDLE));
    static std::ostream stream(&buffer);
    return stream;
}

std::ostream& standardError()
{
    static TextSinkBuffer buffer(writeStandard, reinterpret_cast<void*>(STD_ERROR_HANDLE));
    static std::ostream stream(&buffer);
    return stream;
}

bool standardErrorIsConsole()
{
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

namespace {

// The volume and file index of an existing file; false when it cannot be
// opened to ask.
bool fileIdentity(const std::wstring& path, BY_HANDLE_FILE_INFORMATION& info)
{
    HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return known;
}

bool samePath(const std::wstring& a, const std::wstring& b)
{
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

bool isArchiveFile(const std::wstring& path, const std::wstring& archive)
{
    for (const wchar_t* suffix : {L"", L"-journal", L"-wal", L"-shm"}) {
        const std::wstring name = archive + suffix;
        if (samePath(path, name))
            return true;
        BY_HANDLE_FILE_INFORMATION mine = {};
        BY_HANDLE_FILE_INFORMATION theirs = {};
        if (fileIdentity(path, mine) && fileIdentity(name, theirs) &&
            mine.dwVolumeSerialNumber == theirs.dwVolumeSerialNumber &&
            mine.nFileIndexHigh == theirs.nFileIndexHigh && mine.nFileIndexLow == theirs.nFileIndexLow)
            return true;
    }
    return false;
}

OutputTarget checkOutputTarget(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return OutputTarget::free;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return OutputTarget::folder;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        return OutputTarget::readOnly;
    // The rename over the file needs it opened for deletion, which a
    // program that holds it without sharing that refuses.
    HANDLE probe = CreateFileW(path.c_str(), DELETE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_SHARING_VIOLATION ? OutputTarget::inUse : OutputTarget::denied;
    CloseHandle(probe);
    return OutputTarget::free;
}

namespace {

// A new file beside path that no other program or run uses: CREATE_NEW
// refuses a name that is taken, and the next number is tried.
HANDLE makeTemporaryFile(const std::wstring& path, std::wstring& temporary)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = path + L".trail-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(counter++) + L".tmp";
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

OutputFile::OutputFile(const std::wstring& path)
    : path_(path), handle_(makeTemporaryFile(path, temporary_)), buffer_(writeTo, this),
      stream_(&buffer_)
{
    // Where the file system cannot mark it, the failure paths below still
    // remove it; only a run that is ended on the way leaves it then.
    if (isOpen())
        marked_ = markForDeletion(true);
}

OutputFile::~OutputFile() { discard(); }

bool OutputFile::isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

bool OutputFile::markForDeletion(bool deletion)
{
    FILE_DISPOSITION_INFO disposition = {};
    disposition.DeleteFile = deletion ? TRUE : FALSE;
    return SetFileInformationByHandle(handle_, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

bool OutputFile::writeTo(void* context, const char* data, size_t size)
{
    auto* file = static_cast<OutputFile*>(context);
    while (size > 0 && !file->failed_ && file->isOpen()) {
        const DWORD piece = static_cast<DWORD>(std::min<size_t>(size, 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file->handle_, data, piece, &written, nullptr) || written == 0)
            file->failed_ = true;
        data += written;
        size -= written;
    }
    return !file->failed_;
}

OutputFile::Commit OutputFile::commit()
{
    if (!isOpen())
        return Commit::notWritten;
    stream_.flush();
    if (!buffer_.flushAll() || !FlushFileBuffers(handle_))
        failed_ = true;
    // The rename keeps the file only when it is no longer marked.
    if (failed_ || (marked_ && !markForDeletion(false))) {
        discard();
        return Commit::notWritten;
    }
    marked_ = false;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    if (!closed) {
        discard();
        return Commit::notWritten;
    }
    // One rename, which replaces a file that is there: the target is the
    // old file or the new one, never a part of either.
    if (!MoveFileExW(temporary_.c_str(), path_.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        discard();
        return Commit::notReplaced;
    }
    temporary_.clear();
    return Commit::done;
}

void OutputFile::discard()
{
    if (isOpen()) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    if (!temporary_.empty()) {
        DeleteFileW(temporary_.c_str());   // already gone when it was marked
        temporary_.clear();
    }
}

void ProgressBar::show(double share)
{
    if (decide_) {
        enabled_ = decide_();
        decide_ = nullptr;
    }
    if (!enabled_)
        return;
    const int percent = static_cast<int>(std::clamp(share, 0.0, 1.0) * 100);
    if (percent == shown_)
        return;
    shown_ = percent;
    constexpr int width = 40;
    const int filled = percent * width / 100;
    err_ << '\r' << '[' << std::string(static_cast<size_t>(filled), '#')
         << std::string(static_cast<size_t>(width - filled), '.') << "] " << percent << " %"
         << std::flush;
}

void ProgressBar::finish()
{
    if (!enabled_ || shown_ < 0)
        return;
    err_ << '\r' << std::string(60, ' ') << '\r' << std::flush;
    shown_ = -1;
}

}  // namespace trail
