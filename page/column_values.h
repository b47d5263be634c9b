// How the page reads the values of wtw_desc, which SQLite hands over as
// UTF-8 texts (integers as decimal text, null for NULL): the status code,
// the sid and the change date, and the texts made of them. Neither a window
// nor a database is needed, so anything that shows the archive as the page
// does can use the same readers.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t dateTextLength = 19;   // "hh:mm:ss dd.mm.yyyy"

// The name of a status: by the code's low four bits.
const wchar_t* statusName(int32_t statusCode);

// The status_code column: a decimal integer (white space, an optional
// sign, the leading digits; 0 without digits). Only its low four bits
// count, and those are kept however long the number is. Null reads as 0.
int32_t readStatusCode(const char* value);

// The contact_net_sid column: a decimal integer like the status code,
// clamped to 32 bits. Null reads as 0.
int32_t readSid(const char* value);

// The change_date column: seconds since 1970-01-01 00:00 UTC as a decimal
// number (white space, then the longest prefix that forms one, a fraction
// allowed; 0 where the text holds none, and no "inf", "nan" or
// hexadecimal). Null reads as 0.
double readSeconds(const char* value);

// The change_date column as local time "hh:mm:ss dd.mm.yyyy", the seconds
// truncated toward zero. A time the local-time conversion cannot represent
// (negative, beyond its range, not a number) gives the empty text.
void formatChangeDate(const char* value, wchar_t (&text)[dateTextLength + 1]);
