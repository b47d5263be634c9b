/*
 * Turns seconds, shares and rates into short display text, each function settling input it cannot
 * show before it prints.
 */
#include "trail/report/figures.h"

#include <cmath>
#include <cstdio>

namespace trail {

std::string durationText(double seconds)
{
    char text[64];
    // Written as a negation so that NaN becomes 0 too.
    if (!(seconds >= 0))
        seconds = 0;
    // From 59.5 on, rounding would give "60 s"; the minutes below give "1 min".
    if (seconds < 59.5 && seconds > 0) {
        std::snprintf(text, sizeof text, "%.0f s", std::floor(seconds + 0.5));
        return text;
    }
    // Rounded before it is split, so a carry reaches the hours: 7199 s is 120 minutes, "2 h 00
    // min", not "1 h 60 min".
    const double minutes = std::floor(seconds / 60 + 0.5);
    const double days = std::floor(minutes / 1440);
    const int hours = static_cast<int>(std::fmod(minutes, 1440) / 60);
    const int rest = static_cast<int>(std::fmod(minutes, 60));
    if (days > 0)
        std::snprintf(text, sizeof text, "%.0f d %d h %02d min", days, hours, rest);
    else if (hours > 0)
        std::snprintf(text, sizeof text, "%d h %02d min", hours, rest);
    else
        std::snprintf(text, sizeof text, "%d min", rest);
    return text;
}

std::string shareText(double part, double whole)
{
    if (!(whole > 0))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100 * part / whole);
    return text;
}

std::string perDayText(uint64_t changes, double seconds)
{
    if (!(seconds > 0))
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(changes) * 86400 / seconds);
    return text;
}

}  // namespace trail
