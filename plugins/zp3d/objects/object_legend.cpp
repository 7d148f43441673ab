// The legend objects: the shared fields, placement, hit test and undoable
// settings, their create and delete steps, and the region and vector legends'
// content and layout. The contour scale is in object_legend_contour.cpp.
#include <zp3d/objects/object_legend.h>
#include <zp3d/objects/object_vector_set.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_object.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/gdb_records.h>
#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/slice_parts.h>

#include <framework/settings/general.h>
#include <framework/plotutils/palettes.h>
#include <framework/plotutils/scaledfonts.h>
#include <framework/plotutils/showntext.h>
#include <framework/plotutils/ticks.h>
#include <framework/settings/viewprefs.h>

#include <QCoreApplication>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <map>

namespace Zp3d {

namespace {

// Factory values of the legend preferences, for code that runs before the
// preference sections are made.
constexpr int kFactoryBorderWidth = 3;
constexpr int kFactoryBackgroundType = 1;
constexpr int kFactoryPrecision = 5;
const QColor kFactoryBackground(255, 255, 255);
// Space around the region and vector legends' content: 10 around the title
// and 15 beside the swatch and below the entries.
constexpr int kTitleMargin = 10;
constexpr int kContentMargin = 15;
// Values shown in the vector legend.
constexpr unsigned kVectorLegendValues = 5;

// Indexed by the position number, so the order must follow the position constants. The texts are
// only marked for translation here; legendPositionName() translates them when asked.
const char* const kPositionTexts[kLegendPositionCount] = {
    QT_TRANSLATE_NOOP("Zephrane3D", "Off"),          QT_TRANSLATE_NOOP("Zephrane3D", "Top Left"),
    QT_TRANSLATE_NOOP("Zephrane3D", "Middle Left"),  QT_TRANSLATE_NOOP("Zephrane3D", "Bottom Left"),
    QT_TRANSLATE_NOOP("Zephrane3D", "Bottom Right"), QT_TRANSLATE_NOOP("Zephrane3D", "Middle Right"),
    QT_TRANSLATE_NOOP("Zephrane3D", "Top Right"),
};

// An empty key marks an item whose preference section hasn't been made yet, and its value is then
// passed over for the factory one.
template <class Item, class T>
T legendPreference(Item& item, T factory)
{
    return item.key().isEmpty() ? factory : T(item.value());
}

// The getter comes in as a member pointer so that one function can serve different colour
// properties. The factory colour is returned both when there is no properties object and when the
// item has no key yet.
QColor propertyColour(Zp5d::Settings::TItem<QColor>& (Zp5d::Settings::CProperties::*get)(), const QColor& factory)
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    if (!p || (p->*get)().key().isEmpty())
        return factory;
    return (p->*get)().value();
}

// Read at construction and again by restoreDefaults(), so the default background follows the
// preference as it stands at that moment.
QColor currentBackground() { return propertyColour(&Zp5d::Settings::CProperties::backgroundColor, kFactoryBackground); }

int fontHeight(const QFont& font) { return QFontMetrics(font).height(); }
int textWidth(const QFont& font, const QString& text) { return QFontMetrics(font).horizontalAdvance(text); }

// Gives 0 for an empty list, so the layouts then depend on the title and the margins.
int widestText(const QFont& font, const std::vector<LegendEntry>& entries)
{
    int widest = 0;
    for (const LegendEntry& e : entries)
        widest = std::max(widest, textWidth(font, e.text));
    return widest;
}

// The named steps of the setters; each finds its legend by undo id.
class CLegendSetHiddenMemento : public TSetterMemento<CLegendCore, bool, &CLegendCore::setLegendHidden> {
    using TSetterMemento::TSetterMemento;
};
class CLegendSetBackgroundColorMemento
    : public TSetterMemento<CLegendCore, QColor, &CLegendCore::setBackgroundColor> {
    using TSetterMemento::TSetterMemento;
};
class CLegendSetForegroundColorMemento
    : public TSetterMemento<CLegendCore, QColor, &CLegendCore::setForegroundColor> {
    using TSetterMemento::TSetterMemento;
};
class CLegendSetConstraintIdMemento : public TSetterMemento<CLegendCore, int, &CLegendCore::setConstraint> {
    using TSetterMemento::TSetterMemento;
};
class CLegendSetLegendPositionMemento : public TSetterMemento<CLegendCore, int, &CLegendCore::setPosition> {
    using TSetterMemento::TSetterMemento;
};
class CLegendSetHorizontalOffsetMemento
    : public TSetterMemento<CLegendCore, int, &CLegendCore::setHorizontalOffset> {
    using TSetterMemento::TSetterMemento;
};
class CLegendSetVerticalOffsetMemento : public TSetterMemento<CLegendCore, int, &CLegendCore::setVerticalOffset> {
    using TSetterMemento::TSetterMemento;
};
class CLegendSetOriginMemento
    : public TSetterMemento<CLegendCore, std::pair<double, double>, &CLegendCore::setOriginPair> {
    using TSetterMemento::TSetterMemento;
};

CObjectLegend* slotOf(const Scene& scene, int slot)
{
    switch (slot) {
    case RegionLegend: return scene.regionLegend();
    case ContourLegend: return scene.contourLegend();
    case VectorLegend: return scene.vectorLegend();
    default: return nullptr;
    }
}

// Creation and deletion of a legend: removing finds the legend by id, clears
// the scene slot that holds it and deletes it; re-creating makes a legend of
// the kind with default settings under the saved id and fills the slot.
class LegendLifeMemento : public Zp5d::Journal::CMemento {
public:
    // One class serves both directions: undoing a creation and redoing a deletion both remove, the
    // other two re-create. The scene and journal are raw pointers and must outlive the step, while
    // the legend itself is found by id.
    LegendLifeMemento(bool creation, int slot, CJournal* journal, Scene* scene, unsigned id, int position)
        : mCreation(creation), mSlot(slot), mJournal(journal), mScene(scene), mId(id), mPosition(position)
    {
    }
    void undo() override { mCreation ? remove() : recreate(); }
    void redo() override { mCreation ? recreate() : remove(); }

private:
    void remove()
    {
        CLegendCore* core = CLegendCore::find(mId);
        if (!core)
            return;
        // The core is one base of the legend object; this gets the CObjectLegend side of the same
        // object, which is what the scene's slot holds and what is deleted.
        CObjectLegend* legend = &core->legendObject();
        Scene* scene = core->scene();
        // The slot is cleared only when it still holds this legend, so another legend that has
        // taken its place stays there.
        if (scene && slotOf(*scene, mSlot) == legend)
            scene->setLegend(mSlot, nullptr);
        // Nothing records while the journal replays, so the destructor adds no step.
        delete legend;
    }
    void recreate()
    {
        // Does nothing when the id is already in use, so a repeated step can't make a second
        // legend under one id.
        if (!mScene || CLegendCore::find(mId))
            return;
        // The saved position becomes both the current and the default position of the new legend,
        // since the constructor sets both from it.
        CObjectLegend* legend = makeLegendObject(mSlot, mScene, mPosition, mJournal);
        // Gives the new legend the old id, so that setter steps recorded for the earlier object
        // find this one.
        if (auto* core = dynamic_cast<CLegendCore*>(legend))
            CLegendCore::assignId(core, mId);
        // The slot gets the new legend before the previous one is deleted, so the scene doesn't
        // point at a deleted object in between. An empty slot gives null, which delete accepts.
        CObjectLegend* previous = slotOf(*mScene, mSlot);
        mScene->setLegend(mSlot, legend);
        delete previous;
    }

