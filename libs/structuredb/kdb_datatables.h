#pragma once
// KDBDataTables: the structure's numeric tables whose columns are quantities.

#include "kdb_tableiddb.h"

class KDBDataTables : public KDBTableIdDB {
public:
    KDBDataTables() = default;
    ~KDBDataTables() override = default;
};
