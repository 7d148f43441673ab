// Formatted output onto a waveform file that remembers the first failure, so
// a writer checks once at the end instead of after every line.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace RawLayouts {

struct TextOut {
    FILE* file;
    bool ok = true;
    void put(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
    {
        if (!ok)
            return;
        va_list args;
        va_start(args, format);
        ok = std::vfprintf(file, format, args) >= 0;
        va_end(args);
    }
};

} // namespace RawLayouts
