/*
 * Edits the drawing style of mesh regions and what colours them. The colour-by list starts with
 * four fixed entries that map by position to negative selectors, followed by the names of the
 * region parameters found in the selected views. Filling rebuilds that list and then picks the
 * entry for the plot's selector; applying turns the entry back into a selector, by position for
 * the fixed ones and by name for the parameters. The position rule holds as long as the fixed
 * entries come first and in table order.
 */
#include <zp2d/dialogs/display/regionsdlg.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/statictables.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>

#include <algorithm>

namespace Zp2d {

namespace {

const char kContext[] = "RegionsDlg";
const char kUndoLabel[] = QT_TRANSLATE_NOOP("Undo", "Region Display Properties");
// The region set's mask and the regions layer's bit.
constexpr unsigned kRegionSetMask = 0x20;
constexpr int kRegionsBit = 0x4;
// The region name parameter colours nothing.
constexpr int kRegionNameParameter = 43;
// The fixed colour-by entries and their selectors, in combo order.
const char* const kFixedColourBy[] = {QT_TRANSLATE_NOOP("RegionsDlg", "Material"),
                                      QT_TRANSLATE_NOOP("RegionsDlg", "Region"),
                                      QT_TRANSLATE_NOOP("RegionsDlg", "User Data"),
                                      QT_TRANSLATE_NOOP("RegionsDlg", "Triangle")};
constexpr int kFixedSelectors[] = {-101, -102, -103, -104};
constexpr int kFixedCount = 4;

// Looks the name up by setting the id on an otherwise default record and letting resolve()
// complete it.
QString parameterName(int id)
{
    RegionParamInfo info;
    info.id = id;
    info.resolve();
    return info.name;
}

// The id of the first table row with the name; -1 when none has it.
int parameterIdNamed(const QString& name)
{
    for (int i = 0; i < RegionParamInfo::count(); ++i) {
        const RegionParamInfo info = RegionParamInfo::at(i);
        if (info.name == name)
            return info.id;
    }
    return -1;
}

} // namespace

RegionsDlg::RegionsDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    connectButtonRow(mpOkBtn, mpCancelBtn, mpApply);
    mpShowAs->addItem(QCoreApplication::translate(kContext, "Solid"));
    mpShowAs->addItem(QCoreApplication::translate(kContext, "Lines"));
    mpShowAs->addItem(QCoreApplication::translate(kContext, "Lines/Points"));
}

RegionsDlg::~RegionsDlg() = default;

std::vector<int> RegionsDlg::collectParameterIds() const
{
    std::vector<int> ids;
    for (CView* target : selectedViews2D(view())) {
        const Plot* p = target->plot();
        // Views without a plot and plots of another type add nothing.
        if (!p || p->type != PlotTypeMesh)
            continue;
        for (const PlotLevel& level : p->levels) {
            const KTFStructure* data = ktf_slot(level.slot);
            if (!data)
                continue;
            for (const KTFRegion& region : data->regions) {
                // The count is held between 0 and the length of the id list: a count of 5 with
                // three ids reads three, and a negative count reads none.
                const size_t n = std::min(size_t(std::max(region.parameterCount, 0)), region.parameterIds.size());
                for (size_t i = 0; i < n; ++i) {
                    const int id = region.parameterIds[i];
                    // A linear search instead of a sorted set keeps the ids in the order they are
                    // met, which becomes the order of the list entries.
                    if (std::find(ids.begin(), ids.end(), id) == ids.end())
                        ids.push_back(id);
                }
            }
        }
    }
    return ids;
}

void RegionsDlg::fillFrom(Plot& plot)
{
    QStringList items;
    for (const char* text : kFixedColourBy)
        items << QCoreApplication::translate(kContext, text);
    for (int id : collectParameterIds()) {
        if (id != kRegionNameParameter)
            items << parameterName(id);
    }
    // The list is rebuilt on each fill because its parameter entries depend on the views selected
    // at that moment.
    mpColorBy->clear();
    mpColorBy->addItems(items);

    const int selector = plot.display.mesh.regions.selector;
    // Selector -102 is found at position 1 and so selects "Region"; a selector missing from the
    // table is taken as a parameter id and matched by name below.
    const int* fixed = std::find(std::begin(kFixedSelectors), std::end(kFixedSelectors), selector);
    if (fixed != std::end(kFixedSelectors)) {
        mpColorBy->setCurrentIndex(int(fixed - std::begin(kFixedSelectors)));
    } else {
        // The last item of that name stays current; none leaves "Material".
        const QString name = parameterName(selector);
        for (int i = 0; i < mpColorBy->count(); ++i) {
            if (mpColorBy->itemText(i) == name)
                mpColorBy->setCurrentIndex(i);
        }
    }
    mpShowAs->setCurrentIndex(plot.display.mesh.regions.style);
}

void RegionsDlg::apply()
{
    PlotDisplaySet scratch;
    RegionSet& regions = scratch.mesh.regions;
    regions.style = mpShowAs->currentIndex();
    const int index = mpColorBy->currentIndex();
    // Index 2 gives -103, while index 4 is the first parameter entry and is looked up by its text.
    // The lower bound keeps -1, the index of a combo box without a current item, out of the array.
    regions.selector = index >= 0 && index < kFixedCount ? kFixedSelectors[index]
                                                         : parameterIdNamed(mpColorBy->currentText());
    applyMeshLayerToSelection(view(), scratch, kRegionSetMask, kRegionsBit, kUndoLabel);
}

} // namespace Zp2d
