// The isosurface, ray and vector-set sets. The dangers: a container's plain
// "Visible" applied past the display switch (or the switch applied to the
// "(Various)" restore); an empty isosurface container read past its end;
// a commit that changes nothing still adding a step; the ray container's
// draw choice reading modes differently from the single ray; and a colour
// list out of step with the vector set's palette numbers.
#include <zp3d/browser/tests/browser_test_support.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/browser/property_sets.h>
#include <zp3d/browser/props_common.h>
#include <zp3d/render/ray_traces.h>

using namespace Zp3d;
using namespace Zp3d::Testing;
using Zp5d::Journal::CRecordingPause;

// Texts in failure messages.
static void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// Fixture for the tests below. It starts each one with the cube2 view, current and with its
// journal recording. The helpers make their objects while recording is paused, so undoDepth()
// counts only the steps a test makes itself.
struct MediaSets : BrowserFixture {
    void SetUp() override
    {
        BrowserFixture::SetUp();
        makeView();
    }
    CObjectStruct* structure() const { return view->scene()->structureObject(); }
    CDisplayMode* display() const { return view->scene()->displayMode(); }
    // The pause lasts exactly as long as the call of f: changes made inside take effect on the
    // scene but leave no undo step.
    template <class F>
    void quietly(F f)
    {
        CRecordingPause pause(view->journal());
        f();
    }
    // Isosurfaces of the first quantity, one per material group and call.
    std::vector<CIsosurfaceObject*> isosurfaces(int calls)
    {
        quietly([&] {
            // Each call uses its own value, 0.5 + i, so two calls give surfaces at 0.5 and 1.5.
            // The "Value" row test relies on the first being 0.5.
            for (int i = 0; i < calls; ++i)
                structure()->createIsosurfaces(0, 0.5 + i, 1, false);
            // The container's "Visible" choices do nothing while the display is off, so it is
            // switched on before a test drives them.
            display()->setIsosurfaceDisplayOn(true);
        });
        std::vector<CIsosurfaceObject*> out;
        for (CObjectIsosurface* s : structure()->isosurfaceContainer()->isosurfaces())
            out.push_back(dynamic_cast<CIsosurfaceObject*>(s));
        browser()->Rebuild();
        return out;
    }
    CObject* isoContainer() const { return structure()->isosurfaceContainer(); }
    // Adds n rays to the structure's ray container, making the container on first use. Ray i gets
    // the wavelength 600 + i, so the first one reads "600" in its row. The result keeps the order
    // of creation.
    std::vector<CRayTraceObject*> rays(int n)
    {
        std::vector<CRayTraceObject*> out;
        quietly([&] {
            CObjectRayContainer* c = structure()->rayContainer();
            if (!c) {
                c = makeRayContainer(structure(), view->journal());
                structure()->setRayContainer(c);
            }
            for (int i = 0; i < n; ++i)
                out.push_back(new CRayTraceObject(i, 600.0 + i, static_cast<CRayContainerObject*>(c), view->journal()));
            display()->setRayTraceDisplayOn(true);
        });
        browser()->Rebuild();
        return out;
    }
    CObject* rayContainer() const { return structure()->rayContainer(); }
    // Showing the scene in between makes the object's rows be built afresh. A test needs this
    // after changing the object directly, because the choice list and the flags recorded for
    // "(Various)" date from when the row was built.
    void showAgain(CObject* object)
    {
        browser()->ShowProperties(view->scene());
        browser()->ShowProperties(object);
    }
};

// The %g rules: six significant digits, trailing zeros dropped, and an exponent only below -4 or
// from 6 up. So 0.000123456789, with exponent -4, stays in plain notation, while -2.5e-7 and 1e18
// do not.
TEST(PropertyValues, FormattedLikePrintfG)
{
    const struct {
        double value;
        const char* text;
    } rows[] = {{0.000123456789, "0.000123457"}, {1e18, "1e+18"}, {632.8, "632.8"},
                {1550, "1550"},                  {1234.5678, "1234.57"}, {-2.5e-7, "-2.5e-07"}};
    for (const auto& r : rows)
        EXPECT_EQ(formatPropertyValue(r.value), r.text) << r.value;
}

