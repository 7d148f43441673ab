// The 2D mesh display dialog: toggles that disagree with the plot's flag
// word, an apply that keeps bits it has no toggle for, view modes left out
// of step, the 3D general word switched on the wrong views, "&Define"
// entries enabled for hidden layers or a second dialog per view is what
// fails here.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/dialogs/display/display2ddlg.h>
#include <zp2d/dialogs/display/displaydialogs.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <framework/resources/resources.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>

#include <framework/journal/journal.h>
#include <testsupport/test_paths.h>

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// A layer dialog that records its fills.
class RecordingLayer : public DisplayDialog {
public:
    RecordingLayer(QWidget* parent, CView* view, std::vector<Plot*>* fills)
        : DisplayDialog(parent, view), m_fills(fills)
    {
    }
    void apply() override {}
    void fillFrom(Plot& plot) override { m_fills->push_back(&plot); }

private:
    std::vector<Plot*>* m_fills;
};

struct Display2DTest : ::testing::Test {
    ViewFixture f;
    std::vector<Plot*> layerFills;
    int layersMade = 0;

    void SetUp() override
    {
        Zp5d::registerResources();
        installDisplayDialogs();
    }
    void TearDown() override
    {
        for (int kind = 0; kind < kViewDialogKinds; ++kind)
            setViewDialogMaker(kind, nullptr);
        for (int kind = 0; kind < kLayerDialogKinds; ++kind)
            setLayerDialogMaker(kind, nullptr);
        viewShell() = ViewShell();
    }
    View* meshView()
    {
        View* v = f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
        if (v)
            v->setSelected(true);
        return v;
    }
    void recordLayer(int kind)
    {
        setLayerDialogMaker(kind, [this](Display2DDlg* parent, CView* view) -> DisplayDialog* {
            ++layersMade;
            return new RecordingLayer(parent, view, &layerFills);
        });
    }
    static Display2DDlg* dialogOf(View* v)
    {
        return dynamic_cast<Display2DDlg*>(v->windows()->keptDialog(Display2DDialog));
    }
};

TEST_F(Display2DTest, FillShowsTheLayerBitsAndHidesMaskLines)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    Plot& p = *v->plot();
    // Mesh, contours, junctions, 3D and lines; the point cloud has no toggle.
    p.flags[1] = 0x1 | 0x8 | 0x200 | 0x1000 | 0x4000 | 0x8000;
    Display2DDlg dialog(nullptr, v);
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Display2DDlgBase"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Display (2D Mesh)"));
    EXPECT_FALSE(dialog.mpM2dMesh->icon().isNull());
    EXPECT_EQ(dialog.mpM2dMesh->iconSize(), QSize(32, 32));
    dialog.fill(&p);
    EXPECT_EQ(dialog.toggledWord(), 0x1 | 0x8 | 0x200 | 0x1000 | 0x4000);

    // A plot whose first line record is a mask line: lines shown off, and
    // an apply from there clears the bit.
    KTFStructure* data = ktf_slot(p.levels[0].slot);
    ASSERT_TRUE(data);
    KTFLine mask;
    mask.kind = 3;
    data->lines.insert(data->lines.begin(), mask);
    dialog.fill(&p);
    EXPECT_FALSE(dialog.mpM2dLines->isChecked());
    dialog.apply();
    EXPECT_EQ(p.flags[1], 0x1 | 0x8 | 0x200 | 0x1000);
    data->lines.erase(data->lines.begin());
}

