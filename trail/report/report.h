// `trail report`: the whole HTML report of an archive, streamed.
//
// Passes over the archive, each in short statements: the messenger's
// sessions with the contacts' summaries, then their time; then the
// sections. A section needs its contact's changes twice (the timeline
// oldest first, the history newest first), so contacts are taken in
// batches of at most `rowBudget` changes together: a pass keeps the
// batch's changes (the time's pass those of the first batch), and their
// sections are written from them. A contact with more changes than that
// has passes of its own, the changes streamed, none kept. Memory is
// bounded by the budget and the per-contact totals, not by the archive.
#pragma once

#include "trail/report/statistics.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace trail {

struct ReportRequest {
    std::string archiveName;   // as the report's head shows it
    TimeQuestion question;
    bool collapse = false;
    int64_t rowBudget = 100000;
};

void writeReport(std::ostream& out, const Database& database, const Snapshot& snapshot,
                 const std::vector<host_support::Contact>& known, const ReportRequest& request,
                 const PassProgress& progress);

}  // namespace trail
