// The rows of a property set and their two handlers, the "(Various)" choice
// records and the choice of a set by object type.
#include <zp3d/browser/property_set.h>

#include <zp3d/browser/object_browser.h>

#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>

#include <framework/propertyeditor/items.h>
#include <framework/journal/journal.h>
#include <framework/propertyeditor/model.h>
#include <framework/propertyeditor/treeview.h>

#include <QCoreApplication>

namespace Zp3d {

using namespace Zp5d::PropertyEditor;
using Zp5d::Journal::CJournal;
using Zp5d::Journal::CRecordingPause;
using Zp5d::Journal::CTransactionScope;

// Qt hands back the source text when it finds no translation, so the argument must be readable by
// itself.
QString trBrowser(const char* text)
{
    return QCoreApplication::translate("CObjectBrowser", text);
}

// Step names have a translation context of their own, apart from the row labels.
QString trUndo(const char* text)
{
    return QCoreApplication::translate("Undo", text);
}

// ---------------------------------------------------------------------------
// Choice records

CChoiceRecord::CChoiceRecord(const QString& undoLabel, const QStringList& plainChoices)
    : mUndoLabel(undoLabel), mPlain(plainChoices)
{
}

CChoiceRecord::~CChoiceRecord() = default;

// The index counts in the list that choices() returns, so with various set, 0 means "(Various)"
// and the plain entries start at 1.
void CChoiceRecord::initialise(int index, bool various)
{
    mStartIndex = mCurrentIndex = index;
    mVarious = various;
}

// Once a plain entry has been committed the children agree, so "(Various)" is dropped and the
// indices move down by one: k = 2 in (Various), Lines, Cylinder becomes 1 in Lines, Cylinder.
// Committing "(Various)" itself, k = 0, leaves the record as it is.
void CChoiceRecord::rebase(int k)
{
    if (!mVarious || k <= 0)
        return;
    mVarious = false;
    mStartIndex = mCurrentIndex = k - 1;
}

// "(Various)" has to stay in front: plainChoice() and rebase() rely on it shifting the plain
// entries by exactly one.
QStringList CChoiceRecord::choices() const
{
    if (!mVarious)
        return mPlain;
    return QStringList{trBrowser("(Various)")} + mPlain;
}

// Turns a list index into one of mPlain, or -1 if there is none. With two plain entries, index 2
// gives 1 while various and -1 otherwise; "(Various)" gives -1 too.
int CChoiceRecord::plainChoice(int index) const
{
    const int plain = mVarious ? index - 1 : index;
    return plain >= 0 && plain < mPlain.size() ? plain : -1;
}

CChildrenVisibility::CChildrenVisibility(const QString& undoLabel, CObject* container,
                                         std::function<std::vector<CObject*>()> children)
    : CChoiceRecord(undoLabel, {trBrowser("false"), trBrowser("true")}), mContainer(container),
      mChildren(std::move(children))
{
    // The flags are remembered in the order mChildren() returns the objects; applyIndex() pairs
    // them by that position later.
    std::size_t hiddenCount = 0;
    for (CObject* child : mChildren()) {
        mHidden.push_back(child->isHidden());
        hiddenCount += mHidden.back() ? 1 : 0;
    }
    // Only a real mix counts as various: 1 hidden of 3 does, 0 or 3 of 3 does not. The entries
    // tell visibility, so all hidden starts at 0, "false", and none hidden at 1, "true". An empty
    // container has 0 of 0 hidden and starts at "false".
    const bool various = hiddenCount > 0 && hiddenCount < mHidden.size();
    initialise(various || hiddenCount == mHidden.size() ? 0 : 1, various);
}

void CChildrenVisibility::applyIndex(int index)
{
    // "(Various)" gives each child its own remembered flag back, which is how a preview of a mixed
    // container is undone. The list is fetched again, so the loop stops at the shorter of the two;
    // children beyond the remembered flags keep their state.
    if (isVarious() && index == 0) {
        const std::vector<CObject*> children = mChildren();
        for (std::size_t i = 0; i < children.size() && i < mHidden.size(); ++i)
            children[i]->setHidden(mHidden[i]);
    } else if (const int plain = plainChoice(index); plain >= 0) {
        // Plain entry 0 is "false" for visible, hence hidden = true. The call goes to the
        // container, not to each child.
        mContainer->setHidden(plain == 0);
    } else if (!isVarious()) {
        // Two-entry list: any index but 0 shows every child.
        mContainer->setHidden(false);
    }
    // Stored even when no branch applied the index, because the commit reads it back as the new
    // start index.
    setCurrentIndex(index);
}

CChildrenDrawMode::CChildrenDrawMode(const QString& undoLabel, std::function<std::vector<CObject*>()> axes)
    : CChoiceRecord(undoLabel, {trBrowser("Lines"), trBrowser("Cylinder")}), mAxes(std::move(axes))
{
    // Mode 0 means lines. An object that is no CObjectAxis is counted as 0 as well, which keeps
    // mModes in step with the positions in mAxes().
    std::size_t lines = 0;
    for (CObject* axis : mAxes()) {
        const auto* a = dynamic_cast<const CObjectAxis*>(axis);
        mModes.push_back(a ? a->drawMode() : 0);
        lines += mModes.back() == 0 ? 1 : 0;
    }
    // Same rule as for visibility: 2 line axes of 3 are various and start at 0, 3 of 3 start at 0
    // as "Lines", 0 of 3 at 1 as "Cylinder". Without axes the record starts at "Lines".
    const bool various = lines > 0 && lines < mModes.size();
    initialise(various || lines == mModes.size() ? 0 : 1, various);
}

namespace {

// Writing goes through CAxisObject, while the constructor reads through CObjectAxis; an object
// that does not cast is passed over.
void setAxisDrawMode(CObject* axis, int mode)
{
    if (auto* a = dynamic_cast<CAxisObject*>(axis))
        a->setAxisDrawMode(mode);
}

} // namespace

void CChildrenDrawMode::applyIndex(int index)
{
    const std::vector<CObject*> axes = mAxes();
    // While various, index 0 restores the remembered mode of each axis, and 1 and 2 become modes 0
    // and 1 for all of them. Any other index changes no axis.
    if (isVarious()) {
        if (index == 0) {
            for (std::size_t i = 0; i < axes.size() && i < mModes.size(); ++i)
                setAxisDrawMode(axes[i], mModes[i]);
        } else if (index == 1 || index == 2) {
            for (CObject* axis : axes)
                setAxisDrawMode(axis, index - 1);
        }
    } else {
        // Without "(Various)" the index is the mode itself, with everything above 0 taken as 1.
        for (CObject* axis : axes)
            setAxisDrawMode(axis, index != 0 ? 1 : 0);
    }
    setCurrentIndex(index);
}

// ---------------------------------------------------------------------------
// Rows

// What the set keeps of one editable row: the start value and how to put it
// back when a preview is abandoned.
struct CProperties::Row {
    // Needed because mRows deletes the rows through this base.
    virtual ~Row() = default;
    virtual void revert() = 0;
    // True while the scene shows a previewed value that was neither committed nor put back;
    // revertPreviews() handles only such rows.
    bool previewed = false;
};

// One edit runs through any number of preview() calls and ends in commit() or revert(). Previews
// leave start untouched, so it still holds the value from before the first of them.
template <class T>
struct CProperties::ValueRow : CProperties::Row {
    QString undoLabel;
    T start{};
    Setter<T> set;
    Reader<T> read;
    CJournal* journal = nullptr;

