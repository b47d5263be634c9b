// trail export: every change (or the filtered ones) in date order, in one
// of the formats of the table below.
#pragma once

#include "trail/app/context.h"
#include "trail/app/options.h"
#include "trail/core/formats.h"

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace CLI {
class App;
}

namespace trail {

// The export formats: a new one is a writer (core/formats.h) and a row.
struct ExportFormat {
    std::string_view name;
    std::string_view formatValue;   // the --format value that chooses it
    bool excel;                     // chosen with --excel
    std::unique_ptr<ChangeWriter> (*makeWriter)(std::ostream& out, bool collapsed);
};
inline constexpr ExportFormat exportFormats[] = {
    {"csv", "csv", false, makeCsvWriter},
    {"excel-csv", "csv", true, makeExcelCsvWriter},
    {"json", "json", false, makeJsonWriter},
    {"ndjson", "ndjson", false, makeNdjsonWriter},
};

struct ExportOptions {
    std::string format = "csv";
    bool excel = false;
    std::string output;
    std::string contact;
    PeriodOptions period;
    FilterOptions filters;
    TextFilterOption text;
    bool collapse = false;
    DurationOptions durations;
};

void setupExportCommand(CLI::App& app, Context& context);
void runExportCommand(const ExportOptions& options, Context& context);

}  // namespace trail
