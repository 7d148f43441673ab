/*
 * Stores numeric parameters in two parallel lists, ids and values, with a hash map from id to list
 * position. Lookups by id go through position(); new entries go through append(), which fills the
 * lists and the map together. Removal closes the gap and renumbers the entries behind it, so
 * positions obtained earlier may no longer match.
 */
#include <structuredb/kdb_junk.h>

namespace {
constexpr int32_t kImpurityIdVersion = 18;
}

KDBJunk::KDBJunk() : ids(10), values(10) {}

int32_t KDBJunk::position(int32_t id) const
{
    const auto it = positions.find(id);
    return it == positions.end() ? -1 : it->second;
}

// The id must not be listed yet: emplace keeps an existing map entry, while the lists would still
// gain a second one.
int32_t KDBJunk::append(int32_t id, double v)
{
    ids.append(id);
    const int32_t i = values.append(v);
    positions.emplace(id, i);
    return i;
}

int32_t KDBJunk::parameterId(int32_t index) const { return index >= 0 && index < ids.count() ? ids[index] : -1; }

double KDBJunk::parameterValue(int32_t index) const
{
    return index >= 0 && index < values.count() ? values[index] : 0.0;
}

double KDBJunk::value(int32_t id) const
{
    // find() and parameterValue() lack this case and report what is stored.
    if (id == kImpurityIdVersion)
        return 1.0;
    const int32_t i = position(id);
    return i < 0 ? 0.0 : values[i];
}

bool KDBJunk::find(int32_t id, double* out) const
{
    const int32_t i = position(id);
    if (i < 0)
        return false;
    if (out)
        *out = values[i];
    return true;
}

bool KDBJunk::contains(int32_t id) const { return position(id) >= 0; }

void KDBJunk::setValue(int32_t id, double v)
{
    const int32_t i = position(id);
    if (i >= 0)
        values[i] = v;
    else
        append(id, v);
}

int32_t KDBJunk::indexOf(int32_t id)
{
    if (id == kImpurityIdVersion)
        return -1;
    const int32_t i = position(id);
    return i >= 0 ? i : append(id, 0.0);
}

double KDBJunk::removeAt(int32_t index)
{
    // Out-of-range indices are answered with 0.0 rather than read past the end.
    if (index < 0 || index >= ids.count())
        return 0.0;
    const double v = values[index];
    // The map entry goes first, while ids[index] still names the removed id.
    positions.erase(ids[index]);
    // The entries behind it move up one, as the lists close the gap.
    for (int32_t k = index + 1; k < ids.count(); ++k)
        positions[ids[k]] = k - 1;
    ids.removeAt(index);
    values.removeAt(index);
    return v;
}

double KDBJunk::remove(int32_t id)
{
    const int32_t i = position(id);
    return i < 0 ? 0.0 : removeAt(i);
}
