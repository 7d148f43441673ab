// The levels of a plot: one per overlaid data set, each naming a data slot.
// Adding, naming and deleting levels, and filling a cross-section plot with
// cuts through the levels of a mesh plot.

#include <zp2d/graphics/plot.h>

#include <zp2d/graphics/plotservices.h>

#include <framework/journal/journal.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/prodmodedlg.h>
#include <zp2d/graphics/plotmonitor.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/zp2dview.h>

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

namespace Zp2d {

namespace {

// The file-name part of a path, without its directories.
QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

// Changes made to another plot on this plot's behalf are not the user's
// actions: nothing is journalled while this lives.
std::unique_ptr<Zp5d::Journal::CRecordingPause> pauseRecording(Plot* plot)
{
    if (!plot->view || !plot->view->journal())
        return nullptr;
    return std::make_unique<Zp5d::Journal::CRecordingPause>(plot->view->journal());
}

bool contains(const std::vector<Plot*>* plots, const Plot* plot)
{
    return plots && plot && std::find(plots->begin(), plots->end(), plot) != plots->end();
}

} // namespace

int Plot::addLevel(int slot, const QString& levelName)
{
    PlotLevel level;
    level.slot = slot;
    level.name = levelName.isNull() ? QString(QLatin1String("")) : levelName;
    levels.push_back(std::move(level));
    levelCount = int(levels.size());
    return levelCount - 1;
}

void Plot::setLevelName(int level, const QString& levelName)
{
    if (level < 0 || size_t(level) >= levels.size())
        return;
    levels[size_t(level)].name = levelName.isNull() ? QString(QLatin1String("")) : levelName;
}

QString Plot::levelName(int level) const
{
    if (level < 0 || size_t(level) >= levels.size())
        return QString();
    const PlotLevel& l = levels[size_t(level)];
    if (!l.name.isEmpty())
        return l.name;
    // A file of several blocks (a family of sweeps) names each curve after
    // its own block; the data set's title is only the first block's.
    if (const KTFStructure* data = ktf_slot(l.slot);
        data && l.biasSet >= 0 && size_t(l.biasSet) < data->tables.size() && data->tables[size_t(l.biasSet)]
        && !data->tables[size_t(l.biasSet)]->title.isEmpty())
        return data->tables[size_t(l.biasSet)]->title;
    const QString title = ktf_title(l.slot);
    if (!title.isEmpty())
        return title;
    return fileNameOf(ktf_filename(l.slot));
}

void Plot::deleteLevel(int n)
{
    if (levelCount < 2) {
        std::fprintf(stderr, "deleteLevel: less than 2 levels ... use delete\n");
        std::fflush(stderr);
        return;
    }
    if (n < 0 || n >= levelCount || size_t(n) >= levels.size()) {
        std::fprintf(stderr, "deleteLevel: no level %d ... nothing removed\n", n);
        std::fflush(stderr);
        return;
    }
    levels.erase(levels.begin() + n);
    levelCount = int(levels.size());
}

bool Plot::addCutLevels(Plot& source, int count, const std::vector<std::vector<QPointF>>& lines)
{
    const int sourceLevels = std::min(source.levelCount, int(source.levels.size()));
    const auto* cutline = Zp5d::registry().find<PlotCutlineKind>();
    if (sourceLevels < 1 || !cutline)
        return true;
    const int cuts = std::min(count, int(lines.size()));
    bool added = false;
    for (int i = 0; i < cuts; ++i) {
        const std::vector<QPointF>& line = lines[size_t(i)];
        if (line.size() < 2)
            continue;
        const int from = source.levels[size_t(std::min(i, sourceLevels - 1))].slot;
        const int cut = (*cutline)(from, line);
        KTFStructure* made = ktf_slot(cut);
        if (!made)
            continue;
        made->fileName = ktf_filename(from);
        if (const KTFStructure* original = ktf_slot(from))
            made->packageId = original->packageId;
        made->dataType = 0;
        ktf_getdatatype(made);
        addLevel(cut, QString());
        added = true;
    }
    return !added;
}

// ---- closing

void Plot::removeAllLevels()
{
    if (view) {
        if (ProdModeDlg* production = view->prodModeDlg())
            production->markAnalysesPending();
    }
    if (type == PlotTypeXSection)
        detachFromSource();
    else if (type == PlotTypeMesh)
        orphanSections();

    // Each slot of this plot once, unless a level of another plot shows it;
    // a slot already freed is left alone.
    std::set<int> ownSlots;
    for (const PlotLevel& level : levels)
        ownSlots.insert(level.slot);
    for (int slot : ownSlots) {
        bool shared = false;
        if (plotList) {
            for (const Plot* other : *plotList) {
                if (!other || other == this)
                    continue;
                for (const PlotLevel& level : other->levels)
                    shared = shared || level.slot == slot;
            }
        }
        if (!shared && ktf_slot(slot))
            ktf_freeslot(slot);
    }
    levels.clear();
    levelCount = 0;
}

// A cross-section that goes away leaves the cutlines of its mesh plot. The
// mesh plot is reached only while it is in the plot list.
void Plot::detachFromSource()
{
    Plot* source = display.xsection.source;
    if (!contains(plotList, source))
        return;
    Mesh2dDisplay& mesh = source->display.mesh;
    int count = std::clamp(mesh.lines.cutlineCount, 0, kCutlineCount);
    int k = 0;
    while (k < count) {
        if (mesh.cutlines[size_t(k)].plot != this) {
            ++k;
            continue;
        }
        // The last used cutline takes this place and is looked at again.
        Cutline& last = mesh.cutlines[size_t(count - 1)];
        Cutline& here = mesh.cutlines[size_t(k)];
        if (&last != &here) {
            here.plot = last.plot;
            here.from = last.from;
            here.to = last.to;
            here.state = last.state;
        }
        last = Cutline();
        --count;
    }
    for (int i = 0; i < count; ++i) {
        Plot* section = mesh.cutlines[size_t(i)].plot;
        if (!contains(plotList, section))
            continue;
        // What a fresh display set applied with the source index group (0x4) does.
        const auto pause = pauseRecording(section);
        section->display.xsection.sourceIndex = XSectionDisplay().sourceIndex;
    }
    mesh.lines.cutlineCount = count;
    if (source->view)
        source->view->requestRedraw();
}

// The cross-sections cut from a mesh plot that goes away lose their source.
void Plot::orphanSections()
{
    if (!plotList)
        return;
    const QString name = levelCount <= 1 ? (levels.empty() ? QString() : fileNameOf(ktf_filename(levels.front().slot)))
                                         : QStringLiteral("Overlay");
    for (Plot* section : *plotList) {
        if (!section || section == this || section->type != PlotTypeXSection || section->display.xsection.source != this)
            continue;
        const auto pause = pauseRecording(section);
        // What a fresh display set applied with the source groups (0x6) does.
        const XSectionDisplay fresh;
        section->display.xsection.source = fresh.source;
        section->display.xsection.sourceIndex = fresh.sourceIndex;
        section->setTitle(QStringLiteral("Section from %1 (deleted)").arg(name));
    }
}

// ---- legends of levels

int Plot::regionLegendItems(QStringList& names, std::vector<QColor>& colours) const
{
    names.clear();
    colours.clear();
    const auto* describeRegion = Zp5d::registry().find<PlotDescribeRegionKind>();
    Zp5d::Settings::CSequenceColors& sequence = Zp5d::Settings::CSequenceColors::instance();
    // The names listed so far, asked once for each region.
    QSet<QString> listed;
    for (const PlotLevel& level : levels) {
        KTFStructure* data = ktf_slot(level.slot);
        if (!data)
            continue;
        for (KTFRegion& region : data->regions) {
            QString text;
            QColor colour;
            if (describeRegion)
                (*describeRegion)(&region, display.mesh.regions.selector, &text, &colour);
            if (listed.contains(text))
                continue;
            listed.insert(text);
            names << text;
            const int entry = int(colours.size()) % Zp5d::Settings::CSequenceColors::kCount;
            colours.push_back(colour.isValid() ? colour : sequence.item(entry).value());
        }
    }
    if (flags[1] & SpecialElectrodes) {
        names << QStringLiteral("Electrodes");
        colours.push_back(Zp5d::Settings::CProperties::instance()->electrodeColor().value());
    }
    return names.size();
}

void Plot::vectorMagnitudeRange(int quantityX, int quantityY, double* minimum, double* maximum) const
{
    bool any = false;
    double low = 0.0;
    double high = 0.0;
    for (const PlotLevel& level : levels) {
        const double lo = std::hypot(std::fabs(ktf_impuritymin(level.slot, quantityX, true)),
                                     std::fabs(ktf_impuritymin(level.slot, quantityY, true)));
        const double hi = std::hypot(std::fabs(ktf_impuritymax(level.slot, quantityX, true)),
                                     std::fabs(ktf_impuritymax(level.slot, quantityY, true)));
        low = any ? std::min(low, lo) : lo;
        high = any ? std::max(high, hi) : hi;
        any = true;
    }
    if (!any)
        return;
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
}

} // namespace Zp2d
