#pragma once
// KDBPrism: one layer of an extruded triangle between two z-planes; KDBPrisms:
// the structure's prism list.

#include "kdb_flags.h"
#include "kdb_growarray.h"
#include "kdb_regionspointer.h"
#include "kdb_triangles.h"

#include <cstdint>
#include <iosfwd>

class KDBPrisms;

class KDBPrism : public KDBObjectFlags {
public:
    KDBPrism(int32_t index, int32_t triangle, int32_t region, int32_t lowerPlane, int32_t upperPlane,
             KDBPrisms* owner);
    KDBPrism(const KDBPrism&) = delete;
    KDBPrism& operator=(const KDBPrism&) = delete;
    ~KDBPrism() override = default;

    int32_t index;
    int32_t triangle;
    int32_t region;
    int32_t lowerPlane;
    int32_t upperPlane;
    KDBPrisms* owner;
};

class KDBPrisms : public virtual KDBTriangles, public virtual KDBRegionsPointer {
public:
    explicit KDBPrisms(int32_t capacity = 0);
    ~KDBPrisms() override;

    int32_t prismCount() const { return prismList.count(); }

    KDBArray<KDBPrism*> prismList;
    uint8_t oriented = 0;
};
