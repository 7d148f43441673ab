// The keyword set-file reader on a real scene (real axes, title, legends and
// isosurfaces). The dangers: a handling picked by the wrong table position,
// the matrix product taken the wrong way round, sticky flags read as "last
// record wins", degrees and radians mixed in the three-point plane, a 2D
// command file that changes preferences before it is refused, and an
// unreadable binary file reported as a successful load.
#include <zp3d/legacyset/legacy_setfile3d.h>

#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_legend.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>
#include <structuredb/kdb_structure.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_overlays.h>
#include <zp3d/setfile/setfile3d.h>

#include <zp3d/view/tests/view_test_support.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/settings/lights.h>
#include <framework/settings/scene3d.h>
#include <framework/settings/store.h>
#include <framework/settings/viewprefs.h>
#include <framework/xmlsetfile/setfileformats.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/xmlsetfile/tests/keptbytes.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

using namespace Zp3d;
using Zp5d::Journal::CJournal;

namespace {

// Feeds short keyword texts to ReadLegacySetFile3D and compares the scene, the cut plane, the
// process-wide preferences and the captured stderr with what each text must leave. The fixture
// builds a scene over a geometry with deliberately clashing names, and its helpers write a text to
// a temporary file, read it and look up materials and regions. Preferences are singletons shared
// by all scenes here, so they are set back around each test and between table rows. Later tests
// reach the same reader through the installed set-file seam and through a view, and the last one
// replays saved inputs.
class Host : public SceneHost {
public:
    CJournal* journal() const override { return const_cast<CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }
    CJournal mJournal;
};

// Box regions added to the cube's geometry (Silicon "substrate", Oxide
// "oxide"): a Silicon region named like its material, a region name shared
// by both materials (twice in Silicon) and an electrode of Silicon, which
// becomes a contact material also named "Silicon".
void addRegion(GDBStructure& g, const QString& name, int32_t code, bool electrode)
{
    // The id is the number of regions counted before this one is made, and the same id is filed
    // under the material at the end. The material is found by code and used without a null check,
    // so the code must belong to a material the geometry already has: 3 is Silicon and 1 is Oxide
    // here.
    auto* region = new GDBRegion(&g, name, int32_t(g.regions.size()), code, electrode, electrode ? 1 : 0);
    // The bounds are filled in by hand and marked valid, since these regions are made directly and
    // not by the conversion from a structure.
    region->bounds = BoundingBox::fromCorners({0, 0, 0}, {1, 1, 1});
    region->boundsValid = true;
    g.materialByCode(code)->regionIds.push_back(region->id);
}

// Converts the two-material cube and adds the clashing names before any scene object is built from
// it. The conversion hands its result back through a pointer that stays null on failure; the
// result is then null too, and sceneOf reports it. The source structure ends with this function
// while the geometry lives on.
std::unique_ptr<GDBStructure> namedGeometry()
{
    std::unique_ptr<KDBStructure> s = Fixtures::cube2();
    GDBStructure* g = nullptr;
    GDBStructure::createFromStructure("/tmp/legacy/cube2.str", *s, nullptr, &g);
    std::unique_ptr<GDBStructure> geometry(g);
    if (geometry) {
        addRegion(*geometry, "Silicon", 3, false);
        addRegion(*geometry, "shared", 3, false);
        addRegion(*geometry, "shared", 3, false);
        addRegion(*geometry, "shared", 1, false);
        addRegion(*geometry, "gate", 3, true);
    }
    return geometry;
}

void installRealObjects()
{
    // A static local is initialised once per process, so the handlers are installed once although
    // SetUp calls this for each test and each keyword row. The keyword reader comes after
    // installSetFiles3D because it is handed to the reader set up there.
    static const bool installed = [] {
        installOverlayObjects();
        installLegendObjects();
        installIsosurfaceObjects();
        // As the program's start-up does.
        installSetFiles3D();
        installLegacySetFile3D();
        return true;
    }();
    (void)installed;
}

// The host is declared before the scene because the scene keeps a pointer to it: members are
// destroyed in reverse order, so the host outlives the scene even if TearDown has not run.
struct LegacySetFileTest : ::testing::Test {
    Host host;
    std::unique_ptr<Scene> scene;
    QTemporaryDir dir;

    void SetUp() override
    {
        // The preference objects are created before they are set back. Both calls are repeatable,
        // which KeywordHandlings relies on when it runs SetUp by hand for each of its rows.
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        installRealObjects();
        scene = sceneOf(host);
        ASSERT_TRUE(scene->structureObject());
    }
    // A scene of the named geometry, recording.
    static std::unique_ptr<Scene> sceneOf(Host& host)
    {
        auto scene = std::make_unique<Scene>(&host);
        std::unique_ptr<GDBStructure> g = namedGeometry();
        EXPECT_TRUE(g);
        // The geometry is released into the structure object, which is made with a bare new and
        // not kept here. SetUp asks the scene for its structure object afterwards to make sure
        // that it arrived.
        if (g)
            new CObjectStruct(scene.get(), g.release(), host.journal());
        // As a load does: the axes are laid out around the structure.
        scene->axes()->fit(scene->structureBoundingBox());
        // Recording starts after the structure and the axes are in place, so building the scene is
        // not part of the changes recorded for a test.
        host.mJournal.startRecording();
        return scene;
    }
    void TearDown() override
    {
        // The scene goes before the preferences are set back, so no scene is alive while they
        // change. KeywordHandlings also calls this between rows, and the framework calls it once
        // more at the end; resetting an empty pointer does nothing.
        scene.reset();
        Zp5d::Settings::resetAll();
    }

    // Writes the text byte for byte and returns its path. The file object closes when the function
    // returns, which flushes the data before a reader opens the path. Texts written under the same
    // name replace each other, so a test must read one before it writes the next.
    QString write(const QByteArray& text, const QString& name = "old.set")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        return path;
    }
    // Calls the reader directly and commits no transaction, so grouping the recorded changes into
    // an undo step is left to the test. LoadIsOneUndoStep checks the grouping a view does.
    QKor::Error::Status load(const QByteArray& text) { return ReadLegacySetFile3D(write(text), *scene); }
    // What a read leaves: the view as its set file saves it, and the
    // preferences the reader writes.
    QByteArray saved() { return saved(*scene); }
    // Joins the view as WriteSetFile3D writes it with an ini dump of five preference groups,
    // giving one byte string that two states can be compared by. The preferences are added because
    // the reader writes them outside the scene. A file that cannot be opened again contributes
    // nothing.
    QByteArray saved(Scene& of)
    {
        const QString path = dir.filePath("saved.setx");
        EXPECT_FALSE(WriteSetFile3D(path, of).isError());
        QFile f(path);
        QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        const QString prefs = dir.filePath("prefs.ini");
        // QSettings merges into an ini file that already exists, so a dump left by an earlier call
        // would mix its keys into this one.
        QFile::remove(prefs);
        {
            using namespace Zp5d::Settings;
            // The store writes its file at the latest when it is destroyed, so the enclosing block
            // has to end before the ini file is read below.
            QSettings store(prefs, QSettings::IniFormat);
            CLight0::instance().save(store);
            CLight1::instance().save(store);
            CCamera::instance().save(store);
            CCoordinateSystem::instance().save(store);
            CModelView::instance().save(store);
        }
        QFile p(prefs);
        return text + (p.open(QIODevice::ReadOnly) ? p.readAll() : QByteArray());
    }

