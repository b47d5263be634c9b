// Nothing thrown inside the plug-in may reach the host, which is not C++
// and could not catch it. Every export and every callback the host or
// Windows calls runs its body through guarded().
#pragma once

#include <cstdint>

template <class Body>
intptr_t guarded(Body&& body, intptr_t resultOnException = 0) noexcept
{
    try {
        return body();
    } catch (...) {
        return resultOnException;
    }
}
