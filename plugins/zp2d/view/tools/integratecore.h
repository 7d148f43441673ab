#pragma once
// The integrate tool's computations over the first level of a cross-section
// plot or an xy graph: the features of the curves (start, minima, maxima,
// interfaces, end and points the user adds), the red and blue lines standing
// on features, and the trapezoidal area between them (one curve, or the
// difference of two) under the options absolute value, log of Y and X in cm.

#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

namespace Zp2d {

class Plot;

class IntegrateCore {
public:
    struct Feature {
        int point = 0;
        int type = 0; // 1 minimum, 2 maximum, 3 interface, 4 start, 5 end, 6 user, 7 junction
    };
    enum Option : int { DrawArea = 0x1, Absolute = 0x2, LogY = 0x4, Centimetres = 0x8, ListWithY = 0x10 };
    // The feature list holds at most this many entries.
    static constexpr int kMaxFeatures = 65536;

    void setPlot(const Plot* plot) { m_plot = plot; }
    const Plot* plot() const { return m_plot; }

    // Rebuilds the features and the default options; lines on features 0
    // and 1. With no points the list stays empty. The feature count.
    int scanFeatures();
    // The index of the feature at the point (an existing one keeps its type);
    // -1 when the list is full.
    int addFeature(int point, int type);

    int pointCount() const;
    double xOf(int point) const;
    // Values of a plotted quantity at points j, j + 1, j + 2.
    bool threeValues(int quantity, int j, double out[3]) const;
    int plottedQuantityCount() const;
    int plottedQuantity(int k) const;

    int nearestLine(double x) const;
    int nearestFeature(double x) const;
    int nearestPoint(double x) const;

    void setLine(int line, int feature);
    void nextFeature(int line);
    void previousFeature(int line);
    int lineFeature(int line) const { return m_lines[line]; }
    int linePoint(int line) const;

    // The area between the lines; with more than two curves (or none) an
    // information box and 0.
    double area() const;
    double integrateCurve(int quantity, int a, int b) const;

    QString areaText(double area) const;
    QString intervalText() const;
    QString labelText() const;
    // The feature list's rows: the header, then one row per feature.
    QStringList listRows() const;
    static QString typeText(int type);

    const std::vector<Feature>& features() const { return m_features; }
    int options = DrawArea;

private:
    double valueAt(int quantity, int point) const;

    const Plot* m_plot = nullptr;
    std::vector<Feature> m_features;
    int m_lines[2] = {0, 0};
};

} // namespace Zp2d