    CDisplayMode& mode() { return *scene->displayMode(); }
    // A name alone is ambiguous in this geometry: "Silicon" is both a material and the contact
    // material made for the gate. The contact flag decides between them, and a pair that matches
    // nothing gives null.
    CObjectMaterial* material(const QString& name, bool contact)
    {
        for (CObjectMaterial* m : scene->structureObject()->materials())
            if (m->name() == name && m->isElectrode() == contact)
                return m;
        return nullptr;
    }
    // The n-th region of that name in the material.
    CObjectRegion* region(CObjectMaterial* m, const QString& name, int n = 0)
    {
        // The counter goes down only on a matching name, because the right side of the && is not
        // evaluated otherwise. For "shared" with n = 1 the first match sees 1 and leaves 0, and
        // the second match sees 0 and is returned. The material must not be null.
        for (CObjectRegion* r : m->regions())
            if (r->name() == name && n-- == 0)
                return r;
        return nullptr;
    }
    // The indexes 0, 1 and 2 are the axes that the x, y and z visibility keywords address.
    CObject* axis(int i) { return scene->axes()->axes()[size_t(i)]; }
    bool hasIsosurfaces() { return scene->structureObject()->isosurfaceContainer() != nullptr; }
    // Gives a test an isosurface to lose. A completed read without an iso_surf record deletes it,
    // so an isosurface still present after a refusal shows that the end steps did not run. The
    // assertions end this helper alone, not the test that calls it.
    void addIsosurface()
    {
        QKor::Error::Status status;
        scene->addIsosurface(status, 0, 1e16, 0, false);
        ASSERT_FALSE(status.isError());
        ASSERT_TRUE(hasIsosurfaces());
    }
};

TEST_F(LegacySetFileTest, KeywordTablesHoldTheirWordsInOrder)
{
    // An independent copy of the table: the position selects the handling.
    const char* const expected[] = {
        "x_axis_visibility", "y_axis_visibility", "z_axis_visibility", "sub_title", "title", "cm_00", "cm_01",
        "cm_02", "cm_03", "cm_10", "cm_11", "cm_12", "cm_13", "cm_20", "cm_21", "cm_22", "cm_23", "cm_30",
        "cm_31", "cm_32", "cm_33", "contour_legend", "auto_max_limit", "auto_min_limit", "name-of-doping",
        "imp_menu_index", "legend_auto_mapping", "legend_mapping", "legend_nbr_of_colors", "legend_palette",
        "legend_type", "limit_select_type", "contour_max_imp_value", "contour_min_imp_value", "coord_selection",
        "coord_type", "X_REVERSE", "Y_REVERSE", "XY_SWAP", "ELEV", "PAN", "PITCH", "point_1", "point_2",
        "point_3", "project_vector_quantities", "three_points", "non-enable-contour-object", "display_mode_id",
        "draw_mode_id", "electrode", "electrode_label", "global_bbox_max", "global_bbox_min",
        "non-visible-object", "iso_surf", "iso_surf_draw_mode_id", "light0_color", "light0_enabled",
        "light0_intensity", "light0_latitude", "light0_longitude", "light1_color", "light1_enabled",
        "light1_intensity", "light1_latitude", "light1_longitude", "mat_info", "modelview_x_scale",
        "modelview_y_scale", "modelview_z_scale", "number-of-non-enable-contour-objects",
        "number-of-non-visible-objects", "overlay_line", "overlay_mode_active", "overlay_rectangle", "overlay_text",
        "proj_3d_aspect", "proj_3d_depth_cue", "proj_3d_z_far", "proj_3d_fovy", "proj_3d_height", "proj_3d_z_near",
        "proj_3d_type", "region", "region_color_type", "region_label", "region_legend", "sm_00", "sm_01", "sm_02",
        "sm_03", "sm_10", "sm_11", "sm_12", "sm_13", "sm_20", "sm_21", "sm_22", "sm_23", "sm_30", "sm_31", "sm_32",
        "sm_33", "ss_xyz", "show_cut_plane", "show_cut_plane_x_axis", "show_cut_plane_y_axis"};
    const auto& map = LegacySetFile3DKeywords();
    // Equal sizes here, and each listed word found at its own position below, together mean that
    // the table holds no further word. Without the size check an extra keyword would pass
    // unnoticed.
    ASSERT_EQ(map.size(), std::size(expected));
    for (int i = 0; i < int(std::size(expected)); ++i) {
        SCOPED_TRACE(expected[i]);
        // Stops before the lookup below, since at() throws for a missing key and would hide which
        // word it was.
        ASSERT_TRUE(map.count(expected[i]));
        EXPECT_EQ(map.at(expected[i]), i);
    }
    EXPECT_FALSE(map.count("x_reverse")) << "case-sensitive";
    const auto& words = LegacySetFile2DCommandWords();
    EXPECT_EQ(words.size(), 14u);
    for (const char* w : {"draw", "footer", "function", "graph", "key", "label", "log", "mark", "range", "select",
                          "sequence", "show", "xygraph", "zoom"}) {
        EXPECT_TRUE(words.count(w)) << w;
        // The two word sets must stay apart, as a word in both would be a valid record and a sign
        // of a 2D file at once. "label" and "region_label" do not collide because the whole text
        // is compared.
        EXPECT_FALSE(map.count(w)) << w;
    }
}

TEST(LegacyRegionDrawMode, MapsFileValues)
{
    // The file's numbers are not the scene's: 4 becomes 5, while a 5 in the file is out of range
    // and becomes 0. Passing numbers through unchanged would get both wrong.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 5}, {5, 0}, {9, 0}, {-1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(legacyRegionDrawMode(c.first), c.second) << c.first;
}

// One keyword case: what is set before, the file, and what must hold after.
struct KeywordCase {
    const char* name;
    std::function<void(LegacySetFileTest&)> before;
    // A plain C string, so a row cannot hold a zero byte; texts with binary data have tests of
    // their own that pass a QByteArray.
    const char* file;
    std::function<void(LegacySetFileTest&)> check;
};