    bool mCreation;
    int mSlot;
    CJournal* mJournal;
    Scene* mScene;
    unsigned mId;
    int mPosition;
};

// Makes one named class for each pair of kind and direction. They differ only in the flag and slot
// passed to LegendLifeMemento, which does the work.
#define ZP3D_LEGEND_LIFE_MEMENTO(Name, creation, slot)                                                                \
    class Name : public LegendLifeMemento {                                                                            \
    public:                                                                                                            \
        Name(CJournal* journal, Scene* scene, unsigned id, int position)                                               \
            : LegendLifeMemento(creation, slot, journal, scene, id, position)                                          \
        {                                                                                                              \
        }                                                                                                              \
    };
ZP3D_LEGEND_LIFE_MEMENTO(CRegionLegendCreateMemento, true, RegionLegend)
ZP3D_LEGEND_LIFE_MEMENTO(CContourLegendCreateMemento, true, ContourLegend)
ZP3D_LEGEND_LIFE_MEMENTO(CVectorLegendCreateMemento, true, VectorLegend)
ZP3D_LEGEND_LIFE_MEMENTO(CRegionLegendDeleteMemento, false, RegionLegend)
ZP3D_LEGEND_LIFE_MEMENTO(CContourLegendDeleteMemento, false, ContourLegend)
ZP3D_LEGEND_LIFE_MEMENTO(CVectorLegendDeleteMemento, false, VectorLegend)
#undef ZP3D_LEGEND_LIFE_MEMENTO

Zp5d::Journal::CMemento* lifeMemento(bool creation, int slot, CJournal* journal, Scene* scene, unsigned id,
                                     int position)
{
    // The cast in each case gives the conditional expression a common type, since the create and
    // delete classes are related only through their base. A slot that is neither region nor
    // contour is treated as the vector legend.
    switch (slot) {
    case RegionLegend:
        return creation ? static_cast<LegendLifeMemento*>(new CRegionLegendCreateMemento(journal, scene, id, position))
                        : new CRegionLegendDeleteMemento(journal, scene, id, position);
    case ContourLegend:
        return creation ? static_cast<LegendLifeMemento*>(new CContourLegendCreateMemento(journal, scene, id, position))
                        : new CContourLegendDeleteMemento(journal, scene, id, position);
    default:
        return creation ? static_cast<LegendLifeMemento*>(new CVectorLegendCreateMemento(journal, scene, id, position))
                        : new CVectorLegendDeleteMemento(journal, scene, id, position);
    }
}

// The variant of the fixed names: 0 region, 1 contour, 2 vector.
int nameVariant(int slot) { return slot; }

} // namespace

