/*
 * Drives a dialog in which a tree selects one of five pages, each filled from a 3D view and
 * applied to it. ShowPage and SetView load a page through fillPanel, which also records its state;
 * pageEdited compares with that record so that a refresh does not wipe input not yet applied.
 * applyPage writes the current page within a journal transaction, then refreshes the dialog, the
 * object browser and the tool windows. These steps share the view in mView. The isosurface preview
 * is removed when the user leaves its page, cancels or presses OK.
 */
#include <zp3d/windows/display_properties_dialog.h>

#include <zp3d/windows/contour_display_panel.h>
#include <zp3d/windows/display_panel_support.h>
#include <zp3d/windows/isosurface_display_panel.h>
#include <zp3d/windows/options_mesh_panel.h>
#include <zp3d/windows/rays_display_panel.h>
#include <zp3d/windows/vectors_display_panel.h>

#include <zp3d/view/plugin3d.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>

#include <framework/journal/journal.h>
#include <framework/views/viewmanager.h>

#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTreeWidget>

namespace Zp3d {

namespace {

constexpr int kDialogWidth = 736;
constexpr int kDialogHeight = 489;
// The page tree keeps this width whatever the dialog's size.
constexpr int kTreeWidth = 200;
constexpr int kTitlePointSize = 14;
constexpr int kTitleWeight = 75;

// ShowPage indexes this by page number, so the order must match the page enumerators. The macro
// just marks the texts for extraction; the translation is looked up when a title is shown.
const char* const kPageTitles[DisplayPropDlg::kPageCount] = {
    QT_TRANSLATE_NOOP("DisplayPropertiesDlg", "Contours"),
    QT_TRANSLATE_NOOP("DisplayPropertiesDlg", "Isosurfaces"),
    QT_TRANSLATE_NOOP("DisplayPropertiesDlg", "Options"),
    QT_TRANSLATE_NOOP("DisplayPropertiesDlg", "Rays"),
    QT_TRANSLATE_NOOP("DisplayPropertiesDlg", "Vectors"),
};

QString translated(const char* text) { return QCoreApplication::translate("DisplayPropertiesDlg", text); }

CDisplayDialog* makeDisplayPropDlg(QWidget* parent) { return new DisplayPropDlg(parent); }

} // namespace

// Gives null when there is no plugin, when its manager has another type or when no 3D view is
// current. dynamic_cast passes a null pointer through as null.
View* currentView3D()
{
    CZP3DPlugin* plugin = CZP3DPlugin::instance();
    auto* manager = plugin ? dynamic_cast<Zp5d::CViewManager*>(plugin->viewManager()) : nullptr;
    return manager ? dynamic_cast<View*>(manager->currentView(Zp5d::ViewType3D)) : nullptr;
}

// Registers the factory alone; no dialog is created here.
void installDisplayPropertiesDialog()
{
    Zp5d::registry().provide<DisplayDialogKind>(&makeDisplayPropDlg);
}

DisplayPropDlg::DisplayPropDlg(QWidget* parent) : CDisplayDialog(parent)
{
    buildForm();
    // The button box emits clicked before accepted, so on OK the page is applied by
    // OnButtonClicked before accept closes the dialog.
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &DisplayPropDlg::reject);
    connect(m_pButtonBox, &QDialogButtonBox::clicked, this, &DisplayPropDlg::OnButtonClicked);
    connect(m_pTreeWidget, &QTreeWidget::itemSelectionChanged, this, &DisplayPropDlg::OnTreeSelectionChanged);
    setWindowTitle(translated("Display Properties"));

    // The pages hang below two headings, which pageOfItem maps to a page as well. Qt deletes the
    // items with the tree.
    mItems[0] = new QTreeWidgetItem(m_pTreeWidget, QStringList(translated("Mesh")));
    mItems[1] = new QTreeWidgetItem(mItems[0], QStringList(translated("Options")));
    mItems[2] = new QTreeWidgetItem(m_pTreeWidget, QStringList(translated("Display Mode")));
    mItems[3] = new QTreeWidgetItem(mItems[2], QStringList(translated("Contours")));
    mItems[4] = new QTreeWidgetItem(mItems[2], QStringList(translated("Isosurfaces")));
    mItems[5] = new QTreeWidgetItem(mItems[2], QStringList(translated("Rays")));
    mItems[6] = new QTreeWidgetItem(mItems[2], QStringList(translated("Vectors")));
    mItems[0]->setExpanded(true);
    mItems[2]->setExpanded(true);

