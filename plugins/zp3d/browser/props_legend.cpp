// The property sets of the 2D overlays (the three legends and the title),
// of one marker and of all markers, and of one ruler and of all rulers.
// Offsets may be negative (set files carry them), so an offset row never
// narrows its range below the value it shows: opening and closing its
// editor must not change the offset.

#include <zp3d/browser/property_set.h>
#include <zp3d/browser/property_sets.h>
#include <zp3d/browser/props_common.h>

#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/object_title.h>

#include <QtGlobal>

#include <algorithm>

namespace Zp3d {
namespace {

using Zp5d::PropertyEditor::CTreeView;

// The range the offset rows offer, in pixels; a stored offset outside it
// widens the row's range to include it.
constexpr int kOffsetMinimum = 0;
constexpr int kOffsetMaximum = 2048;
// What the ruler's tick row offers: 0 draws no ticks; more than 50 rings
// crowd any ruler a view can show.
constexpr int kRulerTicksMinimum = 0;
constexpr int kRulerTicksMaximum = 50;

// The choice counts of the overlays' placement rows.
constexpr int kConstraintCount = 2;
// Both alignment rows of the title share this count as their guard, so the horizontal and the
// vertical choice list must each keep three entries.
constexpr int kAlignmentCount = 3;

// An entry's place is the number handed to setConstraint, so the order is fixed: 0 is
// "Constrained" and 1 is "Floating", matching what constraintIndex returns for the shown value.
QStringList constraintChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Constrained"), QT_TRANSLATE_NOOP("CObjectBrowser", "Floating")});
}

// The index chosen here goes unchanged to setPosition, and positionIndex maps the stored position
// back to the same index. Moving an entry would therefore relabel existing positions, and the
// number of entries has to agree with kLegendPositionCount, which guards both directions.
QStringList positionChoices()
{
    return trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Off"), QT_TRANSLATE_NOOP("CObjectBrowser", "Top Left"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Middle Left"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Bottom Left"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Bottom Right"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Middle Right"),
                         QT_TRANSLATE_NOOP("CObjectBrowser", "Top Right")});
}

// Constraint id 1 floats; every other id is shown as constrained.
int constraintIndex(int id) { return id == OverlayFloating ? 1 : 0; }
// Turns a stored position into a valid row of positionChoices. Zero, negative numbers and numbers
// from kLegendPositionCount upwards all show as "Off"; a stored -2, for example, gives 0.
int positionIndex(int position) { return position >= 1 && position < kLegendPositionCount ? position : 0; }
// Serves both alignment rows, so the fallback 0 reads as "Left" in the horizontal row and as
// "Bottom" in the vertical one. A stored 2 stays 2, while 5 or -1 becomes 0.
int alignmentIndex(int align) { return align == 1 || align == 2 ? align : 0; }

// An offset row never narrows its range below the value it shows.
int offsetMinimum(int value) { return std::min(kOffsetMinimum, value); }
// Used together with offsetMinimum on the same value: 100 gives the plain range 0 to 2048, -40
// gives -40 to 2048, and 3000 gives 0 to 3000. Only one end can move for a given value.
int offsetMaximum(int value) { return std::max(kOffsetMaximum, value); }

// ------------------------------------------------------------------ legends

class CLegendProperties final : public CProperties {
public:
    // The object and the legend are two views of one thing, obtained by makeLegendProperties
    // through separate casts. Both must be non-null, because the journal is read from the legend
    // before the constructor body runs.
    CLegendProperties(CSceneObjectBrowser* browser, CObjectLegend* object, CLegendCore* legend)
        : CProperties(browser, object, legend->journal()), mObject(object), mLegend(legend)
    {
    }

