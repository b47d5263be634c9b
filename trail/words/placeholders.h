// The placeholders of the catalogue's texts, read the same way when the
// build checks the catalogue and when a text is filled:
//
//   {N}                 argument N (1 to 9), as the language writes it
//   {N:form|form|...}   the form that argument N's number asks for:
//                       Polish one|few|many, or one|few|many|fraction
//                       (1 zmiana, 2 zmiany, 5 zmian, 1,5 zmiany), English
//                       one|other (1 change, 2 changes, 1.5 changes)
//
// Any other brace is text as it stands ("{", "{x}", "{1" stay as written).
#pragma once

#include <cstddef>
#include <string_view>

namespace trail {

struct Placeholder {
    bool found = false;      // a placeholder starts at the position asked about
    int argument = 0;        // 1-based
    size_t end = 0;          // just after its '}'
    std::string_view forms;  // a choice's forms, '|' between them; empty for a value
    int formCount = 0;       // 0 for a value
};

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The placeholder that starts at text[at], when one does.
constexpr Placeholder placeholderAt(std::string_view text, size_t at)
{
    Placeholder none;
    if (at >= text.size() || text[at] != '{')
        return none;
    size_t i = at + 1;
    if (i + 1 >= text.size() || !isAsciiDigit(text[i]) || text[i] == '0')
        return none;
    const int argument = text[i++] - '0';
    Placeholder found;
    found.found = true;
    found.argument = argument;
    if (text[i] == '}') {
        found.end = i + 1;
        return found;
    }
    if (text[i] != ':')
        return none;
    const size_t formsBegin = i + 1;
    int count = 1;
    for (i = formsBegin; i < text.size() && text[i] != '}'; ++i) {
        if (text[i] == '{')
            return none;
        if (text[i] == '|')
            ++count;
    }
    if (i >= text.size())
        return none;
    found.forms = text.substr(formsBegin, i - formsBegin);
    found.formCount = count;
    found.end = i + 1;
    return found;
}

// The arguments a text uses, argument N as bit N - 1; formsWrong is set
// when a choice has a number of forms other than the language's.
struct PlaceholderUse {
    unsigned arguments = 0;
    bool formsWrong = false;
};
constexpr PlaceholderUse placeholdersOf(std::string_view text, int minForms, int maxForms)
{
    PlaceholderUse use;
    for (size_t i = 0; i < text.size();) {
        const Placeholder placeholder = placeholderAt(text, i);
        if (!placeholder.found) {
            ++i;
            continue;
        }
        use.arguments |= 1u << (placeholder.argument - 1);
        if (placeholder.formCount != 0 &&
            (placeholder.formCount < minForms || placeholder.formCount > maxForms))
            use.formsWrong = true;
        i = placeholder.end;
    }
    return use;
}

}  // namespace trail