// The range check comes before the table lookup; a number outside it gives an empty string.
QString legendPositionName(int position)
{
    if (position < 0 || position >= kLegendPositionCount)
        return QString();
    return QCoreApplication::translate("Zephrane3D", kPositionTexts[position]);
}

QString legendConstraintName(int constraint)
{
    switch (constraint) {
    case LegendConstrained: return QCoreApplication::translate("Zephrane3D", "Constrained");
    case LegendFloating: return QCoreApplication::translate("Zephrane3D", "Floating");
    default: return QString();
    }
}

// Read from the preferences at each call. Both placementOrigin() and hitTest() use it, so the
// drawn place and the clickable area follow a changed width together.
int legendBorderWidth()
{
    return legendPreference(Zp5d::Settings::CLegend::instance().borderWidth(), kFactoryBorderWidth);
}

int legendBackgroundType()
{
    return legendPreference(Zp5d::Settings::CLegend::instance().backgroundType(), kFactoryBackgroundType);
}

int legendPrecision() { return legendPreference(Zp5d::Settings::CLegend::instance().precision(), kFactoryPrecision); }

// --- the shared core --------------------------------------------------------

CLegendCore::CLegendCore(int slot, Scene* scene, int position, CJournal* journal)
    : mSlot(slot), mScene(scene), mJournal(journal), mPosition(position), mDefaultPosition(position),
      mBackgroundColor(currentBackground()), mForegroundColor(preferenceForegroundColor())
{
    objectIcons(objectIconResource(ObjectLegend));
    // The id is taken here so that undo can find the legend later. The copy constructors pass a
    // null journal to this constructor, which is how cloning avoids a creation step.
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(lifeMemento(true, mSlot, mJournal, mScene, CLegendCore::id(this), mPosition));
}

// The step keeps the position at the time of deletion but not the colours, offsets or constraint,
// so undo brings the legend back with default values for those.
CLegendCore::~CLegendCore()
{
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(lifeMemento(false, mSlot, mJournal, mScene, CLegendCore::id(this), mPosition));
}

int CLegendCore::swatchSize() const { return scaled(kLegendMinimumSwatch); }

// A row is never lower than the font, so texts in neighbouring rows don't overlap when the font
// grows faster than the swatch.
int CLegendCore::entryHeight() const { return std::max(scaled(kLegendMinimumSwatch), fontHeight(mFont)); }

// Rounds to the nearest pixel with halves going away from zero: 15 at scale 1.5 is 22.5 and
// becomes 23.
int CLegendCore::scaled(int pixels) const { return int(std::lround(pixels * mScale)); }

