#include "coordshifttable.h"

namespace Zp2d {

void CoordShiftTable::add(const Plot* plot, const QString& name, const QString& xFormula, const QString& yFormula)
{
    m_entries.push_back({plot, name, xFormula, yFormula});
}

const CoordShiftEntry* CoordShiftTable::first(const Plot* plot, const QString& name) const
{
    for (const CoordShiftEntry& e : m_entries) {
        if (e.plot == plot && e.name == name)
            return &e;
    }
    return nullptr;
}

void CoordShiftTable::remove(const Plot* plot, const QString& name)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->plot == plot && it->name == name) {
            m_entries.erase(it);
            return;
        }
    }
}

CoordShiftEntry* CoordShiftTable::find(const Plot* plot, const QString& name)
{
    return const_cast<CoordShiftEntry*>(first(plot, name));
}

QString CoordShiftTable::xFormula(const Plot* plot, const QString& name) const
{
    const CoordShiftEntry* e = first(plot, name);
    return e ? e->xFormula : QString();
}

QString CoordShiftTable::yFormula(const Plot* plot, const QString& name) const
{
    const CoordShiftEntry* e = first(plot, name);
    return e ? e->yFormula : QString();
}

} // namespace Zp2d
