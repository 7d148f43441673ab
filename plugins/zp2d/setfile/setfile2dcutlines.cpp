// The coordinate shifts and cutlines of a mesh plot in the 2D set file. A
// shift is stored by level name in the plug-in's shift table; a cutline is
// stored by its segment and the settings of the cross-section it opened, and
// reading it makes the cut again, which opens that cross-section in a new
// view.

#include <zp2d/setfile/setfile2dmesh.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <framework/journal/journal.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <QCoreApplication>
#include <QPointF>

#include <algorithm>
#include <optional>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

// Bits of the general flag word a saved cutline carries, in written order.
struct GeneralFlagKey {
    K key;
    int bit;
};
constexpr GeneralFlagKey kCutlineGeneralFlags[] = {
    {K::show_xaxis, GeneralXAxis}, {K::show_yaxis, GeneralYAxis}, {K::show_grid, GeneralGrid},
    {K::show_label_xaxis, GeneralXLabel}, {K::show_label_yaxis, GeneralYLabel},
};

// The keywords of one axis's user limits (X is axis 0, Y1 axis 1).
struct AxisLimitKeys {
    K automatic;
    K minimum;
    K maximum;
    K division;
    K ticks;
    K label;
};
constexpr AxisLimitKeys kAxisKeys[2] = {
    {K::range_xaxis, K::range_xaxis_min, K::range_xaxis_max, K::range_xaxis_div, K::range_xaxis_ticks, K::label_xaxis},
    {K::range_yaxis, K::range_yaxis_min, K::range_yaxis_max, K::range_yaxis_div, K::range_yaxis_ticks, K::label_yaxis},
};

// Titles and footers that are empty are written as these words.
const QLatin1String kAutoTitle("auto");
const QLatin1String kNoFooter("none");

constexpr int kLeftFooter = 0;
constexpr int kRightFooter = 1;

// The set files' limit on cutlines is the mesh plot's own.
static_assert(Zp5d::kMeshPlotCutlines == kCutlineCount, "a set file holds as many cutlines as a mesh plot keeps");

CutlineDlg* cutlineTool()
{
    ToolMgr* tools = ToolMgr::instance();
    return tools ? dynamic_cast<CutlineDlg*>(tools->dialog(ToolCutline)) : nullptr;
}

// Cuts the view's mesh plot along one segment through the cutline tool,
// whether the tool's window is open or not (a saved cutline is part of the
// file, not of the tool's state); the cross-section that the cut added to
// the mesh plot's records, or none when the tool made none (not a mesh, no
// quantities, the records full).
// A cutline that cannot be made on any mesh of the view (no quantities to
// cut) stops the read: each further one would report again and open nothing.
// How many a file may hold is the set-file element table's, counted before
// the read applies anything.
Plot* cutAgain(View& view, QPointF from, QPointF to)
{
    Plot* mesh = view.plot();
    CutlineDlg* tool = cutlineTool();
    if (!mesh || !tool)
        return nullptr;
    const int before = storedCutlineCount(*mesh);
    if (mesh->type == PlotTypeMesh && plotQuantityCount(*mesh) == 0)
        throw QCoreApplication::translate("Zephrane", "The set file holds cutlines, and the plot has no quantities "
                                                     "to cut");
    tool->cutForSetFile(&view, from, to);
    const int after = storedCutlineCount(*mesh);
    return after > before ? mesh->display.mesh.cutlines[size_t(after - 1)].plot : nullptr;
}

struct GivenLimits {
    bool given = false;
    double minimum = 0.0;
    double maximum = 0.0;
    double division = 0.0;
    int ticks = 0;
};

// One of the limit attributes of an axis, parsed; false when the key is none.
bool readLimit(K key, const QString& value, const AxisLimitKeys& keys, GivenLimits& limits)
{
    const QString& tag = kwName(K::annotation);
    if (key == keys.minimum)
        limits.minimum = parseDoubleAttribute(value, tag, kwName(key));
    else if (key == keys.maximum)
        limits.maximum = parseDoubleAttribute(value, tag, kwName(key));
    else if (key == keys.division)
        limits.division = parseDoubleAttribute(value, tag, kwName(key));
    else if (key == keys.ticks)
        limits.ticks = parseIntAttribute(value, tag, kwName(key));
    else
        return false;
    limits.given = true;
    return true;
}

void writeCutline(const Cutline& record, QPointF from, QPointF to, Zp5d::CXmlOutNode& element)
{
    element.setAttribute(kwName(K::cut_from_x), doubleText(from.x()));
    element.setAttribute(kwName(K::cut_from_y), doubleText(from.y()));
    element.setAttribute(kwName(K::cut_to_x), doubleText(to.x()));
    element.setAttribute(kwName(K::cut_to_y), doubleText(to.y()));
    const Plot* section = record.plot;
    if (!section)
        return;
    writeXSectionAttributes(*section, element);
    element.setAttribute(kwName(K::title_main), section->title.isEmpty() ? QString(kAutoTitle) : section->title);
    element.setAttribute(kwName(K::title_sub), section->subTitle.isEmpty() ? QString(kAutoTitle) : section->subTitle);
    const QString& right = section->footers[kRightFooter];
    const QString& left = section->footers[kLeftFooter];
    element.setAttribute(kwName(K::footer_right), right.isEmpty() ? QString(kNoFooter) : right);
    element.setAttribute(kwName(K::footer_left), left.isEmpty() ? QString(kNoFooter) : left);
    for (const GeneralFlagKey& f : kCutlineGeneralFlags)
        element.setAttribute(kwName(f.key), boolText((section->flags[0] & f.bit) != 0));
    for (int axis = 0; axis < 2; ++axis) {
        const AxisLimitKeys& keys = kAxisKeys[axis];
        if (!section->limitsOn[size_t(axis)]) {
            element.setAttribute(kwName(keys.automatic), QString(kAutoTitle));
            continue;
        }
        element.setAttribute(kwName(keys.minimum), doubleText(section->limitMin[size_t(axis)]));
        element.setAttribute(kwName(keys.maximum), doubleText(section->limitMax[size_t(axis)]));
        element.setAttribute(kwName(keys.division), doubleText(section->limitStep[size_t(axis)]));
        element.setAttribute(kwName(keys.ticks), intText(section->limitTicks[size_t(axis)]));
    }
    for (int axis = 0; axis < 2; ++axis) {
        const QString label = section->axisTitle(axis);
        if (!label.isEmpty())
            element.setAttribute(kwName(kAxisKeys[axis].label), label);
    }
}

} // namespace