TEST_F(LegacySetFileTest, KeywordHandlings)
{
    using T = LegacySetFileTest;
    // For rows whose expected result already differs from a fresh scene. Where it would not, the
    // row sets another value first: the palette starts at 3, so that the 0 expected after 7 or -1
    // can come only from the record.
    auto nothing = [](T&) {};
    // Several rows fix precedence or rounding. Automatic mapping and mapping both set to 1 give 2
    // in either order, where "last record wins" would give two answers. A non-empty doping name
    // beats the menu index wherever it stands, and an empty one gives way to it. Colour counts
    // move up to a permitted step: 0 gives 2, 7 stays, 11 gives 15, 16 gives 20, and 4294967295
    // gives 30, so it is not taken for a negative number.
    const KeywordCase cases[] = {
        {"axis hidden by 0", nothing, "x_axis_visibility 0\n", [](T& t) { EXPECT_TRUE(t.axis(0)->isHidden()); }},
        {"axis shown by 1", [](T& t) { t.axis(1)->setHidden(true); }, "y_axis_visibility 1\n",
         [](T& t) { EXPECT_FALSE(t.axis(1)->isHidden()); }},
        {"axis shown by 7", [](T& t) { t.axis(2)->setHidden(true); }, "z_axis_visibility 7\n",
         [](T& t) { EXPECT_FALSE(t.axis(2)->isHidden()); }},
        {"automatic mapping, then mapping", [](T& t) { t.mode().setContourMappingType(0); },
         "legend_auto_mapping 1\nlegend_mapping 1\n", [](T& t) { EXPECT_EQ(t.mode().contourMappingType(), 2); }},
        {"mapping, then automatic mapping", [](T& t) { t.mode().setContourMappingType(0); },
         "legend_mapping 1\nlegend_auto_mapping 1\n", [](T& t) { EXPECT_EQ(t.mode().contourMappingType(), 2); }},
        {"mapping alone", nothing, "legend_auto_mapping 0\nlegend_mapping 1\n",
         [](T& t) { EXPECT_EQ(t.mode().contourMappingType(), 1); }},
        {"doping name before index", nothing, "name-of-doping X\nimp_menu_index 0\n",
         [](T& t) { EXPECT_EQ(t.mode().dopingName(), "X"); }},
        {"doping name after index", nothing, "imp_menu_index 0\nname-of-doping X\n",
         [](T& t) { EXPECT_EQ(t.mode().dopingName(), "X"); }},
        {"empty doping name lets the index act", nothing, "name-of-doping \"\"\nimp_menu_index 1\n",
         [](T& t) { EXPECT_EQ(t.mode().dopingName(), t.scene->impurityName(1)); }},
        {"beam doping name", nothing, "name-of-doping \"Light (Beam #2)\"\n",
         [](T& t) { EXPECT_EQ(t.mode().dopingName(), "Light, beam 2"); }},
        {"palette 7", [](T& t) { t.mode().setContourPaletteType(3); }, "legend_palette 7\n",
         [](T& t) { EXPECT_EQ(t.mode().contourPaletteType(), 0); }},
        {"palette -1", [](T& t) { t.mode().setContourPaletteType(3); }, "legend_palette -1\n",
         [](T& t) { EXPECT_EQ(t.mode().contourPaletteType(), 0); }},
        {"palette 6", nothing, "legend_palette 6\n", [](T& t) { EXPECT_EQ(t.mode().contourPaletteType(), 6); }},
        {"draw mode 4", nothing, "draw_mode_id 4\n", [](T& t) { EXPECT_EQ(t.mode().drawMode(), 5); }},
        {"draw mode 2", nothing, "draw_mode_id 2\n", [](T& t) { EXPECT_EQ(t.mode().drawMode(), 2); }},
        {"region draw 4", [](T& t) { t.region(t.material("Silicon", false), "substrate")->setDrawMode(1); },
         "region substrate 0 1 4\n",
         [](T& t) {
             // The three values are 0, 1 and 4. The 4 turns into draw mode 5 through
             // legacyRegionDrawMode and the 1 makes the region transparent, while the leading 0
             // does not decide whether it is visible in the end.
             CObjectRegion* r = t.region(t.material("Silicon", false), "substrate");
             EXPECT_EQ(r->drawMode(), 5);
             EXPECT_TRUE(r->isTransparent());
             EXPECT_FALSE(r->isHidden());
         }},
        {"region draw 9", nothing, "region substrate 1 0 9\n",
         [](T& t) {
             CObjectRegion* r = t.region(t.material("Silicon", false), "substrate");
             EXPECT_EQ(r->drawMode(), 0);
             EXPECT_FALSE(r->isHidden()) << "the visibility end step shows every region not named hidden";
         }},
        {"electrode record", nothing, "electrode gate 0 1 2\nregion gate 0 0 3\n",
         [](T& t) {
             // The region record comes second and carries 3, so it would leave draw mode 3 if it
             // were matched by name alone. The 2 from the electrode record has to survive.
             CObjectRegion* r = t.region(t.material("Silicon", true), "gate");
             ASSERT_TRUE(r);
             EXPECT_EQ(r->drawMode(), 2) << "a region record never reaches an electrode";
             EXPECT_TRUE(r->isTransparent());
         }},
        {"electrode label", nothing, "electrode_label gate G 0 255 0 300\n",
         [](T& t) {
             // The number after the label text works as a hide flag: 0 shows the label here, and
             // the 1 of the region_label record in NamesHideAndUncontour hides it. The colour is
             // 255, 0, 300, and its last part is held at 255.
             CObjectRegion* r = t.region(t.material("Silicon", true), "gate");
             EXPECT_EQ(r->labelText(), "G");
             EXPECT_TRUE(r->showLabel());
             EXPECT_EQ(r->labelColor(), QColor(255, 0, 255));
         }},
        {"display mode 6",
         [](T& t) {
             // Isosurfaces and vectors are switched on first because mode 6 must turn them off as
             // well as turn contours and ray tracing on. On a fresh scene their absence would
             // prove nothing.
             t.mode().setIsosurfaceDisplayOn(true);
             t.mode().setVectorDisplayOn(true);
         },
         "display_mode_id 6\n",
         [](T& t) {
             EXPECT_TRUE(t.mode().isContourDisplayOn());
             EXPECT_TRUE(t.mode().isRayTraceDisplayOn());
             EXPECT_FALSE(t.mode().isIsosurfaceDisplayOn());
             EXPECT_FALSE(t.mode().isVectorDisplayOn());
         }},
        {"display mode 1",
         [](T& t) {
             // All four displays are on beforehand, so each false below shows that mode 1 cleared
             // it.
             t.mode().setContourDisplayOn(true);
             t.mode().setRayTraceDisplayOn(true);
             t.mode().setIsosurfaceDisplayOn(true);
             t.mode().setVectorDisplayOn(true);
         },
         "display_mode_id 1\n",
         [](T& t) {
             EXPECT_FALSE(t.mode().isContourDisplayOn());
             EXPECT_FALSE(t.mode().isRayTraceDisplayOn());
             EXPECT_FALSE(t.mode().isIsosurfaceDisplayOn());
             EXPECT_FALSE(t.mode().isVectorDisplayOn());
         }},
        {"colour count 0", nothing, "legend_nbr_of_colors 0\n",
         [](T& t) { EXPECT_EQ(t.mode().contourNbrOfColors(), 2); }},
        {"colour count 7", nothing, "legend_nbr_of_colors 7\n",
         [](T& t) { EXPECT_EQ(t.mode().contourNbrOfColors(), 7); }},
        {"colour count 11", nothing, "legend_nbr_of_colors 11\n",
         [](T& t) { EXPECT_EQ(t.mode().contourNbrOfColors(), 15); }},
        {"colour count 15", [](T& t) { t.mode().setContourNbrOfColors(10); }, "legend_nbr_of_colors 15\n",
         [](T& t) { EXPECT_EQ(t.mode().contourNbrOfColors(), 15); }},
        {"colour count 16", [](T& t) { t.mode().setContourNbrOfColors(10); }, "legend_nbr_of_colors 16\n",
         [](T& t) { EXPECT_EQ(t.mode().contourNbrOfColors(), 20); }},
        {"colour count 2^32-1", [](T& t) { t.mode().setContourNbrOfColors(10); },
         "legend_nbr_of_colors 4294967295\n", [](T& t) { EXPECT_EQ(t.mode().contourNbrOfColors(), 30); }},
        {"contour values", nothing, "contour_max_imp_value 1e18\ncontour_min_imp_value 2.5\nauto_max_limit 0\n",
         [](T& t) {
             // The comparison is exact on purpose. 1e18 has no exact single-precision form, so a
             // value that had passed through a float on its way would not be equal.
             EXPECT_EQ(t.mode().maxImpurityValue(), 1e18);
             EXPECT_EQ(t.mode().minImpurityValue(), 2.5);
             EXPECT_FALSE(t.mode().autoMaxLimit());
         }},
        {"fovy taken", nothing, "proj_3d_fovy 50\n",
         [](T& t) {
             // A field of view of 50 goes into the camera preference and leaves the zoom at 1. The
             // row with 1000 shows the other side, where the zoom ends at 0.14.
             EXPECT_EQ(Zp5d::Settings::CCamera::instance().fovy().value(), 50.0f);
             EXPECT_FLOAT_EQ(t.scene->projection().zoom, 1.0f);
         }},
        {"fovy 0 ignored", nothing, "proj_3d_fovy 0\n",
         [](T& t) {
             // 25 is the value after the preferences are set back, so the record with 0 changed
             // nothing. The next row does the same for -5, nan and 1e300; the last is finite as a
             // double but far beyond the range of a float.
             EXPECT_EQ(Zp5d::Settings::CCamera::instance().fovy().value(), 25.0f);
             EXPECT_FLOAT_EQ(t.scene->projection().zoom, 1.0f);
         }},
        {"fovy negative and not finite ignored", nothing, "proj_3d_fovy -5\nproj_3d_fovy nan\nproj_3d_fovy 1e300\n",
         [](T&) { EXPECT_EQ(Zp5d::Settings::CCamera::instance().fovy().value(), 25.0f); }},
        {"zoom bounded by fovy", nothing, "proj_3d_fovy 1000\n",
         [](T& t) { EXPECT_FLOAT_EQ(t.scene->projection().zoom, 0.14f); }},
        {"light and camera preferences", nothing,
         "light0_color 255 0 0\nlight1_enabled 0\nlight0_intensity 0.3\nproj_3d_type 1\nproj_3d_depth_cue 7\n"
         "coord_type 1\ncoord_selection 2\nmodelview_y_scale 0\n",
         [](T&) {
             using namespace Zp5d::Settings;
             // These values live in singletons, not in the scene, and would leak into the next row
             // if SetUp did not set them back.
             EXPECT_EQ(CLight0::instance().color().value(), QColor(255, 0, 0));
             EXPECT_FALSE(CLight1::instance().enabled().value());
             // The intensity goes through single precision before it is stored as a double. The
             // nearest float to 0.3 is about 0.30000001, so comparing with the plain double 0.3
             // would fail.
             EXPECT_EQ(CLight0::instance().intensity().value(), double(0.3f));
             EXPECT_EQ(CCamera::instance().projection().value(), CCamera::Orthogonal);
             EXPECT_EQ(CCamera::instance().depthCue().value(), CCamera::WireframeOnly);
             EXPECT_EQ(CCoordinateSystem::instance().type().value(), CCoordinateSystem::LeftHanded);
             EXPECT_EQ(CCoordinateSystem::instance().selection().value(), CCoordinateSystem::Automatic);
             // The record names the y scale alone, so x has to keep its setting. Checking both
             // catches a keyword position that is off by one.
             EXPECT_FALSE(CModelView::instance().scaleYEnabled().value());
             EXPECT_TRUE(CModelView::instance().scaleXEnabled().value());
         }},
        {"cut-plane flags", nothing,
         "X_REVERSE 1\nXY_SWAP 3\nPAN 30\nPITCH 40\nELEV 0.25\nproject_vector_quantities 0\n",
         [](T& t) {
             // Flags count as set for any non-zero number tried here, so XY_SWAP 3 gives true.
             // Y_REVERSE has no record and stays false. Pan and pitch are kept in degrees exactly
             // as the file gives them.
             const DisplayCutplane& c = t.mode().cutplane();
             EXPECT_TRUE(c.reverseX);
             EXPECT_FALSE(c.reverseY);
             EXPECT_TRUE(c.swapXY);
             EXPECT_EQ(c.pan, 30.0);
             EXPECT_EQ(c.pitch, 40.0);
             EXPECT_EQ(c.elevation, 0.25);
             EXPECT_FALSE(c.projectVectors);
         }},
        {"titles and legends", nothing, "title \"Old view\"\nsub_title two\ncontour_legend 0\nregion_legend 0\n",
         [](T& t) {
             ASSERT_TRUE(t.scene->title() && t.scene->contourLegend() && t.scene->regionLegend());
             // The quotes keep "Old view" together as one value; without them the blank would
             // split it in two.
             EXPECT_EQ(t.scene->title()->displayedTitle(), "Old view");
             EXPECT_TRUE(t.scene->contourLegend()->isHidden());
             EXPECT_TRUE(t.scene->regionLegend()->isHidden());
         }},
        {"isosurface preview", nothing, "iso_surf_draw_mode_id 2\niso_surf Boron 1e16\n",
         [](T& t) {
             // The draw mode record stands before the isosurface it applies to, and the surface
             // still has to carry it. The row also expects the isosurface display to be on,
             // although no display mode record asks for it.
             ASSERT_TRUE(t.hasIsosurfaces());
             EXPECT_TRUE(t.mode().isIsosurfaceDisplayOn());
             EXPECT_EQ(t.mode().isosurfaceDrawMode(), 2);
             EXPECT_EQ(t.scene->structureObject()->isosurfaceContainer()->isosurfaces().front()->drawMode(), 2);
         }},
        {"unknown isosurface quantity", nothing, "iso_surf Nothing 1\n",
         [](T& t) { EXPECT_FALSE(t.hasIsosurfaces()); }},
        {"comment and accepted keywords", nothing, "# a comment\nmat_info 1 2 3\nss_xyz 1\n\"\" \n",
         [](T& t) { EXPECT_FALSE(t.axis(0)->isHidden()); }},
    };
    for (const KeywordCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets up once per test, not per row, so each row rebuilds the scene and the
        // preferences itself. Without this, a hidden axis or a changed field of view would carry
        // over to the following rows.
        TearDown();
        SetUp();
        c.before(*this);
        testing::internal::CaptureStderr();
        const QKor::Error::Status status = load(c.file);
        // The capture ends before anything is checked, so a fatal failure in a check cannot leave
        // stderr redirected for the next row.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(status.isError());
        // Out-of-range values, an unknown isosurface quantity, comments and an empty keyword must
        // all pass in silence. Only unrecognised keywords are reported, which the next test
        // covers.
        EXPECT_EQ(err, "");
        c.check(*this);
    }
}

