// The quantity collectors of the display dialogs: distinct names of the
// columns, electricals, node quantities and materials of the plots that the
// user has selected, over every level of each plot.

#include <zp2d/graphics/utils.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/settings/general.h>
#include <framework/views/view.h>

#include <algorithm>

namespace Zp2d {

namespace {

// "Region #", never listed.
constexpr int kRegionNumberQuantity = 513;
// Characters of a vector component's suffix (" X").
constexpr int kComponentSuffixLength = 2;

// The plots of the selected 2D views of the view's manager, in its order.
std::vector<const Plot*> selectedPlots(Zp5d::CView* view, int plotType)
{
    // The result stays empty when there is no view or the view has no manager, so the collectors
    // below return 0 for a null view.
    std::vector<const Plot*> plots;
    Zp5d::CAbstractViewManager* manager = view ? view->viewManager() : nullptr;
    if (!manager)
        return plots;
    std::vector<Zp5d::CView*> views;
    manager->selectedViews(views, Zp5d::ViewType2D);
    for (Zp5d::CView* v : views) {
        // Both the cast and plot() may give null; such a view is passed over and the remaining
        // selected views still count.
        const auto* view2d = dynamic_cast<const CView*>(v);
        const Plot* plot = view2d ? view2d->plot() : nullptr;
        if (plot && plot->type == plotType)
            plots.push_back(plot);
    }
    return plots;
}

// Calls f with the data set of every level of the selected plots of a type.
template <class F>
void forEachLevelData(Zp5d::CView* view, int plotType, F&& f)
{
    for (const Plot* plot : selectedPlots(view, plotType)) {
        for (const PlotLevel& level : plot->levels) {
            // A level whose slot yields no data is skipped, which lets f take the data by
            // reference without a check of its own.
            if (const KTFStructure* data = ktf_slot(level.slot))
                f(*data, level);
        }
    }
}

// Keeps the order of first appearance, so an unsorted list follows the order of the views, their
// levels and the ids within them.
void addDistinct(std::vector<int>& ids, int id)
{
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

// Names written once each at the front of a list first sized to the number
// gathered (repeats counted); the entries behind them stay empty.
int writeDistinctNames(const std::vector<QString>& gathered, QStringList& names)
{
    // Gathered A, B, A gives the list A, B and one empty entry, with 2 returned. Callers must go
    // by the returned count, as names.size() would be 3 here.
    names.clear();
    for (size_t i = 0; i < gathered.size(); ++i)
        names << QString();
    int written = 0;
    for (const QString& name : gathered) {
        bool seen = false;
        for (int i = 0; i < written && !seen; ++i)
            seen = names[i] == name;
        if (!seen)
            names[written++] = name;
    }
    return written;
}

// With neither flag set every column counts. With both set the inputs win, because that test comes
// first.
bool columnCounts(const KTFColumn& column, bool inputsOnly, bool outputsOnly)
{
    if (inputsOnly)
        return column.isInput;
    if (outputsOnly)
        return !column.isInput;
    return true;
}

} // namespace

int collectStatsColumns(Zp5d::CView* view, QStringList& names)
{
    std::vector<QString> gathered;
    forEachLevelData(view, PlotTypeStats, [&](const KTFStructure& data, const PlotLevel&) {
        for (const KTFStatColumn& column : data.statColumns)
            gathered.push_back(column.name);
    });
    return writeDistinctNames(gathered, names);
}

int collectHrxColumns(Zp5d::CView* view, QStringList& names, bool inputsOnly, bool outputsOnly)
{
    std::vector<QString> gathered;
    forEachLevelData(view, PlotTypeHrx, [&](const KTFStructure& data, const PlotLevel&) {
        if (!data.columns || !data.columns->columns)
            return;
        for (const KTFColumn& column : *data.columns->columns) {
            if (columnCounts(column, inputsOnly, outputsOnly))
                gathered.push_back(column.name);
        }
    });
    return writeDistinctNames(gathered, names);
}

int collectElectricals(Zp5d::CView* view, QStringList& names)
{
    std::vector<int> ids;
    forEachLevelData(view, PlotTypeXY, [&](const KTFStructure& data, const PlotLevel& level) {
        // The level's biasSet picks one table of its file. A negative index, one past the end or
        // an empty entry means the level adds no ids.
        if (level.biasSet < 0 || size_t(level.biasSet) >= data.tables.size() || !data.tables[size_t(level.biasSet)])
            return;
        for (int id : data.tables[size_t(level.biasSet)]->columnIds)
            addDistinct(ids, id);
    });
    names.clear();
    // The files give ids only; resolving by id fills in the name to show.
    for (int id : ids) {
        ElectricalInfo e;
        e.id = id;
        e.resolve(ById);
        names << e.name;
    }
    return int(ids.size());
}

int collectImpurities(Zp5d::CView* view, QStringList& names, int plotType, bool vectorsOnly)
{
    std::vector<int> ids;
    forEachLevelData(view, plotType, [&](const KTFStructure& data, const PlotLevel&) {
        for (int id : data.quantityIds) {
            if (vectorsOnly) {
                ImpurityInfo impurity;
                impurity.id = id;
                impurity.resolve(ById);
                // An id passes as a vector component only if it has a following component and the
                // same data set holds that one too. The last component of a vector therefore does
                // not pass by itself.
                if (impurity.nextComponent < 0 || indexOfValue(data.quantityIds, impurity.nextComponent) < 0)
                    continue;
            }
            addDistinct(ids, id);
        }
    });
    names.clear();
    for (int id : ids) {
        if (id == kRegionNumberQuantity)
            continue;
        ImpurityInfo impurity;
        impurity.id = id;
        impurity.resolve(ById);
        if (!vectorsOnly) {
            names << impurity.name;
            continue;
        }
        // A name ending in " X" loses those two characters. The lower bound of 0 matters because
        // QString::left() returns the whole string for a negative length.
        const QString base = impurity.name.left(std::max(impurity.name.size() - kComponentSuffixLength, 0));
        // Several components of one vector can pass the test above and shorten to the same base
        // name, which is listed once.
        if (!names.contains(base))
            names << base;
    }
    // QString::compare() is case-sensitive here, so upper-case ASCII letters sort before
    // lower-case ones.
    if (Zp5d::Settings::CGeneral::instance().sortQuantity().value() && !names.isEmpty())
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    // The size of the list, not of ids: the skipped region number and merged components can make
    // it shorter.
    return names.size();
}

int collectMaterialNames(Zp5d::CView* view, QStringList& names)
{
    std::vector<int> ids;
    forEachLevelData(view, PlotTypeMesh, [&](const KTFStructure& data, const PlotLevel&) {
        // The count and the array length may differ, so the smaller one bounds the loop. A
        // negative count is raised to 0 first, as it would become a huge size_t.
        const size_t n = std::min(size_t(std::max(data.materialCount, 0)), data.materialIds.size());
        for (size_t i = 0; i < n; ++i)
            addDistinct(ids, data.materialIds[i]);
    });
    names.clear();
    for (int id : ids) {
        MaterialInfo m;
        m.id = id;
        m.resolve(ById);
        names << m.name;
    }
    // Distinctness is by id, so two ids that resolve to one name would give two entries, and the
    // count still matches the list.
    return int(ids.size());
}

} // namespace Zp2d
