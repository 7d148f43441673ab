#pragma once
// The small lists a structure file can carry besides the mesh: probes,
// circuit element texts, extracts, and user-defined impurity and material
// lists. Each list owns what it holds, taken from the counted heap
// (dw_heap.h) as the structure's other lists are.

#include <structuredb/kdb_growarray.h>

#include <utility/dw_heap.h>
#include <utility/dw_string.h>
#include <recordfile/korfile_item.h>

#include <cstddef>
#include <cstdint>

// The texts the structure keeps as arrays of their own (kept comments,
// electrode names, circuit element texts, "A" texts): a copy of text (null:
// the empty text) cut at limit bytes, counted as kept while it lives, and its
// release. Every such list is filled and emptied through these.
char* KDBCopyText(const char* text, size_t limit = size_t(-1));
void KDBFreeText(char* text) noexcept;

class KDBProbe : public DW_HeapObject {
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
class KDBExtract : public DW_HeapObject {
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
class KDBCodedRecord : public DW_HeapObject {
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
