/*
 * Numbers contacts by a hash table, gathers a summary for each number, and matches both summaries
 * and typed names against the contacts file. During a pass, numberOf turns a row into a number and
 * countChange uses it as an index; takeSummaries then ends the pass, and addDisplayNames fills in
 * names on its result. contactIdNamed stands apart, working from the contacts file alone.
 */
#include "trail/core/contacts.h"

#include "trail/core/text_match.h"

#include "common/text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace trail {

namespace {

// A hash of a text's bytes, eight at a time.
uint64_t hashBytes(uint64_t hash, std::string_view text)
{
    constexpr uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    const char* at = text.data();
    size_t left = text.size();
    for (; left >= 8; at += 8, left -= 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, as the text may start at any alignment.
        std::memcpy(&word, at, 8);
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    }
    uint64_t tail = 0;
    if (left > 0)
        std::memcpy(&tail, at, left);
    // The tail is padded with zeros, so the length is mixed in to tell a text ending in a zero
    // byte from the same text without it.
    hash = (hash ^ tail ^ (static_cast<uint64_t>(text.size()) << 56)) * multiplier;
    return hash ^ (hash >> 32);
}

}  // namespace

uint64_t contactHash(std::string_view contactId, std::string_view network, int32_t sid)
{
    // Each result seeds the next hash, so the sid and the order of the two texts both count.
    return hashBytes(hashBytes(static_cast<uint32_t>(sid), contactId), network);
}

size_t ContactNumbers::numberOf(std::string_view contactId, std::string_view network, int32_t sid,
                                uint64_t hash)
{
    if (!places_.empty()) {
        const size_t mask = places_.size() - 1;
        // The table's size is a power of two, so the mask wraps the index; a free place ends the
        // search, and one exists because at most half are taken.
        for (size_t at = hash & mask; places_[at] != 0; at = (at + 1) & mask) {
            const size_t number = places_[at] - 1;
            const ContactKey& key = keys_[number];
            // The stored hash is compared first, so texts are compared only on a likely match;
            // they still decide, since different contacts can share a hash.
            if (hashes_[number] == hash && key.sid == sid && key.contactId == contactId &&
                key.network == network)
                return number;
        }
    }
    const size_t number = keys_.size();
    keys_.push_back({std::string(contactId), std::string(network), sid});
    hashes_.push_back(hash);
    // The first contact makes 64 places; the 33rd (66 > 64) makes 128. Places depend on the mask,
    // so all are cleared and refilled from the kept hashes, the new contact included.
    if (2 * keys_.size() > places_.size()) {
        places_.assign(std::max<size_t>(64, places_.size() * 2), 0);
        for (size_t each = 0; each < keys_.size(); ++each)
            place(each, hashes_[each]);
    } else {
        place(number, hash);
    }
    return number;
}

void ContactNumbers::place(size_t number, uint64_t hash)
{
    // Looks for no duplicate: the caller has already found the contact absent and made room.
    const size_t mask = places_.size() - 1;
    size_t at = hash & mask;
    while (places_[at] != 0)
        at = (at + 1) & mask;
    places_[at] = number + 1;
}

void countChange(SummaryCount& count, size_t number, const Change& change)
{
    // Numbers may arrive with gaps; the summaries skipped over keep zero changes, and
    // takeSummaries drops them.
    if (number >= count.contacts.size())
        count.contacts.resize(number + 1);
    ContactSummary& contact = count.contacts[number];
    if (contact.changes == 0) {
        contact.contactId = change.contactId;
        contact.network = change.network;
        contact.sid = change.sid;
        contact.first = change;
        contact.last = change;
    }
    // No dates are compared: first and last are right only if changes are counted in date order.
    if (contact.changes++ == 0)
        return;
    // The same contact: its id and network are those it has; the rest is
    // copied into the storage of the last one (every field of Change).
    Change& last = contact.last;
    last.rowid = change.rowid;
    last.sid = change.sid;
    last.statusCode = change.statusCode;
    last.codeIsInteger = change.codeIsInteger;
    last.codeInteger = change.codeInteger;
    last.codeText.assign(change.codeText);
    last.description.assign(change.description);
    last.seconds = change.seconds;
    last.time = change.time;
    last.localOffset = change.localOffset;
}

std::vector<ContactSummary> takeSummaries(SummaryCount& count)
{
    // Once sorted, a summary's position is no longer its contact's number.
    std::vector<ContactSummary> summaries = std::move(count.contacts);
    count.contacts.clear();
    summaries.erase(std::remove_if(summaries.begin(), summaries.end(),
                                   [](const ContactSummary& each) { return each.changes == 0; }),
                    summaries.end());
    std::sort(summaries.begin(), summaries.end(), [](const ContactSummary& a, const ContactSummary& b) {
        return std::tie(a.contactId, a.network, a.sid) < std::tie(b.contactId, b.network, b.sid);
    });
    return summaries;
}

void addDisplayNames(std::vector<ContactSummary>& summaries,
                     const std::vector<host_support::Contact>& known)
{
    for (ContactSummary& summary : summaries) {
        for (const host_support::Contact& contact : known) {
            // The cheap sid test comes first, before any conversion to UTF-8; the first match
            // wins.
            if (contact.sid == summary.sid && host_support::utf8(contact.id) == summary.contactId &&
                host_support::utf8(contact.network) == summary.network) {
                summary.displayName = host_support::utf8(contact.displayName);
                break;
            }
        }
    }
}

std::optional<std::string> contactIdNamed(std::string_view argument,
                                          const std::vector<host_support::Contact>& known,
                                          std::vector<std::string>& ambiguous)
{
    ambiguous.clear();
    const TextMatcher folded(argument);
    // The folded pass runs only when no name matches exactly, so an exact name is not made
    // ambiguous by one differing in case.
    for (const bool exact : {true, false}) {
        std::vector<std::string> ids;
        for (const host_support::Contact& contact : known) {
            const std::string name = host_support::utf8(contact.displayName);
            if (exact ? name == argument : folded.equals(name)) {
                const std::string id = host_support::utf8(contact.id);
                // One id on two networks counts once, since the reader selects by contact id
                // alone.
                if (std::find(ids.begin(), ids.end(), id) == ids.end())
                    ids.push_back(id);
            }
        }
        if (ids.size() == 1)
            return ids.front();
        if (ids.size() > 1) {
            ambiguous = ids;
            return std::nullopt;
        }
    }
    // No name matched: the argument is returned as an id without checking that it exists.
    return std::string(argument);
}

}  // namespace trail