TEST(PropertyValues, VectorColoursFollowThePaletteNumbers)
{
    const QStringList list = vectorPaletteChoices();
    // The palette numbers run from 0 up to and including the fixed one, hence the + 1. The assert
    // also stops the loop below from indexing past a list that is too short.
    ASSERT_EQ(list.size(), kVectorFixedPalette + 1);
    for (int type = 0; type <= kVectorFixedPalette; ++type)
        EXPECT_EQ(list[type], vectorPaletteName(type)) << type;
}

// Checks each row of a single isosurface: what it reads, what a commit writes and the label of the
// step it leaves.
TEST_F(MediaSets, IsosurfaceRows)
{
    std::vector<CIsosurfaceObject*> list = isosurfaces(1);
    // Two are needed: the second one shows at the end that hiding the first leaves its neighbour
    // alone.
    ASSERT_GE(list.size(), 2u);
    CIsosurfaceObject* s = list[0];
    browser()->ShowProperties(s);
    EXPECT_EQ(groups(), (QStringList{"Isosurface"}));
    EXPECT_EQ(cell("Quantity").data().toString(), s->quantityLabel());
    EXPECT_EQ(cell("Value").data().toString(), "0.5");
    EXPECT_EQ(cell("Draw").data().toString(), "Meshed");
    EXPECT_EQ(choices("Draw"), (QStringList{"Solid", "Meshed", "Solid and Meshed"}));
    // Modes outside 0 to 2 read as "Solid". The 0 comes last so that the surface is left in a
    // valid mode, from which the commit of 2 is a real change.
    for (int mode : {7, -1, 0}) {
        quietly([&] { s->SetDrawMode(mode); });
        showAgain(s);
        EXPECT_EQ(cell("Draw").data().toString(), "Solid") << mode;
    }
    commit("Draw", 2);
    EXPECT_EQ(s->drawMode(), 2);
    EXPECT_EQ(view->journal()->undoLabel(), "Isosurface Draw Mode");
    commit("Color", "#203040");
    EXPECT_EQ(s->colour(), QColor("#203040"));
    EXPECT_EQ(view->journal()->undoLabel(), "Isosurface Color");
    commit("Visible", false);
    EXPECT_TRUE(s->isHidden());
    EXPECT_FALSE(list[1]->isHidden());
    EXPECT_EQ(view->journal()->undoLabel(), "Isosurface Visible");
    // One step each for Draw, Color and Visible; the paused mode changes above add none.
    EXPECT_EQ(undoDepth(), 3);
}

TEST_F(MediaSets, IsosurfaceContainerVisible)
{
    std::vector<CIsosurfaceObject*> list = isosurfaces(1);
    ASSERT_EQ(list.size(), 2u);
    // Hidden flags 1 0 differ, which puts "(Various)" at index 0 and moves "false" to 1 and "true"
    // to 2.
    quietly([&] { list[0]->SetHidden(true); });
    browser()->ShowProperties(isoContainer());
    EXPECT_EQ(groups(), (QStringList{"Isosurfaces"}));
    EXPECT_EQ(choices("Visible"), (QStringList{"(Various)", "false", "true"}));
    preview("Visible", 1);
    EXPECT_TRUE(list[0]->isHidden());
    EXPECT_TRUE(list[1]->isHidden());
    // Index 0 gives each surface the flag recorded when the row was built, 1 0 again, so it undoes
    // the preview that hid both.
    preview("Visible", 0);
    EXPECT_TRUE(list[0]->isHidden());
    EXPECT_FALSE(list[1]->isHidden());
    // The flags are back at their starting values, so this commit has nothing to record.
    commit("Visible", 0);
    EXPECT_EQ(undoDepth(), 0);

    // Display off: plain choices change nothing and record nothing.
    quietly([&] {
        // Equal flags give the plain list, where 0 is "false" and 1 is "true". Both surfaces start
        // visible, so it is the commit of 0 that would show if the display switch were ignored.
        list[0]->SetHidden(false);
        display()->setIsosurfaceDisplayOn(false);
    });
    showAgain(isoContainer());
    EXPECT_EQ(choices("Visible"), (QStringList{"false", "true"}));
    for (int k : {0, 1}) {
        commit("Visible", k);
        EXPECT_FALSE(list[0]->isHidden());
        EXPECT_FALSE(list[1]->isHidden());
    }
    EXPECT_EQ(undoDepth(), 0);
}

