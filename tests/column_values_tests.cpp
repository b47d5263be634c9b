// The page's readers of wtw_desc's values, on their own: no window, no
// database. What SQLite hands over is a UTF-8 text or null.
#include "page/column_values.h"
#include "tests/support/page_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using page_support::ScopedTimeZone;

std::string traceOf(const char* value) { return value ? '"' + std::string(value) + '"' : "null"; }

std::wstring dateText(const char* value)
{
    wchar_t text[dateTextLength + 1];
    formatChangeDate(value, text);
    return text;
}

TEST(StatusName, NamesTheLowFourBitsOfTheCode)
{
    const struct {
        int32_t code;
        const wchar_t* name;
    } cases[] = {
        {1, L"Dostępny"},      {2, L"Porozmawiajmy"}, {3, L"Jestem zajęty"}, {4, L"Zaraz wracam"},
        {5, L"Wrócę później"}, {6, L"Niewidoczny"},   {7, L"Niedostępny"},   {17, L"Dostępny"},
        {23, L"Niedostępny"},  {0, L"Nieznany"},      {8, L"Nieznany"},      {15, L"Nieznany"},
        {-1, L"Nieznany"},     {-9, L"Niedostępny"},  {INT32_MIN, L"Nieznany"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(statusName(c.code), c.name);
    }
}

// The low four bits of the number as written, however long it is: a
// number beyond 64 bits must not read as a clamped one.
TEST(StatusCode, ReadsTheLeadingDecimalDigitsOfAnyLength)
{
    const struct {
        const char* value;
        const wchar_t* name;
    } cases[] = {
        {"3", L"Jestem zajęty"},
        {"18446744073709551617", L"Dostępny"},       // 2^64 + 1
        {"18446744073709551616", L"Nieznany"},       // 2^64
        {"9223372036854775811", L"Jestem zajęty"},   // 2^63 + 3
        {"-18446744073709551615", L"Dostępny"},      // -(2^64 - 1)
        {" \t+100000000000000000000000000000000000007", L"Niedostępny"},
        {"-9", L"Niedostępny"},
        {"  3abc", L"Jestem zajęty"},
        {" 3rd", L"Jestem zajęty"},
        {"away", L"Nieznany"},
        {"-", L"Nieznany"},
        {"", L"Nieznany"},
        {nullptr, L"Nieznany"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(traceOf(c.value));
        EXPECT_STREQ(statusName(readStatusCode(c.value)), c.name);
    }
}

TEST(Sid, ReadsTheLeadingDecimalDigitsClampedTo32Bits)
{
    const struct {
        const char* value;
        int32_t sid;
    } cases[] = {
        {"7", 7},     {"-5", -5},   {"12abc", 12}, {" +9", 9},
        {"abc", 0},   {nullptr, 0}, {"-", 0},      {"4.9", 4},
        {"9999999999", INT32_MAX},  {"-9999999999", INT32_MIN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(traceOf(c.value));
        EXPECT_EQ(readSid(c.value), c.sid);
    }
}

// The date is read as a decimal number; the C runtime's reader also takes
// "inf", "nan" and hexadecimal numbers, which hold no decimal number.
TEST(ChangeDate, IsReadAsADecimalNumberOnly)
{
    ScopedTimeZone zone("UTC0");
    const struct {
        const char* value;
        const wchar_t* shown;
    } cases[] = {
        {"inf", L"00:00:00 01.01.1970"},
        {"-infinity", L"00:00:00 01.01.1970"},
        {"nan", L"00:00:00 01.01.1970"},
        {"0x7f", L"00:00:00 01.01.1970"},
        {"0x1p4", L"00:00:00 01.01.1970"},
        {" 16.9", L"00:00:16 01.01.1970"},
        {"12.5 s", L"00:00:12 01.01.1970"},
        {"1e3", L"00:16:40 01.01.1970"},
        {"\n +86400abc", L"00:00:00 02.01.1970"},
        {".5e1", L"00:00:05 01.01.1970"},
        {"soon", L"00:00:00 01.01.1970"},
        {nullptr, L"00:00:00 01.01.1970"},
        {"2147483648", L"03:14:08 19.01.2038"},
        // Beyond what the local-time conversion takes: no date at all.
        {"-1", L""},
        {"1e300", L""},
        {"9223372036854775807", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(traceOf(c.value));
        EXPECT_EQ(dateText(c.value), c.shown);
    }
}

TEST(ChangeDate, FollowsTheRuntimesTimeZoneAndDropsTheFraction)
{
    const struct {
        const char* zone;
        const char* value;
        const wchar_t* shown;
    } cases[] = {
        {"CET-1", "0", L"01:00:00 01.01.1970"},
        {"CET-1", "0.999", L"01:00:00 01.01.1970"},
        {"CET-1", "1765980000", L"15:00:00 17.12.2025"},
        {"UTC0", "1765980000", L"14:00:00 17.12.2025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.value);
        ScopedTimeZone zone(c.zone);
        EXPECT_EQ(dateText(c.value), c.shown);
    }
}

}  // namespace
