// The language trail writes in: Polish or English, as the user's Windows
// speaks (Polish for Polish, English for every other language), unless the
// command line says otherwise with --lang pl|en.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trail {

enum class Language { polish, english };

// The language for a Windows language identifier: its primary language
// Polish gives Polish, everything else English.
Language languageOfWindows(unsigned short languageId);
// The language of this user's Windows interface (GetUserDefaultUILanguage).
Language userInterfaceLanguage();

// "pl" or "en", any case; nothing for another value.
std::optional<Language> languageNamed(std::string_view code);
// "pl" or "en".
const char* languageCode(Language language);

// What the command line says with --lang VALUE or --lang=VALUE (the last
// one given; nothing after "--", which ends the options).
struct LanguageOption {
    bool given = false;
    bool hasValue = false;  // false for a --lang at the end of the line
    std::string value;
    std::optional<Language> language;  // empty when the value names none
};
LanguageOption findLanguageOption(const std::vector<std::string>& arguments);

}  // namespace trail
