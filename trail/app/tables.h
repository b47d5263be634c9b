// What the console tables of contacts, history, search and stats share:
// dates and descriptions as a table shows them, and column widths that
// hold the language's words.
#pragma once

#include "trail/core/change.h"
#include "trail/words/words.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace trail {

// A moment in local time as the language writes it (Polish as the page
// does, "06:58:00 15.12.2025"); empty where local time cannot represent it.
std::string dateText(const Words& words, double seconds);
// A change's date: empty where the page shows none.
std::string dateText(const Words& words, const Change& change);

// A description on one line of a table: control characters as blanks.
std::string oneLine(std::string text);
// The same added to the end of line.
void appendOneLine(std::string& line, std::string_view text);

// The width of a column that holds each of these texts and two blanks after
// the widest (a date, a status name, the column's heading).
size_t columnWidth(std::initializer_list<std::string_view> texts);

// The widest a status name of the page is, "Wrócę później".
std::string_view widestStatus();

}  // namespace trail
