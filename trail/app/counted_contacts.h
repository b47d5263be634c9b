// The pass that contacts and stats make over the archive: the messenger's
// sessions with every contact's summary and its time over the period
// asked for.
#pragma once

#include "trail/app/context.h"
#include "trail/core/filter.h"
#include "trail/report/report_html.h"
#include "trail/report/statistics.h"

#include <functional>
#include <string>
#include <vector>

namespace trail {

// The question of a period of the filter's dates, under these rules.
TimeQuestion timeQuestion(const Filter& period, const DurationRules& rules);

struct CountedContacts {
    std::vector<ContactReport> contacts;
    Period period;
};
// arrange makes the contacts to count of the summaries (names, order, the
// one contact asked for).
CountedContacts countContacts(
    Context& context, const Database& database, const TimeQuestion& question,
    const std::function<std::vector<ContactReport>(std::vector<ContactSummary>)>& arrange);

// When the contact was last seen online, as contacts and stats write it:
// "never" where no moment is known ("never in the period" for a period of
// --since or --until).
std::string lastSeenText(const Words& words, const ContactTime& time, const Period& period);

}  // namespace trail
