// The display-properties dialog's edits as a user sees them: a real 3D view
// in an off-screen context draws the stepped contours the contour page
// applied (and stops drawing them after undo), and the isosurface that the
// isosurface page created.

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/windows/contour_display_panel.h>
#include <zp3d/windows/display_properties_dialog.h>
#include <zp3d/windows/isosurface_display_panel.h>

#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/objects/object_vector_set.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/fixtures/gdb_cube.h>
#include <zp3d/geometry/gdb_structure.h>

#include <zp3d/scene/tests/fakes/neighbour_fakes.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// An unusual colour, so that pixels of the empty view can be told from drawn ones.
// structureColours skips pixels of exactly this colour.
const QColor kBackground(10, 20, 30);

// Draws a real view into images. SetUp works from the outside in: settings, context, shaders,
// overlay factories, then the view and its structure, since each later part uses earlier ones.
struct DisplayRender : ::testing::Test {
    Fakes::ScopedFakeNeighbours sceneNeighbours;
    ScopedViewNeighbours neighbours;
    FakeViewManager manager;
    OverlayFactories previousOverlays;
    std::unique_ptr<View> view;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        // Set after resetAll, which would otherwise put the default background back.
        Zp5d::Settings::CProperties::instance()->backgroundColor().setValue(kBackground);
        // One left by an earlier test holds programs of another context's group.
        ASSERT_EQ(Zp5d::ShaderLibrary::instance(), nullptr);
        ASSERT_TRUE(manager.makeContext());
        ASSERT_TRUE(Zp5d::ShaderLibrary::build(&manager));
        // Saved before the install calls below replace factories, so that TearDown can put the
        // earlier ones back for other tests.
        previousOverlays = overlayFactories();
        installOverlayObjects();
        installLegendObjects();
        installIsosurfaceObjects();
        installDisplayPropertiesDialog();
        view = std::make_unique<View>(&manager, 400, 300);
        view->resize(400, 300);
        Fixtures::CubeOptions o;
        o.cells = 4;
        o.scalars.push_back({"DopingConcentration", [](double, double, double z) { return z; }, false});
        // The structure is created with the scene and found again through structureObject(); the
        // fixture keeps no pointer to it. release() hands over the cube.
        new CObjectStruct(view->scene(), Fixtures::gdbCube(o).release(), view->journal());
        view->scene()->displayMode()->resetForStructure(*view->scene()->structureObject());
        view->scene()->displayMode()->validateDopingName();
        view->scene()->resetCamera();
        // Recording starts last, so loading the structure and choosing its quantity leave no undo
        // steps in front of the dialog's.
        view->journal()->startRecording();
    }
    void TearDown() override
    {
        // The view goes first, while the shader library, the context and the factories it was
        // built with still exist.
        view.reset();
        setOverlayFactories(previousOverlays);
        Zp5d::ShaderLibrary::destroy();
        Zp5d::Settings::resetAll();
    }

    DisplayPropDlg& open()
    {
        view->triggerAction(Action::ViewDisplay, false);
        return *dynamic_cast<DisplayPropDlg*>(view->displayDialog());
    }
    // Images go to the directory named by the OUT environment variable, or to the temporary
    // directory without it. The directory is created if needed.
    static QString outPath(const char* name)
    {
        const QString dir = qEnvironmentVariable("OUT", QDir::tempPath());
        QDir().mkpath(dir);
        return dir + "/" + name;
    }
    // The colours of the image's central part, where only the structure is drawn.
    static QSet<QRgb> structureColours(const QImage& image)
    {
        // For a 400 by 300 image this scans columns 100 to 299 and rows 75 to 224. The mask
        // removes alpha, so pixels that differ in alpha alone count as one colour.
        QSet<QRgb> colours;
        for (int y = image.height() / 4; y < 3 * image.height() / 4; ++y)
            for (int x = image.width() / 4; x < 3 * image.width() / 4; ++x)
                if (image.pixelColor(x, y).rgb() != kBackground.rgb())
                    colours.insert(image.pixel(x, y) & 0xffffff);
        return colours;
    }
};

} // namespace

TEST_F(DisplayRender, SteppedContoursAppearAndUndoTakesThemAway)
{
    const QSet<QRgb> plain = structureColours(view->renderImage(400, 300));
    ASSERT_FALSE(plain.isEmpty()) << "the box is in view";

    DisplayPropDlg& dialog = open();
    ContourDisplayPnl* p = dialog.contourPanel();
    p->m_pQuantityComboBox->setCurrentText("DopingConcentration");
    p->m_pLegendTypeComboBox->setCurrentText("Stepped");
    p->m_pLegendColorCountComboBox->setCurrentText("5");
    // The field equals z, from 0 to 1, and 0 has no logarithm. A linear scale over that range
    // makes five bands of 0.2 each.
    p->m_pLegendMappingCheckBox->setChecked(false);
    p->m_pLegendMappingComboBox->setCurrentText("Linear");
    dialog.m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    ASSERT_TRUE(view->scene()->displayMode()->isContourDisplayOn());

    const QImage contoured = view->renderImage(400, 300);
    ASSERT_TRUE(contoured.save(outPath("contours.png")));
    const QSet<QRgb> bands = structureColours(contoured);
    EXPECT_GE(bands.size(), 5) << "five bands on the lit faces";
    // Shading alone can give the plain box several colours, so those are subtracted and what
    // remains must come from the contours. subtract changes the set in place, hence the copy.
    QSet<QRgb> added = bands;
    added.subtract(plain);
    EXPECT_GE(added.size(), 5) << "colours the plain box does not have";

    view->journal()->undo();
    // The next image is taken after the view has reacted to the undo, not just after the settings
    // went back.
    view->afterUndo();
    QSet<QRgb> after = structureColours(view->renderImage(400, 300));
    EXPECT_TRUE(after.intersect(added).isEmpty()) << "undo takes the contour colours away";
}

TEST_F(DisplayRender, TheCreatedIsosurfaceIsDrawn)
{
    const QImage before = view->renderImage(400, 300);
    DisplayPropDlg& dialog = open();
    dialog.m_pTreeWidget->clearSelection();
    dialog.isosurfacesItem()->setSelected(true);
    IsosurfaceDisplayPnl* p = dialog.isosurfacePanel();
    p->m_pQuantityComboBox->setCurrentText("DopingConcentration");
    p->m_pValueLineEdit->setText("0.5");
    // setText does not emit editingFinished, which Qt sends when the user presses Enter or leaves
    // the field, so the test sends it to have the value taken over.
    Q_EMIT p->m_pValueLineEdit->editingFinished();
    p->m_pCreatePushButton->click();
    dialog.m_pButtonBox->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(p->m_pTreeWidget->topLevelItemCount(), 1);
    EXPECT_GT(p->m_pTreeWidget->topLevelItem(0)->text(3).toInt(), 0);
    const auto* iso = dynamic_cast<const CIsosurfaceObject*>(
        view->scene()->structureObject()->isosurfaceContainer()->isosurfaces().front());
    ASSERT_NE(iso, nullptr);
    // The field is z itself, so the surface for 0.5 is the flat plane z = 0.5, and interpolation
    // along straight edges meets it up to rounding.
    for (const IsoVertex& v : iso->vertices())
        EXPECT_NEAR(v.z, 0.5, 1e-6);

    // The box is drawn see-through so that the surface inside shows.
    view->scene()->structureObject()->setTransparent(true);
    const QImage image = view->renderImage(400, 300);
    ASSERT_TRUE(image.save(outPath("iso.png")));
    EXPECT_NE(image, before);
}
