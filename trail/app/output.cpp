#include "trail/app/output.h"

#include "host/support/text.h"

#include <windows.h>

#include <algorithm>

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
            const size_t length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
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

OutputFile::OutputFile(const std::wstring& path)
    : path_(path),
      handle_(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr)),
      buffer_(writeTo, this), stream_(&buffer_)
{
}

OutputFile::~OutputFile() { close(); }

bool OutputFile::isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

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

bool OutputFile::close()
{
    if (!isOpen())
        return false;
    stream_.flush();
    buffer_.flushAll();
    if (!CloseHandle(handle_))
        failed_ = true;
    handle_ = INVALID_HANDLE_VALUE;
    return !failed_;
}

void OutputFile::discard()
{
    if (isOpen()) {
        CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    DeleteFileW(path_.c_str());
}

void ProgressBar::show(double share)
{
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
