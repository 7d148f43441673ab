// What every scene object shares: its hidden, selected and expanded state,
// the undo ids of a journalled class, the fixed names and icons of the kinds
// with their hidden variants, and the undoable setter's steps inside
// labelled transactions.
#include <zp3d/scene/tests/fake_owner.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/scene_object.h>
#include <zp3d/scene/undoable.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>

#include <QImage>
#include <QPixmap>

#include <memory>

#include <gtest/gtest.h>

using namespace Zp3d;
using Zp5d::Journal::CJournal;

namespace {

// The display modes' counter is the process's: the ids are taken from the
// last one given before the test, whichever tests ran first.
TEST(SceneObjectBase, UndoIdsOfAClass)
{
    Zp5d::Settings::createAll();
    EXPECT_EQ(CDisplayMode::id(nullptr), 0u);
    EXPECT_EQ(CDisplayMode::find(0), nullptr);
    const unsigned last = [] {
        FakeDisplayModeOwner probe;
        probe.mode = new CDisplayMode(&probe, nullptr);
        return CDisplayMode::id(probe.mode);
    }();
    EXPECT_EQ(CDisplayMode::find(last), nullptr);
    EXPECT_EQ(CDisplayMode::find(last + 1), nullptr);

    CJournal journal;
    CJournal quiet; // never records
    FakeDisplayModeOwner ownerA, ownerB;
    ownerA.mode = new CDisplayMode(&ownerA, &journal);
    ownerB.mode = new CDisplayMode(&ownerB, &journal);
    // Nothing recorded yet, so no id was given.
    EXPECT_EQ(CDisplayMode::find(last + 1), nullptr);

    journal.startRecording();
    ownerB.mode->setDrawMode(1); // the first step gives B the first id
    ownerA.mode->setDrawMode(2);
    journal.commitTransaction("Draw");
    EXPECT_EQ(CDisplayMode::find(last + 1), ownerB.mode);
    EXPECT_EQ(CDisplayMode::find(last + 2), ownerA.mode);
    EXPECT_EQ(CDisplayMode::find(last + 3), nullptr);

    // A copy made with assign is a new object: it starts without an id and
    // takes the next one, never its source's.
    FakeDisplayModeOwner ownerC;
    ownerC.mode = new CDisplayMode(&ownerC, &quiet);
    ownerC.mode->assign(*ownerA.mode);
    EXPECT_EQ(CDisplayMode::find(last + 3), nullptr);
    EXPECT_EQ(CDisplayMode::id(ownerC.mode), last + 3);

    // A destroyed object is no longer found, and its id is never given again.
    {
        Zp5d::Journal::CRecordingPause pause(&journal);
        delete ownerB.mode;
    }
    EXPECT_EQ(ownerB.mode, nullptr);
    EXPECT_EQ(CDisplayMode::find(last + 1), nullptr);
    FakeDisplayModeOwner ownerD;
    ownerD.mode = new CDisplayMode(&ownerD, nullptr);
    EXPECT_EQ(CDisplayMode::id(ownerD.mode), last + 4);

    // The step of the destroyed object finds nothing and does nothing.
    journal.undo();
    EXPECT_EQ(ownerA.mode->drawMode(), 0);
    journal.redo();
    EXPECT_EQ(ownerA.mode->drawMode(), 2);
}

TEST(SceneObjectBase, UndoOfALabelledTransactionRestoresInReverseOrder)
{
    CJournal journal;
    FakeDisplayModeOwner owner;
    owner.mode = new CDisplayMode(&owner, &journal);
    CDisplayMode& m = *owner.mode;
    journal.startRecording();
    // The same setting three times: only reverse order ends at the first value.
    m.setIsosurfaceValue(1.0);
    m.setIsosurfaceValue(2.0);
    m.setContourDisplayOn(true);
    m.setIsosurfaceValue(3.0);
    journal.commitTransaction("Isosurface");
    journal.undo();
    EXPECT_EQ(m.isosurfaceValue(), 0.5);
    EXPECT_FALSE(m.isContourDisplayOn());
    // Undo recorded nothing: the one transaction is all there is to redo.
    EXPECT_FALSE(journal.canUndo());
    EXPECT_EQ(journal.redoLabel(), "Isosurface");
    journal.redo();
    EXPECT_EQ(m.isosurfaceValue(), 3.0);
    EXPECT_TRUE(m.isContourDisplayOn());
    EXPECT_FALSE(journal.canRedo());

    // A scope that ends without a commit rolls back what it recorded.
    {
        Zp5d::Journal::CTransactionScope scope(&journal);
        m.setIsosurfaceValue(9.0);
    }
    EXPECT_EQ(m.isosurfaceValue(), 3.0);
    EXPECT_EQ(journal.undoLabel(), "Isosurface");
}

TEST(SceneObjectBase, FixedNamesAndIconsByTypeId)
{
    struct Row {
        int type;
        int variant;
        const char* name;
        const char* icon;
    };
    // Copied from the browser's list, independently of the table in the code.
    const Row rows[] = {
        {0, 0, "X Axis", ":/icons/images/zp3d_obj_x_axis_16.png"},
        {0, 1, "Y Axis", ":/icons/images/zp3d_obj_y_axis_16.png"},
        {0, 2, "Z Axis", ":/icons/images/zp3d_obj_z_axis_16.png"},
        {1, 0, "Coordinate System", ":/icons/images/zp3d_obj_axis_cont_16.png"},
        {2, 0, "Cutplane Tool", ":/icons/images/zp3d_obj_cutplane_16.png"},
        {3, 0, "", ":/icons/images/zp3d_obj_iso_16.png"},
        {3, 1, "Preview Isosurface", ":/icons/images/zp3d_obj_iso_16.png"},
        {4, 0, "Isosurfaces", ":/icons/images/zp3d_obj_iso_cont_16.png"},
        {5, 0, "Region Legend", ":/icons/images/zp3d_obj_legend_16.png"},
        {5, 1, "Contour Legend", ":/icons/images/zp3d_obj_legend_16.png"},
        {5, 2, "Vector Legend", ":/icons/images/zp3d_obj_legend_16.png"},
        {6, 0, "", ":/icons/images/red_flag_16.png"},
        {7, 0, "Markers", ":/icons/images/red_flag_16.png"},
        {8, 0, "", ":/icons/images/zp3d_obj_material_16.png"},
        {8, 1, "", ":/icons/images/zp3d_obj_electrode_16.png"},
        {9, 0, "", ":/icons/images/zp3d_obj_ray_trace_16.png"},
        {10, 0, "Ray Traces", ":/icons/images/zp3d_obj_ray_cont_16.png"},
        {11, 0, "", ":/icons/images/zp3d_obj_region_16.png"},
        {11, 1, "", ":/icons/images/zp3d_obj_electrode_16.png"},
        {12, 0, "", ":/icons/images/zp3d_obj_ruler_16.png"},
        {13, 0, "Rulers", ":/icons/images/zp3d_obj_ruler_cont_16.png"},
        {14, 0, "Scene", ":/icons/images/zp3d_obj_scene_16.png"},
        {15, 0, "Structure", ":/icons/images/zp3d_obj_geom_16.png"},
        {16, 0, "Title", ":/icons/images/zp3d_obj_title_16.png"},
        {17, 0, "Vector Set", ":/icons/images/zp3d_obj_vector_16.png"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(fixedObjectName(r.type, r.variant), QString(r.name));
        EXPECT_STREQ(objectIconResource(r.type, r.variant), r.icon);
        const ObjectIconPair& icons = objectIcons(objectIconResource(r.type, r.variant));
        ASSERT_NE(icons.normal, nullptr);
        EXPECT_FALSE(icons.normal->isNull());
        EXPECT_EQ(icons.normal->width(), 16);
        EXPECT_EQ(icons.choose(true), icons.hidden);
        EXPECT_EQ(icons.choose(false), icons.normal);
        // Made once: the same pixmaps on every request.
        EXPECT_EQ(&objectIcons(r.icon), &icons);
    }
    EXPECT_EQ(fixedObjectName(18), QString());
    EXPECT_EQ(objectIconResource(-1), nullptr);
}

TEST(SceneObjectBase, HiddenIconCarriesTheOverlay)
{
    const ObjectIconPair& icons = objectIcons(objectIconResource(ObjectStruct));
    const QImage overlay = QImage(QString(kHiddenOverlayResource)).convertToFormat(QImage::Format_ARGB32);
    const QImage normal = icons.normal->toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage hidden = icons.hidden->toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(overlay.isNull());
    // An opaque pixel of the overlay shows in the hidden variant and not in the icon.
    int differing = 0;
    for (int y = 0; y < overlay.height(); ++y) {
        for (int x = 0; x < overlay.width(); ++x) {
            const QRgb o = overlay.pixel(x, y);
            if (qAlpha(o) != 255 || (normal.pixel(x, y) | 0xff000000u) == o)
                continue;
            EXPECT_EQ(hidden.pixel(x, y) | 0xff000000u, o) << x << "," << y;
            ++differing;
        }
    }
    EXPECT_GT(differing, 0);
}

// A leaf or a holder of other objects with nothing but the shared state.
class PlainObject : public CObject {
public:
    explicit PlainObject(bool holder, bool expanded = false)
    {
        if (holder)
            makeExpandable(expanded);
    }
    PlainObject(bool holder, const PlainObject& source) : PlainObject(holder) { copyObjectState(source); }
    int type() const override { return ObjectMarker; }
    QString name() const override { return QString(); }
    const QPixmap* icon() const override { return nullptr; }
    void setHidden(bool hidden) override { mHidden = hidden; }
};

TEST(SceneObjectBase, SharedStateKeepsExpansionOnlyWhereThereIsABranch)
{
    PlainObject leaf(false), holder(true), open(true, true);
    EXPECT_FALSE(leaf.isHidden() || leaf.isSelected() || leaf.isExpanded());
    EXPECT_TRUE(leaf.isShownInBrowser());
    EXPECT_FALSE(holder.isExpanded());
    EXPECT_TRUE(open.isExpanded());

    leaf.setExpanded(true);
    holder.setExpanded(true);
    open.setExpanded(false);
    EXPECT_FALSE(leaf.isExpanded()) << "a leaf has nothing to expand";
    EXPECT_TRUE(holder.isExpanded());
    EXPECT_FALSE(open.isExpanded());

    holder.setHidden(true);
    holder.setSelected(true);
    const PlainObject copy(true, holder);
    EXPECT_TRUE(copy.isHidden());
    EXPECT_TRUE(copy.isSelected());
    EXPECT_TRUE(copy.isExpanded());
    leaf.setSelected(true);
    const PlainObject leafCopy(false, leaf);
    EXPECT_TRUE(leafCopy.isSelected());
    EXPECT_FALSE(leafCopy.isExpanded());
}

} // namespace
