/*
 * Creates and releases the texts, probes and record items that the small lists hold by raw
 * pointer; the destructors free them because the arrays release just their own storage.
 */
#include <structuredb/kdb_lists.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

char* KDBCopyText(const char* text, size_t limit)
{
    const size_t n = std::min(std::strlen(text ? text : ""), limit);
    char* copy = new char[n + 1];
    if (n)
        std::memcpy(copy, text, n);
    copy[n] = 0;
    DW_KeptBytes::add(DW_KeptBytes::blockBytes(copy));
    return copy;
}

void KDBFreeText(char* text) noexcept
{
    if (!text)
        return;
    // Subtracted before delete[], because the block must still exist when its size is asked for.
    DW_KeptBytes::add(-DW_KeptBytes::blockBytes(text));
    delete[] text;
}

KDBProbe::KDBProbe(int32_t i, const DW_String& n) : index(i), name(n)
{
    if (name.length() == 0) {
        char buf[24];
        // Widened before the addition, so index 2147483647 gives "#2147483648" without overflow;
        // index 0 gives "#1".
        std::snprintf(buf, sizeof buf, "#%lld", static_cast<long long>(i) + 1);
        name = DW_String::fromCString(buf);
    }
}

KDBProbes::~KDBProbes()
{
    for (int32_t i = 0; i < probes.count(); ++i)
        delete probes[i];
}

KDBCircuitElements::~KDBCircuitElements()
{
    for (int32_t i = 0; i < elements.count(); ++i)
        KDBFreeText(elements[i]);
}

KDBCodedRecord::~KDBCodedRecord()
{
    for (int32_t i = 0; i < items.count(); ++i)
        delete items[i];
}
