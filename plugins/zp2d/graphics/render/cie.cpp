/*
 * Turns constant tables of zones, locus marks and labels into a chart and paints it behind a plot.
 * The constructor copies the tables into the object's lists, and drawing only reads them. Each
 * paint maps chart coordinates first to the plot's world limits, then to device points, so the
 * chart follows the current view. Zones go down first, so marks, text and the leader line stay
 * visible on top.
 */
#include <zp2d/graphics/render/cie.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/transform.h>

#include <QPainter>

namespace Zp2d {

namespace {

struct CieZoneData {
    const char* colour;
    std::vector<QPointF> vertices;
};

struct CieLabelData {
    const char* text;
    QPointF at;
    bool opaque;
};

#include <zp2d/graphics/render/cie_tables.inc>

// Room for the vertices of the largest zone.
constexpr int kZoneCapacity = 30;

} // namespace

CieDiagram::CieDiagram()
{
    fill();
}

CieDiagram::~CieDiagram() = default;

// Must run once, on empty lists: zones and labels are appended, so a second call would double
// them, while the marks are replaced.
void CieDiagram::fill()
{
    for (const CieZoneData& z : kZones)
        m_zones.push_back({QColor(QLatin1String(z.colour)), z.vertices});
    m_marks.assign(std::begin(kLocusMarks), std::end(kLocusMarks));
    for (const CieLabelData& l : kZoneLabels)
        m_zoneLabels.push_back({QLatin1String(l.text), l.at, l.opaque});
    for (const CieLabelData& l : kWavelengthLabels)
        m_wavelengthLabels.push_back({QLatin1String(l.text), l.at, l.opaque});
}

void CieDiagram::draw(QPainter* painter, const Plot& plot) const
{
    WorldPoint minimum;
    WorldPoint maximum;
    plot.worldLimits(&minimum, &maximum, nullptr, 2, -1, false);
    // With x limits 0 to 0.8, a chart x of 0.25 lands at world x 0.2.
    auto world = [&](QPointF c) {
        return QPointF(minimum.x + (maximum.x - minimum.x) * c.x(), minimum.y + (maximum.y - minimum.y) * c.y());
    };
    const GrfMapping m(plot, 2, -1);
    const Plot::Area a = plot.plotArea();
    painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)));

    painter->setPen(QPen(Qt::black, 2));
    QPolygon device(kZoneCapacity);
    std::vector<QPointF> points;
    for (const Zone& zone : m_zones) {
        painter->setBrush(QBrush(zone.colour, Qt::SolidPattern));
        points.clear();
        for (const QPointF& v : zone.vertices)
            points.push_back(world(v));
        const int n = int(points.size());
        grf_worldToDeviceArray(points.data(), device, n, plot, 2, -1);
        // The device buffer is reused between zones, so n keeps points left by a larger zone out
        // of this one.
        painter->drawPolygon(device.constData(), n, Qt::OddEvenFill);
    }

    painter->setPen(QPen(Qt::black));
    painter->setBrush(QBrush(Qt::black, Qt::SolidPattern));
    for (const QPointF& mark : m_marks) {
        const QPoint d = m.point(world(mark).x(), world(mark).y());
        painter->drawEllipse(QRect(d.x(), d.y(), 8, 8));
    }

    painter->setBackground(QBrush(Qt::white, Qt::SolidPattern));
    auto text = [&](const Label& label) {
        // Set for every label, since the painter keeps the mode of the one before.
        painter->setBackgroundMode(label.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
        const QPointF w = world(label.at);
        painter->drawText(m.point(w.x(), w.y()), label.text);
    };
    for (const Label& label : m_zoneLabels)
        text(label);
    for (const Label& label : m_wavelengthLabels)
        text(label);

    const QPointF from = world(leaderFrom());
    const QPointF to = world(leaderTo());
    painter->drawLine(m.point(from.x(), from.y()), m.point(to.x(), to.y()));
    // The last label may have left opaque mode on, which would box text drawn later with this
    // painter.
    painter->setBackgroundMode(Qt::TransparentMode);
}

} // namespace Zp2d
