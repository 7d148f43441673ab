#pragma once
// A real 3D view of the make_cube_str structure with the program's scene
// objects installed, recording its changes like a view the program loaded;
// set files written to and read from a temporary folder.

#include <setfile3d.h>

#include <scene.h>
#include <view3d.h>

#include <kdb_structure.h>
#include <viewmanager.h>

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace Zp3d {
namespace Testing {

class SetFileViewManager : public Zp5d::CAbstractViewManager {
public:
    void addView(Zp5d::CView*) override {}
    void removeView(Zp5d::CView*) override {}
    void views(std::vector<Zp5d::CView*>&, int) override {}
    void selectedViews(std::vector<Zp5d::CView*>&, int) override {}
    void setCurrentViewChangedCallback(std::function<void()>) override {}
    QDialog* createFileInfoDialog(const std::vector<QWidget*>&, int) override { return nullptr; }
    bool openStructure(KDBStructure*, const Zp5d::CommandLineRequest*) override { return false; }
    void suppressSelectionOnRelease(bool) override {}
    void makeGLContextCurrent() override {}
    void updateView(Zp5d::CView*) override {}
    QWidget* widget() override { return nullptr; }
    QListWidget* thumbnailList() override { return nullptr; }
};

struct SetFile3DTest : ::testing::Test {
    SetFileViewManager manager;
    std::unique_ptr<KDBStructure> structure;
    std::vector<std::unique_ptr<View>> views;
    QTemporaryDir dir;

    void SetUp() override;
    void TearDown() override;

    // A new view of the structure, recording. With overlays false the scene
    // has axes but no legends, title or markers.
    View* makeView(bool overlays = true);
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
