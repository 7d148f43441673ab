#pragma once
// The 3D view's modeless "Display Properties" dialog: five pages (mesh
// options, contours, isosurfaces, rays, vectors) chosen from a tree, of which
// the visible one is written to the bound view's scene by Apply or OK as one
// undo step "Display Dialog Properties". Each view owns at most one; the
// view deletes it, so the bound view never outlives the dialog's use of it.

#include <zp3d/view/view_services.h>

#include <QVariantList>

class QDialogButtonBox;
class QLabel;
class QShowEvent;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QAbstractButton;

namespace Zp3d {

class ContourDisplayPnl;
class IsosurfaceDisplayPnl;
class OptionsMeshPnl;
class RaysDisplayPnl;
class VectorsDisplayPnl;
class View;

class DisplayPropDlg : public CDisplayDialog {
    Q_OBJECT
public:
    // The pages in the numbering of ShowPage.
    enum Page : int { ContoursPage = 0, IsosurfacesPage = 1, OptionsPage = 2, RaysPage = 3, VectorsPage = 4 };
    static constexpr int kPageCount = 5;

    explicit DisplayPropDlg(QWidget* parent);
    ~DisplayPropDlg() override;

    // Binds the current 3D view when none is bound, fills the page's panel
    // from the bound view, makes it current and sets its title.
    void ShowPage(int page);
    // Refreshes for a view. For the bound view a page with unapplied changes
    // keeps them and a page the user has not touched since it was filled or
    // applied is filled again (so undo and redo show); the isosurface page
    // refreshes its table and preview. Another view, or the current 3D view
    // for null, is bound and the current page filled.
    void SetView(View* view) override;

    View* boundView() const { return mView; }
    // The page number of the stack's current panel, -1 for none.
    int currentPage() const;

    void OnTreeSelectionChanged();
    void OnButtonClicked(QAbstractButton* button);
    void reject() override;

    QTreeWidget* m_pTreeWidget;
    QLabel* m_pPanelLabel;
    QStackedWidget* m_pStackedWidget;
    QDialogButtonBox* m_pButtonBox;

    QTreeWidgetItem* meshItem() const { return mItems[0]; }
    QTreeWidgetItem* optionsItem() const { return mItems[1]; }
    QTreeWidgetItem* displayModeItem() const { return mItems[2]; }
    QTreeWidgetItem* contoursItem() const { return mItems[3]; }
    QTreeWidgetItem* isosurfacesItem() const { return mItems[4]; }
    QTreeWidgetItem* raysItem() const { return mItems[5]; }
    QTreeWidgetItem* vectorsItem() const { return mItems[6]; }
    // The page a tree entry leads to, -1 for none; the entry that stands
    // for a page.
    int pageOfItem(const QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOfPage(int page) const;

    OptionsMeshPnl* optionsPanel() const { return mOptions; }
    ContourDisplayPnl* contourPanel() const { return mContours; }
    IsosurfaceDisplayPnl* isosurfacePanel() const { return mIsosurfaces; }
    RaysDisplayPnl* raysPanel() const { return mRays; }
    VectorsDisplayPnl* vectorsPanel() const { return mVectors; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    QWidget* panel(int page) const;
    void fillPanel(int page);
    // Whether the page shows something else than its last fill or apply.
    bool pageEdited(int page) const;
    // Writes the current page into the bound view's scene as one step; OK
    // also drops the isosurface preview.
    void applyPage(bool ok);
    // The scene drops its isosurface preview (never a step); the view repaints.
    void dropPreview();

    QTreeWidgetItem* mItems[7] = {};
    OptionsMeshPnl* mOptions = nullptr;
    ContourDisplayPnl* mContours = nullptr;
    IsosurfaceDisplayPnl* mIsosurfaces = nullptr;
    RaysDisplayPnl* mRays = nullptr;
    VectorsDisplayPnl* mVectors = nullptr;
    View* mView = nullptr;
    QVariantList mCleanState[kPageCount];
};

// The current 3D view of the view manager, or null.
View* currentView3D();
// Makes the display-properties dialog the one the 3D views open (action 57).
void installDisplayPropertiesDialog();

} // namespace Zp3d
