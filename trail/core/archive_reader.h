// Reading wtw_desc without getting in the messenger's way: every statement
// reads at most a few thousand rows, by rowid, and ends, so the shared lock
// is held for milliseconds and the plug-in's inserts go on in between.
// Nothing is kept from one batch to the next besides the last rowid read.
#pragma once

#include "trail/core/change.h"
#include "trail/core/database.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace trail {

// The plug-in's table and its six columns, in order.
inline constexpr const char* archiveColumns[] = {"contact_id",  "contact_net", "contact_net_sid",
                                                  "status_code", "desc_text",   "change_date"};

// Checks that the database holds wtw_desc with exactly the plug-in's six
// columns. Throws ArchiveError (noTable, otherColumns, notADatabase, locked).
void checkArchiveTable(const Database& database);

// The rows a read covers: those that existed when it began. Rows are only
// ever appended, and an appended row has a larger rowid than any before it.
struct Snapshot {
    bool empty = true;
    int64_t firstRowid = 0;
    int64_t lastRowid = 0;
};
Snapshot takeSnapshot(const Database& database);

enum class ReadOrder { recorded, newestFirst };

struct ReadRequest {
    Snapshot snapshot;
    ReadOrder order = ReadOrder::recorded;
    // Only this contact's rows (the page's selection: by contact_id alone).
    std::optional<std::string> contactId;
    int batchRows = 4096;
};

// Calls visit for every row of the request, in its order. progress, when
// given, is called after each batch with the share of the snapshot read
// (0 to 1). Throws ArchiveError when a statement fails (for instance a lock
// that outlasts the busy time-out); no row's values make it fail.
void readChanges(const Database& database, const ReadRequest& request,
                 const std::function<void(const Change&)>& visit,
                 const std::function<void(double)>& progress = {});

}  // namespace trail
