/*
 * Replaces the view manager, views, message output and function store around the 2D plug-in with
 * recording versions. PluginFixture ties them together: it resets the preferences, registers
 * makers for the fake view and the tool manager, then builds and starts the plug-in. Views shown
 * through it own their plots, while the monitor and the manager keep plain pointers to plots and
 * views. Teardown therefore runs from views to plug-in to services to data slots. MessageRecorder
 * works apart from the fixture, by swapping the global message sink and the dialog runner.
 */
#include <zp2d/testsupport/fakes.h>

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/testsupport/slots.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/settings/settings.h>

#include <framework/journal/journal.h>

#include <framework/testsupport/toolkit_answers.h>

#include <QMessageBox>

#include <algorithm>
#include <cstdio>

namespace Zp2dTest {

namespace {
// Grows for the life of the process and is not reset by a fixture, so a test should compare counts
// before and after.
int g_toolManagers = 0;
}

int toolManagersMade()
{
    return g_toolManagers;
}

// ---- view manager

void FakeViewManager::addView(Zp5d::CView* view)
{
    // Adding a view twice lists it once, which lets show() add a view without asking whether it is
    // already there.
    if (std::find(list.begin(), list.end(), view) == list.end())
        list.push_back(view);
}

void FakeViewManager::removeView(Zp5d::CView* view)
{
    // Only forgets the pointer; the view itself is not deleted.
    list.erase(std::remove(list.begin(), list.end(), view), list.end());
}

void FakeViewManager::views(std::vector<Zp5d::CView*>& out, int type)
{
    // Type 0 stands for all views and replaces the contents of out, whereas a specific type
    // appends to what out already holds.
    if (type == 0) {
        out = list;
        return;
    }
    for (Zp5d::CView* v : list) {
        if (v->type() == type)
            out.push_back(v);
    }
}

void FakeViewManager::selectedViews(std::vector<Zp5d::CView*>& out, int type)
{
    for (Zp5d::CView* v : list) {
        if (v->isSelected() && (type == 0 || v->type() == type))
            out.push_back(v);
    }
}

// ---- view

FakeView::FakeView(Zp5d::CAbstractViewManager* manager, int width, int height) : Zp2d::CView(manager, width, height)
{
}

FakeView::~FakeView()
{
    // Raised before anything else, so code reached during the teardown can see that the view is
    // going.
    setBeingDestroyed(true);
    if (viewManager())
        viewManager()->removeView(this);
    // Detached before it is deleted, so the base destructor that runs next does not hold a pointer
    // to a deleted plot.
    Zp2d::Plot* shown = plot();
    setPlot(nullptr);
    delete shown;
}

bool FakeView::load(const QString& fileName, KDBStructure*, const Zp5d::CommandLineOptions*, const Zp5d::CommandLineRequest*)
{
    calls << QStringLiteral("load %1").arg(fileName);
    const Zp2d::PluginServices& services = Zp2d::pluginServices();
    Zp2d::CZP2DPlugin* plugin = Zp2d::CZP2DPlugin::instance();
    // Without an opener or a plug-in the call is only recorded, and the preset result is the
    // answer.
    if (!services.openFile || !plugin)
        return result;
    bool failed = false;
    Zp2d::Plot* opened = services.openFile(plugin->monitor(), &plugin->monitor()->plots, fileName, 0, &failed, nullptr);
    if (!opened)
        return false;
    // The view owns the plot from here on; the monitor's list holds a second, non-owning pointer.
    setPlot(opened);
    opened->view = this;
    plugin->monitor()->plots.push_back(opened);
    return true;
}

bool FakeView::openStructure(KDBStructure*, const Zp5d::CommandLineOptions*, const Zp5d::CommandLineRequest*)
{
    calls << QStringLiteral("openStructure");
    return result;
}

bool FakeView::overlay(const QStringList& files, const Zp5d::CommandLineRequest*)
{
    calls << QStringLiteral("overlay %1").arg(files.join(QLatin1Char(',')));
    return result;
}

void FakeView::updateZoomStatus()
{
    if (!plot())
        return;
    // Zoom factors of 1.5 and 2 read Zoom X: 1.50 Y: 2.00.
    zoomStatus = QStringLiteral("Zoom X: %1 Y: %2")
                     .arg(plot()->zoomFactor.x, 0, 'f', 2)
                     .arg(plot()->zoomFactor.y, 0, 'f', 2);
}

// ---- messages

MessageRecorder::MessageRecorder(bool echo) : m_echo(echo)
{
    // The old sink is put back on destruction, so nested recorders must end in the reverse order
    // of their creation.
    m_previous = Zp2d::setMessageSink([this](const QKor::Error::Status& status) { record(Zp2d::boxLine(status)); });
    m_questions.replace([this](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        // Anything but a question box goes on to the runner that was in place before.
        if (!box || box->icon() != QMessageBox::Question)
            return Zp5d::runDialogWith(m_questions.previous(), dialog);
        record(QStringLiteral("BOX question: %1 | %2").arg(box->windowTitle(), box->text()));
        // The position moves only while listed answers remain, so answers appended later are still
        // used in turn.
        const bool yes = m_nextAnswer < answers.size() ? bool(answers[m_nextAnswer++]) : answer;
        return ZpTest::pressButton(*box, yes ? QMessageBox::Yes : QMessageBox::No);
    });
}

MessageRecorder::~MessageRecorder()
{
    Zp2d::setMessageSink(m_previous);
}

void MessageRecorder::record(const QString& line)
{
    lines << line;
    if (m_echo) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    }
}

