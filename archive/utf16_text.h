// The texts of a UTF-16 archive (the messenger makes its archive through
// SQLite's UTF-16 interface) as UTF-8. SQLite's own conversion takes a
// surrogate for the first half of a pair whatever unit follows it, so a
// lone one swallows the next character; here a lone surrogate becomes
// U+FFFD and the unit after it is read for itself, as Windows converts
// invalid UTF-8. The page and trail read UTF-16 archives through this.
#pragma once

#include <string>

// Converts text, zero-terminated UTF-16 (null: the empty text), into out.
// Throws std::bad_alloc when out cannot grow.
void utf8FromUtf16(const wchar_t* text, std::string& out);