    mOptions = new OptionsMeshPnl(this);
    mContours = new ContourDisplayPnl(this);
    mIsosurfaces = new IsosurfaceDisplayPnl(this);
    mRays = new RaysDisplayPnl(this);
    mVectors = new VectorsDisplayPnl(this);
    // The pages follow the two empty widgets from buildForm and are added in another order than
    // kPageTitles, so a page number must not be used as an index of the stack; panel translates
    // it.
    for (QWidget* page : {static_cast<QWidget*>(mOptions), static_cast<QWidget*>(mContours),
                          static_cast<QWidget*>(mIsosurfaces), static_cast<QWidget*>(mRays),
                          static_cast<QWidget*>(mVectors)})
        m_pStackedWidget->addWidget(page);
    // Replaces the label's first text and fills the page if a view with a scene is already there.
    ShowPage(ContoursPage);
}

DisplayPropDlg::~DisplayPropDlg() = default;

void DisplayPropDlg::buildForm()
{
    setObjectName("DisplayPropertiesDlg");
    resize(kDialogWidth, kDialogHeight);
    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout");

    m_pTreeWidget = new QTreeWidget(this);
    m_pTreeWidget->setObjectName("m_pTreeWidget");
    m_pTreeWidget->setColumnCount(1);
    m_pTreeWidget->setHeaderLabels(QStringList("1"));
    m_pTreeWidget->setMinimumSize(kTreeWidth, 0);
    m_pTreeWidget->setMaximumSize(kTreeWidth, QWIDGETSIZE_MAX);
    m_pTreeWidget->setSortingEnabled(false);
    m_pTreeWidget->header()->hide();
    m_pTreeWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTreeWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->addWidget(m_pTreeWidget, 0, 0, 3, 1);

    m_pPanelLabel = new QLabel("TextLabel", this);
    m_pPanelLabel->setObjectName("m_pPanelLabel");
    QFont font = m_pPanelLabel->font();
    font.setPointSize(kTitlePointSize);
    font.setBold(true);
    // setBold sets a weight of its own, so the explicit weight has to come after it.
    font.setWeight(kTitleWeight);
    m_pPanelLabel->setFont(font);
    grid->addWidget(m_pPanelLabel, 0, 1);

    auto* line = new QFrame(this);
    line->setObjectName("line");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 1, 1);

    m_pStackedWidget = new QStackedWidget(this);
    m_pStackedWidget->setObjectName("m_pStackedWidget");
    for (const char* name : {"page", "page_2"}) {
        auto* empty = new QWidget(m_pStackedWidget);
        empty->setObjectName(name);
        m_pStackedWidget->addWidget(empty);
    }
    grid->addWidget(m_pStackedWidget, 2, 1);

    auto* line2 = new QFrame(this);
    line2->setObjectName("line_2");
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line2, 3, 0, 1, 2);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                        Qt::Horizontal, this);
    m_pButtonBox->setObjectName("m_pButtonBox");
    grid->addWidget(m_pButtonBox, 4, 0, 1, 2);
}

QWidget* DisplayPropDlg::panel(int page) const
{
    switch (page) {
    case ContoursPage: return mContours;
    case IsosurfacesPage: return mIsosurfaces;
    case OptionsPage: return mOptions;
    case RaysPage: return mRays;
    case VectorsPage: return mVectors;
    default: return nullptr;
    }
}

// Finds the page by comparing pointers and gives -1 while one of the empty widgets is on top.
int DisplayPropDlg::currentPage() const
{
    QWidget* current = m_pStackedWidget->currentWidget();
    for (int page = 0; page < kPageCount; ++page)
        if (current && current == panel(page))
            return page;
    return -1;
}

