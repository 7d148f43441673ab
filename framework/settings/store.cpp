#include "store.h"

#include "drawing.h"
#include "scene3d.h"

#include <QTreeWidget>

namespace Zp5d {
namespace Settings {

const char kOrganisationName[] = "korvane";
const char kApplicationName[] = "zephrane5d";

CNativeStore::CNativeStore()
    : QSettings(QSettings::NativeFormat, QSettings::UserScope, kOrganisationName, kApplicationName)
{
}

namespace {

// Calls f on every section in the fixed section order.
template <class F>
void forEachSection(F&& f)
{
    f(C1D2DDraw::instance());
    f(C1D2DPlot::instance());
    f(CAxis::instance());
    f(CCamera::instance());
    f(CCoordinateSystem::instance());
    f(CCutplane::instance());
}

} // namespace

void createAll()
{
    forEachSection([](auto& section) { section.init(); });
}

void resetAll()
{
    forEachSection([](auto& section) { section.reset(); });
}

void loadAll()
{
    CNativeStore store;
    forEachSection([&](auto& section) { section.load(store); });
}

void saveAll()
{
    CNativeStore store;
    forEachSection([&](auto& section) { section.save(store); });
}

void buildPreferenceTree(QTreeWidget* tree)
{
    auto* all = new QTreeWidgetItem(tree, QStringList(trPreferences(QT_TRANSLATE_NOOP("Preferences", "All"))));
    all->setCheckState(0, Qt::Checked);
    forEachSection([&](auto& section) { section.tree(all); });
}

void importSections(ImportMap& values)
{
    forEachSection([&](auto& section) { section.import(values); });
}

std::vector<SSectionRef> allSections()
{
    return {
        {"C1D2DDraw", &C1D2DDraw::instance()},
        {"C1D2DPlot", &C1D2DPlot::instance()},
        {"CAxis", &CAxis::instance()},
        {"CCamera", &CCamera::instance()},
        {"CCoordinateSystem", &CCoordinateSystem::instance()},
        {"CCutplane", &CCutplane::instance()},
    };
}

} // namespace Settings
} // namespace Zp5d
