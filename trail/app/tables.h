// What the console tables of contacts, history, search and stats share.
#pragma once

#include <string>

namespace trail {

// A description on one line of a table: control characters as blanks.
std::string oneLine(std::string text);

}  // namespace trail