    // Makes two sibling groups at the top level, one for the look and one for the placement. The
    // rows get their values through readers, except the name and the two offset ranges, which are
    // fixed at the moment of this call.
    void Build(CTreeView* editor) override
    {
        // The handlers capture this local pointer by value, so they reach the legend without going
        // through the set's own members.
        CLegendCore* l = mLegend;
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Legend"));
        // A fixed row takes a text and no reader, so it shows the name as it was when the rows
        // were built.
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Name"), mObject->name());
        // The row speaks of visible while the legend stores hidden, so both the setter and the
        // reader negate. Changing only one of them would make the box show the opposite of what it
        // has just applied.
        addBool(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Legend Visible"),
            [l](const bool& visible) { l->setLegendHidden(!visible); }, [l] { return !l->hidden(); });
        // The row keeps its historical spelling: translations and scripts
        // look it up so. The undo label is spelt right.
        addColor(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Backgroud Color"),
            QT_TRANSLATE_NOOP("Undo", "Legend Background Color"),
            [l](const QColor& c) { l->setBackgroundColor(c); }, [l] { return l->backgroundColor(); });
        addColor(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Foreground Color"),
            QT_TRANSLATE_NOOP("Undo", "Legend Foreground Color"),
            [l](const QColor& c) { l->setForegroundColor(c); }, [l] { return l->foregroundColor(); });

        TreeItem* constraints = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Constraints"));
        addCombo(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Constraint"), constraintChoices(),
            QT_TRANSLATE_NOOP("Undo", "Legend Constraint"),
            [l](const int& index) {
                // An index outside the list is dropped and the legend keeps its constraint; only 0
                // and 1 get through.
                if (index >= 0 && index < kConstraintCount)
                    l->setConstraint(index);
            },
            [l] { return constraintIndex(l->constraint()); });
        addCombo(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Position"), positionChoices(),
            QT_TRANSLATE_NOOP("Undo", "Legend Position"),
            [l](const int& index) {
                // The bound is the one positionIndex uses, so each position that the row can show
                // as itself can also be applied again when the start value is put back.
                if (index >= 0 && index < kLegendPositionCount)
                    l->setPosition(index);
            },
            [l] { return positionIndex(l->position()); });
        // The range is worked out once from the offset at this moment. With an offset of -15 the
        // row accepts -15 to 2048, and it goes on accepting -15 after the offset has been changed
        // to 10, until the set is built anew.
        const int h = l->horizontalOffset();
        addInt(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Horizontal Offset"), offsetMinimum(h), offsetMaximum(h),
            QT_TRANSLATE_NOOP("Undo", "Legend Horizontal Offset"), [l](const int& v) { l->setHorizontalOffset(v); },
            [l] { return l->horizontalOffset(); });
        // The vertical range is derived from its own offset, so a negative vertical offset does
        // not widen the horizontal row.
        const int v = l->verticalOffset();
        addInt(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Vertical Offset"), offsetMinimum(v), offsetMaximum(v),
            QT_TRANSLATE_NOOP("Undo", "Legend Vertical Offset"), [l](const int& x) { l->setVerticalOffset(x); },
            [l] { return l->verticalOffset(); });
    }

private:
    // Serves for the name row; the edited values all go through mLegend.
    CObjectLegend* mObject;
    CLegendCore* mLegend;
};

// -------------------------------------------------------------------- title

// A committed text is always a user text, the empty one included: a null
// text would hand the line back to the command line or the structure.
QString userText(const QString& text) { return text.isNull() ? QString("") : text; }

// The set of the title overlay, which holds two lines of text with one common colour, visibility
// and placement. The text rows differ from the others: they show the displayed text but write the
// user text, passing it through userText on the way.
class CTitleProperties final : public CProperties {
public:
    // The journal comes in as an argument here, while the other sets in this file read it from
    // their object in the initialiser list. The title itself must not be null, since Build
    // dereferences it.
    CTitleProperties(CSceneObjectBrowser* browser, CTitleObject* title, CJournal* journal)
        : CProperties(browser, title, journal), mTitle(title)
    {
    }