// Must run before anything is measured, because scaled() uses the scale and the text widths use
// the font set here. The scale doesn't fall below 1, so margins and swatches keep their base size
// in small views.
void CLegendCore::fitTo(int W, int H)
{
    mFont = Zp5d::scaledFont0015(W, H);
    mScale = std::max(1.0, Zp5d::scaleOfFont0015(W, H));
}

const std::vector<LegendEntry>& CLegendCore::entries() const
{
    // Static, so that the returned reference stays valid after the call; this is the answer for a
    // legend that doesn't override entries().
    static const std::vector<LegendEntry> none;
    return none;
}

// Plain assignments, so copying makes no undo steps and marks nothing as changed. The slot, scene
// and journal are left out because the copy has its own.
void CLegendCore::copySettings(const CLegendCore& s)
{
    mHidden = s.mHidden;
    mSelected = s.mSelected;
    mAvailable = s.mAvailable;
    mPosition = s.mPosition;
    mDefaultPosition = s.mDefaultPosition;
    mHorizontalOffset = s.mHorizontalOffset;
    mVerticalOffset = s.mVerticalOffset;
    mWidth = s.mWidth;
    mHeight = s.mHeight;
    mFont = s.mFont;
    mScale = s.mScale;
    mTitle = s.mTitle;
    mBackgroundColor = s.mBackgroundColor;
    mForegroundColor = s.mForegroundColor;
    mOrigin = s.mOrigin;
    mOffset = s.mOffset;
    mConstraint = s.mConstraint;
}

// The pattern of the recorded setters below: recordAndStore() compares the new value with the
// stored one, records the step and stores the value, and markChanged() runs only when something
// changed.
void CLegendCore::setLegendHidden(bool hidden)
{
    if (recordAndStore<CLegendSetHiddenMemento>(this, mJournal, mHidden, hidden))
        markChanged();
}

void CLegendCore::setBackgroundColor(QColor colour)
{
    if (recordAndStore<CLegendSetBackgroundColorMemento>(this, mJournal, mBackgroundColor, colour))
        markChanged();
}

void CLegendCore::setForegroundColor(QColor colour)
{
    if (recordAndStore<CLegendSetForegroundColorMemento>(this, mJournal, mForegroundColor, colour))
        markChanged();
}

void CLegendCore::setPosition(int position)
{
    if (recordAndStore<CLegendSetLegendPositionMemento>(this, mJournal, mPosition, position))
        markChanged();
}

void CLegendCore::setHorizontalOffset(int offset)
{
    // Clamped before the comparison, so a value beyond the limit counts as unchanged when the
    // limit is already stored, and the step holds the clamped value.
    offset = std::clamp(offset, -kMostOverlayOffset, kMostOverlayOffset);
    if (recordAndStore<CLegendSetHorizontalOffsetMemento>(this, mJournal, mHorizontalOffset, offset))
        markChanged();
}

void CLegendCore::setVerticalOffset(int offset)
{
    offset = std::clamp(offset, -kMostOverlayOffset, kMostOverlayOffset);
    if (recordAndStore<CLegendSetVerticalOffsetMemento>(this, mJournal, mVerticalOffset, offset))
        markChanged();
}

// Leaves mOrigin alone, so a legend switched to floating starts from the place where it last stood
// as a constrained one.
void CLegendCore::setConstraint(int constraint)
{
    if (recordAndStore<CLegendSetConstraintIdMemento>(this, mJournal, mConstraint, constraint))
        markChanged();
}

// Both coordinates travel as one pair so that a move makes one undo step instead of two.
void CLegendCore::setOriginPair(std::pair<double, double> origin)
{
    if (recordAndStore<CLegendSetOriginMemento>(this, mJournal, mOrigin, origin))
        markChanged();
}

// Unlike the setters above, this stores without recording, so undo doesn't bring back an earlier
// offset.
void CLegendCore::setOffsetPair(std::pair<double, double> offset)
{
    mOffset = offset;
    markChanged();
}

