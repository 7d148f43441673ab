// The axis, coordinate-system, scene and structure sets. The dangers: the two
// list shapes of a container row (index 0 is "(Various)" or "false"); one
// step per child instead of one per commit; "(Default)" changing the scene's
// draw mode; materials the browser hides losing or keeping the wrong flags;
// a tiny division hanging the tick loop; and Reset running through a set that
// its own action deletes.
#include <zp3d/browser/tests/browser_test_support.h>

#include <zp3d/scene/display_mode.h>

#include <QLineEdit>
#include <QTimer>
#include <QValidator>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

using AxisSets = BrowserFixture;

TEST_F(AxisSets, AxisRowsStoreWhatIsEnteredAndRecordOnlyRealChanges)
{
    makeView();
    CAxisObject* a = axis(0);
    // Mode 1 comes first so that the loop ends on mode 0. The preview and commit checks below take
    // "Lines" as their start value.
    for (int mode : {1, 0}) {
        {
            Zp5d::Journal::CRecordingPause pause(view->journal());
            a->setAxisDrawMode(mode);
        }
        browser()->ShowProperties(a);
        EXPECT_EQ(cell("Draw").data().toString(), mode == 1 ? "Cylinder" : "Lines");
    }
    EXPECT_EQ(groups(), (QStringList{"Axis", "Label"}));
    // Each preview reaches the axis at once. After going to 1 and back to 0, the commit of 0
    // equals the start value and must leave the journal empty.
    preview("Draw", 1);
    EXPECT_EQ(a->drawMode(), 1);
    preview("Draw", 0);
    EXPECT_EQ(a->drawMode(), 0);
    commit("Draw", 0);
    EXPECT_EQ(undoDepth(), 0) << "closing on the start value adds no step";
    commit("Draw", 1);
    EXPECT_EQ(undoDepth(), 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Axis Draw Mode");

    // For a moment the minimum lies above the maximum. The rows neither swap nor clamp the two, so
    // a user can enter them in either order.
    commit("Minimum", 10.0);
    commit("Maximum", 5.0);
    EXPECT_EQ(a->minimum(), 10.0);
    EXPECT_EQ(a->maximum(), 5.0) << "stored as entered";
    EXPECT_EQ(view->journal()->undoLabel(), "Axis Maximum");

    auto* ticks = dynamic_cast<Zp5d::PropertyEditor::CIntSpinBoxItem*>(model()->item(cell("No. of Ticks")));
    ASSERT_NE(ticks, nullptr);
    EXPECT_EQ(ticks->minimum(), 1);
    EXPECT_EQ(ticks->maximum(), 20);
    EXPECT_FALSE(model()->setData(cell("No. of Ticks"), 21, Qt::EditRole));

    // A division far below the range leaves the ticks out instead of looping.
    commit("Minimum", 0.0);
    commit("Maximum", 1e9);
    // Stepping from 0 to 1e9 by 1e-9 would take 1e18 steps, and near 1e9 a double no longer
    // changes when 1e-9 is added, so a loop that sums up might not end. The division itself is
    // still stored as entered; it is the list of ticks that stays empty.
    commit("Divisions", 1e-9);
    EXPECT_EQ(a->division(), 1e-9);
    EXPECT_TRUE(a->computeTickValues().empty());

    struct Label {
        const char* row;
        QVariant value;
        const char* undo;
    };
    // The three "visible" rows have similar names but separate flags. If two of them wrote the
    // same flag, one of the three checks after the loop would find its flag still false.
    for (const Label& l : {Label{"Visible", false, "Axis Visible"}, Label{"Label Visible", false, "Axis Label Visible"},
                           Label{"Division Labels Visible", false, "Axis Division Labels Visible"},
                           Label{"No. of Ticks", 9, "Axis Ticks"}, Label{"Color", "#102030", "Axis Color"}}) {
        commit(l.row, l.value);
        EXPECT_EQ(view->journal()->undoLabel(), l.undo);
    }
    EXPECT_TRUE(a->isHidden());
    EXPECT_TRUE(a->isLabelHidden());
    EXPECT_TRUE(a->isDivisionLabelsHidden());
    EXPECT_EQ(a->axisColor(), QColor("#102030"));
}

TEST_F(AxisSets, CoordinateSystemRows)
{
    // One row of the coordinate system: the state of the three axes, the list and index it must
    // show, what is done with it and what must follow. Indexes count within the list on display,
    // so the same number can mean different choices in different cases.
    struct Case {
        const char* name;
        std::vector<bool> hidden;
        std::vector<int> modes;
        const char* row;
        QStringList choices;
        int index;
        std::vector<std::pair<bool, int>> actions; // (commit?, index)
        std::vector<bool> hiddenAfter;
        std::vector<int> modesAfter;
        int steps;
        const char* label;
        // This field and the next are read just for cases with a step; in the others they have no
        // effect.
        QStringList choicesAfter; // after a rebuild
        int indexAfter;
    };
    // The shift caused by "(Various)" is the point of these cases. "true" is index 1 when the axes
    // agree but 2 when they are mixed. For modes 0 0 1, index 1 is "Lines", which is mode 0; once
    // committed, the list is plain again and "Lines" is index 0.
    const Case cases[] = {
        {"all hidden, commit true", {true, true, true}, {0, 0, 0}, "Visible", {"false", "true"}, 0,
         {{true, 1}}, {false, false, false}, {0, 0, 0}, 1, "Axes Visible", {"false", "true"}, 1},
        {"mixed, previews back", {false, true, true}, {0, 0, 0}, "Visible", {"(Various)", "false", "true"}, 0,
         {{false, 1}, {false, 0}}, {false, true, true}, {0, 0, 0}, 0, "", {"(Various)", "false", "true"}, 0},
        {"mixed, commit true", {false, true, true}, {0, 0, 0}, "Visible", {"(Various)", "false", "true"}, 0,
         {{true, 2}}, {false, false, false}, {0, 0, 0}, 1, "Axes Visible", {"false", "true"}, 1},
        {"modes 0 0 1, commit Lines", {false, false, false}, {0, 0, 1}, "Draw", {"(Various)", "Lines", "Cylinder"}, 0,
         {{true, 1}}, {false, false, false}, {0, 0, 0}, 1, "Axes Draw Mode", {"Lines", "Cylinder"}, 0},
        {"all cylinders", {false, false, false}, {1, 1, 1}, "Draw", {"Lines", "Cylinder"}, 1,
         {}, {false, false, false}, {1, 1, 1}, 0, "", {"Lines", "Cylinder"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so that no flags, modes or steps carry over from the one
        // before.
        makeView();
        for (int i = 0; i < 3; ++i) {
            axis(i)->setHidden(c.hidden[size_t(i)]);
            axis(i)->setAxisDrawMode(c.modes[size_t(i)]);
        }
        // The setup is closed as a transaction of its own, so that it cannot become part of the
        // step under test. It may leave a step behind, which is why the depth is read afterwards
        // and the difference is compared.
        view->journal()->commitTransaction("setup");
        const int depth = undoDepth();
        browser()->ShowProperties(view->scene()->axes());
        EXPECT_EQ(groups(), QStringList{"Coordinate System"});
        EXPECT_EQ(choices(c.row), c.choices);
        // This compares the stored index and not the text, since the index is what commit and
        // preview pass in.
        EXPECT_EQ(model()->item(cell(c.row))->data(1).toInt(), c.index);
        for (const auto& [isCommit, index] : c.actions) {
            if (isCommit)
                commit(c.row, index);
            else
                preview(c.row, index);
        }
        // Collected into vectors so that a failure prints the state of all three axes at once.
        std::vector<bool> hidden;
        std::vector<int> modes;
        for (int i = 0; i < 3; ++i) {
            hidden.push_back(axis(i)->isHidden());
            modes.push_back(axis(i)->drawMode());
        }
        EXPECT_EQ(hidden, c.hiddenAfter);
        EXPECT_EQ(modes, c.modesAfter);
        EXPECT_EQ(undoDepth() - depth, c.steps);
        // Without a step of its own, a case would undo the setup transaction here.
        if (c.steps) {
            EXPECT_EQ(view->journal()->undoLabel(), c.label);
            // The rebuild makes the row read the axes again, so the list and index must now follow
            // from the committed state alone.
            browser()->Rebuild();
            EXPECT_EQ(choices(c.row), c.choicesAfter);
            EXPECT_EQ(model()->item(cell(c.row))->data(1).toInt(), c.indexAfter);
            // The step undoes every axis that changed, and only those.
            view->journal()->undo();
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(axis(i)->isHidden(), c.hidden[size_t(i)]);
                EXPECT_EQ(axis(i)->drawMode(), c.modes[size_t(i)]);
            }
        }
    }
}

using StructureSet = BrowserFixture;

// The scene has a draw mode of its own beside those of the materials and regions. The tests read
// it separately because "(Default)" must change the latter and not the former.
int sceneDrawMode(View* view)
{
    return view->scene()->displayMode()->drawMode();
}

TEST_F(StructureSet, DrawModeOfAllRegionsInOneStep)
{
    makeView();
    CObjectStruct* structure = view->scene()->structureObject();
    // "Edges" is a start value that differs from both choices committed below, "Solid" and
    // "(Default)", so each of them is a real change.
    structure->applyDrawMode(DrawModeEdges);
    view->journal()->commitTransaction("setup");
    browser()->ShowProperties(structure);
    EXPECT_EQ(groups(), QStringList{"Structure"});
    EXPECT_EQ(cell("Name").data().toString(), "Structure");
    EXPECT_EQ(cell("Draw").data().toString(), "Edges");
    EXPECT_EQ(cell("Visible").data().toString(), "true");
    EXPECT_EQ(cell("Opacity").data().toString(), "Opaque");
    const int depth = undoDepth();
    commit("Draw", 1); // "Solid"
    EXPECT_EQ(undoDepth() - depth, 1);
    EXPECT_EQ(view->journal()->undoLabel(), "Structure Draw Mode");
    // One commit has to reach three levels: the scene, the materials and their regions. A single
    // undo must take it back, as the check on the scene's mode after the undo shows.
    EXPECT_EQ(sceneDrawMode(view.get()), DrawModeSolid);
    for (CObjectMaterial* m : structure->materials())
        EXPECT_EQ(m->drawMode(), DrawModeSolid);
    for (CObjectRegion* r : regions())
        EXPECT_EQ(r->drawMode(), DrawModeSolid);

    // From "Edges" again: "(Default)" leaves the scene's draw mode alone.
    view->journal()->undo();
    EXPECT_EQ(sceneDrawMode(view.get()), DrawModeEdges);
    // Showing nothing drops the old set, whose record dates from before the undo. The new set
    // starts from the restored "Edges".
    browser()->ShowProperties(nullptr);
    browser()->ShowProperties(structure);
    EXPECT_EQ(cell("Draw").data().toString(), "Edges");
    commit("Draw", 0); // "(Default)"
    for (CObjectMaterial* m : structure->materials())
        EXPECT_EQ(m->drawMode(), DrawModeDefault);
    for (CObjectRegion* r : regions())
        EXPECT_EQ(r->drawMode(), DrawModeDefault);
    EXPECT_EQ(sceneDrawMode(view.get()), DrawModeEdges) << "(Default) leaves the scene's draw mode";
}

TEST_F(StructureSet, VisibilityAndBrowserHiddenMaterials)
{
    // The oxide becomes gas, which the browser does not show ("Show Gas" off).
    makeView("cube2", Fixtures::Cube2Options{true, false});
    CObjectStruct* structure = view->scene()->structureObject();
    ASSERT_EQ(structure->materials().size(), 2u);
    CObjectRegion* substrate = structure->materials()[0]->regions()[0];
    CObjectRegion* gas = structure->materials()[1]->regions()[0];
    // A precondition: if the browser showed the gas, the checks on its kept flag would be about an
    // ordinary material.
    ASSERT_FALSE(structure->materials()[1]->isShownInBrowser());
    gas->setHidden(true);
    view->journal()->commitTransaction("setup");
    // The substrate is shown and the gas hidden. That the row says "(Various)" means that regions
    // of hidden materials count when the row is read, although a concrete choice does not write to
    // them.
    browser()->ShowProperties(structure);
    EXPECT_EQ(choices("Visible"), (QStringList{"(Various)", "false", "true"}));
    EXPECT_EQ(cell("Visible").data().toString(), "(Various)");

    commit("Visible", 2); // "true": shown materials only
    EXPECT_FALSE(substrate->isHidden());
    EXPECT_TRUE(gas->isHidden()) << "a material the browser hides keeps its flags";
    preview("Visible", 0); // now "false" in the plain list
    EXPECT_TRUE(substrate->isHidden());
    EXPECT_TRUE(gas->isHidden());
    preview("Visible", 1);
    EXPECT_FALSE(substrate->isHidden());

    // A new set with mixed flags: "(Various)" gives every region its recorded
    // flag back, in hidden materials too.
    browser()->ShowProperties(nullptr);
    EXPECT_FALSE(substrate->isHidden()) << "an uncommitted preview goes back when the set goes";
    {
        // The flags are now the other way round, substrate hidden and gas shown. The flags are
        // mixed again, so the new set has "(Various)" at index 0 and "true" at index 2.
        Zp5d::Journal::CRecordingPause pause(view->journal());
        gas->setHidden(false);
        substrate->setHidden(true);
    }
    browser()->ShowProperties(structure);
    preview("Visible", 2);
    EXPECT_FALSE(substrate->isHidden());
    preview("Visible", 0);
    EXPECT_TRUE(substrate->isHidden()) << "only the originally hidden region is hidden again";
    EXPECT_FALSE(gas->isHidden());
}

TEST_F(StructureSet, MixedDrawAndOpacityShowVarious)
{
    makeView();
    CObjectStruct* structure = view->scene()->structureObject();
    std::vector<CObjectRegion*> all = regions();
    // One region that differs from the rest in mode and transparency is enough to make both rows
    // mixed.
    all[0]->setDrawMode(DrawModeEdges);
    all[0]->setTransparent(true);
    view->journal()->commitTransaction("setup");
    browser()->ShowProperties(structure);
    EXPECT_EQ(choices("Draw").front(), "(Various)");
    // Six draw choices and "(Various)" before them.
    EXPECT_EQ(choices("Draw").size(), 7);
    EXPECT_EQ(cell("Opacity").data().toString(), "(Various)");
    commit("Opacity", 2); // "Transparent"
    for (CObjectRegion* r : all)
        EXPECT_TRUE(r->isTransparent());
    EXPECT_EQ(view->journal()->undoLabel(), "Structure Opacity");
    // The opacity commit must not touch the record of the "Draw" row, which still has its
    // "(Various)" entry. Hence "Meshed" is index 3 here, against 2 in the plain list.
    preview("Draw", 3); // "Meshed"
    EXPECT_EQ(all[1]->drawMode(), DrawModeMeshed);
    // Each region goes back to its own recorded mode and not to a common one: the first to
    // "Edges", the second to "(Default)".
    preview("Draw", 0);
    EXPECT_EQ(all[0]->drawMode(), DrawModeEdges);
    EXPECT_EQ(all[1]->drawMode(), DrawModeDefault);

    // A concrete commit re-bases the record: "Solid" is then entry 1 of the
    // plain list, and choosing it again is no change and no step.
    commit("Draw", 2); // "Solid" in the list with "(Various)"
    const int depth = undoDepth();
    commit("Draw", 1);
    EXPECT_EQ(undoDepth(), depth);
    for (CObjectRegion* r : all)
        EXPECT_EQ(r->drawMode(), DrawModeSolid);

    {
        Zp5d::Journal::CRecordingPause pause(view->journal());
        for (CObjectRegion* r : all)
            r->setTransparent(true);
    }
    // A new set built from regions that agree, so the row shows their common value in place of
    // "(Various)".
    browser()->ShowProperties(nullptr);
    browser()->ShowProperties(structure);
    EXPECT_EQ(cell("Opacity").data().toString(), "Transparent");
}

TEST_F(StructureSet, WithoutRegions)
{
    makeView();
    // Every region of the fixture leaves its material: the records see none.
    CObjectStruct* structure = view->scene()->structureObject();
    // Copies of the region lists, taken before they are emptied. Clearing a list of pointers does
    // not delete the regions, so the copies stay valid and can be put back at the end.
    std::vector<std::vector<CObjectRegion*>> kept;
    for (CObjectMaterial* m : structure->materials())
        kept.push_back(m->regions());
    for (CObjectMaterial* m : structure->materials())
        const_cast<std::vector<CObjectRegion*>&>(m->regions()).clear();
    // An empty record counts as uniform and not as mixed: the rows show "true", "(Default)" and
    // "Opaque".
    browser()->ShowProperties(structure);
    EXPECT_EQ(cell("Visible").data().toString(), "true");
    EXPECT_EQ(cell("Draw").data().toString(), "(Default)");
    EXPECT_EQ(cell("Opacity").data().toString(), "Opaque");
    // Without "(Various)" index 2 is "Meshed". The commit must still reach the materials and the
    // scene although there is no region to change.
    commit("Draw", 2); // "Meshed"
    for (CObjectMaterial* m : structure->materials())
        EXPECT_EQ(m->drawMode(), DrawModeMeshed);
    EXPECT_EQ(sceneDrawMode(view.get()), DrawModeMeshed);
    // Puts the regions back before the fixture is torn down. The checks in between are EXPECTs for
    // this reason: a fatal ASSERT in the test body would return early and skip this loop.
    for (size_t i = 0; i < kept.size(); ++i)
        const_cast<std::vector<CObjectRegion*>&>(structure->materials()[i]->regions()) = kept[i];
}

using SceneSet = BrowserFixture;

TEST_F(SceneSet, ResetIsOneStepAndRunsAfterTheClick)
{
    makeView();
    browser()->Rebuild();
    {
        // The colour is changed with recording paused, so the scene is off its defaults while the
        // depth is still 0.
        Zp5d::Journal::CRecordingPause pause(view->journal());
        axis(0)->setAxisColor(QColor(1, 2, 3));
    }
    browser()->ShowProperties(view->scene());
    ASSERT_EQ(groups(), QStringList{"Scene"});
    EXPECT_EQ(cell("Reset Defaults").data().toString(), "Reset");
    // The first press finds a changed colour and adds the one step. The second finds the defaults
    // in place, so the depth is 1 before and after it; that is why `press` serves as the expected
    // depth right after the click.
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(press);
        // A press of the button arrives as setData with the preview role and an empty value.
        ASSERT_TRUE(model()->setData(cell("Reset Defaults"), QVariant(), Zp5d::PropertyEditor::PreviewRole));
        EXPECT_EQ(undoDepth(), press) << "queued: nothing yet";
        QCoreApplication::processEvents();
        // In Qt, processEvents() does not by itself carry out every deleteLater(). Sending the
        // deferred deletions here makes objects dropped by the reset go now, so that a late use of
        // them would show within this test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(undoDepth(), 1) << "one step, and none for a scene already at its defaults";
        EXPECT_EQ(view->journal()->undoLabel(), "View Reset Default");
        EXPECT_EQ(axis(0)->axisColor(), CAxisObject::defaultColor(0));
        // The scene is shown again so that the next press finds a "Reset Defaults" row.
        browser()->ShowProperties(view->scene());
    }
}

} // namespace

