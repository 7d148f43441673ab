// The plot element: zoom, the name and the two drawing flags of each level,
// and the user's text labels. Only the zoom is an undo step; names, flags
// and labels are written directly.

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotlabels.h>
#include <zp2d/view/view2d.h>

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <utility>
#include <vector>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

void set(Zp5d::CXmlOutNode& element, K key, const QString& value) { element.setAttribute(kwName(key), value); }

// A NaN on either side counts as a difference, so such an end point is kept.
bool endDiffers(const ZPLabel& label) { return !(label.toX == label.fromX) || !(label.toY == label.fromY); }

// The fields a file carries; everything else of a label read from a file
// takes a new label's defaults.
void keepFileFields(ZPLabel& working)
{
    ZPLabel fresh;
    fresh.text = working.text;
    fresh.colour = working.colour;
    fresh.arrow = working.arrow;
    fresh.scale = working.scale;
    fresh.align = working.align;
    fresh.fromX = working.fromX;
    fresh.fromY = working.fromY;
    fresh.toX = working.toX;
    fresh.toY = working.toY;
    working = fresh;
}

void readLabel(const Zp5d::CXmlInNode& child, ZPLabel& working)
{
    const QString& tag = kwName(K::label);
    keepFileFields(working);
    bool endGiven = false;
    for (const auto& [id, value] : child.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        switch (key) {
        case K::label_text:
            working.text = value;
            break;
        case K::label_color:
            working.colour = parseColorAttribute(value, tag, name);
            break;
        case K::label_arrow:
            working.arrow = parseBoolAttribute(value, tag, name);
            break;
        case K::label_scale:
            working.scale = parseIntAttribute(value, tag, name);
            break;
        case K::label_align:
            working.align = parseIntAttribute(value, tag, name);
            break;
        case K::label_from_x:
            working.fromX = parseDoubleAttribute(value, tag, name);
            break;
        case K::label_from_y:
            working.fromY = parseDoubleAttribute(value, tag, name);
            break;
        case K::label_to_x:
            working.toX = parseDoubleAttribute(value, tag, name);
            endGiven = true;
            break;
        case K::label_to_y:
            working.toY = parseDoubleAttribute(value, tag, name);
            endGiven = true;
            break;
        default:
            break;
        }
    }
    if (!endGiven) {
        working.toX = working.fromX;
        working.toY = working.fromY;
    }
}

} // namespace

void writePlotElement(const Plot& plot, Zp5d::CXmlOutNode& element)
{
    set(element, K::zoom_from_x, doubleText(plot.zoomOffset.x));
    set(element, K::zoom_from_y, doubleText(plot.zoomOffset.y));
    set(element, K::zoom_scale_x, doubleText(plot.zoomFactor.x));
    set(element, K::zoom_scale_y, doubleText(plot.zoomFactor.y));
    for (const ZPLabel& label : plot.labels) {
        // Labels that other objects keep for themselves are rebuilt by them.
        if (label.link != 0)
            continue;
        Zp5d::CXmlOutNode* child = element.addChild(kwName(K::label));
        set(*child, K::label_text, label.text);
        set(*child, K::label_from_x, doubleText(label.fromX));
        set(*child, K::label_from_y, doubleText(label.fromY));
        set(*child, K::label_arrow, boolText(label.arrow));
        set(*child, K::label_color, colorText(label.colour));
        set(*child, K::label_scale, scaleText(label.scale));
        set(*child, K::label_align, alignText(label.align));
        if (endDiffers(label)) {
            set(*child, K::label_to_x, doubleText(label.toX));
            set(*child, K::label_to_y, doubleText(label.toY));
        }
    }
    const int levels = int(plot.levels.size());
    for (int i = 0; i < levels; ++i) {
        const PlotLevel& level = plot.levels[size_t(i)];
        set(element, K::label_overlay, plot.levelName(i));
        set(element, K::lev_line, boolText(level.linesOn));
        set(element, K::lev_mark, boolText(level.symbolsOn));
    }
}

void readPlotElement(const Zp5d::CXmlInNode& element, Plot& plot)
{
    const QString& tag = kwName(K::plot);
    const int levels = int(plot.levels.size());
    int next = 0; // the level the next label_overlay names
    XYPair offset{0.0, 0.0};
    // A factor the element leaves out keeps the plot's own: a factor of 0
    // would collapse the plot to nothing.
    XYPair factors = plot.zoomFactor;
    bool zoomGiven = false;
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        switch (key) {
        case K::label_overlay:
            if (next < levels) {
                plot.levels[size_t(next)].name = value;
                ++next;
            }
            break;
        case K::lev_line: {
            const bool on = parseBoolAttribute(value, tag, name);
            // Extra groups beyond the plot's levels land on the last level.
            if (next >= 1)
                plot.levels[size_t(next - 1)].linesOn = on;
            break;
        }
        case K::lev_mark: {
            const bool on = parseBoolAttribute(value, tag, name);
            if (next >= 1)
                plot.levels[size_t(next - 1)].symbolsOn = on;
            break;
        }
        case K::zoom_from_x:
            offset.x = parseDoubleAttribute(value, tag, name);
            zoomGiven = true;
            break;
        case K::zoom_from_y:
            offset.y = parseDoubleAttribute(value, tag, name);
            zoomGiven = true;
            break;
        case K::zoom_scale_x:
            factors.x = parseDoubleAttribute(value, tag, name);
            zoomGiven = true;
            break;
        case K::zoom_scale_y:
            factors.y = parseDoubleAttribute(value, tag, name);
            zoomGiven = true;
            break;
        default:
            break;
        }
    }
    if (zoomGiven) {
        plot.setZoom(offset, factors);
        if (plot.view)
            plot.view->updateZoomStatus();
    }
    // Sorted once after all are read: a sort per label is quadratic.
    ZPLabel working;
    std::vector<ZPLabel> read;
    read.reserve(element.children().size());
    for (const Zp5d::CXmlInNode* child : element.children()) {
        if (keywordOf(child->id()) != K::label)
            continue;
        readLabel(*child, working);
        read.push_back(working);
    }
    addPlotLabels(plot, std::move(read));
}

void readPlotElement(const Zp5d::CXmlInNode& element, View& view)
{
    if (Plot* plot = view.plot())
        readPlotElement(element, *plot);
}

} // namespace Zp2d
