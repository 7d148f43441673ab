#pragma once
// A real 3D view of the make_cube_str structure with the program's scene
// objects installed, recording its changes like a view the program loaded;
// set files written to and read from a temporary folder.

#include <zp3d/setfile/setfile3d.h>

#include <zp3d/scene/scene.h>
#include <zp3d/view/view3d.h>

#include <structuredb/kdb_structure.h>
#include <zp3d/fixtures/offscreen_view.h>

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace Zp3d {
namespace Testing {

struct SetFile3DTest : ::testing::Test {
    Fixtures::OffscreenViewManager manager;
    std::unique_ptr<KDBStructure> structure;
    std::vector<std::unique_ptr<KDBStructure>> others;
    std::vector<std::unique_ptr<View>> views;
    QTemporaryDir dir;

    void SetUp() override;
    void TearDown() override;

    // A new view of the structure, recording. With overlays false the scene
    // has axes but no legends, title or markers.
    View* makeView(bool overlays = true);
    // A view of another structure, kept by the fixture.
    View* makeViewOf(std::unique_ptr<KDBStructure> other);
    Scene& scene(View* v) { return *v->scene(); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // The file's whole text ("" when unreadable).
    static QString readText(const QString& file);
    static bool writeText(const QString& file, const QString& text);
    // The set file the writer makes of the view, as text.
    QString written(View* v);
    // A document around the root's children.
    static QString document(const QString& body);
};

} // namespace Testing
} // namespace Zp3d
