/*
 * Supplies the plot model with default axis quantities, region descriptions and curve styles. The
 * axis choosers look only at the first bias set of a slot, sort its columns by id range and by
 * words in their names, and return the best candidate or a fallback. The region and style
 * functions read material and sequence settings and write through optional pointers. Nothing here
 * takes effect until the install function registers the four functions, and the remove function
 * clears the same four.
 */
#include <zp2d/testsupport/datalayer.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/settings/settings.h>

#include <QColor>
#include <QString>
#include <cstdio>

#include <initializer_list>

namespace Zp2dTest {

namespace {

// Electrical ids of voltages and currents, and of the graph functions.
constexpr int kVoltageFirst = 1000000;
constexpr int kVoltageLast = 1000999;
constexpr int kCurrentFirst = 1004000;
constexpr int kCurrentLast = 1004999;
constexpr int kTransientTime = 61;
// Answer for x when the slot has no bias set, or one without rows or columns.
constexpr int kBiasIndex = 1;
// The region selector that names regions by number.
constexpr int kSelectorRegion = -102;

// The id itself in [low, high], or a registered id whose source id is.
bool inRange(int id, int low, int high)
{
    if (id >= low && id <= high)
        return true;
    // A user quantity is judged by the id it was derived from: one with source 1000003 passes as a
    // voltage.
    int source = 0;
    return id >= kFirstUserQuantityId && ktf_registeredquantity(id, &source, nullptr) && source >= low
           && source <= high;
}

bool isGraphFunction(int id)
{
    if (id >= 5001 && id <= 5199)
        return true;
    // A registered id counts only when its source is exactly 5001, unlike direct ids, which may
    // lie anywhere from 5001 to 5199.
    int source = 0;
    return id >= kFirstUserQuantityId && ktf_registeredquantity(id, &source, nullptr) && source == 5001;
}

const BiasSet* firstSet(int slot)
{
    const KTFStructure* s = ktf_slot(slot);
    // Null when the slot is empty or has no bias sets; the callers test for it.
    return s && !s->tables.empty() ? s->tables.front().get() : nullptr;
}

// Lower case, because firstWord compares case-sensitively with lower-case words.
QString lowerName(int id)
{
    ElectricalInfo info;
    info.id = id;
    info.resolve(ById);
    return info.name.toLower();
}

// Index of the first word of `words` in the name, or -1.
int firstWord(const QString& name, std::initializer_list<const char*> words)
{
    // The order of the words decides, not their place in the name: a name with both drain and gate
    // gives 0 when gate is listed first.
    int i = 0;
    for (const char* w : words) {
        if (name.contains(QLatin1String(w)))
            return i;
        ++i;
    }
    return -1;
}

} // namespace

int standInDefaultXElectrical(int slot)
{
    const BiasSet* b = firstSet(slot);
    if (!b || b->rowCount == 0)
        return kBiasIndex;
    // The slots are in order of preference, so the choice does not depend on column order except
    // within one slot.
    int candidates[5] = {-1, -1, -1, -1, -1}; // time, gate, drain, base, collector
    // The smaller of the two counts keeps the index inside columnIds when they disagree.
    const int n = std::min(b->columnCount, int(b->columnIds.size()));
    for (int c = 0; c < n; ++c) {
        const int q = b->columnIds[size_t(c)];
        if (q == kTransientTime) {
            candidates[0] = q;
        } else if (inRange(q, kVoltageFirst, kVoltageLast)) {
            const int w = firstWord(lowerName(q), {"gate", "drain", "base", "collector"});
            // Slot 0 belongs to time, hence the shift by one. A later column with the same word
            // replaces an earlier one.
            if (w >= 0)
                candidates[w + 1] = q;
        }
    }
    // With a drain voltage in column 0 and a gate voltage in column 1, slot 1 is filled before
    // slot 2 and the gate voltage wins.
    for (int c : candidates) {
        if (c != -1)
            return c;
    }
    // No time or named voltage was found, so the first column serves, whatever it holds.
    return n > 0 ? b->columnIds.front() : kBiasIndex;
}

int standInDefaultYElectrical(int slot)
{
    const BiasSet* b = firstSet(slot);
    const int n = b ? std::min(b->columnCount, int(b->columnIds.size())) : 0;
    if (!b || b->rowCount == 0 || n == 0)
        return -1;
    int fallback = -1;
    // Searches from the end for the last column that is not a graph function: ids 61 and 5001 give
    // 61. It stays -1 when all columns are graph functions.
    for (int c = n - 1; c >= 0 && fallback == -1; --c) {
        if (!isGraphFunction(b->columnIds[size_t(c)]))
            fallback = b->columnIds[size_t(c)];
    }
    int candidates[4] = {-1, -1, -1, -1}; // drain, collector, base, substrate
    for (int c = 0; c < n; ++c) {
        const int q = b->columnIds[size_t(c)];
        // Only currents compete for y, so a drain voltage is passed over here even though its name
        // has the word.
        if (!inRange(q, kCurrentFirst, kCurrentLast))
            continue;
        const int w = firstWord(lowerName(q), {"drain", "collector", "base", "substrate"});
        if (w >= 0)
            candidates[w] = q;
    }
    for (int c : candidates) {
        if (c != -1)
            return c;
    }
    return fallback;
}

void standInDescribeRegion(KTFRegion* region, int selector, QString* text, QColor* colour)
{
    // Both outputs are reset first, so a null region or an unmatched selector leaves empty text
    // and an invalid colour.
    if (text)
        text->clear();
    if (colour)
        *colour = QColor();
    if (!region)
        return;
    if (selector == kSelectorRegion) {
        // The stored index counts from 0 and the label from 1, so index 0 reads Region 1.
        if (text)
            *text = QStringLiteral("Region %1").arg(region->index + 1);
        return;
    }
    // A positive selector is a parameter id. The two lists run in parallel, and the shorter one
    // bounds the loop.
    if (selector > 0) {
        for (size_t i = 0; i < region->parameterIds.size() && i < region->parameters.size(); ++i)
            if (region->parameterIds[i] == selector && text)
                *text = region->parameters[i].text;
        return;
    }
    // Remaining selectors describe the region by its material, the one case that also gives a
    // colour.
    MaterialInfo info;
    info.id = region->material;
    info.resolve(ById);
    if (text)
        *text = info.name;
    if (colour)
        *colour = Zp5d::Settings::CMaterials::instance().findOrAddMaterial(info.name).color().value();
}

void standInSequenceStyle(const Zp2d::Plot& plot, int level, int curve, QColor* colour, int* marker,
                          Qt::PenStyle* pen)
{
    const int levels = plot.levelCount;
    if (levels <= 0) {
        std::fprintf(stderr, "Write me! plugins\\zp2d\\utils\\plotstyle, %d\n", __LINE__);
        std::fflush(stderr);
        if (colour)
            *colour = QColor();
        if (marker)
            *marker = 0;
        if (pen)
            *pen = Qt::NoPen;
        return;
    }
    using namespace Zp5d::Settings;
    if (colour)
        *colour = CSequenceColors::instance().colorFor(levels == 1 ? curve : level);
    if (marker)
        *marker = CSequenceMarks::instance().markFor(curve);
    if (pen)
        *pen = CSequenceLines::penStyle(CSequenceLines::instance().lineFor(curve));
}

void installDataLayerStandIns()
{
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<Zp2d::PlotDefaultXElectricalKind>(standInDefaultXElectrical);
    registry.provide<Zp2d::PlotDefaultYElectricalKind>(standInDefaultYElectrical);
    registry.provide<Zp2d::PlotDescribeRegionKind>(standInDescribeRegion);
    registry.provide<Zp2d::PlotSequenceStyleKind>(standInSequenceStyle);
}

void removeDataLayerStandIns()
{
    // Must name the same kinds as the install function; one left out would stay registered.
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<Zp2d::PlotDefaultXElectricalKind>(nullptr);
    registry.provide<Zp2d::PlotDefaultYElectricalKind>(nullptr);
    registry.provide<Zp2d::PlotDescribeRegionKind>(nullptr);
    registry.provide<Zp2d::PlotSequenceStyleKind>(nullptr);
}

} // namespace Zp2dTest
