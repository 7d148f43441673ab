#include <structuredb/kdb_lists.h>

#include <cstdio>

KDBProbe::KDBProbe(int32_t i, const DW_String& n) : index(i), name(n)
{
    if (name.length() == 0) {
        char buf[24];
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
        delete[] elements[i];
}

KDBCodedRecord::~KDBCodedRecord()
{
    for (int32_t i = 0; i < items.count(); ++i)
        delete items[i];
}
