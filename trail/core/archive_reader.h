// Reading wtw_desc without getting in the messenger's way: every statement
// reads at most a batch of rows, by rowid, for at most about 20 ms, and
// ends, so the shared lock is held for milliseconds and the plug-in's
// inserts go on in between.
// Nothing of a batch is kept once its rows are handed on.
//
// Every read is in date order: change_date as the page reads it, the rowid
// breaking ties (newest first: the reverse). The rows in rowid order form
// runs whose dates never decrease; an archive whose clock was never set
// back is one run, and its rowid order is its date order. The snapshot
// finds the runs with a light pass over (rowid, change_date). A few runs
// are merged, each read by its own rowid range in batches, so memory stays
// within a batch of rows; an archive of very many runs (a table made by
// hand) has every row's (date, rowid) sorted in memory instead, and its
// rows read in that order, a batch at a time.
#pragma once

#include "trail/core/change.h"
#include "trail/core/database.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace trail {

// The plug-in's six columns; trail reads them by name, in any order.
inline constexpr const char* archiveColumns[] = {"contact_id",  "contact_net", "contact_net_sid",
                                                  "status_code", "desc_text",   "change_date"};

// Checks that wtw_desc is a table with rowids holding the plug-in's six
// columns (others beside them are left alone). Throws ArchiveError: noTable
// (also for a view or a table WITHOUT ROWID, which the message names),
// otherColumns (naming the missing ones), notADatabase, locked.
void checkArchiveTable(const Database& database);

// Where a row stands in date order.
struct RowKey {
    double seconds = 0;   // change_date as the page reads it
    int64_t rowid = 0;
};
inline bool operator<(const RowKey& a, const RowKey& b)
{
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.rowid < b.rowid);
}

// A stretch of rows, in rowid order, whose dates never decrease.
struct DateRun {
    RowKey first;
    RowKey last;
};

// How date order differs from rowid order, when it does.
struct DateOrder {
    std::vector<DateRun> runs;   // two or more, in rowid order
    size_t overlap = 0;          // the most runs whose dates overlap at one moment
    // Every row's key in date order, when the runs were too many to merge.
    std::vector<RowKey> sorted;
};

// The most runs merged: beyond either limit the keys are sorted instead.
struct MergeLimits {
    size_t runs = 4096;
    size_t overlap = 64;
};

struct LightPass;

// The rows a read covers: those that existed when it began. Rows are only
// ever appended, and an appended row has a larger rowid than any before it.
struct Snapshot {
    bool empty = true;
    int64_t firstRowid = 0;
    int64_t lastRowid = 0;
    bool utf16 = false;   // the database keeps its texts in UTF-16, as the messenger's does
    // What the light pass finds; not yet known while it runs (pending).
    int64_t rows = 0;
    double latestSeconds = 0;   // the date of the row last in date order
    std::shared_ptr<const DateOrder> order;   // null: rowid order is date order
    std::shared_ptr<LightPass> pending;
};
// The snapshot's bounds, and over a large table its light pass begun on
// threads of their own: readChanges reads the first rows meanwhile, as if
// rowid order were date order, and hands them on once the pass says it is.
// The database must outlive the snapshot's copies or its settling.
Snapshot beginSnapshot(const Database& database, const MergeLimits& limits = {});
// The snapshot once its light pass has ended (the same where none runs).
Snapshot settle(const Database& database, const Snapshot& snapshot);
// beginSnapshot, settled.
Snapshot takeSnapshot(const Database& database, const MergeLimits& limits = {});
// The rows of a snapshot, or while its light pass runs the most it can hold.
inline int64_t rowsAtMost(const Snapshot& snapshot)
{
    if (!snapshot.pending)
        return snapshot.rows;
    const long double rowids = static_cast<long double>(snapshot.lastRowid) - snapshot.firstRowid + 1;
    return rowids >= 9e18L ? INT64_MAX : static_cast<int64_t>(rowids);
}

enum class ReadOrder { byDate, newestFirst };

struct ReadRequest {
    Snapshot snapshot;
    ReadOrder order = ReadOrder::byDate;
    // Only this contact's rows (the page's selection: by contact_id alone).
    std::optional<std::string> contactId;
    int batchRows = 4096;   // the most rows a statement reads
};

// Calls visit for every row of the request, in its order. progress, when
// given, is called after each batch with the share of the snapshot read
// (0 to 1). Throws ArchiveError when a statement fails (for instance a lock
// that outlasts the busy time-out); no row's values make it fail.
void readChanges(const Database& database, const ReadRequest& request,
                 const std::function<void(const Change&)>& visit,
                 const std::function<void(double)>& progress = {});

}  // namespace trail
