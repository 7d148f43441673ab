#pragma once
// The CIE 1931 chromaticity chart drawn behind xy graphs of chromaticity
// data: 22 coloured zones around the white centre, marks along the spectral
// locus, zone names and wavelengths. Its unit square is stretched over the
// plot's world limits, so it lines up with data shown from 0 to 1.

#include <QColor>
#include <QPointF>
#include <QString>

#include <vector>

class QPainter;

namespace Zp2d {

class Plot;

class CieDiagram {
public:
    struct Zone {
        QColor colour;
        std::vector<QPointF> vertices;
    };
    struct Label {
        QString text;
        QPointF at;         // the start of the baseline
        bool opaque = false; // on an opaque white box
    };

    CieDiagram();
    ~CieDiagram();

    // Zones, marks, labels and leader line, clipped to the plot area.
    void draw(QPainter* painter, const Plot& plot) const;

    const std::vector<Zone>& zones() const { return m_zones; }
    const std::vector<QPointF>& marks() const { return m_marks; }
    const std::vector<Label>& zoneLabels() const { return m_zoneLabels; }
    const std::vector<Label>& wavelengthLabels() const { return m_wavelengthLabels; }
    // The line from the blue end of the locus to the "380 nm" label.
    QPointF leaderFrom() const { return {0.17, 0.0069}; }
    QPointF leaderTo() const { return {0.25, 0.012}; }

private:
    void fill();

    std::vector<Zone> m_zones;
    std::vector<QPointF> m_marks;
    std::vector<Label> m_zoneLabels;
    std::vector<Label> m_wavelengthLabels;
};

} // namespace Zp2d
