// trail's words: the language chosen (Windows' or --lang's), the
// catalogue's texts filled with their arguments, and numbers, dates and
// durations as Polish and English write them.
#include "trail/tests/trail_fixture.h"

#include "trail/words/placeholders.h"
#include "trail/words/words.h"

#include "common/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <sstream>

namespace {

using trail::Argument;
using trail::CivilTime;
using trail::Language;
using trail::Text;
using trail::Words;

// Both objects are const and built before main runs, so the tests can share them in any order. Two
// tests below reuse these names, for table columns and for whole runs of trail, and there the
// nearer name hides these objects.
const Words polish(Language::polish);
const Words english(Language::english);

TEST(TrailLanguage, FollowsWindowsPrimaryLanguageAndTheCommandLine)
{
    // A Windows language identifier keeps the primary language in its low ten bits and the country
    // above them: 0x0415 and 0x0015 both hold 0x15, Polish. Only that part may decide, so a
    // comparison with the whole of 0x0415 would miss the second row. Languages that are neither
    // Polish nor English, and zero, end in English.
    const struct {
        unsigned short languageId;
        Language expected;
    } windows[] = {
        {0x0415, Language::polish},   // pl-PL
        {0x0015, Language::polish},   // Polish without a country
        {0x0409, Language::english},  // en-US
        {0x0809, Language::english},  // en-GB
        {0x0407, Language::english},  // de-DE
        {0x0419, Language::english},  // ru-RU
        {0x0000, Language::english},
    };
    for (const auto& c : windows)
        EXPECT_EQ(trail::languageOfWindows(c.languageId), c.expected) << std::hex << c.languageId;

    // The three results tell apart what a caller has to answer differently: no option at all, an
    // option as the last argument with nothing after it (given, no value), and a value that names
    // no language (given, value, no language). "--lang=" belongs to the last kind, since an empty
    // value still counts as a value. A bare "--" ends the search, so words searched for can't
    // switch the language.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        bool given;
        bool hasValue;
        std::optional<Language> language;
    } options[] = {
        {"none", {"contacts", "--profile", "P"}, false, false, std::nullopt},
        {"before the subcommand", {"--lang", "pl", "contacts"}, true, true, Language::polish},
        {"after it, with '='", {"contacts", "--lang=en"}, true, true, Language::english},
        {"any case", {"--lang", "PL", "stats"}, true, true, Language::polish},
        {"the last one counts",
         {"--lang", "pl", "stats", "--lang", "en"},
         true,
         true,
         Language::english},
        {"no such language", {"--lang", "de", "stats"}, true, true, std::nullopt},
        {"a language's name is no code", {"--lang=polski"}, true, true, std::nullopt},
        {"no value", {"stats", "--lang"}, true, false, std::nullopt},
        {"empty value", {"--lang=", "stats"}, true, true, std::nullopt},
        {"after --", {"search", "--", "--lang", "pl"}, false, false, std::nullopt},
        {"another option's name", {"--language", "pl"}, false, false, std::nullopt},
    };
    for (const auto& c : options) {
        SCOPED_TRACE(c.name);
        const trail::LanguageOption found = trail::findLanguageOption(c.arguments);
        EXPECT_EQ(found.given, c.given);
        EXPECT_EQ(found.hasValue, c.hasValue);
        EXPECT_EQ(found.language, c.language);
    }
}

