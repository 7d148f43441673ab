// Stamps: the pixels Qt inks for small band pieces and level lines, learnt
// once per shape from Qt's own drawing and shared by every strip, and the
// pixel value of each band colour.

#include <zp2d/graphics/render/contours_p.h>

namespace Zp2d::keptbands {

StampTables& stampTables()
{
    static StampTables* tables = new StampTables;
    return *tables;
}

// Draws a band piece (n >= 3) or a level line (n == 2) as the one pass does.
void drawShape(QPainter& painter, const QPoint* points, int n)
{
    if (n == 2)
        painter.drawLine(points[0], points[1]);
    else
        painter.drawPolygon(points, n, Qt::OddEvenFill);
}

// The pixels Qt inks for the shape at `origin`, as bits of the window whose
// top-left is origin - kStampMargin.
quint64 inkedWindow(const QImage& image, QPoint origin)
{
    quint64 mask = 0;
    const int x0 = origin.x() - kStampMargin;
    const int y0 = origin.y() - kStampMargin;
    for (int y = 0; y < kStampWindow; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y0 + y));
        for (int x = 0; x < kStampWindow; ++x)
            if (qAlpha(row[x0 + x]) != 0)
                mask |= quint64(1) << (y * kStampWindow + x);
    }
    return mask;
}

// Learns the stamp of a shape (corner offsets from its box's top-left).
void learnStamp(StampCell& cell, const QPoint* offsets, int n)
{
    // Two origins far enough apart that their windows do not meet.
    constexpr int kScratch = 32;
    const QPoint origins[2] = {QPoint(6, 6), QPoint(19, 21)};
    thread_local QImage scratch(kScratch, kScratch, QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        const QColor colour(255, 0, 0);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        for (const QPoint& origin : origins) {
            QPoint points[kBandPolygonSize];
            for (int i = 0; i < n; ++i)
                points[i] = offsets[i] + origin;
            drawShape(painter, points, n);
        }
    }
    quint64 masks[2];
    int inked = 0;
    for (int k = 0; k < 2; ++k) {
        masks[k] = inkedWindow(scratch, origins[k]);
        inked += qPopulationCount(masks[k]);
    }
    int all = 0;
    for (int y = 0; y < kScratch; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(scratch.constScanLine(y));
        for (int x = 0; x < kScratch; ++x)
            all += qAlpha(row[x]) != 0;
    }
    const bool usable = all == inked && masks[0] == masks[1];
    cell.mask.store(masks[0], std::memory_order_relaxed);
    cell.state.store(usable ? StampKnown : StampByPainter, std::memory_order_release);
}

// The pixel value Qt writes for a piece of the opaque colour into a
// premultiplied image, learnt once per colour (the keep's lock held).
QRgb colourValue(ContourKeep& keep, const QColor& colour)
{
    const QRgb rgba = colour.rgba();
    for (const auto& known : keep.colourValues)
        if (known.first == rgba)
            return known.second;
    QImage probe(4, 4, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    {
        QPainter painter(&probe);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(QBrush(colour, Qt::SolidPattern));
        const QPoint triangle[3] = {QPoint(0, 0), QPoint(3, 0), QPoint(0, 3)};
        painter.drawPolygon(triangle, 3, Qt::OddEvenFill);
    }
    const QRgb value = reinterpret_cast<const QRgb*>(probe.constScanLine(1))[1];
    constexpr size_t kKeptColourValues = 1024;
    if (keep.colourValues.size() >= kKeptColourValues)
        keep.colourValues.clear();
    keep.colourValues.emplace_back(rgba, value);
    return value;
}

} // namespace Zp2d::keptbands
