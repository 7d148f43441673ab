#pragma once
// The HP4145 analysis tool's state and arithmetic, apart from its form: the
// marker walking the curves of an xy plot, up to four cursors moved in
// hundredths of the world window, two lines through a fixed point and a
// cursor with their read-outs, and the legend texts. Every index is brought
// into range before curve data are read, and a plot that is not an xy graph
// is never read.

#include <QPointF>
#include <QString>

#include <array>

class BiasSet;

namespace Zp2d {

class Plot;

// "%1" in 'g' format with 4 significant digits.
QString hpNumber(double v);

struct Hp4145Cursor {
    double x = 0.0;
    double y = 0.0;
    int style = 0; // 0 small cross, 1 cross-hair
    int line = -1; // the line it drives, or -1
};

struct Hp4145Line {
    bool on = false;
    double x = 0.0;
    double y = 0.0;
};

// The four read-outs of a line: x intercept, y intercept, gradient, 1/gradient.
struct Hp4145LineTexts {
    QString xIntercept, yIntercept, gradient, inverse;
};
// From the line's point and its cursor (the segment as extended for the view).
Hp4145LineTexts hp4145LineTexts(QPointF point, QPointF cursor);
// "LN%1: y= %2x +%3" from the unextended segment.
QString hp4145LineLegend(int line, QPointF point, QPointF cursor);

class Hp4145Core {
public:
    static constexpr int kMaxCursors = 4;

    // Attaching: the tool resets for an xy plot; any other plot is kept only
    // to refuse reading it.
    void attach(const Plot* plot);
    const Plot* plot() const { return m_plot; }
    bool isXY() const;

    // The marker: its curve's point count, stepping (wraps), skipping.
    int pointCount() const;
    void moveMarker(int step);
    void skipCurve();
    // The marker's world position at the clamped indices; false (and "-"
    // read-outs) when there is no data point to read.
    bool markerPosition(QPointF* at) const;

    bool createCursor();
    bool selectNextCursor();
    bool deleteCursor();
    bool toggleCursorSize();
    bool moveCursor(int dx, int dy);
    bool cursorToMarker();
    bool toggleLine(int n);

    // The driving cursor of a line, or -1.
    int cursorOfLine(int n) const;
    // The line's read-outs; empty texts when no cursor drives it.
    Hp4145LineTexts lineTexts(int n) const;

    int cursorCount = 0;
    int selected = -1;
    std::array<Hp4145Cursor, kMaxCursors> cursors{};
    std::array<Hp4145Line, 2> lines{};
    int markerLevel = 0;
    int markerQuantity = 0;
    int markerPoint = 0;
    int logFlag = 0;
    bool legend = false;

private:
    bool window(QPointF* min, QPointF* max) const;
    void clampMarker();
    // The bias set of the marker's level, none when it has no such set.
    const BiasSet* markerCurve() const;

    const Plot* m_plot = nullptr;
};

} // namespace Zp2d