namespace {

// The Double rows' editor accepts exactly what the row reads back: C
// notation, no group separators ("0,5" is not 0.5 nor 5).
TEST_F(AxisSets, DoubleEditorUsesTheNotationTheRowReads)
{
    makeView();
    window.show();
    browser()->Rebuild();
    browser()->SelectObject(axis(0));
    const QModelIndex minimum = cell("Minimum");
    editor()->setCurrentIndex(minimum);
    // Opens the editor through the view itself, so that the line edit found below is the one a
    // user would type in. The search takes the first QLineEdit under the property editor, so no
    // other cell may be open.
    editor()->edit(minimum);
    auto* line = editor()->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    const QValidator* validator = line->validator();
    ASSERT_NE(validator, nullptr);
    struct Case {
        QString text;
        bool acceptable;
    };
    // "-2.5e-3" must pass as -0.0025. The comma is refused both as a decimal sign and as a group
    // separator, where "1,000" would otherwise read as 1000.
    for (const Case& c : {Case{"0.5", true}, Case{"-2.5e-3", true}, Case{"0,5", false}, Case{"1,000", false}}) {
        // validate() takes its text by reference and may change it, so it gets a copy. An
        // Intermediate result counts as not acceptable, just like Invalid.
        QString text = c.text;
        int pos = 0;
        EXPECT_EQ(validator->validate(text, pos) == QValidator::Acceptable, c.acceptable) << c.text.toStdString();
    }
    window.hide();
}

} // namespace
