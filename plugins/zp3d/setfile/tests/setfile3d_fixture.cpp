#include "setfile3d_fixture.h"

#include <cube_str.h>
#include <plugin3d.h>
#include <scene_neighbours.h>
#include <scene_overlays.h>

#include <journal.h>
#include <settings.h>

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
