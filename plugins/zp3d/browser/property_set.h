#pragma once
// The property-set framework of the 3D object browser: the base of every
// per-kind set, the rows it makes in the property editor with their change
// (live preview, unrecorded) and commit (one labelled undo step) handlers,
// the "(Various)" choice records of sets that act on several objects, and
// the choice of the set by object type.
//
// Writing a set (one class per kind, in an anonymous namespace of its own
// file, with a maker declared in property_sets.h and entered in the table of
// property_dispatch.cpp):
//   - derive from CObjectBrowser::CProperties; the constructor receives the
//     browser and the object and reads what the rows need;
//   - Build(editor): addGroup(root(editor), "Kind") makes the group (label
//     translated in "CObjectBrowser"); under it addFixed for read-only text
//     and addBool/addCombo/addInt/addDouble/addColor/addString for edited
//     values. Each takes the undo label (translated in "Undo" here, e.g.
//     "Axis Color"), the start value, the setter that applies a value to the
//     object(s) and the reader that takes the value back after a commit. The
//     setter must go through the objects' undoable setters: the preview runs
//     it with recording paused, the commit runs it with the start value
//     (paused), then with the new value inside a transaction scope, commits
//     with the undo label and re-reads the start value;
//   - a row acting on several objects uses a CChoiceRecord (CChildrenVisibility
//     for a container's children, or a subclass with its own applyIndex) and
//     addChoice, which makes the Combo with "(Various)" when the record is
//     various and commits by the container-commit rule;
//   - addButton runs an action per click (no commit, nothing recorded).
// Every handler is a no-op once its set has been replaced or its object has
// left the scene, and ends with the browser's Refresh. A set never deletes
// rows or itself: the browser replaces it, deferring the deletion while a
// handler of the set is running.

#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_object.h>

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Zp5d {
namespace Journal {
class CJournal;
}
namespace PropertyEditor {
class CBoolItem;
class CButtonItem;
class CColorItem;
class CComboItem;
class CDoubleItem;
class CFixedStringItem;
class CGroupItem;
class CIntSpinBoxItem;
class CStringItem;
class CTreeItem;
class CTreeView;
} // namespace PropertyEditor
} // namespace Zp5d

namespace Zp3d {

class CSceneObjectBrowser;

// Row labels, group labels and choices: context "CObjectBrowser".
QString trBrowser(const char* text);
// Undo labels: context "Undo".
QString trUndo(const char* text);

// A choice over several objects: the recorded values are taken when the set is
// made; when they differ the row offers "(Various)" before the plain choices.
// Index rule: while various, 0 puts every object back to its recorded value and
// k > 0 applies plain choice k - 1; while not various, k applies plain choice k.
class CChoiceRecord {
public:
    CChoiceRecord(const QString& undoLabel, const QStringList& plainChoices);
    virtual ~CChoiceRecord();
    CChoiceRecord(const CChoiceRecord&) = delete;
    CChoiceRecord& operator=(const CChoiceRecord&) = delete;

    // Applies index through the objects' setters; current index := index.
    virtual void applyIndex(int index) = 0;
    // After a commit of k (start index already k): a concrete choice ends
    // "various" and k moves to the plain list (k - 1); "(Various)" stays.
    virtual void rebase(int k);

    // "(Various)" first while various, then the plain choices.
    QStringList choices() const;
    const QString& undoLabel() const { return mUndoLabel; }
    const QStringList& plainChoices() const { return mPlain; }
    int startIndex() const { return mStartIndex; }
    int currentIndex() const { return mCurrentIndex; }
    bool isVarious() const { return mVarious; }
    // The plain choice an index stands for; -1 for "(Various)" or an index
    // outside the list.
    int plainChoice(int index) const;

    void setStartIndex(int index) { mStartIndex = index; }

protected:
    // Made: start and current index, and whether the values differ.
    void initialise(int index, bool various);
    void setCurrentIndex(int index) { mCurrentIndex = index; }

private:
    QString mUndoLabel;
    QStringList mPlain;
    int mStartIndex = 0;
    int mCurrentIndex = 0;
    bool mVarious = false;
};

// The visibility of a container's children: plain choices "false" (all hidden)
// and "true" (all shown). h hidden of n: various when 0 < h < n; index 0 when
// various or h = n (an empty container too), else 1. The recorded bits stay as
// they were when the set was made.
class CChildrenVisibility : public CChoiceRecord {
public:
    // children: the container's children in order, read when needed (a
    // container's list may change while the set lives).
    CChildrenVisibility(const QString& undoLabel, CObject* container,
                        std::function<std::vector<CObject*>()> children);
    void applyIndex(int index) override;

    const std::vector<bool>& recordedHidden() const { return mHidden; }

private:
    CObject* mContainer;
    std::function<std::vector<CObject*>()> mChildren;
    std::vector<bool> mHidden;
};

// The draw mode of the coordinate system's axes: plain choices "Lines" (mode
// 0) and "Cylinder" (any other mode counts). m axes with mode 0 of n: various
// when 0 < m < n; index 0 when various or m = n, else 1.
class CChildrenDrawMode : public CChoiceRecord {
public:
    CChildrenDrawMode(const QString& undoLabel, std::function<std::vector<CObject*>()> axes);
    void applyIndex(int index) override;