TEST_F(MediaSets, IsosurfaceContainerDraw)
{
    std::vector<CIsosurfaceObject*> list = isosurfaces(2);
    ASSERT_GE(list.size(), 3u);
    browser()->ShowProperties(isoContainer());
    EXPECT_EQ(cell("Draw").data().toString(), "Meshed");
    EXPECT_EQ(choices("Draw").size(), 3);
    // All modes are equal, so the list has no "(Various)" entry and index 2 is mode 2. The whole
    // container changes in a single step, and one undo returns every surface to mode 1.
    commit("Draw", 2);
    for (CIsosurfaceObject* s : list)
        EXPECT_EQ(s->drawMode(), 2);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Isosurfaces Draw Mode");
    view->journal()->undo();
    for (CIsosurfaceObject* s : list)
        EXPECT_EQ(s->drawMode(), 1);

    quietly([&] { list[1]->SetDrawMode(0); });
    showAgain(isoContainer());
    EXPECT_EQ(cell("Draw").data().toString(), "(Various)");
    EXPECT_EQ(choices("Draw"), (QStringList{"(Various)", "Solid", "Meshed", "Solid and Meshed"}));
    // With "(Various)" in front, the mode is the index less one: 1 is "Solid", mode 0.
    commit("Draw", 1);
    for (CIsosurfaceObject* s : list)
        EXPECT_EQ(s->drawMode(), 0);
    // Now not various at index 0 ("Solid"): index 1 of the plain list is "Meshed".
    preview("Draw", 1);
    for (CIsosurfaceObject* s : list)
        EXPECT_EQ(s->drawMode(), 1);
    commit("Draw", 0);
    for (CIsosurfaceObject* s : list)
        EXPECT_EQ(s->drawMode(), 0);
}

// A container momentarily without isosurfaces: not various, "Solid", and
// its rows change nothing.
TEST_F(MediaSets, EmptyIsosurfaceContainer)
{
    quietly([&] {
        installIsosurfaceObjects();
        // Calling the factory directly gives a container with nothing in it, which
        // createIsosurfaces would have filled. The assert below finds it through the structure, so
        // the returned pointer is not needed.
        neighbourFactories().isosurfaceContainer(structure(), view->journal());
        // With the display on, a row that does nothing does so because the container is empty, not
        // because of the switch.
        display()->setIsosurfaceDisplayOn(true);
    });
    ASSERT_NE(isoContainer(), nullptr);
    ASSERT_TRUE(structure()->isosurfaceContainer()->isosurfaces().empty());
    browser()->Rebuild();
    browser()->ShowProperties(isoContainer());
    EXPECT_EQ(cell("Draw").data().toString(), "Solid");
    EXPECT_EQ(choices("Draw").size(), 3);
    EXPECT_EQ(cell("Visible").data().toString(), "false");
    // commit() asserts that the model accepts the value, so these edits do reach the rows; with no
    // surface to change they leave no step.
    for (int k : {0, 1, 2})
        commit("Draw", k);
    for (int k : {0, 1})
        commit("Visible", k);
    EXPECT_EQ(undoDepth(), 0);
}

TEST_F(MediaSets, RayRows)
{
    std::vector<CRayTraceObject*> list = rays(3);
    CRayTraceObject* r = list[0];
    quietly([&] { r->SetRayDrawMode(Cylinder); });
    browser()->ShowProperties(r);
    EXPECT_EQ(groups(), (QStringList{"Ray Trace"}));
    EXPECT_EQ(cell("Wavelength").data().toString(), "600");
    EXPECT_EQ(cell("Draw").data().toString(), "Cylinder");
    quietly([&] { r->SetRayDrawMode(Lines); });
    showAgain(r);
    EXPECT_EQ(cell("Draw").data().toString(), "Lines");
    // Previewing "Cylinder", going back to "Lines" and committing "Lines" ends where the row
    // began, so no step is added. Only the commit of 1 after it is a change.
    preview("Draw", 1);
    EXPECT_EQ(r->drawMode(), Cylinder);
    preview("Draw", 0);
    commit("Draw", 0);
    EXPECT_EQ(undoDepth(), 0);
    commit("Draw", 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Ray Trace Draw Mode");

    auto* spin = dynamic_cast<Zp5d::PropertyEditor::CIntSpinBoxItem*>(model()->item(cell("Thickness")));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 5);
    // setData is called directly because commit() asserts success, and here 0 and 6, just outside
    // the range 1 to 5, must be refused.
    EXPECT_FALSE(model()->setData(cell("Thickness"), 0, Qt::EditRole));
    EXPECT_FALSE(model()->setData(cell("Thickness"), 6, Qt::EditRole));
    commit("Thickness", 5);
    EXPECT_EQ(r->thickness(), 5);
    EXPECT_EQ(view->journal()->undoLabel(), "Ray Trace Thickness");
    commit("Color", "#abcdef");
    EXPECT_EQ(r->colour(), QColor("#abcdef"));
    EXPECT_EQ(view->journal()->undoLabel(), "Ray Trace Color");
    commit("Visible", false);
    EXPECT_TRUE(r->isHidden());
    EXPECT_EQ(view->journal()->undoLabel(), "Ray Trace Visible");
}

