// The page's two row handlers fed what a damaged or foreign archive could
// hand them, from a fixed seed and in bounded counts: invalid UTF-8, very
// long texts, numbers far beyond 64 bits, signs and white space, NULLs.
// Nothing may crash, the handlers must leave the rows they are given
// untouched, every field stays within its capacity, and each documented
// reading of a value holds.
#include "page/column_values.h"
#include "page/contact_tree.h"
#include "page/history_list.h"
#include "page/page_state.h"
#include "plugin/plugin_state.h"
#include "tests/support/page_controls_fixture.h"
#include "tests/support/page_support.h"
#include "tests/support/reliability_support.h"
#include "tests/support/test_support.h"

#include <cmath>
#include <cstring>
#include <random>

using namespace testing_support;
using namespace page_support;
using namespace std::chrono_literals;

namespace {

constexpr int rowCount = 600;

// Column texts as an archive may hold them, in UTF-8 or not.
class ValueSource {
public:
    explicit ValueSource(uint32_t seed) : random(seed) {}

    // nullopt: a NULL value.
    std::optional<std::string> value()
    {
        if (chance(8))
            return std::nullopt;
        const size_t length = chance(85) ? pick(24) : chance(70) ? pick(1500) : pick(20000);
        std::string text;
        while (text.size() < length)
            text += piece();
        return text;
    }
    bool chance(unsigned percent) { return pick(100) < percent; }
    size_t pick(size_t bound) { return bound ? static_cast<size_t>(random() % bound) : 0; }

private:
    std::string piece()
    {
        static const char* const pieces[] = {
            " ", "\t", "\n", "\v", "\f", "\r", "+", "-", "--", "+-", ".", "e", "E", "e+", "e-",
            "0", "7", "15", "16", "-1", "2147483648", "-2147483649", "9223372036854775808",
            "18446744073709551617", "1e999", "-1e999", "1.5", ".5", "5.", "0x1p4", "0x7f", "nan",
            "inf", "abc", "GG", "TLEN", "XMPP", "zażółć", "'\";\\%s%n",
            "\xF0\x9F\x98\x80",             // U+1F600, four bytes
            "\x80", "\xBF",                 // continuation bytes alone
            "\xC0\xAF", "\xE0\x80\xAF",     // overlong forms
            "\xC3", "\xE2\x82", "\xF0\x9F\x98",   // sequences cut short
            "\xED\xA0\x80", "\xED\xBF\xBF", // surrogates written as UTF-8
            "\xF4\x90\x80\x80",             // beyond U+10FFFF
            "\xFE", "\xFF", "\xEF\xBB\xBF", "\xEF\xBF\xBE",
        };
        if (chance(10))   // a long run of digits
            return std::string(pick(400) + 1, static_cast<char>('0' + pick(10)));
        return pieces[pick(std::size(pieces))];
    }

    std::mt19937 random;
};

// A column value with canary bytes on both sides.
class GuardedValue {
public:
    static constexpr char canary = '\x5A';
    explicit GuardedValue(const std::optional<std::string>& text) : isNull(!text)
    {
        bytes.assign(16, canary);
        if (text)
            bytes.insert(bytes.end(), text->begin(), text->end());
        bytes.push_back('\0');
        bytes.insert(bytes.end(), 16, canary);
        original = bytes;
    }
    char* pointer() { return isNull ? nullptr : bytes.data() + 16; }
    const char* text() const { return isNull ? "" : bytes.data() + 16; }
    bool intact() const { return bytes == original; }

private:
    bool isNull;
    std::vector<char> bytes;
    std::vector<char> original;
};

// A row as SQLite's exec callback hands it over, in memory with canaries.
struct GuardedRow {
    std::vector<GuardedValue> values;
    reliability::Guarded<std::array<char*, 6>> columns;

