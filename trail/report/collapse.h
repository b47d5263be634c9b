// --collapse: a contact's repeated reports of an unchanged status and
// description show as one row. The messenger reports a contact's status
// again whenever it connects (and some networks more often), and the
// plug-in records every report; a run of reports by the same contact (id,
// network and sid) with the same status code and description is one
// change, reported `reports` times from `first` to `last`. Nothing in the
// archive changes: collapsing is only how the rows are shown.
#pragma once

#include "trail/core/change.h"

#include <cstdint>

namespace trail {

struct RepeatGroup {
    Change first;            // the change itself: its first report
    Change last;             // its latest report (the same row for one report)
    uint64_t reports = 0;
    uint64_t atLogin = 0;    // reports made in a login burst
};

// One contact's run in the making. Changes come in date order or
// newest first (`newestFirst`), as the command reads them.
struct Collapser {
    bool newestFirst = false;
    bool open = false;
    RepeatGroup group;
};

// Whether `change` repeats the group's change (or `shown`): the same
// contact, status code and description.
bool repeatsChange(const Change& shown, const Change& change);
inline bool repeatsGroup(const RepeatGroup& group, const Change& change)
{
    return repeatsChange(group.first, change);
}

// Adds change to the open run when it repeats it; otherwise hands the run
// to done(const RepeatGroup&) and opens a new one with change.
template <class Done>
void collapseChange(Collapser& collapser, const Change& change, bool atLogin, Done done)
{
    if (collapser.open && repeatsGroup(collapser.group, change)) {
        (collapser.newestFirst ? collapser.group.first : collapser.group.last) = change;
    } else {
        if (collapser.open)
            done(static_cast<const RepeatGroup&>(collapser.group));
        collapser.open = true;
        collapser.group.first = change;
        collapser.group.last = change;
        collapser.group.reports = 0;
        collapser.group.atLogin = 0;
    }
    ++collapser.group.reports;
    if (atLogin)
        ++collapser.group.atLogin;
}

// Hands on the open run, if any.
template <class Done>
void finishCollapse(Collapser& collapser, Done done)
{
    if (collapser.open)
        done(static_cast<const RepeatGroup&>(collapser.group));
    collapser.open = false;
}

}  // namespace trail
