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
    const CoordShiftEntry* find(const Plot* plot, const QString& name) const { return first(plot, name); }
    QString xFormula(const Plot* plot, const QString& name) const;
    QString yFormula(const Plot* plot, const QString& name) const;
    // The value through the x (y) formula of the first matching entry: the
    // value, to six significant digits, stands for each x (y) of the formula,
    // which the command language evaluates. The value unchanged when there is
    // no entry, the formula is empty or it does not evaluate.
    double evalX(const Plot* plot, const QString& name, double value) const;
    double evalY(const Plot* plot, const QString& name, double value) const;
    // Passes both corners through the first matching entry: the x values
    // through evalX, the two vertical values (Y1 and Y2) through evalY.
    // Nothing without an entry; the corners are not reordered.
    void shiftLimits(const Plot* plot, const QString& name, double low[3], double high[3]) const;
    const std::vector<CoordShiftEntry>& entries() const { return m_entries; }

    // The point-marker state of the curves, reset by the plug-in's monitor;
    // the size is set through the monitor's setMarkSize, which holds it to
    // the largest a mark can be drawn.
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
