#include "setfile3d_fuzz_read.h"

#include <setfile3d.h>

#include <cube_str.h>
#include <object_cutplane_tool.h>
#include <object_isosurface.h>
#include <object_legend.h>
#include <object_vector_set.h>
#include <overlay_objects.h>
#include <ray_traces.h>
#include <scene.h>
#include <scene_neighbours.h>
#include <view3d.h>

#include <kdb_structure.h>
#include <settings.h>
#include <viewmanager.h>

#include <QApplication>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

class FuzzViewManager : public Zp5d::CAbstractViewManager {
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

// The application, preferences and scene objects, made once per process.
void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (!QCoreApplication::instance()) {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "zp3d_fuzz_setfile";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    Zp5d::Settings::createAll();
    Zp3d::NeighbourFactories objects = Zp3d::neighbourFactories();
    objects.rayContainer = &Zp3d::makeRayContainer;
    Zp3d::setNeighbourFactories(objects);
    Zp3d::installIsosurfaceObjects();
    Zp3d::installVectorSetObjects();
    Zp3d::installCutplaneTool();
    Zp3d::installOverlayObjects();
    Zp3d::installLegendObjects();
}

} // namespace

void setFile3DFuzzRead(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX))
        return;
    setUpOnce();
    static const std::unique_ptr<KDBStructure> structure = Zp3d::Fixtures::setFileCube();
    FuzzViewManager manager;
    Zp3d::View view(&manager, 200, 150);
    if (!view.scene()->loadStructure(QStringLiteral("cube.str"), structure.get(), nullptr))
        return;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    Zp3d::ApplySetFile3DText(text, *view.scene());
}