// Sends each setting that differs through its own setter, so one reset can leave several undo
// steps. mOrigin isn't touched: once the legend is constrained again, the next layout computes it
// anew through placeIfConstrained().
bool CLegendCore::restoreDefaults()
{
    bool changed = false;
    if (mHidden) {
        setLegendHidden(false);
        changed = true;
    }
    // Dropping the selection is not reported as a change, so the result stays false when nothing
    // else differed.
    if (mSelected)
        setSelectedFlag(false);
    // The colours are compared with the current preferences, not with those in force when the
    // legend was made.
    const QColor background = currentBackground();
    if (mBackgroundColor != background) {
        setBackgroundColor(background);
        changed = true;
    }
    const QColor foreground = preferenceForegroundColor();
    if (mForegroundColor != foreground) {
        setForegroundColor(foreground);
        changed = true;
    }
    if (mConstraint != LegendConstrained) {
        setConstraint(LegendConstrained);
        changed = true;
    }
    if (mPosition != mDefaultPosition) {
        setPosition(mDefaultPosition);
        changed = true;
    }
    if (mHorizontalOffset != kLegendDefaultOffset) {
        setHorizontalOffset(kLegendDefaultOffset);
        changed = true;
    }
    if (mVerticalOffset != kLegendDefaultOffset) {
        setVerticalOffset(kLegendDefaultOffset);
        changed = true;
    }
    return changed;
}

// Returns the legend's lower left corner as fractions of the view, with y growing upwards. In a
// view 800 wide, a legend of width 100 with offset 10 and border 3 has left = 13, or 0.01625, and
// right = 800 - 100 - 10 - 3 = 687, or 0.85875. W and H must not be 0; placeIfConstrained() checks
// that before calling.
std::pair<double, double> CLegendCore::placementOrigin(int W, int H) const
{
    const int M = legendBorderWidth();
    const int left = mHorizontalOffset + M;
    const int right = W - mWidth - mHorizontalOffset - M;
    const int bottom = mVerticalOffset + M;
    const int top = H - mHeight - mVerticalOffset - M;
    const double w = double(W);
    const double h = double(H);
    // Centres the legend and ignores the vertical offset: height 200 in a view of 600 gives 400 /
    // 1200, a third of the view, which is pixel 200.
    const double middle = double(H - mHeight) / (2.0 * h);
    switch (mPosition) {
    case LegendTopLeft: return {left / w, top / h};
    case LegendMiddleLeft: return {left / w, middle};
    case LegendBottomRight: return {right / w, bottom / h};
    case LegendMiddleRight: return {right / w, middle};
    case LegendTopRight: return {right / w, top / h};
    // Positions not listed above, LegendOff among them, get the bottom left place; whether the
    // legend can be hit is decided in hitTest().
    case LegendBottomLeft:
    default: return {left / w, bottom / h};
    }
}

// Takes the point in pixels counted from the lower left corner of the view, the same axes as
// placementOrigin(). A caller whose y runs downwards has to flip it first.
bool CLegendCore::hitTest(int W, int H, int px, int py) const
{
    if (mHidden || !mAvailable || mPosition == LegendOff)
        return false;
    const int M = legendBorderWidth();
    int cx = 0;
    int cy = 0;
    // A floating legend is placed by its stored fractions, turned back into pixels by cutting off
    // the decimals: 0.25 of 800 is 200.
    if (mConstraint == LegendFloating) {
        cx = int(W * mOrigin.first);
        cy = int(H * mOrigin.second);
    } else {
        // A constrained legend is placed from the view size passed in and not from mOrigin, so the
        // test fits this size even before the next layout. These four values must stay in step
        // with placementOrigin().
        const int left = mHorizontalOffset + M;
        const int right = W - mWidth - mHorizontalOffset - M;
        const int bottom = mVerticalOffset + M;
        const int top = H - mHeight - mVerticalOffset - M;
        switch (mPosition) {
        case LegendTopLeft: cx = left, cy = top; break;
        case LegendMiddleLeft: cx = left, cy = (H - mHeight) / 2; break;
        case LegendBottomLeft: cx = left, cy = bottom; break;
        case LegendBottomRight: cx = right, cy = bottom; break;
        case LegendMiddleRight: cx = right, cy = (H - mHeight) / 2; break;
        case LegendTopRight: cx = right, cy = top; break;
        default: return false;
        }
    }
    // The legend's box is widened by the border on each side, and the edges count as inside. With
    // cx = 13, width 100 and border 3, px from 10 to 116 hits.
    return cx - M <= px && px <= cx + mWidth + M && cy - M <= py && py <= cy + mHeight + M;
}

