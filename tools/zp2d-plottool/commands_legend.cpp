// The legend lines of the render commands: where each shown legend was
// placed, the swatches it drew with their colours and centres (to check
// with `pixel`), and its texts with their positions.

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/graphics/plot.h>

LegendCapture::LegendCapture()
{
    // The recorders hold `this`, so the object must stay at its address while they are installed;
    // that is why copying is deleted. Each setter hands back the recorder it replaces, which is
    // kept for the destructor.
    m_previousTexts = Zp2d::setLegendTextRecorder([this](const Zp2d::LegendText& t) { texts.push_back(t); });
    m_previousSwatches =
        Zp2d::setLegendSwatchRecorder([this](const Zp2d::LegendSwatch& s) { swatches.push_back(s); });
}

LegendCapture::~LegendCapture()
{
    // Captures can be nested as long as the inner one is destroyed first, as scopes do by
    // themselves.
    Zp2d::setLegendTextRecorder(m_previousTexts);
    Zp2d::setLegendSwatchRecorder(m_previousSwatches);
}

void printLegendItems(const ToolOptions& options, const Zp2d::Plot& plot, const LegendCapture& capture)
{
    if (options.print.contains(QLatin1String("legends"))) {
        // All kLegendCount records are listed, drawn or not. "drawn=yes" means that at least one
        // swatch carried the record's index; texts alone do not count.
        for (int i = 0; i < Zp2d::kLegendCount; ++i) {
            const Zp2d::LegendPlacement& r = plot.legends[size_t(i)];
            bool drawn = false;
            for (const Zp2d::LegendSwatch& s : capture.swatches)
                drawn = drawn || s.record == i;
            out(QStringLiteral("legend record=%1 code=%2 place=\"%3\" rect=%4,%5,%6,%7 drawn=%8")
                    .arg(i)
                    .arg(r.code)
                    .arg(Zp2d::legendPlaceName(r.code))
                    .arg(r.left)
                    .arg(r.top)
                    .arg(r.right)
                    .arg(r.bottom)
                    .arg(drawn ? QStringLiteral("yes") : QStringLiteral("no")));
        }
        for (const Zp2d::LegendSwatch& s : capture.swatches) {
            // The centre is rounded to whole pixels: a cell from x = 10 to 21 gives 15.
            const QPoint c = s.cell.center();
            // The name is inserted last, because a later arg() would replace any %1 found inside
            // it. Its line breaks are written as \n to keep one output line per swatch.
            out(QStringLiteral("swatch record=%1 colour=%2 centre=%3,%4 p1=%5,%6 p2=%7,%8 cell=%9: %10")
                    .arg(s.record)
                    .arg(s.colour.name())
                    .arg(c.x())
                    .arg(c.y())
                    .arg(s.p1.x())
                    .arg(s.p1.y())
                    .arg(s.p2.x())
                    .arg(s.p2.y())
                    .arg(QStringLiteral("%1,%2,%3,%4")
                             .arg(s.cell.left())
                             .arg(s.cell.top())
                             .arg(s.cell.right())
                             .arg(s.cell.bottom()))
                    .arg(QString(s.name).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
        }
    }
    if (options.print.contains(QLatin1String("legendtexts"))) {
        // Texts are printed in the order in which they were drawn.
        for (const Zp2d::LegendText& t : capture.texts)
            out(QStringLiteral("legendtext x=%1 base=%2 top=%3 height=%4: %5")
                    .arg(t.x)
                    .arg(t.base)
                    .arg(t.top)
                    .arg(t.height)
                    .arg(QString(t.text).replace(QLatin1Char('\n'), QLatin1String("\\n"))));
    }
}
