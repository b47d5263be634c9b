// Text on the host side: UTF-8 (files, pipes, SQLite's narrow texts) and
// UTF-16 (Windows, the plug-in's records), and the program's standard
// streams, which speak UTF-8 to pipes and files and UTF-16 to a console.
#pragma once

#include <string>
#include <string_view>

namespace host_support {

std::string utf8(std::wstring_view text);
// Invalid sequences become U+FFFD.
std::wstring wide(std::string_view text);
// A zero-terminated UTF-8 text, as SQLite hands it over; null gives the
// empty text.
std::wstring wide(const char* text);
// Strict: false (and out untouched) for invalid UTF-8.
bool wideFromUtf8(std::string_view text, std::wstring& out);
// Whether text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF): then Windows' conversion, as the page makes
// it, gives it back as it is. Quick over ASCII.
bool isWellFormedUtf8(std::string_view text);
// The length a UTF-8 sequence that starts with this byte has: 1 for ASCII,
// 2 to 4 for a lead byte, 0 for a continuation byte or a byte that starts
// no sequence (0xC0, 0xC1, 0xF5 and above).
int utf8LeadLength(unsigned char lead);
// The length of the well-formed UTF-8 sequence at the start of text, 0
// when there is none there (a cut sequence, an overlong form, a surrogate,
// a code point beyond U+10FFFF) or text is empty.
size_t utf8SequenceLength(std::string_view text);

// A text up to its first zero byte, as the page's texts end there: that
// length, and whether so much is well-formed UTF-8 (isWellFormedUtf8), in
// one pass over the bytes.
struct ZeroCut {
    size_t length = 0;
    bool wellFormed = true;
};
ZeroCut cutAtZero(std::string_view text);

// Standard output and standard error: UTF-16 to a real console (it shows
// Polish letters whatever its code page), the UTF-8 bytes to a pipe or a
// file, with "\n" line ends untouched. Nothing when the stream is closed.
void writeOut(std::string_view text);
void writeError(std::string_view text);

}  // namespace host_support
