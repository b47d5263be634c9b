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

// The summaries in the making, for a pass over the archive that reads it
// for more than them: each change counted in date order, then the
// summaries taken ordered by contact id, network and sid (bytewise, as
// SQLite orders texts).
struct SummaryCount {
    std::map<std::tuple<std::string, std::string, int32_t>, ContactSummary, std::less<>> contacts;
};
void countChange(SummaryCount& count, const Change& change);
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
