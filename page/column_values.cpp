#include "page/column_values.h"

#include "plugin/texts.h"

#include <cstdlib>
#include <ctime>
#include <cwchar>

namespace {

const char* valueText(const char* value) { return value ? value : ""; }

bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

const wchar_t* statusName(int32_t statusCode)
{
    return texts::statusNames[static_cast<uint32_t>(statusCode) & 15u];
}

// The low four bits depend on the last four digits alone (10^4 is a
// multiple of 16), so a number of any length gives its own bits instead of
// a clamped value's.
int32_t readStatusCode(const char* value)
{
    const char* text = valueText(value);
    while (isSpace(*text))
        ++text;
    const bool negative = *text == '-';
    if (*text == '+' || *text == '-')
        ++text;
    int32_t lowDigits = 0;
    for (; isDigit(*text); ++text)
        lowDigits = (lowDigits * 10 + (*text - '0')) % 10000;
    return negative ? -lowDigits : lowDigits;
}

int32_t readSid(const char* value)
{
    const long long number = value ? std::strtoll(value, nullptr, 10) : 0;
    if (number < INT32_MIN)
        return INT32_MIN;
    if (number > INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(number);
}

// strtod alone would also read "inf", "nan" and hexadecimal numbers.
double readSeconds(const char* value)
{
    const char* text = valueText(value);
    const char* number = text;
    while (isSpace(*number))
        ++number;
    if (*number == '+' || *number == '-')
        ++number;
    if (!isDigit(*number) && *number != '.')
        return 0;
    if (number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
        return 0;   // the decimal number is the "0" before the x
    return std::strtod(text, nullptr);
}

void formatChangeDate(const char* value, wchar_t (&text)[dateTextLength + 1])
{
    wmemset(text, L'\0', dateTextLength + 1);
    const double seconds = readSeconds(value);
    // Also refuses NaN; beyond these bounds the conversion to 64 bits fails.
    if (!(seconds > -9.2e18 && seconds < 9.2e18))
        return;
    const __time64_t time = static_cast<__time64_t>(seconds);   // toward zero
    tm local = {};
    if (_localtime64_s(&local, &time) != 0)
        return;
    _snwprintf(text, dateTextLength, texts::datePattern, local.tm_hour, local.tm_min,
               local.tm_sec, local.tm_mday, local.tm_mon + 1, local.tm_year + 1900);
}