// Has to run after mWidth and mHeight are set, since the right, top and middle places depend on
// them. A view without area leaves the old origin, which avoids a division by 0. A floating legend
// keeps the origin it was given.
void CLegendCore::placeIfConstrained(int W, int H)
{
    // A plain assignment: following the view size is no user change.
    if (mConstraint == LegendConstrained && W > 0 && H > 0)
        mOrigin = placementOrigin(W, H);
}

template <class Interface>
QString TLegend<Interface>::name() const
{
    // The slot number doubles as the name variant, so the three kinds share this one method.
    return fixedObjectName(ObjectLegend, nameVariant(slot()));
}

template <class Interface>
const QPixmap* TLegend<Interface>::icon() const
{
    return objectIcons(objectIconResource(ObjectLegend)).choose(isHidden());
}

// The template's members are defined in this source file, so they are instantiated here for use
// elsewhere. A further legend interface needs its own line.
template class TLegend<CRegionLegend>;
template class TLegend<CContourLegend>;
template class TLegend<CVectorLegend>;

// --- region legend ----------------------------------------------------------

CRegionLegendObject::CRegionLegendObject(Scene* scene, int position, CJournal* journal)
    : TLegend(RegionLegend, scene, position, journal)
{
}

// The base gets a null journal so that its constructor records no creation. The real journal is
// attached after the settings are copied, and from then on changes to the copy can be recorded.
CRegionLegendObject::CRegionLegendObject(Scene* scene, const CRegionLegendObject& source, CJournal* journal)
    : TLegend(RegionLegend, scene, source.position(), nullptr)
{
    copySettings(source);
    setJournalAfterCopy(journal);
}

// The new legend isn't put into the scene's slot here; that is left to the caller.
CObjectLegend* CRegionLegendObject::clone(Scene* scene, CJournal* journal) const
{
    return new CRegionLegendObject(scene, *this, journal);
}

// Grows with the font as well as the scale, so the swatch is as high as its row.
int CRegionLegendObject::swatchSize() const { return std::max(scaled(kLegendMinimumSwatch), fontHeight(mFont)); }

int CRegionLegendObject::entryHeight() const { return std::max(scaled(kLegendMinimumSwatch), fontHeight(mFont)); }

// Mode 0 lists materials, and other modes list regions. Without a structure object the list is
// empty and the legend shows just its title.
void CRegionLegendObject::updateFromStructure(int W, int H, int mode, CObjectStruct* structure)
{
    std::vector<LegendEntry> list;
    const std::vector<CObjectMaterial*> none;
    const std::vector<CObjectMaterial*>& materials = structure ? structure->materials() : none;
    auto counts = [](const CObjectMaterial* m) {
        const GDBMaterial* g = m->geometryMaterial();
        // A material without a geometry record is listed too; for the others materialCounts()
        // decides by the material code.
        return !g || materialCounts(g->materialCode);
    };
    if (mode == 0) {
        // Two passes put the electrodes after the other materials. The list of codes is shared by
        // both, so a code appears once: materials with codes 3, 7 (an electrode) and 3 give the
        // entries 3 and 7.
        std::vector<int32_t> listed;
        for (int pass = 0; pass < 2; ++pass) {
            const bool electrodes = pass == 1;
            for (const CObjectMaterial* m : materials) {
                if (m->isElectrode() != electrodes || !counts(m))
                    continue;
                const GDBMaterial* g = m->geometryMaterial();
                // Materials without a geometry record share the code -1, so at most the first of
                // them is listed, with an invalid colour.
                const int32_t code = g ? g->materialCode : -1;
                if (std::find(listed.begin(), listed.end(), code) != listed.end())
                    continue;
                listed.push_back(code);
                list.push_back({g ? g->colour : QColor(), m->name()});
            }
        }
    } else {
        // The map sorts by region id across the materials, so regions found as 5, 2, 9 are listed
        // as 2, 5, 9. Of two regions with the same id the later one stays, and a region without a
        // geometry record is left out.
        std::map<int32_t, const CObjectRegion*> byId;
        for (const CObjectMaterial* m : materials) {
            if (!counts(m))
                continue;
            for (const CObjectRegion* r : m->regions())
                if (const GDBRegion* g = r->geometryRegion())
                    byId[g->id] = r;
        }
        for (const auto& item : byId)
            list.push_back({item.second->colour(), item.second->name()});
    }
    finish(W, H, mode, std::move(list));
}

