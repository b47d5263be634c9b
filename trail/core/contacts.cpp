#include "trail/core/contacts.h"

#include "trail/core/text_match.h"

#include "common/text.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace trail {

void countChange(SummaryCount& count, const Change& change)
{
    const std::tuple<std::string_view, std::string_view, int32_t> key(change.contactId,
                                                                      change.network, change.sid);
    auto found = count.contacts.find(key);
    if (found == count.contacts.end())
        found = count.contacts.emplace(std::make_tuple(change.contactId, change.network, change.sid),
                                       ContactSummary{})
                    .first;
    ContactSummary& contact = found->second;
    if (contact.changes == 0) {
        contact.contactId = change.contactId;
        contact.network = change.network;
        contact.sid = change.sid;
        contact.first = change;
    }
    ++contact.changes;
    contact.last = change;
}

std::vector<ContactSummary> takeSummaries(SummaryCount& count)
{
    std::vector<ContactSummary> summaries;
    summaries.reserve(count.contacts.size());
    for (auto& entry : count.contacts)
        summaries.push_back(std::move(entry.second));
    count.contacts.clear();
    return summaries;
}

void addDisplayNames(std::vector<ContactSummary>& summaries,
                     const std::vector<host_support::Contact>& known)
{
    for (ContactSummary& summary : summaries) {
        for (const host_support::Contact& contact : known) {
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
    for (const bool exact : {true, false}) {
        std::vector<std::string> ids;
        for (const host_support::Contact& contact : known) {
            const std::string name = host_support::utf8(contact.displayName);
            if (exact ? name == argument : folded.equals(name)) {
                const std::string id = host_support::utf8(contact.id);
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
    return std::string(argument);
}

}  // namespace trail
