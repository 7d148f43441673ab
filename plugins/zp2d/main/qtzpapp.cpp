// The data-file monitor and the plug-in-wide registries of the 2D views.

#include <zp2d/main/qtzpapp.h>

#include <zp2d/main/zp2dplugin.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktflines.h>
#include <zp2d/graphics/plot.h>
#include <framework/errors/readablefile.h>
#include <framework/settings/settings.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <structuredb/kdb_structure.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace Zp2d {

namespace {

// A width choice 0-3 of the drawing preferences in pixels; others give 0.
int widthOfChoice(int choice)
{
    return choice >= 0 && choice <= 3 ? choice + 1 : 0;
}

// Milliseconds per second of "/TwodPlot/MonitorTime".
constexpr int kMillisecondsPerSecond = 1000;

// A structure file read without a format error, converted into the data
// set, which then owns the structure. A file caught half-written does not
// read cleanly and is refused.
bool readStructure(KTFStructure* target, QFile& file)
{
    auto* structure = new KDBStructure();
    if (!structure->readDescriptor(file.handle()) || ktf_load_structure(target, nullptr, structure) < 0) {
        if (target->structure == structure)
            target->structure = nullptr;
        delete structure;
        return false;
    }
    target->structure = nullptr;
    target->adoptStructure(structure);
    return true;
}

} // namespace

QtZpApp::QtZpApp()
{
    if (Zp5d::Settings::C1D2DPlot::instance().monitorPlots().value())
        startTimer();
}

QtZpApp::~QtZpApp() = default;

void QtZpApp::reset()
{
    Zp5d::Settings::CSequenceMarks& marks = Zp5d::Settings::CSequenceMarks::instance();
    shiftTable->plots = &plots;
    shiftTable->markerShape = 0;
    setMarkSize(marks.size().value());
    shiftTable->markerWidth = marks.width().value();
    applyPreferences();
    logZero = Zp5d::Settings::CGeneral::instance().logZero().value();
    fileTimes.clear();
    watched.clear();
    mixedAxis.clear();
    pendingMixedAxis.clear();
    if (Zp5d::Settings::C1D2DPlot::instance().monitorPlots().value())
        startTimer();
}

void QtZpApp::applyPreferences()
{
    Zp5d::Settings::C1D2DDraw& draw = Zp5d::Settings::C1D2DDraw::instance();
    edgeWidth = widthOfChoice(draw.edgeWidth().value());
    vectorWidth = widthOfChoice(draw.vectorWidth().value());
    junctionWidth = widthOfChoice(draw.junctionWidth().value());
    cutlineWidth = widthOfChoice(draw.cutlineWidth().value());
    graphWidth = widthOfChoice(draw.graphWidth().value());
    masklineWidth = widthOfChoice(draw.masklineWidth().value());
    extraWidth1 = 1;
    extraWidth2 = 1;
    extraWidth3 = 1;
}

void QtZpApp::startTimer()
{
    if (timer)
        return;
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &QtZpApp::onTimer);
    timer->start(Zp5d::Settings::C1D2DPlot::instance().monitorTime().value() * kMillisecondsPerSecond);
}

void QtZpApp::watch(int slot)
{
    if (isWatched(slot))
        return;
    watched.push_back(slot);
    const QFileInfo info(ktf_filename(slot));
    if (info.exists())
        fileTimes[slot] = info.lastModified();
}

void QtZpApp::unwatch(int slot)
{
    watched.erase(std::remove(watched.begin(), watched.end(), slot), watched.end());
    fileTimes.erase(slot);
}

bool QtZpApp::isWatched(int slot) const
{
    return std::find(watched.begin(), watched.end(), slot) != watched.end();
}

// ---- reloading changed files