    const std::vector<int>& recordedModes() const { return mModes; }

private:
    std::function<std::vector<CObject*>()> mAxes;
    std::vector<int> mModes;
};

// The base of every property set.
class CObjectBrowser::CProperties {
public:
    // journal: the journal of the object's view (may be null: edits then go
    // straight to the object).
    CProperties(CSceneObjectBrowser* browser, CObject* object, Zp5d::Journal::CJournal* journal);
    virtual ~CProperties();
    CProperties(const CProperties&) = delete;
    CProperties& operator=(const CProperties&) = delete;

    // Creates the set's rows in the editor's model.
    virtual void Build(Zp5d::PropertyEditor::CTreeView* editor) = 0;

    CSceneObjectBrowser* browser() const { return mBrowser; }
    CObject* object() const { return mObject; }
    Zp5d::Journal::CJournal* journal() const { return mJournal; }

    // The set is replaced: its handlers do nothing from now on.
    void retire();
    bool isRetired() const { return !*mAlive; }
    // Puts back, unrecorded, the start value of every row whose editor
    // previewed a value and closed without committing it; true when any did.
    bool revertPreviews();

protected:
    using TreeItem = Zp5d::PropertyEditor::CTreeItem;

    // The model's invisible root of the editor.
    static TreeItem* root(Zp5d::PropertyEditor::CTreeView* editor);
    Zp5d::PropertyEditor::CGroupItem* addGroup(TreeItem* parent, const char* label);
    Zp5d::PropertyEditor::CFixedStringItem* addFixed(TreeItem* parent, const char* label, const QString& text);
    Zp5d::PropertyEditor::CButtonItem* addButton(TreeItem* parent, const char* label, const char* caption,
                                                 std::function<void()> action);

    template <class T>
    using Setter = std::function<void(const T&)>;
    template <class T>
    using Reader = std::function<T()>;

    Zp5d::PropertyEditor::CBoolItem* addBool(TreeItem* parent, const char* label, const char* undoLabel,
                                             Setter<bool> set, Reader<bool> read);
    // A text row: its editor sends no preview, only the commit.
    Zp5d::PropertyEditor::CStringItem* addString(TreeItem* parent, const char* label, const char* undoLabel,
                                                 Setter<QString> set, Reader<QString> read);
    Zp5d::PropertyEditor::CComboItem* addCombo(TreeItem* parent, const char* label, const QStringList& choices,
                                               const char* undoLabel, Setter<int> set, Reader<int> read);
    Zp5d::PropertyEditor::CIntSpinBoxItem* addInt(TreeItem* parent, const char* label, int minimum, int maximum,
                                                  const char* undoLabel, Setter<int> set, Reader<int> read);
    Zp5d::PropertyEditor::CDoubleItem* addDouble(TreeItem* parent, const char* label, const char* undoLabel,
                                                 Setter<double> set, Reader<double> read);
    Zp5d::PropertyEditor::CColorItem* addColor(TreeItem* parent, const char* label, const char* undoLabel,
                                               Setter<QColor> set, Reader<QColor> read);
    // A Combo over a choice record the set owns (kept alive by the set).
    Zp5d::PropertyEditor::CComboItem* addChoice(TreeItem* parent, const char* label, CChoiceRecord* record);

private:
    struct Row;
    template <class T>
    struct ValueRow;
    struct ChoiceRow;
    template <class Item, class T>
    Item* bindValueRow(Item* item, const char* undoLabel, Setter<T> set, Reader<T> read, bool preview);

    // Runs a handler body unless the set is retired or its object gone.
    bool mayRun() const;

    CSceneObjectBrowser* mBrowser;
    CObject* mObject;
    Zp5d::Journal::CJournal* mJournal;
    std::shared_ptr<bool> mAlive;
    std::vector<std::unique_ptr<Row>> mRows;
};
using CProperties = CObjectBrowser::CProperties;

// The property sets, by the kind of object they edit.
enum class PropertySetKind : int {
    Axis,
    AxisContainer,
    Isosurface,
    IsosurfaceContainer,
    Legend,
    Marker,
    MarkerContainer,
    Contact,
    Material,
    Ray,
    RayContainer,
    Electrode,
    Region,
    Ruler,
    RulerContainer,
    Scene,
    Structure,
    Title,
    VectorSet,
};
// The set an object takes: by type; materials by their electrode flag,
// regions by their material's; the cut-plane tool, null and unknown types
// take the scene's set.
PropertySetKind propertySetKind(const CObject* object);
// The class name of a kind's set (for tests and the dump tool).
const char* propertySetClassName(PropertySetKind kind);

// Makes the set of a kind for an object (the scene's set is made for the
// view's scene whatever the object); the table is in property_dispatch.cpp.
CProperties* makePropertySet(PropertySetKind kind, CSceneObjectBrowser* browser, CObject* object);

} // namespace Zp3d
