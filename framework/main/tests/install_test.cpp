// The program's installation sequence, run as the program's entry runs it.
// A service slot that only a test fills leaves the real program without the
// feature (a mouse tool that never snaps, a label placed at the world
// origin), and nothing reports it; here every slot the plug-ins and the
// framework keep for start-up must be filled after the sequence.

#include <framework/main/programinstall.h>

#include <framework/shell/appcontroller.h>
#include <framework/shell/mainwinparts.h>
#include <framework/menus/menuhooks.h>

#include <zp2d/view/tools/cutlinedlg.h>
#include <zp2d/dialogs/display/display2ddlg.h>
#include <zp2d/main/fileload.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/view/setfile2d.h>
#include <zp2d/view/toolbase.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/view/viewoutput.h>
#include <zp2d/view/viewpaint.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/registry/registry.h>
#include <zp2d/install/zp2dinstall.h>
#include <zp3d/install/zp3dinstall.h>
#include <testsupport/test_paths.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

namespace {

// A table row: the slot's name and whether it is filled.
struct Slot {
    const char* name;
    bool filled;
};

void expectFilled(const std::vector<Slot>& slots)
{
    for (const Slot& slot : slots)
        EXPECT_TRUE(slot.filled) << slot.name << " is not filled by the program's start-up";
}

// Whether a keyed registry holds a maker for the key; the registry is left
// as it was.
template <typename Setter>
bool keyedMakerSet(Setter set, int key)
{
    auto maker = set(key, nullptr);
    const bool filled = bool(maker);
    set(key, std::move(maker));
    return filled;
}

struct ProgramInstall : ::testing::Test {
    static void SetUpTestSuite() { Zp5d::installProgram(); }
};

TEST_F(ProgramInstall, FillsEveryFrameworkSlot)
{
    const Zp5d::MenuHooks& menus = Zp5d::menuHooks();
    expectFilled({
        {"main menu maker", bool(Zp5d::mainMenuMaker())},
        {"preferences dialog maker", bool(Zp5d::preferencesDialogMaker())},
        {"file information dialog maker", bool(Zp5d::fileInfoDialogMaker())},
        {"menu openFile", bool(menus.openFile)},
        {"menu overlayFiles", bool(menus.overlayFiles)},
        {"menu openDocument", bool(menus.openDocument)},
    });
}

std::string slotNames(const std::vector<Zp5d::RegistrySlot>& slots)
{
    std::string names;
    for (const Zp5d::RegistrySlot& slot : slots)
        names += " " + std::string(slot.kind) + "[" + std::to_string(slot.key) + "]";
    return names;
}

TEST_F(ProgramInstall, ProvidesEveryRegistrySlotThePlugInsAskFor)
{
    const Zp5d::Registry& registry = Zp5d::registry();
    std::vector<Zp5d::RegistrySlot> asked = Zp2d::askedSlots();
    const std::vector<Zp5d::RegistrySlot> asked3D = Zp3d::askedSlots();
    asked.insert(asked.end(), asked3D.begin(), asked3D.end());
    EXPECT_EQ(registry.missing(asked), std::vector<Zp5d::RegistrySlot>{})
        << "not provided by the program's start-up:" << slotNames(registry.missing(asked));
    // The shell asks the registry for the two plug-in objects.
    EXPECT_NE(registry.find<Zp5d::Plugin2DKind>(), nullptr);
    EXPECT_NE(registry.find<Zp5d::Plugin3DKind>(), nullptr);
    // Every slot provided is one some layer asks for: a provider nobody
    // reads is a part the program carries for nothing.
    std::vector<Zp5d::RegistrySlot> unasked;
    for (const Zp5d::RegistrySlot& slot : registry.provided())
        if (std::find(asked.begin(), asked.end(), slot) == asked.end())
            unasked.push_back(slot);
    EXPECT_TRUE(unasked.empty()) << "provided, asked by no layer:" << slotNames(unasked);
}

TEST_F(ProgramInstall, TheShellsPlugInObjectProvidesTheWindowSlots)
{
    // The registry as the shell leaves it once it made the 3D plug-in for
    // its window; put back after, as the next tests expect it.
    const Zp5d::Registry saved = Zp5d::registry();
    const auto* make3D = Zp5d::registry().find<Zp5d::Plugin3DKind>();
    ASSERT_NE(make3D, nullptr);
    std::unique_ptr<Zp5d::CPlugin> plugin((*make3D)(nullptr, nullptr));
    ASSERT_TRUE(plugin);
    const std::vector<Zp5d::RegistrySlot> missing = Zp5d::registry().missing(Zp3d::askedSlotsWithWindow());
    EXPECT_TRUE(missing.empty()) << "not provided with the plug-in object:" << slotNames(missing);
    plugin.reset();
    Zp5d::registry() = saved;
}

TEST_F(ProgramInstall, FillsEvery2DSlot)
{
    using namespace Zp2d;
    // The data conversion's services, the plug-in's and the plot's services,
    // the view's paint hooks and output seams, the tool, view and
    // production-mode dialogs and the set files are registry slots, checked
    // above.
    expectFilled({
        {"cutline tool selectView", bool(CutlineDlg::selectViewHook())},
    });
    for (int kind = 0; kind < kLayerDialogKinds; ++kind)
        EXPECT_TRUE(keyedMakerSet(setLayerDialogMaker, kind)) << "layer dialog " << kind;
}

// A structure opened as the program opens it, mapped as a paint of an
// 800 x 600 view maps it.
struct InstalledPlot : ProgramInstall {
    void SetUp() override
    {
        plugin = std::make_unique<Zp2d::CZP2DPlugin>(nullptr, nullptr);
        bool failed = true;
        plot.reset(Zp2d::QtZpFileLoad(plugin->monitor(), nullptr)
                       .open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")), 0, &failed, nullptr));
        ASSERT_FALSE(failed);
        ASSERT_TRUE(plot);
        ASSERT_EQ(plot->type, Zp2d::PlotTypeMesh);
        plot->width = 800;
        plot->height = 600;
    }
    void TearDown() override
    {
        plot.reset();
        plugin.reset();
    }
    QPoint device(QPointF world) const
    {
        QPoint p;
        Zp2d::grf_worldToDevicePoint(world, &p, *plot, 2);
        return p;
    }
    std::unique_ptr<Zp2d::CZP2DPlugin> plugin;
    std::unique_ptr<Zp2d::Plot> plot;
};

TEST_F(InstalledPlot, SnappingMovesThePointerOntoTheNearestMeshPoint)
{
    const KTFStructure* data = ktf_slot(plot->levels.front().slot);
    ASSERT_TRUE(data);
    ASSERT_GT(data->pointCount, 1);
    const QPointF corner(data->points[0].x, data->points[0].y);
    const QPoint start = device(corner) + QPoint(2, 1);
    int x = start.x();
    int y = start.y();
    const int index = Zp2d::snapToMesh(*plot, x, y, 1);
    ASSERT_GE(index, 0);
    ASSERT_LT(index, data->pointCount);
    const QPoint snapped = device(QPointF(data->points[size_t(index)].x, data->points[size_t(index)].y));
    EXPECT_EQ(QPoint(x, y), snapped);
    // No farther than the point the pointer started beside.
    EXPECT_LE((snapped - start).manhattanLength(), (device(corner) - start).manhattanLength() + 1);

    x = start.x();
    y = start.y();
    EXPECT_GE(Zp2d::snapToMesh(*plot, x, y, 2), 0);
}

TEST_F(InstalledPlot, AutomaticLabelsStartNearTheLowerLeftAndStepUp)
{
    const Zp2d::Plot::Area area = plot->plotArea();
    for (int labels : {0, 2}) {
        plot->labelCount = labels;
        int x = 0;
        int y = 0;
        Zp2d::defaultLabelDevicePoint(area.left, area.top, area.right, area.bottom, labels, &x, &y);
        EXPECT_EQ(x, area.left + (area.right - area.left + 1) / 20);
        QPointF a(1e30, 1e30);
        QPointF b(-1e30, -1e30);
        plot->defaultLabelPosition(&a, &b);
        EXPECT_EQ(a, b);
        const QPoint placed = device(a);
        EXPECT_LE(std::abs(placed.x() - x), 1) << labels;
        EXPECT_LE(std::abs(placed.y() - y), 1) << labels;
        EXPECT_GT(placed.y(), (area.top + area.bottom) / 2) << "in the lower half";
    }
}

} // namespace
