// The xsection element of the 2D set file: which layers a cross-section plot
// draws and which quantities it plots, by name. The same attributes describe
// the cross-section of a saved cutline, so they are read and written here for
// both.

#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/setfile2dmesh.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/view2d.h>

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <algorithm>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

// The layer bits of a cross-section's special flag word, in written order.
struct XSectionFlag {
    K key;
    int bit;
};
constexpr XSectionFlag kXSectionFlags[] = {
    {K::show_mesh, 0x1}, {K::show_edges, 0x2}, {K::show_materials, 0x4}, {K::show_points, 0x10}, {K::show_lines, 0x20},
};

// The cross-section display's group of the plotted quantities.
constexpr unsigned kQuantityListGroup = 0x1;

const QString& xsectionTag()
{
    return kwName(K::xsection);
}

} // namespace

void writeXSectionAttributes(const Plot& plot, Zp5d::CXmlOutNode& element)
{
    const int special = plot.flags[1];
    for (const XSectionFlag& f : kXSectionFlags)
        element.setAttribute(kwName(f.key), boolText((special & f.bit) != 0));
    const int n = plot.quantityCount();
    for (int i = 0; i < n; ++i)
        element.setAttribute(kwName(K::xsec_impurity), impurityName(plot.quantityId(i)));
}

void applyXSectionQuantities(Plot& plot, PlotDisplaySet& scratch)
{
    scratch.xsection.segmentCount = plot.display.xsection.segmentCount;
    scratch.xsection.cutKind = plot.display.xsection.cutKind;
    plot.setDisplay(scratch, kQuantityListGroup);
}

bool readXSectionAttribute(SetFile2DKeyword key, const QString& value, Plot* target)
{
    for (const XSectionFlag& f : kXSectionFlags) {
        if (f.key != key)
            continue;
        const bool on = parseBoolAttribute(value, xsectionTag(), kwName(key));
        if (target)
            target->setFlagBits(1, f.bit, on);
        return true;
    }
    if (key != K::xsec_impurity)
        return false;
    const int id = impurityId(value);
    if (!target)
        return true;
    PlotDisplaySet scratch;
    std::vector<int>& list = scratch.xsection.quantities;
    const int n = target->quantityCount();
    for (int i = 0; i < n; ++i)
        list.push_back(target->quantityId(i));
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
    scratch.xsection.quantityCount = int(list.size());
    applyXSectionQuantities(*target, scratch);
    return true;
}

void writeXSectionElement(Plot& plot, Zp5d::CXmlOutNode& element)
{
    writeXSectionAttributes(plot, element);
}

void readXSectionElement(const Zp5d::CXmlInNode& element, View& view)
{
    Plot* plot = view.plot();
    if (!plot)
        return;
    // The element names every plotted quantity: the list starts empty.
    PlotDisplaySet empty;
    applyXSectionQuantities(*plot, empty);
    for (const auto& [id, value] : element.attributes())
        readXSectionAttribute(keywordOf(id), value, plot);
}

} // namespace Zp2d