TEST_F(Display2DTest, ApplyWritesTheToggleWordAndTheViewModesAsOneStep)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    Plot& p = *v->plot();
    p.flags[1] = 0x2 | 0x8000; // edges and a point cloud
    v->meshMode = ViewPointCloud;
    v->fillMode = SolidContours;
    p.display.mesh.regions.selector = -102;
    int menuRefreshes = 0;
    viewShell().updateActions = [&] { ++menuRefreshes; };
    Display2DDlg dialog(nullptr, v);
    dialog.fill(&p);

    struct Case {
        int toggles;  // in toggle order
        int word;     // the special flag word after the apply
        int meshMode; // then the view's modes
        int fillMode;
    };
    // Regions by region number, then contours, then by material, then
    // nothing: each row follows the one before.
    const Case cases[] = {
        {0b0000000111, 0x7, ViewSolidMeshed, SolidRegions},
        {0b0000001110, 0xE, ViewSolid, SolidContours},
        {0b0000000010, 0x2, ViewEdges, SolidContours},
        {0b0000010001, 0x81, ViewMeshed, SolidContours},
        {0b0000000000, 0x0, ViewSolid, SolidContours},
    };
    for (const Case& c : cases) {
        if (&c == &cases[2])
            p.display.mesh.regions.selector = -101;
        dialog.setLayerToggles(c.toggles);
        const int steps = menuRefreshes;
        dialog.mpApply->click();
        EXPECT_EQ(p.flags[1], c.word) << c.toggles;
        EXPECT_EQ(v->meshMode, c.meshMode) << c.toggles;
        EXPECT_EQ(v->fillMode, c.fillMode) << c.toggles;
        EXPECT_EQ(menuRefreshes, steps + 1);
        EXPECT_EQ(v->journal()->undoLabel(), QStringLiteral("2D Display Properties"));
    }
    // Regions on with another colouring: the fill mode stays.
    p.display.mesh.regions.selector = 19;
    v->fillMode = SolidMaterials;
    dialog.setLayerToggles(0b100);
    dialog.apply();
    EXPECT_EQ(v->fillMode, SolidMaterials);

    // Undo goes back one apply at a time, down to the point cloud.
    for (int i = 0; i < 6; ++i)
        v->journal()->undo();
    EXPECT_EQ(p.flags[1], 0x2 | 0x8000);
    EXPECT_FALSE(v->journal()->canUndo());

    // An unchanged word records nothing and leaves the modes; the menus and
    // the repaint still follow.
    dialog.fill(&p);
    v->meshMode = ViewPointCloud;
    v->setRerender(false);
    const int before = menuRefreshes;
    dialog.setLayerToggles(0b10);
    p.flags[1] = 0x2;
    dialog.apply();
    EXPECT_EQ(v->meshMode, ViewPointCloud);
    EXPECT_FALSE(v->journal()->canUndo());
    EXPECT_EQ(menuRefreshes, before + 1);
    EXPECT_TRUE(v->needsRerender());
}

TEST_F(Display2DTest, ThreeDSwitchesTheGeneralWordOnlyOnTheFirstChangedView)
{
    View* a = meshView();
    View* b = meshView();
    View* xy = f.open(f.ivFile("a.dat"));
    ASSERT_TRUE(a && b && xy);
    xy->setSelected(true);
    const int xyGeneral = xy->plot()->flags[0];
    const int xySpecial = xy->plot()->flags[1];
    Display2DDlg dialog(nullptr, a);
    dialog.fill(a->plot());
    const int general = a->plot()->flags[0];
    dialog.mpM2dThreed->click();
    dialog.apply();
    EXPECT_TRUE(dialog.threedOn());
    EXPECT_TRUE(a->plot()->flags[1] & 0x1000);
    EXPECT_TRUE(b->plot()->flags[1] & 0x1000);
    EXPECT_EQ(a->plot()->flags[0], 561);
    EXPECT_EQ(b->plot()->flags[0], general);
    EXPECT_EQ(xy->plot()->flags[0], xyGeneral);
    EXPECT_EQ(xy->plot()->flags[1], xySpecial);
    EXPECT_FALSE(xy->journal()->canUndo());

    dialog.mpM2dThreed->click();
    dialog.apply();
    EXPECT_FALSE(dialog.threedOn());
    EXPECT_EQ(a->plot()->flags[0], 3101);
    EXPECT_FALSE(a->plot()->flags[1] & 0x1000);

    // Undo of the first apply takes the general word back with the flags.
    a->journal()->undo();
    EXPECT_EQ(a->plot()->flags[0], 561);
    a->journal()->undo();
    EXPECT_EQ(a->plot()->flags[0], general);
    EXPECT_FALSE(a->plot()->flags[1] & 0x1000);
}

TEST_F(Display2DTest, AnAlreadyThreeDPlotSwitchesOnlyWhenSomethingElseChanged)
{
    View* v = meshView();
    ASSERT_TRUE(v);
    Plot& p = *v->plot();
    p.flags[1] = 0x4 | 0x1000;
    const int general = p.flags[0];
    Display2DDlg dialog(nullptr, v);
    dialog.fill(&p);
    dialog.apply();
    EXPECT_EQ(p.flags[0], general);
    EXPECT_TRUE(dialog.threedOn());
    dialog.fill(&p);
    dialog.mpM2dMesh->click();
    dialog.apply();
    // threedOn is already set, so nothing switches the general word now.
    EXPECT_EQ(p.flags[0], general);

    Display2DDlg fresh(nullptr, v);
    fresh.fill(&p);
    fresh.mpM2dEdges->click();
    fresh.apply();
    EXPECT_EQ(p.flags[0], 561);
}

