#include <zp3d/setfile/fuzz/setfile3d_fuzz_read.h>

#include <zp3d/setfile/setfile3d.h>

#include <zp3d/fixtures/cube_str.h>
#include <zp3d/fixtures/offscreen_view.h>
#include <zp3d/view/plugin3d.h>
#include <zp3d/scene/scene.h>
#include <zp3d/view/view3d.h>

#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>

#include <QApplication>

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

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
    Zp3d::installSceneObjects();
}

} // namespace

void setFile3DFuzzRead(const uint8_t* data, size_t size)
{
    if (size > size_t(INT_MAX))
        return;
    setUpOnce();
    // Each input builds the geometry again: the cube one cell deep, since
    // the set file's elements do not depend on the element count.
    static const std::unique_ptr<KDBStructure> structure = [] {
        Zp3d::Fixtures::SetFileCubeOptions options;
        options.thin = true;
        return Zp3d::Fixtures::setFileCube(options);
    }();
    Zp3d::Fixtures::OffscreenViewManager manager;
    Zp3d::View view(&manager, 200, 150);
    if (!Zp3d::Fixtures::loadIntoView(view, QStringLiteral("cube.str"), structure.get()))
        return;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    Zp3d::ApplySetFile3DText(text, *view.scene());
}
