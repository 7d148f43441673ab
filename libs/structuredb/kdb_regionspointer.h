#pragma once
// KDBRegionsPointer: the polymorphic root of the structure's lists. Points,
// nodes, edges and elements reach the region set through it, and a whole
// structure is deleted through its virtual destructor.

class KDBRegions;

class KDBRegionsPointer {
public:
    KDBRegionsPointer() = default;
    KDBRegionsPointer(const KDBRegionsPointer&) = delete;
    KDBRegionsPointer& operator=(const KDBRegionsPointer&) = delete;
    virtual ~KDBRegionsPointer() = default;

    // Set by the region set of the same object when it is constructed.
    KDBRegions* regionSet = nullptr;
};
