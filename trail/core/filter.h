// Which changes a command shows: the filters of history, search and export.
#pragma once

#include "trail/core/change.h"
#include "trail/core/text_match.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trail {

struct Filter {
    std::optional<int64_t> since;   // changes at or after
    std::optional<int64_t> until;   // changes before
    std::vector<int32_t> statuses;  // low four bits of the codes shown; empty: all
    std::vector<std::string> networks;   // shown networks, case ignored; empty: all
    std::optional<TextMatcher> text;     // descriptions containing it

    // A change without a time the page could show is outside any period.
    bool accepts(const Change& change) const;
};

// Adds the statuses that a --status value names: a comma list of codes 1
// to 7 and status names as the page shows them (case and diacritics
// ignored: "zajety", "niedostępny"); "Nieznany" stands for every code the
// page calls so. False, with what naming the bad item, for anything else.
bool addStatuses(std::string_view value, std::vector<int32_t>& statuses, std::string& bad);

// Adds the networks of a comma list.
void addNetworks(std::string_view value, std::vector<std::string>& networks);

}  // namespace trail
