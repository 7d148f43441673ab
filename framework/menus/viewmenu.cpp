/*
 * Builds the View menu and connects it to the views. Clicks go by a route table to the current
 * view or to the selected ones, while the page actions go to the view manager. A quantity box,
 * which stands in no menu, offers the merged quantity names of the selected views and sends the
 * chosen text to them. updateActions reads the states back from the current view and refills the
 * box with its signals blocked, so a refresh started from inside a choice does not send another.
 */
#include <framework/menus/viewmenu.h>

#include <framework/shell/naturalsortcollator.h>
#include <framework/settings/settings.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QSet>
#include <QSignalBlocker>
#include <QWidgetAction>

#include <algorithm>

namespace Zp5d {

namespace {

using namespace ActionIds;

// The combo box is wide enough for long quantity names.
constexpr int kQuantityBoxMinimumWidth = 160;

// The keys are marked for translation as well, with the menu path as the remark that tells them
// apart, so a translation can give other keys.
const ActionSpec kZoom[] = {
    {ViewZoomFull, QT_TRANSLATE_NOOP("MainWin", "Zoom &Full"), ":/icons/images/std_zoom_full_24.png"},
    {ViewZoomIn, QT_TRANSLATE_NOOP("MainWin", "Zoom &In"), ":/icons/images/std_zoom_in_24.png",
     QT_TRANSLATE_NOOP3("MainWin", "+", "View|Zoom In")},
    {ViewZoomOut, QT_TRANSLATE_NOOP("MainWin", "Zoom &Out"), ":/icons/images/std_zoom_out_24.png",
     QT_TRANSLATE_NOOP3("MainWin", "-", "View|Zoom Out")},
};
const ActionSpec kNormalize = {ViewNormalize, QT_TRANSLATE_NOOP("MainWin", "&Normalize"), nullptr, {}, true, false};
const ActionSpec kDialogs[] = {
    {ViewAnnotation, QT_TRANSLATE_NOOP("MainWin", "&Annotation..."), ":/icons/images/annot-24.png"},
    {ViewLevelNames, QT_TRANSLATE_NOOP("MainWin", "&Level Names..."), ":/icons/images/level-24.png"},
};
const ActionSpec kShowFrom[] = {
    {ViewShowFromTop, QT_TRANSLATE_NOOP("MainWin", "&Top"), ":/icons/images/zp3d_show_top_24.png",
     QT_TRANSLATE_NOOP3("MainWin", "Ctrl+T", "View|Show From|Top")},
    {ViewShowFromBottom, QT_TRANSLATE_NOOP("MainWin", "&Bottom"), ":/icons/images/zp3d_show_bottom_24.png"},
    {ViewShowFromFront, QT_TRANSLATE_NOOP("MainWin", "&Front"), ":/icons/images/zp3d_show_front_24.png"},
    {ViewShowFromBack, QT_TRANSLATE_NOOP("MainWin", "B&ack"), ":/icons/images/zp3d_show_back_24.png"},
    {ViewShowFromLeft, QT_TRANSLATE_NOOP("MainWin", "&Left"), ":/icons/images/zp3d_show_left_24.png"},
    {ViewShowFromRight, QT_TRANSLATE_NOOP("MainWin", "&Right"), ":/icons/images/zp3d_show_right_24.png"},
};
// These five exclude one another. The views are told which one was clicked by its id, so their
// route sends false and not the checked state.
const ActionSpec kDrawingModes[] = {
    {ViewSolid, QT_TRANSLATE_NOOP("MainWin", "&Solid"), ":/icons/images/zp3d_draw_solid_24.png", {},
     true, true},
    {ViewMeshed, QT_TRANSLATE_NOOP("MainWin", "&Meshed"), ":/icons/images/zp3d_draw_mesh_24.png", {},
     true},
    {ViewEdges, QT_TRANSLATE_NOOP("MainWin", "&Edges"), ":/icons/images/zp3d_draw_edges_24.png", {},
     true},
    {ViewSolidAndMeshed, QT_TRANSLATE_NOOP("MainWin", "Solid &and Meshed"),
     ":/icons/images/zp3d_draw_solid_mesh_24.png", {}, true},
    {ViewPointCloud, QT_TRANSLATE_NOOP("MainWin", "Point &Cloud"), ":/icons/images/zp3d_draw_point_cloud_24.png",
     {}, true},
};
// Also an exclusive group, but routed with the checked state, unlike the drawing modes.
const ActionSpec kColourings[] = {
    {ViewMaterials, QT_TRANSLATE_NOOP("MainWin", "Ma&terials"), ":/icons/images/zp3d_show_materials_24.png", {},
     true, true},
    {ViewRegions, QT_TRANSLATE_NOOP("MainWin", "&Regions"), ":/icons/images/zp3d_show_regions_24.png", {},
     true},
    {ViewContours, QT_TRANSLATE_NOOP("MainWin", "Co&ntours"), ":/icons/images/zp3d_show_contours_24.png", {},
     true},
};
// Not added as a menu entry: the constructor takes the text and the icon from here for the widget
// action that holds the combo box.
const ActionSpec kQuantity = {ViewQuantity, QT_TRANSLATE_NOOP("MainWin", "Quantity"),
                              ":/icons/images/zp5d_quantity_24.png"};
// Independent toggles, added without a group, so several can be checked at a time.
const ActionSpec kShown[] = {
    {ViewIsosurfaces, QT_TRANSLATE_NOOP("MainWin", "Isos&urfaces"), ":/icons/images/zp3d_show_iso_24.png", {},
     true},
    {ViewRays, QT_TRANSLATE_NOOP("MainWin", "Ra&ys"), ":/icons/images/zp3d_show_ray_traces_24.png", {},
     true},
    {ViewVectors, QT_TRANSLATE_NOOP("MainWin", "&Vectors"), ":/icons/images/zp3d_show_vectors_24.png", {},
     true},
};
const ActionSpec kDisplay = {ViewDisplay, QT_TRANSLATE_NOOP("MainWin", "Dis&play..."),
                             ":/icons/images/zp3d_disp_options_24.png"};
const ActionSpec kPages[] = {
    {ViewNextPage, QT_TRANSLATE_NOOP("MainWin", "&Next Page"), ":/icons/images/std_next_page_24.png"},
    {ViewPrevPage, QT_TRANSLATE_NOOP("MainWin", "&Previous Page"), ":/icons/images/std_prev_page_24.png"},
};

// Where each triggered action goes (the quantity and the pages aside).
enum class Route { CurrentView, SelectedViewsChecked, SelectedViews };
// connectActions makes one connection for each row. An action of this menu that has no row here or
// in kLaterRoutes, and no connection of its own, would do nothing when clicked.
const std::pair<int, Route> kRoutes[] = {
    {ViewZoomFull, Route::SelectedViews},
    {ViewZoomIn, Route::SelectedViews},
    {ViewZoomOut, Route::SelectedViews},
    {ViewNormalize, Route::SelectedViewsChecked},
    {ViewAnnotation, Route::CurrentView},
    {ViewLevelNames, Route::CurrentView},
    {ViewSolid, Route::SelectedViews},
    {ViewMeshed, Route::SelectedViews},
    {ViewEdges, Route::SelectedViews},
    {ViewSolidAndMeshed, Route::SelectedViews},
    {ViewPointCloud, Route::SelectedViews},
    {ViewShowFromTop, Route::SelectedViews},
    {ViewShowFromBottom, Route::SelectedViews},
    {ViewShowFromFront, Route::SelectedViews},
    {ViewShowFromBack, Route::SelectedViews},
    {ViewShowFromLeft, Route::SelectedViews},
    {ViewShowFromRight, Route::SelectedViews},
    {ViewMaterials, Route::SelectedViewsChecked},
    {ViewRegions, Route::SelectedViewsChecked},
    {ViewContours, Route::SelectedViewsChecked},
};
// These mean the same as the rows above, but are connected after the quantity box.
const std::pair<int, Route> kLaterRoutes[] = {
    {ViewIsosurfaces, Route::SelectedViewsChecked},
    {ViewRays, Route::SelectedViewsChecked},
    {ViewVectors, Route::SelectedViewsChecked},
    {ViewDisplay, Route::CurrentView},
};

} // namespace

// Looked up under the context CObjectBrowser, not MainWin as the menu's texts are. The box is
// filled from this function and applyQuantity compares with it, so both must keep using it for the
// entry to be recognised.
QString mixedQuantityEntry() { return QCoreApplication::translate("CObjectBrowser", "(Various)"); }

// Merges the names of the views and finds the quantity they agree on. With sorting, {P, D} at
// position 1 and {D, E} at 0 both mean D: the names merge to P, D, E, sort to D, E, P, and the
// answer is position 0. No views give an empty list and -1.
QuantityChoice collectQuantities(const std::vector<CView*>& views, bool sort)
{
    QStringList merged;
    QSet<QString> known;
    QString current;
    bool first = true;
    bool mixed = false;
    for (CView* view : views) {
        const auto [names, index] = view->quantities();
        // A position outside the list becomes an empty string, meaning no current quantity. Two
        // views without one therefore agree and do not count as mixed.
        const QString own = index >= 0 && index < names.size() ? names[index] : QString();
        // A flag marks the first view, because an empty current cannot: a first view without names
        // followed by one at D does differ and has to give the mixed entry. The first list is
        // taken over whole; later ones add just the names not yet known.
        if (first) {
            first = false;
            merged = names;
            known = QSet<QString>(names.begin(), names.end());
            current = own;
            continue;
        }
        for (const QString& name : names) {
            if (!known.contains(name)) {
                known.insert(name);
                merged << name;
            }
        }
        // One difference settles it. After that current holds the mixed entry, which is no view's
        // quantity, so comparing further would be pointless.
        if (!mixed && own != current) {
            current = mixedQuantityEntry();
            mixed = true;
        }
    }
    if (sort) {
        // The collator puts Q9 before Q10. The sort is stable, so names it holds to be equal keep
        // the order in which they were collected.
        const QCollator& collator = NaturalSortCollator(Qt::CaseSensitive);
        std::stable_sort(merged.begin(), merged.end(),
                         [&collator](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    }
    if (mixed) {
        // Added after the sort, so that it stays on top and position 0 is right whatever the names
        // are.
        merged.prepend(mixedQuantityEntry());
        return {merged, 0};
    }
    // Looked up after the sort, since the positions in the views' lists no longer apply. A current
    // that is not among the names gives -1.
    return {merged, merged.indexOf(current)};
}

// The order of the calls here is the order in the menu. The actions have to be complete at the
// end, because connectActions and updateActions look them up by id.
CViewMenu::CViewMenu(QMenuBar* menuBar)
    : CActionMenu(QT_TRANSLATE_NOOP("MainWin", "&View"), "View", kFirstView, kFirstWindow - 1, menuBar)
{
    for (const ActionSpec& spec : kZoom)
        addEntry(spec);
    addSeparator();
    addEntry(kNormalize);
    addSeparator();
    for (const ActionSpec& spec : kDialogs)
        addEntry(spec);
    addSeparator();
    buildShowFrom();
    addSeparator();
    // A QActionGroup is exclusive unless told otherwise, so checking one drawing mode unchecks the
    // one before it. The colourings get a group of their own and do not disturb the modes.
    m_drawingMode = new QActionGroup(this);
    addGroup(m_drawingMode, std::begin(kDrawingModes), std::end(kDrawingModes));
    addSeparator();
    m_show = new QActionGroup(this);
    addGroup(m_show, std::begin(kColourings), std::end(kColourings));

    // Shown by the Show toolbar only, as its combo box.
    m_quantity = new QWidgetAction(this);
    // This action does not go through addEntry, so the icon, text and object name are set by hand.
    // The icon gets a file for each of two sizes.
    QIcon icon;
    icon.addFile(QLatin1String(kQuantity.icon24), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/icons/images/zp5d_quantity_16.png"), QSize(), QIcon::Normal, QIcon::Off);
    m_quantity->setIcon(icon);
    m_quantity->setText(trMainWin(kQuantity.text));
    m_quantity->setObjectName(QLatin1String(ActionIds::objectName(ViewQuantity)));
    auto* box = new QComboBox(this);
    box->setMinimumWidth(kQuantityBoxMinimumWidth);
    // The widget action owns the box from here on, and quantityBox gets it back from there.
    m_quantity->setDefaultWidget(box);
    // Files the action under its id without adding it to the menu, so that action(ViewQuantity)
    // finds it for the toolbar and for the enabled state.
    fileAction(ViewQuantity, m_quantity);

    addSeparator();
    for (const ActionSpec& spec : kShown)
        addEntry(spec);
    addSeparator();
    addEntry(kDisplay);
    addSeparator();
    for (const ActionSpec& spec : kPages)
        addEntry(spec);
}

CViewMenu::~CViewMenu() = default;

void CViewMenu::buildShowFrom()
{
    m_showFrom = new QMenu(trMainWin("Sho&w From"), this);
    m_showFrom->setObjectName(QStringLiteral("ViewShowFrom"));
    // The six directions go into the submenu and not into this menu's own list, but this menu is
    // their parent, and they are found by id like the others.
    for (const ActionSpec& spec : kShowFrom)
        m_showFrom->addAction(makeAction(spec, this));
    addAction(m_showFrom->menuAction());
}

// Takes a half-open range: last points past the final entry. An action whose parent is a
// QActionGroup joins that group, so passing the group as parent is what makes the entries
// exclusive.
void CViewMenu::addGroup(QActionGroup* group, const ActionSpec* first, const ActionSpec* last)
{
    for (const ActionSpec* spec = first; spec != last; ++spec)
        addAction(makeAction(*spec, group));
}

// The cast holds because the constructor sets a QComboBox as the default widget; before that point
// there is no box to return.
QComboBox* CViewMenu::quantityBox() const { return static_cast<QComboBox*>(m_quantity->defaultWidget()); }

void CViewMenu::connectActions()
{
    connect(this, &QMenu::aboutToShow, this, &CViewMenu::updateActions);
    // Both id and how are captured by value, because the inner lambda runs at each click, when the
    // arguments are gone.
    const auto route = [this](int id, Route how) {
        connect(action(id), &QAction::triggered, this, [this, id, how](bool checked) {
            switch (how) {
            case Route::CurrentView:
                // The flag is a plain false, since the actions routed this way are not toggles.
                triggerCurrentView(id, false);
                break;
            case Route::SelectedViewsChecked:
                triggerSelectedViews(id, checked);
                break;
            case Route::SelectedViews:
                triggerSelectedViews(id, false);
                break;
            }
        });
    };
    for (const auto& [id, how] : kRoutes)
        route(id, how);
    // The text of the chosen item goes to the views; the refill of the
    // refresh runs with the box's signals blocked, so it sends nothing.
    QComboBox* box = quantityBox();
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, box](int index) {
        // An emptied box reports -1, which has no text to send. itemText returns a string of its
        // own, so the text stays whole even if a view refills the box while it is being handed
        // round.
        if (index >= 0)
            applyQuantity(box->itemText(index));
    });
    for (const auto& [id, how] : kLaterRoutes)
        route(id, how);
    // The manager is asked for at the click and not kept, and without one the click does nothing.
    connect(action(ViewNextPage), &QAction::triggered, this, [this]() {
        if (CViewManager* manager = viewManager())
            manager->nextView();
    });
    connect(action(ViewPrevPage), &QAction::triggered, this, [this]() {
        if (CViewManager* manager = viewManager())
            manager->previousView();
    });
}

void CViewMenu::applyQuantity(const QString& text)
{
    CViewManager* manager = viewManager();
    // The mixed entry says that the views differ and is no quantity, so choosing it leaves the
    // views as they are.
    if (!manager || text == mixedQuantityEntry())
        return;
    // The selection is copied into a local list before the first view is told. A view may refresh
    // the menus from inside setActionText, and that does not touch this list.
    std::vector<CView*> selected;
    manager->selectedViews(selected, 0);
    for (CView* view : selected)
        view->setActionText(ViewQuantity, text);
}

QuantityChoice CViewMenu::collectQuantities() const
{
    std::vector<CView*> selected;
    if (CViewManager* manager = viewManager())
        manager->selectedViews(selected, 0);
    // The name of the namespace is needed: without it the member of the same name would hide the
    // free function. With no manager the list is empty, and so is the result.
    return Zp5d::collectQuantities(selected, Settings::CGeneral::instance().sortQuantity().value());
}

void CViewMenu::updateActions()
{
    CView* view = currentView();
    {
        QComboBox* box = quantityBox();
        // Clearing and filling both move the current index, and each move would otherwise send a
        // quantity to the views. The inner block ends the blocking right after the refill, so the
        // user's next choice is heard again.
        const QSignalBlocker blocker(box);
        box->clear();
        const QuantityChoice choice = collectQuantities();
        if (!choice.names.isEmpty()) {
            box->addItems(choice.names);
            // Needed even for -1: adding items to an empty box makes the first one current. For A
            // and B with a position outside the list, the box would show A although no quantity is
            // current.
            box->setCurrentIndex(choice.index);
        }
    }
    setCheckedByView(view, ViewNormalize);
    for (int id : {ViewZoomFull, ViewZoomIn, ViewZoomOut, ViewNormalize, ViewAnnotation, ViewLevelNames,
                   ViewShowFromTop, ViewShowFromBottom, ViewShowFromFront, ViewShowFromBack, ViewShowFromLeft,
                   ViewShowFromRight})
        setEnabledByView(view, id);
    // Enabled and checked are asked for separately, so a mode can show as checked while it cannot
    // be clicked.
    for (const ActionSpec& spec : kDrawingModes) {
        setCheckedByView(view, spec.id);
        setEnabledByView(view, spec.id);
    }
    for (int id : {ViewMaterials, ViewRegions, ViewContours, ViewIsosurfaces, ViewRays, ViewVectors})
        setCheckedByView(view, id);
    // Quantity and Display join this list but not the one above, since they have no checked state
    // to take over.
    for (int id : {ViewMaterials, ViewRegions, ViewContours, ViewQuantity, ViewIsosurfaces, ViewRays, ViewVectors,
                   ViewDisplay})
        setEnabledByView(view, id);
    CViewManager* manager = viewManager();
    // Stepping needs a second view to go to, so one view, or no manager, disables both page
    // actions.
    const bool pages = manager && manager->views().size() >= 2;
    action(ViewNextPage)->setEnabled(pages);
    action(ViewPrevPage)->setEnabled(pages);
}

} // namespace Zp5d
