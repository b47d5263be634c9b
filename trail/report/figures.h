// How the statistics and the report write their figures.
#pragma once

#include <cstdint>
#include <string>

namespace trail {

// "2 d 3 h 05 min", "3 h 05 min", "12 min", "40 s", "0 min": whole minutes
// (rounded) from a minute on, seconds below.
std::string durationText(double seconds);

// "45.2 %" of part in whole; "-" when whole is 0.
std::string shareText(double part, double whole);

// Changes a day over a period of `seconds`, "3.25"; "-" for an empty period.
std::string perDayText(uint64_t changes, double seconds);

}  // namespace trail
