// The property sets of one coordinate axis and of the coordinate system.
#include <zp3d/browser/object_browser.h>
#include <zp3d/browser/property_sets.h>

#include <zp3d/scene/object_axes.h>

#include <framework/propertyeditor/items.h>

namespace Zp3d {

namespace {

// "No. of Ticks": ticks per division, the major one counted.
constexpr int kMinTicks = 1;
// Together with kMinTicks this is the range handed to the integer row.
constexpr int kMaxTicks = 20;

// Each editable row pairs a setter with a getter that reads the axis again, so the rows keep no
// copy of the values.
class CAxisProperties : public CProperties {
public:
    // The browser may be null; the set then works with a null journal.
    CAxisProperties(CSceneObjectBrowser* browser, CAxisObject* axis)
        : CProperties(browser, axis, browser ? browser->journal() : nullptr), mAxis(axis)
    {
    }

    void Build(Zp5d::PropertyEditor::CTreeView* editor) override
    {
        // The callbacks capture this local pointer and not the set itself. They are valid only as
        // long as the axis lives.
        CAxisObject* a = mAxis;
        TreeItem* axisGroup = addGroup(root(editor), "Axis");
        addFixed(axisGroup, "Name", a->name());
        // The row says visible while the axis stores hidden, so both directions negate. The third
        // argument is the name of the change, as distinct from the row's caption.
        addBool(
            axisGroup, "Visible", "Axis Visible", [a](const bool& v) { a->setHidden(!v); },
            [a] { return !a->isHidden(); });
        addColor(
            axisGroup, "Color", "Axis Color", [a](const QColor& c) { a->setAxisColor(c); },
            [a] { return a->axisColor(); });
        addCombo(
            axisGroup, "Draw", {trBrowser("Lines"), trBrowser("Cylinder")}, "Axis Draw Mode",
            [a](const int& index) {
                // Combo indexes equal the draw modes: 0 is lines, 1 is cylinder. Any other index
                // is ignored, and the getter shows any mode but 1 as lines.
                if (index == 0 || index == 1)
                    a->setAxisDrawMode(index);
            },
            [a] { return a->drawMode() == 1 ? 1 : 0; });
        addDouble(
            axisGroup, "Minimum", "Axis Minimum", [a](const double& v) { a->setMinimum(v); },
            [a] { return a->minimum(); });
        addDouble(
            axisGroup, "Maximum", "Axis Maximum", [a](const double& v) { a->setMaximum(v); },
            [a] { return a->maximum(); });
        addDouble(
            axisGroup, "Divisions", "Axis Divisions", [a](const double& v) { a->setDivision(v); },
            [a] { return a->division(); });
        // The number passes unconverted in both directions between the row and the axis.
        addInt(
            axisGroup, "No. of Ticks", kMinTicks, kMaxTicks, "Axis Ticks",
            [a](const int& v) { a->setNumMinorTicks(v); }, [a] { return a->numMinorTicks(); });

        TreeItem* labelGroup = addGroup(root(editor), "Label");
        addBool(
            labelGroup, "Label Visible", "Axis Label Visible", [a](const bool& v) { a->setLabelHidden(!v); },
            [a] { return !a->isLabelHidden(); });
        addBool(
            labelGroup, "Division Labels Visible", "Axis Division Labels Visible",
            [a](const bool& v) { a->setDivisionLabelsHidden(!v); }, [a] { return !a->isDivisionLabelsHidden(); });
        // Both groups have a row called Color; the longer name tells the two changes apart.
        addColor(
            labelGroup, "Color", "Axis Label Color", [a](const QColor& c) { a->setLabelColor(c); },
            [a] { return a->labelColor(); });
    }

private:
    CAxisObject* mAxis;
};

// One row here acts on all axes at once. The choices get a function that fetches the axis list
// instead of a copy of it, so they work on the axes present when it is called.
class CAxisContainerProperties : public CProperties {
public:
    CAxisContainerProperties(CSceneObjectBrowser* browser, CAxisContainerObject* axes)
        : CProperties(browser, axes, browser ? browser->journal() : nullptr),
          mVisibility(trUndo("Axes Visible"), axes, [axes] { return axes->axes(); }),
          mDrawMode(trUndo("Axes Draw Mode"), [axes] { return axes->axes(); })
    {
    }

    // The rows are given the addresses of this set's members, so the set must outlive the rows
    // that use them.
    void Build(Zp5d::PropertyEditor::CTreeView* editor) override
    {
        TreeItem* group = addGroup(root(editor), "Coordinate System");
        addChoice(group, "Visible", &mVisibility);
        addChoice(group, "Draw", &mDrawMode);
    }

private:
    CChildrenVisibility mVisibility;
    CChildrenDrawMode mDrawMode;
};

} // namespace

// The caller owns the returned set. An object that is not an axis, null included, goes on to
// makeSceneProperties.
CProperties* makeAxisProperties(CSceneObjectBrowser* browser, CObject* object)
{
    if (auto* axis = dynamic_cast<CAxisObject*>(object))
        return new CAxisProperties(browser, axis);
    return makeSceneProperties(browser, object);
}

// Works like makeAxisProperties: the cast chooses the set, and anything but an axis container goes
// to makeSceneProperties.
CProperties* makeAxisContainerProperties(CSceneObjectBrowser* browser, CObject* object)
{
    if (auto* axes = dynamic_cast<CAxisContainerObject*>(object))
        return new CAxisContainerProperties(browser, axes);
    return makeSceneProperties(browser, object);
}

} // namespace Zp3d