TEST_F(LegacySetFileTest, UnknownKeywordsAreReportedAndSkipped)
{
    testing::internal::CaptureStderr();
    const QKor::Error::Status status = load("foo 1 2\nx_axis_visibility 0\nX_reverse 1\n");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(status.isError());
    // "X_reverse" differs from the known "X_REVERSE" in case alone and is reported like any other
    // unknown word. The exact text also fixes that reports come in file order.
    EXPECT_EQ(err, "Unrecognized field 'foo' ignored.\nUnrecognized field 'X_reverse' ignored.\n");
    EXPECT_TRUE(axis(0)->isHidden());
    EXPECT_FALSE(mode().cutplane().reverseX);

    // Through the readers' limiter: ten lines of one kind, bytes escaped,
    // then the count.
    QByteArray many = "x_axis_visibility 0\n";
    for (int i = 0; i < 25; ++i)
        many += "f\x1b" + QByteArray::number(i) + "\xc3\xa9 1\n";
    testing::internal::CaptureStderr();
    // The path is kept because the closing line of the limiter names the file.
    const QString path = write(many, "many.set");
    EXPECT_FALSE(ReadLegacySetFile3D(path, *scene).isError());
    const std::string flood = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // output begins with that line. The escape byte and the two UTF-8 bytes must appear as
    // readable \x sequences, not reach the terminal raw.
    EXPECT_EQ(flood.rfind("Unrecognized field 'f\\x1b0\\xc3\\xa9' ignored.\n", 0), 0u) << flood;
    EXPECT_NE(flood.find("Unrecognized field 'f\\x1b9\\xc3\\xa9' ignored.\nWarning: " + path.toStdString() +
                         ": 15 more warning lines not shown\n"),
              std::string::npos)
        << flood;
    // 25 unknown records give ten lines and one line for the other 15, so 11 line ends in all. The
    // valid first record adds none.
    EXPECT_EQ(std::count(flood.begin(), flood.end(), '\n'), 11);
}

TEST_F(LegacySetFileTest, ViewMatrixIsCmTimesSm)
{
    // A scaled model matrix makes its reset visible: the file holds a cm record, so the product
    // goes to the view matrix and the model matrix has to return to identity.
    scene->camera().modelMatrix.scale(3.0f);
    ASSERT_FALSE(load("cm_01 2\n").isError());
    // The entries the file does not name are those of the identity, and with no sm record the
    // product is cm itself. Only row 0, column 1 therefore differs from a fresh matrix.
    QMatrix4x4 expected;
    expected(0, 1) = 2.0f;
    EXPECT_EQ(scene->camera().viewMatrix, expected);
    // QMatrix4x4 stores column by column, so the index is 4 * column + row = 4 * 1 + 0. A
    // transposed read would put the 2 at index 1.
    EXPECT_EQ(scene->camera().viewMatrix.constData()[4], 2.0f) << "row 0, column 1 is stored at index 4";
    EXPECT_TRUE(scene->camera().modelMatrix.isIdentity());

    // A translation on the left of a scaling: the translation stays 5, where
    // the other order would scale it to 10.
    ASSERT_FALSE(load("sm_00 2\ncm_03 5\n").isError());
    // The sm record stands first in the file and still goes on the right, so the order of the
    // records does not set the order of the product.
    const QMatrix4x4& m = scene->camera().viewMatrix;
    EXPECT_EQ(m(0, 0), 2.0f);
    EXPECT_EQ(m(0, 3), 5.0f);
}

