#include "trail/app/tables.h"

#include "trail/core/formats.h"
#include "trail/report/calendar.h"

#include <algorithm>

namespace trail {

std::string dateText(const Words& words, double seconds)
{
    LocalMoment moment;
    if (!localMoment(seconds, moment))
        return {};
    return words.dateTime({moment.year, moment.month, moment.day, moment.hour, moment.minute,
                           static_cast<int>(moment.second)});
}

std::string dateText(const Words& words, const Change& change)
{
    // The page's date is the local time of the seconds cut toward zero.
    if (!change.localOffset || !change.time)
        return {};
    return dateText(words, static_cast<double>(*change.time));
}

std::string oneLine(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

size_t columnWidth(std::initializer_list<std::string_view> texts)
{
    size_t widest = 0;
    for (const std::string_view text : texts)
        widest = std::max(widest, textWidth(text));
    return widest + 2;
}

std::string_view widestStatus()
{
    static const std::string widest = [] {
        std::string found;
        for (int32_t code = 0; code < 16; ++code) {
            const std::string name = statusText(code);
            if (textWidth(name) > textWidth(found))
                found = name;
        }
        return found;
    }();
    return widest;
}

}  // namespace trail