    // Leaves previewed alone; revertPreviews() clears it before calling.
    void revert() override
    {
        CRecordingPause pause(journal);
        set(start);
    }
    void preview(const T& value)
    {
        CRecordingPause pause(journal);
        set(value);
        previewed = true;
    }
    // The apply function: the start value back unrecorded, the new value as
    // one labelled step, the start value re-read.
    void commit(const T& value)
    {
        {
            // Takes the previews out of the recorded change. With start 1 and previews 2 and 3,
            // committing 3 first sets 1 unrecorded, then records the way from 1 to 3; without this
            // the step would begin at the previewed 3.
            CRecordingPause pause(journal);
            set(start);
        }
        {
            // The block above has ended the pause by now; with recording still paused the new
            // value would go unrecorded. The label must be committed before this scope closes.
            CTransactionScope scope(journal);
            set(value);
            // Without a recording journal the value is still set, just without a labelled step.
            if (journal && journal->isRecording())
                journal->commitTransaction(undoLabel);
        }
        // Read from the object instead of copied from value, since a setter may store something
        // else than it was given. The next revert then returns to what the object really holds.
        start = read();
        previewed = false;
    }
};

// The same cycle as ValueRow, but in list indices, with the record doing the work. The record is
// not owned and must outlive the row.
struct CProperties::ChoiceRow : CProperties::Row {
    CChoiceRecord* record = nullptr;
    CJournal* journal = nullptr;