TEST(CutplaneElevation, AlongTheNormalWithinTheBox)
{
    // The centre is at 0.5 and each half side is 0.5, so an offset of 0.25 along the normal is
    // half of the way, giving 0.5 or -0.5 by the side.
    const BoundingBox box = BoundingBox::fromCorners({0, 0, 0}, {1, 1, 1});
    struct Case {
        Point3d p;
        double pan, pitch, expected;
    };
    // Pan 0 and pitch 90: the normal is -y, so higher points lie on the negative side.
    const Case cases[] = {
        {{0.5, 0.5, 0.5}, 0, 90, 0.0},       {{0.5, 0.5005, 0.5}, 0, 90, 0.0}, {{0.5, 0.75, 0.5}, 0, 90, -0.5},
        {{0.5, 0.25, 0.5}, 0, 90, 0.5},      {{0.5, 2.0, 0.5}, 0, 90, -1.0},   {{0.5, -1.0, 0.5}, 0, 90, 1.0},
        {{0.5, 0.5, 0.75}, 0, 0, 0.5},       {{0.5, 0.5, 5.0}, 0, 0, 1.0},     {{0.75, 0.5, 0.5}, 90, 0, 0.5},
    };
    // Two kinds of row go beyond the plain ratio. With y = 2.0 the ratio would be -3 and is held
    // at -1. With y = 0.5005 it would be -0.001, yet 0 is expected within 1e-9, so a point almost
    // at the centre counts as central.
    for (const Case& c : cases)
        EXPECT_NEAR(cutplaneElevation(c.p, c.pan, c.pitch, box), c.expected, 1e-9)
            << c.p.x << " " << c.p.y << " " << c.p.z << " pan " << c.pan << " pitch " << c.pitch;
}

TEST_F(LegacySetFileTest, ThreePointsSetTheCutPlane)
{
    // A reference into the live display mode, so it shows the result of each later read. The
    // angles 33 and 44 match none of the expected results, which tells an untouched cut plane from
    // a computed one.
    DisplayCutplane& cut = mode().cutplane();
    cut.pan = 33;
    cut.pitch = 44;
    // The edges from the first point are (1, 0, 0) and (0, 0, 1), and their cross product is (0,
    // -1, 0). That is the -y normal of pan 0 and pitch 90 which the elevation test uses.
    ASSERT_FALSE(load("three_points 1\npoint_1 0 0.75 0\npoint_2 1 0.75 0\npoint_3 0 0.75 1\n").isError());
    EXPECT_NEAR(cut.pan, 0.0, 1e-9);
    EXPECT_NEAR(cut.pitch, 90.0, 1e-9);
    EXPECT_EQ(cut.mode, 4);
    const BoundingBox box = scene->structureBoundingBox();
    // The elevation is taken through the first point with the new angles, not with the 33 and 44
    // from before. Computed with the old ones it would differ.
    EXPECT_EQ(cut.elevation, cutplaneElevation({0, 0.75, 0}, 0, 90, box));

    // A tilted plane: its normal (0, 1, 1)/sqrt 2 gives pan 0 and pitch 135.
    ASSERT_FALSE(load("three_points 1\npoint_1 0 0 0\npoint_2 1 0 0\npoint_3 0 1 -1\n").isError());
    EXPECT_NEAR(cut.pan, 0.0, 1e-9);
    EXPECT_NEAR(cut.pitch, 135.0, 1e-9);
    // Normal (1, 0, 1)/sqrt 2 ... pan 45; (-1, 0, 1) ... pan 315.
    ASSERT_FALSE(load("three_points 1\npoint_1 0 0 0\npoint_2 0 1 0\npoint_3 1 0 -1\n").isError());
    EXPECT_NEAR(cut.pan, 45.0, 1e-9);
    EXPECT_NEAR(cut.pitch, 180.0, 1e-9) << "a vertical plane";
    // Flipping the last z turns the normal to the other diagonal, which would be -45 degrees; the
    // pan is brought into the range from 0 up to 360 and reads 315.
    ASSERT_FALSE(load("three_points 1\npoint_1 0 0 0\npoint_2 0 1 0\npoint_3 1 0 1\n").isError());
    EXPECT_NEAR(cut.pan, 315.0, 1e-9);

    // Collinear points keep the angles and recompute the elevation through P1.
    cut.pan = 33;
    cut.pitch = 44;
    // A different mode beforehand shows that three-points mode is entered even when no angles can
    // be derived. The edges (1, 1, 1) and (2, 2, 2) have a zero cross product, so there is no
    // normal to take them from.
    cut.mode = 1;
    ASSERT_FALSE(load("three_points 1\npoint_1 0 0 0\npoint_2 1 1 1\npoint_3 2 2 2\n").isError());
    EXPECT_EQ(cut.pan, 33.0);
    EXPECT_EQ(cut.pitch, 44.0);
    EXPECT_EQ(cut.mode, 4);
    EXPECT_EQ(cut.elevation, cutplaneElevation({0, 0, 0}, 33, 44, box));

    // Without three-points mode the points change nothing.
    cut.mode = 1;
    ASSERT_FALSE(load("point_1 0 0 0\npoint_2 1 0 0\npoint_3 0 0 1\n").isError());
    EXPECT_EQ(cut.mode, 1);
}

TEST_F(LegacySetFileTest, TwoDimensionalCommandFilesAreRefusedBeforeAnyChange)
{
    addIsosurface();
    host.mJournal.commitTransaction("setup");
    // A camera that is not at its start value, so that any write to the matrix would show.
    scene->camera().viewMatrix.translate(1, 2, 3);
    const QMatrix4x4 view = scene->camera().viewMatrix;
    auto& camera = Zp5d::Settings::CCamera::instance();

    testing::internal::CaptureStderr();
    QKor::Error::Status status;
    {
        Zp5d::Journal::CTransactionScope scope(&host.mJournal);
        // draw, graph and show are the first, second and third 2D words, and the third one ends
        // the read. The valid PAN record between them does not restart the count. The records in
        // front of them were read but must not have been applied.
        status = load("proj_3d_fovy 60\nlight0_enabled 0\nx_axis_visibility 0\ndraw\ngraph 1\nPAN 12\nshow\nfoo\n");
    }
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(status.isError());
    EXPECT_STREQ(status.title(), "Load Set File");
    EXPECT_STREQ(status.text(), "The set file does not look like a 3D set file. Load aborting.");
    // "foo" is missing from the expected output because it stands after the third 2D word and is
    // never reached.
    EXPECT_EQ(err, "Unrecognized field 'draw' ignored.\nUnrecognized field 'graph' ignored.\n"
                   "Unrecognized field 'show' ignored.\n");
    EXPECT_EQ(camera.fovy().value(), 25.0f) << "no preference changes before the refusal";
    EXPECT_TRUE(Zp5d::Settings::CLight0::instance().enabled().value());
    EXPECT_FALSE(axis(0)->isHidden());
    EXPECT_EQ(mode().cutplane().pan, 0.0);
    EXPECT_TRUE(hasIsosurfaces());
    EXPECT_EQ(scene->camera().viewMatrix, view) << "the end steps do not run";

    // A repeated word counts each time.
    testing::internal::CaptureStderr();
    status = load("zoom\nzoom 2\nzoom\n");
    // The text is not needed, but the call is: it ends the capture, and a second capture cannot
    // begin while one is running.
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status.isError());

    // Two of them among valid records: loaded.
    testing::internal::CaptureStderr();
    // One word short of the limit of three: both are reported as unknown and the valid record
    // between them takes effect.
    status = load("draw\nx_axis_visibility 0\nlabel a\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Unrecognized field 'draw' ignored.\nUnrecognized field 'label' ignored.\n");
    EXPECT_FALSE(status.isError());
    EXPECT_TRUE(axis(0)->isHidden());
}

