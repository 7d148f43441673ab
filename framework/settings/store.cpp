/*
 * Runs each store operation over the sections by one template loop, so a section needs only init,
 * reset, load, save, import and tree to take part. createAll comes first, since the loop
 * dereferences CProperties; loadAll then lays stored values over the defaults. saveAll works the
 * other way: it merges the old store and the current values in a scratch file and puts those bytes
 * in place of the store.
 */
#include <framework/settings/store.h>

#include <framework/settings/drawing.h>
#include <framework/settings/general.h>
#include <framework/settings/lights.h>
#include <framework/settings/mainwindow.h>
#include <framework/settings/materials.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/sequences.h>
#include <framework/settings/tools.h>
#include <framework/settings/viewprefs.h>

#include <platform/dw_savefile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>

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
    f(CGeneral::instance());
    f(CLegend::instance());
    f(CLight0::instance());
    f(CLight1::instance());
    f(CMainWindow::instance());
    f(CMaterials::instance());
    f(CModelView::instance());
    f(CProbe::instance());
    // The one section held by pointer. It is null until createAll has run, so none of the
    // operations built on this loop may be called earlier.
    f(*CProperties::instance());
    f(CRuler::instance());
    f(CSequenceColors::instance());
    f(CSequenceLines::instance());
    f(CSequenceMarks::instance());
    f(CTools::instance());
}

} // namespace

void createAll()
{
    // Has to precede the loop, which dereferences the CProperties instance.
    CProperties::create();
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

QString saveAll()
{
    // The native store writes its file itself and, when that fails, only
    // says that it failed: the store is built in a scratch copy (the same
    // format), and its bytes replace the store through the save routine,
    // which keeps the old file and names the cause.
    CNativeStore native;
    // Without this, allKeys would also list keys from the organisation-wide and system-wide
    // stores, and the copy below would write them into the user's own file.
    native.setFallbacksEnabled(false);
    const QString target = native.fileName();
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return target + QStringLiteral(": ") + scratch.errorString();
    const QString copy = scratch.filePath(QStringLiteral("store.conf"));
    {
        // The inner block closes this store before its file is read back below. INI is named
        // outright because the scratch path is a plain file.
        QSettings store(copy, QSettings::IniFormat);
        // Old entries go in first and the sections write over them. A key that no section owns,
        // such as that of an action not registered in this run, is thus carried over.
        for (const QString& key : native.allKeys())
            store.setValue(key, native.value(key));
        forEachSection([&](auto& section) { section.save(store); });
        // QSettings writes late; only after sync does the status tell whether the file was really
        // written.
        store.sync();
        if (store.status() != QSettings::NoError)
            return target + QStringLiteral(": the settings could not be laid out in ") + scratch.path();
    }
    QFile built(copy);
    if (!built.open(QIODevice::ReadOnly))
        return copy + QStringLiteral(": ") + built.errorString();
    const QByteArray bytes = built.readAll();
    // On a first save the store's folder may not exist yet.
    QDir().mkpath(QFileInfo(target).absolutePath());
    DW_SaveFile file(QFile::encodeName(target).constData());
    if (!file.write(bytes.constData(), size_t(bytes.size())) || !file.commit())
        return QString::fromLocal8Bit(file.errorString().c_str());
    return QString();
}

// The new node belongs to the tree widget, and the section nodes are hung below it in section
// order.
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
    // The three main-window members are publishers of their own, so they have entries here
    // although forEachSection names only CMainWindow. A new section has to be entered in both
    // lists, at the same place. CProperties may still be null here, unlike in the loop, and is
    // then dropped; remove_if keeps the order of the rest.
    std::vector<SSectionRef> sections = {
        {"C1D2DDraw", &C1D2DDraw::instance()},
        {"C1D2DPlot", &C1D2DPlot::instance()},
        {"CAxis", &CAxis::instance()},
        {"CCamera", &CCamera::instance()},
        {"CCoordinateSystem", &CCoordinateSystem::instance()},
        {"CCutplane", &CCutplane::instance()},
        {"CGeneral", &CGeneral::instance()},
        {"CLegend", &CLegend::instance()},
        {"CLight0", &CLight0::instance()},
        {"CLight1", &CLight1::instance()},
        {"CRecentFiles", &CMainWindow::instance().recentFiles()},
        {"CShortcuts", &CMainWindow::instance().shortcuts()},
        {"CToolbars", &CMainWindow::instance().toolbars()},
        {"CMainWindow", &CMainWindow::instance()},
        {"CMaterials", &CMaterials::instance()},
        {"CModelView", &CModelView::instance()},
        {"CProbe", &CProbe::instance()},
        {"CProperties", CProperties::instance()},
        {"CRuler", &CRuler::instance()},
        {"CSequenceColors", &CSequenceColors::instance()},
        {"CSequenceLines", &CSequenceLines::instance()},
        {"CSequenceMarks", &CSequenceMarks::instance()},
        {"CTools", &CTools::instance()},
    };
    // CProperties exists only after createAll().
    sections.erase(std::remove_if(sections.begin(), sections.end(), [](const SSectionRef& s) { return !s.publisher; }),
                   sections.end());
    return sections;
}

} // namespace Settings
} // namespace Zp5d
