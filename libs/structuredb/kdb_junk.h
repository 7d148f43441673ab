#pragma once
// KDBJunk: the structure parameters, a small keyed list of (id, value) pairs
// in insertion order in which the first entry of an id counts. A file may
// give thousands of ids and set each many times: an index of where each id
// stands keeps a lookup constant in time, so that reading stays linear.

#include <structuredb/kdb_growarray.h>

#include <cstdint>
#include <unordered_map>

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
    // Position of the id, or -1 when missing.
    int32_t position(int32_t id) const;
    double removeAt(int32_t index);
    double remove(int32_t id);

private:
    int32_t append(int32_t id, double v);

    // Only the operations above change the two lists, so that the index
    // stays in step with them: an id is never entered twice.
    KDBArray<int32_t> ids;
    KDBArray<double> values;
    // Where each id's entry stands.
    std::unordered_map<int32_t, int32_t> positions;
};