TEST_F(LegacySetFileTest, NamesHideAndUncontour)
{
    // These pointers are used across all the reads below, which change flags and labels of
    // existing objects. Each completed read also starts the hidden and uncontoured lists afresh,
    // so a check can show that a name from the previous file no longer counts.
    CObjectMaterial* silicon = material("Silicon", false);
    CObjectMaterial* oxide = material("Oxide", false);
    CObjectMaterial* contact = material("Silicon", true);
    ASSERT_TRUE(silicon && oxide && contact);

    // The prefix addresses the material, and all its regions become hidden, including the two that
    // share one name. The contact material called "Silicon" needs the other prefix.
    ASSERT_FALSE(load("non-visible-object \"Material Silicon\"\n").isError());
    for (CObjectRegion* r : silicon->regions())
        EXPECT_TRUE(r->isHidden()) << r->name().toStdString();
    EXPECT_FALSE(contact->isHidden());
    EXPECT_FALSE(oxide->isHidden());

    // A name listed twice hides just as once does; a handling that toggled would show the region
    // again. The substrate was hidden by the previous file and is visible again because this one
    // does not name it.
    ASSERT_FALSE(load("non-visible-object Silicon\nnon-visible-object Silicon\n").isError());
    EXPECT_TRUE(region(silicon, "Silicon")->isHidden());
    EXPECT_FALSE(region(silicon, "substrate")->isHidden());
    EXPECT_FALSE(contact->isHidden()) << "a plain name hides regions, not the contact of that name";

    ASSERT_FALSE(load("non-visible-object \"Contact Silicon\"\n").isError());
    EXPECT_TRUE(contact->isHidden());
    EXPECT_FALSE(silicon->isHidden());

    ASSERT_FALSE(load("non-visible-object Structure\n").isError());
    EXPECT_TRUE(scene->structureObject()->isHidden());

    // For contours a plain name means a material, whereas in the visibility list it means regions.
    ASSERT_FALSE(load("non-enable-contour-object Silicon\nnon-enable-contour-object Oxide\n").isError());
    EXPECT_FALSE(silicon->isContoured());
    EXPECT_FALSE(oxide->isContoured());
    EXPECT_TRUE(contact->isContoured()) << "a contact needs its prefix";
    ASSERT_FALSE(load("non-enable-contour-object \"Contact Silicon\"\n").isError());
    // Silicon was switched off by the previous file and is contoured again, since each read first
    // turns contours back on for what it does not name.
    EXPECT_TRUE(silicon->isContoured());
    EXPECT_FALSE(contact->isContoured());

    // The record is applied once per material: the first "shared" in Silicon and the one in Oxide
    // get the text, the second one in Silicon does not. The flag 1 hides the label, and 1, 2, 3 is
    // its colour.
    ASSERT_FALSE(load("region_label shared L 1 1 2 3\n").isError());
    EXPECT_EQ(region(silicon, "shared", 0)->labelText(), "L");
    EXPECT_FALSE(region(silicon, "shared", 0)->showLabel());
    EXPECT_EQ(region(silicon, "shared", 0)->labelColor(), QColor(1, 2, 3));
    EXPECT_NE(region(silicon, "shared", 1)->labelText(), "L") << "only the first of a material";
    EXPECT_EQ(region(oxide, "shared")->labelText(), "L");
}

// The matrices are the exception: a file without cm or sm records keeps the
// camera, as two identities would put it inside the structure.
TEST_F(LegacySetFileTest, EmptyFileResetsTheViewButKeepsTheCamera)
{
    // Everything a read sets back is first moved away from its default, and so are both camera
    // matrices, which must stay. Fresh values would let this test pass without any reset.
    addIsosurface();
    region(material("Silicon", false), "substrate")->setHidden(true);
    material("Oxide", false)->setContoured(false);
    scene->camera().viewMatrix.rotate(30, 1, 0, 0);
    scene->camera().modelMatrix.scale(2);
    scene->projection().zoom = 0.5f;
    const QMatrix4x4 view = scene->camera().viewMatrix;
    const QMatrix4x4 model = scene->camera().modelMatrix;

    // An empty text is a complete read of no records: it succeeds and the end steps still run,
    // which is what deletes the isosurface and sets the zoom back to 1.
    ASSERT_FALSE(load("").isError());
    EXPECT_FALSE(hasIsosurfaces());
    EXPECT_FALSE(mode().isIsosurfaceDisplayOn());
    EXPECT_EQ(scene->camera().viewMatrix, view);
    EXPECT_EQ(scene->camera().modelMatrix, model);
    EXPECT_EQ(scene->projection().zoom, 1.0f);
    // A file with records but no matrix among them has to leave the camera alone as well, so it is
    // not emptiness that protects it.
    ASSERT_FALSE(load("title \"legacy\"\n").isError());
    EXPECT_EQ(scene->camera().viewMatrix, view);
    for (CObjectMaterial* m : scene->structureObject()->materials()) {
        EXPECT_TRUE(m->isContoured());
        for (CObjectRegion* r : m->regions())
            EXPECT_FALSE(r->isHidden());
    }
}

