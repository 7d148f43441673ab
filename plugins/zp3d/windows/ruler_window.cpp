// The ruler window: its form, the list that mirrors the ruler container, the
// shown ruler, selection into the scene and the undoable Delete.
#include <zp3d/windows/ruler_window.h>

#include <zp3d/windows/ruler_from_drag.h>

#include <zp3d/view/plugin3d.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/scene/object_ruler.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>

#include <framework/journal/journal.h>

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace Zp3d {

namespace {

// Texts of the form and texts made in code are looked up in two different translation contexts.
QString formText(const char* text) { return QCoreApplication::translate("RulerDlg", text); }
QString codeText(const char* text) { return QCoreApplication::translate("RulerUtilWin", text); }
QString number(double v) { return QString::number(v, 'g', kRulerDigits); }

View* currentView3D()
{
    CZP3DPlugin* plugin = CZP3DPlugin::instance();
    // Null without a plugin, and also when the current view is of another kind.
    return plugin ? dynamic_cast<View*>(plugin->currentView()) : nullptr;
}

CRulerContainerObject* containerOf(View* view)
{
    // A missing view, a missing scene and a container of another type all end as null, so callers
    // need one test only.
    return view && view->scene() ? dynamic_cast<CRulerContainerObject*>(view->scene()->rulers()) : nullptr;
}

// The ruler of a list item when it still is in the container: the list may
// lag behind the scene, and a stale item must never be followed.
CRulerObject* liveRuler(const QListWidgetItem* item, const CRulerContainerObject* container)
{
    auto* ruler = item->data(kRulerItemRole).value<CObjectRuler*>();
    if (!ruler || !container)
        return nullptr;
    const std::vector<CObject*>& list = container->rulers();
    // Up to this point the stored pointer is only compared, not followed. The dynamic_cast below
    // reads the object itself, so it must stay behind this search.
    if (std::find(list.begin(), list.end(), static_cast<CObject*>(ruler)) == list.end())
        return nullptr;
    return dynamic_cast<CRulerObject*>(static_cast<CObject*>(ruler));
}

// The busy cursor for the length of one handler.
struct BusyCursor {
    // Override cursors form a stack in Qt, so each push needs exactly one pop. The destructor pops
    // on every way out of a handler, and copying is deleted because a copy would pop a second
    // time.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QTableWidgetItem* cell(const QString& text)
{
    // The caller hands the item to a table with setItem; the table then owns it and deletes the
    // item it replaces.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

// A temporary ruler the view holds, deleted when another becomes current.
void replaceCurrent(View* view, CObject* ruler)
{
    RulerDrag& drag = view->rulerDrag();
    // Setting the ruler that is already held must change nothing, or the delete below would
    // destroy the very object about to be shown.
    if (drag.pendingRuler == ruler)
        return;
    delete drag.pendingRuler;
    drag.pendingRuler = nullptr;
    auto* typed = dynamic_cast<CRulerObject*>(ruler);
    // Only a ruler that is not anchored is kept here. An anchored one belongs to the scene's
    // container, and holding it as pending would delete it from under the container at the next
    // change.
    if (typed && !typed->isAnchored())
        drag.pendingRuler = ruler;
}

CToolWindow* makeWindow(QWidget* parent) { return new RulerUtilWin(parent); }

CObject* createFromDrag(RulerDrag& drag, bool anchored) { return CreateRulerFromDrag(drag, anchored); }

void takePendingRuler(View* view, CObject* ruler)
{
    ToolWindows* windows = ToolWindows::instance();
    if (auto* window = dynamic_cast<RulerUtilWin*>(windows ? windows->window(RulerWindow) : nullptr))
        window->SetCurrentRuler(view, ruler);
}

} // namespace

RulerUtilWin::RulerUtilWin(QWidget* parent) : CToolWindow(parent)
{
    qRegisterMetaType<CObjectRuler*>("Zp3d::CObjectRuler*");
    // A window of its own over the main window, not a child inside it.
    setWindowFlags(Qt::Dialog);
    // Must run before the connects, which use the widget pointers it sets. Passing this as the
    // context ends the connections together with the window.
    buildForm();
    connect(m_pListWidget, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    connect(m_pDeletePushButton, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_pClosePushButton, &QPushButton::clicked, this, [this] { hide(); });
}

RulerUtilWin::~RulerUtilWin() = default;

// Most widgets are created without a parent and get one when their layout or group box is added to
// the window's grid, so each must end up in a layout to be shown and later deleted with the
// window.
void RulerUtilWin::buildForm()
{
    setObjectName(QStringLiteral("RulerDlg"));
    setWindowTitle(formText("Ruler"));
    resize(525, 602);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout_2"));

    auto* properties = new QGroupBox(formText("Properties"));
    properties->setObjectName(QStringLiteral("groupBox"));
    properties->setFlat(true);
    auto* propertiesGrid = new QGridLayout(properties);
    propertiesGrid->setObjectName(QStringLiteral("gridLayout_6"));
    auto* nameRow = new QHBoxLayout;
    nameRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    auto* nameLabel = new QLabel(formText("Name:"));
    nameLabel->setObjectName(QStringLiteral("label_15"));
    m_pRulerNameLabel = new QLabel(formText("Ruler #1"));
    m_pRulerNameLabel->setObjectName(QStringLiteral("m_pRulerNameLabel"));
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_pRulerNameLabel);
    nameRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    propertiesGrid->addLayout(nameRow, 0, 0);

    m_pTableWidget = new QTableWidget(0, 4);
    m_pTableWidget->setObjectName(QStringLiteral("m_pTableWidget"));
    m_pTableWidget->setHorizontalHeaderLabels(
        {formText("Quantity"), formText("Start"), formText("End"), formText("Delta")});
    m_pTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pTableWidget->verticalHeader()->hide();
    m_pTableWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    propertiesGrid->addWidget(m_pTableWidget, 1, 0);

    auto* lengthRow = new QHBoxLayout;
    lengthRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    auto* lengthLabel = new QLabel(formText("&Length:"));
    lengthLabel->setObjectName(QStringLiteral("label_16"));
    m_pLengthLineEdit = new QLineEdit;
    m_pLengthLineEdit->setObjectName(QStringLiteral("m_pLengthLineEdit"));
    m_pLengthLineEdit->setReadOnly(true);
    // The buddy gives the label's mnemonic its target: Alt+L puts the focus into the length field.
    lengthLabel->setBuddy(m_pLengthLineEdit);
    m_pUnitsLabel = new QLabel(formText("units"));
    m_pUnitsLabel->setObjectName(QStringLiteral("m_pUnitsLabel"));
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(m_pLengthLineEdit);
    lengthRow->addWidget(m_pUnitsLabel);
    lengthRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    propertiesGrid->addLayout(lengthRow, 2, 0);
    grid->addWidget(properties, 0, 0);

    auto* rules = new QGroupBox(formText("Rules"));
    rules->setObjectName(QStringLiteral("groupBox_3"));
    rules->setFlat(true);
    auto* rulesGrid = new QGridLayout(rules);
    rulesGrid->setObjectName(QStringLiteral("gridLayout"));
    auto* anchorLabel = new QLabel(formText("&Anchor ruler:"));
    anchorLabel->setObjectName(QStringLiteral("label_9"));
    m_pAnchorCheckBox = new QCheckBox(formText("&On"));
    m_pAnchorCheckBox->setObjectName(QStringLiteral("m_pAnchorCheckBox"));
    anchorLabel->setBuddy(m_pAnchorCheckBox);
    rulesGrid->addWidget(anchorLabel, 0, 0);
    rulesGrid->addWidget(m_pAnchorCheckBox, 0, 1);
    rulesGrid->addItem(new QSpacerItem(270, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);
    auto* snapLabel = new QLabel(formText("&Snap to vertex:"));
    snapLabel->setObjectName(QStringLiteral("label_10"));
    // The mnemonic is on the n because the anchor check box above already uses the O.
    m_pSnapCheckBox = new QCheckBox(formText("O&n"));
    m_pSnapCheckBox->setObjectName(QStringLiteral("m_pSnapCheckBox"));
    snapLabel->setBuddy(m_pSnapCheckBox);
    rulesGrid->addWidget(snapLabel, 1, 0);
    rulesGrid->addWidget(m_pSnapCheckBox, 1, 1);
    m_pListWidget = new QListWidget;
    m_pListWidget->setObjectName(QStringLiteral("m_pListWidget"));
    m_pListWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list covers rows 2 to 4 and columns 0 to 2. Column 3 beside it holds Delete in row 2, a
    // stretching spacer in row 3 and Close in row 4, which keeps the buttons at the top and
    // bottom.
    rulesGrid->addWidget(m_pListWidget, 2, 0, 3, 3);
    m_pDeletePushButton = new QPushButton(formText("&Delete"));
    m_pDeletePushButton->setObjectName(QStringLiteral("m_pDeletePushButton"));
    m_pDeletePushButton->setEnabled(false);
    rulesGrid->addWidget(m_pDeletePushButton, 2, 3);
    rulesGrid->addItem(new QSpacerItem(20, 134, QSizePolicy::Minimum, QSizePolicy::Expanding), 3, 3);
    m_pClosePushButton = new QPushButton(formText("Close"));
    m_pClosePushButton->setObjectName(QStringLiteral("m_pClosePushButton"));
    rulesGrid->addWidget(m_pClosePushButton, 4, 3);
    grid->addWidget(rules, 1, 0);
}

bool RulerUtilWin::snapToVertex() const { return m_pSnapCheckBox->isChecked(); }

bool RulerUtilWin::anchorRuler() const { return m_pAnchorCheckBox->isChecked(); }

// Rewrites the list from the container, then shows the first selected ruler. It only reads the
// scene's selection; the way from the list to the scene is OnSelectionChanged.
void RulerUtilWin::SetView(View* view, int)
{
    if (!view)
        view = currentView3D();
    CRulerContainerObject* container = containerOf(view);
    CRulerObject* remembered = nullptr;
    {
        // Without the block, clearing and selecting items would run OnSelectionChanged, which
        // clears the scene's selection halfway through the fill and comes back here through
        // refreshOthers.
        const QSignalBlocker block(m_pListWidget);
        if (container) {
            const std::vector<CObject*>& rulers = container->rulers();
            // Equal counts mean the items are reused: 3 items for 3 rulers are rewritten, while 3
            // items for 2 rulers are cleared and made anew. A reused item may come to stand for
            // another ruler, so its text, pointer and selection are all set again.
            const bool inPlace = size_t(m_pListWidget->count()) == rulers.size();
            if (!inPlace)
                m_pListWidget->clear();
            for (size_t i = 0; i < rulers.size(); ++i) {
                auto* ruler = dynamic_cast<CRulerObject*>(rulers[i]);
                QListWidgetItem* item = inPlace ? m_pListWidget->item(int(i)) : new QListWidgetItem;
                item->setText(rulers[i]->name());
                // Stored as CObjectRuler*, the type liveRuler asks for. An object that is no
                // CRulerObject leaves a null pointer, which liveRuler passes over.
                item->setData(kRulerItemRole, QVariant::fromValue(static_cast<CObjectRuler*>(ruler)));
                if (!inPlace)
                    m_pListWidget->addItem(item);
                // Comes after addItem because an item outside a list ignores its selection.
                item->setSelected(rulers[i]->isSelected());
                // The first match wins: with the second and third ruler selected, the table shows
                // the second.
                if (!remembered && ruler && ruler->isSelected())
                    remembered = ruler;
            }
        } else {
            m_pListWidget->clear();
        }
    }
    // A temporary ruler from a drag is not in the container, so it is deleted here, also when
    // nothing is selected. ShowRuler then replaces its values in the table.
    if (view)
        replaceCurrent(view, remembered);
    ShowRuler(remembered);
}

// Shows a ruler without touching the list, so it also serves one that is not in the container. If
// it is not anchored, the view's drag state takes it over and deletes it when another becomes
// current.
void RulerUtilWin::SetCurrentRuler(View* view, CObject* ruler)
{
    if (view)
        replaceCurrent(view, ruler);
    ShowRuler(dynamic_cast<CRulerObject*>(ruler));
}

// Copies names and numbers into the widgets as text and keeps no pointer, so the ruler may be
// deleted afterwards.
void RulerUtilWin::ShowRuler(CRulerObject* ruler)
{
    if (!ruler) {
        m_pTableWidget->setRowCount(0);
        m_pRulerNameLabel->clear();
        m_pLengthLineEdit->clear();
    } else {
        QStringList names;
        ruler->quantityNames(names);
        // Three rows for the coordinates come first: with 2 quantities there are 5 rows, the
        // quantities in rows 3 and 4.
        m_pTableWidget->setRowCount(names.size() + 3);
        const Point3d& s = ruler->start();
        const Point3d& e = ruler->end();
        const double starts[3] = {s.x, s.y, s.z};
        const double ends[3] = {e.x, e.y, e.z};
        // The macro only marks the letters for translation; codeText looks them up at run time, so
        // both must name the same context.
        const char* const axes[3] = {QT_TRANSLATE_NOOP("RulerUtilWin", "X"), QT_TRANSLATE_NOOP("RulerUtilWin", "Y"),
                                     QT_TRANSLATE_NOOP("RulerUtilWin", "Z")};
        for (int i = 0; i < 3; ++i) {
            m_pTableWidget->setItem(i, 0, cell(codeText(axes[i])));
            m_pTableWidget->setItem(i, 1, cell(number(starts[i])));
            m_pTableWidget->setItem(i, 2, cell(number(ends[i])));
            // The delta is signed, end minus start: from 2 to 0.5 it is -1.5.
            m_pTableWidget->setItem(i, 3, cell(number(ends[i] - starts[i])));
        }
        for (int i = 0; i < names.size(); ++i) {
            m_pTableWidget->setItem(3 + i, 0, cell(names[i]));
            m_pTableWidget->setItem(3 + i, 1, cell(number(ruler->startValue(i))));
            m_pTableWidget->setItem(3 + i, 2, cell(number(ruler->endValue(i))));
            m_pTableWidget->setItem(3 + i, 3, cell(number(ruler->delta(i))));
        }
        m_pRulerNameLabel->setText(ruler->name());
        const Point3d d = Point3d::subtract(e, s);
        // The length has no sign: deltas of 3, 4 and 0 give 5.
        m_pLengthLineEdit->setText(number(std::sqrt(Point3d::dot(d, d))));
    }
    m_pTableWidget->resizeRowsToContents();
    // Delete follows the rows selected in the list, not the ruler shown: a temporary ruler in the
    // table does not enable it by itself.
    m_pDeletePushButton->setEnabled(!m_pListWidget->selectedItems().isEmpty());
}

// The view must not be null; both callers check it first.
void RulerUtilWin::refreshOthers(View* view)
{
    if (view->objectBrowser())
        view->objectBrowser()->Rebuild();
    if (CDisplayDialog* dialog = view->displayDialog())
        if (dialog->isVisible())
            dialog->SetView(view);
    if (ToolWindows* windows = ToolWindows::instance()) {
        windows->refresh(CutplaneWindow, view);
        windows->refresh(ProbeWindow, view);
    }
    // A hidden window is left as it is, since showEvent fills it again. SetView blocks the list's
    // signals, so this call does not lead back into OnSelectionChanged.
    if (isVisible())
        SetView(view);
}

void RulerUtilWin::OnSelectionChanged()
{
    View* view = currentView3D();
    if (!view)
        return;
    const BusyCursor busy;
    // Has to come before the loop, or it would wipe out the flags the loop sets.
    view->scene()->clearSelection();
    CRulerContainerObject* container = containerOf(view);
    for (int i = 0; i < m_pListWidget->count(); ++i) {
        QListWidgetItem* item = m_pListWidget->item(i);
        // Items whose ruler has left the container are skipped, as their pointers may no longer be
        // valid.
        if (CRulerObject* ruler = liveRuler(item, container))
            ruler->setSelected(item->isSelected());
    }
    refreshOthers(view);
    view->repaint();
}

// Deletes by the rulers' own selected flags, not by the rows of the list. All deletions of one
// click end up in a single undo step.
void RulerUtilWin::OnDelete()
{
    View* view = currentView3D();
    CRulerContainerObject* container = containerOf(view);
    if (!container)
        return;
    const BusyCursor busy;
    // Opened before the first deletion so that every one of them falls inside the transaction.
    Zp5d::Journal::CTransactionScope scope(view->journal());
    // The container's list shrinks with every deletion: walk a copy.
    const std::vector<CObject*> rulers = container->rulers();
    bool deleted = false;
    for (CObject* ruler : rulers) {
        if (!ruler->isSelected())
            continue;
        deleted = true;
        // The pending pointer is dropped before the ruler goes; otherwise replaceCurrent would
        // later delete the same object again.
        if (view->rulerDrag().pendingRuler == ruler)
            view->rulerDrag().pendingRuler = nullptr;
        // The copy keeps its length, so the live list is asked again right before each deletion.
        const std::vector<CObject*>& live = container->rulers();
        if (std::find(live.begin(), live.end(), ruler) != live.end())
            container->deleteRuler(ruler);
    }
    if (deleted) {
        // Needed although refreshOthers may refill the window, because that happens only while it
        // is visible.
        ShowRuler(nullptr);
        view->updateSelectionIndicator();
        refreshOthers(view);
        Zp5d::Journal::CJournal* journal = view->journal();
        // Without a recording journal the rulers are still deleted, but no undo step is made.
        if (journal && journal->isRecording())
            journal->commitTransaction(QCoreApplication::translate("Undo", "Delete Ruler"));
    }
    view->repaint();
}

void RulerUtilWin::showEvent(QShowEvent* event)
{
    CToolWindow::showEvent(event);
    // Null stands for the current 3D view. This catches up with changes that refreshOthers passed
    // over while the window was hidden.
    SetView(nullptr);
}

void RulerUtilWin::hideEvent(QHideEvent* event)
{
    CToolWindow::hideEvent(event);
    // The Close button and Escape both just hide the window, so the main window's actions are
    // brought up to date here for either.
    updateMainWindowActions();
}

void RulerUtilWin::keyPressEvent(QKeyEvent* event)
{
    // Escape closes, as it does a dialog's.
    if (event->key() == Qt::Key_Escape) {
        hide();
        // Returning here keeps the base class from handling the same key press a second time.
        return;
    }
    CToolWindow::keyPressEvent(event);
}

// Registers function addresses only; no window is created until makeWindow is called. Other code
// reaches the ruler window through these three kinds, so this has to run before any of them is
// asked for.
void installRulerWindow()
{
    Zp5d::Registry& registry = Zp5d::registry();
    registry.provide<ToolWindowMakerKind>(&makeWindow, RulerWindow);
    registry.provide<RulerFromDragKind>(&createFromDrag);
    registry.provide<TakePendingRulerKind>(&takePendingRuler);
}

} // namespace Zp3d