    void Build(CTreeView* editor) override
    {
        CTitleObject* t = mTitle;
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Title"));
        addFixed(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Name"), t->name());
        addBool(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Title Visible"),
            [t](const bool& visible) { t->setTitleHidden(!visible); }, [t] { return !t->isHidden(); });
        addColor(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), QT_TRANSLATE_NOOP("Undo", "Title Color"),
            [t](const QColor& c) { t->setColor(c); }, [t] { return t->color(); });
        // The start value is the shown text, so a commit first stores it as
        // the user text (unrecorded); undo then returns to that text.
        addString(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Text"), QT_TRANSLATE_NOOP("Undo", "Title Text"),
            [t](const QString& s) { t->setUserTitleText(userText(s)); }, [t] { return t->displayedTitle(); });
        // Follows the same rule as the title line: clearing the subtitle stores an empty, non-null
        // text, so the line stays a user text. The two lines have separate setters and undo
        // labels, so each is undone by itself.
        addString(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Subtitle Text"), QT_TRANSLATE_NOOP("Undo", "Subtitle Text"),
            [t](const QString& s) { t->setUserSubtitleText(userText(s)); }, [t] { return t->displayedSubtitle(); });

        TreeItem* constraints = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Constraints"));
        addCombo(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Constraint"), constraintChoices(),
            QT_TRANSLATE_NOOP("Undo", "Title Constraint"),
            [t](const int& index) {
                if (index >= 0 && index < kConstraintCount)
                    t->setConstraint(index);
            },
            [t] { return constraintIndex(t->constraintId()); });
        // The list order is the stored number: 0 left, 1 center, 2 right. The guard below and
        // alignmentIndex both rely on exactly these three values.
        addCombo(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Horizontal Alignment"),
            trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Left"), QT_TRANSLATE_NOOP("CObjectBrowser", "Center"),
                           QT_TRANSLATE_NOOP("CObjectBrowser", "Right")}),
            QT_TRANSLATE_NOOP("Undo", "Title Horizontal Alignment"),
            [t](const int& index) {
                if (index >= 0 && index < kAlignmentCount)
                    t->setHorizontalAlign(index);
            },
            [t] { return alignmentIndex(t->horizontalAlign()); });
        // As in the legend's set, the offset is read before the row is made because the range
        // depends on it; an offset of 2500 gives a row from 0 to 2500.
        const int h = t->horizontalOffset();
        addInt(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Horizontal Offset"), offsetMinimum(h), offsetMaximum(h),
            QT_TRANSLATE_NOOP("Undo", "Title Horizontal Offset"), [t](const int& x) { t->setHorizontalOffset(x); },
            [t] { return t->horizontalOffset(); });
        // The vertical numbers run from the bottom upwards: 0 bottom, 1 middle, 2 top. Listing the
        // entries from the top down would swap the meaning of 0 and 2.
        addCombo(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Vertical Alignment"),
            trBrowserList({QT_TRANSLATE_NOOP("CObjectBrowser", "Bottom"), QT_TRANSLATE_NOOP("CObjectBrowser", "Middle"),
                           QT_TRANSLATE_NOOP("CObjectBrowser", "Top")}),
            QT_TRANSLATE_NOOP("Undo", "Title Vertical Alignment"),
            [t](const int& index) {
                if (index >= 0 && index < kAlignmentCount)
                    t->setVerticalAlign(index);
            },
            [t] { return alignmentIndex(t->verticalAlign()); });
        const int v = t->verticalOffset();
        addInt(
            constraints, QT_TRANSLATE_NOOP("CObjectBrowser", "Vertical Offset"), offsetMinimum(v), offsetMaximum(v),
            QT_TRANSLATE_NOOP("Undo", "Title Vertical Offset"), [t](const int& x) { t->setVerticalOffset(x); },
            [t] { return t->verticalOffset(); });
    }

private:
    CTitleObject* mTitle;
};

// ------------------------------------------------------------------ markers