    explicit GuardedRow(ValueSource& source, int columnCount)
    {
        values.reserve(static_cast<size_t>(columnCount));
        for (int i = 0; i < columnCount; ++i) {
            values.emplace_back(source.value());
            columns.value[static_cast<size_t>(i)] = values.back().pointer();
        }
    }
    bool intact() const
    {
        for (const GuardedValue& value : values)
            if (!value.intact())
                return false;
        return columns.canariesIntact();
    }
};

// The reading of a number's text that the handlers document: white space
// skipped, an optional sign, then the leading digits.
struct LeadingInteger {
    bool negative = false;
    std::string digits;   // without leading zeros; empty for 0
};
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

LeadingInteger leadingInteger(const char* text)
{
    LeadingInteger number;
    while (isSpace(*text))
        ++text;
    if (*text == '+' || *text == '-')
        number.negative = *text++ == '-';
    while (*text == '0')
        ++text;
    while (isDigit(*text))
        number.digits += *text++;
    return number;
}

// The low four bits of the number in two's complement: 10^4 is a multiple
// of 16, so the last four digits decide them.
unsigned lowFourBits(const LeadingInteger& number)
{
    unsigned rest = 0;
    for (char digit : number.digits)
        rest = (rest * 10 + static_cast<unsigned>(digit - '0')) % 16;
    return number.negative ? (16 - rest) % 16 : rest;
}

// The sid when the number fits in 32 bits; nullopt beyond (the page's
// choice there).
std::optional<int32_t> sidWithinRange(const LeadingInteger& number)
{
    if (number.digits.size() > 10)
        return std::nullopt;
    const int64_t magnitude = number.digits.empty() ? 0 : std::stoll(number.digits);
    const int64_t value = number.negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// The date's number: white space skipped, then the longest prefix that
// forms a decimal number; 0 where there is none.
double leadingDecimal(const char* text)
{
    while (isSpace(*text))
        ++text;
    const char* start = text;
    const char* end = text;
    if (*end == '+' || *end == '-')
        ++end;
    const char* mantissa = end;
    while (isDigit(*end))
        ++end;
    bool digits = end > mantissa;
    if (*end == '.') {
        const char* fraction = end + 1;
        while (isDigit(*fraction))
            ++fraction;
        if (digits || fraction > end + 1) {
            digits = true;
            end = fraction;
        }
    }
    if (!digits)
        return 0;
    if (*end == 'e' || *end == 'E') {
        const char* exponent = end + 1;
        if (*exponent == '+' || *exponent == '-')
            ++exponent;
        if (isDigit(*exponent)) {
            while (isDigit(*exponent))
                ++exponent;
            end = exponent;
        }
    }
    return std::strtod(std::string(start, end).c_str(), nullptr);
}

// A field of capacity units holds the whole text when it fits with its
// terminator, otherwise the text cut to capacity - 1 units or one less
// (never half a surrogate pair); the rest of the field is zero.
::testing::AssertionResult holdsInField(const wchar_t* field, size_t capacity,
                                        const std::wstring& whole)
{
    const size_t length = wcsnlen(field, capacity);
    if (length == capacity)
        return ::testing::AssertionFailure() << "no terminator within " << capacity << " units";
    for (size_t i = length; i < capacity; ++i)
        if (field[i] != L'\0')
            return ::testing::AssertionFailure() << "unit " << i << " after the text is not zero";
    const std::wstring held(field, length);
    if (whole.size() < capacity ? held != whole
                                : held != whole.substr(0, length) || length + 2 < capacity)
        return ::testing::AssertionFailure()
               << held.size() << " units held of " << whole.size() << " converted";
    return ::testing::AssertionSuccess();
}


using RowHandlers = PageControls;

TEST_F(RowHandlers, RandomContactRowsKeepEveryFieldWithinItsCapacity)
{
    testing_support::Watchdog watchdog(120s, "random contact rows");
    ValueSource source(7130419);
    for (int n = 0; n < rowCount; ++n) {
        SCOPED_TRACE("row " + std::to_string(n));
        const int columnCount = source.chance(90) ? 3 : static_cast<int>(source.pick(7));
        GuardedRow row(source, columnCount);
        const size_t entriesBefore = contactEntries.size();
        const auto itemsBefore = SendMessageW(contactTree, TVM_GETCOUNT, 0, 0);

        EXPECT_EQ(addContactRow(nullptr, columnCount, row.columns.value.data(), nullptr), 0);
        EXPECT_TRUE(row.intact()) << "the handler wrote into the row it was given";
        if (columnCount < 3) {
            EXPECT_EQ(contactEntries.size(), entriesBefore);
            continue;
        }
        ASSERT_EQ(contactEntries.size(), entriesBefore + 1);
        EXPECT_EQ(SendMessageW(contactTree, TVM_GETCOUNT, 0, 0), itemsBefore + 1);
        const ContactEntry& entry = contactEntries.back();
        const std::wstring id = wide(row.values[0].text());
        EXPECT_TRUE(holdsInField(entry.contactId, contactIdCapacity, id)) << "contactId";
        EXPECT_TRUE(holdsInField(entry.networkName, networkNameCapacity,
                                 wide(row.values[1].text())))
            << "networkName";
        // The host knows no contact here: the id stands in for the name.
        EXPECT_TRUE(holdsInField(entry.displayText, displayTextCapacity, entry.contactId))
            << "displayText";
        const LeadingInteger sid = leadingInteger(row.values[2].text());
        if (const std::optional<int32_t> expected = sidWithinRange(sid)) {
            EXPECT_EQ(entry.networkSid, *expected) << "sid text " << row.values[2].text();
        }
    }
}

TEST_F(RowHandlers, RandomHistoryRowsShowTheDocumentedReadings)
{
    testing_support::Watchdog watchdog(120s, "random history rows");
    ScopedTimeZone zone("UTC0");
    ValueSource source(5550123);
    for (int n = 0; n < rowCount; ++n) {
        SCOPED_TRACE("row " + std::to_string(n));
        const int columnCount = source.chance(90) ? history_column::count : static_cast<int>(source.pick(7));
        GuardedRow row(source, columnCount);
        const auto rowsBefore = SendMessageW(historyList, LVM_GETITEMCOUNT, 0, 0);

        EXPECT_EQ(addHistoryRow(nullptr, columnCount, row.columns.value.data(), nullptr), 0);
        EXPECT_TRUE(row.intact()) << "the handler wrote into the row it was given";
        if (columnCount != history_column::count) {
            EXPECT_EQ(SendMessageW(historyList, LVM_GETITEMCOUNT, 0, 0), rowsBefore);
            continue;
        }
        ASSERT_EQ(SendMessageW(historyList, LVM_GETITEMCOUNT, 0, 0), rowsBefore + 1);

        const char* code = row.values[history_column::status].text();
        const auto expectedCode = static_cast<int32_t>(lowFourBits(leadingInteger(code)));
        EXPECT_EQ(listText(historyList, 0, history_column::status), statusName(expectedCode)) << "status text " << code;

        const std::wstring description = listText(historyList, 0, history_column::description);
        const std::wstring whole = wide(row.values[history_column::description].text());
        if (whole.size() < descriptionCapacity)
            EXPECT_TRUE(description == whole) << description.size() << " of " << whole.size();
        else
            EXPECT_TRUE(description.size() + 2 >= descriptionCapacity &&
                        description.size() < descriptionCapacity &&
                        description == whole.substr(0, description.size()))
                << description.size() << " of " << whole.size();

        // Times the local conversion cannot represent are the page's choice.
        const char* date = row.values[history_column::date].text();
        const double seconds = leadingDecimal(date);
        if (std::fabs(seconds) < 9e18) {
            const std::wstring expected = localDateText(static_cast<int64_t>(seconds));
            if (!expected.empty()) {
                EXPECT_EQ(listText(historyList, 0, history_column::date), expected) << "date text " << date;
            }
        }
        if (n % 100 == 99)
            SendMessageW(historyList, LVM_DELETEALLITEMS, 0, 0);
    }
}

}  // namespace
