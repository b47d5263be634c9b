/*
 * Fills the catalogue's texts with arguments and writes numbers, dates and durations in the chosen
 * language. Words prepares the parts of a value, then passes them to a form text from the
 * catalogue, so the order of the parts and the words between them stay in the catalogue.
 * appendFilled does the filling: it walks the text from brace to brace, asks placeholderAt what
 * stands there, and either writes the argument or picks one of the forms through formIndex and
 * formAt.
 */
#include "trail/words/words.h"

#include "trail/words/placeholders.h"

#include <cmath>
#include <cstdio>

namespace trail {

namespace {

std::string integerText(bool negative, uint64_t magnitude)
{
    // Twenty digits hold the largest uint64_t, 18446744073709551615; the sign is added apart from
    // them.
    char digits[20];
    char* const end = digits + sizeof digits;
    char* first = end;
    // Digits come out last first, so they are written backwards from the end; testing after the
    // step gives "0" for zero.
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    std::string text(negative ? "-" : "");
    text.append(first, end);
    return text;
}

std::string decimalText(double value, int decimals, Language language)
{
    if (!std::isfinite(value))
        return "-";
    // The limit of 9 also keeps the printed text within the buffer below.
    decimals = decimals < 0 ? 0 : decimals > 9 ? 9 : decimals;
    if (decimals == 0 && std::fabs(value) < 1e15) {
        // A whole number as printf rounds one: to the nearest, a half to
        // the even one (below 2^53 a double's halves are exact).
        const double whole = std::nearbyint(value);
        // A value such as -0.4 rounds to negative zero, which is not below 0, so it is written "0"
        // without a sign.
        return integerText(whole < 0, static_cast<uint64_t>(std::fabs(whole)));
    }
    // MinGW's own printf (the one C++ streams format through, rounding the
    // binary value exactly: 0.125 to "0.12"), not the C runtime's; the
    // longest text, of the largest double, is 309 digits and 10 more.
    char buffer[400];
    const int length = __mingw_snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    // A failed call leaves an empty string, whose text[0] is still readable as the terminating
    // null.
    std::string text(buffer, length > 0 ? static_cast<size_t>(length) : 0);
    // A value that rounds to zero has no sign.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    if (language == Language::polish)
        for (char& c : text)
            if (c == '.')
                c = ',';
    return text;
}

// Which of a choice's forms a number takes: Polish one (1), few (2-4,
// 22-24, ... but not 12-14), many (the others) and fraction (a number
// written with decimals; few where the text gives no fourth form); English
// one (1) and other.
int formIndex(Language language, bool isNumber, bool isFraction, uint64_t magnitude, int formCount)
{
    int index = 0;
    if (language == Language::polish) {
        // An argument that is not a number has no count to agree with and takes the many form.
        if (!isNumber)
            index = 2;
        else if (isFraction)
            index = formCount >= 4 ? 3 : 1;
        else if (magnitude == 1)
            index = 0;
        else if (magnitude % 10 >= 2 && magnitude % 10 <= 4 &&
                 !(magnitude % 100 >= 12 && magnitude % 100 <= 14))
            index = 1;
        else
            index = 2;
    } else {
        index = isNumber && !isFraction && magnitude == 1 ? 0 : 1;
    }
    // A text with fewer forms than the rule asks for uses its last one, so the index always stays
    // within the forms.
    return index < formCount ? index : formCount - 1;
}

// Drops one form and its bar for each step, then cuts at the next bar: index 1 of
// "zmiana|zmiany|zmian" leaves "zmiany|zmian" and returns "zmiany". The result is a view into
// forms, not a copy.
std::string_view formAt(std::string_view forms, int index)
{
    for (int i = 0; i < index; ++i) {
        const size_t bar = forms.find('|');
        if (bar == std::string_view::npos)
            return forms;
        forms.remove_prefix(bar + 1);
    }
    return forms.substr(0, forms.find('|'));
}

std::string twoDigits(int value)
{
    std::string text = std::to_string(value < 0 ? 0 : value % 100);
    return text.size() < 2 ? "0" + text : text;
}

std::string fourDigits(int value)
{
    std::string text = std::to_string(value < 0 ? 0 : value);
    while (text.size() < 4)
        text.insert(text.begin(), '0');
    return text;
}

}  // namespace

Argument Argument::decimal(double value, int decimals)
{
    Argument argument(0);
    argument.kind_ = Kind::decimal;
    argument.value_ = value;
    argument.decimals_ = decimals;
    return argument;
}

std::string fillText(std::string_view text, Language language,
                     std::initializer_list<Argument> arguments)
{
    // A short text stays in the string itself: no memory asked for ahead.
    std::string filled;
    appendFilled(filled, text, language, arguments);
    return filled;
}

// Adds to what filled already holds. Inserted arguments are not scanned again, so braces inside
// them stay as they are. The text must not be a view into filled, which may move its characters as
// it grows.
void appendFilled(std::string& filled, std::string_view text, Language language,
                  std::initializer_list<Argument> arguments)
{
    size_t i = 0;
    while (i < text.size()) {
        const size_t brace = text.find('{', i);
        if (brace == std::string_view::npos) {
            filled.append(text.substr(i));
            break;
        }
        filled.append(text.substr(i, brace - i));
        const Placeholder placeholder = placeholderAt(text, brace);
        // A brace that starts no placeholder is copied alone and the scan resumes right after it,
        // so in "{x{1}" the {1} is still filled. A placeholder without its argument is copied
        // whole.
        if (!placeholder.found || static_cast<size_t>(placeholder.argument) > arguments.size()) {
            // Text as it stands, or an argument that was not given.
            const size_t end = placeholder.found ? placeholder.end : brace + 1;
            filled.append(text.substr(brace, end - brace));
            i = end;
            continue;
        }
        const Argument& argument = arguments.begin()[placeholder.argument - 1];
        if (placeholder.formCount > 0) {
            const bool isNumber = argument.kind_ != Argument::Kind::text;
            bool isFraction = false;
            uint64_t magnitude = argument.magnitude_;
            if (argument.kind_ == Argument::Kind::decimal) {
                // The decimals asked for decide this, not the value: 2 with one decimal is written
                // "2,0" in Polish and takes the fraction form.
                isFraction = argument.decimals_ > 0;
                const double rounded = std::fabs(std::round(argument.value_));
                // Converting a double too large for uint64_t is undefined. Such values, and NaN,
                // which fails the comparison, count as 0 and so take the many form in Polish and
                // the other form in English.
                magnitude = rounded < 1e18 ? static_cast<uint64_t>(rounded) : 0;
            }
            filled.append(formAt(placeholder.forms, formIndex(language, isNumber, isFraction,
                                                              magnitude, placeholder.formCount)));
        } else if (argument.kind_ == Argument::Kind::text) {
            filled.append(argument.text_);
        } else if (argument.kind_ == Argument::Kind::integer) {
            filled.append(integerText(argument.negative_, argument.magnitude_));
        } else {
            filled.append(decimalText(argument.value_, argument.decimals_, language));
        }
        i = placeholder.end;
    }
}

std::string Words::integer(int64_t value) const
{
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude,
    // 9223372036854775808, does not fit the signed type.
    return integerText(value < 0,
                       value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value));
}