// The page is filled before it comes to the front, so each visit starts from the view's values and
// input left there without applying is replaced. Without a view or scene the page is shown as it
// stands.
void DisplayPropDlg::ShowPage(int page)
{
    if (!mView)
        mView = currentView3D();
    QWidget* widget = panel(page);
    if (!widget)
        return;
    if (mView && mView->scene())
        fillPanel(page);
    m_pStackedWidget->setCurrentWidget(widget);
    m_pPanelLabel->setText(translated(kPageTitles[page]));
    // The tree's current entry follows the page shown (the first entry,
    // Mesh, would otherwise stand highlighted over the Contours page); the
    // selection is left alone.
    if (pageOfItem(m_pTreeWidget->currentItem()) != page)
        m_pTreeWidget->setCurrentItem(itemOfPage(page), 0, QItemSelectionModel::NoUpdate);
}

void DisplayPropDlg::fillPanel(int page)
{
    if (!mView || !mView->scene())
        return;
    switch (page) {
    case OptionsPage: mOptions->Fill(mView); break;
    case ContoursPage: mContours->Fill(mView); break;
    case RaysPage: mRays->Fill(mView); break;
    case IsosurfacesPage: mIsosurfaces->Fill(mView); break;
    case VectorsPage: mVectors->Fill(mView); break;
    // An unknown number, such as -1 from currentPage, leaves here before mCleanState is indexed.
    default: return;
    }
    // Recorded from the widgets after filling, so rounding in the shown numbers does not count as
    // an edit.
    mCleanState[page] = panelState(panel(page));
}

bool DisplayPropDlg::pageEdited(int page) const
{
    // For page -1 panel gives null, and the test stops before the array access.
    QWidget* widget = panel(page);
    return widget && panelState(widget) != mCleanState[page];
}

// For the view already bound this is a refresh that spares an edited page. Another view refills
// the page even if it was edited, and null stands for the current 3D view.
void DisplayPropDlg::SetView(View* view)
{
    if (view && view == mView) {
        const int page = currentPage();
        // This page gets its table and preview renewed instead of a full Fill, and without a test
        // for edits.
        if (page == IsosurfacesPage) {
            // The table holds the scene's isosurfaces, which undo and redo
            // make and delete.
            mIsosurfaces->FillTable();
            mIsosurfaces->UpdatePreview();
        } else if (!pageEdited(page)) {
            fillPanel(page);
        }
        return;
    }
    mView = view ? view : currentView3D();
    if (!mView)
        return;
    fillPanel(currentPage());
}

int DisplayPropDlg::pageOfItem(const QTreeWidgetItem* item) const
{
    if (!item)
        return -1;
    // A heading opens a page too: Mesh gives Options, and Display Mode gives Contours. ShowPage
    // compares pages and not items, so a heading the user clicked stays current.
    if (item == meshItem() || item == optionsItem())
        return OptionsPage;
    if (item == displayModeItem() || item == contoursItem())
        return ContoursPage;
    if (item == isosurfacesItem())
        return IsosurfacesPage;
    if (item == raysItem())
        return RaysPage;
    if (item == vectorsItem())
        return VectorsPage;
    return -1;
}

QTreeWidgetItem* DisplayPropDlg::itemOfPage(int page) const
{
    switch (page) {
    case ContoursPage: return contoursItem();
    case IsosurfacesPage: return isosurfacesItem();
    case OptionsPage: return optionsItem();
    case RaysPage: return raysItem();
    case VectorsPage: return vectorsItem();
    default: return nullptr;
    }
}

void DisplayPropDlg::OnTreeSelectionChanged()
{
    // Must be read before ShowPage switches the stack; afterwards the page being left is no longer
    // known.
    const int before = currentPage();
    const QList<QTreeWidgetItem*> selected = m_pTreeWidget->selectedItems();
    if (selected.size() != 1)
        return;
    QTreeWidgetItem* item = selected.front();
    const int page = pageOfItem(item);
    if (page >= 0)
        ShowPage(page);
    // Entering the isosurface page updates the preview and leaving it removes the preview; a
    // change between other pages does neither.
    if (before != IsosurfacesPage && item == isosurfacesItem())
        mIsosurfaces->UpdatePreview();
    else if (before == IsosurfacesPage && item != isosurfacesItem())
        dropPreview();
}

