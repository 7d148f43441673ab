/*
 * Builds the plug-in that the view tests run against and hands them data files and loaded views.
 * The constructor installs the view services before it creates the plug-in; the destructor deletes
 * the views first, while the plug-in still exists, and the services last. A test writes a file,
 * passes the returned path to open, and then works on a view whose journal is already recording.
 */
#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/toolmgr.h>

#include <framework/journal/journal.h>

#include <QFile>

namespace Zp2dTest {

ViewFixture::ViewFixture()
{
    resetPreferences();
    Zp2d::installViewServices();
    plugin = std::make_unique<Zp2d::CZP2DPlugin>(nullptr, &manager);
    plugin->init();
    installDataLayerStandIns();
}

ViewFixture::~ViewFixture()
{
    std::vector<Zp5d::CView*> views = manager.list;
    // Walks a copy, so the loop stays valid even if deleting a view changes the manager's list.
    for (Zp5d::CView* view : views)
        delete view;
    delete plugin->monitor()->toolManager;
    plugin.reset();
    Zp2d::setPluginServices(Zp2d::PluginServices());
    removeDataLayerStandIns();
    freeAllSlots();
}

QString ViewFixture::write(const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return file.fileName();
}

QString ViewFixture::ivFile(const QString& name)
{
    return write(name, "IV sweep\n5 3 3\nVg\nId1\nId2\n0 0 0\n1 2 1\n2 1 0\n3 3 1\n4 0 0\n");
}

Zp2d::View* ViewFixture::open(const QString& path, int width, int height)
{
    auto* view = dynamic_cast<Zp2d::View*>(plugin->createView(&manager, width, height));
    if (!view)
        return nullptr;
    if (!plugin->load(path, nullptr, view, nullptr, nullptr)) {
        delete view;
        return nullptr;
    }
    view->journal()->startRecording();
    return view;
}

} // namespace Zp2dTest
