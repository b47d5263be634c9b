// Texts copied into fixed-size UTF-16 fields. A text longer than its field
// is cut to the field's capacity minus one code unit, never between the
// two halves of a surrogate pair; the field always ends terminated and
// the units after the text are zero.
#pragma once

#include <cstddef>

// Copies source (null: the empty text) into field. A capacity of 0 writes
// nothing.
void copyToField(wchar_t* field, size_t capacity, const wchar_t* source) noexcept;

// Converts source, zero-terminated UTF-8 (null: the empty text), into
// field. A text that converts to nothing gives the empty text.
void utf8ToField(wchar_t* field, size_t capacity, const char* source) noexcept;
