#include "page/field_text.h"

#include <windows.h>

#include <cwchar>
#include <string>

namespace {

bool isHighSurrogate(wchar_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }

}  // namespace

void copyToField(wchar_t* field, size_t capacity, const wchar_t* source) noexcept
{
    if (!field || capacity == 0)
        return;
    size_t length = source ? wcsnlen(source, capacity) : 0;
    if (length == capacity) {
        // Too long: keep capacity - 1 units, and not half of a pair.
        length = capacity - 1;
        if (length > 0 && isHighSurrogate(source[length - 1]))
            --length;
    }
    if (length > 0)
        wmemcpy(field, source, length);
    wmemset(field + length, L'\0', capacity - length);
}

void utf8ToField(wchar_t* field, size_t capacity, const char* source) noexcept
{
    if (!field || capacity == 0)
        return;
    const int needed = source ? MultiByteToWideChar(CP_UTF8, 0, source, -1, nullptr, 0) : 0;
    if (needed < 1) {
        copyToField(field, capacity, nullptr);
        return;
    }
    if (static_cast<size_t>(needed) <= capacity) {
        const int written = MultiByteToWideChar(CP_UTF8, 0, source, -1, field, needed);
        const size_t end = written > 0 ? static_cast<size_t>(written) - 1 : 0;
        wmemset(field + end, L'\0', capacity - end);
        return;
    }
    // Longer than the field: convert whole, then cut where a whole code
    // point ends (a conversion into a short buffer fails outright).
    try {
        std::wstring whole(static_cast<size_t>(needed), L'\0');
        MultiByteToWideChar(CP_UTF8, 0, source, -1, whole.data(), needed);
        copyToField(field, capacity, whole.c_str());
    } catch (...) {
        copyToField(field, capacity, nullptr);
    }
}