// Keeps the order of the parts and gives each usable part its own entry in mode 0, without merging
// equal codes as updateFromStructure() does. In the other modes regions are sorted within their
// part, so the parts stay together.
void CRegionLegendObject::updateFromSlice(int W, int H, int mode, const std::vector<SliceMaterialPart*>& parts)
{
    std::vector<LegendEntry> list;
    for (const SliceMaterialPart* part : parts) {
        if (!part || !part->group || !materialCounts(part->group->materialCode))
            continue;
        if (mode == 0) {
            list.push_back({part->group->colour, part->group->name});
            continue;
        }
        // Sorting works on a copy, which leaves the slice's own order alone. Null entries must go
        // first because the comparison dereferences both pointers.
        std::vector<const SliceRegionPart*> regions(part->regionParts.begin(), part->regionParts.end());
        regions.erase(std::remove(regions.begin(), regions.end(), nullptr), regions.end());
        std::stable_sort(regions.begin(), regions.end(), [](const SliceRegionPart* a, const SliceRegionPart* b) {
            // A part without a region record sorts as -1, ahead of indices from 0 up; the stable
            // sort keeps parts with equal indices in their given order.
            const int32_t ia = a->region ? a->region->index : -1;
            const int32_t ib = b->region ? b->region->index : -1;
            return ia < ib;
        });
        for (const SliceRegionPart* r : regions)
            list.push_back({r->colour, r->name});
    }
    finish(W, H, mode, std::move(list));
}

// The common end of both updates. The order matters: texts are shortened before they are measured,
// the font is fitted before layout() uses it, and the entries must be in mEntries because layout()
// reads them there. Setting mAvailable lets hitTest() accept the legend.
void CRegionLegendObject::finish(int W, int H, int mode, std::vector<LegendEntry> entries)
{
    // A name (of the structure's file) is kept as far as the view can show it.
    for (LegendEntry& entry : entries)
        entry.text = Zp5d::textAPictureCanShow(entry.text, QSize(W, H));
    mTitle = mode == 0 ? QCoreApplication::translate("Legend", "Materials:")
                       : QCoreApplication::translate("Legend", "Regions:");
    fitTo(W, H);
    mEntries = std::move(entries);
    layout(W, H);
    mAvailable = true;
}

// The width is the larger of the title line and the widest entry line. At scale 1, a title of 60
// needs 70, while a swatch of 16 with a text of 80 needs 111, so 111 is taken. Three rows of 16
// under a title 14 high give 48 + 14 + 15 = 77.
void CRegionLegendObject::layout(int W, int H)
{
    const int text = widestText(mFont, mEntries);
    const int w =
        std::max(textWidth(mFont, mTitle) + scaled(kTitleMargin), swatchSize() + text + scaled(kContentMargin));
    const int h = int(mEntries.size()) * entryHeight() + fontHeight(mFont) + scaled(kContentMargin);
    // Keeps the size between 1 and the view's size; a view size of 0 or less still gives 1.
    mWidth = std::min(std::max(w, 1), std::max(W, 1));
    mHeight = std::min(std::max(h, 1), std::max(H, 1));
    placeIfConstrained(W, H);
}

// --- vector legend ----------------------------------------------------------

CVectorLegendObject::CVectorLegendObject(Scene* scene, int position, CJournal* journal)
    : TLegend(VectorLegend, scene, position, journal)
{
}

// Follows the same order as the region legend's copy: no journal during construction, then the
// settings, then the journal.
CVectorLegendObject::CVectorLegendObject(Scene* scene, const CVectorLegendObject& source, CJournal* journal)
    : TLegend(VectorLegend, scene, source.position(), nullptr)
{
    copySettings(source);
    setJournalAfterCopy(journal);
}

CObjectLegend* CVectorLegendObject::clone(Scene* scene, CJournal* journal) const
{
    return new CVectorLegendObject(scene, *this, journal);
}

int CVectorLegendObject::entryHeight() const { return std::max(scaled(kLegendMinimumSwatch), fontHeight(mFont)); }