// ---- functions store

QString FakeFunctionsStore::expandMacros(int kind, int number)
{
    m_log->calls << QStringLiteral("expand %1 %2").arg(kind).arg(number);
    return QStringLiteral("f%1").arg(number);
}

int FakeFunctionsStore::evalGraphFunction(int slot, int biasSet, int number, const QString& definition)
{
    // Nothing is computed: slot 3, bias set 0 and function 2 with definition f2 log as graph 3 0 2
    // f2.
    m_log->calls << QStringLiteral("graph %1 %2 %3 %4").arg(slot).arg(biasSet).arg(number).arg(definition);
    return m_log->failWith;
}

int FakeFunctionsStore::evalImpurityFunction(int slot, int number, const QString& definition)
{
    m_log->calls << QStringLiteral("impurity %1 %2 %3").arg(slot).arg(number).arg(definition);
    return m_log->failWith;
}

void FakeFunctionsStore::reportEvalError(int kind, int number, int code)
{
    m_log->calls << QStringLiteral("report %1 %2 %3").arg(kind).arg(number).arg(code);
    // Runs after the line is logged, so the callback finds its own report in the log.
    if (m_log->onReport)
        m_log->onReport();
}

void FakeFunctionsStore::setCurrentKind(int kind)
{
    m_log->calls << QStringLiteral("kind %1").arg(kind);
}

// ---- preferences and the plug-in

void resetPreferences()
{
    // A static initialiser runs once, so the sections are created on the first call, while the
    // reset below happens on each call.
    static const bool made = [] {
        Zp5d::Settings::createAll();
        return true;
    }();
    (void)made;
    Zp5d::Settings::resetAll();
}

PluginFixture::PluginFixture()
{
    resetPreferences();
    // The makers are registered before the plug-in exists, so they are in place for its
    // construction and init().
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<Zp2d::PluginMakeViewKind>(
        [](Zp5d::CAbstractViewManager* manager, int width, int height) -> Zp2d::CView* {
            return new FakeView(manager, width, height);
        });
    registry.provide<Zp2d::PluginMakeToolManagerKind>([](QWidget* parent) {
        ++g_toolManagers;
        return new Zp2d::ToolMgr(parent);
    });
    plugin = std::make_unique<Zp2d::CZP2DPlugin>(nullptr, &manager);
    plugin->init();
    installDataLayerStandIns();
}

PluginFixture::~PluginFixture()
{
    // Views first: they own their plots, which leave the monitor's lists.
    std::vector<Zp5d::CView*> views = manager.list;
    for (Zp5d::CView* view : views)
        delete view;
    // Reached through the plug-in's monitor, so it has to go before the plug-in does.
    delete plugin->monitor()->toolManager;
    plugin.reset();
    // An empty table also drops a file opener that a test set on it.
    Zp2d::setPluginServices(Zp2d::PluginServices());
    removeDataLayerStandIns();
    // Last, because plot levels refer to slots by number and the plots are gone by now.
    freeAllSlots();
}

FakeView* PluginFixture::show(Zp2d::Plot* plot)
{
    // The cast relies on the view maker that the constructor registered.
    auto* view = dynamic_cast<FakeView*>(plugin->createView(&manager, 0, 0));
    view->setPlot(plot);
    plot->view = view;
    plugin->monitor()->plots.push_back(plot);
    manager.addView(view);
    return view;
}

} // namespace Zp2dTest