// --lang on trail's command line: refused in one line in Windows' language
// with exit code 1, accepted before and after the subcommand.
TEST(TrailLanguage, LangOptionOnTheCommandLine)
{
    const trail_testing::FixtureProfile profile = trail_testing::makeFixtureProfile(L"lang");
    const std::string folder = trail_testing::utf8(profile.folder);
    // Each run gets its own streams and its own Desktop, so nothing carries over from one case to
    // the next. The second parameter stands for the language Windows reports, which makes the
    // results independent of the machine the tests run on.
    const auto run = [](const std::vector<std::string>& arguments, Language windows) {
        std::ostringstream out;
        std::ostringstream err;
        trail::Desktop desktop;
        desktop.language = windows;
        trail_testing::TrailRun result;
        result.exitCode = trail::runTrail(arguments, trail::Streams{out, err, false}, desktop);
        result.out = out.str();
        result.err = err.str();
        return result;
    };
    // A refused --lang gives no language to write in, so the message falls back to the one Windows
    // has. The texts are compared whole, with the quotation marks of each language and the closing
    // line break, and "pl-PL" shows that a code with a country is refused too.
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        Language windows;
        std::string message;
    } refused[] = {
        {"unknown, Polish Windows",
         {"--lang", "de", "contacts", "--profile", folder},
         Language::polish,
         "trail: --lang: „de” to nie język trail; trail pisze po polsku (pl) i po angielsku "
         "(en)\n"},
        {"unknown, English Windows",
         {"contacts", "--lang=pl-PL", "--profile", folder},
         Language::english,
         "trail: --lang: \"pl-PL\" is no language of trail; it writes Polish (pl) and English "
         "(en)\n"},
        {"no value",
         {"contacts", "--profile", folder, "--lang"},
         Language::english,
         "trail: --lang needs a language: pl (Polish) or en (English)\n"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const trail_testing::TrailRun result = run(c.arguments, c.windows);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
    }

    // --lang before or after the subcommand outweighs Windows' language.
    const trail_testing::TrailRun english = run({"--profile", folder, "contacts"}, Language::english);
    // This run and the one before it have no --lang and serve as the yardstick for the cases
    // below. The profile and subcommand are the same in both, so only the language can make their
    // output differ.
    const trail_testing::TrailRun polish = run({"--profile", folder, "contacts"}, Language::polish);
    ASSERT_EQ(english.exitCode, 0) << english.err;
    ASSERT_EQ(polish.exitCode, 0) << polish.err;
    // Without this check the cases below would prove nothing: if both languages gave the same
    // output, an ignored --lang would still match what is expected.
    EXPECT_NE(polish.out, english.out);
    const struct {
        std::vector<std::string> arguments;
        Language windows;
        // A reference to one of the two runs above, which have to outlive the table. Each row
        // pairs --lang with the opposite Windows language, so the expected output can come only
        // from the option.
        const trail_testing::TrailRun& expected;
    } chosen[] = {
        {{"--lang", "pl", "--profile", folder, "contacts"}, Language::english, polish},
        {{"--profile", folder, "contacts", "--lang", "en"}, Language::polish, english},
    };
    for (const auto& c : chosen) {
        SCOPED_TRACE(c.arguments[1]);
        const trail_testing::TrailRun result = run(c.arguments, c.windows);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out, c.expected.out);
    }

    // The help names the option in the language chosen.
    const trail_testing::TrailRun help = run({"--lang", "pl", "--help"}, Language::english);
    // Windows is English in this run, so the Polish phrase looked for below shows that --lang is
    // taken into account before the help is written. Only fragments are searched for, which leaves
    // the rest of the help free to change.
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--lang pl|en"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("język tekstów trail"), std::string::npos) << help.out;
}