std::string Words::decimal(double value, int decimals) const
{
    return decimalText(value, decimals, language_);
}

std::string Words::percent(double part, double whole, int decimals) const
{
    // Written as a negation so that a NaN whole gives "-" too, along with zero and negative ones.
    if (!(whole > 0))
        return "-";
    return (*this)(Text::percentForm, {Argument::decimal(100 * part / whole, decimals)});
}

std::string Words::date(const CivilTime& time) const
{
    // The parts go in as padded strings, since a plain number would lose its leading zeros: month
    // 3 has to arrive as "03".
    return (*this)(Text::dateForm,
                   {fourDigits(time.year), twoDigits(time.month), twoDigits(time.day)});
}

std::string Words::dateTime(const CivilTime& time) const
{
    return (*this)(Text::dateTimeForm,
                   {fourDigits(time.year), twoDigits(time.month), twoDigits(time.day),
                    twoDigits(time.hour), twoDigits(time.minute), twoDigits(time.second)});
}

std::string Words::longDate(const CivilTime& time) const
{
    // The day is passed as a number here, so it has no leading zero, and the month as its name in
    // a date. A month outside 1 to 12 leaves the name empty.
    return (*this)(Text::longDateForm, {fourDigits(time.year),
                                        named(Text::januaryOfDate, time.month - 1, 12), time.day});
}

// Reaches a text by its distance from the first of its group, so the group's entries in Text must
// stay together and in order. The count stops an index from running into the next group: month 13
// would otherwise give januaryOfDate.
std::string_view Words::named(Text first, int index, int count) const
{
    if (index < 0 || index >= count)
        return {};
    return catalogueText(static_cast<Text>(static_cast<int>(first) + index), language_);
}

// Days count from 0 for Monday, while months below count from 1.
std::string_view Words::weekday(int day) const { return named(Text::monday, day, 7); }
std::string_view Words::weekdayShort(int day) const { return named(Text::mondayShort, day, 7); }
std::string_view Words::month(int month) const { return named(Text::january, month - 1, 12); }

std::string Words::duration(double seconds) const
{
    // Also turns NaN into 0, since every comparison with NaN is false.
    if (!(seconds >= 0))
        seconds = 0;
    // From 59.5 on, rounding would give 60 seconds, so those values go on to be written as
    // minutes. Exactly 0 goes there too and becomes 0 minutes.
    if (seconds > 0 && seconds < 59.5)
        return (*this)(Text::durationSeconds, {Argument::decimal(std::floor(seconds + 0.5), 0)});
    // Rounding to whole minutes comes before the split, so that a carry reaches the larger units:
    // 86399 seconds become 1440 minutes, hence 1 day and 0 hours, not 23 hours and 60 minutes.
    const double minutes = std::floor(seconds / 60 + 0.5);
    // Days stay a double because a long duration could exceed an int; the hours are at most 23 and
    // the remaining minutes at most 59.
    const double days = std::floor(minutes / 1440);
    const int hours = static_cast<int>(std::fmod(minutes, 1440) / 60);
    const int rest = static_cast<int>(std::fmod(minutes, 60));
    if (days > 0)
        return (*this)(Text::durationDays, {Argument::decimal(days, 0), hours, twoDigits(rest)});
    if (hours > 0)
        return (*this)(Text::durationHours, {hours, twoDigits(rest)});
    return (*this)(Text::durationMinutes, {rest});
}

}  // namespace trail