TEST_F(LegacySetFileTest, FilesTheHeaderScanDoesNotKnow)
{
    // Binary data: refused before anything changes.
    addIsosurface();
    // The length is given because the third byte is zero, where a plain C string would end. The 13
    // bytes take in the closing zero of the literal too.
    const QKor::Error::Status refused = load(QByteArray("\x01\x02\x00\x7f\x10 binary", 13));
    ASSERT_TRUE(refused.isError());
    EXPECT_EQ(refused.code(), 33);
    EXPECT_STREQ(refused.title(), "Can Not Read Set File");
    EXPECT_TRUE(hasIsosurfaces());

    // Text the header scan gives up on (a first line of UTF-8) is still read
    // as records.
    ASSERT_FALSE(load("title \"Gr\xc3\xb6\xc3\x9f" "e\"\ny_axis_visibility 0\n").isError());
    EXPECT_EQ(scene->title()->displayedTitle(), QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e"));
    EXPECT_TRUE(axis(1)->isHidden());

    // A name that cannot be opened reads as an empty file.
    EXPECT_FALSE(ReadLegacySetFile3D(dir.filePath("missing.set"), *scene).isError());
}

// A UTF-8 byte-order mark before the first record (an editor's) is no part
// of it: the first record applies and nothing is reported, as without the
// mark. Only the mark at the very start is skipped.
TEST_F(LegacySetFileTest, AByteOrderMarkBeforeTheFirstRecordIsSkipped)
{
    // An empty title in a row stands for "the title is not changed", which the comparison at the
    // end of the loop turns into the untitled text.
    const struct {
        const char* name;
        QByteArray text;
        const char* title;
        std::string err;
    } rows[] = {
        {"no mark", "title \"Marked\"\nx_axis_visibility 0\n", "Marked", ""},
        {"a mark", "\xef\xbb\xbftitle \"Marked\"\nx_axis_visibility 0\n", "Marked", ""},
        {"a mark and no line end", "\xef\xbb\xbftitle \"Marked\"\nx_axis_visibility 0", "Marked", ""},
        {"a mark on the second line", "x_axis_visibility 0\n\xef\xbb\xbftitle \"Marked\"\n", "",
         "Unrecognized field '\\xef\\xbb\\xbftitle' ignored.\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one scene, so the title and the axis are put back first; otherwise a row
        // whose records were dropped would pass on what the row before it left.
        scene->title()->setUserTitle(QString());
        axis(0)->setHidden(false);
        // What an untitled view displays is asked for and not assumed to be empty. On the second
        // line the mark becomes part of the keyword, so that title record is reported and this
        // text has to remain.
        const QString untitled = scene->title()->displayedTitle();
        testing::internal::CaptureStderr();
        const QKor::Error::Status status = load(row.text);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(status.isError());
        EXPECT_EQ(err, row.err);
        EXPECT_EQ(scene->title()->displayedTitle(), *row.title ? QString::fromLatin1(row.title) : untitled);
        EXPECT_TRUE(axis(0)->isHidden());
    }
}

// A keyword file cut short ends inside a quoted text, inside a record of a
// record-file writer's file (with the header line, whose writer ends every
// line) or before the list records it declares; a file of binary data
// behind a text first line is no text file (a zero byte, as older 2D set
// files are told). Each is refused with its reason before anything changes:
// no preference, no scene object, no matrix, no isosurface deleted, no line
// of raw bytes on the terminal. A file without the header line may end its
// last line without a line end: it is read.
TEST_F(LegacySetFileTest, CutShortAndBinaryFilesAreRefusedBeforeAnyChange)
{
    addIsosurface();
    host.mJournal.commitTransaction("setup");
    scene->camera().viewMatrix.translate(1, 2, 3);
    const QMatrix4x4 view = scene->camera().viewMatrix;
    auto& camera = Zp5d::Settings::CCamera::instance();
    const QString title = scene->title()->displayedTitle();

    const QByteArray whole = "title \"Old view\"\n"
                             "proj_3d_fovy 60\n"
                             "x_axis_visibility 0\n"
                             "number-of-non-visible-objects 2\n"
                             "non-visible-object \"Material Silicon\"\n"
                             "non-visible-object Oxide\n"
                             "cm_01 2\n";
    QByteArray binary = "title \"x\"\n";
    // A fixed seed and wrapping unsigned arithmetic give the same 200000 bytes on each run, so a
    // failure can be repeated. The text line in front makes the start of the file look like a
    // keyword file.
    uint32_t seed = 1;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        binary += char(seed >> 16);
    }
    // The blank and the quote in the search text are needed: "number-of-non-visible-objects"
    // contains the same word, but an s follows it there. Cutting 25 bytes further leaves the 19
    // bytes up to the value, the opening quote and "Mater", so the quote stays open.
    const int listStart = whole.indexOf("non-visible-object \"");
    const QByteArray header = "korvane.file ASCII version=1.14.23\n";
    // Each record extracts the preview surface over the whole structure.
    QByteArray isosurfaces;
    for (int i = 0; i < 65; ++i)
        isosurfaces += "iso_surf Boron 1e16\n";
    const struct {
        const char* name;
        QByteArray content;
        const char* reason;
    } cases[] = {
        {"in a quote", whole.left(listStart + 25) + "\n", "The file ends inside a quoted text"},
        {"in a quote, no line end", whole.left(listStart + 25), "The file ends inside a quoted text"},
        {"a record file inside its last record", header + whole.left(whole.size() - 3),
         "The file ends inside line 8, before its closing \"EOF\" record."},
        {"before the list", whole.left(listStart),
         "The file declares 2 \"non-visible-object\" records but ends after 0 of them"},
        {"inside the list", whole.left(whole.indexOf("non-visible-object Oxide")),
         "The file declares 2 \"non-visible-object\" records but ends after 1 of them"},
        {"a count beyond its size", "number-of-non-visible-objects 9000000000\nnon-visible-object a\n",
         "The file declares 9000000000 \"non-visible-object\" records, more than its 62 bytes can hold"},
        // 53 bytes hold two records of 19 bytes at least: three are one too many.
        {"one record beyond its size", "number-of-non-visible-objects 3\nnon-visible-object a\n",
         "The file declares 3 \"non-visible-object\" records, more than its 53 bytes can hold"},
        {"binary", binary, "The file is neither a text nor a record file."},
        {"more isosurfaces than a view keeps", isosurfaces,
         "The set file holds more \"iso_surf\" records than a 3D view keeps (64)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::internal::CaptureStderr();
        const QKor::Error::Status status = load(c.content);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        // A row that is not refused would have changed the scene that the following rows compare
        // against, so the test stops here.
        ASSERT_TRUE(status.isError());
        EXPECT_STREQ(status.title(), "Can Not Read Set File");
        // Only part of the text is compared, because the message may hold more than the reason.
        EXPECT_TRUE(QString::fromUtf8(status.text()).contains(QString::fromUtf8(c.reason))) << status.text();
        EXPECT_EQ(scene->title()->displayedTitle(), title);
        EXPECT_EQ(camera.fovy().value(), 25.0f);
        EXPECT_FALSE(axis(0)->isHidden());
        EXPECT_TRUE(hasIsosurfaces());
        EXPECT_EQ(scene->camera().viewMatrix, view);
        EXPECT_EQ(host.mJournal.undoLabel(), "setup");
    }
    // The whole file, the list declared after its records, a file that ends
    // in blanks after its last line end, and a record file that lacks only
    // its closing record or ends its closing record without a line end are
    // read.
    ASSERT_FALSE(load(whole).isError());
    EXPECT_TRUE(axis(0)->isHidden());
    EXPECT_EQ(camera.fovy().value(), 60.0f);
    EXPECT_FALSE(load("non-visible-object a\nnumber-of-non-visible-objects 1\n  \t").isError());
    EXPECT_FALSE(load(header + whole).isError());
    EXPECT_FALSE(load(header + whole + "EOF").isError());
    // A record is 20 bytes long and the 65 records make 1300. Multiplying before dividing gives
    // 1280, exactly 64 records and the most a view keeps.
    EXPECT_FALSE(load(isosurfaces.left(isosurfaces.size() * 64 / 65)).isError());
}

// A hand-written keyword file may end its last line without a line end:
// every keyword the reader knows, as such a last line, reads and applies as
// the same file with the line end does. Two scenes take the two files in
// step, the preferences set back before each read, so that each record
// meets the same view twice: how the read ends, what it reports and what the
// views save agree. The values name the fixture's region; as a number they
// read as 0.
TEST_F(LegacySetFileTest, EveryKeywordReadsAsALastLineWithoutItsEnd)
{
    // The second host is declared before its scene, so it is destroyed after it.
    Host otherHost;
    const std::unique_ptr<Scene> other = sceneOf(otherHost);
    const auto outcome = [this](Scene& of, const QByteArray& text) {
        // Both scenes read and write the same preferences, so the second read would otherwise
        // start from what the first one left.
        Zp5d::Settings::resetAll();
        testing::internal::CaptureStderr();
        const QKor::Error::Status status = ReadLegacySetFile3D(write(text), of);
        const std::string err = testing::internal::GetCapturedStderr();
        return std::string(status.isError() ? status.text() : "ok") + "\n" + err + "\n" + saved(of).toStdString();
    };
    // The comparison below means something only if both scenes start alike; after that they take
    // the same records in the same order, whatever order the map gives.
    ASSERT_EQ(saved(*other), saved(*scene));
    for (const auto& [keyword, position] : LegacySetFile3DKeywords()) {
        // One set of values serves all keywords: a record that looks for a region finds
        // "substrate", and the numbers after it suit the region record's flags and draw mode.
        const QByteArray line = QByteArray::fromStdString(keyword) + " substrate 0 1 4 0 0";
        SCOPED_TRACE(line.toStdString());
        const std::string ended = outcome(*scene, line + "\n");
        // Without this, two identical refusals would count as agreement.
        EXPECT_EQ(ended.rfind("ok\n", 0), 0u) << ended.substr(0, 200);
        EXPECT_EQ(outcome(*other, line), ended);
    }
}

// Every keyword of the reader's table is held to the set-file limits before
// any record is applied: one past its kind's limit is refused whole, naming
// the keyword, and a file at the limit is read; either keeps within what the
// file's bytes allow (Zp5dTest::kKeptPerByte), and so does a file of the
// keyword's records each holding many values. The keywords are the reader's
// own, so a new one is covered without a new row.
TEST_F(LegacySetFileTest, EveryKeywordIsHeldToItsLimit)
{
    // Builds n short records of one keyword, each with six zeros. The size is reserved beforehand
    // so that the text does not grow step by step.
    const auto file = [](const std::string& keyword, long long n) {
        QByteArray text;
        const QByteArray record = QByteArray::fromStdString(keyword) + " 0 0 0 0 0 0\n";
        text.reserve(int(record.size() * n));
        for (long long i = 0; i < n; ++i)
            text += record;
        return text;
    };
    // Records that each hold a thousand values, to a file of at least 64 KiB.
    const auto longRecordFile = [](const std::string& keyword) {
        // A thousand values take 2000 bytes, so a record of "PAN" is 2004 bytes long and 33 of
        // them pass 65536. This tests memory per value, where the short records test memory per
        // record.
        QByteArray record = QByteArray::fromStdString(keyword);
        for (int i = 0; i < 1000; ++i)
            record += " 0";
        record += '\n';
        QByteArray text;
        while (text.size() < (1 << 16))
            text += record;
        return text;
    };
    // What a read of a file without a record keeps (the buffers its input
    // takes to read more than a block): the base of the others.
    QByteArray comments;
    for (int i = 0; i < 64; ++i)
        comments += "# a comment, no record\n";
    QKor::Error::Status empty;
    const Zp5dTest::KeptBytes baseline = Zp5dTest::keptBy(0, [&] { empty = load(comments); });
    ASSERT_FALSE(empty.isError());
    std::vector<std::pair<int, std::string>> keywords;
    for (const auto& [keyword, position] : LegacySetFile3DKeywords())
        keywords.emplace_back(position, keyword);
    // The map has no fixed order; sorting by position makes the keywords run in table order, so
    // failures come out alike on each run.
    std::sort(keywords.begin(), keywords.end());
    // The table of limits and the reader's table are kept apart, so a keyword added to one of them
    // alone is noticed here by the count.
    ASSERT_EQ(keywords.size(), std::size(Zp5d::kKeywordSetFile3DWords));
    for (const auto& [position, keyword] : keywords) {
        SCOPED_TRACE(keyword);
        const QString name = QString::fromStdString(keyword);
        const Zp5d::SetFileElementKind& kind = Zp5d::setFileElementKind(Zp5d::SetFileFormat::Keyword3D, name);
        // Taken before the refused read, which comes first for this reason: the reads that are
        // accepted later may change the view.
        const QByteArray before = saved();
        const auto keptBy = [&](const QByteArray& text, QKor::Error::Status* status) {
            // The file is written outside the measured call, so that its buffers do not count as
            // memory kept by the reader.
            const QString path = write(text);
            return Zp5dTest::keptBy(text.size(), [&] { *status = ReadLegacySetFile3D(path, *scene); });
        };
        QKor::Error::Status refused;
        const Zp5dTest::KeptBytes oneMore = keptBy(file(keyword, kind.limit + 1), &refused);
        ASSERT_TRUE(refused.isError());
        // The refusal text has several lines or just one; the last of them is the reason and is
        // the part compared.
        EXPECT_EQ(QString::fromUtf8(refused.text()).section(QLatin1Char('\n'), -1).toStdString(),
                  Zp5d::setFileElementRefusal(kind, name).toStdString());
        EXPECT_EQ(saved(), before) << "a refused file changed the view";
        EXPECT_EQ(Zp5dTest::beyondItsBytes(oneMore, baseline), "") << "one past the limit";
        QKor::Error::Status taken;
        const Zp5dTest::KeptBytes atLimit = keptBy(file(keyword, kind.limit), &taken);
        EXPECT_FALSE(taken.isError()) << taken.text();
        EXPECT_EQ(Zp5dTest::beyondItsBytes(atLimit, baseline), "") << "at the limit";
        // Whether this file is accepted is not asserted, since its number of records may exceed
        // the limit of some keywords. Its memory has to stay within bounds in either case.
        const Zp5dTest::KeptBytes longRecords = keptBy(longRecordFile(keyword), &taken);
        EXPECT_EQ(Zp5dTest::beyondItsBytes(longRecords, baseline), "") << "records of many values: " << taken.text();
    }
}

// The program's start-up hands the reader to the 3D set-file reader behind
// the scene's set-file seam: ".set" names in any letter case come here.
TEST_F(LegacySetFileTest, InstalledBehindTheSetFileSeam)
{
    EXPECT_EQ(legacySetFileReader3D(), &ReadLegacySetFile3D);
    auto read = setFileOperations().read;
    ASSERT_TRUE(read);
    QKor::Error::Status status;
    // An upper-case ending has to find the keyword reader too, and a successful read must mark the
    // scene's set-file state as loaded.
    read(status, write("x_axis_visibility 0\n", "OLD.SET"), scene.get());
    EXPECT_FALSE(status.isError());
    EXPECT_TRUE(axis(0)->isHidden());
    EXPECT_TRUE(scene->setFileState().loaded);

    testing::internal::CaptureStderr();
    read(status, write("draw\ngraph\nshow\n", "two.set"), scene.get());
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(status.isError());
    // The first read set this flag, so it has to be cleared again by the refusal and not just left
    // alone.
    EXPECT_FALSE(scene->setFileState().loaded);

    // Called directly, the reader takes a name that cannot be opened for an empty file and
    // succeeds. Behind the seam the same name is an error, so a mistyped name does not reset the
    // view.
    read(status, dir.filePath("missing.set"), scene.get());
    EXPECT_EQ(status.code(), 6) << "cannot read the file";

    // The status still holds the error of the missing file and is cleared before it is handed on
    // again.
    status = QKor::Error::Status();
    // The content is a valid keyword record under a name that ends in ".setx". The choice of
    // reader goes by the name, so the record must not take effect.
    read(status, write("y_axis_visibility 0\n", "old.setx"), scene.get());
    EXPECT_FALSE(axis(1)->isHidden()) << "not a keyword set file";
}

// The view's Load Set File through the installed reader: one undo step
// restores what the file changed.
TEST(LegacySetFileView, LoadIsOneUndoStep)
{
    Zp5d::Settings::createAll();
    Zp5d::Settings::resetAll();
    installRealObjects();
    // Declared before the view, as is the manager, so that both are still there when the view is
    // destroyed at the end of the inner block.
    Testing::ScopedViewNeighbours neighbours;
    Testing::FakeViewManager manager;
    {
        View view(&manager, 400, 300);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        ASSERT_TRUE(view.scene()->loadStructure("/tmp/legacy/cube2.str", s.get(), nullptr));
        CJournal* journal = view.scene()->journal();
        journal->startRecording();
        QKor::Error::Status status;
        view.scene()->addIsosurface(status, 0, 1e16, 0, false);
        // The isosurface gets an undo step of its own, so that undoing the load can be seen to
        // stop before it.
        journal->commitTransaction("Add Isosurface");
        ASSERT_TRUE(view.scene()->structureObject()->isosurfaceContainer());
        CObjectRegion* substrate = view.scene()->structureObject()->materials()[0]->regions()[0];

        QTemporaryDir dir;
        const QString path = dir.filePath("view.set");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The name is written without quotes, which works as long as it holds no blank. The file
        // has no iso_surf record, so the read deletes the isosurface as well as hiding the region.
        f.write(QByteArray("non-visible-object ") + substrate->name().toUtf8() + "\n");
        // The file object lives on to the end of the block, so it is closed by hand to have the
        // data on disk before the view reads it.
        f.close();
        EXPECT_FALSE(view.loadSetFile(path).isError());
        EXPECT_TRUE(substrate->isHidden());
        EXPECT_FALSE(view.scene()->structureObject()->isosurfaceContainer());
        EXPECT_EQ(journal->undoLabel(), "Load Set File");

        // A single undo has to bring back both the region and the deleted isosurface; if the read
        // had left several steps, one of the two would still be missing or the label would differ.
        journal->undo();
        EXPECT_FALSE(substrate->isHidden());
        EXPECT_TRUE(view.scene()->structureObject()->isosurfaceContainer());
        EXPECT_EQ(journal->undoLabel(), "Add Isosurface");

        // A refused file leaves no step.
        QFile g(path);
        ASSERT_TRUE(g.open(QIODevice::WriteOnly | QIODevice::Truncate));
        g.write("draw\ngraph\nshow\n");
        g.close();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(view.loadSetFile(path).isError());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(journal->undoLabel(), "Add Isosurface");
    }
    // Runs after the inner block, when the view is gone, so that no live view sees the preferences
    // change.
    Zp5d::Settings::resetAll();
}

} // namespace

// The fuzz target's saved inputs through its entry point.
#include <zp3d/legacyset/fuzz/legacyset_fuzz_read.h>

#include <testsupport/fuzz_support.h>
#include <testsupport/test_paths.h>

namespace {

TEST(LegacySetFileFuzzReplay, SavedInputsReadWithoutFaults)
{
    const std::string fuzz = ZpTest::sourcePath(ZP_FUZZ_DIR);
    // An empty or misplaced corpus folder would make the loop below pass without reading anything.
    // The regressions folder has no such check and may be empty.
    EXPECT_FALSE(zpFuzzInputs(fuzz + "/corpus").empty());
    for (const std::string& folder : {fuzz + "/corpus", fuzz + "/regressions"}) {
        for (const auto& input : zpFuzzInputs(folder)) {
            SCOPED_TRACE(folder + "/" + input.first);
            // Nothing about the result is checked: an input passes when the call returns. The
            // trace names the folder and the input if a check inside the entry point fails.
            legacySetFileFuzzRead(reinterpret_cast<const uint8_t*>(input.second.data()), input.second.size());
        }
    }
}

} // namespace
