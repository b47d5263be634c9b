#include "trail/core/contacts.h"

#include "trail/core/text_match.h"

#include "common/text.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace trail {

size_t ContactNumbers::numberOf(std::string_view contactId, std::string_view network, int32_t sid)
{
    // Ids and networks may hold any byte but a zero one (a text ends there).
    joined_.assign(contactId).push_back('\0');
    joined_.append(network).push_back('\0');
    joined_.append(reinterpret_cast<const char*>(&sid), sizeof sid);
    const auto found = numbers_.find(joined_);
    if (found != numbers_.end())
        return found->second;
    const size_t number = keys_.size();
    numbers_.emplace(joined_, number);
    keys_.push_back({std::string(contactId), std::string(network), sid});
    return number;
}

void countChange(SummaryCount& count, size_t number, const Change& change)
{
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
