// The display a plot gets from its first level's data when it is made:
// which quantity to contour, which columns to plot against which, which
// inputs of a response surface or table to show. Built in a fresh display
// set, applied under a mask per type, then the type's special flags.

#include <zp2d/graphics/plot.h>

#include <zp2d/graphics/plotservices.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <framework/settings/settings.h>

#include <algorithm>
#include <cstdio>

namespace Zp2d {

namespace {

// Quantity ids of the structure database that the defaults look for.
constexpr int kNetDoping = 115;
constexpr int kBoron = 5;
constexpr int kPhosphorus = 3;
constexpr int kArsenic = 2;
constexpr int kAntimony = 4;

// Package ids with rules of their own.
constexpr int kPackageOwnColumns = 97; // xy: the level's own column set
// Used for meshes alone: the first quantity in the data replaces the usual search, and two special
// flags change with it.
constexpr int kPackageFirstImpurity = 12;
constexpr int kPackageCompound = 8;
// The data type of structures whose plot shows contours at once.
constexpr int kDataTypeContoured = 9;

// A linear search, so data must not be null; setDefaultDisplay has checked that before it gets
// here.
bool has(const KTFStructure* data, int id)
{
    return std::find(data->quantityIds.begin(), data->quantityIds.end(), id) != data->quantityIds.end();
}

// Gives -1 for an empty list. Both callers test for emptiness first, so -1 does not reach a
// display record through them.
int firstImpurity(const KTFStructure* data)
{
    return data->quantityIds.empty() ? -1 : data->quantityIds.front();
}

// The quantities of `order` that the data set has, in that order.
std::vector<int> present(const KTFStructure* data, std::initializer_list<int> order)
{
    // Ids the data lacks are dropped. The order {5, 3, 2, 4, 115} on data holding 115 and 5 gives
    // {5, 115}, whatever order the data lists them in.
    std::vector<int> ids;
    for (int id : order) {
        if (has(data, id))
            ids.push_back(id);
    }
    return ids;
}

// Two schemes need a single step and the random one takes six; any other scheme follows the user's
// colour count setting. applyContourGroup later caps the result at kMaxContourSteps.
int contourSteps(int scheme)
{
    if (scheme == SchemeSingle || scheme == SchemeFix)
        return 1;
    if (scheme == SchemeRandom)
        return 6;
    return Zp5d::Settings::C1D2DPlot::instance().contNumColors().value();
}

// The value is printed straight after the text, so the text has to end with its own space.
void noDefault(const char* text, int value)
{
    std::fprintf(stderr, "%s%d\n", text, value);
    std::fflush(stderr);
}

} // namespace

// Reads the first level alone; further levels have no say in the defaults. A plot without a level,
// without data in that level's slot or of an unknown type gets a message on stderr and keeps the
// display it had.
void Plot::setDefaultDisplay()
{
    if (levels.empty()) {
        noDefault("setDefaultDisplay: no level in plot of type ", type);
        return;
    }
    KTFStructure* data = ktf_slot(levels.front().slot);
    if (!data) {
        noDefault("setDefaultDisplay: no data in slot ", levels.front().slot);
        return;
    }
    const int package = data->packageId;
    const int scheme = Zp5d::Settings::C1D2DPlot::instance().contColorSet().value();
    // Starts from constructed defaults, so a group that the mask lets through carries those
    // defaults wherever the case below leaves a field unset.
    PlotDisplaySet set;

    switch (type) {
    case PlotTypeXSection: {
        std::vector<int> ids;
        bool known = false;
        // known records that the package has a list of its own, not that an id from it was found.
        // The flag at the end of this case is therefore set even when the fallback supplied the
        // quantity.
        if (package == 0 || package == 1 || package == 21 || package == 37) {
            known = true;
            ids = present(data, {kBoron, kPhosphorus, kArsenic, kAntimony, kNetDoping});
        } else if (package == kPackageCompound) {
            known = true;
            ids = present(data, {41, 20, 21, 43, 40, 42, 23, kBoron, kPhosphorus, kArsenic, kAntimony});
        }
        // Falls back to one quantity when no listed id is present. With no quantities in the data
        // at all, the list stays empty and the count is 0.
        if (ids.empty() && !data->quantityIds.empty())
            ids.push_back(firstImpurity(data));
        set.xsection.quantities = ids;
        set.xsection.quantityCount = int(ids.size());
        // Bit 0x1 is the quantity list. applyXSectionDisplay also copies segmentCount and cutKind
        // whatever the mask, so those two come from the fresh set.
        setDisplay(set, 0x1);
        if (known)
            setFlagBits(1, 0x4, true);
        break;
    }
    case PlotTypeMesh: {
        // -1 stands for nothing found. It cannot be mixed up with the first candidate below, which
        // is -2.
        int c = -1;
        // The first id present wins: data with both 5 and 115 is contoured by 115, because that
        // stands earlier in the list.
        for (int id : {-2, kNetDoping, kBoron, kPhosphorus, kArsenic, kAntimony, 100, 14, 140, 141}) {
            if (has(data, id)) {
                c = id;
                break;
            }
        }
        if (package == kPackageFirstImpurity && !data->quantityIds.empty())
            c = firstImpurity(data);
        if (c != -1) {
            ContourSet& contours = set.mesh.contours[0];
            contours.quantity = c;
            // With automatic limits, applyContourGroup works out the range from the data for ids
            // of 0 and above, so no limits are given here.
            contours.autoMin = true;
            contours.autoMax = true;
            contours.fill = 1;
            contours.outline = false;
            // A count of 0 means no choice of materials; the range is then asked for with a null
            // material list.
            contours.materialCount = 0;
            // An empty name is skipped when the group is applied, so a name the plot already has
            // survives.
            contours.name.clear();
            contours.colours = scheme;
            contours.steps = contourSteps(scheme);
            set.mesh.threeD.quantity = c;
            set.mesh.threeD.transform = GRF3DTransform();
            set.mesh.threeD.logFlags = 0;
            set.mesh.threeD.boxFlags = 7;
            // 0x140 is 0x40, the 3D group, plus 0x100, the first contour group. Without a quantity
            // neither is applied, but the flags below are still set.
            setDisplay(set, 0x140);
        }
        if (package == kPackageFirstImpurity) {
            setFlagBits(1, SpecialContours, true);
            setFlagBits(1, 0x2, false);
        }
        if (ktf_getdatatype(data) == kDataTypeContoured)
            setFlagBits(1, SpecialContours, true);
        break;
    }
    case PlotTypeXY: {
        Cart& cart = set.xy.cart;
        int curves = 0;
        if (package == kPackageOwnColumns) {
            // An index outside the tables gives a null pointer and so n = 0, which leaves the
            // graph without a curve.
            const int index = levels.front().biasSet;
            const BiasSet* columns = index >= 0 && size_t(index) < data->tables.size()
                                         ? data->tables[size_t(index)].get()
                                         : nullptr;
            // Takes the smaller of the stated count and the ids really held, so that reading
            // entries 0 and 1 below stays within the list.
            const int n = columns ? std::min(columns->columnCount, int(columns->columnIds.size())) : 0;
            if (n >= 1) {
                cart.xQuantity = columns->columnIds[0];
                // A lone column is plotted against itself.
                cart.yQuantity[0] = n == 1 ? columns->columnIds[0] : columns->columnIds[1];
                curves = 1;
            }
        } else if (!data->tables.empty()) {
            const BiasSet* first = data->tables.front().get();
            if (first && first->columnCount > 0 && !first->columnIds.empty()) {
                // The data layer chooses the columns; until it is installed
                // the graph gets none.
                const auto* defaultX = Zp5d::registry().find<PlotDefaultXElectricalKind>();
                const auto* defaultY = Zp5d::registry().find<PlotDefaultYElectricalKind>();
                if (defaultX && defaultY) {
                    cart.xQuantity = (*defaultX)(levels.front().slot);
                    cart.yQuantity[0] = (*defaultY)(levels.front().slot);
                    curves = 1;
                }
            }
        }
        cart.yLog[0] = 0;
        cart.ySide[0] = -1;
        // The count is applied even when it is 0, which empties the graph of curves it had before.
        cart.yCount = curves;
        cart.xLog = 0;
        setDisplay(set, 0x3);
        break;
    }
    case PlotTypeStats:
        set.stats.chart = 0;
        set.stats.columnCount = 0;
        set.stats.yColumnCount = 0;
        // applyStatsDisplay skips the bins when the count is 0, so bins already in the plot stay
        // as they are.
        set.stats.binCount = 0;
        set.stats.sortBins = 1;
        set.stats.types.bar = sBar();
        // applyStatsDisplay widens 0x80 to the shared groups plus the options of the given chart,
        // here the bar options for chart 0.
        setDisplay(set, 0x80);
        setFlagBits(1, SpecialRegions, true);
        break;
    case PlotTypeRsm: {
        const KTFRsm* model = data->rsm.get();
        // inputName reports a missing input and gives an empty name.
        auto input = [&](int i) { return model ? model->inputName(i) : QString(); };
        RsmDisplay& r = set.rsm;
        r.showNormal = false;
        r.increment = 1;
        r.contours.fill = 1;
        r.contours.outline = false;
        r.contours.colours = scheme;
        // Axes are copied only for the mode in force, so each mode needs its own pass. Modes 1 and
        // 2 take two inputs and are skipped for a model with fewer; mode 0 goes last, so the plot
        // is left in it.
        if (model && model->inputCount > 1) {
            r.mode = 1;
            r.twoD.xName = input(0);
            r.twoD.yName = input(1);
            r.twoD.xLog = 0;
            r.twoD.yLog = 0;
            setDisplay(set, 0xffff);
            r.mode = 2;
            r.threeD.xName = input(0);
            r.threeD.yName = input(1);
            r.threeD.xLog = 0;
            r.threeD.yLog = 0;
            setDisplay(set, 0xffff);
        }
        r.mode = 0;
        // Runs without a model too: the names are then empty, but the plot still gets one curve
        // entry.
        r.oneD.xName = input(0);
        r.oneD.xLog = 0;
        r.oneD.yNames[0] = model ? model->outputName : QString();
        r.oneD.yLog[0] = 0;
        r.oneD.yCount = 1;
        r.oneD.familyName.clear();
        r.transform = GRF3DTransform();
        r.range = 1;
        r.noSortSingle = true;
        r.zLog = 0;
        setDisplay(set, 0xffff);
        setFlagBits(1, 0x20, true);
        setFlagBits(1, 0x10, true);
        break;
    }
    case PlotTypeHrx: {
        HrxDisplay& h = set.hrx;
        h.mode = 0;
        h.oneD.xName.clear();
        h.oneD.yNames[0].clear();
        if (data->columns && data->columns->columns) {
            const std::vector<KTFColumn>& columns = *data->columns->columns;
            // The first input column goes on x and the first other column on y. For columns A
            // (input), B (input), C (output) that is C against A. A missing kind leaves its name
            // empty.
            auto input = std::find_if(columns.begin(), columns.end(), [](const KTFColumn& c) { return c.isInput; });
            auto output = std::find_if(columns.begin(), columns.end(), [](const KTFColumn& c) { return !c.isInput; });
            if (input != columns.end())
                h.oneD.xName = input->name;
            if (output != columns.end())
                h.oneD.yNames[0] = output->name;
        }
        h.oneD.yLog[0] = 0;
        h.oneD.yCount = 1;
        h.oneD.xLog = 0;
        h.contours.fill = 1;
        h.contours.outline = false;
        h.contours.colours = scheme;
        h.transform = GRF3DTransform();
        h.threeD.zLog = 0;
        // One pass is enough, as only the axes of mode 0 are filled in.
        setDisplay(set, 0xffffff);
        setFlagBits(1, 0x20, true);
        setFlagBits(1, 0x10, true);
        break;
    }
    default:
        noDefault("setDefaultDisplay: no default display for plot type ", type);
        break;
    }
}

} // namespace Zp2d
