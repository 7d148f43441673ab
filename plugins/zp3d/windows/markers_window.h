#pragma once
// The "Markers" tool window of the 3D views: a Name / X / Y / Z table of the
// current view's markers, row i showing the container's marker i. Add, Remove
// and every cell edit are one undo step each; the "..." button of a row opens
// the marker properties dialog. The window keeps no view and no list.

#include <zp3d/view/view_services.h>

#include <framework/dialogs/persistentgeometry.h>

#include <QItemDelegate>

class QDialogButtonBox;
class QPushButton;
class QTableWidget;

namespace Zp3d {

class CMarkerContainerObject;
class CMarkerObject;

// Significant digits of the coordinates in the table.
constexpr int kMarkerDigits = 8;

// The editor of the coordinate columns: a line edit that takes numbers only,
// of any size; the text goes back into the cell as typed.
class CEngDelegate : public QItemDelegate {
public:
    explicit CEngDelegate(QObject* parent) : QItemDelegate(parent) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

// The "..." button of one row: selects the row and opens the properties
// dialog of the row's marker, subscribed by the view that shows it.
class CBrowseTableItemWidget : public QWidget {
public:
    CBrowseTableItemWidget(QTableWidget* table, int row, CMarkerObject* marker);
    int row() const { return mRow; }
    CMarkerObject* marker() const { return mMarker; }
    QPushButton* button() const { return mButton; }

    // The click's work. It runs a modal dialog whose Apply may refill the
    // table, so it takes copies and never touches the row widget again.
    static void openProperties(QTableWidget* table, int row, CMarkerObject* marker);

private:
    QTableWidget* mTable;
    int mRow;
    CMarkerObject* mMarker;
    QPushButton* mButton;
};

class CMarkersUtilWin : public CToolWindow, public Zp5d::TPersistentGeometry<CMarkersUtilWin> {
public:
    explicit CMarkersUtilWin(QWidget* parent);
    ~CMarkersUtilWin() override;

    // Fills the table from the view's markers (null: the current 3D view);
    // without a view it empties the table and disables Add.
    void SetView(View* view, int moveKind = 0) override;
    void Fill(View*) override {}
    bool snap() const override { return false; }
    bool snapToVertex() const override { return false; }
    bool anchorRuler() const override { return false; }

    // The table from the container: texts updated in place, a row's button
    // kept while the row shows the same marker. Not an edit.
    void Fill(CMarkerContainerObject* container);

    void OnSelectionChanged();
    void OnAddMarker();
    void OnRemoveMarkers();
    void OnCellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);

    QTableWidget* m_pTableWidget;
    QPushButton* m_pAddPushButton;
    QPushButton* m_pRemovePushButton;
    QDialogButtonBox* m_pButtonBox;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildForm();

    bool mFilling = false;
};

// Provides the markers window's maker under its kind and the marker
// dialog's colour chooser (the platform's).
void installMarkersWindow();

} // namespace Zp3d
