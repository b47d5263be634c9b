#include "trail/core/text_match.h"

#include "common/text.h"

#include <windows.h>

#include <functional>
#include <vector>

namespace trail {

namespace {

// Letters that fold to a base letter though Unicode gives them no
// decomposition.
wchar_t baseLetter(wchar_t c)
{
    switch (c) {
    case L'\u0141':   // Ł
        return L'L';
    case L'\u0142':   // ł
        return L'l';
    default:
        return c;
    }
}

bool isAscii(std::string_view text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

std::wstring decompose(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    int capacity = NormalizeString(NormalizationD, text.data(), length, nullptr, 0);
    // The estimate may fall short; Windows then asks for more.
    for (int attempt = 0; capacity > 0 && attempt < 4; ++attempt) {
        std::wstring out(static_cast<size_t>(capacity), L'\0');
        const int written = NormalizeString(NormalizationD, text.data(), length, out.data(), capacity);
        if (written > 0) {
            out.resize(static_cast<size_t>(written));
            return out;
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER)
            break;
        capacity = -written > capacity ? -written : capacity * 2;
    }
    return text;   // not normalisable (an unpaired surrogate): as it is
}

// Lower case by Windows' linguistic rules, which fold more than the file
// system's table does (capital sharp s, U+1E9E, to U+00DF among them).
std::wstring lowerCase(const std::wstring& text)
{
    if (text.empty())
        return text;
    const int length = static_cast<int>(text.size());
    std::wstring out(text.size(), L'\0');
    const int written = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE | LCMAP_LINGUISTIC_CASING,
                                      text.data(), length, out.data(), length, nullptr, nullptr, 0);
    if (written <= 0)
        return text;
    out.resize(static_cast<size_t>(written));
    return out;
}

// The letters that fold to two: ß to "ss", æ to "ae", œ to "oe", the
// ligatures ﬁ, ﬂ, ... to their letters, as Windows expands them.
std::wstring expandLigatures(const std::wstring& text)
{
    if (text.empty())
        return text;
    const int length = static_cast<int>(text.size());
    const int needed = FoldStringW(MAP_EXPAND_LIGATURES, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return text;
    std::wstring out(static_cast<size_t>(needed), L'\0');
    const int written = FoldStringW(MAP_EXPAND_LIGATURES, text.data(), length, out.data(), needed);
    if (written <= 0)
        return text;
    out.resize(static_cast<size_t>(written));
    return out;
}

}  // namespace

std::wstring foldForSearch(std::string_view text)
{
    if (isAscii(text)) {
        std::wstring out(text.size(), L'\0');
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            out[i] = static_cast<wchar_t>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return out;
    }
    std::wstring units = host_support::wide(text);
    for (wchar_t& c : units)
        c = baseLetter(c);
    const std::wstring decomposed = decompose(units);
    if (decomposed.empty())
        return decomposed;
    std::vector<WORD> types(decomposed.size());
    if (!GetStringTypeW(CT_CTYPE3, decomposed.data(), static_cast<int>(decomposed.size()),
                        types.data()))
        return expandLigatures(lowerCase(decomposed));
    std::wstring bare;
    bare.reserve(decomposed.size());
    for (size_t i = 0; i < decomposed.size(); ++i)
        if (!(types[i] & C3_NONSPACING))
            bare += decomposed[i];
    return expandLigatures(lowerCase(bare));
}

TextMatcher::TextMatcher(std::string_view needle) : needle_(foldForSearch(needle))
{
    asciiNeedle_ = true;
    for (const wchar_t c : needle_)
        asciiNeedle_ = asciiNeedle_ && c < 0x80;
}

bool TextMatcher::matches(std::string_view text) const
{
    if (needle_.empty())
        return true;
    if (isAscii(text)) {
        // An ASCII text folds to its lower case letters: searched as it is.
        if (!asciiNeedle_ || needle_.size() > text.size())
            return false;
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        for (size_t at = 0; at + needle_.size() <= text.size(); ++at) {
            size_t i = 0;
            while (i < needle_.size() && lower(text[at + i]) == static_cast<char>(needle_[i]))
                ++i;
            if (i == needle_.size())
                return true;
        }
        return false;
    }
    constexpr size_t mostAnswers = 4096;
    const size_t hash = std::hash<std::string_view>{}(text);
    auto known = answers_.find(hash);
    if (known != answers_.end() && known->second.text == text)
        return known->second.found;
    const bool found = foldForSearch(text).find(needle_) != std::wstring::npos;
    if (known == answers_.end()) {
        // Another text of the same hash gives its place to this one.
        if (answers_.size() >= mostAnswers)
            answers_.clear();
        known = answers_.emplace(hash, Answer()).first;
    }
    known->second.text.assign(text);
    known->second.found = found;
    return found;
}

bool TextMatcher::equals(std::string_view text) const { return foldForSearch(text) == needle_; }

}  // namespace trail
