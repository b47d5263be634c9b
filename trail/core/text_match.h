// Finding a text in descriptions the way people type it: case and
// diacritics ignored ("zolw" finds "Żółw", "LODZ" finds "Łódź", "strasse"
// finds "STRAẞE"). The folding is Windows' own (canonical decomposition,
// nonspacing marks dropped, lower case by linguistic rules, ß and the
// ligatures expanded to their letters); only what Unicode does not
// decompose is added: the Polish ł, a letter of its own rather than an l
// with a mark.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace trail {

// The folded form of a UTF-8 text, as UTF-16.
std::wstring foldForSearch(std::string_view text);

class TextMatcher {
public:
    explicit TextMatcher(std::string_view needle);
    // True when the folded text contains the folded needle (an empty needle
    // is in every text).
    bool matches(std::string_view text) const;
    // Both texts equal once folded.
    bool equals(std::string_view text) const;

private:
    std::wstring needle_;
    bool asciiNeedle_ = false;   // the folded needle is ASCII
    // What matches answered for the texts met lately, by the hash of their
    // bytes: an archive's descriptions come again and again, and folding
    // one takes Windows' normalisation, so each is folded once (and not
    // copied to be looked up).
    struct Answer {
        std::string text;
        bool found = false;
    };
    mutable std::unordered_map<size_t, Answer> answers_;
};

}  // namespace trail
