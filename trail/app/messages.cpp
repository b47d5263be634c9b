/*
 * Puts values into a message's numbered places, scanning the text once.
 */
#include "trail/app/messages.h"

#include <vector>

namespace trail::messages {

std::string fill(const char* text, std::initializer_list<std::string> values)
{
    const std::vector<std::string> value(values);
    std::string out;
    for (const char* c = text; *c; ++c) {
        // A place without a value, such as %3 with two values, stays as written.
        if (c[0] == '%' && c[1] >= '1' && c[1] <= '9' &&
            static_cast<size_t>(c[1] - '1') < value.size()) {
            out += value[static_cast<size_t>(c[1] - '1')];
            ++c;
        } else {
            out += *c;
        }
    }
    return out;
}

}  // namespace trail::messages