// Covers both halves of the rule: the plain choices obey the display switch, while "(Various)"
// restores the recorded flags whatever the switch says.
TEST_F(MediaSets, RayContainerVisibleFollowsTheDisplay)
{
    std::vector<CRayTraceObject*> list = rays(3);
    quietly([&] { list[1]->SetHidden(true); });
    browser()->ShowProperties(rayContainer());
    EXPECT_EQ(groups(), (QStringList{"Ray Traces"}));
    EXPECT_EQ(cell("Visible").data().toString(), "(Various)");
    // The flags 0 1 0 are mixed, so index 2 is "true". Only the middle ray really changes, which
    // the undo below makes visible.
    commit("Visible", 2);
    for (CRayTraceObject* r : list)
        EXPECT_FALSE(r->isHidden());
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Ray Traces Visible");
    view->journal()->undo();
    EXPECT_FALSE(list[0]->isHidden());
    EXPECT_TRUE(list[1]->isHidden()) << "one memento, for the ray that changed";
    EXPECT_FALSE(list[2]->isHidden());
    // Brings back the state after the commit, all rays visible, before the previews go on from
    // there.
    view->journal()->redo();
    // Index 1 of the two-entry list now: "true".
    preview("Visible", 0);
    EXPECT_TRUE(list[0]->isHidden());
    preview("Visible", 1);
    EXPECT_FALSE(list[0]->isHidden());

    // Display off: plain choices do nothing and the commit adds no step;
    // "(Various)" still gives each ray its recorded flag back.
    // Recorded as a step of its own, so that counting steps (undo and redo
    // all) replays it.
    list[1]->SetHidden(true);
    display()->setRayTraceDisplayOn(false);
    view->journal()->commitTransaction("setup");
    showAgain(rayContainer());
    EXPECT_EQ(cell("Visible").data().toString(), "(Various)");
    const int before = undoDepth();
    // In the list with "(Various)" these are "false" and "true". Were the switch ignored, the
    // first would hide ray 0 and the second would show ray 1.
    for (int k : {1, 2}) {
        commit("Visible", k);
        EXPECT_TRUE(list[1]->isHidden());
        EXPECT_FALSE(list[0]->isHidden());
    }
    EXPECT_EQ(undoDepth(), before);
    showAgain(rayContainer());
    // The order matters: the row was built while ray 0 was visible, so its recorded flag is still
    // "visible" when the ray is hidden here. Index 0 must bring that flag back.
    quietly([&] { list[0]->SetHidden(true); });
    preview("Visible", 0);

    EXPECT_FALSE(list[0]->isHidden()) << "restored despite the display";
    EXPECT_TRUE(list[1]->isHidden());
}