    void revert() override
    {
        CRecordingPause pause(journal);
        record->applyIndex(record->startIndex());
    }
    void preview(int index)
    {
        CRecordingPause pause(journal);
        record->applyIndex(index);
        previewed = true;
    }
    // The container commit.
    void commit(int k)
    {
        {
            CRecordingPause pause(journal);
            // For a mixed container the start index is 0, so this restores every remembered child
            // before the recorded step begins.
            record->applyIndex(record->startIndex());
        }
        {
            CTransactionScope scope(journal);
            record->applyIndex(k);
            if (journal && journal->isRecording())
                journal->commitTransaction(record->undoLabel());
        }
        record->setStartIndex(record->currentIndex());
        // Follows the new start index: after committing k = 2 while various, the line above stores
        // 2 and this turns it into 1. For a record that is not various it does nothing.
        record->rebase(k);
        previewed = false;
    }
};

// The item callbacks hold copies of the shared mAlive flag, so they can still read it after this
// set is gone.
CProperties::CProperties(CSceneObjectBrowser* browser, CObject* object, CJournal* journal)
    : mBrowser(browser), mObject(object), mJournal(journal), mAlive(std::make_shared<bool>(true))
{
}

CProperties::~CProperties()
{
    *mAlive = false;
}

// Silences the callbacks while the set itself still exists, as for a replaced set waiting for a
// running handler to return.
void CProperties::retire()
{
    *mAlive = false;
}

// Puts abandoned previews back, unrecorded, and tells whether there were any. A retired set no
// longer writes to its object.
bool CProperties::revertPreviews()
{
    if (isRetired())
        return false;
    bool reverted = false;
    for (const std::unique_ptr<Row>& row : mRows) {
        if (!row->previewed)
            continue;
        // Cleared first, so a nested call coming out of the setter does not revert the same row
        // again.
        row->previewed = false;
        row->revert();
        reverted = true;
    }
    return reverted;
}

// The object may have left the scene since the set was built. isLive() only compares the pointer,
// so this can be asked before the object is used. Without a browser the flag alone decides.
bool CProperties::mayRun() const
{
    return *mAlive && (!mBrowser || mBrowser->isLive(mObject));
}

// Null when there is no editor or it has no model.
CProperties::TreeItem* CProperties::root(CTreeView* editor)
{
    CModel* model = editor ? editor->propertyModel() : nullptr;
    return model ? model->rootItem() : nullptr;
}

CGroupItem* CProperties::addGroup(TreeItem* parent, const char* label)
{
    return new CGroupItem(parent, trBrowser(label));
}

// Only the label is translated; text appears as passed.
CFixedStringItem* CProperties::addFixed(TreeItem* parent, const char* label, const QString& text)
{
    return new CFixedStringItem(parent, trBrowser(label), text);
}

// A button has no row: nothing is previewed, reverted, recorded or refreshed here, so the action
// must see to that itself.
CButtonItem* CProperties::addButton(TreeItem* parent, const char* label, const char* caption,
                                    std::function<void()> action)
{
    auto* item = new CButtonItem(parent, trBrowser(label), trBrowser(caption));
    std::shared_ptr<bool> alive = mAlive;
    item->setActionCallback([this, alive, action = std::move(action)] {
        // The captured flag has to be tested before mayRun(), which reads members and needs the
        // set to exist.
        if (!*alive || !mayRun())
            return;
        // The action may lead to another set being shown; the guard keeps this one, and the
        // running callback's captures, until the action has returned.
        CSceneObjectBrowser::HandlerScope scope(mBrowser);
        action();
    });
    return item;
}

// Ties an editor item to a new ValueRow. The item must already show the current value, because
// that becomes the row's start.
template <class Item, class T>
Item* CProperties::bindValueRow(Item* item, const char* undoLabel, Setter<T> set, Reader<T> read, bool preview)
{
    auto row = std::make_unique<ValueRow<T>>();
    row->undoLabel = trUndo(undoLabel);
    row->start = item->value();
    row->set = std::move(set);
    row->read = std::move(read);
    row->journal = mJournal;
    // Stays valid when mRows grows: the vector moves its unique_ptrs, not the rows they point to.
    ValueRow<T>* state = row.get();
    mRows.push_back(std::move(row));
    std::shared_ptr<bool> alive = mAlive;
    CSceneObjectBrowser* browser = mBrowser;
    // Without a preview callback the object changes only on commit.
    if (preview)
        item->setPreviewCallback([this, alive, browser, state](const T& value) {
            if (!*alive || !mayRun())
                return;
            if (!browser) {
                state->preview(value);
                return;
            }
            // Covers the Refresh() too, so the row survives if the setter or the refresh replaces
            // the shown set.
            CSceneObjectBrowser::HandlerScope scope(browser);
            state->preview(value);
            browser->Refresh();
        });
    item->setCommitCallback([this, alive, browser, state](const T& value) {
        if (!*alive || !mayRun())
            return;
        // Without a browser there is neither a guard to enter nor a view to refresh.
        if (!browser) {
            state->commit(value);
            return;
        }
        CSceneObjectBrowser::HandlerScope scope(browser);
        state->commit(value);
        browser->Refresh();
    });
    return item;
}

CBoolItem* CProperties::addBool(TreeItem* parent, const char* label, const char* undoLabel, Setter<bool> set,
                                Reader<bool> read)
{
    auto* item = new CBoolItem(parent, trBrowser(label), read());
    return bindValueRow<CBoolItem, bool>(item, undoLabel, std::move(set), std::move(read), true);
}

CStringItem* CProperties::addString(TreeItem* parent, const char* label, const char* undoLabel,
                                    Setter<QString> set, Reader<QString> read)
{
    auto* item = new CStringItem(parent, trBrowser(label), read());
    // The last argument turns previews off, so half-typed text never reaches the object.
    return bindValueRow<CStringItem, QString>(item, undoLabel, std::move(set), std::move(read), false);
}

CComboItem* CProperties::addCombo(TreeItem* parent, const char* label, const QStringList& choices,
                                  const char* undoLabel, Setter<int> set, Reader<int> read)
{
    auto* item = new CComboItem(parent, trBrowser(label), choices, read());
    return bindValueRow<CComboItem, int>(item, undoLabel, std::move(set), std::move(read), true);
}

CIntSpinBoxItem* CProperties::addInt(TreeItem* parent, const char* label, int minimum, int maximum,
                                     const char* undoLabel, Setter<int> set, Reader<int> read)
{
    auto* item = new CIntSpinBoxItem(parent, trBrowser(label), minimum, maximum, read());
    return bindValueRow<CIntSpinBoxItem, int>(item, undoLabel, std::move(set), std::move(read), true);
}

CDoubleItem* CProperties::addDouble(TreeItem* parent, const char* label, const char* undoLabel,
                                    Setter<double> set, Reader<double> read)
{
    auto* item = new CDoubleItem(parent, trBrowser(label), read());
    return bindValueRow<CDoubleItem, double>(item, undoLabel, std::move(set), std::move(read), true);
}

CColorItem* CProperties::addColor(TreeItem* parent, const char* label, const char* undoLabel, Setter<QColor> set,
                                  Reader<QColor> read)
{
    auto* item = new CColorItem(parent, trBrowser(label), read());
    return bindValueRow<CColorItem, QColor>(item, undoLabel, std::move(set), std::move(read), true);
}

// The caller keeps ownership of the record, which must live as long as the row. The indices the
// item reports go to the record unchanged, "(Various)" included.
CComboItem* CProperties::addChoice(TreeItem* parent, const char* label, CChoiceRecord* record)
{
    auto* item = new CComboItem(parent, trBrowser(label), record->choices(), record->startIndex());
    auto row = std::make_unique<ChoiceRow>();
    row->record = record;
    row->journal = mJournal;
    ChoiceRow* state = row.get();
    mRows.push_back(std::move(row));
    std::shared_ptr<bool> alive = mAlive;
    CSceneObjectBrowser* browser = mBrowser;
    item->setPreviewCallback([this, alive, browser, state](const int& index) {
        if (!*alive || !mayRun())
            return;
        if (!browser) {
            state->preview(index);
            return;
        }
        CSceneObjectBrowser::HandlerScope scope(browser);
        state->preview(index);
        browser->Refresh();
    });
    item->setCommitCallback([this, alive, browser, state](const int& index) {
        if (!*alive || !mayRun())
            return;
        if (!browser) {
            state->commit(index);
            return;
        }
        CSceneObjectBrowser::HandlerScope scope(browser);
        state->commit(index);
        browser->Refresh();
    });
    return item;
}

// ---------------------------------------------------------------------------
// Dispatch

PropertySetKind propertySetKind(const CObject* object)
{
    if (!object)
        return PropertySetKind::Scene;
    switch (object->type()) {
    case ObjectAxis: return PropertySetKind::Axis;
    case ObjectAxisContainer: return PropertySetKind::AxisContainer;
    case ObjectIsosurface: return PropertySetKind::Isosurface;
    case ObjectIsosurfaceContainer: return PropertySetKind::IsosurfaceContainer;
    case ObjectLegend: return PropertySetKind::Legend;
    case ObjectMarker: return PropertySetKind::Marker;
    case ObjectMarkerContainer: return PropertySetKind::MarkerContainer;
    case ObjectMaterial: {
        // A material whose cast fails counts as an ordinary one.
        const auto* material = dynamic_cast<const CObjectMaterial*>(object);
        return material && material->isElectrode() ? PropertySetKind::Contact : PropertySetKind::Material;
    }
    case ObjectRayTrace: return PropertySetKind::Ray;
    case ObjectRayContainer: return PropertySetKind::RayContainer;
    case ObjectRegion: {
        const auto* region = dynamic_cast<const CObjectRegion*>(object);
        // The region is judged by its material: an electrode material makes it an Electrode, while
        // any other, or none at all, makes it a Region.
        const CObjectMaterial* material = region ? region->material() : nullptr;
        return material && material->isElectrode() ? PropertySetKind::Electrode : PropertySetKind::Region;
    }
    case ObjectRuler: return PropertySetKind::Ruler;
    case ObjectRulerContainer: return PropertySetKind::RulerContainer;
    case ObjectStruct: return PropertySetKind::Structure;
    case ObjectTitle: return PropertySetKind::Title;
    case ObjectVectorSet: return PropertySetKind::VectorSet;
    // The scene and every type without a case above share the scene's set.
    case ObjectScene:
    default: return PropertySetKind::Scene;
    }
}

const char* propertySetClassName(PropertySetKind kind)
{
    switch (kind) {
    case PropertySetKind::Axis: return "CAxisProperties";
    case PropertySetKind::AxisContainer: return "CAxisContainerProperties";
    case PropertySetKind::Isosurface: return "CIsosurfaceProperties";
    case PropertySetKind::IsosurfaceContainer: return "CIsosurfaceContainerProperties";
    case PropertySetKind::Legend: return "CLegendProperties";
    case PropertySetKind::Marker: return "CMarkerProperties";
    case PropertySetKind::MarkerContainer: return "CMarkerContainerProperties";
    case PropertySetKind::Contact: return "CContactProperties";
    case PropertySetKind::Material: return "CMaterialProperties";
    case PropertySetKind::Ray: return "CRayProperties";
    case PropertySetKind::RayContainer: return "CRayContainerProperties";
    case PropertySetKind::Electrode: return "CElectrodeProperties";
    case PropertySetKind::Region: return "CRegionProperties";
    case PropertySetKind::Ruler: return "CRulerProperties";
    case PropertySetKind::RulerContainer: return "CRulerContainerProperties";
    case PropertySetKind::Scene: return "CSceneProperties";
    case PropertySetKind::Structure: return "CStructureProperties";
    case PropertySetKind::Title: return "CTitleProperties";
    case PropertySetKind::VectorSet: return "CVectorSetProperties";
    }
    // Only for values outside the enumeration; the result is never null.
    return "CSceneProperties";
}

} // namespace Zp3d
