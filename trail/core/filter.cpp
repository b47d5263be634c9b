/*
 * Decides whether a change passes a set of optional conditions, and turns comma lists into the
 * values that two of those conditions compare with. Both list parsers split through one helper and
 * append to the caller's vector, so repeated calls add up. An empty vector or unset optional
 * leaves its condition out; those that are set must all hold.
 */
#include "trail/core/filter.h"


#include <algorithm>
#include <cstdint>

namespace trail {

namespace {

// The items of a comma list, blanks around them dropped, empty ones skipped.
std::vector<std::string_view> listItems(std::string_view value)
{
    // The items are views into value's characters, so they must not outlive them.
    std::vector<std::string_view> items;
    size_t begin = 0;
    // begin may equal the size, where substr still gives an empty view: "7," yields "7", then a
    // skipped empty item, and begin 3 ends the loop.
    while (begin <= value.size()) {
        size_t end = value.find(',', begin);
        if (end == std::string_view::npos)
            end = value.size();
        std::string_view item = value.substr(begin, end - begin);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\t'))
            item.remove_suffix(1);
        if (!item.empty())
            items.push_back(item);
        begin = end + 1;
    }
    return items;
}

// Folds only A to Z, byte by byte; letters outside ASCII must match exactly.
bool sameNetwork(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

}  // namespace

bool Filter::accepts(const Change& change) const
{
    if (since || until) {
        if (!change.time || !change.localOffset)
            return false;
        if (since && *change.time < *since)
            return false;
        if (until && *change.time >= *until)
            return false;
    }
    if (!statuses.empty()) {
        const int32_t status = statusSlot(change.statusCode);
        if (std::find(statuses.begin(), statuses.end(), status) == statuses.end())
            return false;
    }
    if (!networks.empty() &&
        std::none_of(networks.begin(), networks.end(),
                     [&](const std::string& network) { return sameNetwork(network, change.network); }))
        return false;
    return !text || text->matches(change.description);
}

bool addStatuses(std::string_view value, std::vector<int32_t>& statuses, std::string& bad)
{
    const std::vector<std::string_view> items = listItems(value);
    if (items.empty()) {
        bad = std::string(value);
        return false;
    }
    for (const std::string_view item : items) {
        if (item.size() == 1 && item[0] >= '1' && item[0] <= '7') {
            statuses.push_back(item[0] - '0');
            continue;
        }
        const TextMatcher name(item);
        bool known = false;
        // Tries all 16 slots without stopping at a match, since several codes can share one name.
        for (int32_t code = 0; code < 16; ++code) {
            if (name.equals(statusText(code))) {
                statuses.push_back(code);
                known = true;
            }
        }
        if (!known) {
            // Items before the bad one stay in statuses, so a false return can leave it partly
            // extended.
            bad = std::string(item);
            return false;
        }
    }
    return true;
}

// A list without items adds nothing and reports nothing, unlike in addStatuses.
void addNetworks(std::string_view value, std::vector<std::string>& networks)
{
    for (const std::string_view item : listItems(value))
        networks.emplace_back(item);
}

}  // namespace trail