bool QtZpApp::readFileOfKind(int kind, KTFStructure* target, QFile& file)
{
    switch (kind) {
    case KTFLoadStructure:
        return readStructure(target, file);
    case KTFLoadStatistics:
        return ktfstat_load(target, &file) == 0;
    case KTFLoadResponseSurface:
        return ktfrsm_load(target, &file) == 0;
    case KTFLoadUserData:
        // Comma-separated files share the kind; they are read as they were
        // opened, by their own loader.
        if (file.fileName().endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
            return ktf_load_csv(target, &file) == 0;
        return ktf_load_user(target, &file) == 0;
    case KTFLoadHrx:
        return ktfhrx_load(target, &file) == 0;
    default:
        return false;
    }
}

void QtZpApp::onTimer()
{
    // A message box of a failed function opens a nested event loop in which
    // this repeating timer fires again; one reload finishes first.
    if (m_reloading)
        return;
    m_reloading = true;
    const std::deque<int> slots = watched;
    for (int slot : slots) {
        // A freed slot stays watched; there is nothing to read it into.
        KTFStructure* data = ktf_slot(slot);
        if (!data)
            continue;
        const QFileInfo info(data->fileName);
        const QDateTime now = info.exists() ? info.lastModified() : QDateTime();
        if (now == fileTimes[slot])
            continue;
        // A file replaced by a FIFO (or a folder) is not read: its open
        // would wait for a writer for ever.
        if (info.exists() && !Zp5d::regularFileProblem(data->fileName).isEmpty())
            continue;
        reloadSlot(slot, now);
    }
    m_reloading = false;
}

void QtZpApp::reloadSlot(int slot, const QDateTime& changed)
{
    const PluginServices& services = pluginServices();
    std::unique_ptr<FunctionsStore> store;
    if (services.makeFunctionsStore)
        store = services.makeFunctionsStore(QApplication::activeWindow());

    // The user functions that plots compute from this slot; the last plot and
    // level found decide the kind and the bias set.
    std::vector<int> numbers;
    int plotType = PlotTypeNone;
    int biasSet = 0;
    for (Plot* plot : plots) {
        if (!plot)
            continue;
        for (const PlotLevel& level : plot->levels) {
            if (level.slot != slot)
                continue;
            for (int i = 0; i < plot->quantityCount(); ++i) {
                const int id = plot->quantityId(i);
                // A registered column quantity names no function number of
                // the store; it is not evaluated again.
                if (id < kFirstGraphFunctionId || id > kLastGraphFunctionId)
                    continue;
                numbers.push_back(plot->type == PlotTypeXY ? id - kFirstGraphFunctionId : -100 - id);
                plotType = plot->type;
                biasSet = level.biasSet;
            }
        }
    }

    // Read into a scratch data set: a file caught half-written, or one that
    // no longer reads, leaves the slot as it was.
    KTFStructure* old = ktf_slot(slot);
    const QString path = old->fileName;
    const int kind = services.fileKind ? services.fileKind(path) : old->loadType;
    QFile file(path);
    if (kind == KTFLoadResponseSurface && file.open(QIODevice::ReadOnly)) {
        // A model registers its output in the technology under a name that
        // must be free, so the old model goes first; a file that is no text
        // (a NUL byte) keeps the old model. One caught half-written is read
        // again when its writer changes it next.
        if (!ktf_textproblem(&file).isEmpty())
            return;
        ktf_clear(old);
        readFileOfKind(kind, old, file);
    } else if (kind != KTFLoadTechnology && file.open(QIODevice::ReadOnly)) {
        auto* fresh = new KTFStructure();
        fresh->fileName = old->fileName;
        fresh->loadType = old->loadType;
        if (readFileOfKind(kind, fresh, file)) {
            ktf_clear(old);
            ktf_destroy(old);
            ktf_slots[slot] = fresh;
        } else {
            ktf_clear(fresh);
            ktf_destroy(fresh);
        }
    }

    if (!numbers.empty() && store) {
        const int functionKind = plotType == PlotTypeXY ? 1 : 0;
        for (int number : numbers) {
            // The store is never asked for a function it does not hold.
            if (number < 0 || number >= store->functionCount(functionKind))
                continue;
            const QString definition = store->expandMacros(functionKind, number);
            const int code = functionKind == 1 ? store->evalGraphFunction(slot, biasSet, number, definition)
                                               : store->evalImpurityFunction(slot, number, definition);
            if (code != 0)
                store->reportEvalError(functionKind, number, code);
        }
        store->setCurrentKind(functionKind);
    }

    fileTimes[slot] = changed;

    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    Zp5d::CAbstractViewManager* manager = plugin ? plugin->viewManager() : nullptr;
    if (!manager)
        return;
    std::vector<Zp5d::CView*> views;
    manager->views(views, Zp5d::ViewType2D);
    for (Zp5d::CView* view : views) {
        if (auto* view2d = dynamic_cast<CView*>(view))
            view2d->requestRedraw();
    }
}

} // namespace Zp2d
