/*
 * Finds a language from two independent sources, the Windows user interface and a --lang on the
 * command line, and leaves the choice between them to the caller. Both paths end in the same
 * two-value Language; a --lang value that names neither leaves the result empty instead of falling
 * back to English.
 */
#include "trail/words/language.h"

#include <windows.h>

namespace trail {

Language languageOfWindows(unsigned short languageId)
{
    // Only the primary part of the identifier counts, so 0x0415 is reduced to 0x15, which is
    // LANG_POLISH, and the regional part has no effect.
    return PRIMARYLANGID(languageId) == LANG_POLISH ? Language::polish : Language::english;
}

Language userInterfaceLanguage() { return languageOfWindows(GetUserDefaultUILanguage()); }

std::optional<Language> languageNamed(std::string_view code)
{
    // Folds only A to Z of the typed code, whatever the locale, so the name passed in must be
    // lower case.
    const auto is = [&](std::string_view name) {
        if (code.size() != name.size())
            return false;
        for (size_t i = 0; i < code.size(); ++i) {
            const char c =
                code[i] >= 'A' && code[i] <= 'Z' ? static_cast<char>(code[i] - 'A' + 'a') : code[i];
            if (c != name[i])
                return false;
        }
        return true;
    };
    if (is("pl"))
        return Language::polish;
    if (is("en"))
        return Language::english;
    return std::nullopt;
}

const char* languageCode(Language language) { return language == Language::polish ? "pl" : "en"; }

LanguageOption findLanguageOption(const std::vector<std::string>& arguments)
{
    constexpr std::string_view option = "--lang";
    LanguageOption found;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--")
            break;
        if (argument == option) {
            found.given = true;
            found.hasValue = i + 1 < arguments.size();
            // Stepping over the value keeps it from being read as an argument of its own: in
            // "--lang --" the "--" is the value and does not end the search.
            found.value = found.hasValue ? arguments[++i] : std::string();
        } else if (argument.size() > option.size() && argument.substr(0, option.size()) == option &&
                 argument[option.size()] == '=') {
            found.given = true;
            found.hasValue = true;
            found.value = std::string(argument.substr(option.size() + 1));
        } else {
            continue;
        }
        found.language = found.hasValue ? languageNamed(found.value) : std::nullopt;
    }
    return found;
}

}  // namespace trail
