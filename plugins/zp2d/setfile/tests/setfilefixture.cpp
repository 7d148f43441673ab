/*
 * Builds a 2D plug-in over a fake view manager and takes it down again, so that each test starts
 * with default preferences and an empty function store. Views made by open belong to the manager's
 * list and are deleted by the destructor. The set-file handlers are global, so the earlier ones
 * are kept and put back at the end.
 */
#include <zp2d/setfile/tests/setfilefixture.h>

#include <zp2d/testsupport/datalayer.h>
#include <zp2d/view/plugin2d.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/toolmgr.h>

#include <framework/journal/journal.h>

#include <QFile>

namespace Zp2dTest {

SetFileFixture::SetFileFixture()
{
    resetPreferences();
    clearFunctionStore();
    Zp2d::installViewServices();
    // Has to be saved before the next call replaces it.
    m_savedIo = Zp2d::setFileIo();
    Zp2d::installSetFiles2D();
    plugin = std::make_unique<Zp2d::CZP2DPlugin>(nullptr, &manager);
    plugin->init();
    installDataLayerStandIns();
}

SetFileFixture::~SetFileFixture()
{
    // A copy, so a view that leaves the manager's list while it is deleted cannot upset the loop.
    std::vector<Zp5d::CView*> views = manager.list;
    for (Zp5d::CView* view : views)
        delete view;
    // Deleted while the plug-in still exists, since it is reached through the plug-in's monitor.
    delete plugin->monitor()->toolManager;
    plugin.reset();
    Zp2d::setPluginServices(Zp2d::PluginServices());
    Zp2d::setSetFileIo(m_savedIo);
    removeDataLayerStandIns();
    freeAllSlots();
    clearFunctionStore();
}

QString SetFileFixture::write(const QString& name, const QByteArray& bytes)
{
    QFile file(dir.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return file.fileName();
}

QByteArray SetFileFixture::read(const QString& name) const
{
    QFile file(dir.filePath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString SetFileFixture::ivFile(const QString& name)
{
    return write(name, "IV sweep\n5 3 3\nVg\nId1\nId2\n0 0 0\n1 2 1\n2 1 0\n3 3 1\n4 0 0\n");
}

QString SetFileFixture::statsFile(const QString& name)
{
    return write(name, "STATFILE 2 7\nC 1 0 R Drain current\nC 2 0 R Gate current\n1 1 0.5 2 2 0.75\n1 1 0.25 3 3 1\n");
}

Zp2d::View* SetFileFixture::open(const QString& path, int width, int height)
{
    auto* view = dynamic_cast<Zp2d::View*>(plugin->createView(&manager, width, height));
    if (!view)
        return nullptr;
    if (!plugin->load(path, nullptr, view, nullptr, nullptr)) {
        delete view;
        return nullptr;
    }
    // Recording starts after the load, so loading is not part of the recorded changes.
    view->journal()->startRecording();
    return view;
}

} // namespace Zp2dTest