void writeCoordShiftElements(const Plot& plot, Zp5d::CXmlOutNode& element)
{
    const CoordShiftTable* table = plot.shiftTable;
    if (!table)
        return;
    const int levels = std::min(plot.levelCount, int(plot.levels.size()));
    for (int i = 0; i < levels; ++i) {
        const QString name = plot.levelName(i);
        const CoordShiftEntry* entry = table->find(&plot, name);
        if (!entry)
            continue;
        Zp5d::CXmlOutNode* child = element.addChild(kwName(K::coord_coord_shift));
        child->setAttribute(kwName(K::coord_lev_name), name);
        child->setAttribute(kwName(K::coord_x_formula), entry->xFormula);
        child->setAttribute(kwName(K::coord_y_formula), entry->yFormula);
    }
}

void writeCutlineElements(const Plot& plot, Zp5d::CXmlOutNode& element)
{
    const int n = storedCutlineCount(plot);
    for (int i = 0; i < n; ++i) {
        const Cutline& record = plot.display.mesh.cutlines[size_t(i)];
        const std::vector<QPointF> starts = cutlineStarts(record);
        const std::vector<QPointF> ends = cutlineEnds(record);
        // Only straight cuts are kept: a zig-zag path has no single segment.
        if (starts.size() != 1 || ends.size() != 1)
            continue;
        writeCutline(record, starts.front(), ends.front(), *element.addChild(kwName(K::cutline)));
    }
}

void readCoordShiftElement(const Zp5d::CXmlInNode& element, Plot& plot)
{
    QString name;
    QString xFormula;
    QString yFormula;
    for (const auto& [id, value] : element.attributes()) {
        switch (keywordOf(id)) {
        case K::coord_lev_name: name = value; break;
        case K::coord_x_formula: xFormula = value; break;
        case K::coord_y_formula: yFormula = value; break;
        default: break;
        }
    }
    if (plot.shiftTable)
        plot.shiftTable->add(&plot, name, xFormula, yFormula);
}

void readCutlineElement(const Zp5d::CXmlInNode& element, View& view)
{
    QPointF from;
    QPointF to;
    Plot* section = nullptr;
    // The cross-section opens in a view of its own: the saved settings are
    // where it starts, not steps its Undo would take back.
    std::optional<Zp5d::Journal::CRecordingPause> quiet;
    GivenLimits limits[2];
    const QString& cutTag = kwName(K::cutline);
    const QString& annotationTag = kwName(K::annotation);
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        switch (key) {
        case K::cut_from_x: from.setX(parseDoubleAttribute(value, cutTag, name)); continue;
        case K::cut_from_y: from.setY(parseDoubleAttribute(value, cutTag, name)); continue;
        case K::cut_to_x: to.setX(parseDoubleAttribute(value, cutTag, name)); continue;
        case K::cut_to_y:
            to.setY(parseDoubleAttribute(value, cutTag, name));
            // The cut takes the coordinates given so far.
            section = cutAgain(view, from, to);
            quiet.reset();
            if (section && section->view)
                quiet.emplace(section->view->journal());
            continue;
        case K::title_main:
        case K::title_sub:
            if (section) {
                const QString text = value == kAutoTitle ? QString() : value;
                if (key == K::title_main)
                    section->setTitle(text);
                else
                    section->setSubTitle(text);
            }
            continue;
        case K::footer_right:
        case K::footer_left:
            if (section)
                section->setFooter(key == K::footer_left ? kLeftFooter : kRightFooter,
                                   value == kNoFooter ? QString() : value);
            continue;
        default: break;
        }
        bool handled = false;
        for (const GeneralFlagKey& f : kCutlineGeneralFlags) {
            if (f.key != key)
                continue;
            const bool on = parseBoolAttribute(value, annotationTag, name);
            if (section)
                section->setFlagBits(0, f.bit, on);
            handled = true;
        }
        for (int axis = 0; axis < 2 && !handled; ++axis) {
            const AxisLimitKeys& keys = kAxisKeys[axis];
            if (key == keys.automatic) {
                if (section && value.compare(kAutoTitle, Qt::CaseInsensitive) == 0)
                    section->setUserLimits(axis, false, 0.0, 0.0, 0.0, 0);
                handled = true;
            } else if (key == keys.label) {
                if (section)
                    section->setUserAxisLabel(axis, value);
                handled = true;
            } else {
                handled = readLimit(key, value, keys, limits[axis]);
            }
        }
        if (!handled)
            readXSectionAttribute(key, value, section);
    }
    if (!section)
        return;
    for (int axis = 0; axis < 2; ++axis) {
        const GivenLimits& l = limits[axis];
        if (l.given)
            section->setUserLimits(axis, true, l.minimum, l.maximum, l.division, l.ticks);
    }
}

} // namespace Zp2d
