/*
 * Provides views and plug-ins whose results a test sets through public fields and whose calls it
 * reads back afterwards. A plug-in copies its view settings into each view it creates, and the
 * view enters the manager only later, through openStructure, load or overlay. Plug-ins write to
 * one shared log, which gives the order of events across several of them, while views keep their
 * own records.
 */
#include <structuredb/kdb_structure.h>

#include <framework/shell/tests/fakeviews.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/errors/errors.h>
#include <framework/journal/journal.h>

#include <algorithm>

namespace ZpTest {

using namespace Zp5d;

QStringList& fakeLog()
{
    static QStringList log;
    return log;
}

FakeView::FakeView(CAbstractViewManager* manager, QColor c) : CView2D(manager, 0, 0), color(c) {}

// Takes the view out of its manager, so a test may delete a view directly, but only while the
// manager still exists.
FakeView::~FakeView() { viewManager()->removeView(this); }

// The field starts as true, so reading false afterwards shows both that a request arrived and that
// the journal was not recording then.
void FakeView::applyRequest(const CommandLineRequest*) { recordedDuringRequest = journal()->isRecording(); }

QKor::Error::Status FakeView::loadSetFile(const QString& fileName)
{
    // The name is noted even if the preset status is an error; only success clears the reason for
    // having no data.
    setFiles << fileName;
    if (!setFileStatus.isError())
        noData.clear();
    return setFileStatus;
}

QImage FakeView::renderImage(int width, int height)
{
    // Sizes are noted before the check, so a rejected one such as 0 by 10 is listed too.
    // paintImage comes through here as well and adds its own entry.
    renders.emplace_back(width, height);
    if (width <= 0 || height <= 0)
        return QImage();
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

bool FakeView::exportCut(const QString& fileName, const CommandLineRequest*)
{
    recordedDuringCut = journal()->isRecording();
    cuts << fileName;
    return cutResult;
}

void FakeView::invalidate()
{
    ++invalidations;
    setDirty(true);
}

FakePlugin::FakePlugin(QString n, CAbstractViewManager* m) : name(std::move(n)), manager(m)
{
    fakeLog() << name + QLatin1String(" made");
}

FakePlugin::~FakePlugin() { fakeLog() << name + QLatin1String(" deleted"); }

void FakePlugin::init() { fakeLog() << name + QLatin1String(" init"); }

CView* FakePlugin::createView(CAbstractViewManager* m, int, int)
{
    // The settings are copied now, so changing the plug-in's fields later affects only views
    // created after that.
    auto* view = new FakeView(m, viewColor);
    view->setFileStatus = viewSetFileStatus;
    view->cutResult = viewCutResult;
    view->noData = viewNoData;
    return view;
}

bool FakePlugin::openStructure(KDBStructure* structure, CView* view, const CommandLineOptions*,
                               const CommandLineRequest*)
{
    fakeLog() << name + QLatin1String(" structure");
    // The structure must not be null here, unlike in load, which then keeps -1 as the dimension.
    keptDimension = structure->dimension();
    if (failLoad)
        return false;
    manager->addView(view);
    return true;
}

bool FakePlugin::load(const QString& fileName, KDBStructure* structure, CView* view, const CommandLineOptions*,
                      const CommandLineRequest*)
{
    fakeLog() << name + QLatin1String(" load ") + fileName;
    lastStructure = structure;
    lastView = view;
    keptDimension = structure ? structure->dimension() : -1;
    // The hook runs before the view is placed and before failLoad is read, so it sees the state
    // prior to both and can still make this load fail.
    if (duringLoad)
        duringLoad();
    if (failLoad)
        return false;
    manager->addView(view);
    return true;
}

bool FakePlugin::overlay(const QStringList& files, CView* view, const CommandLineRequest*)
{
    fakeLog() << name + QLatin1String(" overlay ") + files.join(QLatin1Char(','));
    // The view may already be placed when an overlay is asked for; looking it up first avoids
    // adding it twice.
    std::vector<CView*> placed;
    manager->views(placed, 0);
    const bool inManager = std::find(placed.begin(), placed.end(), view) != placed.end();
    if (failOverlay) {
        if (placeOnFailedOverlay && !inManager)
            manager->addView(view);
        return false;
    }
    if (!inManager)
        manager->addView(view);
    return true;
}

bool FakePlugin::canOpen(const QString& path) { return !refused.contains(path); }

void FakePlugin::loadList(CAbstractViewManager*, const QString& path) { fakeLog() << name + " list " + path; }

} // namespace ZpTest
