// The legend element: where seven of the plot's legends are drawn. The
// records are replaced only after the whole element was read, so a bad
// value leaves every legend as it was.

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/view2d.h>

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <array>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

struct LegendKeys {
    int legend; // the plot's legend record
    K code;
    K userX;
    K userY;
};

constexpr int kSavedLegends = 7;
const std::array<LegendKeys, kSavedLegends> kLegendKeys = {{
    {LegendContour1, K::cont_1_at, K::cont_1_at_user_x, K::cont_1_at_user_y},
    {LegendContour2, K::cont_2_at, K::cont_2_at_user_x, K::cont_2_at_user_y},
    {LegendContour3, K::cont_3_at, K::cont_3_at_user_x, K::cont_3_at_user_y},
    {LegendMain, K::elec_at, K::elec_at_user_x, K::elec_at_user_y},
    {LegendVectors, K::vectors_at, K::vectors_at_user_x, K::vectors_at_user_y},
    {LegendOverlay, K::overlay_at, K::overlay_at_user_x, K::overlay_at_user_y},
    {LegendRegions, K::regions_at, K::regions_at_user_x, K::regions_at_user_y},
}};

// The placement code that puts a legend at its user position.
constexpr int kUserPlace = 7;

void set(Zp5d::CXmlOutNode& element, K key, const QString& value) { element.setAttribute(kwName(key), value); }

} // namespace

void writeLegendElement(const Plot& plot, Zp5d::CXmlOutNode& element)
{
    for (const LegendKeys& keys : kLegendKeys) {
        const LegendPlacement& placement = plot.legends[size_t(keys.legend)];
        if (placement.code == kUserPlace) {
            set(element, keys.userX, doubleText(placement.userX));
            set(element, keys.userY, doubleText(placement.userY));
        } else {
            set(element, keys.code, intText(placement.code));
        }
    }
}

void readLegendElement(const Zp5d::CXmlInNode& element, Plot& plot)
{
    // Also an element named key reports errors as legend.
    const QString& tag = kwName(K::legend);
    std::array<LegendPlacement, kSavedLegends> working{};
    std::array<bool, kSavedLegends> given{};
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        for (int i = 0; i < kSavedLegends; ++i) {
            const LegendKeys& keys = kLegendKeys[size_t(i)];
            LegendPlacement& record = working[size_t(i)];
            if (key == keys.code) {
                record.code = parseIntAttribute(value, tag, kwName(key));
                record.userX = 0.0;
                record.userY = 0.0;
            } else if (key == keys.userX) {
                record.userX = parseDoubleAttribute(value, tag, kwName(key));
                record.code = kUserPlace;
            } else if (key == keys.userY) {
                record.userY = parseDoubleAttribute(value, tag, kwName(key));
                record.code = kUserPlace;
            } else {
                continue;
            }
            given[size_t(i)] = true;
            break;
        }
    }
    for (int i = 0; i < kSavedLegends; ++i) {
        if (!given[size_t(i)])
            continue;
        // The cached rectangle is unknown until the legend is drawn again.
        LegendPlacement placement;
        placement.code = working[size_t(i)].code;
        placement.userX = working[size_t(i)].userX;
        placement.userY = working[size_t(i)].userY;
        plot.setLegendPlacement(kLegendKeys[size_t(i)].legend, placement);
    }
}

void readLegendElement(const Zp5d::CXmlInNode& element, View& view)
{
    if (Plot* plot = view.plot())
        readLegendElement(element, *plot);
}

} // namespace Zp2d