TEST_F(MediaSets, RayContainerDraw)
{
    std::vector<CRayTraceObject*> list = rays(3);
    // Modes 0 1 1 make the row "(Various)". The display is off to show that, unlike "Visible", the
    // draw choice does not depend on it.
    quietly([&] {
        list[1]->SetRayDrawMode(1);
        list[2]->SetRayDrawMode(1);
        display()->setRayTraceDisplayOn(false);
    });
    browser()->ShowProperties(rayContainer());
    EXPECT_EQ(choices("Draw"), (QStringList{"(Various)", "Lines", "Cylinder"}));
    // Index 1 is "Lines" here, after "(Various)". The undo then has to return the rays to
    // differing modes, not to one common value.
    commit("Draw", 1);
    for (CRayTraceObject* r : list)
        EXPECT_EQ(r->drawMode(), Lines) << "applied with the display off too";
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Ray Traces Draw Mode");
    view->journal()->undo();
    EXPECT_EQ(list[0]->drawMode(), Lines);
    EXPECT_EQ(list[1]->drawMode(), Cylinder);
    EXPECT_EQ(list[2]->drawMode(), Cylinder);

    // Modes are now 3 1 1. The container reads them all as cylinders, so it shows "Cylinder" and
    // not "(Various)", while the ray with mode 3 on its own reads "Lines".
    quietly([&] { list[0]->SetRayDrawMode(3); });
    showAgain(rayContainer());
    EXPECT_EQ(cell("Draw").data().toString(), "Cylinder") << "any mode but 0 counts as cylinder here";
    browser()->ShowProperties(list[0]);
    EXPECT_EQ(cell("Draw").data().toString(), "Lines") << "only mode 1 is a cylinder for one ray";
}

TEST_F(MediaSets, EmptyRayContainer)
{
    quietly([&] {
        structure()->setRayContainer(makeRayContainer(structure(), view->journal()));
        display()->setRayTraceDisplayOn(true);
    });
    browser()->Rebuild();
    browser()->ShowProperties(rayContainer());
    // With no ray to read, the rows fall back to the first entry of their plain lists and never
    // offer "(Various)".
    EXPECT_EQ(cell("Visible").data().toString(), "false");
    EXPECT_EQ(choices("Visible").size(), 2);
    EXPECT_EQ(cell("Draw").data().toString(), "Lines");
    EXPECT_EQ(choices("Draw").size(), 2);
}

TEST_F(MediaSets, VectorSetRows)
{
    CVectorSetObject* v = nullptr;
    quietly([&] {
        v = new CVectorSetObject(structure(), 2, 2, 2, "Field", kVectorFixedPalette, 0, 1, 0.1, 0.2, false, {},
                                 view->journal());
        // A recognisable colour, so that the undo of a palette change can be seen to leave the
        // fixed colour intact.
        v->SetFixedColor(QColor("#336699"));
        structure()->setVectorSetObject(v);
    });
    browser()->Rebuild();
    browser()->ShowProperties(v);
    EXPECT_EQ(groups(), (QStringList{"Vector Set"}));
    EXPECT_EQ(cell("Quantity").data().toString(), "Field");
    EXPECT_EQ(cell("Colors").data().toString(), "Fixed");
    EXPECT_EQ(choices("Colors"), (QStringList{"Blue To Red", "Red To Blue", "Rainbow", "Grays", "Reds", "Greens",
                                              "Blues", "Fixed"}));
    EXPECT_EQ(cell("Draw").data().toString(), "Lines");
    for (int k : {3, 4, 5}) {
        // Cleared before each preview, otherwise the flag left by the previous one would satisfy
        // the check.
        view->scene()->setRegionsChanged(false);
        preview("Colors", k);
        EXPECT_EQ(v->paletteType(), k);
        EXPECT_TRUE(view->scene()->regionsChanged()) << "the drawing is rebuilt at each preview";
    }
    EXPECT_EQ(undoDepth(), 0);
    commit("Colors", 2);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Vector Set Colors");
    // The undo goes back to the fixed palette the row started with, not to 5, the last value
    // previewed.
    view->journal()->undo();
    EXPECT_EQ(v->paletteType(), kVectorFixedPalette);
    EXPECT_EQ(v->fixedColour(), QColor("#336699"));
    view->journal()->redo();

    commit("Draw", 1);
    EXPECT_EQ(v->vectorDrawMode(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Vector Set Draw Mode");
    commit("Visible", false);
    EXPECT_TRUE(v->isHidden());
    EXPECT_EQ(view->journal()->undoLabel(), "Vector Set Visible");
    showAgain(v);
    EXPECT_EQ(cell("Visible").data().toString(), "false");
    EXPECT_EQ(cell("Draw").data().toString(), "Cylinder");

    // The list has eight entries, 0 to 7, so 8 is one past the end and -3 lies before it. Both
    // read as the first entry, just as 0 does.
    for (int type : {0, 8, -3}) {
        quietly([&] { v->SetPaletteType(type); });
        showAgain(v);
        EXPECT_EQ(cell("Colors").data().toString(), "Blue To Red") << type;
    }
}

} // namespace