class CMarkerProperties final : public CProperties {
public:
    // The marker is dereferenced for its journal while the base is being constructed, so a null
    // marker must be turned away earlier, as makeMarkerProperties does.
    CMarkerProperties(CSceneObjectBrowser* browser, CMarkerObject* marker)
        : CProperties(browser, marker, marker->journal()), mMarker(marker)
    {
    }

    void Build(CTreeView* editor) override
    {
        CMarkerObject* m = mMarker;
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Marker"));
        addBool(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Marker Visible"),
            [m](const bool& visible) { m->setMarkerHidden(!visible); }, [m] { return !m->isHidden(); });
        addColor(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), QT_TRANSLATE_NOOP("Undo", "Marker Color"),
            [m](const QColor& c) { m->setColor(c); }, [m] { return m->color(); });
        // A marker's text is its name, so this row edits through setName and needs no separate
        // text field. Being a text row, it sends no preview, and the name changes only on commit.
        addString(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Text"), QT_TRANSLATE_NOOP("Undo", "Marker Text"),
            [m](const QString& s) { m->setName(s); }, [m] { return m->name(); });
        addColor(
            group, QT_TRANSLATE_NOOP("CObjectBrowser", "Text Color"), QT_TRANSLATE_NOOP("Undo", "Marker Text Color"),
            [m](const QColor& c) { m->setTextColor(c); }, [m] { return m->textColor(); });
    }

private:
    CMarkerObject* mMarker;
};

// Edits the markers as a group through a single visibility record. Whether the row starts with
// "(Various)" is settled when the set is constructed, not in Build.
class CMarkerContainerProperties final : public CProperties {
public:
    // The function asks the container for its markers on each call instead of keeping a list, so
    // markers added or removed while the set lives are taken into account. It captures the
    // container pointer, which the record also holds.
    CMarkerContainerProperties(CSceneObjectBrowser* browser, CMarkerContainerObject* markers)
        : CProperties(browser, markers, markers->journal()),
          mVisible(trUndo(QT_TRANSLATE_NOOP("Undo", "Markers Visible")), markers, [markers] { return markers->markers(); })
    {
    }

    void Build(CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Markers"));
        // With one of three markers hidden the row offers "(Various)", "false", "true". Index 2
        // then stands for plain choice 1 and shows all three; after that commit "(Various)" is
        // gone and the same choice has index 1. Index 0 would instead put back the recorded state
        // of each marker.
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), &mVisible);
    }

private:
    // The row is given a pointer to this record, so it has to be a member that lives as long as
    // the set; a local in Build would be gone before the first change.
    CChildrenVisibility mVisible;
};

// ------------------------------------------------------------------- rulers

class CRulerProperties final : public CProperties {
public:
    CRulerProperties(CSceneObjectBrowser* browser, CRulerObject* ruler)
        : CProperties(browser, ruler, ruler->journal()), mRuler(ruler)
    {
    }

    // Makes three sibling groups whose rows repeat the labels "Visible" and "Color". The group
    // tells the rows apart in the editor and the undo label does so in the undo list, so each undo
    // label names the part it changes.
    void Build(CTreeView* editor) override
    {
        CRulerObject* r = mRuler;
        TreeItem* ruler = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Ruler"));
        addFixed(ruler, QT_TRANSLATE_NOOP("CObjectBrowser", "Name"), r->name());
        addBool(
            ruler, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Ruler Visible"),
            [r](const bool& visible) { r->setRulerHidden(!visible); }, [r] { return !r->isHidden(); });
        addColor(
            ruler, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), QT_TRANSLATE_NOOP("Undo", "Ruler Color"),
            [r](const QColor& c) { r->setRulerColor(c); }, [r] { return r->rulerColor(); });