void DisplayPropDlg::dropPreview()
{
    if (!mView || !mView->scene())
        return;
    // The pause lasts to the end of the function, so the preview is removed while the journal's
    // recording is paused.
    Zp5d::Journal::CRecordingPause pause(mView->journal());
    // The scene is marked only if there was a preview to remove.
    if (mView->scene()->removePreviewIsosurface())
        mView->scene()->markAll();
    mView->repaint();
}

// A show made by the program looks up the current view if none is bound, or else refreshes the
// page for changes made while the dialog was hidden.
void DisplayPropDlg::showEvent(QShowEvent* event)
{
    CDisplayDialog::showEvent(event);
    // A show that the window system sends by itself (restoring a minimised
    // window) must not refill the page over the user's typing.
    if (!event->spontaneous())
        SetView(mView);
}

// The preview goes before the base class closes the dialog. Settings applied earlier stay applied.
void DisplayPropDlg::reject()
{
    if (mView)
        dropPreview();
    CDisplayDialog::reject();
}

void DisplayPropDlg::OnButtonClicked(QAbstractButton* button)
{
    // A click on Cancel arrives here too and is ignored, since the rejected signal handles it.
    const QDialogButtonBox::StandardButton which = m_pButtonBox->standardButton(button);
    if (which == QDialogButtonBox::Ok || which == QDialogButtonBox::Apply)
        applyPage(which == QDialogButtonBox::Ok);
}

// Applies the page on top and no other, so input waiting on another page is not written. Without a
// display mode it returns before a transaction is opened.
void DisplayPropDlg::applyPage(bool ok)
{
    View* view = mView;
    Scene* scene = view ? view->scene() : nullptr;
    CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    if (!mode)
        return;
    BusyCursor busy;
    Zp5d::Journal::CJournal* journal = view->journal();
    // Locals are destroyed in reverse order, so this scope ends before the busy cursor is
    // restored.
    Zp5d::Journal::CTransactionScope scope(journal);
    switch (currentPage()) {
    case OptionsPage: mOptions->Apply(view); break;
    case ContoursPage: mContours->Apply(view); break;
    // For rays, applying just turns their display on.
    case RaysPage: mode->setRayTraceDisplayOn(true); break;
    case IsosurfacesPage:
        mIsosurfaces->bindScene(scene);
        mode->setIsosurfaceImpMenuIndex(mIsosurfaces->quantityMenuIndex());
        mode->setIsosurfaceValue(mIsosurfaces->isoValue());
        mode->setIsosurfaceMin(mIsosurfaces->lowerLimit());
        mode->setIsosurfaceMax(mIsosurfaces->upperLimit());
        mode->setIsosurfaceDrawMode(mIsosurfaces->drawModeIndex());
        mode->setIsosurfacePreview(mIsosurfaces->previewOn());
        mode->setIsosurfaceDisplayOn(true);
        break;
    case VectorsPage: mVectors->Apply(view); break;
    default: break;
    }
    const int page = currentPage();
    // Must come before SetView. Otherwise pageEdited would still report the user's changes and
    // SetView would skip the refill that shows the result, such as the check marks of the
    // materials after "Selected objects" was applied.
    if (page >= 0)
        mCleanState[page] = panelState(panel(page));
    SetView(view);
    view->updateSelectionIndicator();
    if (CObjectBrowser* browser = view->objectBrowser())
        browser->Rebuild();
    if (ToolWindows* windows = ToolWindows::instance())
        for (int kind : {CutplaneWindow, ProbeWindow, RulerWindow})
            windows->refresh(kind, view);
    // Committed before the OK branch below, so removing the preview is not part of this undo step.
    if (journal && journal->isRecording())
        journal->commitTransaction(QCoreApplication::translate("Undo", "Display Dialog Properties"));
    // Apply keeps the dialog open and the preview in place, while OK takes the preview away
    // because the dialog is about to close.
    if (ok) {
        Zp5d::Journal::CRecordingPause pause(journal);
        scene->removePreviewIsosurface();
    }
    view->repaint();
}

} // namespace Zp3d
