#pragma once
// KDBJunk: the structure parameters, a small keyed list of (id, value) pairs
// in insertion order in which the first entry of an id counts.

#include <structuredb/kdb_growarray.h>

#include <cstdint>

class KDBJunk {
public:
    KDBJunk();
    KDBJunk(const KDBJunk&) = delete;
    KDBJunk& operator=(const KDBJunk&) = delete;
    ~KDBJunk() = default;

    int32_t parameterCount() const { return ids.count(); }
    int32_t parameterId(int32_t index) const;
    double parameterValue(int32_t index) const;
    // Id 18 (impurity id version) always reads 1.0 here.
    double value(int32_t id) const;
    bool find(int32_t id, double* out) const;
    bool contains(int32_t id) const;
    void setValue(int32_t id, double v);
    // Position of the id, appending (id, 0.0) when missing; -1 for id 18.
    int32_t indexOf(int32_t id);
    double removeAt(int32_t index);
    double remove(int32_t id);

    KDBArray<int32_t> ids;
    KDBArray<double> values;

private:
    int32_t position(int32_t id) const;
};
