// The cut-plane window with its real flat view, drawn under a virtual X
// server: the slice the window cuts is what the flat view shows, and hiding
// the window leaves the flat view with nothing to draw.

#include <zp3d/cutplanewin/cutplane_window.h>
#include <zp3d/cutplanewin/flat_preview.h>

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/render/cutplane_scene.h>

#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/slice/slice.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>

#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <cstring>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Red, green and blue may each differ by 2 of 255, which leaves room for rounding when a colour
// passes through the renderer. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

struct CutplaneWindowFlatTest : ::testing::Test {
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    // The currentView service reads this at the moment it is called, so a test can set it after
    // SetUp has installed the services.
    View* current = nullptr;
    CutplaneUtilWin::Services previousServices;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installCutplaneTool();
        installSliceOperations();
        installCutplaneWindow();
        // The maker serves windows made after it is set, so it goes in before the test opens one.
        installFlatCutplanePreview();
        CutplaneUtilWin::Services s;
        s.currentView = [this] { return current; };
        s.selectView = [](View*) {};
        s.openPlot = [](View*, KDBStructure* structure, const Zp5d::StructureOpenOptions&) {
            delete structure;
            return true;
        };
        // The services are shared by the whole process, so the former ones are kept for TearDown
        // to put back.
        previousServices = CutplaneUtilWin::setServices(s);
    }
    void TearDown() override
    {
        CutplaneUtilWin::setServices(previousServices);
        setCutplanePreviewMaker(CutplanePreviewMaker());
        Zp5d::Settings::resetAll();
    }

    QColor background() const { return Zp5d::Settings::CProperties::instance()->backgroundColor().value(); }
};

TEST_F(CutplaneWindowFlatTest, TheFlatViewDrawsTheCutAndNothingOnceHidden)
{
    auto view = std::make_unique<View>(&manager, 400, 300);
    Fixtures::CubeOptions o;
    o.cells = 2;
    o.size[0] = 1.0;
    o.size[1] = 2.0;
    o.size[2] = 4.0;
    // The quantity equals z, so a cut across z carries one value all over.
    o.scalars.push_back({"Height", [](double, double, double z) { return z; }, false});
    auto* structure = new CObjectStruct(view->scene(), Fixtures::gdbCube(o).release(), view->journal());
    view->scene()->displayMode()->resetForStructure(*structure);
    // Recording starts once the structure is in place, so canUndo at the end speaks for the
    // window's actions and not for this preparation.
    view->journal()->startRecording();

    current = view.get();
    view->triggerAction(Action::ToolsCutPlane, true);
    auto* w = dynamic_cast<CutplaneUtilWin*>(ToolWindows::instance()->window(CutplaneWindow));
    ASSERT_NE(w, nullptr);
    auto* flat = dynamic_cast<FlatCutplanePreview*>(w->preview());
    ASSERT_NE(flat, nullptr) << "the installed maker puts the flat view in the frame";
    EXPECT_EQ(flat->parentWidget(), w->m_pPreviewFrame);

    w->m_pXYPlaneRadioButton->click();
    w->m_pPlanePositionLineEdit->setText(QStringLiteral("0.25"));
    // setText does not emit editingFinished, so the signal that ends an edit is sent by hand.
    Q_EMIT w->m_pPlanePositionLineEdit->editingFinished();
    ASSERT_NE(view->scene()->slice(), nullptr);
    EXPECT_EQ(flat->scene()->slice, view->scene()->slice()) << "the flat view shows the scene's own slice";

    // The fixed size gives the pixels below their meaning: (200, 150) is the centre of 400 by 300
    // and (3, 3) lies in a corner.
    flat->resize(400, 300);
    const QImage image = flat->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    // With OUT set to a folder, the picture is kept there for a person to look at; the checks do
    // not depend on it.
    if (qEnvironmentVariableIsSet("OUT"))
        image.save(QString::fromLocal8Bit(qgetenv("OUT")) + QStringLiteral("/flat.png"));
    EXPECT_FALSE(near(image.pixelColor(200, 150), background())) << "the slice covers the middle";
    EXPECT_TRUE(near(image.pixelColor(3, 3), background())) << "the corner is margin";

    w->hide();
    EXPECT_EQ(flat->scene()->slice, nullptr);
    // Grabbed anew, because the first image is a copy and would still show the slice.
    const QImage after = flat->grabFramebuffer();
    EXPECT_TRUE(near(after.pixelColor(200, 150), background())) << "a hidden window's flat view draws no slice";
    EXPECT_FALSE(view->journal()->canUndo());
    // Left to the end of the scope, the view would outlive the shader library destroyed on the
    // next line.
    view.reset();
    Zp5d::ShaderLibrary::destroy();
}

} // namespace
