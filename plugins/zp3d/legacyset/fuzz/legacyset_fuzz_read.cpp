#include <zp3d/legacyset/fuzz/legacyset_fuzz_read.h>

#include <zp3d/legacyset/legacy_setfile3d.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/scene/scene.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/settings/store.h>

#include <QGuiApplication>
#include <QTemporaryFile>

#include <testsupport/fuzz_support.h>

#include <memory>

namespace {

class Host : public Zp3d::SceneHost {
public:
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
    Zp5d::Journal::CJournal mJournal;
};

// Made once: the fuzzer runs millions of inputs against the same scene, whose
// state each input changes further (as repeated loads into one view do).
struct Harness {
    std::unique_ptr<QGuiApplication> application;
    Host host;
    std::unique_ptr<Zp3d::Scene> scene;

    Harness()
    {
        if (!QCoreApplication::instance()) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            static int argc = 1;
            static char name[] = "zp3d_fuzz_legacyset";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QGuiApplication>(argc, argv);
        }
        Zp5d::Settings::createAll();
        Zp3d::installOverlayObjects();
        Zp3d::installLegendObjects();
        Zp3d::installIsosurfaceObjects();
        Zp3d::installLegacySetFile3D();
        scene = std::make_unique<Zp3d::Scene>(&host);
        std::unique_ptr<KDBStructure> s = Zp3d::Fixtures::cube2();
        scene->loadStructure("/fuzz/cube2.str", s.get(), nullptr);
        host.mJournal.startRecording();
    }
};

} // namespace

void legacySetFileFuzzRead(const uint8_t* data, size_t size)
{
    // Never destroyed: the scene outlives every input and the application.
    static Harness& harness = *new Harness;
    QTemporaryFile file;
    if (!file.open() || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size) || !file.flush())
        return;
    const QString path = file.fileName();
    // The unknown-keyword lines are the reader's answer; keep the run quiet.
    ZpQuietOutput quiet;
    Zp5d::Journal::CTransactionScope scope(&harness.host.mJournal);
    Zp3d::ReadLegacySetFile3D(path, *harness.scene);
}
