#pragma once
// The multilevel refinement data of adaptive simulations: box resolutions and lines.

#include "kdb_datatables.h"
#include "kdb_junk.h"

class KDBMultilevelBoxResolutions : public virtual KDBDataTables, public virtual KDBJunk {
public:
    KDBMultilevelBoxResolutions() = default;
    ~KDBMultilevelBoxResolutions() override = default;
};

class KDBMultilevelLines : public virtual KDBDataTables,
                           public virtual KDBJunk,
                           public virtual KDBMultilevelBoxResolutions {
public:
    KDBMultilevelLines() = default;
    ~KDBMultilevelLines() override = default;
};
