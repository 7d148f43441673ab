#pragma once
// The 2D plug-in's table of coordinate-shift formulas, keyed by plot and
// level or quantity name, together with the point-marker state of the curves.
// The plot model copies entries when it derives plots; the evaluation of the
// formulas through the command language belongs to that language's layer.

#include <QString>

#include <vector>

namespace Zp2d {

class Plot;

struct CoordShiftEntry {
    const Plot* plot = nullptr; // a key only, never followed
    QString name;
    QString xFormula; // empty: no x shift
    QString yFormula;
};

class CoordShiftTable {
public:
    // Appends; an earlier entry for the same plot and name stays the one found.
    void add(const Plot* plot, const QString& name, const QString& xFormula, const QString& yFormula);
    // Removes the first matching entry.
    void remove(const Plot* plot, const QString& name);
    // The first entry whose plot and name (case-sensitive) match, or none.
    CoordShiftEntry* find(const Plot* plot, const QString& name);
    QString xFormula(const Plot* plot, const QString& name) const;
    QString yFormula(const Plot* plot, const QString& name) const;
    const std::vector<CoordShiftEntry>& entries() const { return m_entries; }

    // The point-marker state of the curves, reset by the plug-in's monitor.
    std::vector<Plot*>* plots = nullptr;
    int markerShape = 0;
    int markerSize = 0;
    int markerWidth = 0;
    QString markerText;

private:
    const CoordShiftEntry* first(const Plot* plot, const QString& name) const;

    std::vector<CoordShiftEntry> m_entries;
};

} // namespace Zp2d