        TreeItem* ticks = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Ticks"));
        // Ticks have a hidden flag of their own, apart from the ruler's flag in the first group,
        // so this row reads and writes only the ticks' flag.
        addBool(
            ticks, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Ruler Ticks Visible"),
            [r](const bool& visible) { r->setTicksHidden(!visible); }, [r] { return !r->areTicksHidden(); });
        addColor(
            ticks, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), QT_TRANSLATE_NOOP("Undo", "Ruler Tick Color"),
            [r](const QColor& c) { r->setTickColor(c); }, [r] { return r->tickColor(); });
        addInt(
            ticks, QT_TRANSLATE_NOOP("CObjectBrowser", "No. of Ticks"), kRulerTicksMinimum, kRulerTicksMaximum,
            QT_TRANSLATE_NOOP("Undo", "Ruler Ticks"), [r](const int& n) { r->setTickCount(n); },
            [r] { return r->tickCount(); });

        TreeItem* labels = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Tick Labels"));
        // The labels' flag is likewise separate from the ticks' flag, and setting one row does not
        // call the setter of the other.
        addBool(
            labels, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), QT_TRANSLATE_NOOP("Undo", "Ruler Labels Visible"),
            [r](const bool& visible) { r->setLabelsHidden(!visible); }, [r] { return !r->areLabelsHidden(); });
        addColor(
            labels, QT_TRANSLATE_NOOP("CObjectBrowser", "Color"), QT_TRANSLATE_NOOP("Undo", "Ruler Label Color"),
            [r](const QColor& c) { r->setLabelColor(c); }, [r] { return r->labelColor(); });
    }

private:
    CRulerObject* mRuler;
};

class CRulerContainerProperties final : public CProperties {
public:
    // The record reads the rulers' hidden bits during construction, so the container must already
    // be valid here. Its child list may be empty: the row then starts at "false" and is not
    // various.
    CRulerContainerProperties(CSceneObjectBrowser* browser, CRulerContainerObject* rulers)
        : CProperties(browser, rulers, rulers->journal()),
          mVisible(trUndo(QT_TRANSLATE_NOOP("Undo", "Rulers Visible")), rulers, [rulers] { return rulers->rulers(); })
    {
    }

    void Build(CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), QT_TRANSLATE_NOOP("CObjectBrowser", "Rulers"));
        addChoice(group, QT_TRANSLATE_NOOP("CObjectBrowser", "Visible"), &mVisible);
    }

private:
    CChildrenVisibility mVisible;
};

} // namespace

// Returns null unless the object is both a CObjectLegend and a CLegendCore. A null object fails
// both casts and gives null as well, so the caller has to expect a null result.
CProperties* makeLegendProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* legend = dynamic_cast<CObjectLegend*>(object);
    // This casts from the object, not from the legend pointer, and finds the core part at run
    // time; the set needs it for its journal and for each value it edits.
    CLegendCore* core = dynamic_cast<CLegendCore*>(object);
    return legend && core ? new CLegendProperties(browser, legend, core) : nullptr;
}

CProperties* makeTitleProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* title = dynamic_cast<CTitleObject*>(object);
    // The journal is read only in the branch where the cast succeeded, so an object of another
    // type never reaches title->journal().
    return title ? new CTitleProperties(browser, title, title->journal()) : nullptr;
}

CProperties* makeMarkerProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* marker = dynamic_cast<CMarkerObject*>(object);
    return marker ? new CMarkerProperties(browser, marker) : nullptr;
}

CProperties* makeMarkerContainerProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* markers = dynamic_cast<CMarkerContainerObject*>(object);
    // The constructor dereferences the container at once, so the type check has to come before the
    // new, not inside the set.
    return markers ? new CMarkerContainerProperties(browser, markers) : nullptr;
}

CProperties* makeRulerProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* ruler = dynamic_cast<CRulerObject*>(object);
    return ruler ? new CRulerProperties(browser, ruler) : nullptr;
}

CProperties* makeRulerContainerProperties(CSceneObjectBrowser* browser, CObject* object)
{
    auto* rulers = dynamic_cast<CRulerContainerObject*>(object);
    return rulers ? new CRulerContainerProperties(browser, rulers) : nullptr;
}

} // namespace Zp3d
