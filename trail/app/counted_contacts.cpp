#include "trail/app/counted_contacts.h"

#include "trail/app/tables.h"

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
    const Snapshot snapshot = takeSnapshot(database);
    ProgressBar progress(context.streams.err, context.wantsProgress(snapshot));
    const auto pass = [&](int done) {
        return [&, done](double share) { progress.show((done + share) / 2); };
    };
    FirstPass first = readSessions(database, snapshot, question.rules, true, pass(0));
    CountedContacts counted{arrange(std::move(first.summaries)),
                            periodOf(question, first.sessions)};
    countContactTime(database, snapshot, question, first.sessions, counted.period,
                     counted.contacts, {}, pass(1));
    progress.finish();
    return counted;
}

std::string lastSeenText(const Words& words, const ContactTime& time, const Period& period)
{
    if (time.availableSeen)
        return dateText(words, time.lastAvailable);
    return words(isWholeArchive(period) ? Text::neverSeen : Text::neverSeenInPeriod);
}

}  // namespace trail
