// trail's words in the chosen language: the catalogue's texts filled with
// their arguments, and numbers, dates and durations as the language writes
// them.
//
//   Polish:  1234567,5   45,2 %   06:58:00 15.12.2025 (as the page shows a date)
//   English: 1234567.5   45.2 %   2025-12-15 06:58:00
//
// Numbers have no thousands separator in either language: a thin space is
// missing from many console fonts (it shows as a box), and a comma or a
// point would read as the other language's decimal sign.
#pragma once

#include "trail/words/catalogue.h"
#include "trail/words/language.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace trail {

// One argument of a text: a text as it stands, or a number that the
// language writes (and whose value chooses a word's form).
class Argument {
public:
    Argument(std::string_view text) : kind_(Kind::text), text_(text) {}
    Argument(const char* text) : kind_(Kind::text), text_(text ? text : "") {}
    Argument(const std::string& text) : kind_(Kind::text), text_(text) {}
    template <class Integer, std::enable_if_t<std::is_integral<Integer>::value &&
                                                  !std::is_same<Integer, bool>::value &&
                                                  !std::is_same<Integer, char>::value,
                                              int> = 0>
    Argument(Integer value)
        : kind_(Kind::integer), negative_(value < 0),
          magnitude_(value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value))
    {
    }
    // A number written with this many decimals (0 to 9).
    static Argument decimal(double value, int decimals);

private:
    friend void appendFilled(std::string&, std::string_view, Language, std::initializer_list<Argument>);
    enum class Kind { text, integer, decimal };
    Kind kind_;
    std::string text_;
    bool negative_ = false;
    uint64_t magnitude_ = 0;
    double value_ = 0;
    int decimals_ = 0;
};

// The text with its placeholders filled: {N} by argument N, {N:forms} by
// the form argument N's number takes. A placeholder without its argument
// stays as written; arguments beyond the text's are left out.
std::string fillText(std::string_view text, Language language,
                     std::initializer_list<Argument> arguments = {});
// The same, appended to `filled` (whose memory is used again).
void appendFilled(std::string& filled, std::string_view text, Language language,
                  std::initializer_list<Argument> arguments = {});

// A moment of the local calendar, as trail shows it.
struct CivilTime {
    int year = 1970;
    int month = 1;  // 1-12
    int day = 1;    // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class Words {
public:
    explicit Words(Language language) : language_(language) {}
    Language language() const { return language_; }

    // The catalogue's text, filled.
    std::string operator()(Text text, std::initializer_list<Argument> arguments = {}) const
    {
        return fillText(catalogueText(text, language_), language_, arguments);
    }
    // The same, appended to `to`: a text made again and again (a title of
    // every piece of a chart) reuses one string's memory.
    void append(std::string& to, Text text, std::initializer_list<Argument> arguments = {}) const
    {
        appendFilled(to, catalogueText(text, language_), language_, arguments);
    }

    std::string integer(int64_t value) const;
    // Rounded to this many decimals (0 to 9); "-" for a value that is no
    // number or infinite.
    std::string decimal(double value, int decimals) const;
    // "45,2 %" of part in whole, with this many decimals; "-" when whole is 0.
    std::string percent(double part, double whole, int decimals = 1) const;

    std::string date(const CivilTime& time) const;      // 15.12.2025, 2025-12-15
    std::string dateTime(const CivilTime& time) const;  // 06:58:00 15.12.2025, 2025-12-15 06:58:00
    std::string longDate(const CivilTime& time) const;  // 15 grudnia 2025, 15 December 2025
    // Day 0 is Monday ... 6 Sunday; month 1 is January. Empty out of range.
    std::string_view weekday(int day) const;
    std::string_view weekdayShort(int day) const;
    std::string_view month(int month) const;

    // "2 d 3 h 05 min", "3 h 05 min", "12 min", "40 s", "0 min": whole
    // minutes (rounded) from a minute on, seconds below; nothing negative.
    std::string duration(double seconds) const;

private:
    std::string_view named(Text first, int index, int count) const;
    Language language_;
};

}  // namespace trail
