/*
 * Makes one pass over the archive from a single snapshot and joins each contact's summary with its
 * counted time. The caller's arrange function may reorder or drop summaries in between, so times
 * are matched by contact key and not by position. lastSeenText then turns such a time into a date
 * or a form of "never".
 */
#include "trail/app/counted_contacts.h"

#include "trail/app/tables.h"

#include <map>

namespace trail {

TimeQuestion timeQuestion(const Filter& period, const DurationRules& rules)
{
    TimeQuestion question;
    question.since = period.since;
    question.until = period.until;
    question.rules = rules;
    return question;
}

CountedContacts countContacts(
    Context& context, const Database& database, const TimeQuestion& question,
    const std::function<std::vector<ContactReport>(std::vector<ContactSummary>)>& arrange)
{
    const Snapshot snapshot = beginSnapshot(database);
    ProgressBar progress(context.streams.err,
                         [&] { return context.wantsProgress(database, snapshot); });
    CountedTime pass = countInOnePass(database, snapshot, question,
                                      [&](double share) { progress.show(share); });
    progress.finish();
    // Each contact's time by its key, for the contacts as arranged.
    std::map<ContactKey, ContactTime> times;
    // Summaries and times run in parallel, index by index, until arrange receives the summaries,
    // so the map has to be filled first.
    for (size_t i = 0; i < pass.summaries.size(); ++i) {
        const ContactSummary& summary = pass.summaries[i];
        times.emplace(ContactKey{summary.contactId, summary.network, summary.sid}, pass.times[i]);
    }
    CountedContacts counted{arrange(std::move(pass.summaries)), pass.period};
    for (ContactReport& contact : counted.contacts) {
        const ContactSummary& summary = contact.summary;
        // arrange must leave contactId, network and sid as they were: a changed key would get a
        // default ContactTime here.
        contact.time = times[ContactKey{summary.contactId, summary.network, summary.sid}];
    }
    return counted;
}

std::string lastSeenText(const Words& words, const ContactTime& time, const Period& period)
{
    if (time.availableSeen)
        return dateText(words, time.lastAvailable);
    return words(isWholeArchive(period) ? Text::neverSeen : Text::neverSeenInPeriod);
}

}  // namespace trail