TEST(TrailWords, NumbersAsEachLanguageWritesThem)
{
    // Several whole-number rows catch the shortcut of adding a half and cutting off the rest.
    // 0.49999999999999994 + 0.5 becomes exactly 1.0 in a double, and 4503599627370497 + 0.5 lands
    // on 4503599627370498, so both would come out one too high. The largest double needs 309
    // digits, which any buffer for the text must hold. NaN and infinity are written as "-".
    const struct {
        double value;
        int decimals;
        const char* polish;
        // Null means that English writes the same as Polish, which holds where no decimal mark
        // appears.
        const char* english;
    } decimals[] = {
        {3.25, 2, "3,25", "3.25"},
        {1234567.891, 1, "1234567,9", "1234567.9"},
        {0.004, 2, "0,00", "0.00"},
        {-0.04, 1, "0,0", "0.0"},  // no "-0,0"
        {-12.5, 1, "-12,5", "-12.5"},
        {7, 0, "7", "7"},
        {2.75, 12, "2,750000000", "2.750000000"},  // at most nine decimals
        // Halves rounded as the binary value is: exact ones to even, the
        // others by what they hold (2.675 is 2.67499999...).
        {0.125, 2, "0,12", "0.12"},
        {2.5, 0, "2", "2"},
        {3.5, 0, "4", "4"},
        {-0.5, 0, "0", "0"},
        {-2.5, 0, "-2", "-2"},
        {-3.7, 0, "-4", "-4"},
        {0.49999999999999994, 0, "0", "0"},
        {999999999999999.5, 0, "1000000000000000", nullptr},
        {1e15 + 0.5, 0, "1000000000000000", nullptr},   // printf's own above 1e15
        {4503599627370497.0, 0, "4503599627370497", nullptr},
        {2.675, 2, "2,67", "2.67"},
        {1.0e20, 1, "100000000000000000000,0", "100000000000000000000.0"},
        {std::numeric_limits<double>::max(), 0,
         "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589"
         "558632766878171540458953514382464234321326889464182768467546703537516986049910576551282"
         "076245490090389328944075868508455133942304583236903222948165808559332123348274797826204"
         "144723168738177180919299881250404026184124858368",
         nullptr},
        {std::nan(""), 1, "-", "-"},
        {std::numeric_limits<double>::infinity(), 1, "-", "-"},
    };
    for (const auto& c : decimals) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(polish.decimal(c.value, c.decimals), c.polish);
        EXPECT_EQ(english.decimal(c.value, c.decimals), c.english ? c.english : c.polish);
    }
    // Whole numbers are written without printf: as it writes them, halves
    // and quarters around zero and far from it, negative and positive.
    for (const double base : {0.0, 1e6, 1e12, 999999999999990.0}) {
        // Steps of a quarter reach ten to each side of the base, and the last base thus touches
        // 1e15. Doubles of this size still hold quarters exactly, so each half is a true tie and
        // not a value rounded beforehand.
        for (int quarters = -40; quarters <= 40; ++quarters) {
            // With base zero the negative sign also yields -0.0, a value that the steps alone
            // would not produce.
            for (const double sign : {1.0, -1.0}) {
                const double value = sign * (base + quarters / 4.0);
                char expected[64];
                std::snprintf(expected, sizeof expected, "%.0f", value);
                std::string written = expected;
                // printf keeps the sign of a negative value that rounds to zero: -0.25 becomes
                // "-0". trail writes "0" there, so the expected text is adjusted before the
                // comparison.
                if (written == "-0")
                    written = "0";
                EXPECT_EQ(english.decimal(value, 0), written) << value;
            }
        }
    }
    for (const Words* words : {&polish, &english}) {
        EXPECT_EQ(words->integer(0), "0");
        EXPECT_EQ(words->integer(1234567), "1234567");
        // The lowest 64-bit integer has no positive counterpart, so code that negates a number
        // before writing its digits would overflow here. The next check does the same for the
        // unsigned end, where a detour through a signed type would give -1.
        EXPECT_EQ(words->integer(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
        EXPECT_EQ((*words)(Text::percentForm, {std::numeric_limits<uint64_t>::max()}),
                  "18446744073709551615 %");
    }
    // Without a third argument a percentage has one decimal: 1 of 3 is 33.33... and is written as
    // 33.3. A whole of zero has no percentage and gives "-" instead of a division by zero.
    EXPECT_EQ(polish.percent(1, 3), "33,3 %");
    EXPECT_EQ(english.percent(1, 3), "33.3 %");
    EXPECT_EQ(polish.percent(2, 2, 0), "100 %");
    EXPECT_EQ(english.percent(1, 0), "-");
}

TEST(TrailWords, DatesAndNamesAsEachLanguageWritesThem)
{
    // The year is padded to four digits in all forms, as the year 5 shows. The day is padded in
    // the short forms only: the fifth is "05" in a date but "5" in a long date. In Polish the time
    // stands before the date, in English after it.
    const struct {
        CivilTime time;
        const char* polishDate;
        const char* polishDateTime;
        const char* polishLong;
        const char* englishDate;
        const char* englishDateTime;
        const char* englishLong;
    } dates[] = {
        {{2025, 12, 15, 6, 58, 0},
         "15.12.2025",
         "06:58:00 15.12.2025",
         "15 grudnia 2025",
         "2025-12-15",
         "2025-12-15 06:58:00",
         "15 December 2025"},
        {{2026, 1, 5, 23, 59, 59},
         "05.01.2026",
         "23:59:59 05.01.2026",
         "5 stycznia 2026",
         "2026-01-05",
         "2026-01-05 23:59:59",
         "5 January 2026"},
        {{5, 2, 28, 0, 0, 7},
         "28.02.0005",
         "00:00:07 28.02.0005",
         "28 lutego 0005",
         "0005-02-28",
         "0005-02-28 00:00:07",
         "28 February 0005"},
    };
    for (const auto& c : dates) {
        SCOPED_TRACE(c.polishDateTime);
        EXPECT_EQ(polish.date(c.time), c.polishDate);
        EXPECT_EQ(polish.dateTime(c.time), c.polishDateTime);
        EXPECT_EQ(polish.longDate(c.time), c.polishLong);
        EXPECT_EQ(english.date(c.time), c.englishDate);
        EXPECT_EQ(english.dateTime(c.time), c.englishDateTime);
        EXPECT_EQ(english.longDate(c.time), c.englishLong);
    }

    const struct {
        const char* name;
        // A pointer to the member function lets one loop check three functions that differ only in
        // their lists and in the number they start from.
        std::string_view (Words::*name_)(int) const;
        // Weekdays count from 0, which is Monday, and months from 1. A caller whose week starts on
        // Sunday has to convert the number first.
        int first;
        std::vector<std::string> polish;
        std::vector<std::string> english;
    } names[] = {
        {"weekdays",
         &Words::weekday,
         0,
         {"poniedziałek", "wtorek", "środa", "czwartek", "piątek", "sobota", "niedziela"},
         {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
        {"short weekdays",
         &Words::weekdayShort,
         0,
         {"pon.", "wt.", "śr.", "czw.", "pt.", "sob.", "niedz."},
         {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
        {"months",
         &Words::month,
         1,
         {"styczeń", "luty", "marzec", "kwiecień", "maj", "czerwiec", "lipiec", "sierpień",
          "wrzesień", "październik", "listopad", "grudzień"},
         {"January", "February", "March", "April", "May", "June", "July", "August", "September",
          "October", "November", "December"}},
    };
    for (const auto& c : names) {
        SCOPED_TRACE(c.name);
        const int count = static_cast<int>(c.polish.size());
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ((polish.*c.name_)(c.first + i), c.polish[i]);
            EXPECT_EQ((english.*c.name_)(c.first + i), c.english[i]);
        }
        // The numbers just outside the range, -1 and 7 for weekdays, 0 and 13 for months, must
        // give an empty name and not read past the table.
        EXPECT_EQ((polish.*c.name_)(c.first - 1), "");
        EXPECT_EQ((english.*c.name_)(c.first + count), "");
    }
    // Each month's name in a date, in its order.
    for (int month = 1; month <= 12; ++month)
        EXPECT_EQ(english.longDate({2025, month, 1, 0, 0, 0}),
                  "1 " + std::string(english.month(month)) + " 2025");
    // Polish dates take the month in the genitive, "czerwca" and not the "czerwiec" that month()
    // returns. The loop above can therefore build its expected text from month() for English only.
    EXPECT_EQ(polish.longDate({2025, 6, 1, 0, 0, 0}), "1 czerwca 2025");
    EXPECT_EQ(polish.longDate({2025, 10, 1, 0, 0, 0}), "1 października 2025");
}

TEST(TrailWords, Durations)
{
    // Rounding comes before the split into units. 23 h 59 min 31 s is 1439.5 minutes, rounded to
    // 1440 and thus written as one day; split first, it would end in 60 minutes. In the same way
    // 59.5 s becomes "1 min". Exactly zero, negative values and NaN give "0 min", while 0.4 s is
    // still a number of seconds and gives "0 s".
    const struct {
        double seconds;
        const char* expected;
    } cases[] = {
        {0, "0 min"},
        {0.4, "0 s"},
        {40, "40 s"},
        {59.4, "59 s"},
        {59.5, "1 min"},
        {12 * 60 + 29, "12 min"},
        {3 * 3600 + 5 * 60, "3 h 05 min"},
        {23 * 3600 + 59 * 60 + 31, "1 d 0 h 00 min"},
        {2 * 86400 + 3 * 3600 + 5 * 60, "2 d 3 h 05 min"},
        {400 * 86400.0, "400 d 0 h 00 min"},
        {-5, "0 min"},
        {std::nan(""), "0 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(polish.duration(c.seconds), c.expected);
        EXPECT_EQ(english.duration(c.seconds), c.expected);
    }
}

TEST(TrailWords, FillPlaceholdersSafely)
{
    const std::string longText(100000, 'x');
    // A placeholder is one digit from 1, with or without forms after a colon; {0}, {12} and other
    // braces pass through unchanged. This lets a style sheet stand in a text without escapes. A
    // placeholder whose argument is missing also stays as written, so the gap is visible.
    const struct {
        const char* name;
        std::string text;
        std::vector<Argument> arguments;
        Language language;
        std::string expected;
    } cases[] = {
        {"in order", "{1} i {2}", {"Ala", "Ola"}, Language::polish, "Ala i Ola"},
        {"in the language's order", "{2}, {1}", {"a", "b"}, Language::english, "b, a"},
        {"twice", "{1}{1}", {"ą"}, Language::polish, "ąą"},
        {"a missing argument stays as written", "{1} {3}", {"a", "b"}, Language::english, "a {3}"},
        {"no arguments at all", "[{1}:{2:x|y}]", {}, Language::english, "[{1}:{2:x|y}]"},
        {"extra arguments are left out", "{1}.", {"a", "b", "c"}, Language::english, "a."},
        {"braces that are no placeholder",
         "{ } {x} {0} {12} {1:a} {1",
         {"A"},
         Language::english,
         "{ } {x} {0} {12} a {1"},
        {"a style sheet's braces",
         "p { margin: 0 } {1}",
         {"!"},
         Language::english,
         "p { margin: 0 } !"},
        {"a long argument whole", "<{1}>", {longText}, Language::english, "<" + longText + ">"},
        {"a number as Polish writes it",
         "{1}",
         {Argument::decimal(2.5, 1)},
         Language::polish,
         "2,5"},
        {"a number as English writes it",
         "{1}",
         {Argument::decimal(2.5, 1)},
         Language::english,
         "2.5"},
        {"a negative integer", "{1}", {-42}, Language::polish, "-42"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string filled;
        // The calls take a braced list, whose length is fixed when compiled, so each number of
        // arguments needs its own call. The default branch reads three elements; a row with more
        // would lose the rest unnoticed.
        switch (c.arguments.size()) {
        case 0:
            filled = trail::fillText(c.text, c.language);
            break;
        case 1:
            filled = trail::fillText(c.text, c.language, {c.arguments[0]});
            break;
        case 2:
            filled = trail::fillText(c.text, c.language, {c.arguments[0], c.arguments[1]});
            break;
        default:
            filled = trail::fillText(c.text, c.language,
                                     {c.arguments[0], c.arguments[1], c.arguments[2]});
        }
        EXPECT_EQ(filled, c.expected);
    }
}

// A word's form by the number: Polish one, few, many and fractions, English
// one and other.
TEST(TrailWords, FormsByNumber)
{
    const std::string changes = "{1} {1:zmiana|zmiany|zmian}";
    // In Polish only 1 itself takes the first form, so 21 and 101 take the third. A last digit of
    // 2 to 4 takes the second form unless the last two digits are 12 to 14: 22 and 124 give
    // "zmiany", 12 and 112 "zmian". The sign doesn't count, so -2 goes with 2.
    const struct {
        int64_t count;
        const char* polish;
        const char* english;
    } counts[] = {
        {0, "0 zmian", "0 changes"},       {1, "1 zmiana", "1 change"},
        {2, "2 zmiany", "2 changes"},      {4, "4 zmiany", "4 changes"},
        {5, "5 zmian", "5 changes"},       {11, "11 zmian", "11 changes"},
        {12, "12 zmian", "12 changes"},    {14, "14 zmian", "14 changes"},
        {21, "21 zmian", "21 changes"},    {22, "22 zmiany", "22 changes"},
        {25, "25 zmian", "25 changes"},    {101, "101 zmian", "101 changes"},
        {112, "112 zmian", "112 changes"}, {124, "124 zmiany", "124 changes"},
        {-2, "-2 zmiany", "-2 changes"},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(trail::fillText(changes, Language::polish, {c.count}), c.polish);
        EXPECT_EQ(trail::fillText("{1} {1:change|changes}", Language::english, {c.count}),
                  c.english);
    }
    // The form follows the number as written, not the value passed: 1.2 without decimals is
    // written "1" and takes "dzień", while 1 with one decimal is written "1.0" and takes the
    // English plural.
    const struct {
        const char* name;
        std::string text;
        Argument argument;
        Language language;
        const char* expected;
    } others[] = {
        {"a fraction's own form", "{1} {1:dzień|dni|dni|dnia}", Argument::decimal(1.5, 1),
         Language::polish, "1,5 dnia"},
        {"a fraction's form is few without one", "{1} {1:godzina|godziny|godzin}",
         Argument::decimal(2.5, 1), Language::polish, "2,5 godziny"},
        {"a whole number with decimals", "{1} {1:day|days}", Argument::decimal(1, 1),
         Language::english, "1.0 days"},
        {"a number rounded to none", "{1} {1:dzień|dni|dni|dnia}", Argument::decimal(1.2, 0),
         Language::polish, "1 dzień"},
        {"a text takes many", "{1} {1:plik|pliki|plików}", Argument("kilka"), Language::polish,
         "kilka plików"},
        {"forms without a number's argument", "{2:a|b}", Argument(1), Language::english, "{2:a|b}"},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trail::fillText(c.text, c.language, {c.argument}), c.expected);
    }
}

// What the build checks of each entry of the catalogue: the arguments each
// language uses, and each choice's number of forms.
TEST(TrailWords, PlaceholderCheckOfTheCatalogue)
{
    const struct {
        const char* text;
        // A set of bits, with bit n - 1 standing for {n}: {1} and {3} give 0b101, and {9} sets the
        // ninth bit.
        unsigned arguments;
        bool polishFormsWrong;
        bool englishFormsWrong;
    } cases[] = {
        {"no placeholder { } {0}", 0, false, false},
        {"{1} and {3}", 0b101, false, false},
        {"{2:a|b}", 0b10, true, false},
        {"{2:a|b|c}", 0b10, false, true},
        {"{1:a|b|c|d} {9}", 0b100000001, false, true},
        {"{1:a|b|c|d|e}", 0b1, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The two numbers are the fewest and the most forms a choice may have: three or four in
        // Polish, where the fourth is for fractions, and exactly two in English. The arguments
        // found must be the same under both limits, even when the number of forms is wrong.
        const trail::PlaceholderUse polishUse = trail::placeholdersOf(c.text, 3, 4);
        const trail::PlaceholderUse englishUse = trail::placeholdersOf(c.text, 2, 2);
        EXPECT_EQ(polishUse.arguments, c.arguments);
        EXPECT_EQ(englishUse.arguments, c.arguments);
        EXPECT_EQ(polishUse.formsWrong, c.polishFormsWrong);
        EXPECT_EQ(englishUse.formsWrong, c.englishFormsWrong);
    }
}

// The console window is 80 columns wide: the usage text's lines fit it in
// both languages (its line of the folder aside).
TEST(TrailWords, UsageFitsAConsoleWindow)
{
    for (const Words* words : {&polish, &english}) {
        SCOPED_TRACE(trail::languageCode(words->language()));
        // The marker passed as the folder is itself no placeholder, so it arrives in the text
        // unchanged and shows which line holds the folder. That line is as long as the user's path
        // and can't be held to a width.
        std::istringstream lines((*words)(Text::explorerUsage, {"{folder}"}));
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            ++count;
            if (line.find("{folder}") == std::string::npos) {
                // The width is measured on the wide text because Polish letters take two bytes
                // each in UTF-8 and would make a line seem too long.
                EXPECT_LE(host_support::wide(line).size(), 79u) << line;
            }
        }
        // An empty or cut-off usage text would pass the loop without a single failure, so the
        // number of lines is checked as well.
        EXPECT_GT(count, 5);
    }
}

}  // namespace

// The tests bring their own main because the environment has to be registered before they start.
// GoogleTest takes ownership of it and deletes it, so it must come from new and must not be
// deleted here.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new trail_testing::UtcEnvironment);
    // The result has to be returned, since the exit code is how a build learns that a test failed.
    return RUN_ALL_TESTS();
}
