#pragma once
// The small lists a structure file can carry besides the mesh: probes,
// circuit element texts, extracts, and user-defined impurity and material
// lists. Each list owns what it holds.

#include <structuredb/kdb_growarray.h>

#include <utility/dw_string.h>
#include <recordfile/korfile_item.h>

#include <cstdint>

class KDBProbe {
public:
    KDBProbe(int32_t index, const DW_String& name);
    virtual ~KDBProbe() = default;

    int32_t index;
    DW_String name;
};

class KDBProbes {
public:
    KDBProbes() : probes(10) {}
    KDBProbes(const KDBProbes&) = delete;
    KDBProbes& operator=(const KDBProbes&) = delete;
    virtual ~KDBProbes();

    KDBArray<KDBProbe*> probes;
};

class KDBCircuitElements {
public:
    KDBCircuitElements() : elements(10) {}
    KDBCircuitElements(const KDBCircuitElements&) = delete;
    KDBCircuitElements& operator=(const KDBCircuitElements&) = delete;
    virtual ~KDBCircuitElements();

    KDBArray<char*> elements;
};

// The structure deletes an extract's value items before the extract itself.
class KDBExtract {
public:
    KDBExtract() : ids(10), values(10) {}
    KDBExtract(const KDBExtract&) = delete;
    KDBExtract& operator=(const KDBExtract&) = delete;
    virtual ~KDBExtract() = default;

    KDBArray<int32_t> ids;
    KDBArray<KorFileItem*> values;
};

// A user-defined record: an id and one item per code of its list. The two
// kinds stay distinct types so that neither list takes the other's records.
class KDBCodedRecord {
public:
    KDBCodedRecord() : items(10) {}
    KDBCodedRecord(const KDBCodedRecord&) = delete;
    KDBCodedRecord& operator=(const KDBCodedRecord&) = delete;
    virtual ~KDBCodedRecord();

    int32_t id = 0;
    KDBArray<KorFileItem*> items;
};

class KDBImpurities : public KDBCodedRecord {};
class KDBMaterials : public KDBCodedRecord {};
