#pragma once
// KDBTableIdDB: the structure's dictionary of table variables (user quantity ids).

#include "kdb_lists.h"
#include "kdb_regions.h"

class KDBTableIdDB : public virtual KDBRegions, public virtual KDBProbes, public virtual KDBCircuitElements {
public:
    KDBTableIdDB() = default;
    ~KDBTableIdDB() override = default;
};
