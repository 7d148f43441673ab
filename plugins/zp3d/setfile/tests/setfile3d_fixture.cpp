/*
 * Prepares the state the 3D set-file tests share and gives them views, files and document text.
 * SetUp resets the settings and installs the scene objects and set-file operations before a view
 * is made; TearDown drops the views first, then the operations and settings. Views are loaded from
 * structures the fixture owns and start recording after the load.
 */
#include <zp3d/setfile/tests/setfile3d_fixture.h>

#include <zp3d/fixtures/cube_str.h>
#include <zp3d/view/plugin3d.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QFile>
#include <QTextStream>

namespace Zp3d {
namespace Testing {

void SetFile3DTest::SetUp()
{
    Zp5d::Settings::createAll();
    Zp5d::Settings::resetAll();
    ASSERT_TRUE(dir.isValid());
    installSceneObjects();
    installSetFiles3D();
    structure = Fixtures::setFileCube();
}

void SetFile3DTest::TearDown()
{
    views.clear();
    setSetFileOperations(SetFileOperations());
    Zp5d::Settings::resetAll();
}

View* SetFile3DTest::makeView(bool overlays)
{
    // The overlay factories are global, so the set in force is kept and put back once the view is
    // loaded; a later makeView() then gets its legends, title and markers again.
    OverlayFactories previous = overlayFactories();
    if (!overlays) {
        OverlayFactories axesOnly = previous;
        axesOnly.legend = nullptr;
        axesOnly.title = nullptr;
        axesOnly.markers = nullptr;
        setOverlayFactories(axesOnly);
    }
    views.emplace_back(new View(&manager, 400, 300));
    View* v = views.back().get();
    const bool loaded = Fixtures::loadIntoView(*v, QStringLiteral("cube.str"), structure.get());
    setOverlayFactories(previous);
    EXPECT_TRUE(loaded);
    Fixtures::startRecording(*v);
    return v;
}

View* SetFile3DTest::makeViewOf(std::unique_ptr<KDBStructure> other)
{
    // Stored before the view is loaded, because the view is given a plain pointer and the
    // structure must outlive it.
    others.push_back(std::move(other));
    views.emplace_back(new View(&manager, 400, 300));
    View* v = views.back().get();
    EXPECT_TRUE(Fixtures::loadIntoView(*v, QStringLiteral("other.str"), others.back().get()));
    Fixtures::startRecording(*v);
    return v;
}

QString SetFile3DTest::readText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString("");
    return QString::fromUtf8(f.readAll());
}

bool SetFile3DTest::writeText(const QString& file, const QString& text)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    return f.write(bytes) == bytes.size();
}

QString SetFile3DTest::written(View* v)
{
    // Each call writes to the same file, so the text returned is that of the latest save.
    const QString file = path(QStringLiteral("written.setx"));
    const QKor::Error::Status status = WriteSetFile3D(file, *v->scene());
    EXPECT_FALSE(status.isError());
    return readText(file);
}

QString SetFile3DTest::document(const QString& body)
{
    return QStringLiteral("<!DOCTYPE SetFile-3D>\n<setfile version=\"1\">\n") + body + QStringLiteral("\n</setfile>\n");
}

} // namespace Testing
} // namespace Zp3d