// Finds the magnitude range and the units, then leaves the drawing data to updateFromRange(). A
// null set, or one of another kind without samples, gives the range 0 to 0.
void CVectorLegendObject::update(int W, int H, CObjectVectorSet* vectorSet, const QString& quantity)
{
    double lo = 0.0;
    double hi = 0.0;
    if (auto* set = dynamic_cast<CVectorSetObject*>(vectorSet)) {
        lo = set->minimumMagnitude();
        hi = set->maximumMagnitude();
    } else if (vectorSet) {
        // Another kind of set: the range of the magnitudes it samples.
        const std::vector<VectorSample>& samples = vectorSet->GetSamples();
        for (size_t i = 0; i < samples.size(); ++i) {
            const double m = samples[i].magnitude;
            // The first sample sets both ends, so the starting zeros don't count: magnitudes 3 and
            // 5 give 3 to 5, not 0 to 5.
            lo = i == 0 ? m : std::min(lo, m);
            hi = i == 0 ? m : std::max(hi, m);
        }
    }
    QString units;
    CObjectStruct* structure = vectorSet ? vectorSet->structureObject() : nullptr;
    // The units come from the first vector quantity of the structure whose name matches; without a
    // match they stay empty and the title is just the name.
    if (const GDBStructure* g = structure ? structure->geometry() : nullptr)
        for (const GDBVectorImpurity* v : g->vectorImpurities)
            if (v && v->name == quantity) {
                units = v->units;
                break;
            }
    updateFromRange(W, H, lo, hi, vectorSet ? vectorSet->paletteType() : 0, quantity, units);
}

void CVectorLegendObject::updateFromRange(int W, int H, double lo, double hi, int paletteType, const QString& name,
                                          const QString& units)
{
    // The two-argument form of arg() fills both places in one pass, so a "%2" inside the
    // quantity's name isn't taken for a place holder. A name with units reads like "Field (V/cm)".
    mTitle = Zp5d::textAPictureCanShow(units.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, units),
                                       QSize(W, H));
    // The ends may arrive in either order; the tick values below are asked for from the lower to
    // the higher.
    if (lo > hi)
        std::swap(lo, hi);
    const std::vector<double> values = Zp5d::niceTickValues(lo, hi, kVectorLegendValues);
    const std::vector<QString> labels = Zp5d::formatTickLabels(values);
    // The number of rows is what the tick function returned, which need not be the number asked
    // for, so the rest counts with n.
    const size_t n = values.size();
    std::vector<QColor> stops;
    Zp5d::paletteStops(unsigned(paletteType), stops);
    std::vector<QColor> colours;
    // At least two colours are requested, even for a single value or none.
    Zp5d::interpolatePalette(stops, unsigned(std::max<size_t>(n, 2)), colours);
    mEntries.clear();
    // The size checks keep the loop within both lists; a missing colour becomes an invalid QColor
    // and a missing label an empty string.
    for (size_t i = 0; i < n; ++i)
        mEntries.push_back({i < colours.size() ? colours[i] : QColor(), i < labels.size() ? labels[i] : QString()});
    // The font and scale must be set before the title and labels are measured in the next lines.
    fitTo(W, H);
    mWidth = std::max(textWidth(mFont, mTitle) + scaled(kTitleMargin),
                      swatchSize() + widestText(mFont, mEntries) + scaled(kContentMargin));
    mHeight = int(n) * entryHeight() + fontHeight(mFont) + scaled(kContentMargin);
    placeIfConstrained(W, H);
    mAvailable = true;
}

// --- makers -----------------------------------------------------------------

CObjectLegend* makeLegendObject(int kind, Scene* scene, int position, CJournal* journal)
{
    switch (kind) {
    case RegionLegend: return new CRegionLegendObject(scene, position, journal);
    case ContourLegend: return new CContourLegendObject(scene, position, journal);
    case VectorLegend: return new CVectorLegendObject(scene, position, journal);
    default: return nullptr;
    }
}

void installLegendObjects()
{
    // Reads the current table, changes one entry and writes it back, so the factories of the other
    // overlays stay installed.
    OverlayFactories f = overlayFactories();
    f.legend = &makeLegendObject;
    setOverlayFactories(f);
}

} // namespace Zp3d