TEST_F(Display2DTest, DefineEntriesFollowTheTogglesAndOpenOneDialogEach)
{
    recordLayer(LayerRegions);
    recordLayer(LayerContours);
    setLayerDialogMaker(LayerVectors, nullptr);
    View* v = meshView();
    ASSERT_TRUE(v);
    Plot& p = *v->plot();
    p.flags[1] = 0x4;
    Display2DDlg dialog(nullptr, v);
    dialog.fill(&p);
    const QStringList texts = {"Regions...", "Contours...", "Vectors...", "Light...",
                               "Junctions...", "Three-D...", "Lines..."};
    ASSERT_EQ(dialog.defineMenu()->actions().size(), texts.size());
    for (int kind = 0; kind < kLayerDialogKinds; ++kind)
        EXPECT_EQ(dialog.defineAction(kind)->text(), texts[kind]);
    EXPECT_EQ(dialog.mpDefine->menu(), dialog.defineMenu());
    EXPECT_TRUE(dialog.defineAction(LayerRegions)->isEnabled());
    EXPECT_FALSE(dialog.defineAction(LayerContours)->isEnabled());
    // Turning a toggle on enables its entry at once, before any apply.
    dialog.mpM2dConts->click();
    EXPECT_TRUE(dialog.defineAction(LayerContours)->isEnabled());
    // A layer without a dialog keeps its entry disabled.
    dialog.mpM2dVecs->click();
    EXPECT_FALSE(dialog.defineAction(LayerVectors)->isEnabled());
    // Electrodes has no entry; its toggle moves only its own bit.
    dialog.setLayerToggles(1 << 7);
    dialog.updateDefineActions();
    for (int kind = 0; kind < kLayerDialogKinds; ++kind)
        EXPECT_FALSE(dialog.defineAction(kind)->isEnabled()) << kind;
    dialog.setLayerToggles(0b1100);
    dialog.updateDefineActions();

    dialog.defineAction(LayerRegions)->trigger();
    DisplayDialog* regions = dialog.layerDialog(LayerRegions);
    ASSERT_TRUE(regions);
    EXPECT_EQ(regions->parent(), &dialog);
    EXPECT_EQ(regions->view(), v);
    EXPECT_TRUE(regions->isVisible());
    dialog.openRegionsDlg();
    EXPECT_EQ(dialog.layerDialog(LayerRegions), regions);
    EXPECT_EQ(layersMade, 1);
    EXPECT_EQ(layerFills, (std::vector<Plot*>{&p, &p}));

    // The view replaced its plot: the layer dialog is filled from the view's
    // new mesh plot, never from the one that is gone.
    auto* replacement = new Plot();
    replacement->setType(PlotTypeMesh);
    replacement->levels = p.levels;
    replacement->levelCount = p.levelCount;
    Plot* old = v->plot();
    v->setPlot(replacement);
    replacement->view = v;
    old->view = nullptr;
    delete old;
    dialog.openContoursDlg();
    EXPECT_EQ(layerFills.back(), replacement);
    EXPECT_EQ(dialog.plot(), replacement);
}

TEST_F(Display2DTest, DisplayCommandKeepsOneDialogPerViewAndRefillsIt)
{
    View* a = meshView();
    View* b = meshView();
    ASSERT_TRUE(a && b);
    a->windows()->showDisplayDialog();
    Display2DDlg* dialog = dialogOf(a);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->plot(), a->plot());
    EXPECT_EQ(dialog->toggledWord(), a->plot()->flags[1] & 0x578F);
    // An edit that is not applied is discarded by the next opening.
    dialog->mpM2dMesh->click();
    const int edited = dialog->toggledWord();
    a->windows()->showDisplayDialog();
    EXPECT_EQ(dialogOf(a), dialog);
    EXPECT_NE(dialog->toggledWord(), edited);
    // The other view has its own dialog.
    b->windows()->showDisplayDialog();
    ASSERT_TRUE(dialogOf(b));
    EXPECT_NE(dialogOf(b), dialog);
    EXPECT_EQ(dialogOf(b)->view(), b);
    // Cancel only hides; OK applies to the selection and hides.
    dialog->mpCancel->click();
    EXPECT_FALSE(dialog->isVisible());
    a->windows()->showDisplayDialog();
    dialog->setLayerToggles(0b101);
    dialog->mpOk->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(a->plot()->flags[1], 0x1 | 0x4);
    EXPECT_EQ(b->plot()->flags[1], 0x1 | 0x4);
}

} // namespace
