#pragma once

struct BuiltinString
{
    int index;
    const char16_t *text;
};

// Sorted by index; indices not listed hold a single blank.
extern const BuiltinString kBuiltinStrings[];
extern const int kBuiltinStringCount;
