// The archived contacts: what `trail contacts` lists, and how a contact
// named on the command line is found.
#pragma once

#include "trail/core/archive_reader.h"
#include "trail/core/change.h"

#include "common/contacts_file.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace trail {

// One contact as the page's tree has it: a distinct contact id, network and
// sid of wtw_desc.
struct ContactSummary {
    std::string contactId;
    std::string network;
    int32_t sid = 0;
    std::string displayName;   // from the contacts file; empty when it has none
    int64_t changes = 0;
    Change first;              // the first and last change by date
    Change last;
};

// A contact by its id, network and sid, ordered bytewise by each in turn
// (as SQLite orders texts).
struct ContactKey {
    std::string contactId;
    std::string network;
    int32_t sid = 0;
};
inline bool operator<(const ContactKey& a, const ContactKey& b)
{
    return std::tie(a.contactId, a.network, a.sid) < std::tie(b.contactId, b.network, b.sid);
}
inline bool operator==(const ContactKey& a, const ContactKey& b)
{
    return a.sid == b.sid && a.contactId == b.contactId && a.network == b.network;
}

// The hash ContactNumbers keys a contact by.
uint64_t contactHash(std::string_view contactId, std::string_view network, int32_t sid);

// The contacts met in a pass, each numbered in the order first met, so
// that the work of every row is keyed by a number: a hash of the row's
// bytes finds it in a table of numbers, compared with the key it names,
// without a copy of the texts once the contact is known.
class ContactNumbers {
public:
    size_t numberOf(std::string_view contactId, std::string_view network, int32_t sid)
    {
        return numberOf(contactId, network, sid, contactHash(contactId, network, sid));
    }
    // By the hash the reader made, where it did.
    size_t numberOf(const Change& change)
    {
        return numberOf(change.contactId, change.network, change.sid,
                        change.contactHash != 0
                            ? change.contactHash
                            : contactHash(change.contactId, change.network, change.sid));
    }
    const ContactKey& key(size_t number) const { return keys_[number]; }
    size_t size() const { return keys_.size(); }

private:
    size_t numberOf(std::string_view contactId, std::string_view network, int32_t sid,
                    uint64_t hash);
    void place(size_t number, uint64_t hash);
    // Open addressing: each place holds a number + 1, or 0 when free; at
    // most half of them are taken.
    std::vector<size_t> places_;
    std::vector<uint64_t> hashes_;   // by number
    std::vector<ContactKey> keys_;
};

// The summaries in the making, for a pass over the archive that reads it
// for more than them: each change counted in date order, then the
// summaries taken ordered by contact id, network and sid (ContactKey).
struct SummaryCount {
    std::vector<ContactSummary> contacts;   // by the contact's number
};
// number: the change's contact's (ContactNumbers).
void countChange(SummaryCount& count, size_t number, const Change& change);
std::vector<ContactSummary> takeSummaries(SummaryCount& count);

// Gives each summary the display name the contacts file has for its id,
// network and sid.
void addDisplayNames(std::vector<ContactSummary>& summaries,
                     const std::vector<host_support::Contact>& known);

// The contact id that `argument` names: a display name of the contacts
// file (exactly, else with case and diacritics ignored), otherwise the
// argument itself as an id. When a name belongs to contacts of different
// ids, ambiguous lists them and the result is empty.
std::optional<std::string> contactIdNamed(std::string_view argument,
                                          const std::vector<host_support::Contact>& known,
                                          std::vector<std::string>& ambiguous);

}  // namespace trail
