#include <tools/zp2d-viewtool/session.h>

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>
#include <zp2d/dialogs/movie/moviedlg.h>
#include <zp2d/view/tools/viewtools.h>

#include <framework/journal/journal.h>

#include <vector>

ViewSession::ViewSession()
{
    Zp2dTest::resetPreferences();
    Zp2d::installViewServices();
    Zp2d::installViewTools();
    Zp2d::installMovieTool();
    Zp2d::installSetFiles2D();
    plugin = std::make_unique<Zp2d::CZP2DPlugin>(nullptr, &manager);
    plugin->init();
    Zp2dTest::installDataLayerStandIns();
}

ViewSession::~ViewSession()
{
    // Loops over a copy, so the loop holds even if deleting a view changes the manager's list.
    std::vector<Zp5d::CView*> views = manager.list;
    for (Zp5d::CView* view : views)
        delete view;
    if (plugin->monitor())
        delete plugin->monitor()->toolManager;
    plugin.reset();
    Zp2d::setPluginServices(Zp2d::PluginServices());
    Zp2dTest::removeDataLayerStandIns();
    Zp2dTest::freeAllSlots();
}

Zp2d::View* ViewSession::load(const QString& file, int width, int height)
{
    auto* view = dynamic_cast<Zp2d::View*>(plugin->createView(&manager, width, height));
    if (!view || !plugin->load(file, nullptr, view, nullptr, nullptr)) {
        // Covers both failures: deleting null does nothing.
        delete view;
        return nullptr;
    }
    view->journal()->startRecording();
    return view;
}
