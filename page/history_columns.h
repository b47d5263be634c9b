// The history list's columns, from the left. The history query
// (statements::selectContactHistory) gives its values in the same order:
// status_code, desc_text, change_date. The stand-in host and the tests read
// the list by these numbers too.
#pragma once

namespace history_column {

inline constexpr int status = 0;
inline constexpr int description = 1;
inline constexpr int date = 2;
inline constexpr int count = 3;

}  // namespace history_column
